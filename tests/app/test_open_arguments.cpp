// Which dropped or named file is the song and which the lyrics, the command
// line, the matching file beside an opened one, and whether a remembered
// window place still fits a screen.

#include "app/open_arguments.h"
#include "app/window_placement.h"
#include "tests/support/test_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace tavrinel;

// Runs table-driven checks: QtTest calls each _data slot first, then the slot of the same name
// once for each row of its table. The path, queue, URL and command-line tests share one temporary
// folder that initTestCase fills and that they afterwards only read, so a row may be added without
// upsetting the others. The matching-file test builds a folder of its own for each row, and the
// screen test works on rectangles alone. Results are mostly compared as bare file names, with an
// empty string for "no file".
class TestOpenArguments : public QObject
{
    Q_OBJECT

private:
    // Lives as long as the test object; its destructor removes the folder with all that is in it.
    QTemporaryDir m_dir;

    [[nodiscard]] QString file(const QString &name) const { return m_dir.filePath(name); }
    [[nodiscard]] QStringList files(const QStringList &names) const
    {
        QStringList paths;
        for (const QString &name : names)
            paths.append(file(name));
        return paths;
    }
    // Drops the folder, so rows can name files without knowing the temporary path. A right name in
    // a wrong folder would pass here, which is why finds_matching_file compares the folders
    // separately.
    static QString name_of(const std::optional<QString> &path)
    {
        return path ? QFileInfo(*path).fileName() : QString();
    }

private slots:
    // QtTest runs this once before all the tests. A failed QVERIFY here keeps them from running on
    // a half-made fixture.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // All the files hold the same two bytes, so only the name can tell a song from lyrics.
        // gone.wav is left out on purpose: rows use it as the missing file.
        for (const char *name : {"Song.MP3", "voice.wav", "words.lrc", "notes.txt", "blob.bin", "locked.lrc"})
            QVERIFY(test::write_all(file(QString::fromUtf8(name)), "x\n"));
        // An empty folder named like a song: a check of the extension alone would take it for one.
        QVERIFY(QDir(m_dir.path()).mkdir(u"folder.mp3"_s));
        // mkpath also makes album, which the files written next need. inner.wav is again a folder
        // named like a song, this time with a song inside it.
        QVERIFY(QDir(m_dir.path()).mkpath(u"album/inner.wav"_s));
        // As text "10 a.mp3" sorts before "2 b.flac", by number after it, so the two orders can be
        // told apart. a.lrc and inner.wav/deep.wav must stay out of the queue.
        for (const char *name : {"album/10 a.mp3", "album/2 b.flac", "album/a.lrc", "album/inner.wav/deep.wav"})
            QVERIFY(test::write_all(file(QString::fromUtf8(name)), "x\n"));
        // Takes away every permission bit, so an ordinary user cannot read the file. It has to
        // come after the file is written.
        QVERIFY(QFile::setPermissions(file(u"locked.lrc"_s), QFileDevice::Permissions()));
    }

    void sorts_paths_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("song");
        QTest::addColumn<QString>("lyrics");
        QTest::addColumn<QString>("error"); // a part of the message; empty when accepted
        QTest::newRow("a song, extension in capitals") << QStringList{u"Song.MP3"_s} << u"Song.MP3"_s << QString() << QString();
        QTest::newRow("an lrc") << QStringList{u"words.lrc"_s} << QString() << u"words.lrc"_s << QString();
        QTest::newRow("a txt") << QStringList{u"notes.txt"_s} << QString() << u"notes.txt"_s << QString();
        QTest::newRow("any other file is lyrics") << QStringList{u"blob.bin"_s} << QString() << u"blob.bin"_s << QString();
        QTest::newRow("song then lyrics") << QStringList{u"voice.wav"_s, u"words.lrc"_s} << u"voice.wav"_s
                                          << u"words.lrc"_s << QString();
        QTest::newRow("lyrics then song") << QStringList{u"notes.txt"_s, u"Song.MP3"_s} << u"Song.MP3"_s
                                          << u"notes.txt"_s << QString();
        // Two songs are refused only because lyrics come with them; without lyrics they form a
        // queue, as sorts_queue_paths shows.
        QTest::newRow("two songs beside lyrics") << QStringList{u"Song.MP3"_s, u"voice.wav"_s, u"words.lrc"_s}
                                                 << QString() << QString() << u"曲は一度に一つだけ"_s;
        QTest::newRow("two lyrics files") << QStringList{u"words.lrc"_s, u"notes.txt"_s} << QString() << QString()
                                          << u"歌詞ファイルは一度に一つだけ"_s;
        QTest::newRow("a folder without songs") << QStringList{u"folder.mp3"_s} << QString() << QString()
                                                << u"フォルダに曲がありません"_s;
        // The same folder as in the row above, but beside another file the message is a different
        // one.
        QTest::newRow("a folder beside lyrics")
            << QStringList{u"folder.mp3"_s, u"words.lrc"_s} << QString() << QString() << u"フォルダは開けません"_s;
        QTest::newRow("a missing file") << QStringList{u"gone.wav"_s} << QString() << QString() << u"gone.wav"_s;
        QTest::newRow("an unreadable file") << QStringList{u"locked.lrc"_s} << QString() << QString()
                                            << u"ファイルを読めません"_s;
        QTest::newRow("nothing") << QStringList{} << QString() << QString() << u"開けるファイルがありません"_s;
    }
    void sorts_paths()
    {
        QFETCH(QStringList, names);
        QFETCH(QString, song);
        QFETCH(QString, lyrics);
        QFETCH(QString, error);
        // Root reads files whatever their permission bits, so the expected error would not appear.
        // Only the row with the locked file is handed to the helper and ends here.
        if (names.contains(u"locked.lrc"_s) && ::geteuid() == 0) {
            test::rerun_as_unprivileged_user();
            return;
        }
        const OpenRequest request = sort_open_paths(files(names));
        // The two cases need separate checks: every string contains the empty string, so
        // contains() alone would let an unexpected error pass in the accepted rows.
        QVERIFY2(error.isEmpty() ? request.ok() : request.error.contains(error), qPrintable(request.error));
        // The rows that expect an error expect empty names too, so a refused request must not
        // carry a song or lyrics.
        QCOMPARE(name_of(request.song), song);
        QCOMPARE(name_of(request.lyrics), lyrics);
        if (request.song)
            QVERIFY(QFileInfo(*request.song).isAbsolute());
    }

    void sorts_queue_paths_data()
    {
        QTest::addColumn<QStringList>("names"); // files and folders of the fixture
        QTest::addColumn<QStringList>("queue"); // the songs for the queue, by their path in the fixture
        // Sorting by name would put Song.MP3 first, so this row shows that the given order is
        // kept.
        QTest::newRow("two songs, in the order given") << QStringList{u"voice.wav"_s, u"Song.MP3"_s}
                                                      << QStringList{u"voice.wav"_s, u"Song.MP3"_s};
        // A folder without songs adds nothing when a song is beside it, though alone it is an
        // error.
        QTest::newRow("a song beside a folder without songs") << QStringList{u"Song.MP3"_s, u"folder.mp3"_s}
                                                              << QStringList{u"Song.MP3"_s};
        QTest::newRow("a folder: its songs by name, numbers by value")
            << QStringList{u"album"_s} << QStringList{u"album/2 b.flac"_s, u"album/10 a.mp3"_s};
        // The folder's songs take the folder's place in the list: 2 and 10 from album, then
        // voice.wav.
        QTest::newRow("a folder and a song")
            << QStringList{u"album"_s, u"voice.wav"_s}
            << QStringList{u"album/2 b.flac"_s, u"album/10 a.mp3"_s, u"voice.wav"_s};
    }
    void sorts_queue_paths()
    {
        QFETCH(QStringList, names);
        QFETCH(QStringList, queue);
        const OpenRequest request = sort_open_paths(files(names));
        QVERIFY2(request.ok(), qPrintable(request.error));
        // A request with a queue names no single song and no lyrics.
        QVERIFY(!request.song && !request.lyrics);
        QCOMPARE(request.queue, files(queue));
        // The command line takes the same songs, any number of them.
        QStringList arguments{u"tavrinel"_s};
        // The program's name stands first, as in argv, and is not taken for a file.
        arguments.append(files(names));
        const CommandLine parsed = parse_command_line(arguments, u"v1"_s);
        QCOMPARE(int(parsed.action), int(CommandLine::Action::Run));
        QCOMPARE(parsed.request.queue, files(queue));
    }

    void sorts_urls_data()
    {
        QTest::addColumn<QStringList>("urls"); // "local:" + a file of the fixture, or a URL
        QTest::addColumn<bool>("accepted");
        QTest::newRow("local song and lyrics") << QStringList{u"local:words.lrc"_s, u"local:voice.wav"_s} << true;
        QTest::newRow("web address") << QStringList{u"https://example.com/a.mp3"_s} << false;
        // One address that is not local refuses the whole drop; the local song beside it is not
        // taken alone.
        QTest::newRow("a local song with a web address")
            << QStringList{u"local:voice.wav"_s, u"sftp://host/words.lrc"_s} << false;
        QTest::newRow("no url") << QStringList{} << false;
    }
    void sorts_urls()
    {
        QFETCH(QStringList, urls);
        QFETCH(bool, accepted);
        QList<QUrl> dropped;
        // mid(6) cuts the six characters of "local:", so "local:voice.wav" becomes the file URL of
        // voice.wav in the fixture. Anything else is passed on as the URL it spells.
        for (const QString &url : urls)
            dropped.append(url.startsWith(u"local:"_s) ? QUrl::fromLocalFile(file(url.mid(6))) : QUrl(url));
        const OpenRequest request = sort_dropped_urls(dropped);
        QCOMPARE(request.ok(), accepted);
        if (!accepted) {
            QVERIFY(!request.song && !request.lyrics);
            QVERIFY(!request.error.isEmpty());
        }
    }

    void parses_command_line_data()
    {
        QTest::addColumn<QStringList>("arguments"); // after the program; "@name" is a file of the fixture
        QTest::addColumn<int>("action");
        QTest::addColumn<int>("exit_code");
        QTest::addColumn<QString>("song");
        QTest::addColumn<QString>("lyrics");
        QTest::addColumn<QString>("text"); // a part of the printed text
        // The column is declared as int, and a value streamed into a row must have its column's
        // exact type, so the enumerators are converted once here.
        const int run = int(CommandLine::Action::Run);
        const int print = int(CommandLine::Action::Print);
        const int fail = int(CommandLine::Action::Fail);
        QTest::newRow("no arguments") << QStringList{} << run << 0 << QString() << QString() << QString();
        QTest::newRow("song and lyrics") << QStringList{u"@voice.wav"_s, u"@words.lrc"_s} << run << 0 << u"voice.wav"_s
                                         << u"words.lrc"_s << QString();
        QTest::newRow("lyrics and song") << QStringList{u"@words.lrc"_s, u"@Song.MP3"_s} << run << 0 << u"Song.MP3"_s
                                         << u"words.lrc"_s << QString();
        QTest::newRow("lyrics alone") << QStringList{u"@notes.txt"_s} << run << 0 << QString() << u"notes.txt"_s
                                      << QString();
        QTest::newRow("--help") << QStringList{u"--help"_s} << print << 0 << QString() << QString() << u"--version"_s;
        QTest::newRow("-h names the files") << QStringList{u"-h"_s} << print << 0 << QString() << QString()
                                            << u"[SONG] [LYRICS]"_s;
        QTest::newRow("--version") << QStringList{u"--version"_s} << print << 0 << QString() << QString()
                                   << u"tavrinel v1.2.3"_s;
        // gone.wav alone ends with exit code 1, but with --help beside it the help is printed and
        // the code is 0.
        QTest::newRow("help wins over a missing file") << QStringList{u"@gone.wav"_s, u"--help"_s} << print << 0
                                                       << QString() << QString() << u"--help"_s;
        // Exit code 2 stands for a wrong call, such as an unknown option or too many files; 1
        // stands for a path that cannot be opened, as in the next two rows.
        QTest::newRow("unknown option") << QStringList{u"--frobnicate"_s} << fail << 2 << QString() << QString()
                                        << u"frobnicate"_s;
        QTest::newRow("missing file") << QStringList{u"@gone.wav"_s} << fail << 1 << QString() << QString()
                                      << u"gone.wav"_s;
        QTest::newRow("a folder") << QStringList{u"@folder.mp3"_s} << fail << 1 << QString() << QString()
                                  << u"フォルダ"_s;
        // Both names stay empty because the songs are in the queue, whose content
        // sorts_queue_paths checks.
        QTest::newRow("two songs go into the queue") << QStringList{u"@voice.wav"_s, u"@Song.MP3"_s} << run << 0
                                                     << QString() << QString() << QString();
        QTest::newRow("two songs beside lyrics") << QStringList{u"@voice.wav"_s, u"@Song.MP3"_s, u"@words.lrc"_s}
                                                 << fail << 2 << QString() << QString() << u"二つまで"_s;
        // -platform takes the next argument as its value, -style=Fusion carries its own and
        // -reverse has none, so words.lrc is the only file left.
        QTest::newRow("Qt's own options are Qt's")
            << QStringList{u"-platform"_s, u"offscreen"_s, u"@words.lrc"_s, u"-style=Fusion"_s, u"-reverse"_s}
            << run << 0 << QString() << u"words.lrc"_s << QString();
        // voice.wav exists and would be a song, but here it is the value of --style and must not
        // be opened.
        QTest::newRow("a Qt option's value is not a file")
            << QStringList{u"--style"_s, u"@voice.wav"_s} << run << 0 << QString() << QString() << QString();
        QTest::newRow("three files") << QStringList{u"@voice.wav"_s, u"@words.lrc"_s, u"@notes.txt"_s} << fail << 2
                                     << QString() << QString() << u"二つまで"_s;
    }
    void parses_command_line()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, action);
        QFETCH(int, exit_code);
        QFETCH(QString, song);
        QFETCH(QString, lyrics);
        QFETCH(QString, text);
        QStringList full{u"tavrinel"_s};
        // "@voice.wav" becomes the full path in the fixture; options and their values go through
        // unchanged.
        for (const QString &argument : arguments)
            full.append(argument.startsWith(u'@') ? file(argument.mid(1)) : argument);
        const CommandLine parsed = parse_command_line(full, u"v1.2.3"_s);
        QCOMPARE(int(parsed.action), action);
        QCOMPARE(parsed.exit_code, exit_code);
        QCOMPARE(name_of(parsed.request.song), song);
        QCOMPARE(name_of(parsed.request.lyrics), lyrics);
        // Rows with an empty text check nothing here, since any string contains the empty one.
        QVERIFY2(parsed.text.contains(text), qPrintable(parsed.text));
    }

    void finds_matching_file_data()
    {
        QTest::addColumn<QStringList>("present"); // a name ending in "/" is a folder
        QTest::addColumn<QString>("opened");
        QTest::addColumn<QString>("match");
        QTest::newRow("lrc beside the song") << QStringList{u"a.mp3"_s, u"a.lrc"_s} << u"a.mp3"_s << u"a.lrc"_s;
        QTest::newRow("lrc before txt") << QStringList{u"a.wav"_s, u"a.txt"_s, u"a.lrc"_s} << u"a.wav"_s << u"a.lrc"_s;
        QTest::newRow("txt when there is no lrc") << QStringList{u"a.ogg"_s, u"a.txt"_s} << u"a.ogg"_s << u"a.txt"_s;
        // "a b.lrc" begins with the song's base name, so a match on the beginning alone would
        // wrongly find it.
        QTest::newRow("another base name") << QStringList{u"a.mp3"_s, u"b.lrc"_s, u"a b.lrc"_s} << u"a.mp3"_s
                                           << QString();
        // Only the last extension is cut: live.2024.flac looks for live.2024. Cutting at the first
        // dot would find live.lrc, which is there to catch that.
        QTest::newRow("dots in the base name") << QStringList{u"live.2024.flac"_s, u"live.lrc"_s, u"live.2024.lrc"_s}
                                               << u"live.2024.flac"_s << u"live.2024.lrc"_s;
        // The folder a.lrc would win by name; the search has to pass over it and go on to a.txt.
        QTest::newRow("a folder is no match") << QStringList{u"a.mp3"_s, u"a.lrc/"_s, u"a.txt"_s} << u"a.mp3"_s
                                              << u"a.txt"_s;
        QTest::newRow("song beside the lyrics") << QStringList{u"a.lrc"_s, u"a.m4a"_s} << u"a.lrc"_s << u"a.m4a"_s;
        // a.flac comes first both by name and in the order of creation, yet a.mp3 is expected, so
        // neither of these orders decides.
        QTest::newRow("song in the order the dialog offers")
            << QStringList{u"a.txt"_s, u"a.flac"_s, u"a.wav"_s, u"a.mp3"_s} << u"a.txt"_s << u"a.mp3"_s;
        QTest::newRow("no song beside") << QStringList{u"a.lrc"_s, u"a.bin"_s} << u"a.lrc"_s << QString();
    }
    void finds_matching_file()
    {
        QFETCH(QStringList, present);
        QFETCH(QString, opened);
        QFETCH(QString, match);
        // A new folder for each row, because names such as a.mp3 and a.lrc recur and a file left
        // from an earlier row could be found as a match.
        QTemporaryDir dir;
        for (const QString &name : present) {
            if (name.endsWith(u'/'))
                QVERIFY(QDir(dir.path()).mkdir(name.chopped(1)));
            else
                QVERIFY(test::write_all(dir.filePath(name), "x\n"));
        }
        const QString path = dir.filePath(opened);
        // The opened file's extension picks the direction: a.mp3 looks for lyrics, a.lrc or a.txt
        // for a song.
        const std::optional<QString> found =
            has_audio_extension(opened) ? matching_lyrics_path(path) : matching_song_path(path);
        QCOMPARE(name_of(found), match);
        if (found)
            QCOMPARE(QFileInfo(*found).absolutePath(), QFileInfo(path).absolutePath());
    }

    void fits_screens_data()
    {
        QTest::addColumn<QRect>("window");
        QTest::addColumn<QList<QRect>>("screens");
        QTest::addColumn<bool>("fits");
        const QRect laptop(0, 0, 1366, 768);
        // Begins at x = 1366, where the laptop screen ends, so the two touch without a gap or an
        // overlap.
        const QRect right(1366, 0, 1920, 1080);
        QTest::newRow("inside") << QRect(40, 30, 1200, 700) << QList<QRect>{laptop} << true;
        // Reaches from -10 to 1370 across and from -12 to 778 down, so it sticks out by 12 pixels
        // at most and still counts as fitting.
        QTest::newRow("frame a little outside") << QRect(-10, -12, 1380, 790) << QList<QRect>{laptop} << true;
        // 900 high on a screen of 768: 132 pixels stick out below, far more than a frame.
        QTest::newRow("taller than the screen") << QRect(0, 0, 1200, 900) << QList<QRect>{laptop} << false;
        QTest::newRow("on a monitor now gone") << QRect(1500, 100, 1200, 760) << QList<QRect>{laptop} << false;
        QTest::newRow("on the second monitor") << QRect(1500, 100, 1200, 760) << QList<QRect>{laptop, right} << true;
        // Covers x from 1000 to 2200 and is cut at 1366. The screens hold it together, but neither
        // holds it alone, and one screen has to.
        QTest::newRow("across two monitors") << QRect(1000, 100, 1200, 600) << QList<QRect>{laptop, right} << false;
        // An empty rectangle at 0, 0 sticks out nowhere, so it has to be refused for being empty.
        QTest::newRow("nothing remembered") << QRect() << QList<QRect>{laptop} << false;
        QTest::newRow("no screen") << QRect(40, 30, 100, 100) << QList<QRect>{} << false;
    }
    void fits_screens()
    {
        QFETCH(QRect, window);
        QFETCH(QList<QRect>, screens);
        QFETCH(bool, fits);
        QCOMPARE(fits_some_screen(window, screens), fits);
    }
};

// Creates a QCoreApplication and no GUI application, so the test needs no display; the functions
// it calls get plain paths, URLs and rectangles.
QTEST_GUILESS_MAIN(TestOpenArguments)
#include "test_open_arguments.moc"

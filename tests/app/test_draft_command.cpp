// tavrinel --draft, run as the built program on generated songs and lyrics
// files: what it writes, and how it refuses what it cannot do.

#include "app/draft_beside.h"
#include "app/draft_command.h"
#include "app/open_arguments.h"
#include "lyrics/lyrics_file.h"
#include "lyrics/time_tags.h"
#include "lyrics/word_tags.h"
#include "tests/support/test_support.h"
#include "tests/support/voice_material.h"
#include "waveform/centre_voice.h"
#include "waveform/spectrogram.h"
#include "waveform/waveform_render.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace tavrinel;

namespace {

// Most cases write lyrics into one temporary folder, start the built program on them and compare
// its exit code, its two output streams and the files it leaves. The rest call the option parser,
// the tag writer, the new-file writer or the spectrogram code in process. The spoken song and its
// known line starts are made once, before the first case, and are the measure for the times the
// drafts are given. The folder is shared by the whole class, so cases pick their own output names,
// or names that a passing run never creates.
struct Run {
    // Stays -1 when the program did not start, did not finish in time or crashed. A check for a
    // code above 0 therefore accepts a refusal but not a crash.
    int exit_code = -1;
    QByteArray out;
    QByteArray err;
};

// One inner list per sung line, one entry per word. The same words are spoken into the song and
// written as lyrics, so the index of a phrase is also the index of its start in line_starts, and
// the size of a phrase is the number of word tags its line must get.
const std::vector<QStringList> &phrases()
{
    static const std::vector<QStringList> lines = {
        {u"morning"_s, u"light"_s},  {u"over"_s, u"the"_s, u"river"_s}, {u"silver"_s, u"water"_s},
        {u"calling"_s, u"me"_s},     {u"paper"_s, u"boats"_s},          {u"drifting"_s, u"away"_s},
        {u"golden"_s, u"hours"_s},   {u"hold"_s, u"my"_s, u"hand"_s},
    };
    return lines;
}

} // namespace

// The lyrics depend on the song: lyric_lines() reads line_starts, which stays empty until
// initTestCase() has built the spoken material, so neither it nor write_lyrics() can be used
// before that. Helpers that take parameters or return a value can stand among the private slots,
// since Qt Test runs only slots without parameters that return nothing.
class TestDraftCommand : public QObject
{
    Q_OBJECT

    QTemporaryDir work;
    // Full path of the spoken phrases over their backing, the song in which a draft can be found.
    QString song;
    // Full path of a backing track with nobody speaking, for the cases in which no voice may be
    // found.
    QString music_alone;
    // The start of each phrase in the generated song in milliseconds, in the order of phrases().
    std::vector<qint64> line_starts;

    [[nodiscard]] QString path(const QString &name) const { return QDir(work.path()).filePath(name); }

    // The lyrics: metadata, a stamped line, a blank line.
    [[nodiscard]] QStringList lyric_lines() const
    {
        // Two metadata lines come first; callers that want only the lyrics cut them off with
        // mid(2). Eight phrases and one blank line follow, which makes 11 lines in all.
        QStringList lines{u"[ti:Morning]"_s, u"[ar:Tester]"_s};
        for (std::size_t i = 0; i < phrases().size(); ++i) {
            // The blank line goes in before the fifth phrase, so from there on a line's index is
            // one ahead of its phrase's index.
            if (i == 4)
                lines << QString();
            const QString text = phrases()[i].join(u' ');
            // Only the third phrase carries a stamp, and it is the true start taken from the song.
            // The stamp thus agrees with the sound, and the drafted lines around it have to fit on
            // either side of it.
            lines << (i == 2 ? ms_to_tag(line_starts[i]) + text : text);
        }
        return lines;
    }

    // Starts the program, waits for its end and returns what it said, with the two streams kept
    // apart so that a test can demand that one of them is empty.
    Run run(const QStringList &arguments) const
    {
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(u"DISPLAY"_s); // no window
        // Settings are looked up inside the temporary folder, so those of the person running the
        // tests have no effect. No language is stored there, and the program then speaks Japanese,
        // which the expected summaries of the folder cases rely on.
        environment.insert(u"XDG_CONFIG_HOME"_s, path(u"config"_s));
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(TAVRINEL_PROGRAM), arguments);
        Run result;
        // Drafting listens to a whole song, hence the long limit of 120 seconds. After kill() the
        // second wait lets the process really end before its QProcess is destroyed.
        if (!program.waitForFinished(120'000)) {
            program.kill();
            program.waitForFinished();
            return result;
        }
        // exitCode() means something only after a normal exit, so a crash is turned into -1.
        result.exit_code = program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
        result.out = program.readAllStandardOutput();
        result.err = program.readAllStandardError();
        return result;
    }

    // Writes lyric_lines() under the given name in the shared folder, replacing an earlier file of
    // that name. Any encoding other than "utf-16" gives UTF-8 without a byte order mark.
    void write_lyrics(const QString &name, const QString &encoding)
    {
        const QString text = lyric_lines().join(u'\n') + u'\n';
        QByteArray bytes;
        // The UTF-16 file is little-endian and starts with a byte order mark, which tells a reader
        // the encoding from the first two bytes.
        if (encoding == u"utf-16"_s) {
            QStringEncoder encoder(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
            bytes = encoder.encode(text);
        } else {
            bytes = text.toUtf8();
        }
        QVERIFY(test::write_all(path(name), bytes));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(work.isValid());
        // The material lists the start of every spoken word; first_word holds, for each phrase,
        // the position of its first word in that list. Picking those entries turns word starts
        // into line starts.
        const test::SpokenLines spoken = test::spoken_lines(44'100, phrases(), u"en"_s, 3, work.path());
        for (const std::size_t first : spoken.first_word)
            line_starts.push_back(spoken.material.entries_ms[first]);
        song = path(u"song.wav"_s);
        test::write_wav(spoken.material, song);
        music_alone = path(u"music.wav"_s);
        test::write_wav(test::backing_track(44'100, 20.0), music_alone);
    }

    // Each row gets its own output name from its encoding and its word flag, such as
    // out-utf-8-0.lrc and out-utf-8-1.lrc. Without that, a later row would meet the earlier row's
    // file and be refused for want of --force.
    void writes_an_lrc_the_program_reads_data()
    {
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<bool>("words");
        QTest::newRow("UTF-8 lyrics") << u"utf-8"_s << false;
        QTest::newRow("UTF-16 lyrics") << u"utf-16"_s << false;
        QTest::newRow("word tags") << u"utf-8"_s << true;
    }
    void writes_an_lrc_the_program_reads()
    {
        QFETCH(QString, encoding);
        QFETCH(bool, words);
        const QString lyrics = path(u"lyrics-%1.txt"_s.arg(encoding));
        write_lyrics(u"lyrics-%1.txt"_s.arg(encoding), encoding);
        const QString out = path(u"out-%1-%2.lrc"_s.arg(encoding).arg(words));
        QStringList arguments{u"--draft"_s, song, lyrics, u"-o"_s, out};
        // Position 1 puts --words right behind --draft and before the song.
        if (words)
            arguments.insert(1, u"--words"_s);
        const Run result = run(arguments);
        QCOMPARE(result.exit_code, 0);
        QCOMPARE(result.err, QByteArray()); // no progress where no one sees it
        QVERIFY(result.out.isEmpty());

        const ParsedLyrics written = parse_lrc_or_txt(out);
        QCOMPARE(written.metadata.ti, u"Morning"_s);
        QCOMPARE(written.metadata.ar, u"Tester"_s);
        // The parser keeps metadata apart from the lines, so the two metadata lines are dropped
        // here too. Nine lines remain on each side, the blank one included.
        const QStringList given = lyric_lines().mid(2);
        QCOMPARE(written.lines.size(), given.size());
        // Starting at -1 lets a first line at 0 ms pass the strict comparison below.
        qint64 before = -1;
        int near = 0;
        // Counts only the lines with words, and so indexes phrases() and line_starts, while i also
        // counts the blank line. At i = 5, the line after the blank one, sung is 4.
        std::size_t sung = 0;
        for (qsizetype i = 0; i < given.size(); ++i) {
            const QString &line = written.lines.at(i);
            if (given.at(i).isEmpty()) {
                QCOMPARE(line, QString());
                continue;
            }
            // Every line with words must have a time, and each time must be later than the one
            // before. Two lines at the same time fail as well.
            const std::optional<qint64> ms = first_tag_to_ms(line);
            QVERIFY2(ms, qPrintable(line));
            QVERIFY2(*ms > before, qPrintable(line));
            before = *ms;
            // The given line may carry its own stamp, so its leading tags are cut off before the
            // texts are compared.
            QCOMPARE(line_text_without_tags(line, true, true), given.at(i).mid(leading_tags_length(given.at(i))));
            if (given.at(i).startsWith(u'['))
                QCOMPARE(line, given.at(i)); // the stamp the person made stays as it was
            else if (std::abs(*ms - line_starts[sung]) <= 300)
                ++near;
            // Word tags are expected only on lines the program stamped itself, one for each word.
            // The line the person stamped gets none, even with --words.
            const QList<LeadingTag> tags = word_tags(line);
            if (words && !given.at(i).startsWith(u'['))
                QCOMPARE(tags.size(), phrases()[sung].size());
            else
                QVERIFY(tags.isEmpty());
            ++sung;
        }
        // Seven lines are drafted, as the stamped one is not counted. At least five must lie
        // within 300 ms of the true start, which leaves room for two that were heard less exactly.
        QVERIFY2(near >= 5, qPrintable(written.lines.join(u'\n')));
    }

    // Drafts the same song and lyrics twice, once to a file and once with "-" as the output, and
    // compares the bytes. This also demands that two runs on the same input give the same draft.
    void writes_to_the_standard_output()
    {
        write_lyrics(u"lyrics.txt"_s, u"utf-8"_s);
        const Run to_file = run({u"--draft"_s, song, path(u"lyrics.txt"_s), u"-o"_s, path(u"stdout-check.lrc"_s)});
        QCOMPARE(to_file.exit_code, 0);
        const Run to_output = run({u"--draft"_s, song, path(u"lyrics.txt"_s), u"-o"_s, u"-"_s});
        QCOMPARE(to_output.exit_code, 0);
        QCOMPARE(to_output.out, test::read_all(path(u"stdout-check.lrc"_s)));
        QVERIFY(!QFile::exists(path(u"-"_s)));
    }

    void an_existing_output_is_replaced_only_when_forced_data()
    {
        QTest::addColumn<bool>("force");
        QTest::newRow("refused") << false;
        QTest::newRow("--force") << true;
    }
    void an_existing_output_is_replaced_only_when_forced()
    {
        QFETCH(bool, force);
        write_lyrics(u"lyrics.txt"_s, u"utf-8"_s);
        // The flag becomes part of the name, kept-0.lrc or kept-1.lrc, so the rows do not share a
        // file.
        const QString out = path(u"kept-%1.lrc"_s.arg(force));
        QVERIFY(test::write_all(out, "the person's own file\n"));
        QStringList arguments{u"--draft"_s, song, path(u"lyrics.txt"_s), u"-o"_s, out};
        if (force)
            arguments << u"--force"_s;
        const Run result = run(arguments);
        if (force) {
            QCOMPARE(result.exit_code, 0);
            // The old content has no time tag, so a tag on the first line shows that the draft
            // took its place.
            QVERIFY(first_tag_to_ms(parse_lrc_or_txt(out).lines.front()));
        } else {
            QVERIFY(result.exit_code != 0);
            // A refusal is a single line that names both the file in the way and the option that
            // would replace it, and the file keeps its bytes.
            QCOMPARE(result.err.count('\n'), 1);
            QVERIFY2(result.err.contains("--force") && result.err.contains(out.toUtf8()), result.err.constData());
            QCOMPARE(test::read_all(out), QByteArray("the person's own file\n"));
        }
    }

    void refuses_what_it_cannot_draft_data()
    {
        QTest::addColumn<QString>("song_name");   // "@music": the music alone
        QTest::addColumn<QString>("lyrics_name"); // "@lyrics": the lyrics written
        QTest::addColumn<QByteArray>("named");    // what the message names
        QTest::newRow("unreadable song") << u"not-a-song.wav"_s << u"@lyrics"_s << QByteArray();
        QTest::newRow("missing song") << u"gone.mp3"_s << u"@lyrics"_s << QByteArray("gone.mp3");
        // "@song" stands for the spoken song. A name without "@" is taken as a file or folder in
        // the shared folder, and gone.mp3 and gone.lrc are never made there.
        QTest::newRow("missing lyrics") << u"@song"_s << u"gone.lrc"_s << QByteArray("gone.lrc");
        QTest::newRow("a folder as lyrics") << u"@song"_s << u"config"_s << QByteArray("config");
        QTest::newRow("no voice in the song") << u"@music"_s << u"@lyrics"_s << QByteArray("music.wav");
    }
    void refuses_what_it_cannot_draft()
    {
        QFETCH(QString, song_name);
        QFETCH(QString, lyrics_name);
        QFETCH(QByteArray, named);
        write_lyrics(u"lyrics.txt"_s, u"utf-8"_s);
        QVERIFY(test::write_all(path(u"not-a-song.wav"_s), "these are words, not sound\n"));
        // This is the folder the program's settings are looked up in. It is made here because the
        // "config" row needs it as a folder, whatever earlier runs have done; mkpath() also
        // succeeds when it exists.
        QVERIFY(QDir().mkpath(path(u"config"_s)));
        const QString song_path = song_name == u"@song"_s    ? song
                                  : song_name == u"@music"_s ? music_alone
                                                             : path(song_name);
        const QString lyrics_path = lyrics_name == u"@lyrics"_s ? path(u"lyrics.txt"_s) : path(lyrics_name);
        const QString out = path(u"refused.lrc"_s);
        const Run result = run({u"--draft"_s, song_path, lyrics_path, u"-o"_s, out});
        // Above 0 rather than merely not 0, so that a crash or a timeout, reported as -1, does not
        // pass for a refusal.
        QVERIFY(result.exit_code > 0);
        QCOMPARE(result.err.count('\n'), 1);
        QVERIFY2(result.err.startsWith("tavrinel: "), result.err.constData());
        // A row with an empty name passes here with any message, since every byte array contains
        // the empty one.
        QVERIFY2(result.err.contains(named), result.err.constData());
        QVERIFY(result.out.isEmpty());
        // No row may create refused.lrc, which is why the rows can share the name.
        QVERIFY(!QFile::exists(out));
    }

    void reads_the_draft_options_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("action");
        QTest::addColumn<int>("exit_code");
        QTest::addColumn<QString>("output");
        QTest::addColumn<bool>("words");
        QTest::addColumn<bool>("force");
        // The action travels through the table as an int, so the enum need not be registered as a
        // meta type for QFETCH.
        const int draft = int(CommandLine::Action::Draft);
        const int fail = int(CommandLine::Action::Fail);
        QTest::newRow("draft") << QStringList{u"--draft"_s, u"a.mp3"_s, u"a.txt"_s, u"-o"_s, u"a.lrc"_s} << draft << 0
                               << u"a.lrc"_s << false << false;
        // Covers options placed before --draft and between the files, and the long form with its
        // value after "=".
        QTest::newRow("words and force")
            << QStringList{u"--words"_s, u"--draft"_s, u"a.mp3"_s, u"a.txt"_s, u"--output=-"_s, u"--force"_s} << draft
            << 0 << u"-"_s << true << true;
        QTest::newRow("no output") << QStringList{u"--draft"_s, u"a.mp3"_s, u"a.txt"_s} << fail << 2 << QString()
                                   << false << false;
        QTest::newRow("no lyrics") << QStringList{u"--draft"_s, u"a.mp3"_s, u"-o"_s, u"a.lrc"_s} << fail << 2
                                   << QString() << false << false;
        QTest::newRow("words without draft") << QStringList{u"--words"_s, u"a.mp3"_s} << fail << 2 << QString()
                                             << false << false;
        QTest::newRow("output without draft") << QStringList{u"-o"_s, u"a.lrc"_s} << fail << 2 << QString() << false
                                              << false;
        QTest::newRow("all without draft") << QStringList{u"--all"_s, u"a.mp3"_s} << fail << 2 << QString() << false
                                           << false;
        // With --all each draft goes beside its song, so a single output file is refused, and so
        // is a second folder.
        QTest::newRow("all with an output") << QStringList{u"--draft"_s, u"--all"_s, u"album"_s, u"-o"_s, u"a.lrc"_s}
                                            << fail << 2 << QString() << false << false;
        QTest::newRow("all with two folders") << QStringList{u"--draft"_s, u"--all"_s, u"album"_s, u"other"_s} << fail
                                              << 2 << QString() << false << false;
    }
    void reads_the_draft_options()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, action);
        QFETCH(int, exit_code);
        QFETCH(QString, output);
        QFETCH(bool, words);
        QFETCH(bool, force);
        // The first argument is the program's own name, as in a real argument list, and the parser
        // has to step over it.
        const CommandLine parsed = parse_command_line(QStringList{u"tavrinel"_s} + arguments, u"v1"_s);
        QCOMPARE(int(parsed.action), action);
        QCOMPARE(parsed.exit_code, exit_code);
        // The draft's fields are compared only for a command line that was accepted. A refused one
        // must instead carry a text to show the person.
        if (parsed.action == CommandLine::Action::Draft) {
            QCOMPARE(parsed.draft.song, u"a.mp3"_s);
            QCOMPARE(parsed.draft.lyrics, u"a.txt"_s);
            QCOMPARE(parsed.draft.output, output);
            QCOMPARE(parsed.draft.words, words);
            QCOMPARE(parsed.draft.force, force);
        } else {
            QVERIFY(!parsed.text.isEmpty());
        }
    }

    void reads_the_folder_to_draft()
    {
        const CommandLine parsed =
            parse_command_line({u"tavrinel"_s, u"--draft"_s, u"--words"_s, u"--all"_s, u"album"_s}, u"v1"_s);
        QCOMPARE(parsed.action, CommandLine::Action::Draft);
        QVERIFY(parsed.draft.all);
        QVERIFY(parsed.draft.words);
        // With --all the one positional argument is the folder, and it arrives in the same field
        // as a single song would.
        QCOMPARE(parsed.draft.song, u"album"_s);
    }

    void help_lists_the_draft_options()
    {
        const Run result = run({u"--help"_s});
        QCOMPARE(result.exit_code, 0);
        // Option names are the same in every language of the help, so this check does not depend
        // on the language.
        for (const char *option : {"--draft", "--words", "--output", "--force", "--all"})
            QVERIFY2(result.out.contains(option), option);
    }

    // A folder of songs, each with what --all must make of it.
    [[nodiscard]] QString album(const QString &name)
    {
        // Returns an empty string if any file could not be made. QFile::copy() does not overwrite,
        // so the folder must be new for each call.
        const QString folder = path(name);
        const auto copy = [&folder](const QString &from, const QString &to) {
            return QFile::copy(from, QDir(folder).filePath(to));
        };
        // Keeps only lines that begin with something other than "[". The stamped line goes, and so
        // does the blank one, which has no first character to match; seven unstamped lines are
        // left.
        const QString unstamped = lyric_lines().mid(2).filter(QRegularExpression(u"^[^\\[]"_s)).join(u'\n') + u'\n';
        const bool made = QDir().mkpath(folder) && copy(song, u"01 drafted.wav"_s)
            && test::write_all(QDir(folder).filePath(u"01 drafted.txt"_s), unstamped.toUtf8())
            && copy(song, u"02 has lrc.wav"_s)
            && test::write_all(QDir(folder).filePath(u"02 has lrc.lrc"_s), "the person's own lyrics\n")
            && copy(song, u"03 no lyrics.wav"_s) && copy(song, u"04 stamped.wav"_s)
            && test::write_all(QDir(folder).filePath(u"04 stamped.txt"_s), lyric_lines().join(u'\n').toUtf8())
            && test::write_all(QDir(folder).filePath(u"05 not audio.wav"_s), "these are words, not sound\n")
            && test::write_all(QDir(folder).filePath(u"05 not audio.txt"_s), unstamped.toUtf8())
            && copy(song, u"06 lyrics too large.wav"_s) && copy(music_alone, u"07 no voice.wav"_s)
            && test::write_all(QDir(folder).filePath(u"07 no voice.txt"_s), unstamped.toUtf8());
        // One byte over the limit is the smallest file that must be turned down. resize() sets the
        // length without the test having to write that many bytes.
        QFile large(QDir(folder).filePath(u"06 lyrics too large.txt"_s));
        if (!made || !large.open(QIODevice::WriteOnly) || !large.resize(LYRICS_FILE_MAX_BYTES + 1))
            return {};
        return folder;
    }

    // Every file of the folder with its bytes' digest and its time.
    [[nodiscard]] static QStringList files_of(const QString &folder)
    {
        QStringList files;
        for (QDirIterator it(folder, QDir::Files | QDir::Hidden); it.hasNext();) {
            const QFileInfo info(it.next());
            QFile file(info.filePath());
            // Only the first 4096 bytes enter the entry, in hex. A change further on shows through
            // the size or the modification time, and a file that cannot be opened gives an empty
            // part.
            const QByteArray head = file.open(QIODevice::ReadOnly) ? file.read(4096) : QByteArray();
            files << u"%1 %2 %3 %4"_s.arg(info.fileName())
                         .arg(info.size())
                         .arg(info.lastModified().toMSecsSinceEpoch())
                         .arg(QString::fromLatin1(head.toHex()));
        }
        // A directory iterator promises no order, so the entries are sorted to make two lists
        // comparable.
        files.sort();
        return files;
    }

    void drafts_every_song_of_a_folder_beside_it_data()
    {
        QTest::addColumn<QString>("song_name");
        QTest::addColumn<QByteArray>("summary"); // the start of its line
        QTest::addColumn<QByteArray>("reason");  // in its line
        QTest::newRow("drafted") << u"01 drafted.wav"_s << QByteArray("下書きしました: 01 drafted.wav → 01 drafted.lrc")
                                 << QByteArray();
        QTest::newRow("an LRC beside it") << u"02 has lrc.wav"_s << QByteArray("飛ばしました: 02 has lrc.wav")
                                          << QByteArray("LRC がすでにあります");
        QTest::newRow("no lyrics") << u"03 no lyrics.wav"_s << QByteArray("飛ばしました: 03 no lyrics.wav")
                                   << QByteArray("歌詞がありません");
        QTest::newRow("lyrics already stamped") << u"04 stamped.wav"_s << QByteArray("飛ばしました: 04 stamped.wav")
                                                << QByteArray("タイムタグがあります");
        QTest::newRow("not audio") << u"05 not audio.wav"_s << QByteArray("失敗しました: 05 not audio.wav")
                                   << QByteArray("曲を読めません");
        QTest::newRow("unreadable lyrics") << u"06 lyrics too large.wav"_s
                                           << QByteArray("失敗しました: 06 lyrics too large.wav")
                                           << QByteArray("歌詞を読めません");
        QTest::newRow("no voice") << u"07 no voice.wav"_s << QByteArray("失敗しました: 07 no voice.wav")
                                  << QByteArray("歌声が見つかりません");
    }
    // Every row builds the whole folder anew and runs the program on it twice, but looks at the
    // summary line of one song only. The folder is named after the row, so no row sees another's
    // drafts.
    void drafts_every_song_of_a_folder_beside_it()
    {
        QFETCH(QString, song_name);
        QFETCH(QByteArray, summary);
        QFETCH(QByteArray, reason);
        const QString folder = album(u"album %1"_s.arg(QString::fromLatin1(QTest::currentDataTag())));
        QVERIFY(!folder.isEmpty());
        const QStringList before = files_of(folder);
        const Run first = run({u"--draft"_s, u"--all"_s, folder});
        QCOMPARE(first.exit_code, 1); // some songs failed
        const QList<QByteArray> lines = first.out.trimmed().split('\n');
        QCOMPARE(lines.size(), 8); // one per song, in order, and the totals
        const auto line = std::find_if(lines.cbegin(), lines.cend(), [&](const QByteArray &l) { return l.startsWith(summary); });
        QVERIFY2(line != lines.cend(), first.out.constData());
        QVERIFY2(line->contains(reason), line->constData());
        // Song 01 is drafted; 02, 03 and 04 are skipped; 05, 06 and 07 fail. That is one, three
        // and three, and together with this last line it makes the eight lines counted above.
        QCOMPARE(QString::fromUtf8(lines.last()), u"下書き 1 曲、飛ばした曲 3、失敗 3 曲"_s);

        const QString lrc = QDir(folder).filePath(QFileInfo(song_name).completeBaseName() + u".lrc"_s);
        const QStringList after = files_of(folder);
        // Only the drafted song got a file: its LRC, stamped on every line.
        QCOMPARE(after.size(), before.size() + 1);
        // The trailing space in the filter ends the file name within the entry. The file is
        // shorter than 4096 bytes, so the hex at the end of its entry is its whole content.
        QVERIFY(files_of(folder).filter(u"02 has lrc.lrc "_s).constFirst().endsWith(
            QString::fromLatin1(QByteArray("the person's own lyrics\n").toHex())));
        // The drafted row is the one without a reason. Song 02 is left out of the check below
        // because its LRC was there from the start.
        if (reason.isEmpty()) {
            const ParsedLyrics written = parse_lrc_or_txt(lrc);
            for (const QString &written_line : written.lines)
                QVERIFY2(written_line.isEmpty() || first_tag_to_ms(written_line), qPrintable(written_line));
        } else if (!song_name.startsWith(u"02"_s)) {
            QVERIFY(!QFile::exists(lrc));
        }

        // A second run writes nothing: the first run's draft is an LRC beside its song now.
        const Run second = run({u"--draft"_s, u"--all"_s, folder});
        // The three failures come up again, so the exit code is still 1. The two lists include
        // modification times, so even rewriting a file with the same bytes would show.
        QCOMPARE(second.exit_code, 1);
        QCOMPARE(files_of(folder), after);
        QVERIFY2(second.out.contains("飛ばしました: 01 drafted.wav (LRC がすでにあります)"), second.out.constData());
    }

    // Song a has no lyrics and song b has an LRC, so both are skipped. Skipping is no failure and
    // the exit code is 0, with two song lines and the totals on the output. A folder that does not
    // exist is an error that names it.
    void a_folder_of_songs_that_only_skip_ends_well()
    {
        const QString folder = path(u"all skipped"_s);
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(QFile::copy(song, QDir(folder).filePath(u"a.wav"_s)));
        QVERIFY(QFile::copy(song, QDir(folder).filePath(u"b.wav"_s)));
        QVERIFY(test::write_all(QDir(folder).filePath(u"b.lrc"_s), "[00:01.00]kept\n"));
        const Run result = run({u"--draft"_s, u"--all"_s, folder});
        QCOMPARE(result.exit_code, 0);
        QCOMPARE(result.out.trimmed().split('\n').size(), 3);
        const Run missing = run({u"--draft"_s, u"--all"_s, path(u"no such folder"_s)});
        QVERIFY(missing.exit_code > 0);
        QVERIFY2(missing.err.contains("no such folder"), missing.err.constData());
    }

    void a_new_file_never_replaces_one_data()
    {
        QTest::addColumn<bool>("there");
        QTest::newRow("nothing there") << false;
        QTest::newRow("a file there") << true;
    }
    // Calls write_new_file() directly: with nothing at the target it writes the content, and with
    // a file there it throws and leaves that file as it was.
    void a_new_file_never_replaces_one()
    {
        QFETCH(bool, there);
        const QString target = path(u"new-%1.lrc"_s.arg(there));
        if (there)
            QVERIFY(test::write_all(target, "mine\n"));
        bool refused = false;
        try {
            write_new_file(target, "[00:01.00]drafted\n");
        } catch (const UserFacingError &error) {
            refused = true;
            // The message shows the path as the system writes it, so the target is converted in
            // the same way before the search.
            QVERIFY2(error.message().contains(QDir::toNativeSeparators(target)), qPrintable(error.message()));
        }
        QCOMPARE(refused, there);
        QCOMPARE(test::read_all(target), there ? QByteArray("mine\n") : QByteArray("[00:01.00]drafted\n"));
        // Nothing of the write is left beside it.
        QCOMPARE(QDir(work.path()).entryList({u".tavrinel-draft-*"_s}, QDir::Files | QDir::Hidden), QStringList());
    }

    // Follows one line from a draft to its text and back again. The text with tags is then read as
    // input for a new draft, where the stamps come back as anchors.
    void word_tags_take_the_place_of_split_marks()
    {
        DraftResult draft;
        draft.lines.push_back({1, 61'000, 0.5, {61'000, 61'500, 62'250}});
        const QStringList lines{u"[00:10.00]kept as it is"_s, u"夜明け|の|歌"_s, u"not drafted"_s};
        const QStringList out = with_draft(lines, draft);
        QCOMPARE(out.at(0), lines.at(0));
        QCOMPARE(out.at(1), u"[01:01.00]<01:01.00>夜明け<01:01.50>の<01:02.25>歌"_s);
        QCOMPARE(out.at(2), lines.at(2));
        // Stamps turn into anchors: [00:10.00] gives 10'000 and [01:01.00] gives 61'000. The text
        // comes back without its tags and marks, and the line that was never stamped has no
        // anchor.
        const std::vector<DraftLineInput> inputs = draft_inputs(out);
        QCOMPARE(inputs.at(0).anchor_ms, std::optional<qint64>(10'000));
        QCOMPARE(inputs.at(1).anchor_ms, std::optional<qint64>(61'000));
        QCOMPARE(inputs.at(1).text, u"夜明けの歌"_s);
        QVERIFY(!inputs.at(2).anchor_ms);
    }

    void hears_the_song_as_the_render_does_data()
    {
        QTest::addColumn<QString>("file_name");
        QTest::addColumn<QString>("layout");
        QTest::newRow("stereo WAV") << u"stereo.wav"_s << u"stereo"_s;
        QTest::newRow("stereo MP3") << u"stereo.mp3"_s << u"stereo"_s;
        QTest::newRow("mono WAV") << u"mono.wav"_s << u"mono"_s;
    }
    // The draft and the waveform picture each make a spectrogram from the same file, and both must
    // come to the same levels. If they drifted apart, a draft would judge a different sound from
    // the one the picture is drawn from.
    void hears_the_song_as_the_render_does()
    {
        QFETCH(QString, file_name);
        QFETCH(QString, layout);
        QTemporaryDir dir;
        // The pan step sends tone plus noise to the left channel and the tone alone to the right,
        // so only the tone is common to both. The last filter keeps two channels or mixes them
        // down to one, as the row asks.
        const QString audio = dir.filePath(file_name);
        // A tone in the middle, noise on one side only.
        test::run_ffmpeg({u"-filter_complex"_s,
                          u"sine=f=330:d=4:r=44100,volume=0.4[a];anoisesrc=d=4:c=pink:r=44100:a=0.3[b];"
                          "[a][b]join=inputs=2:channel_layout=stereo,pan=stereo|c0=c0+c1|c1=c0,"
                          "aformat=channel_layouts=%1"_s.arg(layout),
                          audio});
        const Spectrogram heard = song_spectrogram(audio);
        const RenderedSong rendered = render_waveform_background(audio, dir.filePath(u"wave.png"_s), 400, 100);
        QCOMPARE(heard.frame_count(), rendered.spectrogram->frame_count());
        // Differences are counted rather than stopping at the first, so a failure tells how far
        // apart the two are. The levels must be exactly equal, with no tolerance.
        qint64 differing = 0;
        for (qint64 f = 0; f < heard.frame_count(); ++f) {
            for (int b = 0; b < heard.band_count(); ++b)
                differing += heard.level(f, b) != rendered.spectrogram->level(f, b) ? 1 : 0;
        }
        QCOMPARE(differing, qint64{0});
        // A centre voice needs two channels to compare, so a mono song must give a null pointer on
        // both sides. The contents are compared only when there is one.
        QCOMPARE(heard.centre_voice() != nullptr, layout == u"stereo"_s);
        QCOMPARE(rendered.spectrogram->centre_voice() != nullptr, layout == u"stereo"_s);
        if (heard.centre_voice())
            QVERIFY(*heard.centre_voice() == *rendered.spectrogram->centre_voice());
    }
};

// Makes a QCoreApplication instead of one for windows, so the test runs without a display. Code
// called in process here must not need a widget.
QTEST_GUILESS_MAIN(TestDraftCommand)
#include "test_draft_command.moc"

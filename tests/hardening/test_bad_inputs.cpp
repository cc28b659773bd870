// Bad inputs through the program's own commands: damaged, empty, random and
// missing audio files, odd lyrics bytes, a target folder that refuses the
// save, a settings store edited by hand, a colour that names no colour and
// ffmpeg missing. Each time the user gets a message, nothing is lost and the
// program goes on.

#include "app/main_window.h"
#include "app/settings_store.h"
#include "lyrics/lyrics_file.h"
#include "lyrics/time_tags.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/shown_widget.h"
#include "tests/support/test_support.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QFontInfo>
#include <QListView>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSlider>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>

#include <sndfile.h>
#include <vlc/vlc.h>
#include <unistd.h>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;
using namespace tavrinel;
using tavrinel::test::child;
using tavrinel::test::store;

using tavrinel::test::read_all;
using tavrinel::test::write_all;

namespace {

// The window shows this status text while a render is running. open_audio_and_wait() polls for any
// other text, so the constant must match the window's wording exactly: if it differed, the wait
// would end at once with the progress text as the verdict.
const QString DRAWING = u"波形を描画中..."_s;
const QString DRAWN = u"波形の読み込みが完了しました"_s;

// Reads the five metadata boxes in a fixed order: title, artist, album, by, offset. Tests compare
// the list as a whole, so an expected list has to keep that order and give an empty string for an
// unused box.
QStringList fields(MainWindow &w)
{
    QStringList values;
    for (const char *name : {"ti", "ar", "al", "by", "offset"})
        values.append(child<QLineEdit>(w, name)->text());
    return values;
}

// Opens an audio file through the open dialog and waits for the render's
// verdict; returns the status message the user then sees.
QString open_audio_and_wait(test::WindowUnderTest &w, const QString &path)
{
    // The scripted dialog hands out queued answers, so the path has to be queued before
    // open_audio() asks for it.
    w.dialogs->file_answers.enqueue(path);
    w.window->open_audio();
    // The wait ends at the first status that is not the progress text, whether that is success, an
    // error or a notice about the lyrics. On a timeout the returned text equals none of the
    // expected messages, so the caller's comparison fails and shows why.
    if (!QTest::qWaitFor([&] { return test::status_text(*w.window) != DRAWING; }, 120000))
        return u"(no verdict within two minutes)"_s;
    return test::status_text(*w.window);
}

void open_lyrics(test::WindowUnderTest &w, const QString &path)
{
    w.dialogs->file_answers.enqueue(path);
    w.window->open_lyrics();
}

} // namespace

class TestBadInputs : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    QString song;       // a good 3 s tone
    QString lyrics;     // three lines with metadata
    QStringList lyric_lines;

    // Gives a path inside the temporary folder and creates nothing, which is how the row for a
    // missing file gets a path with no file behind it.
    QString file(const QString &name) const { return QDir(dir.path()).filePath(name); }

    // A file cut to the given share of a generated 10 s tone of that format.
    QString truncated(const QString &name, double share)
    {
        // The uncut tone stays on disk under the "whole-" name. Two rows in bad_audio_file() call
        // this with a share of 0.0 just to get that file, then read it back and make their own
        // cut, so the prefix must stay the same in both places.
        const QString whole = file(u"whole-"_s + name);
        test::make_tone(whole, 10.0, 44100, 2);
        const QByteArray bytes = read_all(whole);
        const QString path = file(name);
        // A failure here ends the program through qFatal, because QVERIFY leaves with a bare
        // return, which does not compile in a function that returns a value.
        if (!write_all(path, bytes.left(static_cast<qsizetype>(bytes.size() * share))))
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

private slots:
    void initTestCase()
    {
        // Has to come before the first init(), which clears store().
        test::use_private_settings();
        QVERIFY(dir.isValid());
        song = file(u"song.wav"_s);
        // The length matters beyond this test: the colour and ffmpeg tests take a reported
        // duration above 2500 ms as proof that libVLC has opened a 3 s song.
        test::make_tone(song, 3.0);
        lyrics = file(u"lyrics.lrc"_s);
        // One of the three lines already has a stamp. Once a test stamps the first line, exactly
        // one line is left without, the second, and the save message is checked against that count
        // and position.
        QVERIFY(write_all(lyrics, "[ti:題名]\n[ar:歌手]\nはじめの行\n二行目\n[00:09.00]三行目\n"));
        lyric_lines = QStringList{u"はじめの行"_s, u"二行目"_s, u"[00:09.00]三行目"_s};
    }
    // Qt Test calls this before each data row as well as each plain test, so a setting stored by
    // one row does not reach the next.
    void init() { store().clear(); }

    // The kind column is both the file name and the switch that picks how bad_audio_file() builds
    // the file, by prefix or by full name. A new row needs a name that one of those branches
    // recognises; a name that matches none leaves the file uncreated.
    void bad_audio_file_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("drawn");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("playable"); // by libVLC

        // message: why a file that is neither drawn nor played is no song.
        QTest::newRow("zero-byte .wav") << u"empty-wav.wav"_s << false << u"空のファイルです"_s << false;
        QTest::newRow("zero-byte .mp3") << u"empty-mp3.mp3"_s << false << u"空のファイルです"_s << false;
        QTest::newRow("WAV header only") << u"header.wav"_s << false << u"音声として読み取れない形式です"_s << false;
        QTest::newRow("truncated WAV") << u"half-wav.wav"_s << true << QString() << true;
        QTest::newRow("truncated MP3") << u"half-mp3.mp3"_s << true << QString() << true;
        QTest::newRow("truncated FLAC") << u"half-flac.flac"_s << true << QString() << true;
        QTest::newRow("truncated Ogg") << u"half-ogg.ogg"_s << true << QString() << true;
        QTest::newRow("Ogg cut inside its headers")
            << u"head-ogg.ogg"_s << false << u"音声として読み取れない形式です"_s << false;
        QTest::newRow("random bytes .mp3") << u"random-mp3.mp3"_s << false << u"音声として読み取れない形式です"_s << false;
        QTest::newRow("random bytes .wav") << u"random-wav.wav"_s << false << u"音声として読み取れない形式です"_s << false;
        QTest::newRow("float WAV with NaN and infinity") << u"nan.wav"_s << true << QString() << true;
        // libsndfile reads it, libVLC and ffmpeg do not.
        QTest::newRow("MATLAB file named .wav") << u"matlab.wav"_s << true << QString() << false;
        QTest::newRow("folder") << u"a folder.mp3"_s << false << u"フォルダーです"_s << false;
        // No branch in the test matches this name, so nothing is written and the path stays empty.
        QTest::newRow("missing file") << u"missing.mp3"_s << false << u"ファイルが存在しません"_s << false;
    }
    void bad_audio_file()
    {
        QFETCH(QString, kind);
        QFETCH(bool, drawn);
        QFETCH(QString, message);
        QFETCH(bool, playable);

        QString path = file(kind);
        if (kind.startsWith(u"empty"_s)) {
            QVERIFY(write_all(path, QByteArray()));
        } else if (kind == u"header.wav"_s) {
            // Called for its side effect, the whole-header.wav tone; the empty file it leaves at
            // path is overwritten by the next line.
            path = truncated(kind, 0.0);
            // A plain PCM WAV header takes 44 bytes: 12 for RIFF, 24 for the format chunk and 8
            // for the head of the data chunk. The cut therefore leaves no samples.
            QVERIFY(write_all(path, read_all(file(u"whole-header.wav"_s)).left(44)));
        } else if (kind.startsWith(u"half"_s)) {
            path = truncated(kind, 0.5);
        } else if (kind == u"head-ogg.ogg"_s) {
            path = truncated(kind, 0.0);
            // The first two pages and half of the third, the setup header.
            const QByteArray whole = read_all(file(u"whole-head-ogg.ogg"_s));
            // An Ogg page starts with "OggS". The inner search starts at 1 to pass over the page
            // at offset 0 and finds the second; the outer one starts just after that and finds the
            // third. With pages at 0, 58, 200 and 4200 the cut falls at (200 + 4200) / 2 = 2200.
            // The tone must hold at least four pages, since a page not found gives -1 and shifts
            // the cut.
            const qsizetype third_page = whole.indexOf("OggS", whole.indexOf("OggS", 1) + 1);
            const qsizetype fourth_page = whole.indexOf("OggS", third_page + 1);
            QVERIFY(write_all(path, whole.left((third_page + fourth_page) / 2)));
        } else if (kind.startsWith(u"random"_s)) {
            QByteArray noise(256 * 1024, Qt::Uninitialized);
            // The fixed seed gives the same noise on each run, so a failure can be repeated. The
            // .mp3 and .wav rows get identical bytes and differ only in the suffix.
            QRandomGenerator rng(42);
            // fillRange() counts 32-bit words, not bytes: 262144 / 4 = 65536 words fill the array
            // exactly.
            rng.fillRange(reinterpret_cast<quint32 *>(noise.data()), noise.size() / 4);
            QVERIFY(write_all(path, noise));
        } else if (kind == u"nan.wav"_s) {
            // Long enough that libVLC plays it in time rather than at once.
            test::run_ffmpeg({u"-f"_s, u"lavfi"_s, u"-i"_s, u"sine=frequency=440:duration=3"_s, u"-c:a"_s,
                              u"pcm_f32le"_s, path});
            QByteArray bytes = read_all(path);
            // Every 100th sample of the data becomes NaN, +inf or -inf.
            const float specials[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                      -std::numeric_limits<float>::infinity()};
            // Steps over the four letters of the chunk name and its four-byte size to the first
            // sample.
            const qsizetype data = bytes.indexOf("data") + 8;
            // A float sample takes 4 bytes, so 400 bytes are 100 samples: sample 0 becomes NaN,
            // sample 100 +inf, sample 200 -inf, sample 300 NaN again. The bound at + 4 keeps the
            // last copy inside the array.
            for (qsizetype at = data, k = 0; at + 4 <= bytes.size(); at += 400, ++k)
                std::memcpy(bytes.data() + at, &specials[k % 3], 4);
            QVERIFY(write_all(path, bytes));
        } else if (kind == u"matlab.wav"_s) {
            SF_INFO info{};
            info.samplerate = 44100;
            info.channels = 1;
            // libsndfile takes the container from this field when it writes, not from the file
            // name, so a MATLAB file ends up behind a .wav suffix.
            info.format = SF_FORMAT_MAT5 | SF_FORMAT_PCM_16;
            SNDFILE *out = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
            QVERIFY(out);
            std::vector<float> tone(44100 * 2);
            for (std::size_t i = 0; i < tone.size(); ++i)
                tone[i] = 0.5f * std::sin(float(i) * 0.06f);
            // The call counts frames, not samples. With one channel the two are equal, so the
            // vector's size can stand for both.
            QCOMPARE(sf_writef_float(out, tone.data(), sf_count_t(tone.size())), sf_count_t(tone.size()));
            // Closing finishes the file on disk, so it has to happen before the window opens it.
            sf_close(out);
        } else if (kind == u"a folder.mp3"_s) {
            QVERIFY(QDir().mkpath(path));
        }

        auto w = test::make_window();
        // The lyrics go in before the audio, so that a refused file has a document and filled
        // boxes it could damage. The lines and the boxes are compared again after the open.
        open_lyrics(w, lyrics);
        const QStringList before_fields = fields(*w.window);

        const QString seen = open_audio_and_wait(w, path);
        qInfo("%s -> %s", qPrintable(kind), qPrintable(seen));
        if (drawn) {
            QCOMPARE(seen, DRAWN);
            QVERIFY(w.window->song_session().picture().has_value());
        } else {
            // Neither drawn nor played: no song, and why in words.
            QCOMPARE(seen, u"音声ファイルを読めません: %1（%2）"_s.arg(QFileInfo(path).fileName(), message));
            QVERIFY(!w.window->song_session().picture().has_value());
            QVERIFY(!w.window->song_session().path());
        }

        // Nothing lost, and the program goes on: playing, stamping, saving.
        QCOMPARE(w.window->lyric_lines(), lyric_lines);
        QCOMPARE(fields(*w.window), before_fields);
        if (!drawn) {
            // With no song there is no playing time to stamp: the command has to answer with a
            // message and leave the lines as they were.
            test::set_current_row(*w.window, 0);
            w.window->run_command(CommandId::stamp);
            QCOMPARE(test::status_text(*w.window), u"先に音声ファイルを開いてください"_s);
            QCOMPARE(w.window->lyric_lines(), lyric_lines);
            // After a refused file no song is open, so the good one takes over without a question;
            // no yes/no answer is queued here, unlike at the end of the test. The row ends here
            // because the rest needs a song.
            QCOMPARE(open_audio_and_wait(w, song), DRAWN);
            QVERIFY(w.window->song_session().picture().has_value());
            return;
        }
        AudioPlayer &player = w.window->song_session().player();
        // The length becomes known some time after the open, so it is polled for. The row libVLC
        // cannot play skips this, as it would use up the whole ten seconds.
        if (playable)
            QVERIFY(QTest::qWaitFor([&] { return player.get_duration_ms() > 0; }, 10000));
        // The first call starts playback; the one made after the check below toggles it off again.
        player.play_pause();
        // libVLC shows "playing" for a moment even on a file it then gives up
        // on, so a file plays when its position moves.
        const bool plays = QTest::qWaitFor(
            [&] { return player.is_playing() && libvlc_media_player_get_time(player.media_player()) > 0; },
            playable ? 10000 : 1500);
        qInfo("libVLC: length %lld ms, %s", static_cast<long long>(player.get_duration_ms()),
              plays ? "plays" : "does not play");
        QCOMPARE(plays, playable);
        if (plays) {
            player.play_pause();
        } else {
            // The tick is run by hand so that the label is refreshed now, and an unknown length
            // has to show as zero rather than as a negative time.
            QVERIFY(player.get_duration_ms() <= 0);
            w.window->on_tick();
            QCOMPARE(child<QLabel>(*w.window, "time_label")->text(), u"00:00 / 00:00"_s);
        }
        test::set_current_row(*w.window, 0);
        w.window->stamp_time();
        // The time inside the stamp depends on how far playback got, so only the closing bracket
        // and the words after it are compared.
        QVERIFY(w.window->lyric_lines().at(0).endsWith(u"]はじめの行"_s));
        w.window->save_lrc();
        // The save goes beside the audio file: half-wav.wav gives half-wav.lrc. The drawn rows
        // have different base names, so their saved files do not collide.
        const QString target = replace_suffix(path, u".lrc"_s);
        // The second line has no stamp yet, and the message says so.
        QCOMPARE(test::status_text(*w.window),
                 u"保存しました: "_s + target + u" (確認: タイムスタンプのない行 1 行 (最初: 2 行目))"_s);
        // The expected bytes are built from the window's own lines, since the new stamp cannot be
        // known beforehand. The three empty values are the album, by and offset boxes.
        QCOMPARE(read_all(target), build_lrc_bytes({u"題名"_s, u"歌手"_s, {}, {}, {}}, w.window->lyric_lines(), u"lf"_s));

        // The next good file is drawn as usual; the lyrics saved for this
        // file are not kept for it unasked.
        w.dialogs->yes_no_answers.enqueue(false);
        // Here the status ends on the notice about the lyrics instead of the drawn message. That
        // notice can come before the picture is ready, which is why the picture is waited for
        // separately below.
        QCOMPARE(open_audio_and_wait(w, song), u"前の曲の歌詞を閉じました。song.wav の歌詞はまだありません"_s);
        QCOMPARE(w.dialogs->asked.last().title, u"歌詞の確認"_s);
        QTRY_VERIFY_WITH_TIMEOUT(w.window->song_session().picture().has_value(), 20000);
    }

    // ---- lyrics ------------------------------------------------------------

    void lyrics_of_100000_lines()
    {
        // Input and expected list are built side by side, one entry per line, without the [ti:]
        // line, which belongs in the title box.
        QStringList expected;
        QByteArray bytes = "[ti:長い歌]\r\n";
        for (int i = 0; i < 100000; ++i) {
            // Indices 0, 3, 6 up to 99999 get a stamp, 33334 lines in all, which leaves the 66666
            // the save message must count; the first of those is index 1, the second line. Times
            // are multiples of 10 ms, so the hundredths in a tag hold them without rounding: index
            // 99999 is 999990 ms, or 16:39.99.
            const QString line = i % 3 == 0 ? ms_to_tag(qint64(i) * 10) + u"行 %1"_s.arg(i) : u"歌詞の行 %1"_s.arg(i);
            expected.append(line);
            bytes += line.toUtf8() + "\r\n";
        }
        const QString path = file(u"long.lrc"_s);
        QVERIFY(write_all(path, bytes));

        auto w = test::make_window();
        // The song is opened first so that save_lrc() has a place to write: song.lrc beside it.
        QCOMPARE(open_audio_and_wait(w, song), DRAWN);
        open_lyrics(w, path);
        QCOMPARE(w.window->lyric_lines(), expected);
        // The list view is checked apart from the document, as the two could differ.
        QCOMPARE(test::list_rows(*w.window), expected);
        QCOMPARE(child<QLineEdit>(*w.window, "ti")->text(), u"長い歌"_s);

        // Written out and read back whole.
        w.window->save_lrc();
        const QString target = replace_suffix(song, u".lrc"_s);
        // Two lines in three have no stamp, and the message says so.
        QCOMPARE(test::status_text(*w.window),
                 u"保存しました: "_s + target + u" (確認: タイムスタンプのない行 66666 行 (最初: 2 行目))"_s);
        open_lyrics(w, target);
        QCOMPARE(w.window->lyric_lines(), expected);
        // The song is shared by the tests, so its lyrics file must not outlive this one.
        QVERIFY(QFile::remove(target));
    }

    // Literals holding a NUL are given with their length, because a plain conversion from a C
    // string stops at the first NUL. One literal is split before "def" because those letters are
    // hex digits and would otherwise be read as part of the \x80 escape.
    void lyrics_with_nul_and_surrogate_bytes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("lines");

        // The 19 bytes are 9 for the title line, 3 + 1 + 3 + 1 for the line with a NUL in its
        // middle, and 2 for a line that is nothing but a NUL. The expected first line is 7 bytes
        // of UTF-8: 3 + 1 + 3.
        QTest::newRow("NUL bytes in UTF-8")
            << QByteArray("[ti:\xE6\x9B\xB2]\n\xE4\xB8\x80\0\xE8\xA1\x8C\n\0\n", 19)
            << QStringList{QString::fromUtf8("一\0行", 7), QString(QChar(0))};
        // ED A0 80 is U+D800 encoded as if it were a character: no UTF-8,
        // no CP932 (0x80 is unassigned), no EUC-JP; the lossy UTF-8 reading drops it.
        QTest::newRow("ED A0 80 among ASCII") << QByteArray("abc\xED\xA0\x80" "def\n") << QStringList{u"abcdef"_s};
        // The valid characters before the bad sequence must survive: the three bytes are dropped,
        // not the line.
        QTest::newRow("ED A0 80 after UTF-8 Japanese")
            << QByteArray("\xE6\xAD\x8C\xE8\xA9\x9E\xED\xA0\x80\n") << QStringList{u"歌詞"_s};
        QTest::newRow("lone low surrogate ED B0 80 and a NUL")
            << QByteArray("x\xED\xB0\x80y\0z\n", 8) << QStringList{QString::fromUtf8("xy\0z", 4)};
        // A surrogate pair spelt out in UTF-8 bytes is well-formed CP932.
        QTest::newRow("CESU-8 pair for U+1F3B5")
            << QByteArray("[00:01.00]\xED\xA0\xBC\xED\xBE\xB5\n") << QStringList{u"[00:01.00]\u605D\uFF7C\u6699\uFF75"_s};
    }
    void lyrics_with_nul_and_surrogate_bytes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, lines);
        const QString path = file(u"odd.lrc"_s);
        QVERIFY(write_all(path, bytes));

        auto w = test::make_window();
        QCOMPARE(open_audio_and_wait(w, song), DRAWN);
        open_lyrics(w, path);
        // Logged before the comparison so that the reading chosen for the bytes can be seen on a
        // pass too.
        qInfo() << "read as" << w.window->lyric_lines();
        QCOMPARE(w.window->lyric_lines(), lines);
        QCOMPARE(test::list_rows(*w.window), lines);

        // What is written is well-formed UTF-8 and reads back as the same document.
        const QStringList before_fields = fields(*w.window);
        w.window->save_lrc();
        const QString target = replace_suffix(song, u".lrc"_s);
        const QByteArray written = read_all(target);
        QStringDecoder strict(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        (void)strict.decode(written);
        QVERIFY(!strict.hasError());
        open_lyrics(w, target);
        QCOMPARE(w.window->lyric_lines(), lines);
        QCOMPARE(fields(*w.window), before_fields);
        QVERIFY(QFile::remove(target));
    }

    // A mark names the encoding and is no part of the first line, so a tag
    // there fills its field; the save writes UTF-8 without a mark.
    void lyrics_with_a_byte_order_mark_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // The same document as the shared lyrics file but with CRLF line ends, so the rows can be
        // compared with lyric_lines.
        const QString text = u"[ti:題名]\r\n[ar:歌手]\r\nはじめの行\r\n二行目\r\n[00:09.00]三行目\r\n"_s;
        QTest::newRow("UTF-8") << "\xEF\xBB\xBF" + text.toUtf8();
        for (const auto &[name, encoding] : {std::pair{"UTF-16 LE", QStringConverter::Utf16LE},
                                             std::pair{"UTF-16 BE", QStringConverter::Utf16BE}}) {
            QStringEncoder encoder(encoding, QStringConverter::Flag::WriteBom);
            // encode() returns an object that does its work on conversion, so the QByteArray
            // around it is what produces the bytes, mark included.
            QTest::newRow(name) << QByteArray(encoder.encode(text));
        }
    }
    void lyrics_with_a_byte_order_mark()
    {
        QFETCH(QByteArray, bytes);
        const QString path = file(u"marked.lrc"_s);
        QVERIFY(write_all(path, bytes));

        auto w = test::make_window();
        QCOMPARE(open_audio_and_wait(w, song), DRAWN);
        open_lyrics(w, path);
        const QStringList read_fields{u"題名"_s, u"歌手"_s, QString(), QString(), QString()};
        QCOMPARE(fields(*w.window), read_fields);
        QCOMPARE(w.window->lyric_lines(), lyric_lines);
        QCOMPARE(test::list_rows(*w.window), lyric_lines);

        w.window->save_lrc();
        const QString target = replace_suffix(song, u".lrc"_s);
        // The bytes are spelt out rather than built with the program's own routine, so a mark or a
        // CRLF carried over from the input would show.
        QCOMPARE(read_all(target), QString(u"[ti:題名]\n[ar:歌手]\nはじめの行\n二行目\n[00:09.00]三行目\n"_s).toUtf8());
        open_lyrics(w, target);
        QCOMPARE(fields(*w.window), read_fields);
        QCOMPARE(w.window->lyric_lines(), lyric_lines);
        QVERIFY(QFile::remove(target));
    }

    // ---- a target the save cannot write -----------------------------------

    void save_target_refused_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("read_only_folder");
        QTest::addColumn<bool>("read_only_file");

        QTest::newRow("read-only folder, new file") << u"ro-new"_s << true << false;
        QTest::newRow("read-only folder, existing file") << u"ro-old"_s << true << false;
        // On POSIX a rename over a read-only file needs only the folder's permission. This row
        // therefore checks that the save heeds the file's own permission.
        QTest::newRow("read-only file in a writable folder") << u"rw-ro-file"_s << false << true;
        QTest::newRow("read-only file in a read-only folder") << u"ro-ro-file"_s << true << true;
        QTest::newRow("missing folder") << u"missing"_s << false << false;
    }
    void save_target_refused()
    {
        QFETCH(QString, folder);
        QFETCH(bool, read_only_folder);
        QFETCH(bool, read_only_file);

        // Root writes through every permission; the row runs again as nobody.
        if (::geteuid() == 0) {
            test::rerun_as_unprivileged_user();
            return;
        }

        const QString folder_path = file(folder);
        const QString target = QDir(folder_path).filePath(u"out.lrc"_s);
        const QByteArray old_content = "[00:00.00]前の版\n";
        // The order matters: the file is written while the folder still accepts it, then the file
        // loses its write permission, and the folder comes last. The missing row skips the whole
        // setup, and ro-new gets a folder without a file.
        if (folder != u"missing"_s) {
            QVERIFY(QDir().mkpath(folder_path));
            if (folder != u"ro-new"_s)
                QVERIFY(write_all(target, old_content));
            if (read_only_file)
                QVERIFY(QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
            // The execute permission stays, because without it paths inside the folder could not
            // be looked up and the test could not tell whether the target exists.
            if (read_only_folder)
                QVERIFY(QFile::setPermissions(folder_path, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        }
        // Noted before the save, so the check afterwards works both ways: an old file must still
        // be there, and a refused save must not leave a new one.
        const bool existed = QFileInfo::exists(target);

        auto w = test::make_window();
        QCOMPARE(open_audio_and_wait(w, song), DRAWN);
        open_lyrics(w, lyrics);
        // With this setting on, the save asks for a path and takes the queued target; otherwise it
        // would write beside the song and succeed.
        test::set_setting(*w.window, settings_keys::ask_save_path, true);
        w.dialogs->file_answers.enqueue(target);
        w.window->save_lrc();
        const QString seen = test::status_text(*w.window);
        qInfo("%s -> %s", QTest::currentDataTag(), qPrintable(seen));
        // Only the start is compared, because the reason that follows depends on which permission
        // stopped the save.
        QVERIFY2(seen.startsWith(u"保存できませんでした: "_s + target), qPrintable(seen));
        QCOMPARE(QFileInfo::exists(target), existed);
        if (existed)
            QCOMPARE(read_all(target), old_content);
        QCOMPARE(w.window->lyric_lines(), lyric_lines);

        // Write permission comes back so that QTemporaryDir can delete the folder's contents at
        // the end. The result is ignored, as the missing row has no folder to change.
        QFile::setPermissions(folder_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    // ---- the settings store edited by hand -------------------------------

    void settings_edited_by_hand_data()
    {
        QTest::addColumn<QByteArray>("conf");
        QTest::addColumn<int>("volume");       // the volume slider
        QTest::addColumn<bool>("follow");
        QTest::addColumn<int>("font_size");    // the size the lyrics and buttons are drawn in
        QTest::addColumn<QByteArray>("newline");

        // Values that cannot be read fall back to the defaults: volume 100, following on, 12
        // points, and LF since no newline is given.
        QTest::newRow("words where numbers belong")
            << QByteArray("volume=loud\nlyrics_font_size=big\nauto_follow_lyrics=perhaps\ntrim_whitespace=maybe\n")
            << 100 << true << 12 << QByteArray("\n");
        // Numbers are held to their range rather than replaced by the default: 250 becomes 100 and
        // 300 becomes 48. A newline value that is present but unknown gives CRLF, whereas a
        // missing one gives LF.
        QTest::newRow("out of range")
            << QByteArray("volume=250\nlyrics_font_size=300\nauto_follow_lyrics=0\nnewline=cr\n")
            << 100 << false << 48 << QByteArray("\r\n");
        QTest::newRow("negative")
            << QByteArray("volume=-40\nlyrics_font_size=-3\n") << 0 << true << 8 << QByteArray("\n");
        // Zero is a readable number, so it goes to the lower bound of 8, not to the default of 12.
        QTest::newRow("font size zero") << QByteArray("lyrics_font_size=0\n") << 100 << true << 8 << QByteArray("\n");
        QTest::newRow("largest font offered") << QByteArray("lyrics_font_size=48\n") << 100 << true << 48 << QByteArray("\n");
        QTest::newRow("lists where single values belong")
            << QByteArray("volume=1, 2\nauto_follow_lyrics=true, false\nnewline=lf, crlf\nask_save_path=true, true\n")
            << 100 << true << 12 << QByteArray("\r\n");
        QTest::newRow("empty values")
            << QByteArray("volume=\nlyrics_font_size=\nauto_follow_lyrics=\nnewline=\nlast_audio_dir=\n")
            << 100 << true << 12 << QByteArray("\r\n");
        QTest::newRow("binary values")
            << QByteArray("volume=@ByteArray(\\0\\x1)\nlyrics_font_size=@Variant(\\0\\0\\0\\x7f\\0)\n"
                          "wave_color=@Variant(garbage)\nnewline=@ByteArray(lf)\n")
            << 100 << true << 12 << QByteArray("\n");
        QTest::newRow("huge font") << QByteArray("lyrics_font_size=100000\n") << 100 << true << 48 << QByteArray("\n");
        QTest::newRow("not an INI file at all")
            << QByteArray("\xFF\xFE\0[General\n==\nvolume\n\x01\x02\x03\n", 22) << 100 << true << 12 << QByteArray("\n");
    }
    void settings_edited_by_hand()
    {
        QFETCH(QByteArray, conf);
        QFETCH(int, volume);
        QFETCH(bool, follow);
        QFETCH(int, font_size);
        QFETCH(QByteArray, newline);

        // The file is written by hand at the store's own path and before the window is built,
        // because the window takes its settings while it is constructed.
        const QString conf_path = store().fileName();
        QVERIFY(QDir().mkpath(QFileInfo(conf_path).absolutePath()));
        // QSettings keeps keys without a group under [General] in an INI file, so the rows leave
        // that header out. The row starting with 0xFF is written as it stands, since a header in
        // front would make it an INI file again.
        QVERIFY(write_all(conf_path, conf.startsWith('\xFF') ? conf : "[General]\n" + conf));

        auto w = test::make_window();
        QCOMPARE(child<QSlider>(*w.window, "volume_slider")->value(), volume);
        QCOMPARE(w.window->song_session().follows(), follow);
        // The first check is the size asked for, the second the size of the font actually found; a
        // font that could not be made in that size would pass the first alone.
        QCOMPARE(child<QListView>(*w.window, "list_view")->font().pointSize(), font_size);
        QCOMPARE(QFontInfo(child<QListView>(*w.window, "list_view")->font()).pointSize(), font_size);
        // Construction writes nothing back.
        QCOMPARE(read_all(conf_path), conf.startsWith('\xFF') ? conf : "[General]\n" + conf);

        // The window paints, and the commands work with whatever was read.
        open_lyrics(w, lyrics);
        // Shown before anything is measured, because the buttons get their real width and height
        // from the layout.
        QVERIFY(test::show_exposed(*w.window));
        QVERIFY(!w.window->grab().isNull());
        // A button's words are drawn inside it, whole: without them it looks otherwise.
        for (const char *name : {"btn_timestamp", "btn_apply"}) {
            auto *button = child<QPushButton>(*w.window, name);
            QCOMPARE(button->font().pointSize(), font_size);
            const QString words = button->text();
            QVERIFY(!words.isEmpty());
            // A size no font is made in draws every character as an empty box.
            const QFontInfo drawn_in(button->font());
            QVERIFY2(!drawn_in.family().isEmpty(), name);
            QCOMPARE(drawn_in.pointSize(), font_size);
            const QSize words_size = QFontMetrics(button->font()).size(Qt::TextSingleLine, words);
            QVERIFY2(words_size.width() <= button->width() && words_size.height() <= button->height(), name);
            // Two pictures of the same button, with and without its words, must differ. The text
            // is put back before the comparison, so the rest of the test sees the button as it
            // was.
            const QImage with_words = button->grab().toImage();
            button->setText(QString());
            const QImage without_words = button->grab().toImage();
            button->setText(words);
            QVERIFY2(with_words != without_words, name);
        }
        QCOMPARE(open_audio_and_wait(w, song), DRAWN);
        // Some rows set this key by hand, and no dialog answer is queued here, so it is switched
        // off to make the save go beside the song.
        test::set_setting(*w.window, settings_keys::ask_save_path, false);
        w.window->save_lrc();
        const QString target = replace_suffix(song, u".lrc"_s);
        QCOMPARE(read_all(target), "[ti:題名]" + newline + "[ar:歌手]" + newline + "はじめの行" + newline + "二行目"
                                       + newline + "[00:09.00]三行目" + newline);
        QVERIFY(QFile::remove(target));
    }

    // ---- a colour text that names no colour ------------------------------

    void colour_naming_no_colour_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("waveform colour") << settings_keys::wave_color << u"notacolour"_s;
        // QColor reads # forms of 3, 6, 8, 9 or 12 hex digits, so five digits look like a colour
        // but are none.
        QTest::newRow("background, five digits") << settings_keys::wave_bg_color << u"#12345"_s;
        QTest::newRow("empty waveform colour") << settings_keys::wave_color << QString();
    }
    void colour_naming_no_colour()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        // Stored before the window exists, as a hand-edited value would be.
        store().setValue(key, value);

        auto w = test::make_window();
        open_lyrics(w, lyrics);
        const QString seen = open_audio_and_wait(w, song);
        qInfo("%s=\"%s\" -> %s", qPrintable(key), qPrintable(value), qPrintable(seen));
        QCOMPARE(seen, u"描画エラー: 色の指定「%1」を色として解釈できません。"_s.arg(value));
        QVERIFY(!w.window->song_session().picture().has_value());
        // The song itself plays, and the document is untouched.
        QVERIFY(QTest::qWaitFor([&] { return w.window->song_session().player().get_duration_ms() > 2500; }, 10000));
        QCOMPARE(w.window->lyric_lines(), lyric_lines);
        // A valid colour afterwards draws again.
        test::set_setting(*w.window, key, u"#ff8000"_s);
        QCOMPARE(open_audio_and_wait(w, song), DRAWN);
    }

    // ---- ffmpeg missing --------------------------------------------------

    void ffmpeg_missing()
    {
        const QString aac = file(u"song.m4a"_s);
        // Made while PATH is still intact, so preparing the file does not depend on what the test
        // takes away.
        test::make_tone(aac, 3.0);
        const QString empty_bin = file(u"bin"_s);
        QVERIFY(QDir().mkpath(empty_bin));
        const QByteArray old_path = qgetenv("PATH");
        // PATH now names a single empty folder, so a program looked up by name is not found.
        qputenv("PATH", QFile::encodeName(empty_bin));

        auto w = test::make_window();
        open_lyrics(w, lyrics);
        const QString seen = open_audio_and_wait(w, aac);
        // libVLC plays it all the same.
        const bool plays = QTest::qWaitFor([&] { return w.window->song_session().player().get_duration_ms() > 2500; }, 10000);
        // The WAV needs no ffmpeg.
        const QString wav_seen = open_audio_and_wait(w, song);
        // Restored before the first check, because a failing check returns from the function at
        // once and would leave the later code of this process without its PATH. That is why the
        // results are held in variables and compared below.
        qputenv("PATH", old_path);

        qInfo("m4a without ffmpeg -> %s", qPrintable(seen));
        QVERIFY2(seen.startsWith(u"描画エラー: 音声ファイルの読み込みに失敗しました。"_s), qPrintable(seen));
        // The message has to name FFmpeg, so the user learns what is missing.
        QVERIFY2(seen.contains(u"FFmpeg"_s), qPrintable(seen));
        QVERIFY(plays);
        QCOMPARE(wav_seen, DRAWN);
        QCOMPARE(w.window->lyric_lines(), lyric_lines);
    }
};

// Supplies main() with the application object that widgets need. The .moc include below is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestBadInputs)
#include "test_bad_inputs.moc"

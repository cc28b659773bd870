// Opening audio and the transport controls against real libVLC and real
// waveform renders of generated files.

#include "app/main_window.h"
#include "app/settings_store.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/shown_widget.h"
#include "tests/support/test_support.h"
#include "waveform/marquee_label.h"
#include "waveform/peak_data.h"
#include "waveform/waveform_widget.h"
#include "waveform/waveform_worker.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QtTest>

#include <vlc/vlc.h>

#include <optional>

using namespace tavrinel;
using tavrinel::test::position_near;
using tavrinel::test::child;
using tavrinel::test::list_rows;
using tavrinel::test::store;

namespace {

// Rows of the picture that hold line pixels in the middle column band.
int lit_rows(const QImage &image)
{
    // Counts a row once, at its first pixel in columns 400 to 599 whose green is above 100. The
    // image must be at least 600 pixels wide; the rendered picture is 1000. A flat line gives a
    // few rows, a loud tone a tall band.
    int rows = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 400; x < 600; ++x) {
            if (qGreen(image.pixel(x, y)) > 100) {
                ++rows;
                break;
            }
        }
    }
    return rows;
}

} // namespace

// The audio files are made once and shared, while each test makes a window of its own. Tests about
// the act of opening queue a file answer and call open_audio() themselves; those that just need a
// loaded song go through open().
class TestTransport : public QObject
{
    Q_OBJECT

    QTemporaryDir folder;
    // Long enough that the seeks to 9, 10, 12 and 15 seconds used below all land well inside the
    // song.
    QString tone_20s;
    QString silence_3s;
    QString tone_3s;

    // A path inside the temporary folder, which is removed together with the test object.
    QString file(const QString &name) const { return QDir(folder.path()).filePath(name); }

    // Opens a song as a precondition. The result has to be checked, since the steps that follow
    // need the song's length and player.
    static bool open(test::WindowUnderTest &w, const QString &path)
    {
        return test::open_song(w.dialogs, *w.window, path);
    }

private slots:
    // Runs once, before the first init(), so the settings are switched before store().clear()
    // empties them for the first time.
    void initTestCase()
    {
        test::use_private_settings();
        QVERIFY(folder.isValid());
        tone_20s = file(QStringLiteral("tone 20s.wav"));
        test::make_tone(tone_20s, 20.0);
        tone_3s = file(QStringLiteral("tone.wav"));
        test::make_tone(tone_3s, 3.0);
        silence_3s = file(QStringLiteral("silence.wav"));
        // Three seconds of digital silence from ffmpeg's null source. Its picture is one flat
        // line, which lit_rows() can tell from the tone's band.
        test::run_ffmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                          QStringLiteral("anullsrc=r=44100:cl=mono"), QStringLiteral("-t"), QStringLiteral("3"),
                          silence_3s});
    }
    // Qt Test calls this before each test function and each data row. Without it the folder
    // remembered by one open would carry over, and the tests that expect the home folder or no
    // stored folder would fail.
    void init() { store().clear(); }

    // Follows one open from the dialog to the finished picture: what the dialog was asked, what is
    // set at once, and what arrives with the render.
    void open_shows_picture_name_and_messages()
    {
        auto w = test::make_window();
        w.dialogs->file_answers.enqueue(tone_20s);
        w.window->open_audio();
        // open_audio() returns while the render is still going on. The test has not run the event
        // loop since, so the message about drawing still stands.
        QCOMPARE(test::status_text(*w.window), QStringLiteral("波形を描画中..."));
        const test::AskedDialog asked = w.dialogs->asked.first();
        QCOMPARE(asked.title, QStringLiteral("音声を選択"));
        // With the settings cleared there is no remembered folder, and the dialog starts at the
        // home folder.
        QCOMPARE(asked.text, QDir::homePath());
        QCOMPARE(asked.filter, QStringLiteral("Audio (*.mp3 *.wav *.ogg *.flac *.m4a);;All files (*.*)"));
        QCOMPARE(child<MarqueeLabel>(*w.window, "audio_name_label")->text(), QStringLiteral("tone 20s.wav"));
        // The folder is remembered as soon as the file is chosen, before the render is done.
        QCOMPARE(store().value(settings_keys::last_audio_dir).toString(), folder.path());
        QCOMPARE(w.window->song_session().path().value(), tone_20s);

        // The picture is set once the render's result has arrived through the event loop, hence a
        // wait and not a plain check.
        QTRY_VERIFY_WITH_TIMEOUT(w.window->song_session().picture().has_value(), 20000);
        QCOMPARE(test::status_text(*w.window), QStringLiteral("波形の読み込みが完了しました"));
        // The render leaves its picture as wave.png in the window's temporary folder, 1000 by 220
        // pixels, the width lit_rows() counts on.
        const QImage picture(QDir(w.window->temporary_folder()).filePath(QStringLiteral("wave.png")));
        QCOMPARE(picture.size(), QSize(1000, 220));
        QVERIFY(child<WaveformWidget>(*w.window, "wave_label")->has_background());

        // The next open starts at the remembered folder.
        w.window->open_audio();
        // No answer is queued for this second dialog, so it counts as cancelled; just the folder
        // it was asked to start at matters.
        QCOMPARE(w.dialogs->asked.last().text, folder.path());
    }

    // An empty answer queue stands for a cancelled dialog. No path, no message, no remembered
    // folder and no new name may come of it.
    void cancelled_open_changes_nothing()
    {
        auto w = test::make_window();
        w.window->open_audio();
        QVERIFY(!w.window->song_session().path());
        QVERIFY(test::status_text(*w.window).isEmpty());
        QVERIFY(!store().contains(settings_keys::last_audio_dir));
        QCOMPARE(child<MarqueeLabel>(*w.window, "audio_name_label")->text(), QStringLiteral("音声ファイル: (未読み込み)"));
    }

    // Neither drawn nor played: the window has no song, and says why in words.
    static QString noise_file(const QString &path)
    {
        QFile out(path);
        // A file that cannot be written gives an empty string, which the callers check before they
        // go on.
        if (!out.open(QIODevice::WriteOnly))
            return {};
        QByteArray bytes(4096, '\0');
        // A fixed sequence and not a random one, so each run tests the same file: the first bytes
        // are 13, 151 and 38, and the values stay within 0 to 250.
        for (int i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<char>((i * 7919 + 13) % 251);
        out.write(bytes);
        return path;
    }

    // Without a song open, a file that is none leaves no song: every stamp
    // refuses, and the next good file opens.
    void undecodable_file_leaves_no_song()
    {
        const QString broken = noise_file(file(QStringLiteral("noise.mp3")));
        QVERIFY(!broken.isEmpty());
        auto w = test::make_window();
        // One line with a stamp and one without. The stamp would put a marker in the view if a
        // song were open, and the plain line is where a stamp that was not refused would show.
        w.window->lyrics_document().replace_lines({QStringLiteral("[00:01.00]one"), QStringLiteral("two")},
                                                  QStringLiteral("test"));
        test::set_current_row(*w.window, 1);
        w.dialogs->file_answers.enqueue(broken);
        w.window->open_audio();
        // The refusal comes from the background work, so the message is waited for; the checks
        // after it rely on the failure having been handled.
        QTRY_COMPARE_WITH_TIMEOUT(test::status_text(*w.window),
                                  QStringLiteral("音声ファイルを読めません: noise.mp3（音声として読み取れない形式です）"), 20000);
        QVERIFY(!w.window->song_session().picture().has_value());
        QVERIFY(!w.window->song_session().peaks());
        QVERIFY(!w.window->song_session().path());
        // The view must be reset along with the session: no length and no markers, though the
        // lyrics do hold a stamp.
        QCOMPARE(child<WaveformWidget>(*w.window, "wave_label")->song_length(), 0);
        QVERIFY(child<WaveformWidget>(*w.window, "wave_label")->stamp_markers().columns.empty());
        QCOMPARE(child<MarqueeLabel>(*w.window, "audio_name_label")->text(), QStringLiteral("音声ファイル: (未読み込み)"));

        // Every stamp refuses; nothing changes.
        const QStringList lines = w.window->lyric_lines();
        // Runs one way of stamping and holds when the lyrics are as they were and the status line
        // asks for an audio file first. Both are needed: unchanged lyrics alone would also fit a
        // command that does nothing and says nothing.
        const auto refuses = [&](auto &&stamp) {
            stamp();
            return w.window->lyric_lines() == lines
                && test::status_text(*w.window) == QStringLiteral("先に音声ファイルを開いてください");
        };
        QVERIFY(refuses([&] { w.window->run_command(CommandId::stamp); }));
        QVERIFY(refuses([&] { w.window->run_command(CommandId::stamp_interlude); }));
        // The buttons are clicked as well as the commands run, so a button wired past the check
        // would be noticed.
        QVERIFY(refuses([&] { test::button_with_text(*w.window, QStringLiteral("間奏タイムスタンプ (Shift+Enter)"))->click(); }));
        QVERIFY(refuses([&] { child<QPushButton>(*w.window, "btn_timestamp")->click(); }));
        // The window goes on: the next file opens normally.
        QVERIFY(open(w, tone_3s));
    }

    // With a song open, a file that is no song changes nothing: the song,
    // its picture, peaks and marks stay, it plays and stamps, and the
    // message says why the file was not taken.
    void unreadable_file_keeps_the_open_song_data()
    {
        // The kind is both the file's name, which the message must repeat, and the choice of
        // content: its first letters decide what the test writes. The reason is the part of the
        // message in brackets.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("a text file named .mp3") << QStringLiteral("notes.mp3") << QStringLiteral("音声として読み取れない形式です");
        QTest::newRow("random bytes named .mp3") << QStringLiteral("noise.mp3") << QStringLiteral("音声として読み取れない形式です");
        QTest::newRow("a text file named .wav") << QStringLiteral("notes.wav") << QStringLiteral("音声として読み取れない形式です");
        QTest::newRow("an empty file") << QStringLiteral("empty.mp3") << QStringLiteral("空のファイルです");
        QTest::newRow("a folder") << QStringLiteral("folder.mp3") << QStringLiteral("フォルダーです");
        QTest::newRow("a missing file") << QStringLiteral("missing.mp3") << QStringLiteral("ファイルが存在しません");
    }

    void unreadable_file_keeps_the_open_song()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        // A fresh folder for each row, so the missing file really is missing and the folder named
        // folder.mp3 meets no file of that name.
        QTemporaryDir bad_folder;
        QVERIFY(bad_folder.isValid());
        const QString path = QDir(bad_folder.path()).filePath(kind);
        // "missing.mp3" matches none of these branches, so nothing is created for it. The notes
        // come to 5,600 bytes of plain text, so they are refused for their content and not for
        // being empty.
        if (kind.startsWith(QStringLiteral("notes")))
            QVERIFY(test::write_all(path, QByteArray("these are notes, not a song\n").repeated(200)));
        else if (kind.startsWith(QStringLiteral("noise")))
            QVERIFY(!noise_file(path).isEmpty());
        else if (kind.startsWith(QStringLiteral("empty")))
            QVERIFY(test::write_all(path, QByteArray()));
        else if (kind.startsWith(QStringLiteral("folder")))
            QVERIFY(QDir().mkpath(path));

        auto w = test::make_window();
        MainWindow &window = *w.window;
        // The good song has to be fully open first, as all that follows compares the state after
        // the bad file with the state set up here.
        QVERIFY(open(w, tone_20s));
        window.lyrics_document().replace_lines({QStringLiteral("[00:01.00]one"), QStringLiteral("two")},
                                               QStringLiteral("test"));
        test::set_current_row(window, 1);
        auto *wave = child<WaveformWidget>(window, "wave_label");
        // The markers follow the lyrics with a delay, so they are waited for; otherwise the later
        // check that they stayed could start from an empty view.
        QTRY_VERIFY(!wave->stamp_markers().columns.empty());
        // The shared pointer is kept, and the later comparison is one of pointers: the session
        // must still hold the very same peaks, not equal ones rendered again. Holding it also
        // keeps its address from being reused for another object.
        const std::shared_ptr<const PeakData> peaks = window.song_session().peaks();
        QVERIFY(peaks);
        // A position other than the start, so that a player reset by the failed open would show up
        // as a changed time.
        window.song_session().player().set_time_ms(2000);

        w.dialogs->file_answers.enqueue(path);
        window.open_audio();
        // The message names the refused file, the reason and the song that stays open. Once it is
        // there the attempt is over and the state can be compared.
        QTRY_COMPARE_WITH_TIMEOUT(test::status_text(window),
                                  QStringLiteral("音声ファイルを読めません: %1（%2）。tone 20s.wav を開いたままにします").arg(kind, reason),
                                  20000);
        QCOMPARE(window.song_session().path().value(), tone_20s);
        QVERIFY(window.song_session().picture().has_value());
        QVERIFY(wave->has_background());
        QCOMPARE(window.song_session().peaks(), peaks);
        QVERIFY(!wave->stamp_markers().columns.empty());
        QVERIFY(wave->song_length() > 0);
        QCOMPARE(child<MarqueeLabel>(window, "audio_name_label")->text(), QStringLiteral("tone 20s.wav"));
        // Read from libVLC itself and not from the player's wrapper, so it shows that the media
        // player still stands at 2000 ms.
        QCOMPARE(libvlc_media_player_get_time(window.song_session().player().media_player()), 2000);

        // The song goes on: a stamp takes its time, and it plays.
        window.run_command(CommandId::stamp);
        // Row 1 is still the current one and the clock still stands at 2000 ms, so the stamp reads
        // 00:02.00.
        QCOMPARE(window.lyric_lines().at(1), QStringLiteral("[00:02.00]two"));
        window.run_command(CommandId::play_pause);
        QTRY_VERIFY_WITH_TIMEOUT(window.song_session().player().is_playing(), 5000);
    }

    // Opens a second file while the first is still being rendered, then the same two files in the
    // other order. The file opened last must be the one shown, whichever render ends first.
    void second_quick_open_wins()
    {
        auto w = test::make_window();
        w.dialogs->file_answers.enqueue(tone_3s);
        w.window->open_audio();
        // Deleted once its thread has ended and all it signalled has arrived.
        QPointer<WaveformWorker> superseded = w.window->song_session().current_render();
        // Null here would mean that the first render is no longer running, and the test would not
        // be testing an overtaken one.
        QVERIFY(superseded);
        w.dialogs->file_answers.enqueue(silence_3s);
        w.window->open_audio();
        QTRY_VERIFY_WITH_TIMEOUT(w.window->song_session().picture().has_value(), 20000);
        // The picture alone is not enough: the overtaken render could still deliver afterwards.
        // Once its worker is deleted nothing more can come from it, and the file on disk is final.
        QTRY_VERIFY_WITH_TIMEOUT(superseded.isNull(), 20000);
        const QString png = QDir(w.window->temporary_folder()).filePath(QStringLiteral("wave.png"));
        QVERIFY(lit_rows(QImage(png)) <= 3); // silence: one flat line
        QCOMPARE(child<MarqueeLabel>(*w.window, "audio_name_label")->text(), QStringLiteral("silence.wav"));

        // And the other way round: the tone's full band is shown.
        w.dialogs->file_answers.enqueue(silence_3s);
        w.window->open_audio();
        // The guarded pointer now follows the silence's render, the one to be overtaken this time.
        superseded = w.window->song_session().current_render();
        QVERIFY(superseded);
        w.dialogs->file_answers.enqueue(tone_3s);
        w.window->open_audio();
        QTRY_VERIFY_WITH_TIMEOUT(w.window->song_session().picture().has_value(), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(superseded.isNull(), 20000);
        // The tone fills over 100 of the 220 rows. With both orders tested, a pass cannot come
        // from one of the files merely being quicker to render.
        QVERIFY(lit_rows(QImage(png)) > 100);
    }

    // The slider runs in thousandths of the song: 250 is a quarter, which in a song of 20 seconds
    // is 5,000 ms.
    void slider_seeks_to_its_fraction_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<double>("fraction");
        QTest::newRow("start") << 0 << 0.0;
        QTest::newRow("half") << 500 << 0.5;
        QTest::newRow("a quarter") << 250 << 0.25;
    }

    void slider_seeks_to_its_fraction()
    {
        QFETCH(int, value);
        QFETCH(double, fraction);
        auto w = test::make_window();
        QVERIFY(open(w, tone_20s));
        const qint64 length = w.window->song_session().player().get_duration_ms();
        auto *slider = child<QSlider>(*w.window, "slider");
        // QSlider reports a value only when it differs from the one before. For the row "start"
        // the slider goes to 10 first, as it may already stand at 0.
        slider->setValue(value == 0 ? 10 : 0); // a change, so that the value below is one too
        slider->setValue(value);
        // Measured against the length the player reports and not against 20,000 ms, with 60 ms
        // allowed either way.
        QVERIFY(position_near(*w.window, static_cast<qint64>(length * fraction), 60));
    }

    // Importing two lines and moving by one puts the session into its holding state. Without a
    // song the slider has nothing to seek, so it must leave that state alone, and the time stays
    // at -1, the player's answer when there is no song.
    void slider_before_any_file_does_nothing()
    {
        auto w = test::make_window();
        QGuiApplication::clipboard()->setText(QStringLiteral("a\nb"));
        w.window->import_clipboard();
        w.window->move_line(1);
        QVERIFY(w.window->song_session().holding());
        child<QSlider>(*w.window, "slider")->setValue(500);
        QVERIFY(w.window->song_session().holding());
        QCOMPARE(w.window->song_session().player().get_time_ms(), -1);
    }

    // The counterpart with a song open: the same hold is ended by a slider move, and the held row
    // goes with it.
    void slider_move_ends_manual_mode()
    {
        auto w = test::make_window();
        QVERIFY(open(w, tone_20s));
        QGuiApplication::clipboard()->setText(QStringLiteral("a\nb"));
        w.window->import_clipboard();
        w.window->move_line(1);
        QVERIFY(w.window->song_session().holding());
        child<QSlider>(*w.window, "slider")->setValue(300);
        QVERIFY(!w.window->song_session().holding());
        QVERIFY(!w.window->song_session().held_row());
    }

    // A target is given either from the start or, when expected_from_end is not -1, back from the
    // song's end, as the exact length is known only once the file is open. From 18,000 ms a skip
    // of 5 seconds would reach 23,000, so it stops 1 ms before the end; from 3,000 ms back it
    // would be -2,000, so it stops at 0.
    void skips_are_clamped_data()
    {
        QTest::addColumn<qint64>("start_ms");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<qint64>("expected_from_end"); // -1: measured from the start instead
        QTest::addColumn<qint64>("expected_ms");
        QTest::newRow("forward") << qint64(4000) << 5 << qint64(-1) << qint64(9000);
        QTest::newRow("back") << qint64(9000) << -5 << qint64(-1) << qint64(4000);
        QTest::newRow("back past the start") << qint64(3000) << -5 << qint64(-1) << qint64(0);
        QTest::newRow("forward past the end") << qint64(18000) << 5 << qint64(1) << qint64(0);
    }

    void skips_are_clamped()
    {
        QFETCH(qint64, start_ms);
        QFETCH(int, seconds);
        QFETCH(qint64, expected_from_end);
        QFETCH(qint64, expected_ms);
        auto w = test::make_window();
        QVERIFY(open(w, tone_20s));
        AudioPlayer &player = w.window->song_session().player();
        player.set_time_ms(start_ms);
        // A skip counts from where the player stands, so the start must have been reached before
        // the skip is made.
        QVERIFY(position_near(*w.window, start_ms, 30));
        w.window->skip_seconds(seconds);
        // When a distance from the end is given, expected_ms is not looked at; the 0 in that row
        // is a filler.
        const qint64 target = expected_from_end >= 0 ? player.get_duration_ms() - expected_from_end : expected_ms;
        QVERIFY2(position_near(*w.window, target, 60), qPrintable(QString::number(player.get_time_ms())));
    }

    // The sum is cut to the range 0.5 to 5.0: 4.9 + 0.25 would be 5.15 and becomes 5.00, 0.5 -
    // 0.25 would be 0.25 and stays 0.50. The text shown has two decimals in each case.
    void rate_steps_data()
    {
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("delta");
        QTest::addColumn<QString>("shown");
        QTest::newRow("up") << 1.0 << 0.25 << QStringLiteral("1.25");
        QTest::newRow("down") << 1.0 << -0.25 << QStringLiteral("0.75");
        QTest::newRow("clamped at 5.0") << 5.0 << 0.25 << QStringLiteral("5.00");
        QTest::newRow("clamped at 0.5") << 0.5 << -0.25 << QStringLiteral("0.50");
        QTest::newRow("clamped from 4.9") << 4.9 << 0.25 << QStringLiteral("5.00");
    }

    // Needs no song: the rate can be changed before a file is opened.
    void rate_steps()
    {
        QFETCH(double, start);
        QFETCH(double, delta);
        QFETCH(QString, shown);
        auto w = test::make_window();
        w.window->change_rate(start);
        w.window->adjust_rate(delta);
        QCOMPARE(child<QLineEdit>(*w.window, "rate_input")->text(), shown);
        QCOMPARE(test::status_text(*w.window), QStringLiteral("再生速度を %1x に変更しました").arg(shown));
        // The player must run at the rate the field shows, so the field, the message and the
        // player are all held to the same number.
        QCOMPARE(w.window->song_session().player().get_rate(), shown.toDouble());
    }

    // Starts from 2.5 because a window left at 1.0 could not show that the button does anything.
    void rate_reset_button()
    {
        auto w = test::make_window();
        w.window->change_rate(2.5);
        child<QPushButton>(*w.window, "btn_rate_reset")->click();
        QCOMPARE(child<QLineEdit>(*w.window, "rate_input")->text(), QStringLiteral("1.00"));
        QCOMPARE(w.window->song_session().player().get_rate(), 1.0);
    }

    // Three outcomes. A number in range is applied and rewritten with two decimals; a number out
    // of range brings a warning and puts the old rate back in the field; a text that is no number
    // leaves the field as typed and is reported in the status line. "nan" goes with the
    // out-of-range numbers, and "1,5" is not read as 1.5.
    void typed_rate_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("field_after");
        QTest::addColumn<QString>("kind"); // "applied", "warning" or "status"
        QTest::newRow("5 accepted") << QStringLiteral("5") << QStringLiteral("5.00") << QStringLiteral("applied");
        QTest::newRow("0.5 accepted") << QStringLiteral("0.5") << QStringLiteral("0.50") << QStringLiteral("applied");
        QTest::newRow("spaces around") << QStringLiteral(" 1.5 ") << QStringLiteral("1.50") << QStringLiteral("applied");
        QTest::newRow("exponent") << QStringLiteral("2e0") << QStringLiteral("2.00") << QStringLiteral("applied");
        QTest::newRow("0.49 out of range") << QStringLiteral("0.49") << QStringLiteral("1.25") << QStringLiteral("warning");
        QTest::newRow("5.01 out of range") << QStringLiteral("5.01") << QStringLiteral("1.25") << QStringLiteral("warning");
        QTest::newRow("not a number") << QStringLiteral("nan") << QStringLiteral("1.25") << QStringLiteral("warning");
        QTest::newRow("comma") << QStringLiteral("1,5") << QStringLiteral("1,5") << QStringLiteral("status");
        QTest::newRow("text") << QStringLiteral("fast") << QStringLiteral("fast") << QStringLiteral("status");
    }

    void typed_rate()
    {
        QFETCH(QString, typed);
        QFETCH(QString, field_after);
        QFETCH(QString, kind);
        auto w = test::make_window();
        // None of the typed values is 1.25, so a field or player that still shows 1.25 afterwards
        // has kept the old rate.
        w.window->change_rate(1.25);
        auto *field = child<QLineEdit>(*w.window, "rate_input");
        field->setText(typed);
        // setText() does not emit editingFinished, so the signal that makes the window read the
        // field is sent by hand.
        emit field->editingFinished(); // as when the field loses the focus or takes Return
        QCOMPARE(field->text(), field_after);
        if (kind == u"warning") {
            QCOMPARE(w.dialogs->asked.last().kind, QStringLiteral("warning"));
            QCOMPARE(w.dialogs->asked.last().title, QStringLiteral("範囲外"));
            QCOMPARE(w.dialogs->asked.last().text, QStringLiteral("再生速度は 0.5x ～ 5.0x の範囲で指定してください。"));
            QCOMPARE(w.window->song_session().player().get_rate(), 1.25);
        } else if (kind == u"status") {
            QCOMPARE(test::status_text(*w.window),
                     QStringLiteral("無効な値です。0.5〜5.0の範囲の数値で指定してください。"));
            QCOMPARE(w.window->song_session().player().get_rate(), 1.25);
        } else {
            // An accepted rate must reach the player without a warning having been shown.
            QCOMPARE(w.window->song_session().player().get_rate(), field_after.toDouble());
            QCOMPARE(w.dialogs->count(QStringLiteral("warning")), 0);
        }
    }

    void play_pause_button_and_space_toggle()
    {
        auto w = test::make_window();
        QVERIFY(open(w, tone_20s));
        child<QPushButton>(*w.window, "btn_play_pause")->click();
        // libVLC starts and pauses in its own threads, so the new state shows a while after the
        // click. The second click waits for the first to have taken effect, or it could meet a
        // song not yet playing.
        QTRY_VERIFY_WITH_TIMEOUT(w.window->song_session().player().is_playing(), 5000);
        child<QPushButton>(*w.window, "btn_play_pause")->click();
        QTRY_VERIFY_WITH_TIMEOUT(!w.window->song_session().player().is_playing(), 5000);
    }

    // Opening must leave no moment in which a Space sees the song playing
    // and pauses it. A play followed by a pause showed "playing" for a few
    // milliseconds, longer with the cores busy; a few opens under load catch it.
    void first_space_after_opening_plays_data()
    {
        // Two moments for the key press: directly after open_audio() returns, and right after
        // libVLC has left its opening state.
        QTest::addColumn<bool>("after_libvlc_opened");
        QTest::newRow("at once") << false;
        QTest::newRow("as soon as libVLC has opened the file") << true;
    }

    void first_space_after_opening_plays()
    {
        QFETCH(bool, after_libvlc_opened);
        auto w = test::make_window();
        // The key press goes through the window's normal key handling, which needs the window
        // shown and active.
        QVERIFY(test::show_active(*w.window));
        AudioPlayer &engine = w.window->song_session().player();
        // Fetched once for all attempts: the engine keeps one media player and changes the file in
        // it.
        libvlc_media_player_t *vlc = engine.media_player();
        for (int attempt = 0; attempt < 6; ++attempt) {
            // Loads the cores from here until reset(), which stretches the short moments the test
            // is after. The optional lets the load end in the middle of the loop body.
            std::optional<test::BusyCores> busy(std::in_place);
            // From the second attempt on, the file is opened while the song of the attempt before
            // is still playing.
            w.dialogs->file_answers.enqueue(tone_20s);
            w.window->open_audio();
            if (after_libvlc_opened) {
                // Polled without a pause: the moment lasts a few milliseconds.
                auto opening = [&] {
                    // Either state means that the file is not yet open; any other, an error
                    // included, ends the wait.
                    const libvlc_state_t state = libvlc_media_player_get_state(vlc);
                    return state == libvlc_NothingSpecial || state == libvlc_Opening;
                };
                QElapsedTimer waited;
                waited.start();
                // Does not run the event loop, so the window handles nothing between libVLC's
                // change of state and the key press. The limit of 10 seconds keeps a file that
                // never opens from hanging the test.
                while (opening() && waited.elapsed() < 10000) {
                }
                QVERIFY(!opening());
            }

            QTest::keyClick(w.window.get(), Qt::Key_Space);
            // The load ends before the waiting starts, so the time limit below is not used up by
            // busy cores.
            busy.reset();

            const QByteArray at = "open " + QByteArray::number(attempt + 1);
            // A clock at 300 ms shows that the song really plays. Had the Space paused it, the
            // clock would stand still and the wait would run out.
            QVERIFY2(QTest::qWaitFor([&] { return libvlc_media_player_get_time(vlc) >= 300; }, 10000), at.constData());
            QVERIFY2(engine.is_playing(), at.constData());
        }
    }

    // Once the song has played to its end, every command that plays works as
    // before the end: a seek (slider, whole-song view, skip keys, the line's
    // replay) is where the next play starts, a plain play starts from the
    // beginning, and the delay measurement leaves the song silent. The clock
    // stands at the song's end until then.
    void commands_after_the_end_data()
    {
        // The expected starts follow from a song of 20 seconds with its second line at 10 seconds:
        // the replay begins one second before the line, at 9,000; the slider's middle is 10,000;
        // the view is asked for 12,000; 5 seconds back from the end is 15,000.
        QTest::addColumn<QString>("command");
        QTest::addColumn<qint64>("plays_from"); // -1: nothing plays
        QTest::newRow("Ctrl+R replays the line from its lead-in") << QStringLiteral("replay") << qint64(9000);
        QTest::newRow("Space after a slider seek") << QStringLiteral("slider") << qint64(10000);
        QTest::newRow("Space after a click in the whole-song view") << QStringLiteral("view") << qint64(12000);
        QTest::newRow("Space after a skip back") << QStringLiteral("skip") << qint64(15000);
        QTest::newRow("Space alone starts from the beginning") << QStringLiteral("space") << qint64(0);
        QTest::newRow("the delay measurement keeps the song silent") << QStringLiteral("calibration") << qint64(-1);
    }

    // Plays the last second of the song, lets it end, runs one command and checks where the next
    // play begins. The states at the end are recorded first and checked last, so that a wrong one
    // does not keep the command itself from being tried.
    void commands_after_the_end()
    {
        QFETCH(QString, command);
        QFETCH(qint64, plays_from);
        auto w = test::make_window();
        QVERIFY(open(w, tone_20s));
        MainWindow &window = *w.window;
        AudioPlayer &engine = window.song_session().player();
        libvlc_media_player_t *vlc = engine.media_player();
        window.lyrics_document().replace_lines({QStringLiteral("[00:05.00]one"), QStringLiteral("[00:10.00]two")},
                                               QStringLiteral("test"));
        test::set_current_row(window, 1);
        // One second before the end, so the end comes soon but is reached by playing and not by a
        // seek.
        engine.set_time_ms(19000);
        engine.play_pause();
        QTRY_COMPARE_WITH_TIMEOUT(libvlc_media_player_get_state(vlc), libvlc_Ended, 10000);
        // The end's news reaches the engine as an event.
        const bool stopped = QTest::qWaitFor([&] { return !engine.is_play_requested(); }, 2000);
        const qint64 length = engine.get_duration_ms();
        const qint64 clock_at_end = engine.get_time_ms();

        // Starts as true so that a dialog that never opens fails the check: only the handler below
        // can set it to false.
        bool played_in_dialog = true;
        if (command == QStringLiteral("replay")) {
            window.run_command(CommandId::replay_line);
            QCOMPARE(test::status_text(window), QStringLiteral("2 行目を 00:09.00 から再生します"));
        } else if (command == QStringLiteral("slider")) {
            child<QSlider>(window, "slider")->setValue(500);
            window.run_command(CommandId::play_pause);
        } else if (command == QStringLiteral("view")) {
            // Sends the view's signal directly, with the time in milliseconds, in place of a mouse
            // click at a worked-out pixel.
            emit child<WaveformWidget>(window, "wave_label")->seek_requested(12000);
            window.run_command(CommandId::play_pause);
        } else if (command == QStringLiteral("skip")) {
            window.run_command(CommandId::skip, -5);
            window.run_command(CommandId::play_pause);
        } else if (command == QStringLiteral("space")) {
            window.run_command(CommandId::play_pause);
        } else {
            // Runs while the dialog would be open, notes whether the song plays at that moment,
            // and closes the dialog as rejected so that no measurement is taken over.
            w.dialogs->modal_handler = [&](QDialog &) {
                played_in_dialog = engine.is_play_requested() || engine.is_playing();
                return int(QDialog::Rejected);
            };
            window.open_stamp_calibration();
        }
        // The song must be silent both during the dialog and after it, and libVLC must still be in
        // its ended state, not restarted and paused.
        if (plays_from < 0) {
            QVERIFY(!played_in_dialog);
            QVERIFY(!engine.is_play_requested());
            QVERIFY(!engine.is_playing());
            QCOMPARE(libvlc_media_player_get_state(vlc), libvlc_Ended);
        } else {
            // The first report of the play says where it began.
            QVERIFY(QTest::qWaitFor([&] { return engine.is_playing() && libvlc_media_player_get_time(vlc) > 0; }, 10000));
            const qint64 first = libvlc_media_player_get_time(vlc);
            // The first time seen may be somewhat past the start, so 600 ms are allowed after it
            // and 50 before. The starting points in the table lie at least 1,000 ms apart, so a
            // play from a wrong one cannot pass.
            QVERIFY2(first >= plays_from - 50 && first <= plays_from + 600,
                     qPrintable(QStringLiteral("began at %1").arg(first)));
            QVERIFY(engine.is_play_requested());
        }
        QVERIFY(stopped);
        // At the end the clock must show the full length, neither 0 nor the last time reported
        // while playing.
        QCOMPARE(clock_at_end, length);
    }
};

// The tests use widgets, key presses and the clipboard, so they need a full application object and
// not the guiless one.
QTEST_MAIN(TestTransport)
#include "test_transport.moc"

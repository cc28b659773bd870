// The draft as a person uses it in a real window: the window runs on a
// private X server (Xvfb) with the xcb platform and xdotool presses the keys
// through the server, so the platform's own shortcut handling decides. The
// person drafts a song whose first line they stamped (Ctrl+Shift+D), walks to the
// next drafted line (Ctrl+N), confirms it (Ctrl+Enter), stamps the next one
// anew (Enter) and saves under a name (Ctrl+Alt+S).

#include "app/main_window.h"
#include "lyrics/lyrics_file.h"
#include "lyrics/time_tags.h"
#include "tests/e2e/key_release_counter.h"
#include "tests/e2e/x_display.h"
#include "tests/e2e/x_test_main.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/test_support.h"
#include "tests/support/voice_material.h"
#include "timing/draft_review.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>

#include <vlc/vlc.h>

using namespace Qt::StringLiterals;
using namespace tavrinel;

namespace {

// Runs one long scenario in which every key press builds on the state left by the one before, so
// the steps cannot be reordered. press() sends a key through x_display and returns once the
// KeyReleaseCounter has seen its release; the test then checks the selected row, the lines and the
// number of unconfirmed drafts. The pointer starts null and main passes it to the runner, so it
// has to be set before the first press.
e2e::XDisplay *x_display = nullptr;

using tavrinel::e2e::KeyReleaseCounter;

} // namespace

class TestDraftXcb : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    // Counts only once initTestCase has installed it on the application; without that, each press
    // would wait until its timeout.
    KeyReleaseCounter counter;

    void press(const QString &key)
    {
        // The count is read before the key is sent, so a quick release cannot be missed. Modifiers
        // are not counted: ctrl+shift+d adds one, for the D.
        const int before = counter.released;
        x_display->xdotool({u"key"_s, key});
        QVERIFY2(QTest::qWaitFor([&] { return counter.released > before; }, 10000),
                 qPrintable(u"the key %1 never arrived"_s.arg(key)));
        QCoreApplication::processEvents();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        // xdotool's keys go to the X server, so a window on another platform plugin would not
        // receive them.
        QCOMPARE(QGuiApplication::platformName(), u"xcb"_s);
        qApp->installEventFilter(&counter);
    }

    void draft_review_and_save()
    {
        const test::VoiceMaterial song = test::sung_song(22050, 6, 53);
        const QString song_path = dir.filePath(u"voice.wav"_s);
        test::write_wav(song, song_path);
        QStringList lines;
        for (std::size_t i = 0; i < song.entries_ms.size(); ++i)
            lines.append(u"ラ %1"_s.arg(i + 1));
        // Only the first line gets a time, that of its own entry. The other five stay untimed,
        // which is why five drafts are expected below.
        lines[0] = ms_to_tag(song.entries_ms.front()) + lines[0];
        const QString lyrics = dir.filePath(u"voice.lrc"_s);
        QVERIFY(test::write_all(lyrics, lines.join(u'\n').toUtf8()));

        // The window owns the dialogs; the plain pointer is kept to queue answers and is valid as
        // long as the window lives.
        auto *dialogs = new test::ScriptedDialogs;
        MainWindow window{std::unique_ptr<UserDialogs>(dialogs)};
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window, 10000));
        QVERIFY(window.load_lyrics(lyrics));
        window.load_audio(song_path);
        // The spectrogram and the paused player are both awaited, so the first key does not arrive
        // while the song is still loading.
        QVERIFY(QTest::qWaitFor([&] { return window.song_session().spectrogram() && test::song_stands_paused(window); }, 30000));
        test::set_current_row(window, 0);
        test::list_view(window)->setFocus();
        QTRY_VERIFY(test::list_view(window)->hasFocus());
        const DraftReview &review = *window.findChild<DraftReview *>();

        press(u"ctrl+shift+d"_s);
        QTRY_VERIFY_WITH_TIMEOUT(window.statusBar()->currentMessage().contains(u"行を下書きしました"_s), 60000);
        QCOMPARE(review.unconfirmed_count(), 5);
        QCOMPARE(window.lyric_lines().at(0), lines.at(0));
        QCOMPARE(test::selected_row(window), 1);

        // Moves from row 1 to the next draft without confirming the one it leaves, so row 1 still
        // counts.
        press(u"ctrl+n"_s);
        QCOMPARE(test::selected_row(window), 2);
        const QString drafted_line = window.lyric_lines().at(2);
        // Confirming drops the draft state and leaves the text as it was, then selects the next
        // draft: 5 - 1 = 4 remain.
        press(u"ctrl+Return"_s);
        QVERIFY(!review.is_drafted(2));
        QCOMPARE(window.lyric_lines().at(2), drafted_line);
        QCOMPARE(test::selected_row(window), 3);
        auto *count = window.findChild<QLabel *>(u"draft_count_label"_s);
        QCOMPARE(count->text(), u"未確認の下書き: 4 行"_s);

        // Enter on the drafted line 4: the person's stamp at the paused position.
        const qint64 at = *window.lyrics_document().line_time(3) + 150;
        window.song_session().player().set_time_ms(at);
        // Waits until the player itself reports the new position, because a stamp made before the
        // seek is done could take the old one.
        QVERIFY(QTest::qWaitFor(
            [&] { return libvlc_media_player_get_time(window.song_session().player().media_player()) == at; }, 10000));
        press(u"Return"_s);
        QVERIFY(!review.is_drafted(3));
        QVERIFY(window.lyrics_document().line_time(3).has_value());
        // Rows 1, 4 and 5 are the three left.
        QCOMPARE(count->text(), u"未確認の下書き: 3 行"_s);

        const QString saved = dir.filePath(u"saved.lrc"_s);
        // Queued before the key is pressed, because the save command asks for the file name while
        // it runs.
        dialogs->file_answers.enqueue(saved);
        press(u"ctrl+alt+s"_s);
        QTRY_VERIFY(QFileInfo::exists(saved));
        // Unconfirmed drafts bring a warning but do not stop the save. Their times are written
        // too, so each line read back has a tag.
        QVERIFY2(window.statusBar()->currentMessage().contains(u"未確認の下書きが 3 行あります"_s),
                 qPrintable(window.statusBar()->currentMessage()));
        const ParsedLyrics read = parse_lrc_or_txt(saved);
        QCOMPARE(read.lines, window.lyric_lines());
        for (const QString &line : read.lines)
            QVERIFY2(first_tag_to_ms(line).has_value(), qPrintable(line));
        window.discard_recovery();
    }
};

// Takes the place of QTEST_MAIN because an xcb application connects to its display when it is
// created, so the server has to be running by then.
int main(int argc, char *argv[])
{
    return e2e::run_on_private_x_server<TestDraftXcb>(argc, argv, x_display, 1280, 1024);
}

#include "test_draft_xcb.moc"

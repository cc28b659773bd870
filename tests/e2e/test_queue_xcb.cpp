// The song queue in a real window on a private X server (Xvfb, xcb), its
// keys pressed through the server with xdotool: a folder goes into the
// queue, the first song is timed with Return, Ctrl+PgDown asks about the
// unsaved stamps and goes on to the next song, Ctrl+PgUp comes back, and a
// second window after the first has closed finds the queue and its states.

#include "app/main_window.h"
#include "app/queue_controller.h"
#include "app/song_queue.h"
#include "tests/e2e/key_release_counter.h"
#include "tests/e2e/x_display.h"
#include "tests/e2e/x_test_main.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/test_support.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QListView>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace tavrinel;

namespace {

e2e::XDisplay *x_display = nullptr;

using tavrinel::e2e::KeyReleaseCounter;

QString open_song_name(MainWindow &window)
{
    const std::optional<QString> &path = window.song_session().path();
    return path ? QFileInfo(*path).fileName() : QString();
}

// The title the X server holds for the window, as a window manager shows it.
QString x_title(MainWindow &window)
{
    return x_display->xdotool({u"getwindowname"_s, QString::number(window.winId())}).trimmed();
}

} // namespace

class TestQueueXcb : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_album;
    KeyReleaseCounter m_counter;

    QString album_file(const QString &name) const { return QDir(m_album).filePath(name); }

    // Shows the window and gives it the X server's keyboard, as a window manager would.
    [[nodiscard]] static bool show_with_keyboard(MainWindow &window)
    {
        window.show();
        if (!QTest::qWaitForWindowExposed(&window, 10000))
            return false;
        x_display->xdotool({u"windowfocus"_s, u"--sync"_s, QString::number(window.winId())});
        window.activateWindow();
        return QTest::qWaitForWindowActive(&window, 10000);
    }

    // Sends keys (xdotool's names, in order) and waits until each was handled.
    void press(const QStringList &keys)
    {
        for (const QString &key : keys) {
            const int before = m_counter.released;
            x_display->xdotool({u"key"_s, key});
            if (!QTest::qWaitFor([&] { return m_counter.released > before; }, 10000))
                QFAIL(qPrintable(u"the key %1 never arrived"_s.arg(key)));
        }
        QCoreApplication::processEvents();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QCOMPARE(QGuiApplication::platformName(), u"xcb"_s);
        m_album = m_dir.filePath(u"album"_s);
        QVERIFY(QDir().mkpath(m_album));
        test::make_tone(album_file(u"1 a.wav"_s), 4.0, 8000);
        QVERIFY(QFile::copy(album_file(u"1 a.wav"_s), album_file(u"2 b.wav"_s)));
        QVERIFY(QFile::copy(album_file(u"1 a.wav"_s), album_file(u"10 c.wav"_s)));
        QVERIFY(test::write_all(album_file(u"1 a.lrc"_s), "a one\na two\na three\n"));
        QVERIFY(test::write_all(album_file(u"2 b.lrc"_s), "[00:01.00]b one\nb two\n"));
        qApp->installEventFilter(&m_counter);
    }

    void times_a_folder_over_a_restart()
    {
        {
            auto dialogs = std::make_unique<test::ScriptedDialogs>();
            test::ScriptedDialogs *answers = dialogs.get();
            MainWindow window(std::move(dialogs));
            QVERIFY(show_with_keyboard(window));
            QVERIFY(!test::child<QWidget>(window, "queue_pane")->isVisible());

            answers->file_answers.enqueue(m_album);
            window.run_command(CommandId::open_folder);
            SongQueue &queue = window.song_queue().songs();
            QCOMPARE(queue.size(), 3);
            QCOMPARE(queue.path(2), album_file(u"10 c.wav"_s));
            QVERIFY(test::child<QWidget>(window, "queue_pane")->isVisible());
            QCOMPARE(open_song_name(window), u"1 a.wav"_s);
            QTRY_COMPARE_WITH_TIMEOUT(x_title(window), u"1 a.wav — Tavrinel(Quenby4417)"_s, 10000);
            QTRY_VERIFY_WITH_TIMEOUT(queue.all_read(), 20000);
            QCOMPARE(queue.state_text(0), u"タイムタグなし"_s);
            QCOMPARE(queue.state_text(1), u"1 / 2 行"_s);
            QCOMPARE(queue.state_text(2), u"歌詞なし"_s);

            // Ctrl+L hides the pane and shows it again.
            press({u"ctrl+l"_s});
            QVERIFY(!test::child<QWidget>(window, "queue_pane")->isVisible());
            press({u"ctrl+l"_s});
            QVERIFY(test::child<QWidget>(window, "queue_pane")->isVisible());

            // The first song timed with Return.
            QVERIFY(QTest::qWaitFor([&] { return test::song_stands_paused(window); }, 20000));
            test::list_view(window)->setFocus();
            press({u"Return"_s, u"Return"_s});
            QCOMPARE(queue.state_text(0), u"2 / 3 行"_s);
            press({u"Return"_s});
            QCOMPARE(queue.state_text(0), u"3 / 3 行"_s);
            QVERIFY(window.isWindowModified());
            QTRY_COMPARE_WITH_TIMEOUT(x_title(window), u"1 a.wav — Tavrinel(Quenby4417)*"_s, 10000);

            // The next song: the unsaved stamps first (saved, over the old file), then the song.
            answers->save_changes_answers.enqueue(UserDialogs::SaveChoice::Save);
            answers->yes_no_answers.enqueue(true);
            press({u"ctrl+Next"_s});
            QCOMPARE(answers->asked.size(), 3); // the folder, the unsaved changes, the overwrite
            QCOMPARE(answers->asked.at(1).kind, u"save-changes"_s);
            QCOMPARE(open_song_name(window), u"2 b.wav"_s);
            QCOMPARE(window.lyric_lines(), (QStringList{u"[00:01.00]b one"_s, u"b two"_s}));
            QCOMPARE(test::selected_row(window), 1);
            QTRY_COMPARE_WITH_TIMEOUT(x_title(window), u"2 b.wav — Tavrinel(Quenby4417)"_s, 10000);
            QTRY_COMPARE_WITH_TIMEOUT(queue.state(0), SongState::done, 20000);
            QCOMPARE(test::read_all(album_file(u"1 a.lrc"_s)), "[00:00.00]a one\n[00:00.00]a two\n[00:00.00]a three\n");

            // Back: the saved song opens with its stamps, and nothing is asked.
            press({u"ctrl+Prior"_s});
            QCOMPARE(open_song_name(window), u"1 a.wav"_s);
            QCOMPARE(window.lyric_lines().size(), 3);
            QVERIFY(!window.isWindowModified());
            // On to the last song, which has no lyrics yet.
            press({u"ctrl+Next"_s, u"ctrl+Next"_s});
            QCOMPARE(open_song_name(window), u"10 c.wav"_s);
            QVERIFY(window.lyric_lines().isEmpty());
            QCOMPARE(answers->asked.size(), 3);

            // Closed as a window manager closes it.
            x_display->request_close(e2e::WindowId(window.winId()));
            QTRY_VERIFY_WITH_TIMEOUT(!window.isVisible(), 10000);
        }

        // The second run finds the queue, the current song and the states.
        MainWindow again(std::make_unique<test::ScriptedDialogs>());
        QVERIFY(show_with_keyboard(again));
        SongQueue &queue = again.song_queue().songs();
        QVERIFY(test::child<QWidget>(again, "queue_pane")->isVisible());
        QCOMPARE(queue.size(), 3);
        QCOMPARE(queue.current(), 2);
        QCOMPARE(queue.state_text(0), u"完了"_s);
        QCOMPARE(queue.state_text(1), u"1 / 2 行"_s);
        QCOMPARE(queue.state_text(2), u"歌詞なし"_s);
        auto *view = test::child<QTreeView>(again, "queue_view");
        QCOMPARE(view->model()->index(0, SongQueue::state_column).data().toString(), u"完了"_s);
        QTRY_VERIFY_WITH_TIMEOUT(queue.all_read(), 20000);
        QCOMPARE(queue.state_text(0), u"完了"_s);
        // From the song timed last, the previous one.
        press({u"ctrl+Prior"_s});
        QCOMPARE(open_song_name(again), u"2 b.wav"_s);
        QCOMPARE(test::selected_row(again), 1);
    }
};

int main(int argc, char *argv[])
{
    return e2e::run_on_private_x_server<TestQueueXcb>(argc, argv, x_display, 1366, 768);
}

#include "test_queue_xcb.moc"

// The song queue in the window: songs go into it, the next and previous song
// open with their own lyrics at the first line without a stamp after the
// unsaved-changes question, a double-click opens a song, the states follow
// stamps and saves, and the title names the song.

#include "app/command_table.h"
#include "app/main_window.h"
#include "app/open_arguments.h"
#include "app/queue_controller.h"
#include "app/song_queue.h"
#include "lyrics/lyrics_file.h"
#include "lyrics/recovery_file.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/shown_widget.h"
#include "tests/support/test_support.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTreeView>
#include <QUuid>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace tavrinel;
using Choice = tavrinel::UserDialogs::SaveChoice;

Q_DECLARE_METATYPE(tavrinel::UserDialogs::SaveChoice)

namespace {

const QStringList A_LINES{u"[00:01.00]a one"_s, u"a two"_s, u"a three"_s};
const QStringList C_LINES{u"c one"_s, u"c two"_s};

QString queue_file()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(u"Quenby4417/Tavrinel/queue.json"_s);
}

QString open_song_name(MainWindow &window)
{
    const std::optional<QString> &path = window.song_session().path();
    return path ? QFileInfo(*path).fileName() : QString();
}

[[nodiscard]] bool all_read(SongQueue &queue)
{
    return QTest::qWaitFor([&] { return queue.all_read(); }, 30000);
}

} // namespace

class TestQueueWindow : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_album;

    QString album_file(const QString &name) const { return QDir(m_album).filePath(name); }

    // A shown window with the album in its queue and its first song open.
    [[nodiscard]] bool prepare(test::WindowUnderTest &t)
    {
        if (!test::show_active(*t.window))
            return false;
        t.window->song_queue().add_songs(songs_of_paths({m_album}));
        return open_song_name(*t.window) == u"a.wav"_s && all_read(t.window->song_queue().songs());
    }

private slots:
    void initTestCase()
    {
        test::use_private_settings();
        QVERIFY(m_dir.isValid());
        m_album = m_dir.filePath(u"album"_s);
        QVERIFY(QDir().mkpath(m_album));
        // a partly stamped, b done, c text without stamps, d without lyrics.
        test::make_tone(album_file(u"a.wav"_s), 3.0);
        for (const QString &name : {u"b.wav"_s, u"c.wav"_s, u"d.wav"_s})
            QVERIFY(QFile::copy(album_file(u"a.wav"_s), album_file(name)));
        QVERIFY(test::write_all(album_file(u"b.lrc"_s), "[00:01.00]b one\n[00:02.00]b two\n"));
        QVERIFY(test::write_all(album_file(u"c.txt"_s), C_LINES.join(u'\n').toUtf8()));
    }
    void init()
    {
        test::store().clear();
        QFile::remove(queue_file());
        QVERIFY(test::write_all(album_file(u"a.lrc"_s), A_LINES.join(u'\n').toUtf8()));
    }

    void songs_go_into_the_queue_and_the_first_opens()
    {
        auto t = test::make_window();
        QVERIFY(prepare(t));
        MainWindow &w = *t.window;
        QCOMPARE(w.song_queue().songs().size(), 4);
        QVERIFY(test::child<QWidget>(w, "queue_pane")->isVisible());
        QCOMPARE(test::store().value(u"show_song_queue"_s).toBool(), true);
        CHECK_LINES(w, A_LINES);
        // Timing goes on at the first line without a stamp.
        QCOMPARE(test::selected_row(w), 1);
        QCOMPARE(w.windowTitle(), u"a.wav — Tavrinel(Quenby4417)[*]"_s);
        QCOMPARE(w.song_queue().songs().current(), 0);
        QVERIFY2(test::status_text(w).contains(u"4 曲を曲キューに加えました"_s), qPrintable(test::status_text(w)));
        // Ctrl+L hides the pane and the setting remembers it.
        w.run_command(CommandId::toggle_queue);
        QVERIFY(!test::child<QWidget>(w, "queue_pane")->isVisible());
        QCOMPARE(test::store().value(u"show_song_queue"_s).toBool(), false);
    }

    // With the pane shown, the window still works on a 1366 x 768 screen with
    // room for a title bar and a panel.
    void fits_a_laptop_screen_with_the_pane()
    {
        auto t = test::make_window();
        QVERIFY(prepare(t));
        MainWindow &w = *t.window;
        const QSize smallest = w.minimumSizeHint().expandedTo(w.minimumSize());
        QVERIFY2(smallest.width() <= 1366 - 32 && smallest.height() <= 768 - 64,
                 qPrintable(u"%1x%2"_s.arg(smallest.width()).arg(smallest.height())));
        w.resize(1366 - 32, 768 - 64);
        QTRY_COMPARE(w.size(), QSize(1366 - 32, 768 - 64));
        auto *view = test::child<QTreeView>(w, "queue_view");
        QVERIFY(view->width() >= 200);
        // Every column shows its longest text whole.
        const QFontMetrics metrics(view->font());
        QVERIFY(view->columnWidth(SongQueue::state_column) >= metrics.horizontalAdvance(u"下書き（未確認）"_s));
    }

    void next_and_previous_data()
    {
        QTest::addColumn<bool>("only_not_done");
        QTest::addColumn<QList<int>>("steps");
        QTest::addColumn<QStringList>("songs");   // the song open after each step
        QTest::addColumn<QList<int>>("selected"); // the selected row after each step
        QTest::newRow("every song") << false << QList<int>{1, 1, 1, 1, -1, -1}
                                    << QStringList{u"b.wav"_s, u"c.wav"_s, u"d.wav"_s, u"d.wav"_s, u"c.wav"_s,
                                                   u"b.wav"_s}
                                    << QList<int>{0, 0, -1, -1, 0, 0};
        QTest::newRow("only the songs not done")
            << true << QList<int>{1, 1, -1, -1, -1} << QStringList{u"c.wav"_s, u"d.wav"_s, u"c.wav"_s, u"a.wav"_s, u"a.wav"_s}
            << QList<int>{0, -1, 0, 1, 1};
    }
    void next_and_previous()
    {
        QFETCH(bool, only_not_done);
        QFETCH(QList<int>, steps);
        QFETCH(QStringList, songs);
        QFETCH(QList<int>, selected);
        auto t = test::make_window();
        QVERIFY(prepare(t));
        MainWindow &w = *t.window;
        test::child<QCheckBox>(w, "queue_not_done")->setChecked(only_not_done);
        for (qsizetype i = 0; i < steps.size(); ++i) {
            const QString before = open_song_name(w);
            w.run_command(CommandId::queue_song, steps.at(i));
            QCOMPARE(open_song_name(w), songs.at(i));
            QCOMPARE(w.windowTitle(), songs.at(i) + u" — Tavrinel(Quenby4417)[*]"_s);
            QCOMPARE(test::selected_row(w), selected.at(i));
            if (songs.at(i) == u"c.wav"_s)
                CHECK_LINES(w, C_LINES);
            if (songs.at(i) == u"d.wav"_s)
                CHECK_LINES(w, QStringList());
            if (before == songs.at(i)) {
                const QString end = steps.at(i) > 0 ? u"曲キューの最後の曲です"_s : u"曲キューの最初の曲です"_s;
                QCOMPARE(test::status_text(w), end);
            }
        }
        // Every song's lyrics were on disk: nothing was asked.
        QCOMPARE(t.dialogs->asked.size(), 0);
    }

    void the_unsaved_question_comes_first_data()
    {
        QTest::addColumn<Choice>("answer");
        QTest::addColumn<QString>("song");      // open afterwards
        QTest::addColumn<QByteArray>("a_file"); // a.lrc afterwards; empty: as it was
        QTest::newRow("cancel stays") << Choice::Cancel << u"a.wav"_s << QByteArray();
        QTest::newRow("discard goes on") << Choice::Discard << u"b.wav"_s << QByteArray();
        QTest::newRow("save writes and goes on")
            << Choice::Save << u"b.wav"_s << QByteArray("[00:01.00]a one\n[00:00.00]a two\na three\n");
    }
    void the_unsaved_question_comes_first()
    {
        QFETCH(Choice, answer);
        QFETCH(QString, song);
        QFETCH(QByteArray, a_file);
        auto t = test::make_window();
        QVERIFY(prepare(t));
        MainWindow &w = *t.window;
        QVERIFY(QTest::qWaitFor([&] { return test::song_stands_paused(w); }, 20000));
        w.run_command(CommandId::stamp);
        QVERIFY(w.isWindowModified());
        const QStringList stamped = w.lyric_lines();
        t.dialogs->save_changes_answers.enqueue(answer);
        t.dialogs->yes_no_answers.enqueue(true); // overwrite a.lrc
        w.run_command(CommandId::queue_song, 1);
        QCOMPARE(t.dialogs->asked.first().kind, u"save-changes"_s);
        QCOMPARE(open_song_name(w), song);
        if (answer == Choice::Cancel) {
            CHECK_LINES(w, stamped);
            QVERIFY(w.isWindowModified());
        } else {
            QVERIFY(!w.isWindowModified());
        }
        QCOMPARE(test::read_all(album_file(u"a.lrc"_s)), a_file.isEmpty() ? A_LINES.join(u'\n').toUtf8() : a_file);
        QCOMPARE(w.song_queue().songs().current(), w.song_queue().songs().row_of(album_file(song)));
        // The first song's state: its stamps while they are in the window, else its file's.
        QTRY_COMPARE_WITH_TIMEOUT(w.song_queue().songs().state_text(0), answer == Choice::Discard ? u"1 / 3 行"_s : u"2 / 3 行"_s,
                                  20000);
    }

    void the_state_follows_stamps_and_saves()
    {
        auto t = test::make_window();
        QVERIFY(prepare(t));
        MainWindow &w = *t.window;
        SongQueue &queue = w.song_queue().songs();
        QCOMPARE(queue.state_text(0), u"1 / 3 行"_s);
        QVERIFY(QTest::qWaitFor([&] { return test::song_stands_paused(w); }, 20000));
        w.run_command(CommandId::stamp);
        QCOMPARE(queue.state_text(0), u"2 / 3 行"_s);
        w.run_command(CommandId::stamp);
        // Every line stamped, not yet saved: not done.
        QCOMPARE(queue.state_text(0), u"3 / 3 行"_s);
        QCOMPARE(queue.state(0), SongState::partly_stamped);
        t.dialogs->yes_no_answers.enqueue(true); // overwrite a.lrc
        w.save_lrc();
        QVERIFY(!w.isWindowModified());
        QTRY_COMPARE_WITH_TIMEOUT(queue.state(0), SongState::done, 20000);
        QCOMPARE(queue.state_text(0), u"完了"_s);
        // Undone past the save: the window's lines count again.
        w.undo();
        QCOMPARE(queue.state_text(0), u"2 / 3 行"_s);
    }

    void a_double_click_opens_a_song()
    {
        auto t = test::make_window();
        QVERIFY(prepare(t));
        MainWindow &w = *t.window;
        auto *view = test::child<QTreeView>(w, "queue_view");
        const QModelIndex c = view->model()->index(2, 0);
        QCOMPARE(c.data().toString(), u"c.wav"_s);
        const QPoint at = view->visualRect(c).center();
        // A double-click reaches an item view after the press of its first click.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(open_song_name(w), u"c.wav"_s);
        CHECK_LINES(w, C_LINES);
        QCOMPARE(w.song_queue().songs().current(), 2);
        QVERIFY(w.keys_may_fire());
    }

    // The next song's lyrics file cannot be read: the list does not keep the
    // song before's lyrics for it, and says why.
    void unreadable_lyrics_leave_no_other_songs_lyrics()
    {
        const QString lrc = album_file(u"d.lrc"_s);
        QVERIFY(test::write_all(lrc, "[00:01.00]d\n"));
        QVERIFY(QFile::resize(lrc, LYRICS_FILE_MAX_BYTES + 1));
        auto t = test::make_window();
        QVERIFY(prepare(t));
        MainWindow &w = *t.window;
        w.song_queue().open_song(3);
        QCOMPARE(open_song_name(w), u"d.wav"_s);
        CHECK_LINES(w, QStringList());
        QVERIFY2(test::status_text(w).contains(u"大きすぎます"_s), qPrintable(test::status_text(w)));
        QVERIFY(!w.lyrics_song_tie().song());
        QVERIFY(QFile::remove(lrc));
    }

    void a_vanished_song_is_shown_missing_and_passed_over()
    {
        const QString gone = album_file(u"b2.wav"_s);
        QVERIFY(QFile::copy(album_file(u"a.wav"_s), gone));
        auto t = test::make_window();
        QVERIFY(prepare(t));
        MainWindow &w = *t.window;
        SongQueue &queue = w.song_queue().songs();
        const int row = queue.row_of(gone);
        QVERIFY(row > 0);
        QVERIFY(QFile::remove(gone));
        // Opening it finds it gone, says so and keeps the open song.
        w.song_queue().open_song(row);
        QVERIFY2(test::status_text(w).contains(u"曲が見つかりません"_s), qPrintable(test::status_text(w)));
        QCOMPARE(open_song_name(w), u"a.wav"_s);
        QTRY_COMPARE_WITH_TIMEOUT(queue.state(row), SongState::missing, 20000);
        QCOMPARE(queue.state_text(row), u"見つかりません"_s);
        QCOMPARE(queue.step(row - 1, 1, false).value_or(-1), row + 1);
    }

    void a_song_opened_another_way_is_the_queues()
    {
        auto t = test::make_window();
        QVERIFY(prepare(t));
        MainWindow &w = *t.window;
        QVERIFY(test::open_song(t.dialogs, w, album_file(u"c.wav"_s)));
        QCOMPARE(w.song_queue().songs().current(), 2);
        QCOMPARE(w.windowTitle(), u"c.wav — Tavrinel(Quenby4417)[*]"_s);
        // By another spelling of its path.
        QVERIFY(test::open_song(t.dialogs, w, m_dir.filePath(u"../"_s + QFileInfo(m_dir.path()).fileName()
                                                             + u"/album/d.wav"_s)));
        QCOMPARE(w.song_queue().songs().current(), 3);
    }

    void recovered_work_is_the_queue_songs()
    {
        {
            auto first = test::make_window();
            QVERIFY(prepare(first));
        }
        // What a killed window left: stamps of c not yet saved.
        const QStringList left{u"[00:00.50]c one"_s, u"c two"_s};
        const QString recovery = QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
                                     .filePath(u"Quenby4417/Tavrinel/recovery"_s);
        QVERIFY(QDir().mkpath(recovery));
        const QString dead = QDir(recovery).filePath(u"autosave-%1.json"_s.arg(QUuid::createUuid().toString(QUuid::WithoutBraces)));
        write_recovery_file(dead, {left, {}, album_file(u"c.wav"_s), QDateTime::currentDateTimeUtc()});

        auto t = test::make_window();
        MainWindow &w = *t.window;
        QVERIFY(test::show_active(w));
        t.dialogs->yes_no_answers.enqueue(true);
        w.offer_recovery();
        QCOMPARE(open_song_name(w), u"c.wav"_s);
        // The recovered lines, not the file beside the song.
        CHECK_LINES(w, left);
        QVERIFY(w.isWindowModified());
        QCOMPARE(w.song_queue().songs().current(), 2);
        QVERIFY(all_read(w.song_queue().songs()));
        QCOMPARE(w.song_queue().songs().state_text(2), u"1 / 2 行"_s);
        // Going on asks about them first.
        t.dialogs->asked.clear();
        w.run_command(CommandId::queue_song, 1);
        QCOMPARE(t.dialogs->asked.size(), 1);
        QCOMPARE(t.dialogs->asked.first().kind, u"save-changes"_s);
        QCOMPARE(open_song_name(w), u"c.wav"_s);
        QFile::remove(dead);
    }
};

QTEST_MAIN(TestQueueWindow)
#include "test_queue_window.moc"

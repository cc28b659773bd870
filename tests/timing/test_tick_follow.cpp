// The 10 ms tick and the lyrics follow, against real libVLC playing a
// generated 60 s tone. Positions are reached by seeking the engine; the tick
// is then run by hand so that one tick's effect can be seen on its own (the
// window's own timer keeps ticking whenever the event loop runs).

#include "lyrics/time_tags.h"
#include "tests/support/shown_widget.h"
#include "tests/timing/timing_fixture.h"
#include "waveform/detail_waveform_widget.h"
#include "waveform/waveform_widget.h"

#include <QElapsedTimer>
#include <QImage>
#include <QPaintEvent>
#include <QRegion>
#include <QScreen>
#include <QItemSelectionModel>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

using namespace tavrinel;
using test::edit_of;
using test::label_of;
using test::selected_row;
using test::slider_of;

namespace {

// Plays a generated tone in a real window, brings the engine to a known position, calls on_tick by
// hand and checks the selected row, slider, waveform playhead, time label and status text. Most
// slots share one window, so prepare first resets the hold, the follow, the lines and the
// selection; play_at or pause_at then sets the position. The follow is switched on after that,
// because a selection change made while it is on would switch it off. Slots that need a window
// without the shared song make their own.
const QString follow_on_message = QStringLiteral("自動追従を ON にしました");
const QString follow_off_message = QStringLiteral("自動追従を OFF にしました");
// Differs from the toggle's OFF message, so a test can tell which of the two paths switched the
// follow off.
const QString follow_off_by_selection = QStringLiteral("手動選択を検知したため自動追従を OFF にしました");

// Looks the widget up by its object name, so the name given in the window and the one here must
// stay the same.
WaveformWidget *wave_of(MainWindow &window)
{
    return window.findChild<WaveformWidget *>(QStringLiteral("wave_label"));
}

// Read as text, so that the tests can compare with "true" and "false" however the store keeps the
// value.
QString follow_setting()
{
    return test::store()
        .value(QStringLiteral("auto_follow_lyrics"))
        .toString();
}

// Polls without running the event loop, so that queued signals (the
// render's picture) stay queued.
template<typename Condition>
bool poll_without_events(Condition condition, int timeout_ms)
{
    // The condition is asked before the clock, so one that holds at the start succeeds without a
    // wait, and one that comes true during the last sleep still counts.
    QElapsedTimer since;
    since.start();
    while (!condition()) {
        if (since.elapsed() > timeout_ms)
            return false;
        // Gives the engine's own threads time to get on; no event of this thread is handled
        // meanwhile.
        QThread::msleep(5);
    }
    return true;
}

// Gathers what a widget painted.
class PaintedRegion : public QObject
{
public:
    QRegion region;

protected:
    // Returns false so that the widget still receives its paint event: the filter only looks on.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            region += static_cast<QPaintEvent *>(event)->region();
        return false;
    }
};

} // namespace

// One instance serves the whole run, and QtTest calls the slots in the order they are declared.
// Lines, follow, hold and engine position therefore stay as the last slot left them, also after a
// failure, and a new slot on the shared window should start with prepare.
class TestTickFollow : public QObject
{
    Q_OBJECT

private:
    // The directory and the files in it are removed with the test object, so song stays valid for
    // the slots that open it again in a window of their own.
    QTemporaryDir dir;
    QString song;    // 60 s tone
    QString picture; // a valid PNG, to give a window its picture back
    test::WindowUnderTest shared;

    // Valid only between initTestCase, which fills shared, and cleanupTestCase, which empties it.
    MainWindow &window() { return *shared.window; }

    // The window offers a toggle, so the present state is asked first; calling this twice with the
    // same value changes nothing and leaves the status text alone.
    void follow(bool on)
    {
        if (window().song_session().follows() != on)
            window().toggle_auto_follow();
    }

    // Lines loaded with the follow OFF and the given row selected (-1: none).
    bool prepare(const QStringList &lines, int row)
    {
        // The hold and the follow go first: a hold left by the slot before would pin the old row,
        // and selecting a row with the follow on would count as a choice by hand.
        window().song_session().release_hold();
        follow(false);
        if (!test::load_lines(shared.dialogs, window(), lines))
            return false;
        // clear() drops the current index along with the selection, whereas clearSelection() would
        // leave the current row standing.
        if (row < 0)
            test::list_view(window())->selectionModel()->clear();
        else
            test::set_current_row(window(), row);
        return true;
    }

    // Returns once the engine plays from just past ms. The song goes on playing, so callers can
    // rely on a lower bound and a rough upper one, not on an exact position.
    bool play_at(qint64 ms)
    {
        AudioPlayer &engine = window().song_session().player();
        // Asks whether play was requested, not whether sound is running: during a slow start a
        // second play_pause would take the request back.
        if (!engine.is_play_requested())
            engine.play_pause();
        // The wait runs the event loop, so the window's own timer ticks during it. With the follow
        // still off those ticks leave the selection alone.
        if (!QTest::qWaitFor([&] { return engine.is_playing(); }, 5000))
            return false;
        engine.set_time_ms(ms);
        // libVLC reports the target at once, but until its input thread has
        // handled the seek it may still report the old position once more
        // (seen under load after a resume). A report past the target comes
        // from playing after the seek.
        return QTest::qWaitFor(
            [&] { return test::reported_ms(window()) > ms && engine.get_time_ms() < ms + 1500; },
            10000);
    }

    // Unlike play_at this ends on a standing position, so callers can compare slider, ratio and
    // label with exact values.
    bool pause_at(qint64 ms)
    {
        AudioPlayer &engine = window().song_session().player();
        if (engine.is_play_requested())
            engine.play_pause();
        // The pause takes effect some time after the request, so the seek waits until the engine
        // has really stopped.
        if (!QTest::qWaitFor([&] { return !engine.is_playing(); }, 5000))
            return false;
        return test::seek_paused(window(), ms);
    }

private slots:
    void initTestCase()
    {
        // The private store is set up and emptied before the window is made, so no setting of the
        // user or of an earlier run reaches it, and the tests write into the private one.
        test::use_private_settings();
        test::store().clear();
        QVERIFY(dir.isValid());
        song = dir.filePath(QStringLiteral("song.wav"));
        // A minute of sound gives round numbers: 30 s is half of it, which is 500 on the slider
        // and 0.5 on the waveform.
        test::make_tone(song, 60.0, 22050);
        picture = dir.filePath(QStringLiteral("picture.png"));
        QImage image(20, 10, QImage::Format_RGB32);
        image.fill(Qt::black);
        QVERIFY(image.save(picture));

        shared = test::make_window();
        // The window must really be on the screen, since some slots compare grabbed screen pixels
        // with fresh paints and others click into the list.
        QVERIFY(test::show_exposed(window(), QSize(1200, 800)));
        QVERIFY(test::open_song(shared.dialogs, window(), song));
        // The expected labels, slider values and ratios are computed from exactly 60000 ms, so
        // another length is caught here and not in each slot.
        QCOMPARE(window().song_session().player().get_duration_ms(), qint64(60000));
    }

    // Lets go of the window and its dialogs while the rest of the test object still stands;
    // window() has nothing to return after this.
    void cleanupTestCase() { shared = {}; }

    void scan_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("row"); // selected before the tick, -1: none
        QTest::addColumn<qint64>("position");
        QTest::addColumn<int>("expected"); // selected after the tick, -1: none

        // At 25 s rows 0 and 2 have been reached, and the last of them is 2. At 35 s all three
        // have, and row 2 still wins although row 1 has the latest time: the order of the lines
        // decides.
        const QStringList out_of_order = {QStringLiteral("[00:10.00]a"), QStringLiteral("[00:30.00]b"),
                                          QStringLiteral("[00:20.00]c")};
        QTest::newRow("10 30 20 at 25 s") << out_of_order << 0 << qint64(25000) << 2;
        QTest::newRow("10 30 20 at 35 s: the last match, not the latest time")
            << out_of_order << 0 << qint64(35000) << 2;
        QTest::newRow("10 30 20 at 25 s from no selection") << out_of_order << -1 << qint64(25000) << 2;
        // Rows 0 and 1 are both reached at 25 s and the lower one in the list wins. The selection
        // starts on row 2, so the tick has to move it.
        QTest::newRow("equal times: the later line")
            << QStringList{QStringLiteral("[00:10.00]a"), QStringLiteral("[00:10.00]b"), QStringLiteral("[00:40.00]c")}
            << 2 << qint64(25000) << 1;
        // Rows 1 and 3 have no time and row 2 lies ahead at 50 s, so the tick goes back from row 3
        // to row 0.
        QTest::newRow("untagged lines are passed over")
            << QStringList{QStringLiteral("[00:10.00]a"), QStringLiteral("plain"), QStringLiteral("[00:50.00]c"),
                           QStringLiteral("plain")}
            << 3 << qint64(25000) << 0;
        QTest::newRow("a tag inside the line counts")
            << QStringList{QStringLiteral("[00:05.00]a"), QStringLiteral("b [00:20.00]"), QStringLiteral("[00:50.00]c")}
            << 0 << qint64(25000) << 1;
        // The first time is 30 s, so at 25 s no line matches, and the selection is left as it is,
        // be it row 2 or none.
        const QStringList late = {QStringLiteral("[00:30.00]a"), QStringLiteral("[00:40.00]b"), QStringLiteral("c")};
        QTest::newRow("before the first tag the selection stays") << late << 2 << qint64(25000) << 2;
        QTest::newRow("before the first tag nothing gets selected") << late << -1 << qint64(25000) << -1;
        QTest::newRow("no tags at all")
            << QStringList{QStringLiteral("a"), QStringLiteral("b")} << 1 << qint64(25000) << 1;
    }

    void scan()
    {
        QFETCH(QStringList, lines);
        QFETCH(int, row);
        QFETCH(qint64, position);
        QFETCH(int, expected);

        QVERIFY(prepare(lines, row));
        QVERIFY(play_at(position));
        // Switched on only now, so that no timer tick during the wait for the seek has moved the
        // selection before the tick under test.
        follow(true);

        window().on_tick();

        // The song has been playing on since the seek. From 25 s this bound is 29 s, still before
        // the next tag at 30 s, so the expected row holds; a run slower than that fails here with
        // a clear cause.
        QVERIFY(window().song_session().player().get_time_ms() < position + 4000);
        QCOMPARE(selected_row(window()), expected);
        QCOMPARE(test::current_row(window()), expected >= 0 ? expected : -1);
        if (expected >= 0)
            QCOMPARE(edit_of(window())->text(), lines.at(expected));
        // The tick's own selection never switches the follow off.
        QVERIFY(window().song_session().follows());
        // Had the tick's selection been taken for one by hand, the message about a manual
        // selection would stand here.
        QCOMPARE(test::status_text(window()), follow_on_message);
        QCOMPARE(label_of(window(), "follow_status_label")->text(), QStringLiteral("【自動追従: ON】"));
    }

    // The follow's step from one line to the next repaints the two rows and
    // the row the list scrolls into view, not the whole list; the list then
    // looks as one painted afresh, with the planned splits in word mode.
    void a_follow_step_repaints_only_the_rows_it_changes_data()
    {
        QTest::addColumn<bool>("word_mode");
        QTest::newRow("plain lines") << false;
        QTest::newRow("in word mode") << true;
    }
    void a_follow_step_repaints_only_the_rows_it_changes()
    {
        QFETCH(bool, word_mode);
        // One line a second, so the follow takes a step about every second of playing and the wait
        // below sees exactly one.
        QStringList lines;
        for (int second = 0; second < 60; ++second)
            lines.append(ms_to_tag(second * 1000) + QStringLiteral("夜明けの 歌が 聴こえる %1").arg(second));
        QVERIFY(prepare(lines, 0));
        // Set to what the data row asks for, whatever a slot before has left.
        if (window().word_mode().is_on() != word_mode)
            window().toggle_word_mode();
        QListView *list = test::list_view(window());
        QVERIFY(play_at(20'000));
        follow(true);
        window().on_tick();
        const int from = selected_row(window());
        // The seek lands just past 20 s, so the row is 20 or a little later, depending on how long
        // the waits took.
        QVERIFY(from >= 20 && from < 25);
        // Delivers the repaints still pending from the first step, so that they are not counted as
        // part of the next one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);

        PaintedRegion painted;
        // Installed after the pending paints are out; from here on the region gathers what the
        // next step paints.
        list->viewport()->installEventFilter(&painted);
        // The window's own timer steps the selection on.
        QTRY_COMPARE_WITH_TIMEOUT(selected_row(window()), from + 1, 5000);
        // Forces the step's own repaint now, while the filter still listens and before the screen
        // is grabbed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        // Has to come off before grab() below, which paints the whole viewport again and would
        // fill the region.
        list->viewport()->removeEventFilter(&painted);
        QWidget *viewport = list->viewport();
        // Takes the pixels as they stand on the screen after the partial repaint, cut to the
        // viewport. A row that should have been repainted and was not shows here with its old
        // look.
        const QImage shown = window()
                                 .screen()
                                 ->grabWindow(window().winId())
                                 .toImage()
                                 .copy(QRect(viewport->mapTo(&window(), QPoint(0, 0)), viewport->size()))
                                 .convertToFormat(QImage::Format_RGB32);
        // grab() renders the viewport anew, which gives the look to compare with. Both images have
        // the same pixel format, so only their content can differ.
        const QImage fresh = viewport->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // Word mode goes off before the comparisons, because a failing check returns from the slot
        // at once and would leave it on for the slots that follow.
        if (window().word_mode().is_on())
            window().toggle_word_mode();
        QCOMPARE(shown, fresh);

        const int row_height = list->visualRect(list->currentIndex()).height();
        // With a viewport of only a few rows even a full repaint could stay under the limit below,
        // and the check would prove nothing.
        QVERIFY(list->viewport()->height() > 5 * row_height);
        // Adds up the heights of the region's rectangles. Two side by side at the same height both
        // count, so the sum errs towards too much, never too little.
        int painted_height = 0;
        for (const QRect &rect : painted.region)
            painted_height += rect.height();
        // The two changed rows and the one scrolled in make three, so four leaves a row to spare.
        // Zero is refused as well, since it would mean the filter saw no paint at all.
        QVERIFY2(painted_height > 0 && painted_height <= 4 * row_height,
                 qPrintable(QStringLiteral("%1 px painted, rows of %2 px").arg(painted_height).arg(row_height)));
    }

    // Lines 10 ms apart: the follow moves the selection on every tick. Once
    // the song stands, the list (in its middle), its scroll bar and the
    // detail view show the row the follow chose last, as fresh paints do.
    void a_run_of_quick_changes_leaves_the_last_row_shown()
    {
        // 60000 ms in steps of 10 give 6000 lines, and a line's row is its time divided by 10.
        QStringList lines;
        for (qint64 ms = 0; ms < 60'000; ms += 10)
            lines.append(ms_to_tag(ms) + QStringLiteral("歌詞の行 %1").arg(ms / 10));
        QVERIFY(prepare(lines, 0));
        QListView *list = test::list_view(window());
        auto *detail = window().findChild<DetailWaveformWidget *>(QStringLiteral("detail_view"));
        QVERIFY(detail);
        QVERIFY(play_at(20'000));
        follow(true);
        // Counts from after the follow was switched on, so the 60 changes waited for are steps of
        // the run and not the selection made by prepare.
        QSignalSpy moves(list->selectionModel(), &QItemSelectionModel::currentChanged);
        QTRY_VERIFY_WITH_TIMEOUT(moves.count() >= 60, 15000);
        AudioPlayer &engine = window().song_session().player();
        engine.play_pause();
        QTRY_VERIFY(!engine.is_playing());
        // The engine stands now, so this last tick settles the row, the list and the detail view
        // on one final position.
        window().on_tick();
        // Lets the widgets paint what that tick changed before the screen is grabbed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);

        const int row = selected_row(window());
        // Playing began past 20 s, which is row 2000 at 10 ms a line, so a larger row shows that
        // the follow has moved on.
        QVERIFY2(row > 2'000, qPrintable(QString::number(row)));
        QCOMPARE(list->currentIndex().row(), row);
        QCOMPARE(detail->selected_row(), std::optional<int>(row));
        const QRect place = list->visualRect(list->currentIndex());
        // The row's centre may be off the middle of the list by at most one row's height.
        QVERIFY(std::abs(place.center().y() - list->viewport()->height() / 2) <= place.height());

        // One picture of the screen serves the three comparisons below, so the list, its scroll
        // bar and the detail view are judged at the same moment.
        const QImage screen = window().screen()->grabWindow(window().winId()).toImage().convertToFormat(QImage::Format_RGB32);
        const auto on_screen = [&](QWidget *widget) {
            return screen.copy(QRect(widget->mapTo(&window(), QPoint(0, 0)), widget->size()));
        };
        // Renders the widget anew and off the screen, so leftovers of partial repaints cannot be
        // in it.
        const auto fresh = [](QWidget *widget) { return widget->grab().toImage().convertToFormat(QImage::Format_RGB32); };
        QCOMPARE(on_screen(list->viewport()), fresh(list->viewport()));
        QCOMPARE(on_screen(list->verticalScrollBar()), fresh(list->verticalScrollBar()));

        // The detail view against one drawn from nothing at the same place.
        DetailWaveformWidget drawn_afresh;
        // What the shown view draws from is copied over piece by piece. A new property that
        // changes the picture has to be copied here too, or the images will differ without a fault
        // in the repainting.
        drawn_afresh.setFont(detail->font());
        drawn_afresh.set_spectrogram_shown(detail->spectrogram_shown());
        drawn_afresh.resize(detail->size());
        drawn_afresh.set_spectrogram(detail->spectrogram());
        drawn_afresh.set_voice_onsets(window().song_session().voice_onsets());
        drawn_afresh.set_peaks(detail->peaks());
        drawn_afresh.set_song_length(detail->song_length());
        drawn_afresh.set_span(detail->span_ms());
        drawn_afresh.set_marks(detail->marks());
        drawn_afresh.set_selected_row(detail->selected_row());
        // Paused, the view keeps the selected line in sight in the window it
        // had when playing stopped: the fresh one follows a playhead to that
        // window first.
        for (qint64 ms = detail->position_ms() - 1'000;
             ms < detail->position_ms() + 1'000 && drawn_afresh.shown_window().first_column != detail->shown_window().first_column;
             ++ms)
            drawn_afresh.set_position(ms);
        // The sight is set after the walk, and the real position after that, because the walk left
        // the playhead on whichever millisecond first gave the right window.
        drawn_afresh.set_sight(detail->sight());
        drawn_afresh.set_position(detail->position_ms());
        // Checked before the pixels, so that a different window shows as two numbers and not as
        // two images that do not match.
        QCOMPARE(drawn_afresh.shown_window().first_column, detail->shown_window().first_column);
        QCOMPARE(on_screen(detail), fresh(&drawn_afresh));
        follow(false);
    }

    void tick_selects_the_current_row_when_nothing_is_selected()
    {
        QVERIFY(prepare({QStringLiteral("[00:10.00]a"), QStringLiteral("[00:20.00]b")}, 1));
        QListView *list = test::list_view(window());
        // Leaves the current index on row 1 without a selection. Row 1 is also the line the scan
        // finds at 25 s, so a tick that compared only the current row would see nothing to do.
        list->clearSelection();
        QCOMPARE(list->currentIndex().row(), 1);
        QVERIFY(play_at(25000));
        follow(true);

        window().on_tick();

        QCOMPARE(selected_row(window()), 1);
        QVERIFY(window().song_session().follows());
    }

    void manual_hold_data()
    {
        QTest::addColumn<QStringList>("lines");
        // The row the hold starts on, then the row after the first tick, whether the hold still
        // stands then, the row after the second tick, and the row once the hold is released.
        QTest::addColumn<int>("held");
        QTest::addColumn<int>("first_tick");
        QTest::addColumn<bool>("still_manual");
        QTest::addColumn<int>("second_tick");
        QTest::addColumn<int>("after_timeout");

        // The scan alone would select row 2, 3 and 3 at 25 s.
        QTest::newRow("next line untagged: held until the timeout")
            << QStringList{QStringLiteral("[00:00.00]a"), QStringLiteral("b"), QStringLiteral("[00:20.00]c"),
                           QStringLiteral("[00:50.00]d")}
            << 0 << 0 << true << 0 << 2;
        // Row 1's time, 20 s, is past at 25 s, so the first tick ends the hold but leaves row 0
        // selected; the second scans freely and takes row 3, the last line reached.
        QTest::newRow("next line's time reached: held for that tick only")
            << QStringList{QStringLiteral("[00:00.00]a"), QStringLiteral("[00:20.00]b"), QStringLiteral("[00:50.00]c"),
                           QStringLiteral("[00:10.00]d")}
            << 0 << 0 << false << 3 << 3;
        // Row 2's time is 40 s, so at 25 s the hold on row 1 stands through both ticks, although
        // the scan would take row 3. Only the release lets it go there.
        QTest::newRow("next line's time not reached: held against the scan")
            << QStringList{QStringLiteral("[00:00.00]a"), QStringLiteral("[00:20.00]b"), QStringLiteral("[00:40.00]c"),
                           QStringLiteral("[00:10.00]d")}
            << 1 << 1 << true << 1 << 3;
    }

    void manual_hold()
    {
        QFETCH(QStringList, lines);
        QFETCH(int, held);
        QFETCH(int, first_tick);
        QFETCH(bool, still_manual);
        QFETCH(int, second_tick);
        QFETCH(int, after_timeout);

        // Selects the row below the one to hold, so that move_line(-1) lands on it and starts the
        // hold.
        QVERIFY(prepare(lines, held + 1));
        QVERIFY(play_at(25000));
        window().move_line(-1);
        // After the move and not before it: moving with the follow on would switch the follow off.
        follow(true);
        // A missing hold reads as -1, which no data row expects, so it fails with a number to look
        // at.
        QCOMPARE(window().song_session().held_row().value_or(-1), held);

        window().on_tick();
        QCOMPARE(selected_row(window()), first_tick);
        QCOMPARE(window().song_session().holding(), still_manual);
        // Ended by the position, the timer still runs out on its own.
        QVERIFY(window().song_session().hold_timer().isActive());

        window().on_tick();
        QCOMPARE(selected_row(window()), second_tick);

        // Stands in for the timer running out, so the slot need not wait. Where the position has
        // already ended the hold, this changes nothing in the result.
        window().song_session().release_hold();
        window().on_tick();
        QCOMPARE(selected_row(window()), after_timeout);
        QVERIFY(window().song_session().follows());
        QCOMPARE(test::status_text(window()), follow_on_message);
        // Under 29 s the same lines are reached as at 25 s, since the next times in the data are
        // 40 and 50 s.
        QVERIFY(window().song_session().player().get_time_ms() < 29000);
    }

    void manual_hold_with_the_running_timers()
    {
        QVERIFY(prepare({QStringLiteral("[00:00.00]a"), QStringLiteral("b"), QStringLiteral("[00:20.00]c"),
                         QStringLiteral("[00:50.00]d")},
                        0));
        QVERIFY(play_at(25000));
        QListView *list = test::list_view(window());
        // Notes for each selection change whether the hold was still on at that moment.
        QList<bool> manual_at_change;
        const QMetaObject::Connection watch = connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                                                      [&] { manual_at_change.append(window().song_session().holding()); });
        QElapsedTimer since;
        // Started just before the move, so the time measured covers the whole hold.
        since.start();
        window().move_line(-1); // row 0 stays selected
        follow(true);

        QTRY_COMPARE_WITH_TIMEOUT(selected_row(window()), 2, 6000);
        // The lambda writes into a local list, so it is cut off before later changes could reach
        // it.
        disconnect(watch);
        // The scan would have taken row 2 on its first tick, so the delay comes from the hold
        // alone.
        QVERIFY2(since.elapsed() >= 1800, qPrintable(QString::number(since.elapsed())));
        // Exactly one change, and the hold was over by then: the follow went straight from row 0
        // to row 2.
        QCOMPARE(manual_at_change, QList<bool>{false});
        QVERIFY(window().song_session().follows());
    }

    void tick_does_not_follow_while_paused()
    {
        QVERIFY(prepare({QStringLiteral("[00:10.00]a"), QStringLiteral("[00:20.00]b"), QStringLiteral("c")}, 2));
        QVERIFY(pause_at(30000));
        // At 30 s the scan would choose row 1, so row 2 staying selected below shows that it did
        // not run.
        follow(true);
        QLabel *time_label = label_of(window(), "time_label");
        // The label, the playhead and the slider are put wrong on purpose, so the checks below
        // show that a paused tick writes all three again.
        time_label->setText(QStringLiteral("stale"));
        wave_of(window())->set_ratio(0.0);
        {
            // Without the blocker this would look like the user dragging the slider to 0, and the
            // engine would seek there.
            const QSignalBlocker blocker(slider_of(window()));
            slider_of(window())->setValue(0);
        }

        window().on_tick();

        QCOMPARE(selected_row(window()), 2);
        // 30000 * 1000 / 60000 = 500 on a slider whose full length is 1000.
        QCOMPARE(slider_of(window())->value(), 500);
        QCOMPARE(wave_of(window())->ratio(), 0.5);
        QCOMPARE(time_label->text(), QStringLiteral("00:30.00 / 01:00.00"));
    }

    void slider_moved_by_the_tick_does_not_seek_data()
    {
        QTest::addColumn<bool>("playing");
        QTest::addColumn<qint64>("position");
        QTest::newRow("paused") << false << qint64(30000);
        QTest::newRow("playing") << true << qint64(25000);
    }

    void slider_moved_by_the_tick_does_not_seek()
    {
        QFETCH(bool, playing);
        QFETCH(qint64, position);

        QVERIFY(prepare({QStringLiteral("[00:00.00]a"), QStringLiteral("b"), QStringLiteral("[00:20.00]c")}, 1));
        QVERIFY(playing ? play_at(position) : pause_at(position));
        QSlider *slider = slider_of(window());
        {
            // The slider is put at 0 without a signal, so the tick has a real distance to move it
            // and a signal let through would be seen.
            const QSignalBlocker blocker(slider);
            slider->setValue(0);
        }
        // Manual mode ends on a slider move by the user, so it shows a seek.
        window().move_line(-1);
        // The hold was started by the move above, with the follow still off; the other way round
        // the move would have switched the follow off.
        follow(true);
        QSignalSpy moved(slider, &QSlider::valueChanged);

        window().on_tick();

        // 25000 * 1000 / 60000 is 416 after the division drops the fraction. The 40 steps allowed
        // above it are 2.4 s of further playing.
        const int expected = static_cast<int>(position * 1000 / 60000);
        QVERIFY2(slider->value() >= expected && slider->value() <= expected + 40, qPrintable(QString::number(slider->value())));
        // The slider has moved, yet valueChanged was not sent, which is what keeps the tick from
        // seeking.
        QCOMPARE(moved.count(), 0);
        QVERIFY(window().song_session().holding());
        QCOMPARE(selected_row(window()), 0);
        // Only a paused engine can be held to an exact position.
        if (!playing)
            QCOMPARE(test::reported_ms(window()), position);
    }

    void tick_scrolls_only_when_it_selects_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("scrolls");
        QTest::newRow("target already selected") << 150 << false;
        QTest::newRow("target selected by the tick") << 0 << true;
    }

    void tick_scrolls_only_when_it_selects()
    {
        QFETCH(int, row);
        QFETCH(bool, scrolls);

        // Only row 150 of the 300 has a time, so it is the scan's one possible answer, and it lies
        // far below the first screen.
        QStringList lines;
        for (int i = 0; i < 300; ++i)
            lines.append(i == 150 ? QStringLiteral("[00:10.00]target") : QStringLiteral("plain %1").arg(i));
        QVERIFY(prepare(lines, row));
        QListView *list = test::list_view(window());
        // Selecting row 150 in prepare may have scrolled the list, so both cases start from the
        // top.
        list->scrollToTop();
        QVERIFY(play_at(25000));
        follow(true);

        window().on_tick();

        QCOMPARE(selected_row(window()), 150);
        if (scrolls) {
            const QRect centred = list->visualRect(list->model()->index(150, 0));
            QVERIFY2(std::abs(centred.center().y() - list->viewport()->height() / 2) <= centred.height(),
                     qPrintable(QString::number(centred.center().y())));
        } else {
            // The selected line is out of sight and the list stays at the top: a user who scrolled
            // away is not pulled back by every tick.
            QCOMPARE(list->verticalScrollBar()->value(), 0);
        }
    }

    void follow_off_rule_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("click on another row") << QStringLiteral("click");
        QTest::newRow("the list's own key") << QStringLiteral("key");
        QTest::newRow("selection cleared") << QStringLiteral("clear");
        QTest::newRow("stamp") << QStringLiteral("stamp");
        QTest::newRow("interlude stamp") << QStringLiteral("interlude");
        QTest::newRow("move") << QStringLiteral("move");
    }

    void follow_off_rule()
    {
        QFETCH(QString, how);
        QVERIFY(prepare({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")}, 1));
        // Paused, the ticks do not move the selection, so the changes seen below come from the
        // action under test.
        QVERIFY(pause_at(0));
        follow(true);
        QListView *list = test::list_view(window());
        QLabel *label = label_of(window(), "follow_status_label");
        QCOMPARE(label->text(), QStringLiteral("【自動追従: ON】"));
        QVERIFY(label->styleSheet().contains(QStringLiteral("color: lime")));

        // Makes one change of selection in the way the data row names. Only the click and the key
        // use to_row; the others act from the row that is selected.
        const auto change = [&](int to_row) {
            if (how == QStringLiteral("click")) {
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(to_row, 0)).center());
            } else if (how == QStringLiteral("key")) {
                list->setFocus();
                // Home and End reach only the first and the last row, which is why the calls below
                // pass 0 and 3 of the four lines.
                QTest::keyClick(list, to_row == 0 ? Qt::Key_Home : Qt::Key_End);
            } else if (how == QStringLiteral("clear")) {
                list->clearSelection();
            } else if (how == QStringLiteral("stamp")) {
                window().stamp_time();
            } else if (how == QStringLiteral("interlude")) {
                window().stamp_blank();
            } else {
                window().move_line(+1);
            }
        };

        change(3);

        QVERIFY(!window().song_session().follows());
        QCOMPARE(test::status_text(window()), follow_off_by_selection);
        QCOMPARE(label->text(), QStringLiteral("【自動追従: OFF】"));
        QVERIFY(label->styleSheet().contains(QStringLiteral("color: orange")));
        // The setting is stored along with the switch, so OFF by a manual selection is kept just
        // like OFF by the toggle.
        QCOMPARE(follow_setting(), QStringLiteral("false"));

        // With the follow already OFF a change says nothing.
        window().statusBar()->clearMessage();
        change(0);
        QVERIFY(!window().song_session().follows());
        QCOMPARE(test::status_text(window()), QString());
    }

    void toggle()
    {
        // prepare leaves the follow off, so the first toggle below switches it on and the second
        // off.
        QVERIFY(prepare({QStringLiteral("a")}, 0));
        QLabel *label = label_of(window(), "follow_status_label");

        window().toggle_auto_follow();
        QVERIFY(window().song_session().follows());
        QCOMPARE(test::status_text(window()), follow_on_message);
        QCOMPARE(label->text(), QStringLiteral("【自動追従: ON】"));
        QVERIFY(label->styleSheet().contains(QStringLiteral("color: lime")));
        QCOMPARE(follow_setting(), QStringLiteral("true"));

        window().toggle_auto_follow();
        QVERIFY(!window().song_session().follows());
        QCOMPARE(test::status_text(window()), follow_off_message);
        QCOMPARE(label->text(), QStringLiteral("【自動追従: OFF】"));
        QVERIFY(label->styleSheet().contains(QStringLiteral("color: orange")));
        QCOMPARE(follow_setting(), QStringLiteral("false"));
        // Toggling on and off again leaves the selected row alone.
        QCOMPARE(selected_row(window()), 0);
    }

    void empty_picture_stops_nothing_but_the_picture()
    {
        QLabel *time_label = label_of(window(), "time_label");
        QVERIFY(pause_at(10000));
        // No tick is run by hand here: the label is brought up to date by the window's own timer.
        QTRY_COMPARE_WITH_TIMEOUT(time_label->text(), QStringLiteral("00:10.00 / 01:00.00"), 5000);

        (void)window().song_session().take_picture(song); // not a picture: held, but empty
        // The optional is filled although what it holds is empty, so a tick that asks only whether
        // there is a picture goes on to draw with it.
        QVERIFY(window().song_session().picture().has_value());
        QVERIFY(prepare({QStringLiteral("[00:00.00]a"), QStringLiteral("[00:20.00]b"), QStringLiteral("[00:50.00]c")}, 0));
        QVERIFY(play_at(25000));
        follow(true);
        {
            const QSignalBlocker blocker(slider_of(window()));
            slider_of(window())->setValue(0);
        }

        window().on_tick();

        QCOMPARE(selected_row(window()), 1);
        // 25000 of 60000 ms is 0.4166, so 416 on the slider and 0.416 on the waveform are the
        // lowest values possible; playing on can only raise them.
        QVERIFY(slider_of(window())->value() >= 416);
        QVERIFY(wave_of(window())->ratio() >= 0.416);
        QVERIFY(time_label->text().startsWith(QStringLiteral("00:2")));
        QVERIFY(time_label->text().endsWith(QStringLiteral(" / 01:00.00")));
    }

    void tick_runs_while_the_picture_is_drawn()
    {
        // A window of its own, because the shared one has long had its song and picture.
        auto [dialogs, fresh] = test::make_window();
        QLabel *time_label = label_of(*fresh, "time_label");
        QSlider *slider = slider_of(*fresh);
        QVERIFY(test::load_lines(dialogs, *fresh, {QStringLiteral("[00:10.00]a"), QStringLiteral("[00:20.00]b")}));
        // A single toggle, so the check below also shows that a new window starts with the follow
        // off.
        fresh->toggle_auto_follow();
        QVERIFY(fresh->song_session().follows());

        // No file at all.
        fresh->on_tick();
        QCOMPARE(time_label->text(), QStringLiteral("00:00 / 00:00"));

        // A playing file whose picture is still on its way.
        dialogs->file_answers.enqueue(song);
        fresh->open_audio();
        AudioPlayer &engine = fresh->song_session().player();
        // From here to the tick the waits must not run the event loop: the finished picture
        // arrives as a queued signal, and handling it would end the state under test.
        QVERIFY(poll_without_events([&] { return engine.get_duration_ms() > 0 && test::song_stands_paused(*fresh); },
                                    10000));
        engine.set_time_ms(30000);
        QVERIFY(poll_without_events([&] { return test::reported_ms(*fresh) == 30000; }, 10000));
        engine.play_pause();
        QVERIFY(poll_without_events([&] { return engine.is_playing(); }, 10000));
        // Confirms that the picture is still missing, without which the playhead check below would
        // mean nothing.
        QVERIFY(!fresh->song_session().picture().has_value());

        fresh->on_tick();

        // The slider, the time and the follow run; only the playhead waits.
        // libVLC's first report after the resume may sit a few ms before the
        // paused position (29 993 ms seen for 30 000).
        QVERIFY2(slider->value() >= 495, qPrintable(QString::number(slider->value())));
        QVERIFY(time_label->text().endsWith(QStringLiteral(" / 01:00.00")));
        // Row 1 is reached at 20 s, so a few ms short of 30 s make no difference.
        QCOMPARE(selected_row(*fresh), 1);
        QVERIFY(fresh->song_session().follows());
        // The playhead is still at its starting place, while the slider has already moved.
        QCOMPARE(wave_of(*fresh)->ratio(), 0.0);

        // Once the picture is there the playhead moves too.
        QTRY_VERIFY_WITH_TIMEOUT(fresh->song_session().picture().has_value(), 20000);
        // The waveform may move only with the picture there. The position is near 30 s or later,
        // hence the same small allowance as for the slider.
        fresh->on_tick();
        QVERIFY(wave_of(*fresh)->ratio() >= 0.495);
    }

    // A file that is no song leaves the window without one: the tick idles.
    void tick_idle_without_a_length()
    {
        auto [dialogs, fresh] = test::make_window();
        const QString not_audio = dir.filePath(QStringLiteral("not audio.wav"));
        {
            // The scope closes the file, so its text is on the disk before the window opens it.
            QFile file(not_audio);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("this is no sound at all\n");
        }
        dialogs->file_answers.enqueue(not_audio);
        fresh->open_audio();
        // The status text marks the end of the failed load; checked earlier, the window would have
        // no song simply because loading was still going on.
        QTRY_COMPARE_WITH_TIMEOUT(test::status_text(*fresh),
                                  QStringLiteral("音声ファイルを読めません: not audio.wav（音声として読み取れない形式です）"),
                                  20000);
        QVERIFY(!fresh->song_session().path());
        QVERIFY(!fresh->song_session().picture().has_value());
        // The engine may report 0 or a negative length when it has no song, so both are accepted.
        QVERIFY(fresh->song_session().player().get_duration_ms() <= 0);

        fresh->on_tick();

        QCOMPARE(label_of(*fresh, "time_label")->text(), QStringLiteral("00:00 / 00:00"));
        QCOMPARE(slider_of(*fresh)->value(), 0);
        QCOMPARE(wave_of(*fresh)->ratio(), 0.0);
    }

    void position_beyond_the_length()
    {
        // A VBR MP3 without a frame index: its length is estimated from the
        // loud first frames, so it plays on well past that length.
        const QString vbr = dir.filePath(QStringLiteral("vbr.mp3"));
        // Three seconds of loud noise and then 20 s of silence, about 23 s in all. The noise takes
        // far more bytes a second than the silence, so a length estimated from the start comes out
        // much too short.
        test::run_ffmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                          QStringLiteral("anoisesrc=d=3:a=0.8:r=44100"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                          QStringLiteral("-i"), QStringLiteral("anullsrc=r=44100:cl=mono"), QStringLiteral("-filter_complex"),
                          QStringLiteral("[1]atrim=0:20[s];[0][s]concat=n=2:v=0:a=1"), QStringLiteral("-ac"),
                          QStringLiteral("1"), QStringLiteral("-c:a"), QStringLiteral("libmp3lame"), QStringLiteral("-q:a"),
                          QStringLiteral("0"), QStringLiteral("-write_xing"), QStringLiteral("0"), vbr});
        auto [dialogs, fresh] = test::make_window();
        QVERIFY(test::open_song(dialogs, *fresh, vbr));
        const qint64 length = fresh->song_session().player().get_duration_ms();
        // Makes sure the estimate really fell below 12 s, or the seek would not go beyond the
        // length.
        QVERIFY2(length < 12000, qPrintable(QString::number(length)));
        // Past the reported length but well inside the 23 s of sound, so the engine can stand
        // there.
        QVERIFY(test::seek_paused(*fresh, 12000));

        fresh->on_tick();

        // Slider and playhead stop at their ends, 1000 and 1.0, while the label goes on showing
        // the true position, 12 s, beside the shorter length.
        QCOMPARE(slider_of(*fresh)->value(), 1000);
        QCOMPARE(wave_of(*fresh)->ratio(), 1.0);
        QCOMPARE(label_of(*fresh, "time_label")->text(), QStringLiteral("00:12.00 / ") + format_time(length));
    }
};

// Needs the main with a full widget application, as real windows are shown, painted and clicked.
QTEST_MAIN(TestTickFollow)
#include "test_tick_follow.moc"

// The detail view's layout: where the window stands around the playhead, the
// columns' peaks, the zoom ladder and its limits, the marks with their labels
// and word ticks, the time labels, hit tests and the time a drag ends at.

#include "waveform/detail_view_layout.h"

#include <QtTest>

#include <cmath>
#include <vector>

using namespace tavrinel;

// Checks the detail view's layout functions on plain numbers, with no widget. detail_window turns
// playhead, span, width and song length into a first column and a time axis; the functions for
// peaks, marks, ticks and labels then work from that window or from an axis alone. Most tests are
// tables whose expected values can be worked out by hand from milliseconds per column. Times are
// whole milliseconds, while a column need not be, and many rows sit right where rounding or an
// edge tips the result.
Q_DECLARE_METATYPE(std::optional<MovedMarker>)

class TstDetailViewLayout : public QObject
{
    Q_OBJECT

private slots:
    // The start is the playhead less a third of the span, taken down to a whole column, then held
    // between 0 and the last start that still shows the song's end.
    void window_keeps_the_playhead_a_third_in_and_clamps_data()
    {
        QTest::addColumn<qint64>("playhead");
        QTest::addColumn<qint64>("span");
        QTest::addColumn<int>("width");
        QTest::addColumn<qint64>("song");
        // Counted from the song's start, not the window's. start_ms is the same place in
        // milliseconds: column 9'733 at 10 ms is 97'330.
        QTest::addColumn<qint64>("first_column");
        QTest::addColumn<qint64>("start_ms");

        // 8 s over 800 px: 10 ms a column.
        QTest::newRow("at the song's start the window starts there") << qint64{0} << qint64{8'000} << 800
                                                                      << qint64{300'000} << qint64{0} << qint64{0};
        // A third of 8 s is 2'667 ms, so the start would be -667 and is held at 0.
        QTest::newRow("before a third of the span it still starts at 0")
            << qint64{2'000} << qint64{8'000} << 800 << qint64{300'000} << qint64{0} << qint64{0};
        // 100'000 less 2'666.7 is 97'333.3, which falls in column 9'733.
        QTest::newRow("in the middle the playhead stands a third in")
            << qint64{100'000} << qint64{8'000} << 800 << qint64{300'000} << qint64{9'733} << qint64{97'330};
        QTest::newRow("a start between columns takes the column it falls in")
            << qint64{100'005} << qint64{8'000} << 800 << qint64{300'000} << qint64{9'733} << qint64{97'330};
        // The third would put the start at 296'333 and show time past the song; 300'000 - 8'000
        // holds it at 292'000.
        QTest::newRow("near the end the window ends at the song's end")
            << qint64{299'000} << qint64{8'000} << 800 << qint64{300'000} << qint64{29'200} << qint64{292'000};
        // 300'005 ms needs 30'001 columns, the last one half filled. Less the 800 in view that
        // leaves 29'201, one more than for a song of exactly 300 s.
        QTest::newRow("a song end between columns: the last column holds it")
            << qint64{299'000} << qint64{8'000} << 800 << qint64{300'005} << qint64{29'201} << qint64{292'010};
        // The song's end less the span is below 0 here, so the limit at 0 has to win over the
        // limit at the end.
        QTest::newRow("a song shorter than the span starts at 0")
            << qint64{4'000} << qint64{8'000} << 800 << qint64{5'000} << qint64{0} << qint64{0};
        // 60 s over 1000 px: 60 ms a column.
        QTest::newRow("widest zoom in the middle") << qint64{120'000} << qint64{60'000} << 1000 << qint64{300'000}
                                                   << qint64{1'666} << qint64{99'960};
        // 8 s over 837 px: a column is not a whole number of milliseconds.
        QTest::newRow("uneven columns round the start to the millisecond")
            << qint64{50'000} << qint64{8'000} << 837 << qint64{300'000} << qint64{4'952} << qint64{47'331};
    }
    void window_keeps_the_playhead_a_third_in_and_clamps()
    {
        QFETCH(qint64, playhead);
        QFETCH(qint64, span);
        QFETCH(int, width);
        QFETCH(qint64, song);
        QFETCH(qint64, first_column);
        QFETCH(qint64, start_ms);

        const DetailWindow window = detail_window(playhead, span, width, song);
        QCOMPARE(window.first_column, first_column);
        QCOMPARE(window.axis.start_ms, start_ms);
        QCOMPARE(window.axis.span_ms, span);
        QCOMPARE(window.axis.width, width);
        // The playhead is always in view, and the song's end never lies left of the last column.
        QVERIFY(window.axis.column_of(std::min(playhead, song)).has_value());
        QVERIFY(window.axis.start_ms + span >= std::min(song, span) - 1);
    }

    // A time kept in sight (a mark being nudged while paused) leaves the
    // window where it is while it lies clear of the edges, and is put where
    // the playhead goes once it nears or leaves them.
    void window_keeps_a_time_in_sight_data()
    {
        QTest::addColumn<qint64>("current_playhead"); // where the current window was placed
        QTest::addColumn<int>("current_width");
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<bool>("kept");
        // 8 s over 800 px, 300 s of song: the current window shows 97.33 s to 105.33 s.
        QTest::newRow("a mark in the middle: the window stays") << qint64{100'000} << 800 << qint64{101'000} << true;
        QTest::newRow("nudged 10 ms: the window stays") << qint64{100'000} << 800 << qint64{100'010} << true;
        // 98'130 is 80 columns in from the window's start and keeps it, while 98'000 in the next
        // row is 67 columns in and does not.
        QTest::newRow("just clear of the left margin") << qint64{100'000} << 800 << qint64{98'130} << true;
        QTest::newRow("inside the left margin: placed afresh") << qint64{100'000} << 800 << qint64{98'000} << false;
        // The window ends at 105'330, so this mark is in view but only 73 columns from the edge.
        QTest::newRow("inside the right margin: placed afresh") << qint64{100'000} << 800 << qint64{104'600} << false;
        QTest::newRow("far away: placed afresh") << qint64{100'000} << 800 << qint64{20'000} << false;
        // A window 600 px wide has 13.3 ms columns. It cannot serve a view of 800 px even though
        // the mark is well inside it.
        QTest::newRow("another width: placed afresh") << qint64{100'000} << 600 << qint64{101'000} << false;
        // The mark is only 10 columns from the edge, but placing the window afresh gives column 0
        // again, so the result equals the current window either way.
        QTest::newRow("at the song's start, where the window cannot go further")
            << qint64{0} << 800 << qint64{100} << true;
    }
    void window_keeps_a_time_in_sight()
    {
        QFETCH(qint64, current_playhead);
        QFETCH(int, current_width);
        QFETCH(qint64, ms);
        QFETCH(bool, kept);
        const DetailWindow current = detail_window(current_playhead, 8'000, current_width, 300'000);
        // Asked for 800 px in each row; current_width only shapes the window passed in as the
        // current one.
        const DetailWindow placed = window_keeping_in_sight(current, ms, 8'000, 800, 300'000);
        // A window that is not kept must equal the one made for a playhead at ms, so a nudged mark
        // lands a third in.
        QCOMPARE(placed, kept ? current : detail_window(ms, 8'000, 800, 300'000));
        QVERIFY(placed.axis.column_of(ms).has_value());
    }

    void window_moves_with_the_playhead_one_column_at_a_time()
    {
        // Within a column's time the window stays, so a tick that moves
        // nothing visible leaves it equal.
        const DetailWindow at = detail_window(100'010, 8'000, 800, 300'000);
        // 100'016 less 2'666.67 is 97'349.33, still in column 9'734. With the third cut to 2'666
        // it would be 97'350 and a column further, so the third must not be rounded to a
        // millisecond before the column is taken.
        QCOMPARE(detail_window(100'016, 8'000, 800, 300'000), at);
        // One millisecond more gives 97'350.33, which is in column 9'735.
        const DetailWindow next = detail_window(100'017, 8'000, 800, 300'000);
        QCOMPARE(next.first_column, at.first_column + 1);
    }

    void columns_take_the_extremes_of_their_samples()
    {
        // 1 s at 8000 Hz: silence, then a 0.5 burst from 250 to 500 ms, a
        // full-scale negative spike at 750 ms.
        constexpr int rate = 8'000;
        std::vector<float> samples(rate, 0.0f);
        // The sign changes from sample to sample, so each column within the burst has both a high
        // of 0.5 and a low of -0.5.
        for (int i = rate / 4; i < rate / 2; ++i)
            samples[static_cast<std::size_t>(i)] = (i % 2 == 0) ? 0.5f : -0.5f;
        samples[static_cast<std::size_t>(rate * 3 / 4)] = -1.0f;
        const PeakData peaks = PeakData::from_samples(samples, rate);

        // 2 s over 100 px: 20 ms a column, from the song's start; half the view lies past the end.
        const DetailWindow window = detail_window(0, 2'000, 100, 1'000);
        std::vector<PeakRange> extents;
        column_extents(peaks, window, extents);
        // One entry for each column of the view, though the song fills only the first 50.
        QCOMPARE(extents.size(), std::size_t{100});
        QCOMPARE(extents[0].high, 0.0f); // silence
        QCOMPARE(extents[0].low, 0.0f);
        QVERIFY(std::abs(extents[14].high - 0.5f) < 0.02f); // 280..300 ms, within the burst
        QVERIFY(std::abs(extents[14].low + 0.5f) < 0.02f);
        QCOMPARE(extents[37].low, -1.0f); // 740..760 ms holds the spike
        // Column 80 starts at 1'600 ms, past the 1 s of samples. Such columns must read as
        // silence.
        QCOMPARE(extents[80].high, 0.0f); // past the song
        QCOMPARE(extents[80].low, 0.0f);
        // The burst shows in no column that lies wholly before it or after it.
        QCOMPARE(extents[11].high, 0.0f);
        // Column 26 is 520..540 ms, clear of the burst's end at 500; column 11 is 220..240 ms,
        // clear of its start at 250. Column 12 would hold the first samples of the burst.
        QCOMPARE(extents[26].high, 0.0f);
    }

    // A positive step zooms in, to a shorter span, and a negative one zooms out.
    void zoom_moves_along_the_ladder_within_limits_data()
    {
        QTest::addColumn<qint64>("span");
        QTest::addColumn<int>("steps");
        QTest::addColumn<qint64>("expected");

        QTest::newRow("one step in from the default") << qint64{8'000} << 1 << qint64{6'000};
        QTest::newRow("one step out from the default") << qint64{8'000} << -1 << qint64{12'000};
        QTest::newRow("no step keeps the span") << qint64{8'000} << 0 << qint64{8'000};
        QTest::newRow("three steps in") << qint64{8'000} << 3 << qint64{3'000};
        // 2'000 is one rung below 3'000; the other four steps change nothing.
        QTest::newRow("in past the closest stops at 2 s") << qint64{3'000} << 5 << qint64{2'000};
        QTest::newRow("out past the widest stops at 60 s") << qint64{45'000} << -4 << qint64{60'000};
        // A span that is not a rung moves to its nearest rung in the direction asked for, so this
        // one step goes to 8'000 and not on to 6'000.
        QTest::newRow("between rungs a step in takes the lower") << qint64{10'000} << 1 << qint64{8'000};
        QTest::newRow("between rungs a step out takes the upper") << qint64{10'000} << -1 << qint64{12'000};
        // 500 becomes 2'000 before the step is taken, and one rung out from there is 3'000. In the
        // same way 600'000 becomes 60'000 and steps in to 45'000.
        QTest::newRow("a span below the limit is raised first") << qint64{500} << -1 << qint64{3'000};
        QTest::newRow("a span above the limit is lowered first") << qint64{600'000} << 1 << qint64{45'000};
    }
    void zoom_moves_along_the_ladder_within_limits()
    {
        QFETCH(qint64, span);
        QFETCH(int, steps);
        QFETCH(qint64, expected);
        QCOMPARE(span_after_zoom(span, steps), expected);
    }

    // The labels and word times come from the document (its own tests); the
    // layout puts the marks in time order.
    void marks_are_put_in_time_order()
    {
        // The rows have gaps, as lines without a mark are left out, and rows 0 and 3 share a time.
        // The word times come unsorted too, with the earliest one last.
        const DetailMarks marks = marks_in_time_order(
            {{0, 10'000, QStringLiteral("夜明けの 歌が")}, {2, 5'500, QStringLiteral("an early line th")},
             {3, 10'000, QStringLiteral("same time, later")}, {5, 4'000, QStringLiteral("earliest")}},
            {10'000, 10'840, 12'900, 20'000, 21'000, 4'000});
        // For equal times the order given is kept: row 0 stays before row 3.
        const std::vector<DetailMarker> expected_markers{
            {5, 4'000, QStringLiteral("earliest")},
            {2, 5'500, QStringLiteral("an early line th")},
            {0, 10'000, QStringLiteral("夜明けの 歌が")},
            {3, 10'000, QStringLiteral("same time, later")},
        };
        QCOMPARE(marks.markers, expected_markers);
        const std::vector<qint64> expected_words{4'000, 10'000, 10'840, 12'900, 20'000, 21'000};
        QCOMPARE(marks.word_times, expected_words);
    }

    // At 10 ms a column x is (ms - 10'000) / 10. A label's room runs to the next mark on a later
    // column, or to the view's right edge at 1000.
    void marks_in_view_with_their_label_room_data()
    {
        // A line's row, whereas selected_index is a position in the list of placed marks.
        QTest::addColumn<std::optional<int>>("selected");
        QTest::addColumn<std::optional<MovedMarker>>("moved");
        QTest::addColumn<QList<int>>("rows");
        QTest::addColumn<QList<int>>("xs");
        QTest::addColumn<QList<int>>("rooms");
        QTest::addColumn<int>("selected_index"); // -1: none

        // View 10..20 s over 1000 px; marks at 9, 11, 12.5, 12.5, 19.99, 21 s.
        QTest::newRow("only the marks within the view") << std::optional<int>() << std::optional<MovedMarker>()
                                                        << QList<int>{1, 2, 3, 4} << QList<int>{100, 250, 250, 999}
                                                        << QList<int>{150, 749, 749, 1} << -1;
        // Rows 2 and 3 share column 250, so neither limits the other's room: both get 999 - 250 =
        // 749. Row 0 is out of view, which puts row 2 at index 1.
        QTest::newRow("the selected mark is flagged")
            << std::optional<int>(2) << std::optional<MovedMarker>() << QList<int>{1, 2, 3, 4}
            << QList<int>{100, 250, 250, 999} << QList<int>{150, 749, 749, 1} << 1;
        // Row 1 moves to column 500 and behind rows 2 and 3, whose room shrinks to 250. The rooms
        // must be worked out after the drag is applied and the order renewed.
        QTest::newRow("a dragged mark shows where it is dragged, in order")
            << std::optional<int>() << std::optional<MovedMarker>(MovedMarker{1, 15'000}) << QList<int>{2, 3, 1, 4}
            << QList<int>{250, 250, 500, 999} << QList<int>{250, 250, 499, 1} << -1;
        // Row 0 lies at 9 s, outside the view, so marks may be dropped only once the dragged time
        // has replaced the stored one.
        QTest::newRow("a mark dragged in from outside the view appears")
            << std::optional<int>() << std::optional<MovedMarker>(MovedMarker{0, 10'000}) << QList<int>{0, 1, 2, 3, 4}
            << QList<int>{0, 100, 250, 250, 999} << QList<int>{100, 150, 749, 749, 1} << -1;
        QTest::newRow("a drafted mark dragged stays drafted")
            << std::optional<int>() << std::optional<MovedMarker>(MovedMarker{4, 15'000}) << QList<int>{1, 2, 3, 4}
            << QList<int>{100, 250, 250, 500} << QList<int>{150, 250, 250, 500} << -1;
        // With row 4 gone there is no mark to the right of column 250, so the room runs to the
        // edge: 1000 - 250 = 750.
        QTest::newRow("a mark dragged out of the view goes")
            << std::optional<int>() << std::optional<MovedMarker>(MovedMarker{4, 25'000}) << QList<int>{1, 2, 3}
            << QList<int>{100, 250, 250} << QList<int>{150, 750, 750} << -1;
    }
    void marks_in_view_with_their_label_room()
    {
        QFETCH(std::optional<int>, selected);
        QFETCH(std::optional<MovedMarker>, moved);
        QFETCH(QList<int>, rows);
        QFETCH(QList<int>, xs);
        QFETCH(QList<int>, rooms);
        QFETCH(int, selected_index);

        // Lines 2 and 4 hold drafted stamps: their marks say so wherever they are drawn.
        const std::vector<DetailMarker> markers{
            {0, 9'000, QStringLiteral("a")},         {1, 11'000, QStringLiteral("b")},
            {2, 12'500, QStringLiteral("c"), true}, {3, 12'500, QStringLiteral("d")},
            {4, 19'990, QStringLiteral("e"), true}, {5, 21'000, QStringLiteral("f")},
        };
        const TimeAxis axis{10'000, 10'000, 1000};
        const std::vector<PlacedMarker> placed = place_markers(markers, axis, selected, moved);
        QList<int> got_rows, got_xs, got_rooms;
        int got_selected = -1;
        for (std::size_t i = 0; i < placed.size(); ++i) {
            got_rows.append(placed[i].row);
            got_xs.append(placed[i].x);
            got_rooms.append(placed[i].label_room);
            if (placed[i].selected)
                got_selected = static_cast<int>(i);
            // Only the dragged row counts as moving; with no drag no mark does.
            QCOMPARE(placed[i].moving, moved && moved->row == placed[i].row);
            // Drafting belongs to the line, so a drag must carry it along.
            QCOMPARE(placed[i].drafted, placed[i].row == 2 || placed[i].row == 4);
        }
        QCOMPARE(got_rows, rows);
        QCOMPARE(got_xs, xs);
        QCOMPARE(got_rooms, rooms);
        QCOMPARE(got_selected, selected_index);
    }

    // The window's start is its first column's, rounded to the millisecond;
    // a mark (and a tick) must still stand in the waveform's column of its
    // time, the same column of the song at every step of the playhead, so
    // that the marks scroll with the waveform column by column.
    void marks_stand_in_the_waveforms_column_of_their_time_data()
    {
        QTest::addColumn<qint64>("span");
        QTest::addColumn<int>("width");
        QTest::addColumn<qint64>("mark");

        QTest::newRow("8 s over 1999 px") << qint64(8'000) << 1999 << qint64(31'337);
        QTest::newRow("8 s over 2013 px, a mark every 10 ms") << qint64(8'000) << 2013 << qint64(30'010);
        QTest::newRow("3 s over 1366 px, more than a column a millisecond") << qint64(3'000) << 1366 << qint64(30'001);
        QTest::newRow("60 s over 640 px") << qint64(60'000) << 640 << qint64(40'123);
    }
    void marks_stand_in_the_waveforms_column_of_their_time()
    {
        QFETCH(qint64, span);
        QFETCH(int, width);
        QFETCH(qint64, mark);

        // Counts the steps where the window's rounded axis gives another column than the placed
        // mark. It shows that the chosen widths do reach the case under test.
        int rounded = 0;
        // Marks a millisecond apart: some lie where the rounded start tips their column.
        for (qint64 ms = mark; ms < mark + 40; ++ms) {
            const std::vector<DetailMarker> markers{{0, ms, QStringLiteral("a")}};
            const std::vector<qint64> times{ms};
            std::optional<qint64> song_column;
            // The mark travels from about five sixths across the view to its left edge. Steps of 7
            // ms stop at many different offsets within a column.
            for (qint64 playhead = ms - span / 2; playhead <= ms + span / 3; playhead += 7) {
                const DetailWindow window = detail_window(playhead, span, width, 600'000);
                const std::vector<PlacedMarker> placed = place_markers(markers, window, std::nullopt);
                // At the edge the mark can be out of view, and then there is no column to compare.
                // The check on song_column after the loop makes sure that not all steps were
                // skipped.
                if (placed.empty())
                    continue;
                // The waveform's column whose samples hold the mark's time.
                const qint64 sample = ms * 48'000 / 1'000;
                const int column = placed.front().x;
                // The column's first sample lies at or before the mark and the next column's lies
                // after it, so exactly one column can pass.
                QVERIFY(column_first_sample(window, column, 48'000) <= sample);
                QVERIFY(column_first_sample(window, column + 1, 48'000) > sample);
                // Ticks must use the same rule as the marks, or a word tick could stand one pixel
                // beside the mark of the same time.
                QCOMPARE(word_tick_columns(times, window), std::vector<int>{column});
                if (!song_column)
                    song_column = window.first_column + column;
                // first_column + x is the column counted from the song's start. It must not change
                // as the window scrolls, or the mark would jitter against the waveform.
                QCOMPARE(window.first_column + column, *song_column);
                rounded += window.axis.column_of(ms) != column;
            }
            QVERIFY(song_column);
        }
        // The window's own axis would have put the mark a column off somewhere.
        QVERIFY(rounded > 0);
    }

    void word_ticks_take_each_column_once()
    {
        const std::vector<qint64> words{9'990, 10'000, 10'004, 10'010, 15'000, 20'000, 20'010};
        const TimeAxis axis{10'000, 10'000, 1000}; // 10 ms a column
        // 10'000 and 10'004 share column 0 and give one tick. 20'000 is the axis's end and takes
        // the last column, 999, while 9'990 and 20'010 lie outside and give none.
        QCOMPARE(word_tick_columns(words, axis), (std::vector<int>{0, 1, 500, 999}));
    }

    // The step is chosen by the room between labels: 300 px for 8 s leaves 37.5 px a second, too
    // tight, so it takes 2 s at 75 px. 60 s over 400 px gives 33 px for 5 s and so takes 10 s at
    // 67 px.
    void time_labels_follow_the_zoom_data()
    {
        QTest::addColumn<qint64>("start");
        QTest::addColumn<qint64>("span");
        QTest::addColumn<int>("width");
        QTest::addColumn<qint64>("song");
        QTest::addColumn<qint64>("step");
        QTest::addColumn<QStringList>("texts");

        // Labels stand on multiples of the step, not on the window's start: from 59'500 the first
        // one is at 60'000.
        QTest::newRow("2 s: every second") << qint64{59'500} << qint64{2'000} << 800 << qint64{300'000}
                                           << qint64{1'000} << QStringList{QStringLiteral("1:00"), QStringLiteral("1:01")};
        // 8'000 is the axis's very end and still gets its label, in the last column.
        QTest::newRow("8 s at 800 px: every second") << qint64{0} << qint64{8'000} << 800 << qint64{300'000}
                                                     << qint64{1'000}
                                                     << QStringList{QStringLiteral("0:00"), QStringLiteral("0:01"), QStringLiteral("0:02"), QStringLiteral("0:03"),
                                                                    QStringLiteral("0:04"), QStringLiteral("0:05"), QStringLiteral("0:06"), QStringLiteral("0:07"),
                                                                    QStringLiteral("0:08")};
        QTest::newRow("8 s at 300 px: every 2 s") << qint64{1'000} << qint64{8'000} << 300 << qint64{300'000}
                                                  << qint64{2'000}
                                                  << QStringList{QStringLiteral("0:02"), QStringLiteral("0:04"), QStringLiteral("0:06"), QStringLiteral("0:08")};
        // The window runs on to 650'000 but the song ends at 605'000. A label at the end itself is
        // kept, and 10:10 is left out.
        QTest::newRow("60 s at 1000 px: every 5 s, none past the song")
            << qint64{590'000} << qint64{60'000} << 1000 << qint64{605'000} << qint64{5'000}
            << QStringList{QStringLiteral("9:50"), QStringLiteral("9:55"), QStringLiteral("10:00"), QStringLiteral("10:05")};
        QTest::newRow("60 s at 400 px: every 10 s") << qint64{0} << qint64{60'000} << 400 << qint64{300'000}
                                                    << qint64{10'000}
                                                    << QStringList{QStringLiteral("0:00"), QStringLiteral("0:10"), QStringLiteral("0:20"), QStringLiteral("0:30"),
                                                                   QStringLiteral("0:40"), QStringLiteral("0:50"), QStringLiteral("1:00")};
    }
    void time_labels_follow_the_zoom()
    {
        QFETCH(qint64, start);
        QFETCH(qint64, span);
        QFETCH(int, width);
        QFETCH(qint64, song);
        QFETCH(qint64, step);
        QFETCH(QStringList, texts);

        const TimeAxis axis{start, span, width};
        QCOMPARE(label_step_ms(axis), step);
        const std::vector<TimeLabel> labels = time_labels(axis, song);
        QStringList got;
        for (const TimeLabel &label : labels) {
            got.append(label.text);
            QCOMPARE(label.x, axis.column_of(label.ms).value());
            QCOMPARE(label.ms % step, qint64{0});
        }
        QCOMPARE(got, texts);
    }

    // The distance is measured from a column's centre, so 96.5 is 4 px from the mark at 100 and
    // hits, and 95.9 is 4.6 px away and misses.
    void hit_test_finds_the_nearest_mark_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<int>("expected"); // index, -1 for none

        // Marks drawn on columns 100, 106 (selected) and 300; a column's centre is x + 0.5.
        QTest::newRow("on a mark") << 100.5 << 0;
        QTest::newRow("four pixels left of a mark") << 96.5 << 0;
        QTest::newRow("just beyond the tolerance") << 95.9 << -1;
        // 3.5 px from the first mark's centre and 2.5 px from the second's; both are in reach and
        // the nearer one wins.
        QTest::newRow("nearer the second mark") << 104.0 << 1;
        // 3 px from both centres. The tie goes to the selected mark, which here is also the later
        // one in the list.
        QTest::newRow("halfway between: the selected one") << 103.5 << 1;
        QTest::newRow("far from every mark") << 200.0 << -1;
        QTest::newRow("right edge of the tolerance") << 304.5 << 2;
    }
    void hit_test_finds_the_nearest_mark()
    {
        QFETCH(double, x);
        QFETCH(int, expected);
        std::vector<PlacedMarker> placed(3);
        placed[0].x = 100;
        placed[1].x = 106;
        placed[1].selected = true;
        placed[2].x = 300;
        const std::optional<std::size_t> hit = marker_at(placed, x);
        QCOMPARE(hit ? static_cast<int>(*hit) : -1, expected);
    }

    // The new time is mark + (pointer - press), snapped to 10 ms and held within the song.
    void snapping_and_dragged_times_data()
    {
        QTest::addColumn<qint64>("mark");
        QTest::addColumn<qint64>("press");
        QTest::addColumn<qint64>("pointer");
        QTest::addColumn<qint64>("song");
        QTest::addColumn<qint64>("expected");

        // The press was 20 ms beside the mark. Only the travel of 2'500 counts, so the mark does
        // not jump to the pointer when it is grabbed.
        QTest::newRow("moved by the pointer's travel") << qint64{10'000} << qint64{10'020} << qint64{12'520}
                                                       << qint64{60'000} << qint64{12'500};
        QTest::newRow("rounded to 10 ms, 4 down") << qint64{10'000} << qint64{10'000} << qint64{10'334}
                                                  << qint64{60'000} << qint64{10'330};
        QTest::newRow("rounded to 10 ms, 5 up") << qint64{10'000} << qint64{10'000} << qint64{10'335}
                                                << qint64{60'000} << qint64{10'340};
        QTest::newRow("never before 0") << qint64{1'000} << qint64{1'000} << qint64{-5'000} << qint64{60'000}
                                        << qint64{0};
        // 60'005 is not a multiple of 10 and rounds up to 60'010, past the end. The result has to
        // be the last multiple within the song, 60'000.
        QTest::newRow("never past the song's end") << qint64{59'000} << qint64{59'000} << qint64{70'000}
                                                   << qint64{60'005} << qint64{60'000};
        // No travel returns the mark as it was, without snapping; otherwise a click alone would
        // turn 10'123 into 10'120.
        QTest::newRow("a drag back to its start keeps a 3-digit time")
            << qint64{10'123} << qint64{10'200} << qint64{10'200} << qint64{60'000} << qint64{10'123};
        // The travel is added to the exact time first: 10'223 snaps to 10'220.
        QTest::newRow("a 3-digit time moved snaps") << qint64{10'123} << qint64{10'200} << qint64{10'300}
                                                    << qint64{60'000} << qint64{10'220};
    }
    void snapping_and_dragged_times()
    {
        QFETCH(qint64, mark);
        QFETCH(qint64, press);
        QFETCH(qint64, pointer);
        QFETCH(qint64, song);
        QFETCH(qint64, expected);
        QCOMPARE(dragged_time(mark, press, pointer, song), expected);
    }

    // A moved mark within 80 ms of an onset, on either side, takes the onset's time; with none
    // that near it stays where it was dragged.
    void dragged_onto_a_voice_onset_data()
    {
        QTest::addColumn<qint64>("mark");
        QTest::addColumn<qint64>("press");
        QTest::addColumn<qint64>("pointer");
        QTest::addColumn<qint64>("expected");
        // Onsets at 10.000, 10.347, 12.000 and 59.996 s; the song ends at 60.000 s.
        QTest::newRow("dragged 60 ms short of an onset: onto it") << qint64{9'000} << qint64{9'000} << qint64{9'940}
                                                                  << qint64{10'000};
        QTest::newRow("dragged past one: back onto it") << qint64{9'000} << qint64{9'000} << qint64{10'070}
                                                        << qint64{10'000};
        // 11'920 is exactly 80 ms away, so the reach includes its limit.
        QTest::newRow("80 ms from it: still onto it") << qint64{9'000} << qint64{9'000} << qint64{11'920}
                                                      << qint64{12'000};
        QTest::newRow("90 ms from every onset: where dragged") << qint64{9'000} << qint64{9'000} << qint64{11'910}
                                                               << qint64{11'910};
        // The onset's time is snapped as well: 10'347 becomes 10'350.
        QTest::newRow("57 ms from an onset at 10.347 s: onto it, to 10 ms")
            << qint64{9'000} << qint64{9'000} << qint64{10'290} << qint64{10'350};
        // The mark is 30 ms from the onset at 10'000, yet it stays, because the test for travel
        // comes before the pull of the onsets.
        QTest::newRow("no travel: the mark stays, even near an onset")
            << qint64{10'030} << qint64{10'500} << qint64{10'500} << qint64{10'030};
        // The dragged 59'960 is 36 ms from the onset at 59'996, which snaps up to 60'000, just the
        // song's end and still allowed.
        QTest::newRow("an onset in the song's last 10 ms: the last step within it")
            << qint64{59'000} << qint64{59'000} << qint64{59'960} << qint64{60'000};
    }
    void dragged_onto_a_voice_onset()
    {
        QFETCH(qint64, mark);
        QFETCH(qint64, press);
        QFETCH(qint64, pointer);
        QFETCH(qint64, expected);
        const std::vector<qint64> onsets{10'000, 10'347, 12'000, 59'996};
        QCOMPARE(dragged_time_on_voice(mark, press, pointer, 60'000, onsets, 80), expected);
        // Without onsets, the plain drag.
        QCOMPARE(dragged_time_on_voice(mark, press, pointer, 60'000, {}, 80), dragged_time(mark, press, pointer, 60'000));
    }

    void snap_rounds_halves_away_from_zero_data()
    {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("exact") << qint64{1'230} << qint64{1'230};
        QTest::newRow("4 down") << qint64{1'234} << qint64{1'230};
        QTest::newRow("5 up") << qint64{1'235} << qint64{1'240};
        // Adding 5 and dividing in whole numbers would give -10 here, since C++ division cuts
        // towards zero; times below 0 need the 5 taken away instead.
        QTest::newRow("negative 5 away") << qint64{-15} << qint64{-20};
        QTest::newRow("zero") << qint64{0} << qint64{0};
    }
    void snap_rounds_halves_away_from_zero()
    {
        QFETCH(qint64, ms);
        QFETCH(qint64, expected);
        QCOMPARE(snap_to_10ms(ms), expected);
    }
};

// The guiless main creates only a core application, so these tests run without a display.
QTEST_GUILESS_MAIN(TstDetailViewLayout)
#include "tst_detail_view_layout.moc"

// The clock arithmetic, driven by hand: reported positions, monotonic
// readings and the playing state are all chosen by the test.

#include "playback/interpolated_clock.h"

#include <QList>
#include <QTest>

#include <optional>

using namespace tavrinel;

namespace {

// One step of a row. readings() feeds the steps of a row in order to a single clock, so each
// expected value rests on the anchor, seek and learned start left by the steps before it. The rows
// fill the fields by position, so reordering them silently changes what every row means; a new
// field belongs at the end, with a default value.
struct Reading
{
    // In milliseconds, handed to read() as libVLC's position; -1 means that there is none.
    qint64 reported;
    // In seconds, unlike the positions: 0.125 here is 125 ms of wall time, and 250 ms of song at
    // rate 2.
    double now_s;
    double rate;
    // What the callback answers, if the clock calls it at all.
    bool playing;
    qint64 expected;
    // Binds in one direction only: false fails the row if the clock asks, true merely permits it.
    bool asks_playing; // whether the clock may ask libVLC's playing state
    // Applied before play_before and seek_before of the same step, so a reset never undoes them.
    bool reset_before = false;
    std::optional<qint64> seek_before = {}; // a seek to this target at now_s, before the reading
    // A play asked for at now_s (after a reset) while the song stands at this report.
    std::optional<qint64> play_before = {};
};

} // namespace

// Lets a list of steps travel through a QVariant, which addColumn and QFETCH rely on. It has to
// stand outside any namespace and before its first use as a column.
Q_DECLARE_METATYPE(QList<Reading>)

class TestInterpolatedClock : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs this with readings() by the _data suffix and runs the test once per row. An
    // expected value between reports is the anchor plus the elapsed time at the current rate, cut
    // to whole milliseconds; after a seek, a learned start delay is taken off first. With a delay
    // of 62 ms, a seek to 30000 at 4.0 reads 30000 + 200.5 - 62 = 30138 at 4.2005. The extra half
    // millisecond keeps the truncation away from a whole number.
    void readings_data()
    {
        QTest::addColumn<QList<Reading>>("readings");

        // The report of 750 at 10.26 replaces the anchor although the clock would have reached 760
        // by then; 40 ms later it reads 790, counted from the new anchor.
        QTest::newRow("a new report anchors and is returned as is")
            << QList<Reading>{{500, 10.0, 1.0, true, 500, false},
                              {500, 10.25, 1.0, true, 750, true},
                              {750, 10.26, 1.0, true, 750, false},
                              {750, 10.30, 1.0, true, 790, true}};
        QTest::newRow("unchanged report while playing grows with the rate")
            << QList<Reading>{{1000, 1000.0, 2.0, true, 1000, false}, {1000, 1000.1, 2.0, true, 1200, true}};
        QTest::newRow("rate 0.5 gives +100 after 200 ms")
            << QList<Reading>{{300, 1000.0, 0.5, true, 300, false}, {300, 1000.2, 0.5, true, 400, true}};
        QTest::newRow("paused returns the report")
            << QList<Reading>{{1000, 5.0, 1.0, true, 1000, false},
                              {1000, 5.3, 1.0, false, 1000, true},
                              {1000, 9.0, 1.0, false, 1000, true}};
        // A report of 0 sets no anchor on a fresh clock, so a second later it still reads 0 and
        // not 1000, even while playing.
        QTest::newRow("not anchored returns the report")
            << QList<Reading>{{0, 5.0, 1.0, true, 0, true}, {0, 6.0, 1.0, true, 0, true}};
        // The rate of the current reading covers the whole time since the anchor: 300 + 1000 * 0.5
        // = 800, with no share kept for the time spent at rate 1.
        QTest::newRow("a later rate scales the time already elapsed")
            << QList<Reading>{{300, 1.0, 1.0, true, 300, false}, {300, 2.0, 0.5, true, 800, true}};
        QTest::newRow("a report below the extrapolation steps back")
            << QList<Reading>{{1000, 1000.0, 1.0, true, 1000, false},
                              {1000, 1000.2, 1.0, true, 1200, true},
                              {1100, 1000.25, 1.0, true, 1100, false},
                              {1100, 1000.375, 1.0, true, 1225, true}};
        // Reset puts the last report back to 0, so the two zeros leave the clock unanchored and it
        // does not run. The 250 is the first change and anchors it, giving 350 after 100 ms.
        QTest::newRow("after a reset a report of 0 is no change")
            << QList<Reading>{{2000, 1.0, 1.0, true, 2000, false},
                              {0, 1.5, 1.0, true, 0, true, true},
                              {0, 2.0, 1.0, true, 0, true},
                              {250, 2.1, 1.0, true, 250, false},
                              {250, 2.2, 1.0, true, 350, true}};
        // The reset has cleared the last report, so the repeated 2000 is taken as a new one: it
        // comes back as is instead of growing to 2500, and the playing state must not be asked
        // for.
        QTest::newRow("after a reset the same report is no change either")
            << QList<Reading>{{2000, 1.0, 1.0, true, 2000, false}, {2000, 1.5, 1.0, true, 2000, false, true}};
        // 1.9 ms adds 1, and 3.9 ms at rate 0.25 is 0.975 ms and adds nothing.
        QTest::newRow("fractions truncate toward zero")
            << QList<Reading>{{1000, 1.0, 1.0, true, 1000, false},
                              {1000, 1.0019, 1.0, true, 1001, true},
                              {1000, 1.0039, 0.25, true, 1000, true}};
        QTest::newRow("no position from libVLC is passed on")
            << QList<Reading>{{-1, 3.0, 1.0, false, -1, false}, {-1, 3.5, 1.0, false, -1, true}};

        // libVLC reports a seek's target at once, then under load the old
        // position once more until its input thread handles the seek.
        QTest::newRow("the old position after a forward seek is left out")
            << QList<Reading>{{5000, 100.0, 1.0, true, 5000, false},
                              {20000, 100.125, 1.0, true, 20000, false, false, 20000},
                              {5100, 100.25, 1.0, true, 20125, true},
                              {20000, 100.375, 1.0, true, 20000, false},
                              {20000, 100.5, 1.0, true, 20125, true},
                              {20247, 100.625, 1.0, true, 20247, false}};
        // 60100 is far beyond what 125 ms of play can reach from 55000, so the clock runs on to
        // 55125. The 55000 that follows is plausible again and becomes the anchor, which takes the
        // reading back by what had been extrapolated.
        QTest::newRow("the old position after a backward seek is left out")
            << QList<Reading>{{60000, 10.0, 1.0, true, 60000, false},
                              {55000, 10.125, 1.0, true, 55000, false, false, 55000},
                              {60100, 10.25, 1.0, true, 55125, true},
                              {55000, 10.375, 1.0, true, 55000, false},
                              {55201, 10.625, 1.0, true, 55201, false}};
        // The clock must not wait for libVLC: the reading made at the moment of the seek already
        // gives 20000, and the unchanged 5000 is ignored while the clock runs on from the target.
        QTest::newRow("before libVLC reports the target the clock runs from it")
            << QList<Reading>{{5000, 1.0, 1.0, true, 5000, false},
                              {5000, 1.125, 1.0, true, 20000, true, false, 20000},
                              {5000, 1.25, 1.0, true, 20125, true},
                              {20000, 1.375, 1.0, true, 20000, false}};
        // Only 7 ms short of the target, yet refused: there is no tolerance below it, so the
        // reading is 30000 + 125.
        QTest::newRow("a report behind the target is left out even when close")
            << QList<Reading>{{30000, 1.0, 1.0, false, 30000, false, false, 30000},
                              {29993, 1.125, 1.0, true, 30125, true}};
        QTest::newRow("a paused seek holds the target against the old position")
            << QList<Reading>{{8000, 4.0, 1.0, false, 8000, false},
                              {8000, 4.125, 1.0, false, 2000, true, false, 2000},
                              {2000, 4.25, 1.0, false, 2000, false},
                              {8000, 4.5, 1.0, false, 2000, true},
                              {2000, 4.75, 1.0, false, 2000, false}};
        // 500 ms after the seek the song can have played 1000 ms at rate 2, so 11100 is out of
        // reach and the clock extrapolates from 10500 to 11000. The earlier 10500 is exactly what
        // 250 ms allow and is accepted.
        QTest::newRow("the reach from the target grows with the rate")
            << QList<Reading>{{1000, 1.0, 2.0, true, 1000, false},
                              {10000, 1.0, 2.0, true, 10000, false, false, 10000},
                              {10500, 1.25, 2.0, true, 10500, false},
                              {10500, 1.375, 2.0, true, 10750, true},
                              {11100, 1.5, 2.0, true, 11000, true}};
        // One millisecond past the target after about 7.8 ms is within reach, so 4000 becomes the
        // anchor and is what the clock holds once playing stops.
        QTest::newRow("a report just past the target counts at once, as at the end of the file")
            << QList<Reading>{{1000, 1.0, 1.0, true, 1000, false},
                              {3999, 1.0, 1.0, true, 3999, false, false, 3999},
                              {4000, 1.0078125, 1.0, true, 4000, false},
                              {4000, 1.5, 1.0, false, 4000, true}};
        // -1 lies below the target but is not treated as an old position: the reading is -1, not
        // 3000.
        QTest::newRow("no position after a seek counts at once")
            << QList<Reading>{{1000, 1.0, 1.0, true, 1000, false},
                              {-1, 1.125, 1.0, false, -1, false, false, 3000}};
        // The limit is inclusive. At 1.5 the clock still refuses 18500 and reads 20500; at 2.0,
        // exactly one second after the seek, it gives in and anchors there. Without this limit a
        // seek that landed elsewhere would leave the clock wrong for good.
        QTest::newRow("after the settle time a report off the target counts")
            << QList<Reading>{{1000, 1.0, 1.0, true, 1000, false},
                              {18500, 1.0, 1.0, true, 20000, true, false, 20000},
                              {18500, 1.5, 1.0, true, 20500, true},
                              {18500, 2.0, 1.0, true, 18500, false},
                              {18500, 2.125, 1.0, true, 18625, true}};
        // The song went on 62 ms after the first seek; after the next seek the
        // clock holds the target that long before it runs.
        QTest::newRow("the restart after a seek is learned and held after the next")
            << QList<Reading>{{1000, 1.0, 1.0, true, 1000, false},
                              {20000, 2.0, 1.0, true, 20000, false, false, 20000},
                              {20000, 2.125, 1.0, true, 20125, true},
                              {20188, 2.25, 1.0, true, 20188, false},
                              {20188, 2.3755, 1.0, true, 20313, true},
                              {30000, 4.0, 1.0, true, 30000, false, false, 30000},
                              {30000, 4.0305, 1.0, true, 30000, true},
                              {30000, 4.2005, 1.0, true, 30138, true}};
        // The song went on 10 ms after the play was asked for; the first seek
        // holds its target that long before it runs.
        QTest::newRow("a play's start is held after the first seek")
            << QList<Reading>{{5000, 1.0, 1.0, false, 5000, false},
                              {5000, 2.0, 1.0, true, 5000, false, true, {}, 5000},
                              {5000, 2.125, 1.0, true, 5125, true},
                              {5240, 2.25, 1.0, true, 5240, false},
                              {20000, 3.0, 1.0, true, 20000, false, false, 20000},
                              {20000, 3.1255, 1.0, true, 20115, true}};
        // The 120 ms of song took 240 of the 250 ms at half speed, so the delay is 10 ms of wall
        // time. After the seek, (250.5 - 10) * 0.5 = 120.25 gives 20120; without the delay it
        // would be 20125.
        QTest::newRow("a play's start at half speed counts the song's time at that speed")
            << QList<Reading>{{5000, 1.0, 0.5, false, 5000, false},
                              {5000, 2.0, 0.5, true, 5000, false, true, {}, 5000},
                              {5120, 2.25, 0.5, true, 5120, false},
                              {20000, 3.0, 0.5, true, 20000, false, false, 20000},
                              {20000, 3.2505, 0.5, true, 20120, true}};
        // 4000 ms of song cannot have played in 250 ms, so no delay can be worked out from 9000
        // and the next seek runs from its target at once: 20125.
        QTest::newRow("a jump after a play teaches nothing")
            << QList<Reading>{{5000, 1.0, 1.0, false, 5000, false},
                              {5000, 2.0, 1.0, true, 5000, false, true, {}, 5000},
                              {9000, 2.25, 1.0, true, 9000, false},
                              {20000, 3.0, 1.0, true, 20000, false, false, 20000},
                              {20000, 3.1255, 1.0, true, 20125, true}};
        // The reset that comes with the pause drops the pending play. Otherwise 5240 at 2.25 would
        // pass for a 10 ms start and the last reading would be 20115.
        QTest::newRow("a play paused before the song moved teaches nothing")
            << QList<Reading>{{5000, 1.0, 1.0, false, 5000, false},
                              {5000, 2.0, 1.0, true, 5000, false, true, {}, 5000},
                              {5000, 2.125, 1.0, false, 5000, false, true},
                              {5240, 2.25, 1.0, false, 5240, false},
                              {20000, 3.0, 1.0, true, 20000, false, false, 20000},
                              {20000, 3.1255, 1.0, true, 20125, true}};
        // After a seek has shown its restart (62 ms), a play's start (10 ms) does not replace it.
        QTest::newRow("a seek's learned restart outweighs a later play's start")
            << QList<Reading>{{1000, 1.0, 1.0, true, 1000, false},
                              {20000, 2.0, 1.0, true, 20000, false, false, 20000},
                              {20188, 2.25, 1.0, true, 20188, false},
                              {20188, 3.0, 1.0, false, 20188, true, true},
                              {20188, 4.0, 1.0, true, 20188, false, true, {}, 20188},
                              {20428, 4.25, 1.0, true, 20428, false},
                              {30000, 5.0, 1.0, true, 30000, false, false, 30000},
                              {30000, 5.2005, 1.0, true, 30138, true}};
        // A reset clears the anchor but not the seek: 5100 is still refused at 1.375, and the
        // clock holds 20000 while paused. After the second reset it runs on from 20000, not from
        // the time of the seek.
        QTest::newRow("a pause while settling keeps the old position out")
            << QList<Reading>{{5000, 1.0, 1.0, true, 5000, false},
                              {20000, 1.0, 1.0, true, 20000, false, false, 20000},
                              {20000, 1.125, 1.0, true, 20125, true},
                              {20000, 1.25, 1.0, false, 20000, true, true},
                              {5100, 1.375, 1.0, false, 20000, true},
                              {20000, 1.5, 1.0, true, 20000, false, true},
                              {20000, 1.625, 1.0, true, 20125, true}};
    }

    // Monotonic readings are seconds since boot; the rows use values whose
    // differences come out exact enough in doubles for the truncation.
    void readings()
    {
        QFETCH(QList<Reading>, readings);

        InterpolatedClock clock;
        for (qsizetype i = 0; i < readings.size(); ++i) {
            const Reading &r = readings.at(i);
            // The order matters: reset, then play or seek, then the reading, all at the same
            // now_s. A reset placed after play() would drop the play that was just noted.
            if (r.reset_before)
                clock.reset();
            if (r.play_before)
                clock.play(*r.play_before, r.now_s);
            if (r.seek_before)
                clock.seek(*r.seek_before, r.now_s);
            int asked = 0;
            // The playing state goes in as a callback rather than a value, so the test can count
            // how often the clock needs it.
            const qint64 got = clock.read(r.reported, r.now_s, r.rate, [&] {
                ++asked;
                return r.playing;
            });
            const QByteArray at = "reading " + QByteArray::number(i);
            QVERIFY2(got == r.expected, (at + ": got " + QByteArray::number(got) + ", expected "
                                         + QByteArray::number(r.expected)).constData());
            // More than one question within a reading could get two different answers from a live
            // player.
            QVERIFY2(asked <= 1, at.constData());
            if (!r.asks_playing)
                QVERIFY2(asked == 0, (at + ": asked for the playing state on a new report").constData());
        }
    }

    // is_settling_after_seek() takes no time, so it is the reads that carry the clock forward.
    void settles_for_a_second_after_a_seek()
    {
        InterpolatedClock clock;
        (void)clock.read(1000, 1.0, 1.0, [] { return true; });
        QVERIFY(!clock.is_settling_after_seek());
        clock.seek(5000, 1.0);
        QVERIFY(clock.is_settling_after_seek());
        (void)clock.read(5000, 1.99, 1.0, [] { return true; });
        // Still settling at 0.99 s, although the report has matched the target: agreement does not
        // end the wait early.
        QVERIFY(clock.is_settling_after_seek());
        (void)clock.read(5000, 2.0, 1.0, [] { return true; });
        QVERIFY(!clock.is_settling_after_seek());
    }

    // A key press age_s ago: the clock run back at the rate, never to before
    // the seek or start where it began to run.
    void position_before_data()
    {
        // The seek is to 20000 in every row that has one; that target is the floor for the result.
        QTest::addColumn<double>("seek_s"); // a seek to 20 000 ms then; 0: none
        QTest::addColumn<qint64>("clock_ms"); // the reading at 101.0
        QTest::addColumn<double>("rate");
        QTest::addColumn<double>("age_s");
        QTest::addColumn<qint64>("expected");

        QTest::newRow("long after the seek") << 100.0 << qint64(21000) << 1.0 << 0.125 << qint64(20875);
        // 125 ms at rate 2 is 250 ms of song, so 22000 goes back to 21750.
        QTest::newRow("the rate scales the way back") << 100.0 << qint64(22000) << 2.0 << 0.125 << qint64(21750);
        // 62.5 ms back from 20125 is 20062.5, and the expected result is 20063: the half is not
        // cut off the position.
        QTest::newRow("a press after the seek") << 100.875 << qint64(20125) << 1.0 << 0.0625 << qint64(20063);
        // 187.5 ms back would give 19937.5, a place the song was not at before the seek, so the
        // result stops at 20000.
        QTest::newRow("a press before the seek takes its target")
            << 100.875 << qint64(20125) << 1.0 << 0.1875 << qint64(20000);
        // With no seek there is no floor at 20000 to apply; the result is simply 20500 - 125.
        QTest::newRow("no seek at all") << 0.0 << qint64(20500) << 1.0 << 0.125 << qint64(20375);
    }

    void position_before()
    {
        QFETCH(double, seek_s);
        QFETCH(qint64, clock_ms);
        QFETCH(double, rate);
        QFETCH(double, age_s);
        QFETCH(qint64, expected);

        InterpolatedClock clock;
        if (seek_s > 0)
            clock.seek(20000, seek_s);
        // No read() comes first, so the result depends only on the arguments and the remembered
        // seek, not on an anchor.
        QCOMPARE(clock.position_before(clock_ms, age_s, 101.0, rate), expected);
    }

    void reset_forgets_the_anchor()
    {
        InterpolatedClock clock;
        QVERIFY(!clock.is_anchored());
        (void)clock.read(700, 4.0, 1.0, [] { return true; });
        QVERIFY(clock.is_anchored());
        QCOMPARE(clock.last_reported_ms(), 700);
        clock.reset();
        QVERIFY(!clock.is_anchored());
        // Back at 0, which is why a report of 0 right after a reset counts as unchanged.
        QCOMPARE(clock.last_reported_ms(), 0);
    }
};

// Runs on a core application without any GUI. The moc include below is needed because the Q_OBJECT
// class is defined in a source file.
QTEST_GUILESS_MAIN(TestInterpolatedClock)
#include "test_interpolated_clock.moc"

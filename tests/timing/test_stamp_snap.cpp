// A stamp by Return moved onto the voice onset near it: only when the setting
// is on, only within the window, onto the nearer of two, not when it is
// within a frame of it already, and the status text with its signed distance.

#include "timing/stamp_snap.h"
#include "waveform/voice_onsets.h"

#include <QtTest>

#include <algorithm>
#include <vector>

using namespace tavrinel;
using namespace Qt::StringLiterals;

// Runs snap_stamp over a table of single presses, then sweeps presses across a second set of
// onsets and compares each result with snap_to_voice. The table pins concrete numbers at the edges
// of the rule; the sweep pins that the two functions agree. QtTest calls a _data slot first and
// then the slot of the same name once per row, matching columns by name. The slots share nothing
// but the constant onsets, so their order does not matter. The metatype declaration lets an
// optional qint64 travel through a table column.
Q_DECLARE_METATYPE(std::optional<qint64>)

class TestStampSnap : public QObject
{
    Q_OBJECT

    const std::vector<qint64> onsets{1'000, 1'500, 4'230};

private slots:
    void snap_data()
    {
        QTest::addColumn<qint64>("key");
        QTest::addColumn<bool>("on");
        QTest::addColumn<qint64>("window");
        QTest::addColumn<qint64>("expected");
        QTest::addColumn<std::optional<qint64>>("moved");
        // An empty optional means that no onset was in reach. It is not the same as an optional
        // holding 0, which means an onset was in reach but the stamp was left where it was.
        const std::optional<qint64> none;
        // The distance is the new time minus the key's time: 4230 - 4264 = -34, so a late press
        // gives a negative number.
        QTest::newRow("late press lands on the onset before it")
            << qint64{4'264} << true << qint64{120} << qint64{4'230} << std::optional<qint64>(-34);
        QTest::newRow("early press lands on the onset after it")
            << qint64{966} << true << qint64{120} << qint64{1'000} << std::optional<qint64>(34);
        QTest::newRow("exactly at the window's edge still snaps")
            << qint64{1'120} << true << qint64{120} << qint64{1'000} << std::optional<qint64>(-120);
        // 4351 - 4230 = 121, one more than the window of 120.
        QTest::newRow("one ms past the window stays") << qint64{4'351} << true << qint64{120} << qint64{4'351} << none;
        // Both onsets are within 300 ms: 1000 is 300 away and 1500 is 200 away.
        QTest::newRow("of two onsets the nearer") << qint64{1'300} << true << qint64{300} << qint64{1'500}
                                                   << std::optional<qint64>(200);
        QTest::newRow("setting off: the key's time") << qint64{4'264} << false << qint64{120} << qint64{4'264} << none;
        QTest::newRow("window 0: only a press on the onset")
            << qint64{1'500} << true << qint64{0} << qint64{1'500} << std::optional<qint64>(0);
        QTest::newRow("window 0 beside the onset stays") << qint64{1'501} << true << qint64{0} << qint64{1'501} << none;
        // The nearest onset, 1500, is 1200 ms off. A window of 5000 taken as given would reach it;
        // one cut to 300 does not.
        QTest::newRow("a window past 300 ms is 300 ms") << qint64{2'700} << true << qint64{5'000} << qint64{2'700}
                                                        << none;
        // The press is 10 ms before the onset at 1000, so a window of -50 read as 50 would move
        // it.
        QTest::newRow("a negative window snaps nothing but a press on the onset")
            << qint64{990} << true << qint64{-50} << qint64{990} << none;
        // The onset at 1000 is in reach, so there is a distance, but the key's time is kept and
        // the distance is 0. The 10 ms row below is the first that moves.
        QTest::newRow("9 ms late: on the onset already, stays")
            << qint64{1'009} << true << qint64{120} << qint64{1'009} << std::optional<qint64>(0);
        QTest::newRow("9 ms early: on the onset already, stays")
            << qint64{4'221} << true << qint64{120} << qint64{4'221} << std::optional<qint64>(0);
        QTest::newRow("10 ms early: onto the onset")
            << qint64{1'490} << true << qint64{120} << qint64{1'500} << std::optional<qint64>(10);
        QTest::newRow("far from every onset stays") << qint64{3'000} << true << qint64{300} << qint64{3'000} << none;
    }
    void snap()
    {
        QFETCH(qint64, key);
        QFETCH(bool, on);
        QFETCH(qint64, window);
        QFETCH(qint64, expected);
        QFETCH(std::optional<qint64>, moved);
        const StampSnap snapped = snap_stamp(onsets, key, on, window);
        QCOMPARE(snapped.ms, expected);
        QCOMPARE(snapped.moved_ms, moved);
    }

    void no_onsets_stays()
    {
        const StampSnap snapped = snap_stamp({}, 1'000, true, 300);
        QCOMPARE(snapped.ms, qint64{1'000});
        QVERIFY(!snapped.moved_ms.has_value());
    }

    // A Return stamp and a dragged mark snap by one rule: every press over
    // the onsets lands where the voice analysis's snap puts it, and is
    // reported as moved exactly when an onset lies within the window.
    void follows_the_voice_snap_data()
    {
        QTest::addColumn<qint64>("window");
        QTest::newRow("negative window") << qint64{-50};
        QTest::newRow("window 0") << qint64{0};
        QTest::newRow("40 ms") << qint64{40};
        QTest::newRow("120 ms, the default") << qint64{VOICE_SNAP_DEFAULT_MS};
        QTest::newRow("300 ms, the most") << qint64{300};
        QTest::newRow("past the most") << qint64{1'000};
    }
    void follows_the_voice_snap()
    {
        QFETCH(qint64, window);
        // The pairs 1000/1060 and 4230/4300 lie so close that the wider windows reach both onsets
        // of a pair, which makes the sweep choose the nearer one again and again.
        const std::vector<qint64> close{1'000, 1'060, 1'500, 4'230, 4'300};
        // The same limits as the snap itself: -50 becomes 0, and 1000 becomes the maximum.
        const qint64 reach = std::clamp<qint64>(window, 0, VOICE_SNAP_MAX_MS);
        // The onsets are multiples of 5, so the sweep hits them exactly, which is what the windows
        // of 0 and below need to report a move. It also passes 5 ms beside them, where the stamp
        // stays.
        for (qint64 key = 0; key <= 5'000; key += 5) {
            const StampSnap snapped = snap_stamp(close, key, true, window);
            QCOMPARE(snapped.ms, snap_to_voice(close, key, window));
            const bool within = std::any_of(close.cbegin(), close.cend(),
                                            [&](qint64 onset) { return std::abs(onset - key) <= reach; });
            QCOMPARE(snapped.moved_ms.has_value(), within);
            if (snapped.moved_ms)
                QCOMPARE(*snapped.moved_ms, snapped.ms - key);
            // With the setting off, the key's time comes back whatever the window is.
            QCOMPARE(snap_stamp(close, key, false, window).ms, key);
        }
    }

    void status_text_data()
    {
        QTest::addColumn<qint64>("moved");
        QTest::addColumn<QString>("text");
        // A later stamp carries an explicit plus sign; 0 carries no sign.
        QTest::newRow("later") << qint64{34} << u"+34 ms: 声の立ち上がりに合わせました"_s;
        QTest::newRow("earlier") << qint64{-12} << u"-12 ms: 声の立ち上がりに合わせました"_s;
        QTest::newRow("on it") << qint64{0} << u"0 ms: 声の立ち上がりに合わせました"_s;
    }
    void status_text()
    {
        QFETCH(qint64, moved);
        QFETCH(QString, text);
        QCOMPARE(snap_status_text(moved), text);
    }
};

QTEST_GUILESS_MAIN(TestStampSnap)
#include "test_stamp_snap.moc"

// The clock arithmetic, driven by hand: reported positions, monotonic
// readings and the playing state are all chosen by the test.

#include "playback/interpolated_clock.h"

#include <QList>
#include <QTest>

using namespace tavrinel;

namespace {

struct Reading
{
    qint64 reported;
    double now_s;
    double rate;
    bool playing;
    qint64 expected;
    bool asks_playing; // whether the clock may ask libVLC's playing state
    bool reset_before = false;
};

} // namespace

Q_DECLARE_METATYPE(QList<Reading>)

class TestInterpolatedClock : public QObject
{
    Q_OBJECT

private slots:
    void readings_data()
    {
        QTest::addColumn<QList<Reading>>("readings");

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
        QTest::newRow("not anchored returns the report")
            << QList<Reading>{{0, 5.0, 1.0, true, 0, true}, {0, 6.0, 1.0, true, 0, true}};
        QTest::newRow("a later rate scales the time already elapsed")
            << QList<Reading>{{300, 1.0, 1.0, true, 300, false}, {300, 2.0, 0.5, true, 800, true}};
        QTest::newRow("a report below the extrapolation steps back")
            << QList<Reading>{{1000, 1000.0, 1.0, true, 1000, false},
                              {1000, 1000.2, 1.0, true, 1200, true},
                              {1100, 1000.25, 1.0, true, 1100, false},
                              {1100, 1000.375, 1.0, true, 1225, true}};
        QTest::newRow("after a reset a report of 0 is no change")
            << QList<Reading>{{2000, 1.0, 1.0, true, 2000, false},
                              {0, 1.5, 1.0, true, 0, true, true},
                              {0, 2.0, 1.0, true, 0, true},
                              {250, 2.1, 1.0, true, 250, false},
                              {250, 2.2, 1.0, true, 350, true}};
        QTest::newRow("after a reset the same report is no change either")
            << QList<Reading>{{2000, 1.0, 1.0, true, 2000, false}, {2000, 1.5, 1.0, true, 2000, false, true}};
        QTest::newRow("fractions truncate toward zero")
            << QList<Reading>{{1000, 1.0, 1.0, true, 1000, false},
                              {1000, 1.0019, 1.0, true, 1001, true},
                              {1000, 1.0039, 0.25, true, 1000, true}};
        QTest::newRow("no position from libVLC is passed on")
            << QList<Reading>{{-1, 3.0, 1.0, false, -1, false}, {-1, 3.5, 1.0, false, -1, true}};
    }

    // Monotonic readings are seconds since boot; the rows use values whose
    // differences come out exact enough in doubles for the truncation.
    void readings()
    {
        QFETCH(QList<Reading>, readings);

        InterpolatedClock clock;
        for (qsizetype i = 0; i < readings.size(); ++i) {
            const Reading &r = readings.at(i);
            if (r.reset_before)
                clock.reset();
            int asked = 0;
            const qint64 got = clock.read(r.reported, r.now_s, r.rate, [&] {
                ++asked;
                return r.playing;
            });
            const QByteArray at = "reading " + QByteArray::number(i);
            QVERIFY2(got == r.expected, (at + ": got " + QByteArray::number(got) + ", expected "
                                         + QByteArray::number(r.expected)).constData());
            QVERIFY2(asked <= 1, at.constData());
            if (!r.asks_playing)
                QVERIFY2(asked == 0, (at + ": asked for the playing state on a new report").constData());
        }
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
        QCOMPARE(clock.last_reported_ms(), 0);
    }
};

QTEST_GUILESS_MAIN(TestInterpolatedClock)
#include "test_interpolated_clock.moc"

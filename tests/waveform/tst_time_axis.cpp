// The mapping between a view's x and the song's time: the whole song over the
// picture's width and zoomed views of a few seconds over wide and narrow widths.

#include "waveform/time_axis.h"

#include <QTest>

#include <limits>

using namespace tavrinel;

// Lets TimeAxis be a column of test data; the declaration has to stand outside any namespace.
Q_DECLARE_METATYPE(tavrinel::TimeAxis)

namespace {

constexpr qint64 SONG = 240'000; // a 4-minute song

TimeAxis whole_song(int width)
{
    return {0, SONG, width};
}

} // namespace

// Covers the three mappings of TimeAxis: time_at from x to a time, column_of from a time to a
// whole column, and x_of from a time to a fractional x. The first two and the last are tested by
// tables, and a final test checks that all three agree with one another.
class TstTimeAxis : public QObject
{
    Q_OBJECT

private slots:
    void time_at_x_data()
    {
        QTest::addColumn<TimeAxis>("axis");
        QTest::addColumn<double>("x");
        QTest::addColumn<qint64>("expected");

        QTest::newRow("whole song: left edge is the start") << whole_song(1000) << 0.0 << qint64{0};
        QTest::newRow("whole song: right edge is the song's end") << whole_song(1000) << 1000.0 << SONG;
        QTest::newRow("whole song: middle") << whole_song(1000) << 500.0 << SONG / 2;
        QTest::newRow("whole song: half a pixel is 120 ms") << whole_song(1000) << 0.5 << qint64{120};
        QTest::newRow("whole song: left of the view is the start") << whole_song(1000) << -7.0 << qint64{0};
        QTest::newRow("whole song: right of the view is the end") << whole_song(1000) << 1300.0 << SONG;
        // 1e30 is far beyond what a qint64 holds, so x has to be limited before the conversion to
        // an integer and not after it.
        QTest::newRow("far right of the view is still the end") << whole_song(1000) << 1e30 << SONG;
        QTest::newRow("whole song at 1920 px: 3/4") << whole_song(1920) << 1440.0 << qint64{180'000};
        QTest::newRow("8 s from 60 s over 1280 px: middle") << TimeAxis{60'000, 8'000, 1280} << 640.0 << qint64{64'000};
        // A pixel is 8'000 / 1'280 = 6.25 ms. Together with the next row, where 3 pixels are 18.75
        // ms and give 19, this shows rounding to the nearest millisecond and not truncation.
        QTest::newRow("8 s over 1280 px: 6.25 ms rounds down") << TimeAxis{60'000, 8'000, 1280} << 1.0 << qint64{60'006};
        QTest::newRow("8 s over 1280 px: 18.75 ms rounds up") << TimeAxis{60'000, 8'000, 1280} << 3.0
                                                                      << qint64{60'019};
        QTest::newRow("8 s over 1280 px: last column") << TimeAxis{60'000, 8'000, 1280} << 1279.0 << qint64{67'994};
        QTest::newRow("2 s over 400 px: a quarter") << TimeAxis{10'000, 2'000, 400} << 100.0 << qint64{10'500};
        QTest::newRow("60 s over 1920 px: right edge") << TimeAxis{5'000, 60'000, 1920} << 1920.0 << qint64{65'000};
        QTest::newRow("1 s over 4000 px: 0.75 ms rounds to 1") << TimeAxis{0, 1'000, 4000} << 3.0 << qint64{1};
        QTest::newRow("zero-length song: anywhere is the start") << TimeAxis{0, 0, 1000} << 500.0 << qint64{0};
        // A width of 0 must not be divided by. The answer is the start of the view, 3'000, and not
        // 0.
        QTest::newRow("zero-width view: the start") << TimeAxis{3'000, 8'000, 0} << 10.0 << qint64{3'000};
        // NaN fails every ordered comparison, so limiting x with < and > alone would let it
        // through.
        QTest::newRow("not a number: the start") << whole_song(1000) << std::numeric_limits<double>::quiet_NaN()
                                                << qint64{0};
    }
    void time_at_x()
    {
        QFETCH(TimeAxis, axis);
        QFETCH(double, x);
        QFETCH(qint64, expected);
        QCOMPARE(axis.time_at(x), expected);
    }

    void column_of_time_data()
    {
        QTest::addColumn<TimeAxis>("axis");
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<int>("expected"); // -1: not in the view

        QTest::newRow("whole song: the start is column 0") << whole_song(1000) << qint64{0} << 0;
        // Columns round down, unlike times: 239 / 240 is 0.996 and stays in column 0.
        QTest::newRow("whole song: 239 ms is still column 0") << whole_song(1000) << qint64{239} << 0;
        QTest::newRow("whole song: 240 ms starts column 1") << whole_song(1000) << qint64{240} << 1;
        QTest::newRow("whole song: just before the end") << whole_song(1000) << SONG - 1 << 999;
        // The end is included and belongs to the last column, though 240'000 / 240 is 1000. One
        // millisecond later there is no column.
        QTest::newRow("whole song: the song's end is the last column") << whole_song(1000) << SONG << 999;
        QTest::newRow("whole song: past the end is not shown") << whole_song(1000) << SONG + 1 << -1;
        // Integer division truncates towards 0 and would put -1 ms in column 0, so times before
        // the start need a check of their own.
        QTest::newRow("whole song: before the start is not shown") << whole_song(1000) << qint64{-1} << -1;
        QTest::newRow("whole song at 1920 px: middle") << whole_song(1920) << SONG / 2 << 960;
        QTest::newRow("8 s from 60 s: before the view") << TimeAxis{60'000, 8'000, 1280} << qint64{59'999} << -1;
        QTest::newRow("8 s from 60 s: the view's start") << TimeAxis{60'000, 8'000, 1280} << qint64{60'000} << 0;
        // 6 / 6.25 is 0.96 and 7 / 6.25 is 1.12, so column 1 begins between these two times.
        QTest::newRow("8 s from 60 s: 6 ms is column 0") << TimeAxis{60'000, 8'000, 1280} << qint64{60'006} << 0;
        QTest::newRow("8 s from 60 s: 7 ms is column 1") << TimeAxis{60'000, 8'000, 1280} << qint64{60'007} << 1;
        QTest::newRow("8 s from 60 s: middle") << TimeAxis{60'000, 8'000, 1280} << qint64{64'000} << 640;
        QTest::newRow("8 s from 60 s: the view's end") << TimeAxis{60'000, 8'000, 1280} << qint64{68'000} << 1279;
        // Each millisecond spans four columns, so 1 ms is in column 4 and columns 1 to 3 are no
        // stamp's column.
        QTest::newRow("1 s over 4000 px: 1 ms is column 4") << TimeAxis{0, 1'000, 4000} << qint64{1} << 4;
        QTest::newRow("1 s over 4000 px: 999 ms") << TimeAxis{0, 1'000, 4000} << qint64{999} << 3996;
        QTest::newRow("zero-length song shows nothing") << TimeAxis{0, 0, 1000} << qint64{0} << -1;
        QTest::newRow("zero-width view shows nothing") << TimeAxis{0, 8'000, 0} << qint64{0} << -1;
        // The offset times the width would be 2.5e20, while a qint64 ends near 9.2e18, so the
        // plain product would overflow.
        QTest::newRow("a span too long for the exact product: a quarter")
            << TimeAxis{0, 1'000'000'000'000'000'000, 1000} << qint64{250'000'000'000'000'000} << 250;
        // The exact quotient is 998.999999999999999. A double near 999 has steps of about 1e-13
        // and would round it up to 999, so plain floating-point division gives the wrong column.
        QTest::newRow("a span too long for the exact product: just before a column")
            << TimeAxis{0, 1'000'000'000'000'000'000, 1000} << qint64{998'999'999'999'999'999} << 998;
    }
    void column_of_time()
    {
        QFETCH(TimeAxis, axis);
        QFETCH(qint64, ms);
        QFETCH(int, expected);
        // The empty optional for a time outside the view is compared as -1, which is no column.
        QCOMPARE(axis.column_of(ms).value_or(-1), expected);
    }

    void x_of_time_data()
    {
        QTest::addColumn<TimeAxis>("axis");
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<double>("expected");

        QTest::newRow("whole song: the start") << whole_song(1000) << qint64{0} << 0.0;
        QTest::newRow("whole song: the song's end is the right edge") << whole_song(1000) << SONG << 1000.0;
        QTest::newRow("whole song: 60 ms is a quarter pixel") << whole_song(1000) << qint64{60} << 0.25;
        // x_of doesn't stop at the edges, unlike time_at: 1'000 ms before the view is 1'000 / 6.25
        // = 160 pixels to the left of it.
        QTest::newRow("8 s from 60 s: before the view is left of it") << TimeAxis{60'000, 8'000, 1280}
                                                                      << qint64{59'000} << -160.0;
        QTest::newRow("8 s from 60 s: after the view is right of it") << TimeAxis{60'000, 8'000, 1280}
                                                                     << qint64{69'000} << 1440.0;
        QTest::newRow("2 s over 400 px: 5 ms a pixel") << TimeAxis{10'000, 2'000, 400} << qint64{10'005} << 1.0;
        // A length of 0 must not be divided by; x is 0 whatever the time.
        QTest::newRow("zero-length song: 0") << TimeAxis{0, 0, 1000} << qint64{500} << 0.0;
    }
    void x_of_time()
    {
        QFETCH(TimeAxis, axis);
        QFETCH(qint64, ms);
        QFETCH(double, expected);
        QCOMPARE(axis.x_of(ms), expected);
    }

    // A click in the middle of any column seeks to a time that column shows,
    // at every zoom where a column spans more than a millisecond.
    void middle_of_each_column_maps_back_data()
    {
        QTest::addColumn<TimeAxis>("axis");
        QTest::newRow("whole song over 1000 px") << whole_song(1000);
        QTest::newRow("whole song over 1920 px") << whole_song(1920);
        QTest::newRow("a 7-minute song over 1000 px") << TimeAxis{0, 421'337, 1000};
        QTest::newRow("2 s over 1920 px") << TimeAxis{33'000, 2'000, 1920};
        QTest::newRow("8 s over 1280 px") << TimeAxis{60'000, 8'000, 1280};
        QTest::newRow("60 s over 777 px") << TimeAxis{1'234, 60'000, 777};
        // A column here spans 1.001 ms. Rounding to a whole millisecond moves a time by up to 0.5
        // ms, and half a column is 0.5005 ms, so the middle still stays in its column. Below 1 ms
        // a column, some columns contain no whole millisecond and the test could not hold.
        QTest::newRow("just over a millisecond a column") << TimeAxis{0, 1'001, 1000};
    }
    void middle_of_each_column_maps_back()
    {
        QFETCH(TimeAxis, axis);
        for (int column = 0; column < axis.width; ++column) {
            // For 8 s over 1280 px, the middle of column 1 is 1.5 * 6.25 = 9.375 ms, rounded to 9
            // ms past the start. That is 1.44 columns, so column 1 again.
            const qint64 ms = axis.time_at(column + 0.5);
            // An empty optional differs from every column, so a time that falls outside the view
            // fails here too.
            if (axis.column_of(ms) != column)
                QFAIL(qPrintable(QStringLiteral("column %1 -> %2 ms -> column %3")
                                     .arg(column)
                                     .arg(ms)
                                     .arg(axis.column_of(ms).value_or(-1))));
            // The fractional x has to lie in the same column, with the right edge excluded because
            // it belongs to the next one.
            QVERIFY(axis.x_of(ms) >= column && axis.x_of(ms) < column + 1);
        }
    }
};

// Runs the tests with a core application and no GUI, so no display is needed.
QTEST_GUILESS_MAIN(TstTimeAxis)
#include "tst_time_axis.moc"

// Pixel checks of the waveform picture: geometry, colours, and the per-column
// reduction against drawing every segment and, exactly, against a plain scan
// of each quarter column.

#include "tests/support/test_support.h"
#include "waveform/audio_decode.h"
#include "waveform/waveform_render.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPolygonF>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <random>
#include <vector>

using namespace tavrinel;

namespace {

// The size most tests draw at. Several expected numbers below are written out for exactly this
// size, such as rows 109 and 110 for the middle line, rows 17 and 18 for the peak and columns up
// to 1000, so a change here means working those out again. A width of 1000 gives 4000 quarter
// columns, which decides how many samples of a signal fall into each.
constexpr int W = 1000;
constexpr int H = 220;

// The polyline on a filled picture, with the pen the program draws with.
QImage painted(const QPolygonF &line, int w, int h, QImage::Format format, const QColor &wave, const QColor &bg)
{
    // The caller picks the format: the tolerant comparison uses premultiplied ARGB, the
    // pixel-exact one RGB32.
    QImage image(w, h, format);
    image.fill(bg);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The width comes to 0.694 px, so the line reaches about 0.35 px to either side of its path.
    // The row checks in the tests below count on that. Round joins keep a sharp spike from growing
    // a long mitred tip above its sample.
    painter.setPen(QPen(wave, 0.5 / 72.0 * 100.0, Qt::SolidLine, Qt::SquareCap, Qt::RoundJoin));
    painter.drawPolyline(line);
    return image;
}

// The picture drawn the slow way: every sample a vertex of one polyline.
QImage draw_every_segment(const std::vector<float> &samples, int w, int h, const QColor &wave, const QColor &bg)
{
    // For silence the peak stays 0 and the division below is skipped. The signal needs at least
    // two samples that are not all equal: the x step divides by n - 1 and the y scale by the
    // range.
    float peak = 0.0f;
    for (float v : samples)
        peak = std::max(peak, std::abs(v));
    std::vector<double> norm(samples.begin(), samples.end());
    if (peak > 0.0f) {
        for (double &v : norm)
            v /= peak;
    }
    const auto [lo_it, hi_it] = std::minmax_element(norm.begin(), norm.end());
    const double span = *hi_it - *lo_it;
    // A tenth of the range is left free above and below, so the signal fills 1 / 1.2 of the height
    // and its extremes lie h / 12 from the edges: 18.3 px for 220 rows.
    const double top = *hi_it + 0.1 * span;
    const double bottom = *lo_it - 0.1 * span;
    QPolygonF line;
    const auto n = static_cast<double>(norm.size());
    // The first sample lands on x = 0 and the last on x = w, the right edge of the last column.
    // Rows count downwards, hence top minus the value.
    for (std::size_t i = 0; i < norm.size(); ++i)
        line.append(QPointF(static_cast<double>(i) * w / (n - 1), (top - norm[i]) / (top - bottom) * h));
    return painted(line, w, h, QImage::Format_ARGB32_Premultiplied, wave, bg);
}

// The largest difference in any one of red, green and blue; alpha is left out. A sum would make
// the same shading error count more for a colour that uses several channels.
int channel_distance(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

// How strongly the wave colour covers each row of one column, 0..1.
std::vector<double> column_coverage(const QImage &image, int x, const QColor &wave, const QColor &bg)
{
    std::vector<double> out;
    // The distance between the two pure colours, summed over the channels. A blend moves every
    // channel by the same share, so a pixel's own distance divided by this gives that share: green
    // 128 on black gives 128 / 255 = 0.50. The two colours must differ, or this is 0.
    const double full = std::abs(wave.greenF() - bg.greenF()) + std::abs(wave.redF() - bg.redF())
        + std::abs(wave.blueF() - bg.blueF());
    for (int y = 0; y < image.height(); ++y) {
        const QColor c = image.pixelColor(x, y);
        out.push_back((std::abs(c.greenF() - bg.greenF()) + std::abs(c.redF() - bg.redF())
                       + std::abs(c.blueF() - bg.blueF()))
                      / full);
    }
    return out;
}

// The height of the line in one column, finer than a whole row: the mean of the row centres,
// weighted by coverage. A line at y = 110 covers rows 109 and 110 equally, and (109.5 + 110.5) / 2
// = 110. A column without any line gives -1, which is no valid height.
double coverage_centre(const std::vector<double> &coverage)
{
    double sum = 0.0;
    double weighted = 0.0;
    for (std::size_t y = 0; y < coverage.size(); ++y) {
        sum += coverage[y];
        weighted += coverage[y] * (static_cast<double>(y) + 0.5);
    }
    return sum > 0.0 ? weighted / sum : -1.0;
}

// The generator is seeded with a constant, so a kind and a length give the same samples on every
// run and a failure can be repeated. A kind that no branch knows gives silence.
std::vector<float> make_signal(const QString &kind, int n)
{
    std::mt19937 random(4417);
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    std::vector<float> s(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / n;
        float v = 0.0f;
        if (kind == QLatin1String("noise")) {
            v = uniform(random);
        } else if (kind == QLatin1String("song")) {
            // Beats of decaying tone over a little noise, as music looks.
            const double beat = std::fmod(t * 24.0, 1.0);
            // The tone repeats every 23 samples. At 50000 samples a column of the 1000 px picture
            // holds 50 of them, about two periods, so each column sees both its high and its low
            // side. The decay falls to exp(-5), below 1 percent, before the next beat starts.
            v = static_cast<float>(std::exp(-5.0 * beat) * std::sin(2.0 * std::numbers::pi * i / 23.0)
                                   + 0.05 * uniform(random));
        } else if (kind == QLatin1String("slow")) {
            // Only a few periods: the line wanders across many rows per column.
            v = static_cast<float>(std::sin(2.0 * std::numbers::pi * t * 7.0) * 0.8
                                   + std::sin(2.0 * std::numbers::pi * t * 53.0) * 0.2);
        } else if (kind == QLatin1String("spikes")) {
            // Single samples stand out at 17, 5016, 10015 and so on. As 4999 is odd, the index
            // changes between odd and even from one spike to the next, so the spikes alternate
            // between 1 and -0.7. A reduction that skips samples would lose them.
            v = (i % 4999 == 17) ? (i % 2 ? 1.0f : -0.7f) : 0.01f * uniform(random);
        }
        s[static_cast<std::size_t>(i)] = v;
    }
    return s;
}

// Which quarter of a pixel column each sample falls in, found sample by
// sample: index i lies at x = i * w / (n - 1), the last one on the right edge.
std::vector<std::vector<std::int64_t>> quarters_of(std::int64_t n, int w)
{
    // Needs at least two samples, because the position divides by n - 1. With fewer samples than
    // quarters some of the lists stay empty.
    const std::int64_t quarters = 4 * static_cast<std::int64_t>(w);
    std::vector<std::vector<std::int64_t>> out(static_cast<std::size_t>(quarters));
    for (std::int64_t i = 0; i < n; ++i) {
        // Whole-number arithmetic, so no sample on a boundary can slip to the other side by
        // rounding. The last sample works out to exactly the number of quarters, one past the end,
        // and is put into the last one. For 1601 samples and 100 quarters, i * 100 / 1600 gives 16
        // samples to each quarter and 17 to the last.
        const std::int64_t q = std::min(i * quarters / (n - 1), quarters - 1);
        out[static_cast<std::size_t>(q)].push_back(i);
    }
    return out;
}

// The kept samples by one plain pass over each quarter: the first, the first
// lowest, the first highest and the last, or all of at most four.
std::vector<std::int64_t> plain_scan(const std::vector<float> &s, int w)
{
    const auto n = static_cast<std::int64_t>(s.size());
    // A single sample has no n - 1 to divide by, so it never reaches quarters_of.
    if (n == 1)
        return {0};
    std::vector<std::int64_t> kept;
    for (const std::vector<std::int64_t> &quarter : quarters_of(n, w)) {
        // Covers empty quarters too, which add nothing.
        if (quarter.size() <= 4) {
            kept.insert(kept.end(), quarter.begin(), quarter.end());
            continue;
        }
        // Both searches start at the first sample and move only on a strictly lower or higher
        // value, so among equal values the earliest index wins. 0.0 and -0.0 compare equal and
        // count as such a tie.
        std::int64_t lowest = quarter.front();
        std::int64_t highest = quarter.front();
        for (const std::int64_t i : quarter) {
            if (s[static_cast<std::size_t>(i)] < s[static_cast<std::size_t>(lowest)])
                lowest = i;
            if (s[static_cast<std::size_t>(i)] > s[static_cast<std::size_t>(highest)])
                highest = i;
        }
        // Index order, so that the line never runs backwards. The same sample can fill several of
        // the four places and is kept once: with indices 0 to 15, the lowest at 0 and the highest
        // at 9, the list 0, 0, 9, 15 becomes 0, 9, 15. A quarter of equal values keeps just its
        // first and last sample.
        for (const std::int64_t i :
             {quarter.front(), std::min(lowest, highest), std::max(lowest, highest), quarter.back()}) {
            if (kept.empty() || kept.back() != i)
                kept.push_back(i);
        }
    }
    return kept;
}

// The picture of the line through the given samples only, placed as the
// whole signal places them.
QImage draw_through(const std::vector<float> &s, const std::vector<std::int64_t> &kept, int w, int h,
                    const QColor &wave, const QColor &bg)
{
    // The range is taken over every sample and not only the kept ones, so a wrong choice of kept
    // samples cannot shift the scale and hide itself.
    double low = std::numeric_limits<double>::infinity();
    double high = -low;
    for (const float v : s) {
        low = std::min(low, static_cast<double>(v));
        high = std::max(high, static_cast<double>(v));
    }
    // Worked in double, since the edge signals leave the range of float: the largest float minus
    // its negative would overflow, and so would 1 / peak for a denormal peak.
    const double peak = std::max(std::abs(low), std::abs(high));
    const double scale = peak > 0.0 ? 1.0 / peak : 1.0;
    const double span = (high - low) * scale;
    // A constant signal has no range to scale by. One unit is added on each side instead, which
    // puts the line at half the height.
    const double top = span > 0.0 ? high * scale + 0.1 * span : high * scale + 1.0;
    const double bottom = span > 0.0 ? low * scale - 0.1 * span : low * scale - 1.0;
    const double y_per_unit = h / (top - bottom);
    // This picture is compared without tolerance. Reordering the multiplications and divisions
    // here can change the last bits of a coordinate, and with them the shade of a pixel. At least
    // two samples are needed.
    const double x_per_index = static_cast<double>(w) / static_cast<double>(s.size() - 1);
    QPolygonF line;
    for (const std::int64_t i : kept) {
        const double value = static_cast<double>(s[static_cast<std::size_t>(i)]) * scale;
        line.append(QPointF(static_cast<double>(i) * x_per_index, (top - value) * y_per_unit));
    }
    return painted(line, w, h, QImage::Format_RGB32, wave, bg);
}

// Signals whose extremes are hard to find right: ties everywhere, the ends
// of the float range, values that are not normal numbers.
std::vector<float> make_edge_signal(const QString &kind, std::int64_t n, int w)
{
    // A fixed seed again, for repeatable samples.
    std::mt19937 random(90210);
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    std::uniform_int_distribution<int> pick(0, 4);
    constexpr float big = std::numeric_limits<float>::max();
    constexpr float tiny = std::numeric_limits<float>::min();
    constexpr float denormal = std::numeric_limits<float>::denorm_min();
    std::vector<float> s(static_cast<std::size_t>(n));
    for (float &v : s) {
        // Drawn for every sample, also for kinds that do not use it. Moving it into the branches
        // would change the sequence the other random values come from.
        const int k = pick(random);
        if (kind == QLatin1String("noise"))
            v = uniform(random);
        else if (kind == QLatin1String("five levels"))
            v = static_cast<float>(k - 2) * 0.5f;
        else if (kind == QLatin1String("all equal"))
            v = 0.25f;
        else if (kind == QLatin1String("largest floats"))
            v = k == 0 ? big : k == 1 ? -big : k == 2 ? std::nextafter(big, 0.0f) : uniform(random);
        else if (kind == QLatin1String("smallest normals"))
            v = k == 0 ? tiny : k == 1 ? -tiny : k == 2 ? 0.0f : k == 3 ? -0.0f : 2 * tiny;
        else if (kind == QLatin1String("denormals"))
            v = static_cast<float>(k - 2) * denormal * static_cast<float>(1 + k * 1000);
        else if (kind == QLatin1String("signed zeros"))
            v = k % 2 ? 0.0f : -0.0f;
        else
            v = 0.0f;
    }
    if (kind == QLatin1String("spike at first sample"))
        s.front() = 1.0f;
    if (kind == QLatin1String("dip at last sample"))
        s.back() = -1.0f;
    if (kind == QLatin1String("spikes at quarter ends")) {
        // The first sample of every quarter high, the last low: the lanes'
        // first and last positions hold the extremes.
        for (const std::vector<std::int64_t> &quarter : quarters_of(n, w)) {
            // Every quarter must hold a sample, since front() and back() of an empty list are
            // undefined. The tables that use this kind give each quarter at least 16.
            s[static_cast<std::size_t>(quarter.front())] = 0.75f;
            s[static_cast<std::size_t>(quarter.back())] = -0.75f;
        }
    }
    return s;
}

// Both plain-scan tests build their rows from this list. The texts must match those in
// make_edge_signal letter for letter: a misspelt kind would raise no error and simply test
// silence.
const QStringList edge_kinds{QStringLiteral("noise"),
                             QStringLiteral("five levels"),
                             QStringLiteral("all equal"),
                             QStringLiteral("largest floats"),
                             QStringLiteral("smallest normals"),
                             QStringLiteral("denormals"),
                             QStringLiteral("signed zeros"),
                             QStringLiteral("spike at first sample"),
                             QStringLiteral("dip at last sample"),
                             QStringLiteral("spikes at quarter ends")};

} // namespace

// Qt Test runs each private slot as a test, and one with a twin ending in _data once for every row
// of that table. The names and types in QFETCH must match the columns added there. The class holds
// no state: each test makes its own signal or temporary folder, so the tests do not depend on
// their order.
class WaveformRenderTest : public QObject
{
    Q_OBJECT

private slots:
    void reduction_matches_every_segment_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("count");
        // The share of line pixels that may differ clearly between the two pictures.
        QTest::addColumn<double>("max_share");
        // 50000 samples over 4000 quarter columns are 12 or 13 in each, of which at most four are
        // kept. The pictures therefore do differ in what they draw, and the table allows for 1
        // percent.
        QTest::newRow("noise") << QStringLiteral("noise") << 50000 << 0.01;
        QTest::newRow("song") << QStringLiteral("song") << 50000 << 0.01;
        QTest::newRow("slow") << QStringLiteral("slow") << 50000 << 0.01;
        QTest::newRow("spikes") << QStringLiteral("spikes") << 50000 << 0.01;
        // Fewer samples than sub-columns: nothing is left out, the pictures are equal.
        QTest::newRow("sparse") << QStringLiteral("noise") << 700 << 0.0;
    }
    void reduction_matches_every_segment()
    {
        QFETCH(QString, kind);
        QFETCH(int, count);
        QFETCH(double, max_share);
        const std::vector<float> signal = make_signal(kind, count);
        const QColor wave(0, 255, 0);
        const QColor bg(0, 0, 0);
        const QImage fast = draw_waveform(signal, W, H, wave, bg);
        const QImage slow = draw_every_segment(signal, W, H, wave, bg);
        QCOMPARE(fast.size(), QSize(W, H));

        // Pixels lit in either picture, so a line missing from one of them still counts. Green on
        // black makes the green channel alone enough to tell.
        int line_pixels = 0;
        int differing = 0;
        int worst = 0;
        for (int y = 0; y < H; ++y) {
            for (int x = 0; x < W; ++x) {
                const QRgb a = fast.pixel(x, y);
                const QRgb b = slow.pixel(x, y);
                if (qGreen(a) > 0 || qGreen(b) > 0)
                    ++line_pixels;
                const int d = channel_distance(a, b);
                worst = std::max(worst, d);
                // Anti-aliasing may shade an edge pixel somewhat differently.
                if (d > 64)
                    ++differing;
            }
        }
        // Two empty pictures would agree perfectly; this makes sure that a line was drawn at all.
        QVERIFY2(line_pixels > W, qPrintable(QStringLiteral("only %1 line pixels").arg(line_pixels)));
        // With 20000 line pixels a share of 0.01 lets 200 of them differ by more than 64. A share
        // of 0 lets none, though smaller differences in shading still pass.
        QVERIFY2(differing <= max_share * line_pixels,
                 qPrintable(QStringLiteral("%1 of %2 line pixels differ (worst by %3)")
                                .arg(differing)
                                .arg(line_pixels)
                                .arg(worst)));
    }

    // Every real song has at least 16 samples per quarter column, the case
    // the vectorised search takes: it must keep exactly what a plain scan keeps.
    void kept_samples_match_a_plain_scan_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("width");
        QTest::addColumn<qint64>("count");
        // 25 px = 100 quarters; per quarter 16 (the last 17), 17, 18, 19, a
        // mix of 16 and 17, 21 or 22, 64, 1003: tails of every length mod 4.
        const qint64 counts[] = {1601, 1701, 1801, 1901, 1651, 2177, 6403, 100307};
        // Every kind meets every length, as a search can fail for one kind of value at just one
        // length of tail.
        for (const QString &kind : edge_kinds) {
            for (const qint64 count : counts)
                QTest::addRow("%s, %lld samples", qPrintable(kind), count) << kind << 25 << count;
        }
        // Four quarters of 17, 16, 17 and 17 samples, the narrowest picture there can be.
        QTest::newRow("noise, 1 px") << QStringLiteral("noise") << 1 << qint64{67};
        // 148005 samples, 37 in nearly every one of the 4000 quarters.
        QTest::newRow("noise, a full-width picture") << QStringLiteral("noise") << 1000 << qint64{4000 * 37 + 5};
    }
    void kept_samples_match_a_plain_scan()
    {
        QFETCH(QString, kind);
        QFETCH(int, width);
        QFETCH(qint64, count);
        const std::vector<float> signal = make_edge_signal(kind, count, width);
        // Indices are compared and not values, so choosing the wrong one of several equal samples
        // fails too.
        const std::vector<std::int64_t> expected = plain_scan(signal, width);
        const std::vector<std::int64_t> kept = samples_to_draw(signal, width);
        if (kept != expected) {
            // Stops at the end of the shorter list when one is just the beginning of the other.
            // One of the two positions is then the end and must not be read; the message shows -1
            // for it.
            const auto [at_kept, at_expected] = std::mismatch(kept.begin(), kept.end(), expected.begin(), expected.end());
            const auto at = static_cast<std::size_t>(at_kept - kept.begin());
            QFAIL(qPrintable(QStringLiteral("%1 kept, %2 expected; first difference at entry %3: %4 instead of %5")
                                 .arg(kept.size())
                                 .arg(expected.size())
                                 .arg(at)
                                 .arg(at_kept == kept.end() ? -1 : *at_kept)
                                 .arg(at_expected == expected.end() ? -1 : *at_expected)));
        }
    }

    // The picture of the whole signal is, pixel for pixel, the line through
    // what the plain scan keeps.
    void picture_matches_the_plain_scan_exactly_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<qint64>("count");
        // 68003 samples, so every quarter holds at least 17.
        for (const QString &kind : edge_kinds)
            QTest::addRow("%s", qPrintable(kind)) << kind << qint64{4000 * 17 + 3};
        // 132300 samples, about 33 in each quarter.
        QTest::newRow("song, 44.1 kHz for 3 s") << QStringLiteral("song") << qint64{44100 * 3};
    }
    void picture_matches_the_plain_scan_exactly()
    {
        QFETCH(QString, kind);
        QFETCH(qint64, count);
        // The two makers know different kinds, and "song" belongs to make_signal. Passed to
        // make_edge_signal it would give silence.
        const std::vector<float> signal =
            kind == QLatin1String("song") ? make_signal(kind, static_cast<int>(count)) : make_edge_signal(kind, count, W);
        const QColor wave(0, 255, 0);
        const QColor bg(0, 0, 0);
        const QImage fast = draw_waveform(signal, W, H, wave, bg);
        const QImage slow = draw_through(signal, plain_scan(signal, W), W, H, wave, bg);
        // Counted in the reference picture, so that two blank pictures cannot pass as equal.
        int lit = 0;
        for (int y = 0; y < H; ++y) {
            for (int x = 0; x < W; ++x) {
                if (qGreen(slow.pixel(x, y)) > 0)
                    ++lit;
                // No tolerance at all: both pictures should come from the same points and the same
                // pen. The first difference ends the test and names its place.
                if (fast.pixel(x, y) != slow.pixel(x, y))
                    QFAIL(qPrintable(QStringLiteral("pixel %1,%2 is %3, the plain scan draws %4")
                                         .arg(x)
                                         .arg(y)
                                         .arg(fast.pixelColor(x, y).name(), slow.pixelColor(x, y).name())));
            }
        }
        QVERIFY2(lit > W, qPrintable(QStringLiteral("only %1 lit pixels").arg(lit)));
    }

    void zero_level_data()
    {
        QTest::addColumn<float>("low");
        QTest::addColumn<float>("high");
        QTest::addColumn<double>("zero_y");
        // After normalisation -0.5..1.0: the range -0.65..1.15 puts zero at 1.15 / 1.8 * 220.
        QTest::newRow("-1..2") << -1.0f << 2.0f << 1.15 / 1.8 * H;
        // Normalising divides by the largest absolute value, so this row and the one above both
        // become -0.5..1.0 and must put zero at the same 140.6 px.
        QTest::newRow("-0.25..0.5") << -0.25f << 0.5f << 1.15 / 1.8 * H;
        QTest::newRow("symmetric") << -0.3f << 0.3f << 110.0;
        // The range becomes -0.1..1.1, which puts zero at 1.1 / 1.2 * 220 = 201.7 px, near the
        // bottom.
        QTest::newRow("0..1") << 0.0f << 1.0f << 1.1 / 1.2 * H;
    }
    void zero_level()
    {
        QFETCH(float, low);
        QFETCH(float, high);
        QFETCH(double, zero_y);
        // 20001 samples put sample i at x = i / 20. The high one lies at x = 50 and the low one at
        // x = 100, and everything to the right of them is a flat line at zero.
        std::vector<float> signal(20001, 0.0f);
        signal[1000] = high;
        signal[2000] = low;
        const QImage image = draw_waveform(signal, W, H, QColor(0, 255, 0), QColor(0, 0, 0));
        // Columns well clear of both spikes, where only the zero line is drawn.
        for (int x : {300, 500, 999}) {
            const double centre = coverage_centre(column_coverage(image, x, QColor(0, 255, 0), QColor(0, 0, 0)));
            QVERIFY2(std::abs(centre - zero_y) < 0.25,
                     qPrintable(QStringLiteral("column %1: zero at %2, expected %3").arg(x).arg(centre).arg(zero_y)));
        }
        // The extremes reach 1/12 of the height from the top and bottom edges.
        const std::vector<double> at_high = column_coverage(image, 50, QColor(0, 255, 0), QColor(0, 0, 0));
        // Skips the faint trace of the pen in the row above: the peak is at 18.33 px and the pen
        // reaches up to 17.98, which covers less than 2 percent of row 17. If no row is covered,
        // the search gives 220 and the comparison fails.
        const auto first_row = std::find_if(at_high.begin(), at_high.end(), [](double c) { return c > 0.05; });
        QCOMPARE(static_cast<int>(first_row - at_high.begin()), static_cast<int>(H / 12.0));
    }

    void horizontal_placement_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("column");
        QTest::newRow("first on left edge") << 1001 << 0 << 0;
        QTest::newRow("third of 1001") << 1001 << 2 << 2;
        // Sample 1000 of 1001 lies at x = 1000, past the last column, 999. The test also accepts
        // the column before the named one, which is where this peak shows.
        QTest::newRow("last on right edge") << 1001 << 1000 << 1000;
        // Few samples lie far apart: 5 * 1000 / 10 = 500. The row below works the same way, 1 *
        // 1000 / 4 = 250.
        QTest::newRow("middle of 11") << 11 << 5 << 500;
        QTest::newRow("second of 5") << 5 << 1 << 250;
    }
    void horizontal_placement()
    {
        QFETCH(int, count);
        QFETCH(int, index);
        QFETCH(int, column);
        std::vector<float> signal(static_cast<std::size_t>(count), 0.0f);
        signal[static_cast<std::size_t>(index)] = 1.0f;
        const QImage image = draw_waveform(signal, W, H, QColor(0, 255, 0), QColor(0, 0, 0));
        // The columns where the line reaches highest hold the peak.
        std::vector<int> top_row(W, H);
        for (int x = 0; x < W; ++x) {
            for (int y = 0; y < H; ++y) {
                if (qGreen(image.pixel(x, y)) > 0) {
                    top_row[static_cast<std::size_t>(x)] = y;
                    break;
                }
            }
        }
        const int highest = *std::min_element(top_row.begin(), top_row.end());
        // The peak lies 18.3 px below the top; the pen reaches 0.35 px above it.
        QVERIFY2(highest == 17 || highest == 18, qPrintable(QString::number(highest)));
        for (int x = 0; x < W; ++x) {
            // The peak's x is the border between two columns, so the pen touches the one on either
            // side. Any other column reaching this height means the sample was misplaced or the
            // line smeared.
            if (top_row[static_cast<std::size_t>(x)] == highest)
                QVERIFY2(x == column || x == column - 1, qPrintable(QStringLiteral("peak reaches column %1").arg(x)));
        }
    }

    void silence_is_a_flat_line()
    {
        // There is neither a peak to normalise by nor a range to scale to, the case in which a
        // careless division would give no usable position.
        const std::vector<float> silence(44100, 0.0f);
        const QImage image = draw_waveform(silence, W, H, QColor(0, 255, 0), QColor(0, 0, 0));
        for (int x = 0; x < W; ++x) {
            const std::vector<double> coverage = column_coverage(image, x, QColor(0, 255, 0), QColor(0, 0, 0));
            // The line runs at y = 110, the border of rows 109 and 110. The pen covers about 0.35
            // of each, hence the bound of 0.2, and it must leave no trace in any other row.
            for (int y = 0; y < H; ++y) {
                if (y == 109 || y == 110)
                    QVERIFY2(coverage[static_cast<std::size_t>(y)] > 0.2, qPrintable(QString::number(x)));
                else
                    QCOMPARE(coverage[static_cast<std::size_t>(y)], 0.0);
            }
        }
    }

    void no_samples_fails()
    {
        // Caught by hand because the message is checked as well as the type: it has to speak of
        // samples.
        try {
            (void)draw_waveform({}, W, H, QColor(0, 255, 0), QColor(0, 0, 0));
            QFAIL("an empty signal was drawn");
        } catch (const UserFacingError &e) {
            QVERIFY(e.message().contains(QStringLiteral("サンプル")));
        }
    }

    void empty_file_fails_and_writes_nothing()
    {
        QTemporaryDir dir;
        // A WAV header announcing no data at all.
        const QString wav = dir.filePath(QStringLiteral("empty.wav"));
        QFile file(wav);
        QVERIFY(file.open(QIODevice::WriteOnly));
        const unsigned char header[44] = {'R', 'I', 'F', 'F', 36, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
                                          16,  0,   0,   0,   1,  0, 1, 0, 0x44, 0xAC, 0, 0, 0x88, 0x58, 1, 0,
                                          2,   0,   16,  0,   'd', 'a', 't', 'a', 0, 0, 0, 0};
        file.write(reinterpret_cast<const char *>(header), sizeof header);
        // Closing writes out what is still buffered, so the renderer finds the whole header on
        // disk.
        file.close();
        const QString png = dir.filePath(QStringLiteral("wave.png"));
        QVERIFY_THROWS_EXCEPTION(UserFacingError, render_waveform_background(wav, png, W, H));
        // The failure must not leave an empty or half-written picture behind.
        QVERIFY(!QFile::exists(png));
    }

    void colours_data()
    {
        QTest::addColumn<QString>("wave_text");
        QTest::addColumn<QString>("bg_text");
        QTest::addColumn<QColor>("wave");
        QTest::addColumn<QColor>("bg");
        // Empty texts: the renderer's own default colours.
        QTest::newRow("defaults") << QString() << QString() << QColor(0, 255, 0) << QColor(0, 0, 0);
        QTest::newRow("named") << QStringLiteral("lime") << QStringLiteral("black") << QColor(0, 255, 0)
                               << QColor(0, 0, 0);
        QTest::newRow("picked orange") << QStringLiteral("#ff8800") << QStringLiteral("black")
                                       << QColor(0xff, 0x88, 0x00) << QColor(0, 0, 0);
        QTest::newRow("navy on white") << QStringLiteral("navy") << QStringLiteral("#ffffff") << QColor(0, 0, 128)
                                       << QColor(255, 255, 255);
    }
    // Every pixel is the background, the wave colour, or a blend of the two.
    void colours()
    {
        QFETCH(QString, wave_text);
        QFETCH(QString, bg_text);
        QFETCH(QColor, wave);
        QFETCH(QColor, bg);
        QTemporaryDir dir;
        const QString wav = dir.filePath(QStringLiteral("tone.wav"));
        test::make_tone(wav, 2.0, 44100, 1, 3000.0);
        const QString png = dir.filePath(QStringLiteral("wave.png"));
        // The short call leaves both colours to the renderer's defaults, which is what this row
        // checks; the others pass both texts.
        if (wave_text.isEmpty())
            render_waveform_background(wav, png, W, H);
        else
            render_waveform_background(wav, png, W, H, wave_text, bg_text);
        // Read back from disk, so the saved file is checked and not just a picture in memory.
        const QImage image(png);
        QCOMPARE(image.size(), QSize(W, H));
        // 3937 dots per metre times 0.0254 is 100 dots per inch.
        QCOMPARE(image.dotsPerMeterX(), 3937);
        QCOMPARE(image.dotsPerMeterY(), 3937);

        int full = 0;
        int background = 0;
        for (int y = 0; y < H; ++y) {
            for (int x = 0; x < W; ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c.rgb() == wave.rgb())
                    ++full;
                if (c.rgb() == bg.rgb())
                    ++background;
                // The share of wave colour, judged by the channel that differs most.
                double a = 0.0;
                // For each channel, how far the pixel and how far the pure wave colour lie from
                // the background.
                const int channels[3][2] = {{c.red() - bg.red(), wave.red() - bg.red()},
                                            {c.green() - bg.green(), wave.green() - bg.green()},
                                            {c.blue() - bg.blue(), wave.blue() - bg.blue()}};
                // The channel with the widest spread gives the share with the least rounding
                // error. Starting from 0 with a strict comparison also keeps a channel in which
                // both colours are equal from being divided by. Orange on black: red spreads 255
                // and green 136, so a pixel with red 128 has a share of 0.502 and needs a green
                // within 4 of 68.
                int widest = 0;
                for (const auto &ch : channels) {
                    if (std::abs(ch[1]) > widest) {
                        widest = std::abs(ch[1]);
                        a = static_cast<double>(ch[0]) / ch[1];
                    }
                }
                for (const auto &ch : channels)
                    QVERIFY2(std::abs(ch[0] - a * ch[1]) <= 4.0,
                             qPrintable(QStringLiteral("pixel %1,%2 is %3").arg(x).arg(y).arg(c.name())));
            }
        }
        // Somewhere the line has to reach the full wave colour; blends alone are not enough.
        QVERIFY(full > 100);
        // The tone fills its band; above and below it lies background.
        QVERIFY(background > W * 20);
    }

    // New colours are drawn from the picture already there, without a
    // decode: each pixel keeps its share of the line's colour, as a new
    // drawing in those colours gives it (up to the rounding of a blend).
    void recolouring_matches_a_new_drawing_data()
    {
        QTest::addColumn<QColor>("from_wave");
        QTest::addColumn<QColor>("from_bg");
        QTest::addColumn<QColor>("to_wave");
        QTest::addColumn<QColor>("to_bg");
        QTest::newRow("lime on black to orange on black") << QColor(0, 255, 0) << QColor(0, 0, 0)
                                                          << QColor(0xff, 0x80, 0x00) << QColor(0, 0, 0);
        QTest::newRow("lime on black to navy on white") << QColor(0, 255, 0) << QColor(0, 0, 0) << QColor(0, 0, 128)
                                                        << QColor(255, 255, 255);
        QTest::newRow("navy on white to lime on black") << QColor(0, 0, 128) << QColor(255, 255, 255)
                                                        << QColor(0, 255, 0) << QColor(0, 0, 0);
        // The two colours differ in green only, by 128. close_colours_are_not_recoloured shows 127
        // refused, so this row tests the quality at the smallest distance accepted there.
        QTest::newRow("colours 128 apart") << QColor(100, 228, 100) << QColor(100, 100, 100) << QColor(200, 0, 0)
                                           << QColor(0, 0, 200);
    }
    void recolouring_matches_a_new_drawing()
    {
        QFETCH(QColor, from_wave);
        QFETCH(QColor, from_bg);
        QFETCH(QColor, to_wave);
        QFETCH(QColor, to_bg);
        std::vector<float> signal(40000);
        // A tone of about 17 samples per period whose strength climbs from 0.2 to 1 eight times
        // over. Each column holds 40 samples, so the picture has solid areas as well as many
        // shaded edges at different heights.
        for (std::size_t i = 0; i < signal.size(); ++i)
            signal[i] = float(std::sin(double(i) * 0.37) * (0.2 + 0.8 * double(i % 5000) / 5000.0));
        const QImage drawn = draw_waveform(signal, W, H, from_wave, from_bg);
        // Brought to RGB32 so that both pictures are read in the same plain format.
        const QImage wanted = draw_waveform(signal, W, H, to_wave, to_bg).convertToFormat(QImage::Format_RGB32);
        // Recolouring is asked for only where can_recolour agrees, so each row must pass this
        // first.
        QVERIFY(can_recolour(from_wave, from_bg));
        const QImage recoloured = recolour_picture(drawn, from_wave, from_bg, to_wave, to_bg);
        QCOMPARE(recoloured.size(), wanted.size());
        // Overlapping strokes blend twice, each rounded: a few levels, never a visible step.
        const int tolerance = 6;
        int worst = 0;
        for (int y = 0; y < H; ++y) {
            for (int x = 0; x < W; ++x) {
                const QRgb a = recoloured.pixel(x, y);
                const QRgb b = wanted.pixel(x, y);
                worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                  std::abs(qBlue(a) - qBlue(b))});
            }
        }
        // From colours 128 apart, one level in the old picture becomes 200 / 128, about 1.6
        // levels, in the new one. Rounding errors grow by the same factor, and the tolerance has
        // to hold them.
        QVERIFY2(worst <= tolerance, qPrintable(QString::number(worst)));
        // The pure colours map exactly.
        QCOMPARE(recoloured.pixel(0, 0), wanted.pixel(0, 0));
    }

    // Colours too close keep too few steps of a blend: the song is drawn afresh.
    void close_colours_are_not_recoloured()
    {
        QVERIFY(!can_recolour(QColor(40, 40, 40), QColor(20, 20, 20)));
        // With equal colours no pixel tells how much of the line it holds.
        QVERIFY(!can_recolour(QColor(0, 255, 0), QColor(0, 255, 0)));
        // 127 apart in the widest channel, one less than the row of
        // recolouring_matches_a_new_drawing that must work.
        QVERIFY(!can_recolour(QColor(100, 227, 100), QColor(100, 100, 100)));
        QVERIFY(can_recolour(QColor(0, 255, 0), QColor(0, 0, 0)));
    }

    void colour_texts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("lime") << QStringLiteral("lime") << true << QColor(0, 255, 0);
        QTest::newRow("black") << QStringLiteral("black") << true << QColor(0, 0, 0);
        QTest::newRow("picked") << QStringLiteral("#ff8800") << true << QColor(255, 136, 0);
        QTest::newRow("unknown name") << QStringLiteral("sunsetglow") << false << QColor();
        QTest::newRow("five digits") << QStringLiteral("#12345") << false << QColor();
        QTest::newRow("not hex") << QStringLiteral("#gg8800") << false << QColor();
        // An empty text is refused here too. The renderer's default colours come from leaving the
        // arguments out.
        QTest::newRow("empty") << QString() << false << QColor();
    }
    void colour_texts()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(QColor, colour);
        if (valid) {
            // Compared as RGB values, so the way a QColor stores its colour plays no part.
            QCOMPARE(parse_colour_text(text).rgb(), colour.rgb());
            return;
        }
        try {
            (void)parse_colour_text(text);
            QFAIL("accepted a text that names no colour");
        } catch (const UserFacingError &e) {
            // The message must quote the refused text in corner brackets, so the user sees which
            // entry was meant. For the empty text the two brackets stand side by side.
            QVERIFY2(e.message().contains(QStringLiteral("「") + text + QStringLiteral("」")),
                     qPrintable(e.message()));
        }
    }

    void unwritable_target_fails()
    {
        QTemporaryDir dir;
        const QString wav = dir.filePath(QStringLiteral("tone.wav"));
        // A proper sound file, so that the missing folder is the only reason left to fail.
        test::make_tone(wav, 1.0);
        const QString png = dir.filePath(QStringLiteral("no-such-folder/wave.png"));
        try {
            render_waveform_background(wav, png, W, H);
            QFAIL("wrote into a folder that does not exist");
        } catch (const UserFacingError &e) {
            // The full path has to be in the message, as the user needs to know which target could
            // not be written.
            QVERIFY2(e.message().contains(png), qPrintable(e.message()));
        }
    }

    void bad_colour_keeps_the_old_picture()
    {
        QTemporaryDir dir;
        const QString wav = dir.filePath(QStringLiteral("tone.wav"));
        test::make_tone(wav, 1.0);
        const QString png = dir.filePath(QStringLiteral("wave.png"));
        QFile old(png);
        QVERIFY(old.open(QIODevice::WriteOnly));
        // Any bytes will do: they only have to be recognised again afterwards.
        old.write("previous picture");
        old.close();
        // Only the wave colour is bad. Opening the target for writing before the colour is checked
        // would empty the old file, and the comparison below would fail.
        QVERIFY_THROWS_EXCEPTION(UserFacingError,
                                 render_waveform_background(wav, png, W, H, QStringLiteral("notacolour")));
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("previous picture"));
    }
};

// Runs the tests without a GUI application, so no display is needed; drawing on a QImage works
// without one. The .moc include must follow the class, because Q_OBJECT is used in a source file
// and not in a header.
QTEST_GUILESS_MAIN(WaveformRenderTest)
#include "tst_waveform_render.moc"

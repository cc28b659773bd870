// Peak data of generated signals: a tone burst shows up exactly in the blocks
// it covers at every level, the stored ranges contain the true extremes, and
// the whole takes a small fraction of the samples' memory.

#include "waveform/peak_data.h"

#include <QTest>

#include <cmath>
#include <limits>
#include <numbers>
#include <random>

using namespace tavrinel;

namespace {

// All times used here are multiples of 500 ms, or 22'050 samples at this rate, so the conversions
// from milliseconds to samples are exact.
constexpr int RATE = 44'100;

// Silence with a 1 kHz tone of the given amplitude over [from_ms, to_ms).
std::vector<float> tone_burst(qint64 length_ms, qint64 from_ms, qint64 to_ms, float amplitude)
{
    // Multiplying before dividing keeps the integer result exact: 2'500 ms gives 110'250 samples.
    // Whatever the tone doesn't overwrite stays at 0.
    std::vector<float> samples(static_cast<std::size_t>(length_ms * RATE / 1000), 0.0f);
    // The end is exclusive, and nothing checks it against the vector, so to_ms must not exceed
    // length_ms. The phase offset of 0.3 makes the first sample of a burst that starts on a whole
    // cycle non-zero: at 2'000 ms it is sin(0.3), about 0.296 of the amplitude.
    for (qint64 i = from_ms * RATE / 1000; i < to_ms * RATE / 1000; ++i)
        samples[static_cast<std::size_t>(i)] =
            amplitude * static_cast<float>(std::sin(2.0 * std::numbers::pi * 1000.0 * double(i) / RATE + 0.3));
    return samples;
}

} // namespace

// Each test builds a PeakData from generated samples and checks its answers against the samples
// themselves or against values known in advance. Qt Test runs the private slots, and a slot named
// with the suffix _data fills the rows for the test of the same name.
class TstPeakData : public QObject
{
    Q_OBJECT

private slots:
    void tone_burst_lies_in_its_blocks_data()
    {
        // The row carries the index and not the block size, because the test uses it to look up
        // the level in levels(), which must therefore keep the order of block_sizes.
        QTest::addColumn<int>("level_index");
        for (int i = 0; i < int(PeakData::block_sizes.size()); ++i)
            QTest::addRow("%d samples per peak", PeakData::block_sizes[std::size_t(i)]) << i;
    }

    void tone_burst_lies_in_its_blocks()
    {
        QFETCH(int, level_index);
        const qint64 from_ms = 2'000;
        const qint64 to_ms = 2'500;
        const std::vector<float> samples = tone_burst(6'000, from_ms, to_ms, 0.5f);
        const PeakData peaks = PeakData::from_samples(samples, RATE);
        QCOMPARE(peaks.sample_count(), qint64(samples.size()));
        QCOMPARE(peaks.duration_ms(), 6'000);
        // The tone has 44.1 samples a cycle, so a sample need not hit the crest exactly. The
        // phases repeat only after 441 samples, which puts some sample very near it, well within
        // the tolerance.
        QVERIFY(std::abs(peaks.peak() - 0.5f) < 0.001f);

        const PeakLevel &level = peaks.levels()[std::size_t(level_index)];
        // The burst covers samples 88'200 to 110'249. With 64 samples per peak, for example, that
        // is blocks 1'378 to 1'722. The 1 taken off the exclusive end stops a burst that ends on a
        // block border from claiming the next block.
        const qint64 first_loud = from_ms * RATE / 1000 / level.samples_per_peak;
        const qint64 last_loud = (to_ms * RATE / 1000 - 1) / level.samples_per_peak;
        // Rounded up, because a last block that is only partly filled still has its own peak:
        // 264'600 samples in blocks of 64 give 4'135.
        QCOMPARE(level.size(), (qint64(samples.size()) + level.samples_per_peak - 1) / level.samples_per_peak);
        for (qint64 i = 0; i < level.size(); ++i) {
            const bool loud = i >= first_loud && i <= last_loud;
            const auto low = level.lows[std::size_t(i)];
            const auto high = level.highs[std::size_t(i)];
            // The first and last loud blocks match neither branch, as they may hold too little of
            // the tone to reach both extremes. In blocks of 64, block 1'722 starts at sample
            // 110'208 and has only 42 samples of the burst, less than a cycle.
            if (loud && i > first_loud && i < last_loud) {
                // Blocks wholly inside the burst reach the peak on both sides.
                QVERIFY2(low <= -120 && high >= 120, qPrintable(QStringLiteral("block %1: %2..%3").arg(i).arg(low).arg(high)));
            } else if (!loud) {
                // Exact zeros are required, so a single step of the tone leaking into a
                // neighbouring block fails the test.
                QVERIFY2(low == 0 && high == 0, qPrintable(QStringLiteral("silent block %1: %2..%3").arg(i).arg(low).arg(high)));
            }
        }
    }

    void ranges_contain_the_true_extremes_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<double>("samples_per_pixel");
        QTest::newRow("shorter than a block") << 37 << 10.0;
        // 69 samples at 64 a column make two columns, the second with only the 5 samples of the
        // tail.
        QTest::newRow("one block and a tail") << 64 + 5 << 64.0;
        QTest::newRow("columns wider than a block") << 100'003 << 300.0;
        QTest::newRow("whole-song columns") << 1'000'001 << 4'410.0;
        QTest::newRow("columns finer than the finest block") << 20'000 << 3.0;
    }

    void ranges_contain_the_true_extremes()
    {
        QFETCH(int, length);
        QFETCH(double, samples_per_pixel);
        // Seeding with the length gives a row the same samples in every run, so a failure can be
        // repeated.
        std::mt19937 random(length);
        // The limits differ so that mixing up lows and highs, or mirroring one from the other,
        // would show.
        std::uniform_real_distribution<float> value(-0.8f, 0.6f);
        std::vector<float> samples(static_cast<std::size_t>(length));
        for (float &s : samples)
            s = value(random);
        const PeakData peaks = PeakData::from_samples(samples, RATE);
        const PeakLevel &level = peaks.level_for(samples_per_pixel);
        // A level coarser than a column would blur neighbouring columns together. Only when a
        // column is narrower than the finest block, as with 3 samples a column, may the level be
        // coarser than asked.
        QVERIFY(level.samples_per_peak <= std::max(samples_per_pixel, double(PeakData::block_sizes.front())));

        const int columns = int(std::ceil(length / samples_per_pixel));
        for (int c = 0; c < columns; ++c) {
            // A column ends where the next one starts, so no sample is skipped when
            // samples_per_pixel is fractional. The last end is cut to the length: 100'003 samples
            // at 300 a column make 334 columns, and the last would otherwise run to 100'200.
            const auto first = qint64(c * samples_per_pixel);
            const auto end = std::min<qint64>(qint64((c + 1) * samples_per_pixel), length);
            if (first >= end)
                continue;
            float low = samples[std::size_t(first)];
            float high = low;
            for (qint64 i = first; i < end; ++i) {
                low = std::min(low, samples[std::size_t(i)]);
                high = std::max(high, samples[std::size_t(i)]);
            }
            const PeakRange range = peaks.range_of(level, first, end);
            // The check is one-sided: a range put together from whole blocks may be wider than the
            // true one but not narrower. The ranges are relative to the loudest sample, hence the
            // division by peak().
            QVERIFY2(range.low <= low / peaks.peak() && range.high >= high / peaks.peak(),
                     qPrintable(QStringLiteral("column %1").arg(c)));
            QVERIFY(range.low >= -1.0f && range.high <= 1.0f);
        }
    }

    void silence_nan_and_nothing_give_flat_zero_data()
    {
        QTest::addColumn<std::vector<float>>("samples");
        QTest::newRow("no samples") << std::vector<float>{};
        QTest::newRow("silence") << std::vector<float>(5'000, 0.0f);
        QTest::newRow("NaN only") << std::vector<float>(300, std::numeric_limits<float>::quiet_NaN());
    }

    void silence_nan_and_nothing_give_flat_zero()
    {
        QFETCH(std::vector<float>, samples);
        const PeakData peaks = PeakData::from_samples(samples, RATE);
        // A peak of 0 leaves nothing to scale by. A division by it would give NaN, which the
        // comparisons with 0 below would catch.
        QCOMPARE(peaks.peak(), 0.0f);
        // The levels exist even without samples, so level_for has one to return.
        QCOMPARE(qsizetype(peaks.levels().size()), qsizetype(PeakData::block_sizes.size()));
        for (const PeakLevel &level : peaks.levels()) {
            for (qint64 i = 0; i < level.size(); ++i)
                QVERIFY(level.lows[std::size_t(i)] == 0 && level.highs[std::size_t(i)] == 0);
        }
        // The range asked for ends far past the 5'000, 300 or 0 samples there are.
        const PeakRange range = peaks.range_of(peaks.level_for(100.0), 0, 1'000'000);
        QCOMPARE(range.low, 0.0f);
        QCOMPARE(range.high, 0.0f);
    }

    void nan_among_samples_is_left_out()
    {
        std::vector<float> samples(1'000, 0.25f);
        samples[10] = std::numeric_limits<float>::quiet_NaN();
        samples[500] = -0.5f;
        const PeakData peaks = PeakData::from_samples(samples, RATE);
        QCOMPARE(peaks.peak(), 0.5f);
        const PeakRange whole = peaks.range_of(peaks.level_for(1'000.0), 0, 1'000);
        // The loudest sample is -0.5, so it maps to -1 and 0.25 maps to 0.5. The high may come out
        // slightly above 0.5, since rounding may widen a range but must not narrow it.
        QCOMPARE(whole.low, -1.0f);
        QVERIFY(whole.high >= 0.5f && whole.high < 0.52f);
    }

    void takes_under_two_percent_of_the_samples()
    {
        // A minute is 2'646'000 samples or 10'584'000 bytes, so all levels together may take
        // 211'680 bytes.
        const std::vector<float> samples = tone_burst(60'000, 1'000, 59'000, 0.9f);
        const PeakData peaks = PeakData::from_samples(samples, RATE);
        const double share = double(peaks.memory_bytes()) / double(samples.size() * sizeof(float));
        QVERIFY2(share <= 0.02, qPrintable(QString::number(share)));
    }
};

QTEST_APPLESS_MAIN(TstPeakData)
#include "tst_peak_data.moc"

// The peaks and the spectrogram made block by block, as a song is decoded,
// against the same made from the whole song at once: equal, whatever the
// blocks' sizes and wherever they cut a frame, a peak block or the filter's reach.

#include "waveform/peak_data.h"
#include "waveform/spectrogram.h"

#include <QtTest>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <random>
#include <vector>

using namespace tavrinel;

namespace {

// A tone that glides, noise that pulses, a click and a quiet end: something
// in every band, and edges that no block size lines up with.
std::vector<float> material(int rate, double seconds, bool with_damage)
{
    std::vector<float> out(static_cast<std::size_t>(std::llround(seconds * rate)));
    std::mt19937 noise(7);
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    double phase = 0.0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        phase += 2.0 * std::numbers::pi * (200.0 + 300.0 * t) / rate;
        const double pulse = 0.5 + 0.5 * std::sin(2.0 * std::numbers::pi * 3.0 * t);
        out[i] = static_cast<float>(0.4 * std::sin(phase) + 0.2 * pulse * uniform(noise));
    }
    if (out.size() > 1000)
        out[out.size() / 3] = 0.97f;
    if (with_damage && out.size() > 5000) {
        out[1234] = std::numeric_limits<float>::quiet_NaN();
        out[out.size() / 2] = std::numeric_limits<float>::infinity();
    }
    return out;
}

// Feeds the samples to add() in blocks of the sizes given, round and round.
template<typename Builder>
void feed(Builder &builder, const std::vector<float> &samples, const QList<int> &sizes)
{
    std::size_t at = 0;
    for (qsizetype k = 0; at < samples.size(); ++k) {
        const auto size = std::min<std::size_t>(static_cast<std::size_t>(sizes[k % sizes.size()]), samples.size() - at);
        builder.add(std::span<const float>(samples.data() + at, size));
        at += size;
    }
}

} // namespace

class TestStreamedAnalysis : public QObject
{
    Q_OBJECT

private slots:
    void the_spectrogram_is_the_whole_songs_data()
    {
        QTest::addColumn<int>("rate");
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QList<int>>("sizes");
        QTest::addColumn<bool>("damaged");
        QTest::newRow("44.1 kHz in the decoders' blocks") << 44'100 << 7.3 << QList<int>{65'536} << false;
        QTest::newRow("44.1 kHz in odd blocks smaller than a frame") << 44'100 << 3.1 << QList<int>{1, 777, 3, 1'151}
                                                                   << false;
        QTest::newRow("48 kHz in single samples") << 48'000 << 0.6 << QList<int>{1} << false;
        QTest::newRow("96 kHz with damaged samples") << 96'000 << 2.2 << QList<int>{10'000, 33} << true;
        QTest::newRow("22.05 kHz, not halved, damaged") << 22'050 << 4.0 << QList<int>{4'095, 1} << true;
        QTest::newRow("22.05 kHz, not halved") << 22'050 << 4.0 << QList<int>{4'095, 1} << false;
        QTest::newRow("22.05 kHz, damaged, one block") << 22'050 << 4.0 << QList<int>{1 << 20} << true;
        QTest::newRow("8 kHz in one block") << 8'000 << 5.0 << QList<int>{1 << 20} << false;
        QTest::newRow("shorter than one window") << 44'100 << 0.02 << QList<int>{100} << false;
        QTest::newRow("one sample") << 44'100 << 1.0 / 44'100 << QList<int>{1} << false;
    }

    void the_spectrogram_is_the_whole_songs()
    {
        QFETCH(int, rate);
        QFETCH(double, seconds);
        QFETCH(QList<int>, sizes);
        QFETCH(bool, damaged);
        const std::vector<float> samples = material(rate, seconds, damaged);
        const Spectrogram whole = Spectrogram::from_samples(samples, rate);

        Spectrogram::Builder builder(rate, damaged ? 0 : static_cast<qint64>(samples.size()));
        feed(builder, samples, sizes);
        const Spectrogram streamed = builder.finish();

        QCOMPARE(streamed.frame_count(), whole.frame_count());
        QCOMPARE(streamed.sample_count(), whole.sample_count());
        QCOMPARE(streamed.band_count(), whole.band_count());
        QCOMPARE(streamed.hop(), whole.hop());
        QCOMPARE(streamed.loudest(), whole.loudest());
        QCOMPARE(streamed.memory_bytes(), whole.memory_bytes());
        qint64 differing = 0;
        qint64 first_differing = -1;
        for (qint64 f = 0; f < whole.frame_count(); ++f) {
            for (int b = 0; b < whole.band_count(); ++b) {
                if (streamed.level(f, b) != whole.level(f, b)) {
                    ++differing;
                    if (first_differing < 0)
                        first_differing = f;
                }
            }
        }
        QVERIFY2(differing == 0, qPrintable(QStringLiteral("%1 levels differ, the first in frame %2 of %3")
                                                .arg(differing).arg(first_differing).arg(whole.frame_count())));
    }

    void the_peaks_are_the_whole_songs_data() { the_spectrogram_is_the_whole_songs_data(); }
    void the_peaks_are_the_whole_songs()
    {
        QFETCH(int, rate);
        QFETCH(double, seconds);
        QFETCH(QList<int>, sizes);
        QFETCH(bool, damaged);
        const std::vector<float> samples = material(rate, seconds, damaged);
        const PeakData whole = PeakData::from_samples(samples, rate);

        PeakData::Builder builder(rate, static_cast<qint64>(samples.size()));
        feed(builder, samples, sizes);
        const PeakData streamed = builder.finish();

        QCOMPARE(streamed.sample_count(), whole.sample_count());
        QCOMPARE(streamed.sample_rate(), whole.sample_rate());
        QCOMPARE(streamed.peak(), whole.peak());
        QCOMPARE(streamed.levels().size(), whole.levels().size());
        for (std::size_t l = 0; l < whole.levels().size(); ++l) {
            QCOMPARE(streamed.levels()[l].samples_per_peak, whole.levels()[l].samples_per_peak);
            QVERIFY(streamed.levels()[l].lows == whole.levels()[l].lows);
            QVERIFY(streamed.levels()[l].highs == whole.levels()[l].highs);
        }
    }

    // What is shown while the song is still read: the frames made so far
    // are the whole song's first frames.
    void a_snapshot_is_the_start_of_the_whole()
    {
        const int rate = 44'100;
        const std::vector<float> samples = material(rate, 6.0, false);
        const Spectrogram whole = Spectrogram::from_samples(samples, rate);
        const PeakData whole_peaks = PeakData::from_samples(samples, rate);
        Spectrogram::Builder builder(rate);
        PeakData::Builder peaks(rate);
        const std::size_t half = samples.size() / 2;
        builder.add(std::span<const float>(samples.data(), half));
        peaks.add(std::span<const float>(samples.data(), half));
        const Spectrogram part = builder.snapshot();
        QVERIFY(part.frame_count() > whole.frame_count() / 2 - 10);
        QVERIFY(part.frame_count() <= whole.frame_count() / 2 + 1);
        QCOMPARE(part.frame_count(), builder.frames_done());
        for (qint64 f = 0; f < part.frame_count(); ++f) {
            for (int b = 0; b < part.band_count(); ++b)
                QCOMPARE(part.level(f, b), whole.level(f, b));
        }
        const PeakData part_peaks = peaks.snapshot();
        QCOMPARE(part_peaks.sample_count(), static_cast<qint64>(half));
        QCOMPARE(part_peaks.levels().front().size(), static_cast<qint64>((half + 63) / 64));
        // The second half holds no louder sample than the click in the first
        // third, so the first half already quantises by the song's peak.
        QCOMPARE(part_peaks.peak(), whole_peaks.peak());
        const PeakLevel &finest = part_peaks.levels().front();
        for (qint64 i = 0; i + 1 < finest.size(); ++i) {
            QCOMPARE(finest.lows[static_cast<std::size_t>(i)], whole_peaks.levels().front().lows[static_cast<std::size_t>(i)]);
            QCOMPARE(finest.highs[static_cast<std::size_t>(i)], whole_peaks.levels().front().highs[static_cast<std::size_t>(i)]);
        }
    }

    void nothing_fed_gives_nothing()
    {
        Spectrogram::Builder builder(44'100, 1'000);
        QVERIFY(builder.finish().is_empty());
        Spectrogram::Builder no_rate(0);
        no_rate.add(std::vector<float>(5'000, 0.5f));
        QVERIFY(no_rate.finish().is_empty());
        PeakData::Builder peaks(44'100);
        QVERIFY(peaks.finish().is_empty());
    }
};

QTEST_GUILESS_MAIN(TestStreamedAnalysis)
#include "tst_streamed_analysis.moc"

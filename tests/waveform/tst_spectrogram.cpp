// The spectrogram against a plain discrete Fourier transform computed here
// in double precision (no FFT library), its framing in time against tone
// bursts at known times, its memory against the samples', and samples that
// are not numbers.

#include "waveform/spectrogram.h"

#include <QtTest>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

using namespace tavrinel;

namespace {

// The phase runs from the start of the song and not from from_s, so a late tone may begin in the
// middle of a cycle. The length is rounded to the nearest sample so that an inexact product such
// as 7.3 * 44'100 doesn't lose one.
std::vector<float> tone(int rate, double seconds, double frequency, double amplitude, double from_s = 0.0)
{
    std::vector<float> samples(static_cast<std::size_t>(std::llround(seconds * rate)), 0.0f);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        if (t >= from_s)
            samples[i] = static_cast<float>(amplitude * std::sin(2.0 * std::numbers::pi * frequency * t));
    }
    return samples;
}

// The levels of frame f by the definition: a Hann window of the spectrogram's
// length centred on sample f * hop, the power of each bin, each band the mean
// of the bins whose centres lie in it (or the power interpolated at its
// centre when none does), in dB against a full-scale sine, 0.39 dB a step.
std::vector<int> levels_by_definition(const std::vector<float> &samples, int rate, const Spectrogram &s, qint64 f)
{
    // The window length, hop and band count come from the spectrogram under test, so this
    // reference checks only the levels. The layout has its own test against fixed numbers.
    const int n = s.fft_size();
    std::vector<double> frame(static_cast<std::size_t>(n), 0.0);
    for (int i = 0; i < n; ++i) {
        // Signed arithmetic matters here: with 2048 points, frame 0 begins at sample -1024.
        // Positions outside the song keep the 0 they were filled with. The cosine divides by n and
        // not n - 1, which puts the window's maximum at i = n / 2, exactly on sample f * hop.
        const qint64 at = f * s.hop() - n / 2 + i;
        if (at >= 0 && at < static_cast<qint64>(samples.size()))
            frame[static_cast<std::size_t>(i)] =
                samples[static_cast<std::size_t>(at)] * (0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / n));
    }
    // The samples are real, so the bins above n / 2 would only mirror those below.
    std::vector<double> power(static_cast<std::size_t>(n / 2 + 1));
    for (int k = 0; k <= n / 2; ++k) {
        double re = 0.0;
        double im = 0.0;
        // The plain sum costs about 2.1 million steps for one frame of 2048 points, which is why
        // the tests compare a single frame per row and not the whole song.
        for (int i = 0; i < n; ++i) {
            re += frame[static_cast<std::size_t>(i)] * std::cos(2.0 * std::numbers::pi * k * i / n);
            im -= frame[static_cast<std::size_t>(i)] * std::sin(2.0 * std::numbers::pi * k * i / n);
        }
        power[static_cast<std::size_t>(k)] = re * re + im * im;
    }
    const double bin_hz = static_cast<double>(rate) / n;
    std::vector<int> levels;
    for (int b = 0; b < s.band_count(); ++b) {
        const double low = Spectrogram::band_edge_hz(b);
        const double high = Spectrogram::band_edge_hz(b + 1);
        double sum = 0.0;
        int count = 0;
        for (int k = 0; k <= n / 2; ++k) {
            // The upper edge is exclusive, so a bin exactly on a border counts for one band and
            // not for two.
            if (k * bin_hz >= low && k * bin_hz < high) {
                sum += power[static_cast<std::size_t>(k)];
                ++count;
            }
        }
        double p = 0.0;
        if (count > 0) {
            p = sum / count;
        } else {
            // Low bands can fall between two bins. At 44.1 kHz the bins are 21.53 Hz apart and the
            // second band runs from about 64.77 to 69.91 Hz, between bin 3 at 64.60 and bin 4 at
            // 86.13. Its geometric centre, 67.29 Hz, is at 3.125 bins, so it takes 0.875 of bin 3
            // and 0.125 of bin 4.
            const double centre = std::sqrt(low * high) / bin_hz;
            const auto k = static_cast<std::size_t>(std::floor(centre));
            const double fraction = centre - std::floor(centre);
            p = power[k] * (1.0 - fraction) + power[k + 1] * fraction;
        }
        // A full-scale sine centred on a bin sums to n / 4 under a Hann window, so n * n / 16 is
        // its power and stands for 0 dB. Half scale is -6.02 dB, which gives 93.98 * 2.55, rounded
        // to level 240. Zero power gives minus infinity, which the clamp turns into 0 before the
        // cast to int.
        const double db = 10.0 * std::log10(p / (n * n / 16.0));
        levels.push_back(static_cast<int>(std::clamp(std::round((db + 100.0) * 255.0 / 100.0), 0.0, 255.0)));
    }
    return levels;
}

} // namespace

// The tests build a Spectrogram from generated tones and compare its levels with
// levels_by_definition, with a second spectrogram of altered samples, or with fixed expectations
// about layout and time. The tolerance is one or two steps against the double precision reference,
// and none between two spectrograms.
class TestSpectrogram : public QObject
{
    Q_OBJECT

private slots:
    void levels_follow_the_definition_data()
    {
        QTest::addColumn<int>("rate");
        QTest::addColumn<double>("frequency");
        QTest::addColumn<double>("amplitude");
        QTest::addColumn<qint64>("frame");
        QTest::newRow("44.1 kHz, 440 Hz at half scale") << 44'100 << 440.0 << 0.5 << qint64{50};
        QTest::newRow("48 kHz, 3 kHz quiet") << 48'000 << 3'000.0 << 0.01 << qint64{31};
        QTest::newRow("44.1 kHz, 65 Hz in a band narrower than a bin") << 44'100 << 65.0 << 0.9 << qint64{40};
        QTest::newRow("22.05 kHz, 7 kHz near the top") << 22'050 << 7'000.0 << 0.3 << qint64{20};
        QTest::newRow("8 kHz, 1 kHz, bands cut at 4 kHz") << 8'000 << 1'000.0 << 0.3 << qint64{10};
        QTest::newRow("the first frame, half of it before the song") << 44'100 << 700.0 << 0.5 << qint64{0};
        // The number of frames is known only once the spectrogram is built, so -1 stands for the
        // last one and the test replaces it.
        QTest::newRow("the last frame, past the song's end") << 44'100 << 700.0 << 0.5 << qint64{-1};
        QTest::newRow("44.1 kHz, 7.9 kHz at the top of the axis") << 44'100 << 7'900.0 << 0.5 << qint64{37};
        QTest::newRow("48 kHz, 7.5 kHz near the top") << 48'000 << 7'500.0 << 0.5 << qint64{22};
        QTest::newRow("96 kHz, 5 kHz") << 96'000 << 5'000.0 << 0.5 << qint64{45};
    }

    // Sound above the axis leaves it dark: nothing of it folds onto the
    // bands below, as it would if the song were halved in rate unfiltered.
    void sound_above_the_axis_leaves_it_dark_data()
    {
        // At half the rate, a tone above the new upper limit mirrors around it: 44.1 kHz halves to
        // 22.05 kHz, where 15 kHz would appear at 22.05 - 15 = 7.05 kHz. A tone of 12 kHz would
        // land at 10.05 kHz, still above the axis.
        QTest::addColumn<int>("rate");
        QTest::addColumn<double>("frequency");
        QTest::newRow("44.1 kHz, 15 kHz (would fold to 7.05 kHz)") << 44'100 << 15'000.0;
        QTest::newRow("44.1 kHz, 21 kHz (would fold to 1.05 kHz)") << 44'100 << 21'000.0;
        QTest::newRow("44.1 kHz, 12 kHz") << 44'100 << 12'000.0;
        QTest::newRow("48 kHz, 16.5 kHz (would fold to 7.5 kHz)") << 48'000 << 16'500.0;
        QTest::newRow("96 kHz, 45 kHz") << 96'000 << 45'000.0;
    }
    void sound_above_the_axis_leaves_it_dark()
    {
        QFETCH(int, rate);
        QFETCH(double, frequency);
        const std::vector<float> samples = tone(rate, 1.0, frequency, 1.0);
        const Spectrogram s = Spectrogram::from_samples(samples, rate);
        // The middle frame's window lies wholly inside the tone. At either end of the song the
        // abrupt edge would spread energy over the bands and hide what the test looks for.
        const qint64 frame = s.frame_count() / 2;
        const std::vector<int> expected = levels_by_definition(samples, rate, s, frame);
        for (int b = 0; b < s.band_count(); ++b) {
            // Full scale against the floor 100 dB under it: a step or two
            // of what is left of the filter's stopband.
            QVERIFY2(std::abs(s.level(frame, b) - expected[static_cast<std::size_t>(b)]) <= 2,
                     qPrintable(QStringLiteral("band %1 (%2 Hz): %3, by definition %4")
                                    .arg(b)
                                    .arg(Spectrogram::band_edge_hz(b), 0, 'f', 0)
                                    .arg(s.level(frame, b))
                                    .arg(expected[static_cast<std::size_t>(b)])));
        }
    }
    void levels_follow_the_definition()
    {
        QFETCH(int, rate);
        QFETCH(double, frequency);
        QFETCH(double, amplitude);
        QFETCH(qint64, frame);
        const std::vector<float> samples = tone(rate, 1.0, frequency, amplitude);
        const Spectrogram s = Spectrogram::from_samples(samples, rate);
        if (frame < 0)
            frame = s.frame_count() - 1;
        const std::vector<int> expected = levels_by_definition(samples, rate, s, frame);
        // Checked first, because the loop below indexes expected by the spectrogram's own band
        // count.
        QCOMPARE(static_cast<int>(expected.size()), s.band_count());
        int loudest_band = 0;
        for (int b = 0; b < s.band_count(); ++b) {
            // One step of rounding between float and double arithmetic.
            QVERIFY2(std::abs(s.level(frame, b) - expected[static_cast<std::size_t>(b)]) <= 1,
                     qPrintable(QStringLiteral("band %1: %2, by definition %3")
                                    .arg(b)
                                    .arg(s.level(frame, b))
                                    .arg(expected[static_cast<std::size_t>(b)])));
            // Strictly greater, so the lowest of several equally loud bands is kept.
            if (s.level(frame, b) > s.level(frame, loudest_band))
                loudest_band = b;
        }
        // The tone is loudest in its own band.
        QVERIFY(Spectrogram::band_edge_hz(loudest_band) <= frequency * 1.01);
        // The 1 % of slack lets a tone close to an edge be loudest on the other side of it: 65 Hz
        // is just above the edge at 64.77 Hz, so the band below passes too. Bands are about 8 %
        // wide, so a tone well inside its band gets no such freedom.
        QVERIFY(Spectrogram::band_edge_hz(loudest_band + 1) >= frequency * 0.99);
    }

    void layout_and_memory_data()
    {
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("fft_size");
        QTest::addColumn<int>("hop");
        QTest::addColumn<int>("bands");
        QTest::newRow("44.1 kHz: 2048 points, 10 ms") << 44'100 << 2048 << 441 << 64;
        QTest::newRow("48 kHz: 2048 points, 10 ms") << 48'000 << 2048 << 480 << 64;
        QTest::newRow("96 kHz: 2048 points, 10 ms") << 96'000 << 2048 << 960 << 64;
        // Ten milliseconds would be only about 220 samples here, and 64 bytes for each 220 samples
        // of 4 bytes is over 7 %, more than the test allows. A hop of 512 brings it to 3.1 %.
        QTest::newRow("22.05 kHz: 1024 points, 8 samples a frame for each of 64 bands") << 22'050 << 1024 << 512 << 64;
        // The hop again is 8 samples for each band, 8 * 55 = 440.
        QTest::newRow("8 kHz: 256 points, bands up to 4 kHz only") << 8'000 << 256 << 440 << 55;
    }
    void layout_and_memory()
    {
        QFETCH(int, rate);
        QFETCH(int, fft_size);
        QFETCH(int, hop);
        QFETCH(int, bands);
        const std::vector<float> samples = tone(rate, 7.3, 500.0, 0.5);
        const Spectrogram s = Spectrogram::from_samples(samples, rate);
        QCOMPARE(s.fft_size(), fft_size);
        QCOMPARE(s.hop(), hop);
        QCOMPARE(s.band_count(), bands);
        // The last band has to start below half the rate. At 8 kHz, band 54 starts near 3'725 Hz,
        // while a band 55 would start near 4'020 Hz, past the 4'000 Hz limit.
        QVERIFY(Spectrogram::band_edge_hz(bands - 1) < rate / 2.0);
        // One frame for each hop whose centre is still a sample of the song. At 44.1 kHz, 321'930
        // samples give 730 frames, the last centred on 321'489. Without the - 1, a length that is
        // a multiple of the hop would count a frame centred just past the end.
        QCOMPARE(s.frame_count(), (static_cast<qint64>(samples.size()) - 1) / hop + 1);
        QCOMPARE(s.sample_count(), static_cast<qint64>(samples.size()));
        const double share = static_cast<double>(s.memory_bytes()) / (samples.size() * sizeof(float));
        QVERIFY2(share <= 0.05, qPrintable(QString::number(share)));
        // One byte for each band of each frame, and nothing else is counted.
        QCOMPARE(s.memory_bytes(), static_cast<std::size_t>(s.frame_count() * bands));
    }

    void the_axis_runs_from_60_hz_to_8_khz()
    {
        QCOMPARE(Spectrogram::band_edge_hz(0), 60.0);
        QVERIFY(std::abs(Spectrogram::band_edge_hz(Spectrogram::BANDS) - 8'000.0) < 1e-6);
        for (int b = 0; b < Spectrogram::BANDS; ++b)
            QVERIFY(Spectrogram::band_edge_hz(b + 1) / Spectrogram::band_edge_hz(b) - std::pow(8000.0 / 60.0, 1.0 / 64) < 1e-9);
    }

    void a_burst_shows_from_its_frame_data()
    {
        QTest::addColumn<int>("rate");
        QTest::addColumn<double>("from_s");
        QTest::newRow("44.1 kHz at 1.2345 s") << 44'100 << 1.2345;
        QTest::newRow("48 kHz at 0.5 s") << 48'000 << 0.5;
        QTest::newRow("22.05 kHz at 2.001 s") << 22'050 << 2.001;
    }
    void a_burst_shows_from_its_frame()
    {
        QFETCH(int, rate);
        QFETCH(double, from_s);
        const std::vector<float> samples = tone(rate, 3.0, 1'000.0, 0.5, from_s);
        const Spectrogram s = Spectrogram::from_samples(samples, rate);
        int band = 0;
        // Finds the band that holds 1 kHz. The edges rise to 8 kHz, so the search ends well before
        // the last band.
        while (Spectrogram::band_edge_hz(band + 1) <= 1'000.0)
            ++band;
        // The first frame within 6 dB of the tone's level is the one whose
        // centre is nearest the burst's start, give or take a frame.
        const int full = s.level(s.frame_count() - 10, band);
        // With the window centred on the burst's start, half of it holds the tone, which halves
        // the amplitude and costs 6 dB, or about 15 levels. The reference level is taken ten
        // frames before the end, where the window is clear of the end of the song, and that frame
        // itself meets the condition, so the search stops there at the latest.
        qint64 first = 0;
        while (s.level(first, band) < full - 6.0 / Spectrogram::DB_PER_LEVEL)
            ++first;
        QVERIFY2(std::abs(s.frame_ms(static_cast<double>(first)) - from_s * 1000.0) <= s.frame_ms(1.0),
                 qPrintable(QString::number(s.frame_ms(static_cast<double>(first)))));
        // frame_at has to round to the nearest frame: 1.2345 s at 44.1 kHz is 123.45 hops, so
        // frame 123.
        QCOMPARE(s.frame_at(from_s * 1000.0), static_cast<qint64>(std::llround(from_s * rate / s.hop())));
        // Before the window reaches it, silence.
        QCOMPARE(int(s.level(s.frame_at(from_s * 1000.0 - 100.0), band)), 0);
    }

    void samples_that_are_not_numbers_are_silence_data()
    {
        QTest::addColumn<float>("bad");
        QTest::newRow("NaN") << std::numeric_limits<float>::quiet_NaN();
        QTest::newRow("infinity") << std::numeric_limits<float>::infinity();
        QTest::newRow("minus infinity") << -std::numeric_limits<float>::infinity();
    }
    void samples_that_are_not_numbers_are_silence()
    {
        QFETCH(float, bad);
        std::vector<float> clean = tone(44'100, 1.0, 300.0, 0.4);
        std::vector<float> spoiled = clean;
        // Both vectors differ only in these 100 samples, 0 in one and the bad value in the other.
        // Without special treatment, one such value would spoil all the bands of each frame whose
        // window touches it, so every level of every frame is compared, and exactly.
        for (std::size_t i = 20'000; i < 20'100; ++i) {
            clean[i] = 0.0f;
            spoiled[i] = bad;
        }
        const Spectrogram a = Spectrogram::from_samples(clean, 44'100);
        const Spectrogram b = Spectrogram::from_samples(spoiled, 44'100);
        QCOMPARE(a.frame_count(), b.frame_count());
        for (qint64 f = 0; f < a.frame_count(); ++f) {
            for (int band = 0; band < a.band_count(); ++band)
                QCOMPARE(b.level(f, band), a.level(f, band));
        }
    }

    // The render's road: the same levels, and the samples' memory given back
    // behind the frames (whole 64 kB stretches, which then read as 0).
    void released_samples_give_the_same_levels()
    {
        // Two minutes are about 21 MB, enough for the parts that may stay behind to be small
        // beside what is released.
        const std::vector<float> kept = tone(44'100, 120.0, 523.0, 0.5);
        // The call below overwrites this copy, so the original is kept to tell which samples were
        // changed.
        std::vector<float> given = kept;
        const Spectrogram a = Spectrogram::from_samples(kept, 44'100);
        const Spectrogram b = Spectrogram::from_samples_released(given, 44'100);
        QCOMPARE(b.frame_count(), a.frame_count());
        // Differences are counted over 12'000 frames of 64 bands and judged once, which spares a
        // check for each level.
        qint64 differing = 0;
        for (qint64 f = 0; f < a.frame_count(); ++f) {
            for (int band = 0; band < a.band_count(); ++band)
                differing += b.level(f, band) != a.level(f, band) ? 1 : 0;
        }
        QCOMPARE(differing, qint64{0});
        QCOMPARE(b.memory_bytes(), a.memory_bytes());
        // The first half of the samples (read by the first of the two halves
        // of the work) was handed back but for the parts of 64 kB stretches
        // at either end and the frames since the last release (every 64).
        std::size_t zeros = 0;
        std::size_t nonzero = 0;
        for (std::size_t i = 0; i < given.size() / 2; ++i) {
            // Only samples that were not 0 to begin with can show a release, so the tone's own
            // zeros are left out of both counts.
            nonzero += kept[i] != 0.0f ? 1 : 0;
            zeros += given[i] == 0.0f && kept[i] != 0.0f ? 1 : 0;
        }
        // In samples: 32'768 for two stretches of 64 kB, 28'224 for 64 hops and 2'048 for one
        // window. That makes 63'040, about 2.4 % of the 2'646'000 samples looked at.
        const std::size_t kept_back = 2 * (std::size_t(64) << 10) / sizeof(float) + 64 * 441 + 2048;
        QVERIFY2(zeros + kept_back >= nonzero, qPrintable(QStringLiteral("%1 of %2").arg(zeros).arg(nonzero)));
    }

    void silence_and_nothing()
    {
        const std::vector<float> silence(44'100, 0.0f);
        const Spectrogram quiet = Spectrogram::from_samples(silence, 44'100);
        QCOMPARE(quiet.loudest(), quint8{0});
        QCOMPARE(quiet.frame_count(), qint64{100}); // centred on samples 0, 441, ..., 43659
        // Both a song without samples and a rate of 0 must give an empty spectrogram.
        QVERIFY(Spectrogram::from_samples({}, 44'100).is_empty());
        QVERIFY(Spectrogram::from_samples(silence, 0).is_empty());
        QCOMPARE(Spectrogram::from_samples({}, 44'100).memory_bytes(), std::size_t{0});
    }

    void a_stop_gives_nothing()
    {
        // The stop is requested before the work begins, so the result doesn't depend on timing. It
        // has to be empty and not a partly filled spectrogram.
        std::stop_source stop;
        stop.request_stop();
        QVERIFY(Spectrogram::from_samples(tone(44'100, 2.0, 440.0, 0.5), 44'100, stop.get_token()).is_empty());
    }
};

QTEST_GUILESS_MAIN(TestSpectrogram)
#include "tst_spectrogram.moc"

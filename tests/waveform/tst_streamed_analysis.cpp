// The peaks and the spectrogram made block by block, as a song is decoded,
// against the same made from the whole song at once: equal, whatever the
// blocks' sizes and wherever they cut a frame, a peak block or the filter's reach.

#include "tests/support/test_support.h"
#include "waveform/audio_decode.h"
#include "waveform/centre_voice.h"
#include "waveform/peak_data.h"
#include "waveform/spectrogram.h"
#include "waveform/voice_onsets.h"
#include "waveform/waveform_render.h"

#include <QImage>
#include <QTemporaryDir>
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

// Two channels apart: the material on the left, on the right the same less
// loud and under a tone of its own, so that mid and side both carry sound.
std::vector<float> stereo_material(int rate, double seconds, bool with_damage)
{
    const std::vector<float> left = material(rate, seconds, with_damage);
    std::vector<float> out(2 * left.size());
    for (std::size_t i = 0; i < left.size(); ++i) {
        out[2 * i] = left[i];
        out[2 * i + 1] = static_cast<float>(0.6 * left[i] + 0.3 * std::sin(2.0 * std::numbers::pi * 660.0 * static_cast<double>(i) / rate));
    }
    return out;
}

// Feeds interleaved stereo frames to a centre voice builder in blocks of
// the sizes given, round and round, from frame `from` up to frame `to`.
void feed_stereo(CentreVoice::Builder &builder, const std::vector<float> &interleaved, const QList<int> &sizes,
                 std::size_t from, std::size_t to)
{
    std::size_t at = from;
    for (qsizetype k = 0; at < to; ++k) {
        const auto size = std::min<std::size_t>(static_cast<std::size_t>(sizes[k % sizes.size()]), to - at);
        builder.add(interleaved.data() + 2 * at, size, 2);
        at += size;
    }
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

struct PictureDifference {
    int most = 0;      // the largest difference of a channel
    qint64 pixels = 0; // pixels that differ at all
    qint64 plain = 0;  // pixels that differ by more than a quarter of the range
};

// Where the picks differ, the line's edges take other shades of the
// antialiasing; a pixel that changes by more than a quarter is one the eye
// could tell.
constexpr int PLAIN_DIFFERENCE = 64;
// At most this share of a picture's pixels may differ plainly, in parts per
// ten thousand.
constexpr qint64 PLAIN_PIXELS_PER_10000 = 5;

PictureDifference difference(const QImage &a, const QImage &b)
{
    PictureDifference d;
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    for (int row = 0; row < x.height(); ++row) {
        for (int column = 0; column < x.width(); ++column) {
            const QRgb p = x.pixel(column, row);
            const QRgb q = y.pixel(column, row);
            const int most = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                       std::abs(qBlue(p) - qBlue(q))});
            d.most = std::max(d.most, most);
            d.pixels += most > 0 ? 1 : 0;
            d.plain += most > PLAIN_DIFFERENCE ? 1 : 0;
        }
    }
    return d;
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

    void the_centre_voice_is_the_whole_songs_data()
    {
        QTest::addColumn<int>("rate");
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QList<int>>("sizes");
        QTest::addColumn<bool>("damaged");
        QTest::addColumn<double>("second_part_at"); // share of the song; 0: one part
        QTest::newRow("44.1 kHz in the decoders' blocks") << 44'100 << 7.3 << QList<int>{65'536} << false << 0.0;
        QTest::newRow("44.1 kHz in odd blocks smaller than a frame") << 44'100 << 3.1 << QList<int>{1, 777, 3, 1'151}
                                                                    << false << 0.0;
        QTest::newRow("48 kHz in two parts") << 48'000 << 4.0 << QList<int>{4'095, 1} << false << 0.43;
        QTest::newRow("44.1 kHz in two parts, damaged") << 44'100 << 5.0 << QList<int>{65'536} << true << 0.5;
        QTest::newRow("22.05 kHz in two parts cut mid-frame") << 22'050 << 3.0 << QList<int>{333} << false << 0.3711;
        QTest::newRow("8 kHz in one block") << 8'000 << 5.0 << QList<int>{1 << 20} << false << 0.0;
        QTest::newRow("shorter than one window") << 44'100 << 0.01 << QList<int>{100} << false << 0.0;
    }
    void the_centre_voice_is_the_whole_songs()
    {
        QFETCH(int, rate);
        QFETCH(double, seconds);
        QFETCH(QList<int>, sizes);
        QFETCH(bool, damaged);
        QFETCH(double, second_part_at);
        const std::vector<float> interleaved = stereo_material(rate, seconds, damaged);
        const std::size_t frames = interleaved.size() / 2;
        std::vector<float> left(frames);
        std::vector<float> right(frames);
        for (std::size_t i = 0; i < frames; ++i) {
            left[i] = interleaved[2 * i];
            right[i] = interleaved[2 * i + 1];
        }
        const CentreVoice whole = CentreVoice::from_channels(left, right, rate);
        QCOMPARE(whole.frame_count(), (static_cast<qint64>(frames) - 1) / Spectrogram::hop_for(rate) + 1);
        QVERIFY(std::any_of(whole.frame_levels().begin(), whole.frame_levels().end(), [](quint8 l) { return l > 0; }));

        const auto middle = static_cast<std::size_t>(second_part_at * static_cast<double>(frames));
        CentreVoice::Builder first(rate, static_cast<qint64>(frames));
        if (middle == 0) {
            feed_stereo(first, interleaved, sizes, 0, frames);
        } else {
            CentreVoice::Builder second(rate, static_cast<qint64>(frames), static_cast<qint64>(middle));
            feed_stereo(second, interleaved, sizes, middle, frames);
            feed_stereo(first, interleaved, sizes, 0, middle);
            first.append(std::move(second));
        }
        const CentreVoice streamed = first.finish();
        QCOMPARE(streamed.frame_count(), whole.frame_count());
        qint64 differing = 0;
        for (qint64 f = 0; f < whole.frame_count(); ++f)
            differing += streamed.level(f) != whole.level(f) ? 1 : 0;
        QCOMPARE(differing, qint64{0});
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

        PeakData::Builder builder(rate);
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

    // The line's picks as the whole song's when the length is known, and
    // near them when it is not: the pictures then differ by a few pixels'
    // shades at most.
    void the_line_is_the_whole_songs_data()
    {
        QTest::addColumn<qint64>("expected");
        QTest::addColumn<int>("samples");
        QTest::addColumn<int>("width");
        QTest::addColumn<QList<int>>("sizes");
        QTest::newRow("known length, decoders' blocks") << qint64{441'000} << 441'000 << 1000 << QList<int>{65'536};
        QTest::newRow("known length, odd blocks") << qint64{300'001} << 300'001 << 777 << QList<int>{1, 17, 4'097};
        QTest::newRow("fewer samples than quarters") << qint64{1'000} << 1'000 << 1000 << QList<int>{3};
        QTest::newRow("length unknown") << qint64{0} << 441'000 << 1000 << QList<int>{65'536};
        QTest::newRow("length unknown, a long song") << qint64{0} << 2'646'000 << 1000 << QList<int>{65'536};
        QTest::newRow("header said less") << qint64{400'000} << 441'000 << 1000 << QList<int>{65'536};
        QTest::newRow("header said more") << qint64{500'000} << 441'000 << 1000 << QList<int>{65'536};
    }
    void the_line_is_the_whole_songs()
    {
        QFETCH(qint64, expected);
        QFETCH(int, samples);
        QFETCH(int, width);
        QFETCH(QList<int>, sizes);
        const std::vector<float> song = material(44'100, samples / 44'100.0, false);
        LinePicker picker(width, expected);
        feed(picker, song, sizes);
        QCOMPARE(picker.sample_count(), static_cast<qint64>(song.size()));
        const std::vector<LinePoint> points = picker.points();
        for (const LinePoint &p : points)
            QCOMPARE(p.value, song[static_cast<std::size_t>(p.index)]);
        const QColor wave(0, 255, 0);
        const QColor background(0, 0, 0);
        const QImage streamed = draw_line_points(points, static_cast<std::int64_t>(song.size()), width, 220, wave, background);
        const QImage whole = draw_waveform(song, width, 220, wave, background);
        const PictureDifference d = difference(streamed, whole);
        if (expected == samples) {
            const std::vector<std::int64_t> kept = samples_to_draw(song, width);
            QCOMPARE(points.size(), kept.size());
            for (std::size_t i = 0; i < kept.size(); ++i)
                QCOMPARE(points[i].index, kept[i]);
            QCOMPARE(d.pixels, qint64{0});
        } else {
            QVERIFY2(d.plain * 10'000 <= PLAIN_PIXELS_PER_10000 * streamed.width() * streamed.height(),
                     qPrintable(QStringLiteral("%1 pixels differ plainly, %2 at all").arg(d.plain).arg(d.pixels)));
            qInfo("%lld pixels differ plainly, %lld at all", d.plain, d.pixels);
        }
    }

    // The render's whole road, from each decoder: the peaks, the spectrogram
    // and the onsets equal those of the whole decoded song, and so does the
    // picture (a song whose length no decoder tells in advance within a few
    // pixels' shades).
    void the_render_is_the_whole_songs_data()
    {
        QTest::addColumn<QString>("file_name");
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("seconds");
        QTest::newRow("WAV at 44.1 kHz") << QStringLiteral("song.wav") << 44'100 << 9;
        QTest::newRow("FLAC at 48 kHz") << QStringLiteral("song.flac") << 48'000 << 9;
        QTest::newRow("MP3") << QStringLiteral("song.mp3") << 44'100 << 9;
        // Long enough to be decoded in two halves at once, which join where
        // a block of the peaks, a frame and the filter's reach cross them.
        QTest::newRow("MP3 in two halves") << QStringLiteral("song.mp3") << 44'100 << 40;
        QTest::newRow("MP3 in two halves at 48 kHz") << QStringLiteral("song.mp3") << 48'000 << 31;
        QTest::newRow("WAV in two halves") << QStringLiteral("song.wav") << 44'100 << 40;
        QTest::newRow("FLAC in two halves at 48 kHz") << QStringLiteral("song.flac") << 48'000 << 31;
        QTest::newRow("Ogg Vorbis at 22.05 kHz") << QStringLiteral("song.ogg") << 22'050 << 9;
        QTest::newRow("M4A through ffmpeg") << QStringLiteral("song.m4a") << 44'100 << 9;
    }
    void the_render_is_the_whole_songs()
    {
        QFETCH(QString, file_name);
        QFETCH(int, rate);
        QFETCH(int, seconds);
        QTemporaryDir dir;
        const QString audio = dir.filePath(file_name);
        // A tone under pulsing pink noise, with a voice-like burst.
        test::run_ffmpeg({QStringLiteral("-filter_complex"),
                          QStringLiteral("sine=f=220:d=%2:r=%1,volume=0.5[a];anoisesrc=d=%2:c=pink:r=%1:a=0.3,"
                                         "tremolo=f=2:d=0.9[b];[a][b]amix=inputs=2,aformat=channel_layouts=stereo,"
                                         "pan=stereo|c0=c0|c1=0.6*c1")
                              .arg(rate)
                              .arg(seconds),
                          audio});
        const QString png = dir.filePath(QStringLiteral("wave.png"));
        const RenderedSong song = render_waveform_background(audio, png, 1000, 220);

        const DecodedAudio decoded = load_audio_any(audio);
        const std::vector<float> &mono = decoded.channels.front();
        const PeakData peaks = PeakData::from_samples(mono, decoded.rate);
        QCOMPARE(song.peaks->sample_count(), peaks.sample_count());
        QCOMPARE(song.peaks->peak(), peaks.peak());
        for (std::size_t l = 0; l < peaks.levels().size(); ++l) {
            QVERIFY(song.peaks->levels()[l].lows == peaks.levels()[l].lows);
            QVERIFY(song.peaks->levels()[l].highs == peaks.levels()[l].highs);
        }
        Spectrogram spectrogram = Spectrogram::from_samples(mono, decoded.rate);
        QCOMPARE(song.spectrogram->frame_count(), spectrogram.frame_count());
        QCOMPARE(song.spectrogram->sample_rate(), decoded.rate);
        qint64 differing = 0;
        for (qint64 f = 0; f < spectrogram.frame_count(); ++f) {
            for (int b = 0; b < spectrogram.band_count(); ++b)
                differing += song.spectrogram->level(f, b) != spectrogram.level(f, b) ? 1 : 0;
        }
        QCOMPARE(differing, qint64{0});
        // Heard from the middle as from the whole song's two channels; the
        // ffmpeg child gives the mono mix alone, and with it no middle.
        if (file_name.endsWith(QLatin1String(".m4a"))) {
            QVERIFY(!song.spectrogram->centre_voice());
        } else {
            const DecodedAudio stereo = load_audio_any(audio, std::nullopt, false);
            QCOMPARE(stereo.channels.size(), std::size_t{2});
            QVERIFY(song.spectrogram->centre_voice());
            const CentreVoice whole = CentreVoice::from_channels(stereo.channels[0], stereo.channels[1], stereo.rate);
            QVERIFY(*song.spectrogram->centre_voice() == whole);
            spectrogram.set_centre_voice(whole);
        }

        QCOMPARE(*song.voice_onsets, detect_voice_onsets(spectrogram));

        const QImage whole = draw_waveform(mono, 1000, 220, QColor(0, 255, 0), QColor(0, 0, 0));
        const PictureDifference d = difference(QImage(png), whole);
        if (file_name.endsWith(QLatin1String(".m4a")))
            QVERIFY2(d.plain * 10'000 <= PLAIN_PIXELS_PER_10000 * 1000 * 220,
                     qPrintable(QStringLiteral("%1 pixels differ plainly, %2 at all").arg(d.plain).arg(d.pixels)));
        else
            QVERIFY2(d.pixels == 0, qPrintable(QStringLiteral("%1 pixels differ, by up to %2").arg(d.pixels).arg(d.most)));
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

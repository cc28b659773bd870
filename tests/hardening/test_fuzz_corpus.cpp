// Replays the fuzzers' seed corpora and every input a fuzzer ever failed on
// through the same checks the fuzz targets make, so a regression shows in
// the ordinary suite without clang or libFuzzer.

#include "fuzz/fuzz_checks.h"
#include "waveform/audio_decode.h"
#include "waveform/ffmpeg_decode.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <limits>
#include <vector>

using namespace tavrinel;

using Channels = std::vector<std::vector<float>>;

namespace {

// Forty loud channels that cancel in pairs, the positive half first, and one
// quiet channel: any sum that rounds on the way to the small mean shows.
Channels loud_channels_of_both_signs()
{
    constexpr int frames = 3;
    Channels channels(41, std::vector<float>(frames));
    for (int f = 0; f < frames; ++f) {
        for (int k = 0; k < 20; ++k) {
            const float loud = 1e33f * (1.0f + static_cast<float>(k + f) / 7.0f);
            channels[std::size_t(k)][std::size_t(f)] = loud;
            channels[std::size_t(20 + k)][std::size_t(f)] = -loud;
        }
        channels[40][std::size_t(f)] = 1.0f + static_cast<float>(f);
    }
    return channels;
}

// Samples near -120 dBFS, where a fixed floor of 1e-5 would hide any mistake.
Channels quiet_channels()
{
    return {{1e-6f, -2e-6f}, {3e-6f, 5e-7f}, {-1.5e-6f, 2.5e-6f}};
}

// The mean of each frame in double, stored as a float, optionally leaving a channel out.
std::vector<float> mean_mix(const Channels &channels, std::optional<std::size_t> left_out = std::nullopt)
{
    std::vector<float> mixed(channels.front().size());
    for (std::size_t f = 0; f < mixed.size(); ++f) {
        double sum = 0.0;
        for (std::size_t c = 0; c < channels.size(); ++c) {
            if (c != left_out)
                sum += channels[c][f];
        }
        mixed[f] = static_cast<float>(sum / static_cast<double>(channels.size()));
    }
    return mixed;
}

// Each channel weighted by 1/n and summed in single precision.
std::vector<float> single_precision_mix(const Channels &channels)
{
    const float inv = 1.0f / static_cast<float>(channels.size());
    std::vector<float> mixed(channels.front().size());
    for (std::size_t f = 0; f < mixed.size(); ++f) {
        float sum = 0.0f;
        for (const std::vector<float> &channel : channels)
            sum += inv * channel[f];
        mixed[f] = sum;
    }
    return mixed;
}

QByteArray read_all(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return file.readAll();
}

// One row per file of fuzz/corpus/<target> and fuzz/regressions/<target>.
void add_rows(const QString &target)
{
    QTest::addColumn<QString>("path");
    int rows = 0;
    for (const QString &kind : {QStringLiteral("corpus"), QStringLiteral("regressions")}) {
        const QDir dir(QStringLiteral(TAVRINEL_FUZZ_DIR "/") + kind + u'/' + target);
        for (const QString &name : dir.entryList(QDir::Files, QDir::Name)) {
            QTest::newRow(qPrintable(kind + u'/' + name)) << dir.filePath(name);
            ++rows;
        }
    }
    if (rows == 0)
        qFatal("no inputs for %s under %s", qPrintable(target), TAVRINEL_FUZZ_DIR);
}

} // namespace

class TestFuzzCorpus : public QObject
{
    Q_OBJECT

    QTemporaryDir work;

private slots:
    void initTestCase()
    {
        QVERIFY(work.isValid());
        // As in the audio fuzzer: the decoders alone, ffmpeg out of reach.
        qputenv("PATH", QFile::encodeName(work.path()));
        QVERIFY(!_get_ffmpeg_cmd().has_value());
    }

    void lyrics_data() { add_rows(QStringLiteral("lyrics")); }
    void lyrics()
    {
        QFETCH(QString, path);
        const QString failure = fuzz::check_lyrics_bytes(read_all(path));
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    void time_tags_data() { add_rows(QStringLiteral("time_tags")); }
    void time_tags()
    {
        QFETCH(QString, path);
        const QString failure = fuzz::check_time_tag_bytes(read_all(path));
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    void srt_data() { add_rows(QStringLiteral("srt")); }
    void srt()
    {
        QFETCH(QString, path);
        const QString failure = fuzz::check_subtitle_bytes(read_all(path), false);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    void webvtt_data() { add_rows(QStringLiteral("webvtt")); }
    void webvtt()
    {
        QFETCH(QString, path);
        const QString failure = fuzz::check_subtitle_bytes(read_all(path), true);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    void audio_data() { add_rows(QStringLiteral("audio")); }
    void audio()
    {
        QFETCH(QString, path);
        const QByteArray bytes = read_all(path);
        const QString failure = fuzz::check_audio_bytes(bytes, work.path());
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        // The seeds are real files: each one decodes in-process.
        if (path.contains(QStringLiteral("/corpus/"))) {
            const QString copy = QDir(work.path()).filePath(QStringLiteral("input") + fuzz::audio_suffix_for(bytes));
            const std::optional<DecodedAudio> decoded = decode_in_process(copy, true);
            QVERIFY(decoded.has_value());
            QVERIFY(!decoded->channels.front().empty());
        }
    }

    // The mix check lets through exactly what rounding allows.
    void mono_mix_check_data()
    {
        QTest::addColumn<Channels>("channels");
        QTest::addColumn<std::vector<float>>("mixed");
        QTest::addColumn<bool>("accepted");

        const Channels loud = loud_channels_of_both_signs();
        const Channels quiet = quiet_channels();
        const float tiniest = std::numeric_limits<float>::denorm_min();
        QTest::newRow("41 loud channels, mean summed in double") << loud << mean_mix(loud) << true;
        QTest::newRow("41 loud channels, summed in single precision") << loud << single_precision_mix(loud) << false;
        QTest::newRow("41 loud channels, a loud one dropped") << loud << mean_mix(loud, 0) << false;
        QTest::newRow("quiet channels, mean") << quiet << mean_mix(quiet) << true;
        QTest::newRow("quiet channels, one dropped") << quiet << mean_mix(quiet, 2) << false;
        QTest::newRow("stereo of the smallest subnormal halves to zero")
            << Channels{{tiniest}, {tiniest}} << std::vector<float>{0.0f} << true;
        QTest::newRow("mix one sample short") << quiet << std::vector<float>{mean_mix(quiet).front()} << false;
    }
    void mono_mix_check()
    {
        QFETCH(Channels, channels);
        QFETCH(std::vector<float>, mixed);
        QFETCH(bool, accepted);
        const QString failure = fuzz::check_mono_mix(mixed, channels);
        QVERIFY2(failure.isEmpty() == accepted, qPrintable(failure.isEmpty() ? QStringLiteral("accepted") : failure));
    }

    // A header that claims 2^36 frames over a 0.1 s FLAC file: the file is
    // read in-process for what it really holds.
    void flac_with_absurd_frame_count()
    {
        const QString path = QDir(work.path()).filePath(QStringLiteral("claims.flac"));
        QVERIFY(QFile::copy(QStringLiteral(TAVRINEL_FUZZ_DIR "/regressions/audio/flac_header_claims_2pow36_frames.flac"),
                            path));
        const std::optional<DecodedAudio> decoded = decode_in_process(path, true);
        QVERIFY(decoded.has_value());
        QCOMPARE(decoded->rate, 8000);
        QCOMPARE(decoded->channels.front().size(), std::size_t(800));
    }
};

QTEST_GUILESS_MAIN(TestFuzzCorpus)
#include "test_fuzz_corpus.moc"

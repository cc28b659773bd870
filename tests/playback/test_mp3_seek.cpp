// Seeks in VBR MP3 files must land where they claim: the files encode their
// own time as a rising tone, and the test listens to what libVLC plays.

#include "playback/audio_player.h"
#include "tests/support/test_support.h"

#include <QTemporaryDir>
#include <QTest>

#include <vlc/vlc.h>

#include <cmath>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

using namespace tavrinel;

namespace {

constexpr unsigned RATE = 44100;
constexpr double LENGTH_S = 30.0;
// Instantaneous frequency of the left channel: F0 + SLOPE * t.
constexpr double F0 = 200.0;
constexpr double SLOPE = 60.0;

// Collects the left channel of what libVLC delivers after the next flush,
// i.e. after the seek.
struct Capture
{
    std::mutex mutex;
    bool armed = false;
    bool flushed = false;
    std::vector<std::int16_t> left;

    void arm()
    {
        std::lock_guard lock(mutex);
        armed = true;
        flushed = false;
        left.clear();
    }

    static void on_play(void *opaque, const void *samples, unsigned count, int64_t)
    {
        auto *self = static_cast<Capture *>(opaque);
        std::lock_guard lock(self->mutex);
        if (!self->flushed)
            return;
        const auto *frames = static_cast<const std::int16_t *>(samples);
        for (unsigned i = 0; i < count; ++i)
            self->left.push_back(frames[2 * i]);
    }
    static void on_flush(void *opaque, int64_t)
    {
        auto *self = static_cast<Capture *>(opaque);
        std::lock_guard lock(self->mutex);
        if (self->armed) {
            self->flushed = true;
            self->left.clear();
        }
    }
};

// Mean frequency of a window from interpolated rising zero crossings.
std::optional<double> frequency_of(const std::int16_t *s, std::size_t count)
{
    double first = -1, last = -1;
    int crossings = 0;
    for (std::size_t i = 1; i < count; ++i) {
        if (s[i - 1] < 0 && s[i] >= 0) {
            const double t = double(i - 1) + double(-s[i - 1]) / double(s[i] - s[i - 1]);
            if (first < 0)
                first = t;
            last = t;
            ++crossings;
        }
    }
    if (crossings < 3)
        return std::nullopt;
    return double(crossings - 1) * RATE / (last - first);
}

// The file position, in ms, of the first sample delivered after the seek.
// After a jump the MP3 decoder gives silence until its bit reservoir refills,
// so the tone is read one frame after it starts.
std::optional<double> played_position_ms(const std::vector<std::int16_t> &s)
{
    constexpr std::size_t settle = 1152, window = RATE / 20;
    std::size_t onset = 0;
    while (onset < s.size() && std::abs(int(s[onset])) < 2000)
        ++onset;
    const std::size_t from = onset + settle;
    if (from + window > s.size())
        return std::nullopt;
    const std::optional<double> f = frequency_of(s.data() + from, window);
    if (!f)
        return std::nullopt;
    const double centre_s = (*f - F0) / SLOPE;
    return (centre_s - double(from + window / 2) / RATE) * 1000.0;
}

} // namespace

class TestMp3Seek : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir;

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        // Left: the rising tone. Right: noise that comes and goes, so the
        // bitrate swings widely and the average is far from local rates.
        const QString source = QStringLiteral(
            "aevalsrc=exprs='0.6*sin(2*PI*(%1*t+%2*t*t))|"
            "if(lt(mod(t,10),4),0.5*(random(0)*2-1),0)':s=%3:d=%4")
                                   .arg(F0).arg(SLOPE / 2).arg(RATE).arg(LENGTH_S);
        for (const bool xing : {true, false}) {
            test::run_ffmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), source,
                              QStringLiteral("-c:a"), QStringLiteral("libmp3lame"), QStringLiteral("-q:a"),
                              QStringLiteral("4"), QStringLiteral("-joint_stereo"), QStringLiteral("0"),
                              QStringLiteral("-write_xing"), xing ? QStringLiteral("1") : QStringLiteral("0"),
                              dir.filePath(xing ? QStringLiteral("xing.mp3") : QStringLiteral("plain.mp3"))});
        }
    }

    void seek_plays_the_target_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<qint64>("target");
        for (const char *file : {"xing.mp3", "plain.mp3"}) {
            for (const qint64 target : {3500, 11000, 17250, 26000})
                QTest::addRow("%s at %lld ms", file, static_cast<long long>(target))
                    << QString::fromLatin1(file) << target;
        }
    }

    void seek_plays_the_target()
    {
        QFETCH(QString, file);
        QFETCH(qint64, target);

        // Before the engine, so that it outlives libVLC's audio thread,
        // which the engine stops when it goes.
        Capture capture;
        AudioPlayer engine;
        libvlc_audio_set_callbacks(engine.media_player(), &Capture::on_play, nullptr, nullptr, &Capture::on_flush,
                                   nullptr, &capture);
        libvlc_audio_set_format(engine.media_player(), "S16N", RATE, 2);

        engine.load(dir.filePath(file));
        QTRY_VERIFY_WITH_TIMEOUT(engine.get_duration_ms() > 0, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(libvlc_media_player_get_state(engine.media_player()), libvlc_Paused, 5000);
        engine.play_pause();
        QTRY_VERIFY_WITH_TIMEOUT(engine.is_playing(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(libvlc_media_player_get_time(engine.media_player()) > 0, 5000);

        capture.arm();
        engine.set_time_ms(target);
        std::optional<double> played;
        const auto heard = [&] {
            std::lock_guard lock(capture.mutex);
            played = played_position_ms(capture.left);
            return played.has_value();
        };
        QTRY_VERIFY_WITH_TIMEOUT(heard(), 5000);
        QVERIFY2(std::abs(*played - double(target)) <= 100.0,
                 QByteArray("playing at " + QByteArray::number(*played, 'f', 0) + " ms after a seek to "
                            + QByteArray::number(target) + " ms")
                     .constData());
    }
};

QTEST_GUILESS_MAIN(TestMp3Seek)
#include "test_mp3_seek.moc"

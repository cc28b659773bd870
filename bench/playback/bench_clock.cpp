// Clock fidelity: plays a generated tone for 5 s, reads libVLC's own position
// and the interpolated clock every millisecond, fits each series with a least
// squares line against the monotonic clock and prints how far the readings
// stray from it.

#include "playback/audio_player.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <vlc/vlc.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>
#include <vector>

using namespace tavrinel;
using Clock = std::chrono::steady_clock;

namespace {

struct Fit
{
    double slope = 0, intercept = 0;
    double p50 = 0, p99 = 0, max = 0;
};

Fit fit(const std::vector<double> &x, const std::vector<double> &y)
{
    const double n = double(x.size());
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        sx += x[i];
        sy += y[i];
        sxx += x[i] * x[i];
        sxy += x[i] * y[i];
    }
    Fit f;
    f.slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
    f.intercept = (sy - f.slope * sx) / n;
    std::vector<double> dev(x.size());
    for (std::size_t i = 0; i < x.size(); ++i)
        dev[i] = std::abs(y[i] - (f.slope * x[i] + f.intercept));
    std::sort(dev.begin(), dev.end());
    const auto at = [&](double q) { return dev[std::min(dev.size() - 1, std::size_t(q * double(dev.size())))]; };
    f.p50 = at(0.50);
    f.p99 = at(0.99);
    f.max = dev.back();
    return f;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    constexpr double RUN_S = 5.0;

    QTemporaryDir dir;
    const QString tone = dir.filePath(QStringLiteral("tone.wav"));
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral(TAVRINEL_FFMPEG),
                 {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
                  QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("sine=frequency=440:duration=9"),
                  tone});
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0) {
        std::fprintf(stderr, "ffmpeg failed\n");
        return 1;
    }

    AudioPlayer engine;
    libvlc_media_player_t *vlc = engine.media_player();
    engine.load(tone);
    const auto give_up = Clock::now() + std::chrono::seconds(10);
    while (engine.get_duration_ms() <= 0 && Clock::now() < give_up)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    engine.play_pause();
    // Measure from libVLC's first report on, as a user hears it.
    while (libvlc_media_player_get_time(vlc) <= 0 && Clock::now() < give_up)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (libvlc_media_player_get_time(vlc) <= 0) {
        std::fprintf(stderr, "libVLC did not start playing\n");
        return 1;
    }

    std::vector<double> wall, raw, interpolated;
    const auto start = Clock::now();
    auto next = start;
    while (next - start < std::chrono::duration<double>(RUN_S)) {
        std::this_thread::sleep_until(next);
        const qint64 r = libvlc_media_player_get_time(vlc);
        const qint64 c = engine.get_time_ms();
        wall.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        raw.push_back(double(r));
        interpolated.push_back(double(c));
        next += std::chrono::milliseconds(1);
    }

    std::size_t reports = 1;
    for (std::size_t i = 1; i < raw.size(); ++i)
        reports += raw[i] != raw[i - 1];

    const Fit a = fit(wall, raw);
    const Fit b = fit(wall, interpolated);
    std::printf("clock fidelity: %zu readings over %.1f s, %zu distinct libVLC reports (mean step %.0f ms)\n",
                raw.size(), RUN_S, reports, (raw.back() - raw.front()) / double(std::max<std::size_t>(reports - 1, 1)));
    std::printf("deviation from a least squares line against the monotonic clock, ms\n");
    std::printf("%-28s %8s %8s %8s %8s\n", "", "p50", "p99", "max", "slope");
    std::printf("%-28s %8.1f %8.1f %8.1f %8.4f\n", "libvlc_media_player_get_time", a.p50, a.p99, a.max, a.slope);
    std::printf("%-28s %8.1f %8.1f %8.1f %8.4f\n", "get_time_ms (interpolated)", b.p50, b.p99, b.max, b.slope);
    std::printf("target: interpolated p99 <= 10 ms: %s\n", b.p99 <= 10.0 ? "met" : "NOT met");
    return 0;
}

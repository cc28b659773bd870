// Clock fidelity: plays a generated tone for 5 s, reads libVLC's own position
// and the interpolated clock every millisecond, fits each series with a least
// squares line against the monotonic clock and prints how far the readings
// stray from it. Then seeks 20 times and prints how far the clock strays in
// the 500 ms after each seek from the line that libVLC's reports settle on.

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

// A line y = slope * x + intercept and how far the points lie from it. The deviations are absolute
// and in the unit of y, here milliseconds.
struct Fit
{
    double slope = 0, intercept = 0;
    double p50 = 0, p99 = 0, max = 0;
};

// Ordinary least squares from running sums. For x = 0, 1, 2 and y = 0, 2, 1 the slope is (3 * 4 -
// 3 * 3) / (3 * 5 - 3 * 3) = 0.5 and the intercept (3 - 1.5) / 3 = 0.5, which leaves deviations of
// 0.5, 1 and 0.5. Both lists must have the same length and x at least two different values,
// otherwise the divisor is zero.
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
    // Picks from the sorted deviations without interpolating: with 5000 readings, q = 0.99 takes
    // index 4950. The min keeps q = 1 on the last element.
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
                  QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("sine=frequency=440:duration=60"),
                  tone});
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0) {
        std::fprintf(stderr, "ffmpeg failed\n");
        return 1;
    }

    AudioPlayer engine;
    // The handle belongs to the engine's own player, so the raw and the interpolated readings
    // describe the same playback.
    libvlc_media_player_t *vlc = engine.media_player();
    engine.load(tone);
    // One deadline of ten seconds covers both waits, for the duration to become known and for the
    // first report. Running out of it does not stop the program here; the check after the second
    // wait does.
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
        // Wake-ups follow a fixed 1 ms grid from the start instead of a sleep after each reading.
        // A late wake-up is followed by readings without a pause until the grid is caught up, so
        // the loop takes 5000 readings however the thread is scheduled.
        std::this_thread::sleep_until(next);
        const qint64 r = libvlc_media_player_get_time(vlc);
        const qint64 c = engine.get_time_ms();
        // The time is taken after both reads, so it lags them slightly. A constant lag only shifts
        // the intercept of the fit and adds nothing to the deviations.
        wall.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        raw.push_back(double(r));
        interpolated.push_back(double(c));
        next += std::chrono::milliseconds(1);
    }

    // Counts the runs of equal values, starting at 1 for the first: 0, 0, 250, 250, 500 makes
    // three reports, and the mean step is 500 / 2 = 250 ms. The max in the printout avoids
    // dividing by zero when the value never changed.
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

    // Seeks, forward and back in turn. A report is exact when it changes, so
    // the line is fitted to the changes 600 to 1500 ms after the seek.
    constexpr int SEEKS = 20;
    constexpr double MEASURED_MS = 500, SETTLED_FROM_MS = 600, SETTLED_TO_MS = 1500;
    std::vector<double> seek_deviation, seek_signed, raw_deviation, worst_per_seek, clipped_deviation, later_deviation;
    int before_target = 0;
    for (int i = 0; i < SEEKS; ++i) {
        // Even seeks go to 40000, 41000 and so on up to 49000 ms, odd ones to 10000 up to 19000
        // ms. Each jump is therefore about 30 s long, and no target repeats or comes near the end
        // of the 60 s tone.
        const qint64 target = 10000 + (i % 2 == 0 ? 30000 : 0) + 1000 * (i / 2);
        // Taken before the seek call, so the time the call itself needs is part of the measured
        // window.
        const auto seek_at = Clock::now();
        engine.set_time_ms(target);
        std::vector<double> t_ms, clock_ms, report_ms, change_t, change_v;
        qint64 last_report = libvlc_media_player_get_time(vlc);
        auto tick = seek_at;
        while (Clock::now() - seek_at < std::chrono::duration<double, std::milli>(SETTLED_TO_MS)) {
            std::this_thread::sleep_until(tick);
            const qint64 r = libvlc_media_player_get_time(vlc);
            const qint64 c = engine.get_time_ms();
            const double t = std::chrono::duration<double, std::milli>(Clock::now() - seek_at).count();
            if (t < MEASURED_MS) {
                t_ms.push_back(t);
                clock_ms.push_back(double(c));
                report_ms.push_back(double(r));
                // Adds one for each reading that still lies below the target.
                before_target += c < target;
            }
            if (r != last_report && t >= SETTLED_FROM_MS) {
                change_t.push_back(t);
                change_v.push_back(double(r));
            }
            // Updated on every pass, also before the settled range begins, so that a change made
            // earlier is not mistaken for a new report at 600 ms.
            last_report = r;
            tick += std::chrono::milliseconds(1);
        }
        // Two changes are the least that define a line; with fewer, the fit would divide by zero.
        if (change_t.size() < 2) {
            std::fprintf(stderr, "seek %d: libVLC's reports did not settle\n", i + 1);
            return 1;
        }
        const Fit line = fit(change_t, change_v);
        worst_per_seek.push_back(0.0);
        for (std::size_t k = 0; k < t_ms.size(); ++k) {
            // The settled line is carried back to the time of the reading. If the song resumes 80
            // ms after a seek to 40000, the line is about 39920 + t; at t = 30 it gives 39950. A
            // clock standing at 40000 is then 50 ms off the line, but 0 off max(line, target).
            const double expected = line.slope * t_ms[k] + line.intercept;
            seek_signed.push_back(clock_ms[k] - expected);
            seek_deviation.push_back(std::abs(clock_ms[k] - expected));

            // Until the song goes on it stands at the target; the line taken
            // back before then runs below the target, where the song never is.
            clipped_deviation.push_back(std::abs(clock_ms[k] - std::max(expected, double(target))));
            worst_per_seek.back() = std::max(worst_per_seek.back(), clipped_deviation.back());
            if (i > 0)
                later_deviation.push_back(clipped_deviation.back());
            raw_deviation.push_back(std::abs(report_ms[k] - expected));
        }
    }
    // Works on a copy, because the same lists are asked for several percentiles and seek_signed
    // must stay matched to nothing but its own readings; the index is chosen as in fit().
    const auto percentile = [](std::vector<double> v, double q) {
        std::sort(v.begin(), v.end());
        return v[std::min(v.size() - 1, std::size_t(q * double(v.size())))];
    };
    // Keeps the sign that the percentiles drop: a positive mean says the clock runs ahead of the
    // line, a negative one that it lags.
    double mean_signed = 0;
    for (double d : seek_signed)
        mean_signed += d / double(seek_signed.size());
    std::printf("\nseeks: %d, readings in the %.0f ms after each: %zu; deviation from the line of the settled "
                "reports, ms\n", SEEKS, MEASURED_MS, seek_deviation.size());
    std::printf("%-28s %8s %8s %8s %8s\n", "", "p50", "p99", "max", "mean");
    std::printf("%-28s %8.1f %8.1f %8.1f %8s\n", "libvlc_media_player_get_time", percentile(raw_deviation, 0.5),
                percentile(raw_deviation, 0.99), percentile(raw_deviation, 1.0), "");
    std::printf("%-28s %8.1f %8.1f %8.1f %+8.1f\n", "get_time_ms (interpolated)", percentile(seek_deviation, 0.5),
                percentile(seek_deviation, 0.99), percentile(seek_deviation, 1.0), mean_signed);
    std::printf("%-28s %8.1f %8.1f %8.1f\n", "  against max(line, target)", percentile(clipped_deviation, 0.5),
                percentile(clipped_deviation, 0.99), percentile(clipped_deviation, 1.0));
    std::printf("%-28s %8.1f %8.1f %8.1f\n", "  seeks 2-20, max(line, t.)", percentile(later_deviation, 0.5),
                percentile(later_deviation, 0.99), percentile(later_deviation, 1.0));
    // The clock learns how long the song takes to go on after a seek, so the
    // first seeks may stray more than the later ones.
    std::printf("max(line, target) deviation per seek, in order:");
    for (double worst : worst_per_seek)
        std::printf(" %.0f", worst);
    std::printf("\nclock readings before the seek target: %d\n", before_target);
    std::printf("target: interpolated p99 after a seek <= 10 ms: %s against the line, %s against max(line, target), "
                "%s after the first seek\n",
                percentile(seek_deviation, 0.99) <= 10.0 ? "met" : "NOT met",
                percentile(clipped_deviation, 0.99) <= 10.0 ? "met" : "NOT met",
                percentile(later_deviation, 0.99) <= 10.0 ? "met" : "NOT met");
    // A missed target is only printed. The exit code tells whether the measurement could be made,
    // not whether it was good enough.
    return 0;
}

// Times one paint of the detail view, 1000 x 100 px, for a 5-minute song
// with 200 stamped lines (every fourth with word tags) at the closest,
// default and widest zoom, against the 2 ms budget of a paint. The view is
// painted into a QImage through the raster engine, as a tick that moves the
// playhead repaints it, and after a seek, which draws the whole view.
//
//   bench_detail_view [runs]    (default 300 paints each)

#include "waveform/detail_waveform_widget.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

using namespace tavrinel;

namespace {

constexpr int RATE = 44'100;
constexpr qint64 SONG_MS = 300'000;
constexpr int LINES = 200;
constexpr double BUDGET_MS = 2.0;

// Beats: a decaying 220 Hz burst every half second.
std::shared_ptr<const PeakData> song_peaks()
{
    std::vector<float> samples(static_cast<std::size_t>(RATE * (SONG_MS / 1000)));
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const double t = static_cast<double>(i) / RATE;
        const double beat = std::fmod(t, 0.5);
        samples[i] = static_cast<float>(std::exp(-beat * 8.0) * std::sin(2 * M_PI * 220.0 * t));
    }
    return std::make_shared<const PeakData>(PeakData::from_samples(samples, RATE));
}

DetailMarks song_marks()
{
    DetailMarks marks;
    for (int i = 0; i < LINES; ++i) {
        const qint64 ms = SONG_MS * i / LINES;
        marks.markers.push_back({i, ms, QStringLiteral("歌詞の行 %1 です").arg(i)});
        if (i % 4 == 0) {
            for (int word = 0; word < 6; ++word)
                marks.word_times.push_back(ms + word * 200);
        }
    }
    return marks;
}

double median(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 300;

    DetailWaveformWidget view;
    view.resize(1000, DetailWaveformWidget::STRIP_HEIGHT);
    view.set_peaks(song_peaks());
    view.set_song_length(SONG_MS);
    view.set_marks(song_marks());
    view.set_selected_row(100);
    QImage image(1000, DetailWaveformWidget::STRIP_HEIGHT, QImage::Format_RGB32);

    std::printf("detail view paint, 1000 x %d px, 5-minute song, %d marks, median of %d paints\n",
                DetailWaveformWidget::STRIP_HEIGHT, LINES, runs);
    std::printf("%-8s %12s %12s %10s\n", "span", "median ms", "worst ms", "/ budget");
    bool within = true;
    for (const qint64 span : {qint64{2'000}, qint64{8'000}, qint64{60'000}}) {
        view.set_span(span);
        std::vector<double> times;
        times.reserve(static_cast<std::size_t>(runs));
        for (int run = 0; run < runs; ++run) {
            // The playhead moves through the song as playback does.
            view.set_position(60'000 + run * 37);
            const auto start = std::chrono::steady_clock::now();
            QPainter painter(&image);
            view.paint(painter, image.width(), image.height());
            painter.end();
            times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
        const double m = median(times);
        within = within && m <= BUDGET_MS;
        std::printf("%5llds %12.3f %12.3f %9.2fx\n", static_cast<long long>(span / 1000), m,
                    *std::max_element(times.begin(), times.end()), m / BUDGET_MS);
    }
    // The view keeps what it drew and scrolls it; after a seek it draws the
    // whole view again.
    std::printf("detail view paint after a seek (the whole view drawn), median of %d paints\n", runs);
    std::printf("%-8s %12s %12s %10s\n", "span", "seek ms", "worst ms", "/ budget");
    for (const qint64 span : {qint64{2'000}, qint64{8'000}, qint64{60'000}}) {
        view.set_span(span);
        std::vector<double> times;
        times.reserve(static_cast<std::size_t>(runs));
        for (int run = 0; run < runs; ++run) {
            view.set_position(60'000 + run * 37 + (run % 2) * 120'000);
            const auto start = std::chrono::steady_clock::now();
            QPainter painter(&image);
            view.paint(painter, image.width(), image.height());
            painter.end();
            times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
        const double m = median(times);
        within = within && m <= BUDGET_MS;
        std::printf("%5llds %12.3f %12.3f %9.2fx\n", static_cast<long long>(span / 1000), m,
                    *std::max_element(times.begin(), times.end()), m / BUDGET_MS);
    }
    std::printf("%s\n", within ? "all within the 2 ms budget" : "OVER the 2 ms budget");
    return within ? 0 : 1;
}

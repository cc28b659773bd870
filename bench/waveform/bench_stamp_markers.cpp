// Times what the whole-song view costs when the lyrics change with 5,000
// stamped lines: taking every line's stamp from the document (which read the
// changed line as it was written), placing the marks and repainting the view, against a tick's
// repaint (the playhead moved, the marks unchanged). Paints go through Qt's
// raster engine on the offscreen platform unless another one is chosen.
//
//   bench_stamp_markers [runs]    (default 300 repaints each)

#include "lyrics/lyrics_document.h"
#include "lyrics/time_tags.h"
#include "waveform/stamp_markers.h"
#include "waveform/waveform_widget.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QStringList>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

using namespace tavrinel;

namespace {

constexpr int LINES = 5'000;
constexpr qint64 SONG_MS = 300'000;

double ms_of(const std::function<void()> &work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

double worst(const std::vector<double> &times)
{
    return *std::max_element(times.begin(), times.end());
}

// A picture like the rendered one: lime peaks on black.
QPixmap fake_picture()
{
    QPixmap picture(1000, 220);
    picture.fill(Qt::black);
    QPainter painter(&picture);
    painter.setPen(QColor(0, 255, 0));
    for (int x = 0; x < picture.width(); ++x) {
        const int half = static_cast<int>(100 * std::abs(std::sin(x * 0.05)) * (0.4 + 0.6 * ((x * 37) % 11) / 10.0));
        painter.drawLine(x, 110 - half, x, 110 + half);
    }
    return picture;
}

// Lines stamped across the whole song, in order.
QStringList stamped_lines()
{
    QStringList lines;
    for (int i = 0; i < LINES; ++i)
        lines.append(ms_to_tag(SONG_MS * i / LINES) + QStringLiteral("line %1").arg(i));
    return lines;
}

struct Figures {
    double placing = 0;
    double change_to_painted = 0;
    double change_worst = 0;
    double tick_repaint = 0;
    std::size_t columns = 0;
};

Figures measure(int width, int height, int runs)
{
    WaveformWidget view;
    view.set_background(fake_picture());
    view.resize(width, height);
    view.set_song_length(SONG_MS);
    view.set_ratio(0.3);
    view.show();
    QElapsedTimer waited;
    waited.start();
    while (!(view.windowHandle() && view.windowHandle()->isExposed()) && waited.elapsed() < 5000)
        QApplication::processEvents();

    LyricsDocument document;
    document.replace_lines(stamped_lines(), QStringLiteral("bench"));
    const auto read_times = [&] { return document.line_times(); };

    Figures f;
    std::vector<double> placing, change, ticks;
    const TimeAxis axis{0, SONG_MS, width};
    for (int run = 0; run < runs; ++run) {
        // Each run retimes one line by a second, so its mark moves columns.
        const int row = (run * 7919) % LINES;
        const qint64 moved = std::min<qint64>(SONG_MS * row / LINES + 1'000 * (1 + run % 3), SONG_MS);
        (void)document.set_line_time(row, moved);

        change.push_back(ms_of([&] {
            view.set_stamp_times(read_times());
            view.set_selected_line(row);
            view.repaint();
        }));
        const std::vector<std::optional<qint64>> times = read_times();
        placing.push_back(ms_of([&] { f.columns = stamp_markers(times, row, axis).columns.size(); }));
    }
    for (int run = 0; run < runs; ++run) {
        view.set_ratio((run % 100) / 100.0);
        ticks.push_back(ms_of([&] { view.repaint(); }));
    }

    f.placing = median(placing);
    f.change_to_painted = median(change);
    f.change_worst = worst(change);
    f.tick_repaint = median(ticks);
    return f;
}

void report(int width, int height, const Figures &f)
{
    std::printf("\n== view %d x %d, %d stamped lines over a %lld s song (%zu marked columns) ==\n", width, height, LINES,
                static_cast<long long>(SONG_MS / 1000), f.columns);
    std::printf("placing the marks alone                   %8.3f ms\n", f.placing);
    std::printf("one line retimed -> marks placed, painted %8.3f ms  (worst %.3f ms; goal <= 2 ms)  %s\n",
                f.change_to_painted, f.change_worst, f.change_to_painted <= 2.0 ? "within" : "OVER");
    std::printf("a tick's repaint (playhead moved)         %8.3f ms\n", f.tick_repaint);
    std::printf("a change's cost over a tick's repaint     %8.3f ms  (%.2f x a tick's repaint)\n",
                f.change_to_painted - f.tick_repaint, f.change_to_painted / f.tick_repaint);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int runs = args.size() >= 2 ? std::max(1, args[1].toInt()) : 300;
    std::printf("median of %d repaints each\n", runs);
    for (const auto &[width, height] : {std::pair{1000, 220}, std::pair{1920, 300}})
        report(width, height, measure(width, height, runs));
    return 0;
}

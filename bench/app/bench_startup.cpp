// Start-up of the window: building it (the settings read, the engine, the
// widgets, the keys, the tick) and showing it until its first paint has run.
// Each round builds a new window in the same process, as main() builds one.

#include "app/main_window.h"
#include "bench/timing/bench_window.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    // Settings and recovery files go to a folder of this run, never the user's.
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toLocal8Bit());
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(3, QString::fromLocal8Bit(argv[1]).toInt()) : 15;

    std::vector<double> built_ms;
    std::vector<double> shown_ms;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer clock;
        clock.start();
        auto window = std::make_unique<tavrinel::MainWindow>(std::make_unique<tavrinel::bench::BenchDialogs>(QString()));
        built_ms.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
        window->show();
        if (!tavrinel::bench::wait_for([&] { return window->isVisible() && window->windowHandle()->isExposed(); }, 10000)) {
            std::fprintf(stderr, "the window did not show\n");
            return 1;
        }
        QCoreApplication::processEvents();
        shown_ms.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
        window.reset();
        QCoreApplication::processEvents();
    }
    std::printf("window start-up, %d rounds in one process (median; the first round alone)\n", rounds);
    std::printf("built: median %.1f ms, first %.1f ms\n", median(built_ms), built_ms.front());
    std::printf("built and shown: median %.1f ms, first %.1f ms\n", median(shown_ms), shown_ms.front());
    return 0;
}

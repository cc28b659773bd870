// A folder of 1,000 songs opened into the song queue of a real window
// (off-screen): the time until the queue lists them all, against a second;
// the time until every song's lyrics (beside it or in its tags) were read off
// the GUI thread; and meanwhile the period of a 10 ms timer on the GUI thread,
// as the window's tick has it, against the same timer with nothing read.
// Then a second window loads the kept queue of 1,000 and checks the files again.
//
// Usage: bench_queue [songs, default 1000]

#include "app/main_window.h"
#include "app/open_arguments.h"
#include "app/queue_controller.h"
#include "app/song_queue.h"
#include "bench/timing/bench_window.h"
#include "tests/support/test_support.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace tavrinel;
using tavrinel::bench::BenchDialogs;
using tavrinel::bench::wait_for;

namespace {

struct Periods {
    double mean = 0;
    double p99 = 0;
    double longest = 0;
};

// The intervals of a 10 ms timer on this thread while keep_going() holds
// (at least for at_least_ms).
template<typename Condition>
Periods timer_periods(Condition keep_going, int at_least_ms)
{
    std::vector<double> intervals;
    QElapsedTimer clock;
    clock.start();
    qint64 last = clock.nsecsElapsed();
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        intervals.push_back(double(now - last) / 1e6);
        last = now;
    });
    timer.start(10);
    (void)wait_for([&] { return !keep_going() && clock.elapsed() >= at_least_ms; }, 600000);
    timer.stop();
    Periods result;
    if (intervals.empty())
        return result;
    double sum = 0;
    for (double interval : intervals)
        sum += interval;
    result.mean = sum / double(intervals.size());
    std::sort(intervals.begin(), intervals.end());
    result.p99 = intervals[std::min(intervals.size() - 1, intervals.size() * 99 / 100)];
    result.longest = intervals.back();
    return result;
}

void print_periods(const char *what, const Periods &periods, const Periods &idle)
{
    std::printf("%-34s mean %6.2f ms  p99 %6.2f ms  longest %6.2f ms  (idle: mean %.2f, p99 %.2f, longest %.2f; "
                "p99 ratio %.2f)\n",
                what, periods.mean, periods.p99, periods.longest, idle.mean, idle.p99, idle.longest,
                idle.p99 > 0 ? periods.p99 / idle.p99 : 0.0);
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    test::use_private_settings();
    QApplication app(argc, argv);
    const int count = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 1000;

    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("album"));
    QDir().mkpath(folder);
    const QString tone = dir.filePath(QStringLiteral("tone.wav"));
    test::make_tone(tone, 1.0, 8000);
    QStringList lyric_lines;
    for (int line = 0; line < 40; ++line)
        lyric_lines.append(line % 3 == 0 ? QStringLiteral("[00:%1.00]line %2").arg(line + 10).arg(line)
                                         : QStringLiteral("line %1").arg(line));
    const QByteArray lrc = lyric_lines.join(QLatin1Char('\n')).toUtf8();
    // Half with an .lrc, a quarter with a .txt, a quarter with neither (their tags are read).
    for (int song = 0; song < count; ++song) {
        const QString base = QDir(folder).filePath(QStringLiteral("%1 song").arg(song + 1, 4, 10, QLatin1Char('0')));
        if (!QFile::copy(tone, base + QStringLiteral(".wav")))
            qFatal("cannot copy the tone");
        if (song % 2 == 0)
            (void)test::write_all(base + QStringLiteral(".lrc"), lrc);
        else if (song % 4 == 1)
            (void)test::write_all(base + QStringLiteral(".txt"), lrc);
    }

    std::printf("songs: %d (half with .lrc, a quarter with .txt, a quarter read from their tags)\n", count);
    const Periods idle = timer_periods([] { return false; }, 2000);
    {
        MainWindow window(std::make_unique<BenchDialogs>(QString()));
        window.show();
        (void)wait_for([&] { return window.isVisible(); }, 5000);
        QCoreApplication::processEvents();

        QElapsedTimer shown;
        shown.start();
        window.song_queue().add_songs(songs_of_paths({folder}));
        QCoreApplication::processEvents(); // the pane's first paint
        const double show_ms = double(shown.nsecsElapsed()) / 1e6;
        SongQueue &queue = window.song_queue().songs();
        std::printf("queue listed: %d songs in %.1f ms (target 1000 ms, ratio %.3f)\n", queue.rowCount(), show_ms,
                    show_ms / 1000.0);
        const Periods reading = timer_periods([&] { return !queue.all_read(); }, 0);
        const double read_ms = double(shown.nsecsElapsed()) / 1e6;
        std::printf("every song read:  %.1f ms after the call\n", read_ms);
        print_periods("10 ms timer while the songs are read:", reading, idle);
        (void)queue.save();
    }
    {
        QElapsedTimer started;
        started.start();
        MainWindow again(std::make_unique<BenchDialogs>(QString()));
        const double start_ms = double(started.nsecsElapsed()) / 1e6;
        SongQueue &queue = again.song_queue().songs();
        std::printf("second window with the kept queue of %d: built in %.1f ms\n", queue.rowCount(), start_ms);
        const Periods checking = timer_periods([&] { return !queue.all_read(); }, 0);
        std::printf("every song checked again: %.1f ms after the start\n", double(started.nsecsElapsed()) / 1e6);
        print_periods("10 ms timer while the files are checked:", checking, idle);
    }
    return 0;
}

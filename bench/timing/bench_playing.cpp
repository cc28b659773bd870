// What playing a song costs the GUI thread: the real window fills an
// off-screen screen of 2560 x 1440, 1920 x 1080 and 1366 x 768, plays a
// generated tone through libVLC with the follow ON, and its own 10 ms timer
// and paints run for a few seconds. Printed per screen, as the median of the
// runs: the GUI thread's processor time per second of playing, and with lines
// so dense that the selection moves on every tick, the line changes the tick
// made, how many of them were drawn (a paint of the list that showed the new
// line) and the longest time between two ticks of the window's timer. Each
// screen runs in a child process, since an application keeps the screens it
// started with.
//
// Usage: bench_playing [seconds per run, default 3] [runs, default 3]

#include "app/main_window.h"
#include "bench/timing/bench_window.h"
#include "lyrics/time_tags.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QItemSelectionModel>
#include <QListView>
#include <QPaintEvent>
#include <QProcess>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

using namespace tavrinel;
using tavrinel::bench::BenchDialogs;
using tavrinel::bench::wait_for;

namespace {


double thread_cpu_ms()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Lines every step_ms over the whole song, each with its tag.
QStringList tagged_lines(qint64 step_ms, qint64 song_ms)
{
    QStringList lines;
    for (qint64 ms = 0; ms < song_ms; ms += step_ms)
        lines.append(ms_to_tag(ms) + QStringLiteral("歌詞の行 %1").arg(ms / step_ms));
    return lines;
}

// Counts the selection's moves and the paints of the list that showed them.
class LineWatch final : public QObject
{
public:
    explicit LineWatch(QListView *list) : view(list)
    {
        connect(list->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
            if (counting)
                ++changes;
        });
        list->viewport()->installEventFilter(this);
    }

    void start()
    {
        changes = 0;
        drawn = 0;
        last_drawn = view->currentIndex().row();
        counting = true;
    }
    void stop() { counting = false; }

    int changes = 0;
    int drawn = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (counting && event->type() == QEvent::Paint) {
            const QModelIndex current = view->currentIndex();
            const auto *paint = static_cast<QPaintEvent *>(event);
            if (current.isValid() && current.row() != last_drawn
                && paint->region().intersects(view->visualRect(current))) {
                ++drawn;
                last_drawn = current.row();
            }
        }
        return false;
    }

private:
    QListView *view;
    int last_drawn = -1;
    bool counting = false;
};

// The longest time between two ticks of the window's 10 ms timer: how long
// the thread was too busy to tick.
class StallWatch final : public QObject
{
public:
    StallWatch() { QCoreApplication::instance()->installEventFilter(this); }
    void start()
    {
        longest_ns = 0;
        since_tick.invalidate();
    }
    [[nodiscard]] double longest_ms() const { return static_cast<double>(longest_ns) / 1e6; }

protected:
    bool eventFilter(QObject *receiver, QEvent *event) override
    {
        if (event->type() != QEvent::Timer)
            return false;
        const auto *timer = qobject_cast<QTimer *>(receiver);
        if (!timer || timer->isSingleShot() || timer->interval() != 10)
            return false;
        if (since_tick.isValid())
            longest_ns = std::max(longest_ns, since_tick.nsecsElapsed());
        since_tick.start();
        return false;
    }

private:
    QElapsedTimer since_tick;
    qint64 longest_ns = 0;
};

struct Run {
    double cpu_ms_per_s = 0;
    int changes = 0;
    int drawn = 0;
    double stall_ms = 0;
};

// Plays for seconds in the window's own event loop.
Run play_for(int seconds, LineWatch &lines, StallWatch &stalls)
{
    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    lines.start();
    stalls.start();
    QElapsedTimer wall;
    wall.start();
    const double cpu_before = thread_cpu_ms();
    loop.exec();
    const double cpu = thread_cpu_ms() - cpu_before;
    const double elapsed_s = static_cast<double>(wall.nsecsElapsed()) / 1e9;
    // A change the last tick made is drawn by the paint it asked for.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    lines.stop();
    return {cpu / elapsed_s, lines.changes, lines.drawn, stalls.longest_ms()};
}

int run_screen(int width, int height, int seconds, int runs)
{
    QTemporaryDir settings_dir;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings_dir.path());
    qputenv("XDG_CONFIG_HOME", settings_dir.path().toLocal8Bit());
    // The recovery files too: a run that is stopped leaves its autosave there.
    qputenv("XDG_DATA_HOME", settings_dir.filePath(QStringLiteral("data")).toLocal8Bit());
    QFile config(settings_dir.filePath(QStringLiteral("screen.json")));
    if (!config.open(QIODevice::WriteOnly))
        return 1;
    config.write(QStringLiteral(R"({"screens": [{"name": "bench", "x": 0, "y": 0, "width": %1, "height": %2,)"
                                R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                     .arg(width)
                     .arg(height)
                     .toUtf8());
    config.close();
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + config.fileName().toLocal8Bit());
    int argc = 1;
    char name[] = "bench_playing";
    char *argv[] = {name, nullptr};
    QApplication app(argc, argv);

    QTemporaryDir dir;
    const qint64 song_ms = 120000;
    const QString song = dir.filePath(QStringLiteral("song.wav"));
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
                  QStringLiteral("lavfi"), QStringLiteral("-i"),
                  QStringLiteral("sine=frequency=440:sample_rate=22050:duration=%1").arg(song_ms / 1000),
                  QStringLiteral("-ac"), QStringLiteral("1"), song});
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0) {
        std::fprintf(stderr, "ffmpeg could not write the tone\n");
        return 1;
    }

    MainWindow window(std::make_unique<BenchDialogs>(song));
    window.setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    window.show();
    window.open_audio();
    if (!wait_for([&] { return window.song_session().picture().has_value() && window.song_session().player().get_duration_ms() > 0; }, 30000)) {
        std::fprintf(stderr, "the song did not open\n");
        return 1;
    }
    auto *list = window.findChild<QListView *>(QStringLiteral("list_view"));
    if (!list) {
        std::fprintf(stderr, "no lyrics list\n");
        return 1;
    }
    LineWatch line_watch(list);
    StallWatch stall_watch;
    AudioPlayer &engine = window.song_session().player();

    struct Case {
        const char *name;
        qint64 step_ms;
    };
    for (const Case lyrics : {Case{"steady", 3000}, Case{"dense", 10}}) {
        QGuiApplication::clipboard()->setText(tagged_lines(lyrics.step_ms, song_ms).join(QLatin1Char('\n')));
        window.import_clipboard();
        if (!window.song_session().follows())
            window.toggle_auto_follow();
        std::vector<double> cpu;
        std::vector<double> stalls;
        int changes = 0;
        int drawn = 0;
        for (int i = 0; i < runs; ++i) {
            if (engine.is_playing())
                engine.play_pause();
            engine.set_time_ms(song_ms / 4 + i * (seconds + 1) * 1000);
            engine.play_pause();
            if (!wait_for([&] { return engine.is_playing() && engine.get_time_ms() > song_ms / 4 + i * (seconds + 1) * 1000; }, 10000)) {
                std::fprintf(stderr, "the song does not play\n");
                return 1;
            }
            // Let the first paints after the seek settle.
            wait_for([] { return false; }, 300);
            const Run run = play_for(seconds, line_watch, stall_watch);
            if (!window.song_session().follows() || !engine.is_playing()) {
                std::fprintf(stderr, "the follow (%d) or the playback (%d) stopped during the run\n",
                             window.song_session().follows(), engine.is_playing());
                return 1;
            }
            cpu.push_back(run.cpu_ms_per_s);
            stalls.push_back(run.stall_ms);
            changes += run.changes;
            drawn += run.drawn;
        }
        std::printf("%4dx%-4d %-8s %10.1f %10d %10d %12.1f\n", width, height, lyrics.name, median(cpu), changes,
                    drawn, *std::max_element(stalls.begin(), stalls.end()));
        std::fflush(stdout);
    }
    engine.play_pause();
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 2 && QByteArray(argv[1]) == "--screen") {
        int width = 0;
        int height = 0;
        int seconds = 0;
        int runs = 0;
        if (std::sscanf(argv[2], "%dx%d:%d:%d", &width, &height, &seconds, &runs) != 4)
            return 2;
        return run_screen(width, height, seconds, runs);
    }
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    std::printf("the GUI thread while a song plays, %d runs of %d s per screen (median; line counts summed, the longest time between two ticks)\n",
                runs, seconds);
    std::printf("%-9s %-8s %10s %10s %10s %12s\n", "screen", "lines", "cpu ms/s", "changes", "drawn", "tick gap ms");
    std::fflush(stdout);
    for (const char *screen : {"2560x1440", "1920x1080", "1366x768"}) {
        const QString argument = QStringLiteral("%1:%2:%3").arg(QString::fromLatin1(screen)).arg(seconds).arg(runs);
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QString::fromLocal8Bit(argv[0]), {QStringLiteral("--screen"), argument});
        if (!child.waitForFinished(600000) || child.exitCode() != 0) {
            std::fprintf(stderr, "the run at %s failed\n", screen);
            return 1;
        }
    }
    std::printf("target: cpu ms/s at most 100 at 2560x1440 and 40 at 1366x768; every dense change drawn\n");
    return 0;
}

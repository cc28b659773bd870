// The cost of one tick of the main window while a song plays with the follow
// ON, over 100, 5,000 and 50,000 tagged lines, and over 5,000 lines with word
// tags, whose sung words the tick lights as well. A real window (off-screen)
// plays a generated tone through libVLC with its waveform picture held, so
// every tick does its whole work: clock, slider, playhead, follow, label.
// For comparison it also times the follow's choice made plainly, reading the
// first tag of every line on every tick.
//
// Usage: bench_tick [ticks per size, default 3000]

#include "app/main_window.h"
#include "bench/timing/bench_window.h"
#include "lyrics/time_tags.h"
#include "lyrics/word_tags.h"
#include "tests/support/plain_follow.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

using namespace tavrinel;
using tavrinel::bench::BenchDialogs;
using tavrinel::bench::wait_for;
using tavrinel::test::plain_target;

namespace {


// The vector is taken by value because sorting reorders it, and the costs are used again for the
// percentiles. It needs at least one value; an even count gives the upper of the two middle ones,
// index 2 of 4.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// p is a fraction from 0 to 1. With 3,000 costs, 0.9 picks index 2,700 and 0.99 index 2,970 of the
// sorted values. The cap at the last index matters for p = 1, which would otherwise point one past
// the end.
double percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<std::size_t>(p * static_cast<double>(values.size())))];
}

double now_us()
{
    // The steady clock never goes back, so a difference of two readings is a true duration. A
    // single reading has no meaning of its own.
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Lines spread evenly over the song, each with its tag.
QStringList tagged_lines(int count, qint64 song_ms)
{
    QStringList lines;
    lines.reserve(count);
    for (int i = 0; i < count; ++i)
        lines.append(ms_to_tag(song_ms * i / count) + QStringLiteral("歌詞の行 %1").arg(i));
    return lines;
}

// The same lines with four timed words each and an end tag, so the sung word
// changes on nearly every tick.
QStringList word_tagged_lines(int count, qint64 song_ms)
{
    QStringList lines;
    lines.reserve(count);
    for (int i = 0; i < count; ++i) {
        const qint64 start = song_ms * i / count;
        // A fifth of the line's share leaves room for four words and the end tag. For 5,000 lines
        // over 180,000 ms that is 36 / 5 = 7 ms, so the tags fall at +0, +7, +14, +21 and +28,
        // before the next line starts at +36.
        const qint64 step = song_ms / count / 5;
        lines.append(ms_to_tag(start) + ms_to_word_tag(start) + QStringLiteral("夜明けの ") + ms_to_word_tag(start + step)
                     + QStringLiteral("歌が ") + ms_to_word_tag(start + 2 * step) + QStringLiteral("聴こえる ")
                     + ms_to_word_tag(start + 3 * step) + QStringLiteral("行 %1").arg(i)
                     + ms_to_word_tag(start + 4 * step));
    }
    return lines;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir settings_dir;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings_dir.path());
    qputenv("XDG_CONFIG_HOME", settings_dir.path().toLocal8Bit());
    // The recovery files too: a run that is stopped leaves its autosave there.
    qputenv("XDG_DATA_HOME", settings_dir.filePath(QStringLiteral("data")).toLocal8Bit());
    QApplication app(argc, argv);
    const int ticks = argc > 1 ? std::max(100, QString::fromLocal8Bit(argv[1]).toInt()) : 3000;

    QTemporaryDir dir;
    const qint64 song_ms = 180000;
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
    window.resize(1200, 800);
    window.show();
    window.open_audio();
    if (!wait_for([&] { return window.song_session().picture().has_value() && window.song_session().player().get_duration_ms() > 0; }, 30000)) {
        std::fprintf(stderr, "the song did not open\n");
        return 1;
    }
    AudioPlayer &engine = window.song_session().player();
    engine.play_pause();
    if (!wait_for([&] { return engine.is_playing() && engine.get_time_ms() > 0; }, 10000)) {
        std::fprintf(stderr, "the song does not play\n");
        return 1;
    }

    std::printf("one on_tick while playing with the follow ON, %d ticks per size\n", ticks);
    std::printf("%14s %12s %12s %12s %18s\n", "lines", "median us", "p90 us", "p99 us", "plain scan us");
    struct Size {
        int count;
        bool word_tags;
    };
    for (const Size size : {Size{100, false}, Size{5000, false}, Size{50000, false}, Size{5000, true}}) {
        const int count = size.count;
        const QStringList lines = size.word_tags ? word_tagged_lines(count, song_ms) : tagged_lines(count, song_ms);
        QGuiApplication::clipboard()->setText(lines.join(QLatin1Char('\n')));
        window.import_clipboard();
        if (window.lyric_lines().size() != count) {
            std::fprintf(stderr, "the lines did not load\n");
            return 1;
        }
        if (!window.song_session().follows())
            window.toggle_auto_follow();
        engine.set_time_ms(song_ms / 3);
        wait_for([&] { return engine.get_time_ms() >= song_ms / 3; }, 5000);

        for (int i = 0; i < 50; ++i)
            window.on_tick();
        std::vector<double> costs;
        costs.reserve(static_cast<std::size_t>(ticks));
        for (int i = 0; i < ticks; ++i) {
            const double start = now_us();
            window.on_tick();
            costs.push_back(now_us() - start);
            // Let libVLC and the view breathe between ticks, as the 10 ms timer does.
            if (i % 20 == 0)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        }
        if (!window.song_session().follows() || !engine.is_playing()) {
            std::fprintf(stderr, "the follow or the playback stopped during the run\n");
            return 1;
        }

        std::vector<double> plain;
        const int plain_runs = std::max(20, ticks / 20);
        volatile int sink = 0;
        for (int i = 0; i < plain_runs; ++i) {
            const double start = now_us();
            sink = sink + plain_target(lines, engine.get_time_ms());
            plain.push_back(now_us() - start);
        }
        const QString label = QString::number(count) + (size.word_tags ? QStringLiteral(" words") : QString());
        std::printf("%14s %12.3f %12.3f %12.3f %18.1f\n", qPrintable(label), median(costs), percentile(costs, 0.9),
                    percentile(costs, 0.99), median(plain));
        std::fflush(stdout);
    }
    std::printf("target: median under 200 us at 5000 lines, with and without word tags\n");
    engine.play_pause();
    return 0;
}

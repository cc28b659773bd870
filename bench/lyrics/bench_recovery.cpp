// The autosave at 100,000 lines: what a write of the recovery file costs on
// its worker thread (building the JSON, writing through QSaveFile), what
// reading it back at start costs, and how long the window's event loop is
// held up while a write runs, against the same loop left alone.

#include "app/main_window.h"
#include "lyrics/lyrics_document.h"
#include "lyrics/recovery_autosave.h"
#include "lyrics/recovery_file.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/test_support.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int LINES = 100000;

QStringList make_lines()
{
    QStringList lines;
    lines.reserve(LINES);
    for (int i = 0; i < LINES; ++i)
        lines.append(QStringLiteral("[%1:%2.00]歌詞の行 %3 some words of the song")
                         .arg(i / 6000, 2, 10, QLatin1Char('0'))
                         .arg(i / 100 % 60, 2, 10, QLatin1Char('0'))
                         .arg(i));
    return lines;
}

// Takes a copy, so sorting leaves the caller's runs in order. The list must not be empty; with the
// seven runs used here, index 3 is the exact middle.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The longest wait between ticks of a 1 ms timer on this thread while
// `during` runs the event loop.
template<typename F>
double longest_stall_ms(F during)
{
    QTimer tick;
    tick.setInterval(1);
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    // Ticks arrive only when this thread's event loop gets control, so anything that blocks the
    // thread shows up as a long gap between two of them. The first gap counts from the start of
    // the clock, because last begins at 0; a gap still open when `during` returns is not counted.
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    // The clock starts before the timer because the tick handler reads it, and before `during`, so
    // work done there ahead of the first tick counts as a wait.
    clock.start();
    tick.start();
    during();
    return static_cast<double>(longest) / 1e6;
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    tavrinel::test::use_private_settings();
    using namespace tavrinel;

    const RecoverySnapshot snapshot{make_lines(), LyricsMetadata{QStringLiteral("題名"), QStringLiteral("歌手"), {}, {}, {}},
                                    QStringLiteral("/music/song.mp3"), QDateTime::currentDateTimeUtc()};
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("autosave.json"));

    std::vector<double> encode_ms;
    std::vector<double> write_ms;
    std::vector<double> read_ms;
    for (int run = 0; run < 7; ++run) {
        QElapsedTimer clock;
        clock.start();
        const QByteArray bytes = encode_recovery(snapshot);
        encode_ms.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
        clock.restart();
        // This encodes the snapshot again, so the write figure already contains the encoding and
        // the two must not be added together.
        write_recovery_file(path, snapshot);
        write_ms.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
        clock.restart();
        const RecoverySnapshot read = read_recovery_file(path);
        read_ms.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
        // A read that lost lines would make the timing meaningless, so the run ends with an error
        // instead.
        if (read.lines.size() != LINES)
            return 1;
    }
    std::printf("recovery file of %d lines: %.1f MB\n", LINES,
                static_cast<double>(QFileInfo(path).size()) / (1024.0 * 1024.0));
    std::printf("  building the JSON (worker thread):       %8.1f ms (median of 7)\n", median(encode_ms));
    std::printf("  building and writing it (worker thread): %8.1f ms\n", median(write_ms));
    std::printf("  reading it back strictly (at start):     %8.1f ms\n", median(read_ms));

    auto [dialogs, window] = test::make_window();
    window->show();
    LyricsDocument &document = window->lyrics_document();
    document.replace_lines(snapshot.lines, QStringLiteral("open"));
    RecoveryAutosave &autosave = window->recovery_autosave();
    // With no delay the write of the newly replaced lines is due at once. It is waited for below,
    // so that this large first write does not fall into the idle measurement that follows.
    autosave.set_delay_ms(0);
    QSignalSpy written(&autosave, &RecoveryAutosave::written);
    if (!written.wait(60000))
        return 1;

    std::vector<double> idle_stall;
    std::vector<double> write_stall;
    std::vector<double> change_to_disk;
    for (int run = 0; run < 7; ++run) {
        // The baseline: events are pumped for 300 ms with no change made, so that ticks can be
        // delivered. Sleeping instead would itself look like one 300 ms stall.
        idle_stall.push_back(longest_stall_ms([] {
            QElapsedTimer clock;
            clock.start();
            while (clock.elapsed() < 300)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        }));
        // The wait on the spy runs a nested event loop, so ticks go on while the worker writes.
        // The set_line() call is inside the measurement as well, which is why the change is
        // measured without a write further down: the difference between the two is what the
        // autosave adds.
        write_stall.push_back(longest_stall_ms([&] {
            QElapsedTimer clock;
            clock.start();
            document.set_line(run, QStringLiteral("[00:00.%1]changed").arg(run, 2, 10, QLatin1Char('0')),
                              QStringLiteral("edit"));
            (void)written.wait(60000);
            // Counted from just before the edit until the written signal is handled on this
            // thread, so it covers the edit and the hand-over between threads as well as the
            // write.
            change_to_disk.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
        }));
    }
    // The same change with no write after it: what the change costs the window by itself.
    autosave.set_delay_ms(24 * 3600 * 1000);
    std::vector<double> change_stall;
    for (int run = 0; run < 7; ++run) {
        change_stall.push_back(longest_stall_ms([&] {
            // The new text differs from what the previous loop left in the same row, so each run
            // is a real change: row 3 goes from [00:00.03]changed to [00:01.03]again.
            document.set_line(run, QStringLiteral("[00:01.%1]again").arg(run, 2, 10, QLatin1Char('0')),
                              QStringLiteral("edit"));
            QElapsedTimer clock;
            clock.start();
            while (clock.elapsed() < 300)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        }));
    }
    std::printf("the window's event loop, longest wait between 1 ms ticks (median of 7):\n");
    std::printf("  left alone:                      %8.2f ms\n", median(idle_stall));
    std::printf("  a change, not autosaved:         %8.2f ms\n", median(change_stall));
    // The ratio sets the autosave against the idle loop, whose own waits cannot be much shorter
    // than the timer's 1 ms interval.
    std::printf("  while a change is autosaved:     %8.2f ms  (ratio %.1f)\n", median(write_stall),
                median(write_stall) / median(idle_stall));
    std::printf("  change to file on disk (delay 0): %7.1f ms\n", median(change_to_disk));
    return 0;
}

// The draft as the window runs it, on a generated four-minute song with 180
// sung lines, its first stamped: how long the whole-song draft takes from the
// command to the drafted lines, how long the GUI thread went without an event
// meanwhile (the longest gap between two 10 ms ticks of a timer of its own,
// against the same gap while the window idles), and how long a refit after a
// correction takes from Return to the refitted lines, the song heard once
// before. Each refit figure is the median of several corrections.

#include "app/main_window.h"
#include "bench/timing/bench_window.h"
#include "lyrics/time_tags.h"
#include "tests/support/test_support.h"
#include "tests/support/voice_material.h"
#include "timing/draft_review.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QClipboard>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace tavrinel;

namespace {

constexpr int ENTRIES = 180;
constexpr int REFITS = 7;

// The longest gap between two ticks of a 10 ms timer while condition stays false.
template<typename Condition>
double longest_tick_gap_ms(Condition done, int timeout_ms)
{
    QElapsedTimer clock;
    clock.start();
    qint64 last = clock.nsecsElapsed();
    qint64 longest = 0;
    QTimer tick;
    tick.setInterval(10);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    tick.start();
    (void)bench::wait_for(done, timeout_ms);
    return static_cast<double>(longest) / 1e6;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    test::use_private_settings();
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const test::VoiceMaterial song = test::sung_song(22050, ENTRIES, 7);
    const QString path = QDir(dir.path()).filePath(QStringLiteral("song.wav"));
    test::write_wav(song, path);
    std::printf("song: %.1f s, %d sung lines\n", double(song.samples.size()) / song.rate, ENTRIES);

    MainWindow window(std::make_unique<bench::BenchDialogs>(path));
    window.resize(1200, 760);
    window.show();
    window.open_audio();
    if (!bench::wait_for([&] { return window.song_session().spectrogram() != nullptr; }, 120000)) {
        std::fprintf(stderr, "the song never opened\n");
        return 1;
    }
    QStringList lines;
    for (int i = 0; i < ENTRIES; ++i)
        lines.append(QStringLiteral("ラ ラ %1").arg(i + 1));
    lines[0] = ms_to_tag(song.entries_ms.front()) + lines[0];
    QGuiApplication::clipboard()->setText(lines.join(QLatin1Char('\n')));
    window.import_clipboard();
    const DraftReview &review = *window.findChild<DraftReview *>();
    const auto status = [&] { return window.statusBar()->currentMessage(); };

    const double idle_gap = longest_tick_gap_ms([] { return false; }, 1000);
    QElapsedTimer draft_clock;
    draft_clock.start();
    window.run_command(CommandId::draft_song);
    const double draft_gap = longest_tick_gap_ms([&] { return status().contains(QStringLiteral("行を下書きしました")); }, 300000);
    const double draft_ms = static_cast<double>(draft_clock.nsecsElapsed()) / 1e6;
    std::printf("whole-song draft: %.1f ms for %d lines\n", draft_ms, review.unconfirmed_count());
    std::printf("longest GUI gap between 10 ms ticks: idle %.1f ms, while drafting %.1f ms (ratio %.2f)\n", idle_gap,
                draft_gap, draft_gap / std::max(idle_gap, 0.001));

    std::vector<double> refits;
    for (int i = 0; i < REFITS; ++i) {
        const int row = 20 + i * 20;
        const qint64 corrected = *window.lyrics_document().line_time(row) + 120;
        window.song_session().player().set_time_ms(corrected);
        (void)bench::wait_for([&] { return window.song_session().player().get_time_ms() == corrected; }, 10000);
        const QString expected = QStringLiteral("%1 行目の修正に合わせて").arg(row + 1);
        test::set_current_row(window, row);
        QElapsedTimer refit_clock;
        refit_clock.start();
        window.run_command(CommandId::stamp);
        if (!bench::wait_for([&] { return status().contains(expected); }, 60000)) {
            std::fprintf(stderr, "no refit after line %d: %s\n", row + 1, qPrintable(status()));
            return 1;
        }
        refits.push_back(static_cast<double>(refit_clock.nsecsElapsed()) / 1e6);
    }
    std::printf("refit after a correction: median %.1f ms, worst %.1f ms (%d corrections), median/draft %.3f\n",
                median(refits), *std::max_element(refits.begin(), refits.end()), REFITS, median(refits) / draft_ms);
    window.discard_recovery();
    return 0;
}

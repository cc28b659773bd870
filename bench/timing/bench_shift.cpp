// Shifting every stamp of a 100,000-line document: the rule alone, the
// document's step (the rule and one history step) and its undo, then the
// whole command through the window and its undo, each counted until the list
// has laid out its rows again. Each figure is the median of several runs; the
// budget for a shift and for its undo is 100 ms. The window's first shift is
// also timed in fresh processes (children of this one), where nothing before
// it has warmed the heap or the list.

#include "app/main_window.h"
#include "lyrics/lyrics_document.h"
#include "lyrics/time_tags.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/test_support.h"
#include "lyrics/stamp_shift.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int LINES = 100000;
constexpr int RUNS = 7;
constexpr double BUDGET_MS = 100.0;

QStringList make_stamped_lines()
{
    QStringList lines;
    lines.reserve(LINES);
    for (int i = 0; i < LINES; ++i)
        lines.append(tavrinel::ms_to_tag(1000 + qint64(i) * 2370) + QStringLiteral("歌詞の行 %1 some words of the song").arg(i));
    return lines;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

template<typename F>
double elapsed_ms(F &&run)
{
    QElapsedTimer timer;
    timer.start();
    run();
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

void report(const char *what, const std::vector<double> &ms)
{
    const double m = median(ms);
    std::printf("%-46s median %7.1f ms, worst %7.1f ms, median/budget %.2f\n", what, m,
                *std::max_element(ms.begin(), ms.end()), m / BUDGET_MS);
}

// The child's part: the window's first shift in this process, laid out,
// printed as its milliseconds.
int first_shift(const QStringList &lines)
{
    auto [dialogs, window] = tavrinel::test::make_window();
    window->show();
    window->lyrics_document().replace_lines(lines, QStringLiteral("open"));
    tavrinel::test::set_current_row(*window, 50000);
    QApplication::processEvents();
    const double ms = elapsed_ms([&] {
        window->shift_stamps(QStringLiteral("250"), false);
        QApplication::processEvents();
    });
    std::printf("%.1f\n", ms);
    return 0;
}

std::vector<double> first_shifts_in_fresh_processes()
{
    std::vector<double> ms;
    for (int run = 0; run < RUNS; ++run) {
        QProcess child;
        child.start(QApplication::applicationFilePath(), {QStringLiteral("--first")});
        if (!child.waitForFinished(120000) || child.exitCode() != 0) {
            std::fprintf(stderr, "the child's first shift failed\n");
            return {};
        }
        ms.push_back(child.readAllStandardOutput().trimmed().split('\n').last().toDouble());
    }
    return ms;
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    tavrinel::test::use_private_settings();

    const QStringList lines = make_stamped_lines();
    if (QApplication::arguments().contains(QStringLiteral("--first")))
        return first_shift(lines);
    std::vector<double> rule_ms;
    for (int run = 0; run < RUNS; ++run)
        rule_ms.push_back(elapsed_ms([&] { (void)tavrinel::shift_leading_tags(lines, 250); }));

    tavrinel::LyricsDocument alone;
    alone.replace_lines(lines, QStringLiteral("open"));
    std::vector<double> document_ms;
    std::vector<double> document_undo_ms;
    for (int run = 0; run < RUNS; ++run) {
        document_ms.push_back(elapsed_ms([&] {
            alone.rewrite_lines(tavrinel::shift_leading_tags(alone.lines(), 250).lines, std::nullopt,
                                QStringLiteral("shift"));
        }));
        document_undo_ms.push_back(elapsed_ms([&] { (void)alone.undo(); }));
    }

    auto [dialogs, window] = tavrinel::test::make_window();
    window->show();
    window->lyrics_document().replace_lines(lines, QStringLiteral("open"));
    tavrinel::test::set_current_row(*window, 50000);
    QApplication::processEvents();

    // The list lays its rows out again on the next turn of the event loop.
    const auto settled = [](auto &&command) {
        return elapsed_ms([&] {
            command();
            QApplication::processEvents();
        });
    };
    std::vector<double> window_ms;
    std::vector<double> window_undo_ms;
    for (int run = 0; run < RUNS; ++run) {
        window_ms.push_back(settled([&] { window->shift_stamps(QStringLiteral("250"), false); }));
        window_undo_ms.push_back(settled([&] { window->undo(); }));
    }
    if (window->lyric_lines() != lines || alone.lines() != lines) {
        std::fprintf(stderr, "the lines did not come back after undo\n");
        return 1;
    }

    std::printf("100,000 stamped lines, every stamp shifted by +250 ms (budget %.0f ms)\n", BUDGET_MS);
    report("shift rule alone:", rule_ms);
    report("shift as a document step:", document_ms);
    report("undo of the document step:", document_undo_ms);
    report("shift command through the window, laid out:", window_ms);
    report("undo through the window, laid out:", window_undo_ms);
    std::printf("window/document: shift %.2f, undo %.2f\n", median(window_ms) / median(document_ms),
                median(window_undo_ms) / median(document_undo_ms));
    const std::vector<double> first_ms = first_shifts_in_fresh_processes();
    if (first_ms.empty())
        return 1;
    report("first shift in a fresh process, laid out:", first_ms);
    return 0;
}

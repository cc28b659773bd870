// The lyrics document at 100,000 lines: the cost of one stamp through the
// window (the document step, the list's repaint bookkeeping and the selection
// move), of undoing it, of a word stamp, and the memory a history of 1,000 steps holds against
// the memory of the document's own lines.

#include "app/main_window.h"
#include "lyrics/lyrics_document.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/test_support.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int LINES = 100000;

QStringList make_lines()
{
    QStringList lines;
    lines.reserve(LINES);
    for (int i = 0; i < LINES; ++i)
        lines.append(QStringLiteral("歌詞の行 %1 some words of the song").arg(i));
    return lines;
}

size_t heap_in_use()
{
    return mallinfo2().uordblks;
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
    QApplication app(argc, argv);
    tavrinel::test::use_private_settings();

    auto [dialogs, window] = tavrinel::test::make_window();
    window->show();
    // Stamps need a song.
    QTemporaryDir folder;
    const QString song = folder.filePath(QStringLiteral("song.wav"));
    tavrinel::test::make_tone(song, 10.0, 8000);
    if (!tavrinel::test::open_song(dialogs, *window, song)) {
        std::fprintf(stderr, "the song did not open\n");
        return 1;
    }
    tavrinel::LyricsDocument &document = window->lyrics_document();
    document.replace_lines(make_lines(), QStringLiteral("open"));
    QApplication::processEvents();

    // One stamp after another down the list, as a person times a song.
    std::vector<double> stamp_us;
    std::vector<double> undo_us;
    tavrinel::test::set_current_row(*window, 40000);
    for (int i = 0; i < 200; ++i) {
        QElapsedTimer timer;
        timer.start();
        window->stamp_time();
        stamp_us.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e3);
    }
    for (int i = 0; i < 200; ++i) {
        QElapsedTimer timer;
        timer.start();
        window->undo();
        undo_us.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e3);
    }
    QApplication::processEvents();
    if (document.history().count() < 201) {
        std::fprintf(stderr, "the stamps did not reach the document\n");
        return 1;
    }
    std::printf("stamp at 100,000 lines: median %.0f us, worst %.0f us (target: under 1000 us)\n",
                median(stamp_us), *std::max_element(stamp_us.begin(), stamp_us.end()));
    std::printf("undo of a stamp: median %.0f us, worst %.0f us\n", median(undo_us),
                *std::max_element(undo_us.begin(), undo_us.end()));

    // Word mode: each Return stamps the next word of the line, its end, then
    // moves on.
    window->toggle_word_mode();
    std::vector<double> word_us;
    tavrinel::test::set_current_row(*window, 60000);
    for (int i = 0; i < 200; ++i) {
        QElapsedTimer timer;
        timer.start();
        window->stamp_word();
        word_us.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e3);
    }
    window->toggle_word_mode();
    if (document.lines().at(60000).startsWith(QStringLiteral("歌詞"))) {
        std::fprintf(stderr, "the word stamps did not reach the document\n");
        return 1;
    }
    std::printf("word stamp at 100,000 lines: median %.0f us, worst %.0f us\n", median(word_us),
                *std::max_element(word_us.begin(), word_us.end()));

    // Memory, on a document alone: its lines, then a history of 1,000 steps
    // of the kinds a timing session makes (stamps, inserts, deletions, edits).
    const size_t empty = heap_in_use();
    auto alone = std::make_unique<tavrinel::LyricsDocument>();
    alone->replace_lines(make_lines(), QStringLiteral("open"));
    alone->mark_saved();
    const size_t with_lines = heap_in_use();
    for (int step = 0; step < 1000; ++step) {
        const int row = (step * 97) % (LINES - 10);
        switch (step % 4) {
        case 0:
        case 1:
            alone->set_line(row, QStringLiteral("[01:02.03]") + alone->lines().at(row), QStringLiteral("stamp"));
            break;
        case 2:
            alone->insert_lines(row, {QStringLiteral("[01:02.03]")}, QStringLiteral("interlude"));
            break;
        default:
            alone->remove_lines(row, 1, QStringLiteral("delete"));
            break;
        }
    }
    const size_t with_history = heap_in_use();
    const double document_mb = static_cast<double>(with_lines - empty) / 1e6;
    const double history_mb = static_cast<double>(with_history - with_lines) / 1e6;
    std::printf("document of 100,000 lines: %.1f MB; 1,000-step history: %.2f MB; history/document %.3f "
                "(target: under 2)\n",
                document_mb, history_mb, history_mb / document_mb);
    return 0;
}

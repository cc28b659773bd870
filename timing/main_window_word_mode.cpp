// Word mode: Return stamps the selected line one word at a time with word
// tags, then its end, then moves on. Ctrl+K switches it on and off; the
// status bar shows which it is.

#include "app/app_constants.h"
#include "app/main_window.h"
#include "lyrics/time_tags.h"
#include "lyrics/word_segments.h"
#include "timing/stamp_snap.h"
#include "timing/stamp_target.h"

#include <QLabel>
#include <QLineEdit>

namespace tavrinel {

void MainWindow::toggle_word_mode()
{
    session->set_word_mode(!session->word_mode());
    update_word_mode_display();
    show_status(session->word_mode() ? QStringLiteral("ワード単位のタイムスタンプを ON にしました")
                          : QStringLiteral("ワード単位のタイムスタンプを OFF にしました"),
                STATUS_TOAST_SHOWTIME);
}

void MainWindow::update_word_mode_display()
{
    word_mode_label->setText(session->word_mode() ? QStringLiteral("【ワード: ON】") : QStringLiteral("【ワード: OFF】"));
    word_mode_label->setStyleSheet(QStringLiteral("color: %1; font-weight: bold; margin-right: 10px;")
                                       .arg(session->word_mode() ? QStringLiteral("lime") : QStringLiteral("gray")));
}

void MainWindow::stamp_word()
{
    if (selected_row() < 0 || !has_song_for_stamps())
        return;
    const StampTarget target = stamp_target(stamp_situation(selected_row()));
    if (!target.row) {
        show_status(QStringLiteral("最後の行は歌い終わっています: 次に始まる行がありません"), STATUS_TOAST_SHOWTIME);
        return;
    }
    const int row = *target.row;
    const QString before = document.lines().at(row);
    const StampSnap snapped = voice_snapped_stamp_ms();
    const qint64 ms = snapped.ms;
    const std::optional<WordStamp> stamp = document.stamp_next_word(row, ms, next_row(row));
    if (!stamp) {
        // A line without words (an interlude, an empty line) takes a line stamp.
        stamp_time();
        return;
    }
    if (stamp->kind == WordStampKind::end) {
        move_past_stamped_line(row);
        show_stamp_status({}, snapped);
        return;
    }
    if (row != selected_row())
        set_current_row(row);
    // The line is being timed: the follow must not take it away meanwhile.
    session->hold(row);
    const qsizetype words = segment_line(stamp->line).segments.size();
    // A restarted line gives up the stamps it had: say so.
    const QString replaced = first_tag_to_ms(before) != first_tag_to_ms(stamp->line)
        ? replaced_stamp_text(row, before, stamp->line)
        : QString();
    show_stamp_status(replaced.isEmpty() ? QStringLiteral("ワード %1 / %2: %3")
                                               .arg(QString::number(stamp->segment + 1), QString::number(words),
                                                    format_time(ms))
                                         : replaced,
                      snapped);
}

void MainWindow::end_words_or_stamp_blank()
{
    const int row = selected_row();
    // Whether the line can be ended early does not depend on the time.
    if (row < 0 || !end_words_early(document.lines().at(row), 0)) {
        stamp_blank();
        return;
    }
    if (!has_song_for_stamps())
        return;
    (void)document.end_words(row, stamp_position_ms(), next_row(row));
    move_past_stamped_line(row);
}

} // namespace tavrinel

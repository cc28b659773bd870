// Word mode: Return stamps the selected line one word at a time with word
// tags, then its end, then moves on. Ctrl+K switches it on and off; the
// status bar shows which it is. The state, its display and the commands on
// the words are WordModeController's; the stamps are the window's.

#include "app/main_window.h"
#include "lyrics/text_rules.h"
#include "lyrics/time_tags.h"
#include "lyrics/word_segments.h"
#include "lyrics/word_tags.h"
#include "timing/draft_controller.h"
#include "timing/draft_review.h"
#include "timing/stamp_snap.h"
#include "timing/stamp_target.h"
#include "timing/word_mode_controller.h"

namespace tavrinel {

void MainWindow::toggle_word_mode()
{
    word_controller->toggle(selected_row());
}

const WordMode &MainWindow::word_mode() const
{
    return word_controller->state();
}

void MainWindow::stamp_word()
{
    const std::optional<SettledStamp> settled = settle_stamp();
    if (!settled)
        return;
    const int row = settled->row;
    const QString &before = settled->before;
    const StampSnap &snapped = settled->time;
    const qint64 ms = snapped.ms;
    if (draft->review().is_drafted(row)) {
        // The person times a drafted line's words anew, from its first word:
        // the drafted stamp goes, and drafted word tags give way to the plan's marks.
        const LyricsDocument::Trim trim = stamp_trim();
        const QString plain = remove_word_tags(remove_leading_tags(before, trim.leading, trim.trailing));
        if (const std::optional<WordStamp> first = tavrinel::stamp_next_word(plain, ms, document.word_split())) {
            document.set_line(row, first->line, tr("ワードのタイムスタンプ"));
            session->hold(row);
            draft->refit_after_correction(row);
            show_stamp_status(replaced_stamp_text(row, before, first->line), snapped);
            return;
        }
    }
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
    show_stamp_status(replaced.isEmpty() ? tr("ワード %1 / %2: %3")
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

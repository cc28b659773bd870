// Word mode: Return stamps the selected line one word at a time with word
// tags, then its end, then moves on. Ctrl+K switches it on and off; the
// status bar shows which it is. The state and its rules are WordMode's; this
// wires it to the keys, the list, the detail view and the status bar.

#include "app/app_constants.h"
#include "app/line_list_delegate.h"
#include "app/main_window.h"
#include "lyrics/text_rules.h"
#include "lyrics/time_tags.h"
#include "lyrics/word_segments.h"
#include "lyrics/word_tags.h"
#include "timing/draft_review.h"
#include "timing/stamp_snap.h"
#include "timing/stamp_target.h"
#include "waveform/detail_waveform_widget.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>

#include <algorithm>

namespace tavrinel {

void MainWindow::toggle_word_mode()
{
    word_mode_state.toggle();
    update_word_mode_display();
    show_status(word_mode_state.is_on() ? tr("ワード単位のタイムスタンプを ON にしました")
                                        : tr("ワード単位のタイムスタンプを OFF にしました"),
                STATUS_TOAST_SHOWTIME);
}

void MainWindow::update_word_plan()
{
    const int row = selected_row();
    const int plan_before = line_delegate->word_plan_row();
    const int box_before = line_delegate->word_box_row();
    const LineSegments parts = document.segments(row);
    word_mode_state.follow_selection(row, parts.segments.size());
    const WordMode::LineView shown =
        word_mode_state.view(row < 0 ? QString() : document.lines().at(row), parts);
    line_delegate->set_word_plan(row, shown.plan);
    if (shown.text_box)
        line_delegate->set_word_box(row, shown.text_box->first, shown.text_box->second);
    else
        line_delegate->set_word_box(-1, 0, 0);
    detail_view->set_word_box(shown.time_box);
    word_count_label->setText(shown.count_shown ? tr("ワード %1 / %2").arg(shown.stamped).arg(shown.words) : QString());
    word_count_label->setVisible(shown.count_shown);
    // Only the rows whose planned splits or box came, went or changed are
    // drawn again: the follow moves the selection on every tick.
    for (const int changed : {plan_before, line_delegate->word_plan_row(), box_before, line_delegate->word_box_row()}) {
        if (changed >= 0)
            list_view->update(document.index(changed));
    }
}

void MainWindow::select_word(int step)
{
    const int row = selected_row();
    const qsizetype words = document.segments(row).segments.size();
    if (!word_mode_state.choose(row, words, step)) {
        show_status(tr("選択行にワードがありません"), STATUS_TOAST_SHOWTIME);
        return;
    }
    update_word_plan();
    show_status(tr("ワード %1 / %2 を選択").arg(word_mode_state.chosen_word() + 1).arg(words), STATUS_TOAST_SHOWTIME);
}

void MainWindow::clear_chosen_word()
{
    if (!word_mode_state.clear_choice())
        return;
    update_word_plan();
    show_status(tr("ワードの選択を解除しました"), STATUS_TOAST_SHOWTIME);
}

namespace {

// The position in after that follows the same count of characters other than
// '|' as pos does in before, past any '|' there: the cursor's place once
// '|' have been written into the line.
qsizetype same_place(const QString &before, qsizetype pos, const QString &after)
{
    const qsizetype kept = pos - before.left(pos).count(u'|');
    qsizetype seen = 0;
    qsizetype i = 0;
    for (; i < after.size() && seen < kept; ++i) {
        if (after.at(i) != u'|')
            ++seen;
    }
    while (i < after.size() && after.at(i) == u'|')
        ++i;
    return i;
}

// Why the words of row cannot be split or joined from the edit field now;
// empty when they can. The field's text must be the line's, applied.
QString word_edit_refusal(const LyricsDocument &document, int row, const QString &field_text)
{
    if (row < 0)
        return QCoreApplication::translate("tavrinel::MainWindow", "行が選択されていません");
    if (field_text != document.lines().at(row))
        return QCoreApplication::translate("tavrinel::MainWindow", "編集欄の変更を先に反映してください");
    return {};
}

} // namespace

void MainWindow::split_word_at_cursor()
{
    const int row = selected_row();
    if (const QString refusal = word_edit_refusal(document, row, edit_line->text()); !refusal.isEmpty()) {
        show_status(refusal, STATUS_TOAST_SHOWTIME);
        return;
    }
    const QString before = document.lines().at(row);
    const qsizetype pos = edit_line->cursorPosition();
    if (!document.split_word(row, pos)) {
        show_status(tr("ここでは分けられません: ワードの文字の間にカーソルを置いてください"),
                    STATUS_TOAST_SHOWTIME);
        return;
    }
    edit_line->setCursorPosition(static_cast<int>(same_place(before, pos, document.lines().at(row))));
    show_status(tr("ワードを分けました (ワード %n 個)", nullptr, int(document.segments(row).segments.size())),
                STATUS_TOAST_SHOWTIME);
}

void MainWindow::join_word_at_cursor()
{
    const int row = selected_row();
    if (const QString refusal = word_edit_refusal(document, row, edit_line->text()); !refusal.isEmpty()) {
        show_status(refusal, STATUS_TOAST_SHOWTIME);
        return;
    }
    const QString before = document.lines().at(row);
    const qsizetype pos = edit_line->cursorPosition();
    const LineSegments parts = document.segments(row);
    int word = -1;
    for (qsizetype i = 0; i < parts.segments.size(); ++i) {
        if (parts.segments.at(i).mark_start <= pos)
            word = static_cast<int>(i);
    }
    if (!document.join_words(row, std::max(word, 0))) {
        show_status(tr("結合する次のワードがありません"), STATUS_TOAST_SHOWTIME);
        return;
    }
    edit_line->setCursorPosition(static_cast<int>(same_place(before, pos, document.lines().at(row))));
    show_status(tr("ワードを次のワードと結合しました (ワード %n 個)", nullptr, int(document.segments(row).segments.size())),
                STATUS_TOAST_SHOWTIME);
}

void MainWindow::update_word_mode_display()
{
    update_word_plan();
    word_mode_label->setText(word_mode_state.is_on() ? tr("【ワード: ON】") : tr("【ワード: OFF】"));
    word_mode_label->setStyleSheet(QStringLiteral("color: %1; font-weight: bold; margin-right: 10px;")
                                       .arg(word_mode_state.is_on() ? QStringLiteral("lime") : QStringLiteral("gray")));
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
    if (draft_review->is_drafted(row)) {
        // The person times a drafted line's words anew, from its first word:
        // the drafted stamp goes, and drafted word tags give way to the plan's marks.
        const LyricsDocument::Trim trim = stamp_trim();
        const QString plain = remove_word_tags(remove_leading_tags(before, trim.leading, trim.trailing));
        if (const std::optional<WordStamp> first = tavrinel::stamp_next_word(plain, ms, document.word_split())) {
            document.set_line(row, first->line, tr("ワードのタイムスタンプ"));
            session->hold(row);
            refit_after_correction(row);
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

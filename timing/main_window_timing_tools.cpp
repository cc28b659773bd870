// Correcting stamps after a first pass: nudging the selected line's stamp,
// shifting many stamps, turning the [offset:] value into real times, hearing
// the selected line again from just before it, and finding the lines whose
// timing needs a look.

#include "app/app_constants.h"
#include "app/main_window.h"
#include "timing/word_mode.h"
#include "app/settings_store.h"
#include "lyrics/text_rules.h"
#include "lyrics/time_tags.h"
#include "lyrics/word_segments.h"
#include "lyrics/stamp_shift.h"
#include "timing/timing_check.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QListView>

namespace tavrinel {

namespace {

QString signed_ms(qint64 ms)
{
    // QString::number() writes the minus itself, so only a positive value needs a sign added:
    // "+50ms", "-250ms", "0ms".
    return (ms > 0 ? QStringLiteral("+") : QString()) + QString::number(ms) + QStringLiteral("ms");
}

QString clamped_note(int clamped_tags)
{
    // A free function has no tr() of the window, so the context is named in full for the
    // translation to be found. The result is empty when no tag was held at zero, so callers append
    // it without a check.
    return clamped_tags > 0 ? QCoreApplication::translate("tavrinel::MainWindow",
                                                          "、%n 個のタイムスタンプを 00:00.00 に留めました", nullptr,
                                                          clamped_tags)
                            : QString();
}

// The lead-in of a replay, within its range.
qint64 replay_lead_in_ms(const Settings &config)
{
    const int stored = config.replay_lead_in_ms;
    // Limited here at the point of use, so a stored value that is negative or too large cannot
    // move the replay past the stamp or far before it.
    return std::clamp(stored, 0, SettingsLimits::replay_lead_in_max_ms);
}

} // namespace

// One key command with three targets, tried in this order: the chosen word, the word being timed
// in word mode, the stamp at the start of the line.
void MainWindow::nudge_stamp(qint64 delta_ms)
{
    const int row = selected_row();
    if (row < 0) {
        show_status(tr("行が選択されていません"), STATUS_TOAST_SHOWTIME);
        return;
    }
    // A word chosen with Alt+arrows moves; else in word mode the keys move the
    // word being timed, not the line.
    if (const int chosen_word = word_mode().chosen_word(); chosen_word >= 0) {
        const std::optional<NudgedTime> word_moved = document.nudge_word(row, chosen_word, delta_ms);
        // The movement made, which a neighbour or 0 may have cut short.
        show_status(word_moved ? tr("ワード %1 のタイムスタンプ: %2 (%3)")
                                     .arg(QString::number(chosen_word + 1), format_time(word_moved->ms),
                                          signed_ms(word_moved->moved_ms))
                               : tr("ワード %1 はこれ以上動かせません (タイムスタンプがないか、隣のワードの時刻です)")
                                     .arg(chosen_word + 1),
                    STATUS_TOAST_SHOWTIME);
        // Returns even when the chosen word could not move, so the same key press does not go on
        // to shift the line instead.
        return;
    }
    const std::optional<NudgedTime> moved = document.nudge(row, delta_ms, word_mode().is_on());
    if (!moved) {
        show_status(word_mode().is_on() ? tr("選択行にワードのタイムスタンプがありません")
                              : tr("選択行の行頭にタイムスタンプがありません"),
                    STATUS_TOAST_SHOWTIME);
        return;
    }
    const QString what = word_mode().is_on() ? tr("ワードのタイムスタンプ") : tr("タイムスタンプ");
    // Shows the movement the document reports, not the delta asked for.
    show_status(QStringLiteral("%1: %2 (%3)").arg(what, format_time(moved->ms), signed_ms(moved->moved_ms)),
                STATUS_TOAST_SHOWTIME);
}

// The input is checked in full before the document is touched, and each refusal has its own
// message. The unselected case can arise only when the shift starts at the selected line, as the
// other way starts at row 0.
void MainWindow::shift_stamps(const QString &ms_text, bool from_selected_line)
{
    if (document.lines().isEmpty()) {
        show_status(tr("ずらす歌詞がありません"), STATUS_TOAST_SHOWTIME);
        return;
    }
    const std::optional<qint64> delta = parse_whole_ms(ms_text);
    if (!delta) {
        show_error(tr("ずらす量はミリ秒の整数で入力してください (例: -250): 「%1」").arg(ms_text),
                   STATUS_TOAST_SHOWTIME);
        return;
    }
    const int first_row = from_selected_line ? selected_row() : 0;
    if (first_row < 0) {
        show_status(tr("行が選択されていません"), STATUS_TOAST_SHOWTIME);
        return;
    }
    // Zero is a valid number, so it passes the parse and is answered here, before the document is
    // asked for a shift that would change nothing.
    if (*delta == 0) {
        show_status(tr("ずらす量が 0 のため変更はありません"), STATUS_TOAST_SHOWTIME);
        return;
    }
    // current_row() can be negative when there is no current line; the document gets row 0 then.
    const ShiftedLines shifted = document.shift_times(*delta, first_row, std::max(current_row(), 0));
    if (shifted.moved_lines == 0) {
        show_status(tr("ずらすタイムスタンプがありません"), STATUS_TOAST_SHOWTIME);
        return;
    }
    // The text has no %1. arg() fills the lowest numbers present in order, so %2 takes the shift
    // and %3 the note on clamped tags.
    show_status(tr("%n 行のタイムスタンプを %2 ずらしました%3", nullptr, shifted.moved_lines)
                    .arg(signed_ms(*delta), clamped_note(shifted.clamped_tags)),
                STATUS_TOAST_SHOWTIME);
}

void MainWindow::apply_offset_to_stamps()
{
    LyricsMetadata metadata = current_metadata();
    const QString text = metadata.offset;
    // An empty field and an unreadable one are told apart: the first is only a status message, the
    // second also opens a dialog that quotes what was typed.
    if (is_blank(text)) {
        show_status(tr("オフセットが入力されていません"), STATUS_TOAST_SHOWTIME);
        return;
    }
    const std::optional<qint64> offset_ms = parse_whole_ms(text);
    if (!offset_ms) {
        const QString message = tr("オフセットはミリ秒の整数で入力してください (例: 500): 「%1」").arg(text);
        show_error(message, STATUS_TOAST_SHOWTIME);
        dialogs->warn(this, tr("オフセット"), message);
        return;
    }
    if (document.lines().isEmpty()) {
        show_status(tr("オフセットを反映する歌詞がありません"), STATUS_TOAST_SHOWTIME);
        return;
    }
    const ShiftedLines shifted = document.apply_offset(*offset_ms, std::max(current_row(), 0));
    // With %n filled in by tr(), the markers left are %1 and %3, and arg() gives them the offset
    // and the note in that order.
    show_status(tr("オフセット %1 を %n 行のタイムスタンプに反映しました%3", nullptr, shifted.moved_lines)
                    .arg(signed_ms(*offset_ms), clamped_note(shifted.clamped_tags)),
                STATUS_TOAST_SHOWTIME);
}

void MainWindow::replay_line()
{
    if (!session->is_open()) {
        show_status(tr("先に音声ファイルを開いてください"), STATUS_TOAST_SHOWTIME);
        return;
    }
    const int row = selected_row();
    if (row < 0) {
        show_status(tr("行が選択されていません"), STATUS_TOAST_SHOWTIME);
        return;
    }
    const std::optional<qint64> stamp = document.line_time(row);
    if (!stamp) {
        show_status(tr("選択行にタイムスタンプがありません"), STATUS_TOAST_SHOWTIME);
        return;
    }
    const qint64 lead_in = replay_lead_in_ms(config);
    // Near the start of the song the lead-in is cut short: a stamp at 1200 ms with a lead-in of
    // 1500 ms replays from 0.
    qint64 target = std::max<qint64>(*stamp - lead_in, 0);
    const qint64 length = session->player().get_duration_ms();
    // A length of 0 or less is taken as not known and sets no limit. Otherwise a stamp beyond the
    // end is brought back inside the song: with a length of 180000 ms, the latest start is 179999.
    if (length > 0)
        target = std::min(target, length - 1);
    // The seek comes before the start, so playback does not begin at the old position.
    // play_pause() is a toggle and would stop a song that is already playing, hence the check.
    session->player().set_time_ms(target);
    if (!session->player().is_play_requested())
        session->player().play_pause();
    show_status(tr("%1 行目を %2 から再生します").arg(QString::number(row + 1), format_time(target)),
                STATUS_TOAST_SHOWTIME);
}

void MainWindow::select_next_timing_issue()
{
    // The search starts from the current row, so repeating the command after each jump walks on
    // through the findings.
    const std::optional<TimingFinding> next = next_timing_issue(document.lines(), current_row());
    if (!next) {
        show_status(document.lines().isEmpty() ? tr("確認する歌詞がありません")
                                               : tr("タイミングの問題は見つかりませんでした"),
                    STATUS_TOAST_SHOWTIME);
        return;
    }
    set_current_row(next->row);
    scroll_to_row(next->row, true);
    // Without the hold, the follow could move the selection back to the sung line at the next tick
    // while the song plays.
    session->hold(next->row);
    // Anything other than a missing stamp is reported as a time earlier than the line before, so a
    // further kind of issue would need its own text here.
    show_status(next->issue == TimingIssue::missing_stamp
                    ? tr("%1 行目: タイムスタンプがありません").arg(next->row + 1)
                    : tr("%1 行目: 前の行より早いタイムスタンプです").arg(next->row + 1),
                STATUS_TOAST_SHOWTIME);
}

} // namespace tavrinel

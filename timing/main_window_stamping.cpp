// Stamping lines with the playback time and moving through the lines; each
// selects a row the session holds against the follow for a moment.

#include "app/app_constants.h"
#include "app/main_window.h"
#include "timing/word_mode.h"
#include "lyrics/time_tags.h"
#include "lyrics/word_segments.h"
#include "playback/audio_player.h"
#include "timing/draft_controller.h"
#include "timing/draft_review.h"
#include "timing/stamp_snap.h"
#include "timing/stamp_target.h"

#include <QLineEdit>
#include <QListView>

namespace tavrinel {

bool MainWindow::has_song_for_stamps()
{
    // Shows the hint itself, so a caller only has to return on false.
    if (session->is_open())
        return true;
    show_status(tr("先に音声ファイルを開いてください"), STATUS_TOAST_SHOWTIME);
    return false;
}

StampSituation MainWindow::stamp_situation(int selected, qint64 press_ms) const
{
    StampSituation situation;
    situation.selected_row = selected;
    situation.line_count = static_cast<int>(document.lines().size());
    situation.following = session->selection_is_followed();
    situation.press_ms = press_ms;
    if (situation.following) {
        // The followed row is taken at the player's time now, while press_ms is the time of the
        // press, so the two can differ. Without the follow, the followed fields keep their
        // defaults.
        situation.followed_row = document.line_at(session->player().get_time_ms());
        if (situation.followed_row) {
            const int row = *situation.followed_row;
            if (word_mode().is_on())
                situation.followed_row_unfinished = end_words_early(document.lines().at(row), 0).has_value();
            situation.followed_stamp_ms = document.line_time(row);
            // For the last line row + 1 is one past the end, so line_time() has to accept such a
            // row.
            situation.next_stamp_ms = document.line_time(row + 1);
        }
    }
    return situation;
}

std::optional<SettledStamp> MainWindow::settle_stamp()
{
    if (selected_row() < 0 || !has_song_for_stamps())
        return std::nullopt;
    // The local pointer keeps the onsets alive while the span looks into them. Before there are
    // onsets the span is empty.
    const std::shared_ptr<const std::vector<qint64>> onsets = session->voice_onsets();
    const StampSnap time = snap_stamp(onsets ? std::span<const qint64>(*onsets) : std::span<const qint64>(),
                                      stamp_position_ms(), config.snap_stamps_to_onsets, config.snap_window_ms);
    const StampTarget target = stamp_target(stamp_situation(selected_row(), time.ms));
    if (!target.row)
        return std::nullopt;
    // The line's text goes along as it is before the stamp, since stamp_time() needs it afterwards
    // to tell what was replaced.
    return SettledStamp{*target.row, document.lines().at(*target.row), time};
}

void MainWindow::stamp_time()
{
    const std::optional<SettledStamp> stamp = settle_stamp();
    if (!stamp)
        return;
    // Asked before the stamp changes the line. The refit waits until the new time is in the
    // document, where it can be read as the corrected one.
    const bool was_drafted = draft->review().is_drafted(stamp->row);
    document.stamp_line(stamp->row, stamp->time.ms, stamp_trim(), next_row(stamp->row));
    move_past_stamped_line(stamp->row);
    if (was_drafted)
        draft->refit_after_correction(stamp->row);
    show_stamp_status(replaced_stamp_text(stamp->row, stamp->before, document.lines().at(stamp->row)), stamp->time);
}

// The replaced stamp and the snap are each optional. With neither, the status already on show is
// left standing.
void MainWindow::show_stamp_status(const QString &text, const StampSnap &stamp)
{
    QStringList parts;
    if (!text.isEmpty())
        parts.append(text);
    if (stamp.moved_ms)
        parts.append(snap_status_text(*stamp.moved_ms));
    if (!parts.isEmpty())
        show_status(parts.join(QStringLiteral(" / ")), STATUS_TOAST_SHOWTIME);
}

int MainWindow::next_row(int row) const
{
    // Stops at the last line: of ten lines, row 3 leads to 4 and row 9 stays 9.
    return std::min(row + 1, document.line_count() - 1);
}

void MainWindow::move_past_stamped_line(int row)
{
    const int n = next_row(row);
    set_current_row(n);
    scroll_to_row(n, true);
    session->hold(n);
}

void MainWindow::stamp_blank()
{
    if (!has_song_for_stamps())
        return;
    const int i = interlude_row(stamp_situation(current_row(), stamp_position_ms()));
    // The lyric line the person is about to stamp moved one row down; it
    // stays the selection, so the next Return stamps it and not the interlude.
    const int lyric = std::min(i + 1, document.line_count());
    // line_count() above does not yet include the interlude, so it equals the last row after this
    // insertion. With five lines, an interlude at row 2 selects row 3; one put at the end, row 5,
    // selects itself, as no lyric follows.
    document.insert_interlude(i, stamp_position_ms(), lyric);
    set_current_row(lyric);
    session->hold(lyric);
}

void MainWindow::move_line(int delta)
{
    const int count = static_cast<int>(document.lines().size());
    if (count == 0)
        return;
    // The return above ensures count - 1 is not below 0, which std::clamp needs. From row 8 of ten
    // lines, a delta of 5 ends at row 9.
    const int n = std::clamp(current_row() + delta, 0, count - 1);
    set_current_row(n);
    scroll_to_row(n, false);
    session->hold(n);
}

void MainWindow::on_double_click_seek(const QModelIndex &index)
{
    const std::optional<qint64> t = document.line_time(index.row());
    if (!t)
        return;
    // The person chose a new place in the song, so a hold from an earlier selection must not keep
    // the follow from going there.
    session->release_hold();
    session->player().set_time_ms(*t);
}

} // namespace tavrinel

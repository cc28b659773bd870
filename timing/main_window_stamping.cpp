// Stamping lines with the playback time, moving through the lines and the
// manual mode that holds a chosen row against the follow for 2000 ms.

#include "app/app_constants.h"
#include "app/main_window.h"
#include "lyrics/time_tags.h"

#include <QLineEdit>
#include <QListView>

namespace tavrinel {

bool MainWindow::has_song_for_stamps()
{
    if (audio_path)
        return true;
    show_status(QStringLiteral("先に音声ファイルを開いてください"), STATUS_TOAST_SHOWTIME);
    return false;
}

void MainWindow::stamp_time()
{
    const int i = selected_row();
    if (i < 0 || !has_song_for_stamps())
        return;
    const QString tag = ms_to_tag(stamp_position_ms());
    const QString stamped = tag + remove_all_tags(document.lines().at(i));
    document.set_line(i, stamped, QStringLiteral("タイムスタンプ"));
    edit_line->setText(stamped);
    move_past_stamped_line(i);
}

void MainWindow::move_past_stamped_line(int row)
{
    const int n = std::min(row + 1, static_cast<int>(document.lines().size()) - 1);
    set_current_row(n);
    scroll_to_row(n, true);
    _enter_manual_mode(n);
}

void MainWindow::stamp_blank()
{
    if (!has_song_for_stamps())
        return;
    int i = current_row();
    if (i < 0)
        i = 0;
    const QString tag = ms_to_tag(stamp_position_ms());
    document.insert_lines(i, {tag}, QStringLiteral("間奏タイムスタンプ"));
    // The lyric line the person is about to stamp moved one row down; it
    // stays the selection, so the next Return stamps it and not the interlude.
    const int lyric = std::min(i + 1, static_cast<int>(document.lines().size()) - 1);
    set_current_row(lyric);
    _enter_manual_mode(lyric);
}

void MainWindow::move_line(int delta)
{
    const int count = static_cast<int>(document.lines().size());
    if (count == 0)
        return;
    const int n = std::clamp(current_row() + delta, 0, count - 1);
    set_current_row(n);
    scroll_to_row(n, false);
    _enter_manual_mode(n);
}

void MainWindow::on_double_click_seek(const QModelIndex &index)
{
    const std::optional<qint64> t = first_tag_to_ms(document.lines().value(index.row()));
    if (!t)
        return;
    manual_select = false;
    manual_index.reset();
    player->set_time_ms(*t);
}

void MainWindow::_enter_manual_mode(int idx, int ms)
{
    manual_select = true;
    manual_index = idx;
    manual_timer.start(ms);
}

void MainWindow::_manual_timeout()
{
    manual_select = false;
    manual_index.reset();
}

} // namespace tavrinel

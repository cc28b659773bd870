// Stamping lines with the playback time, moving through the lines and the
// manual mode that holds a chosen row against the follow for 2000 ms.

#include "app/main_window.h"
#include "lyrics/time_tags.h"
#include "timing/key_press_recorder.h"

#include <QLineEdit>
#include <QListWidget>

namespace tavrinel {

void MainWindow::stamp_time()
{
    const QList<QListWidgetItem *> selected = list_widget->selectedItems();
    if (selected.isEmpty())
        return;
    const int i = list_widget->row(selected.first());
    const QString tag = ms_to_tag(key_press_position_ms(*player, *key_presses));
    const QString stamped = tag + remove_all_tags(lines.at(i));
    set_line(i, stamped);
    edit_line->setText(stamped);
    const int n = std::min(i + 1, static_cast<int>(lines.size()) - 1);
    list_widget->setCurrentRow(n);
    list_widget->scrollToItem(list_widget->item(n), QAbstractItemView::PositionAtCenter);
    _enter_manual_mode(n);
}

void MainWindow::stamp_blank()
{
    int i = list_widget->currentRow();
    if (i < 0)
        i = 0;
    const QString tag = ms_to_tag(key_press_position_ms(*player, *key_presses));
    lines.insert(i, tag);
    list_widget->insertItem(i, tag);
    list_widget->setCurrentRow(i);
    _enter_manual_mode(i);
}

void MainWindow::move_line(int delta)
{
    const int count = list_widget->count();
    if (count == 0)
        return;
    const int n = std::clamp(list_widget->currentRow() + delta, 0, count - 1);
    list_widget->setCurrentRow(n);
    list_widget->scrollToItem(list_widget->item(n), QAbstractItemView::EnsureVisible);
    _enter_manual_mode(n);
}

void MainWindow::on_double_click_seek(QListWidgetItem *item)
{
    const std::optional<qint64> t = first_tag_to_ms(item->text());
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

// Editing the line list: apply, insert, delete with undo, clear, import from
// the clipboard and space conversion. The list view always mirrors lines.

#include "app/app_constants.h"
#include "app/main_window.h"
#include "lyrics/text_rules.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>

namespace tavrinel {

void MainWindow::set_line(int row, const QString &text)
{
    lines[row] = text;
    list_widget->item(row)->setText(text);
}

void MainWindow::on_apply_edit()
{
    const QList<QListWidgetItem *> selected = list_widget->selectedItems();
    if (selected.isEmpty())
        return;
    set_line(list_widget->row(selected.first()), edit_line->text());
}

void MainWindow::insert_line()
{
    int i = list_widget->currentRow();
    if (i < 0)
        i = 0;
    lines.insert(i, QString());
    list_widget->insertItem(i, QString());
    list_widget->setCurrentRow(i);
    edit_line->clear();
    show_status(QStringLiteral("新規行を挿入しました"), STATUS_TOAST_SHOWTIME);
}

void MainWindow::delete_line()
{
    const int i = list_widget->currentRow();
    if (i < 0)
        return;
    undo_stack.emplace_back(i, lines.takeAt(i));
    delete list_widget->takeItem(i);
    if (list_widget->count() > 0)
        list_widget->setCurrentRow(i < list_widget->count() ? i : list_widget->count() - 1);
    show_status(QStringLiteral("行を削除しました (%1+Zで戻せます)").arg(CTRL_CMD_STRING), STATUS_TOAST_SHOWTIME);
}

void MainWindow::clear_all_lines()
{
    if (lines.isEmpty()) {
        show_status(QStringLiteral("削除する行がありません"), STATUS_TOAST_SHOWTIME);
        return;
    }
    if (!dialogs->ask_yes_no(this, QStringLiteral("確認"), QStringLiteral("歌詞行をすべて削除してよろしいですか？")))
        return;
    lines.clear();
    list_widget->clear();
    show_status(QStringLiteral("すべての歌詞行を削除しました"), STATUS_TOAST_SHOWTIME);
}

void MainWindow::undo_delete()
{
    if (undo_stack.empty()) {
        show_status(QStringLiteral("元に戻す操作はありません"), STATUS_TOAST_SHOWTIME);
        return;
    }
    const auto [i, text] = undo_stack.back();
    undo_stack.pop_back();
    if (i > lines.size()) {
        lines.append(text);
        list_widget->addItem(text);
    } else {
        lines.insert(i, text);
        list_widget->insertItem(i, text);
    }
    // Past the end this selects nothing, as after an append at a lost position.
    list_widget->setCurrentRow(i);
    show_status(QStringLiteral("削除を元に戻しました"), STATUS_TOAST_SHOWTIME);
}

void MainWindow::import_clipboard()
{
    const QString text = QGuiApplication::clipboard()->text(QClipboard::Clipboard);
    if (is_blank(text)) {
        show_status(QStringLiteral("クリップボードにテキストがありません"), STATUS_TOAST_SHOWTIME);
        return;
    }
    if (!lines.isEmpty()
        && !dialogs->ask_yes_no(this, QStringLiteral("上書き確認"),
                                QStringLiteral("既に歌詞データがあります。クリップボードの内容で上書きしますか？"))) {
        show_status(QStringLiteral("取り込みをキャンセルしました"), STATUS_TOAST_SHOWTIME);
        return;
    }
    replace_all_lines(split_lines(text));
    show_status(QStringLiteral("クリップボードから歌詞を取り込みました"), STATUS_TOAST_SHOWTIME);
}

void MainWindow::convert_spaces()
{
    if (lines.isEmpty()) {
        show_status(QStringLiteral("変換する歌詞がありません"), STATUS_TOAST_SHOWTIME);
        return;
    }
    const QChar ideographic_space(0x3000);
    const QChar space(0x0020);
    const bool to_half = std::any_of(lines.cbegin(), lines.cend(),
                                     [&](const QString &line) { return line.contains(ideographic_space); });
    const int row = list_widget->currentRow();
    for (QString &line : lines)
        line.replace(to_half ? ideographic_space : space, to_half ? space : ideographic_space);
    refill_list_view();
    if (row >= 0) {
        list_widget->setCurrentRow(row);
        edit_line->setText(lines.value(row));
    }
    show_status(to_half ? QStringLiteral("全角スペースを半角に変換しました")
                        : QStringLiteral("半角スペースを全角に変換しました"),
                STATUS_TOAST_SHOWTIME);
}

} // namespace tavrinel

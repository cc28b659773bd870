// Editing the lines: apply, insert, delete, clear, import from the clipboard,
// space conversion, and undo and redo of every change of the document. Each
// command changes the document; the list view follows the model.

#include "app/app_constants.h"
#include "app/main_window.h"
#include "lyrics/text_rules.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListView>

namespace tavrinel {

// Takes the text of the edit field into the selected line as one named undo step. With no row
// selected nothing changes, and no status is shown.
void MainWindow::on_apply_edit()
{
    const int row = selected_row();
    if (row < 0)
        return;
    document.set_line(row, edit_line->text(), tr("行の編集", "undo step"));
}

// True only when a row is selected and its stored line is not exactly the text in the edit field.
// The comparison is literal, so a difference in spaces alone counts.
bool MainWindow::edit_differs_from_line() const
{
    const int row = selected_row();
    return row >= 0 && edit_line->text() != document.lines().at(row);
}

void MainWindow::insert_line()
{
    // The empty line goes in above the current row and becomes the current one: with row 2 current
    // it gets index 2 and the old line moves to 3. Without a current row it goes in at the top,
    // which also covers an empty list.
    int i = current_row();
    if (i < 0)
        i = 0;
    document.insert_lines(i, {QString()}, tr("行の挿入", "undo step"));
    set_current_row(i);
    show_status(tr("新規行を挿入しました"), STATUS_TOAST_SHOWTIME);
}

void MainWindow::delete_line()
{
    const int i = current_row();
    if (i < 0)
        return;
    document.remove_lines(i, 1, tr("行の削除", "undo step"));
    const int count = static_cast<int>(document.lines().size());
    // The row stays where it was, so the line that moved up is current next. After the last of
    // three lines (i = 2) is deleted, count is 2 and row 1 is taken. An emptied list has no row to
    // set.
    if (count > 0)
        set_current_row(i < count ? i : count - 1);
    show_status(tr("行を削除しました (%1+Zで戻せます)").arg(CTRL_CMD_STRING), STATUS_TOAST_SHOWTIME);
}

void MainWindow::clear_all_lines()
{
    if (document.lines().isEmpty()) {
        show_status(tr("削除する行がありません"), STATUS_TOAST_SHOWTIME);
        return;
    }
    if (!dialogs->ask_yes_no(this, tr("確認"), tr("歌詞行をすべて削除してよろしいですか？")))
        return;
    document.replace_lines({}, tr("全行の削除", "undo step"));
    show_status(tr("すべての歌詞行を削除しました"), STATUS_TOAST_SHOWTIME);
}

void MainWindow::undo()
{
    const std::optional<LyricsDocument::Step> step = document.undo();
    if (!step) {
        show_status(tr("元に戻す操作はありません"), STATUS_TOAST_SHOWTIME);
        return;
    }
    report_history_step(*step, true);
}

void MainWindow::redo()
{
    const std::optional<LyricsDocument::Step> step = document.redo();
    if (!step) {
        show_status(tr("やり直す操作はありません"), STATUS_TOAST_SHOWTIME);
        return;
    }
    report_history_step(*step, false);
}

// Shared end of undo() and redo(); the flag picks only the wording. A step without a row leaves
// the current row and the scroll position alone.
void MainWindow::report_history_step(const LyricsDocument::Step &step, bool undone)
{
    if (step.row) {
        set_current_row(*step.row);
        scroll_to_row(*step.row, true);
    }
    show_status((undone ? tr("元に戻しました: %1") : tr("やり直しました: %1")).arg(step.name),
                STATUS_TOAST_SHOWTIME);
}

void MainWindow::import_clipboard()
{
    const QString text = QGuiApplication::clipboard()->text(QClipboard::Clipboard);
    // Tested before the overwrite question, so a blank clipboard can never cost the user existing
    // lines.
    if (is_blank(text)) {
        show_status(tr("クリップボードにテキストがありません"), STATUS_TOAST_SHOWTIME);
        return;
    }
    if (!document.lines().isEmpty()
        && !dialogs->ask_yes_no(this, tr("上書き確認"),
                                tr("既に歌詞データがあります。クリップボードの内容で上書きしますか？"))) {
        show_status(tr("取り込みをキャンセルしました"), STATUS_TOAST_SHOWTIME);
        return;
    }
    document.replace_lines(split_lines(text), tr("クリップボード取込", "undo step"));
    // Lyrics pasted while a song is open are that song's.
    lyrics_tie.tie(session->path());
    select_first_line();
    show_status(tr("クリップボードから歌詞を取り込みました"), STATUS_TOAST_SHOWTIME);
}

void MainWindow::convert_spaces()
{
    const QStringList &lines = document.lines();
    if (lines.isEmpty()) {
        show_status(tr("変換する歌詞がありません"), STATUS_TOAST_SHOWTIME);
        return;
    }
    const QChar ideographic_space(0x3000);
    const QChar space(0x0020);
    const bool to_half = std::any_of(lines.cbegin(), lines.cend(),
                                     [&](const QString &line) { return line.contains(ideographic_space); });
    const int row = current_row();
    QStringList converted = lines;
    for (QString &line : converted)
        line.replace(to_half ? ideographic_space : space, to_half ? space : ideographic_space);
    // The undo step needs a row of zero or more, so row 0 stands in when there is no current row.
    // The current row itself is set again only if there was one.
    document.replace_lines(converted, tr("スペース変換", "undo step"), std::max(row, 0));
    if (row >= 0)
        set_current_row(row);
    show_status(to_half ? tr("全角スペースを半角に変換しました")
                        : tr("半角スペースを全角に変換しました"),
                STATUS_TOAST_SHOWTIME);
}

} // namespace tavrinel

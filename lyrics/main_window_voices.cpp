// Who sings the selected line and what travels with it: stepping its
// singer, the song's singers named in their dialog, making it background
// vocals of the line above, its translation and romanisation typed into
// their fields or pasted from the clipboard.

#include "app/app_constants.h"
#include "app/main_window.h"
#include "app/singers_dialog.h"
#include "lyrics/line_voices.h"
#include "lyrics/word_tags.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>

namespace tavrinel {

// Moves the selected line on to the next choice after its present singer. When next_singer()
// returns nothing, the line is left without a singer, so that is one of the stops on the way
// round.
void MainWindow::step_singer()
{
    const int row = selected_row();
    if (row < 0) {
        show_status(tr("行を選択してください"), STATUS_TOAST_SHOWTIME);
        return;
    }
    const QList<Singer> choices = singer_choices(document.singers(), tr("全員"));
    const std::optional<Singer> next = next_singer(choices, document.voice(row).singer);
    if (next) {
        (void)document.set_singer(row, *next);
        // A singer without a name is shown by its id. Rows count from 0 in the code and from 1 in
        // messages.
        show_status(tr("%1 行目の歌い手: %2").arg(row + 1).arg(next->name.isEmpty() ? next->id : next->name),
                    STATUS_TOAST_SHOWTIME);
    } else {
        (void)document.clear_singer(row);
        show_status(tr("%1 行目の歌い手をなしにしました").arg(row + 1), STATUS_TOAST_SHOWTIME);
    }
}

void MainWindow::edit_singers()
{
    SingersDialog dialog(document.voices(), this);
    // set_singers() runs only if the dialog was accepted, and the status appears only if it
    // returns true.
    if (dialogs->run_modal(dialog) == QDialog::Accepted && document.set_singers(dialog.chosen()))
        show_status(tr("歌い手を変更しました"), STATUS_TOAST_SHOWTIME);
}

// Row 0 is refused only when it would become background; if it already is, it can still be
// switched back.
void MainWindow::toggle_background()
{
    const int row = selected_row();
    if (row < 0) {
        show_status(tr("行を選択してください"), STATUS_TOAST_SHOWTIME);
        return;
    }
    // The first line has no line above it to belong to.
    if (row == 0 && !document.voice(row).background) {
        show_status(tr("最初の行は背景ボーカルにできません"), STATUS_TOAST_SHOWTIME);
        return;
    }
    (void)document.toggle_background(row);
    // Read again after the toggle, so the message tells the new state.
    show_status(document.voice(row).background ? tr("%1 行目を背景ボーカルにしました").arg(row + 1)
                                               : tr("%1 行目を背景ボーカルから戻しました").arg(row + 1),
                STATUS_TOAST_SHOWTIME);
}

// Every kind other than translation gets the reading field, so a further kind would need its own
// case here.
QLineEdit *MainWindow::layer_field(LayerKind kind) const
{
    return kind == LayerKind::translation ? translation_line : reading_line;
}

void MainWindow::paste_as_layer(LayerKind kind)
{
    const QString text = QGuiApplication::clipboard()->text(QClipboard::Clipboard);
    // Without a selection the paste starts at the top.
    const int first = std::max(selected_row(), 0);
    QStringList bare;
    bare.reserve(document.line_count());
    // All lines go in, not just those from first on, so an index in bare is also a document row.
    // Tags and outer spaces are removed, leaving the sung text.
    for (const QString &line : document.lines())
        bare.append(line_text_without_tags(line, true, true));
    const QStringList texts = pasted_layer_texts(text, bare, first);
    const bool translation = kind == LayerKind::translation;
    if (texts.isEmpty() || document.lines().isEmpty()) {
        show_status(translation ? tr("貼り付ける翻訳がありません") : tr("貼り付ける読みがありません"),
                    STATUS_TOAST_SHOWTIME);
        return;
    }
    // The layer's present language is handed back with the texts, and the returned count goes into
    // the message.
    const int taken = document.set_layer_texts(first, kind, texts, document.voices().layer_language(kind));
    show_status(translation ? tr("%n 行に翻訳を貼り付けました", nullptr, taken)
                            : tr("%n 行に読みを貼り付けました", nullptr, taken),
                STATUS_TOAST_SHOWTIME);
}

void MainWindow::apply_layer(LayerKind kind)
{
    const int row = selected_row();
    if (row < 0)
        return;
    QLineEdit *field = layer_field(kind);
    (void)document.set_layer(row, kind, field->text().trimmed());
    // The text is now in the document, so the field counts as unedited until the user types again.
    field->setModified(false);
}

// Brings both fields in line with the selected row. A missing layer empties its field, and without
// a selection the fields are disabled.
void MainWindow::mirror_selected_layers()
{
    for (const LayerKind kind : {LayerKind::translation, LayerKind::roman}) {
        const TextLayer *layer = document.voice(selected_row()).layer(kind);
        const QString text = layer ? layer->text : QString();
        QLineEdit *field = layer_field(kind);
        // Setting the same text again would move the cursor of a field being edited.
        if (field->text() != text)
            field->setText(text);
        field->setEnabled(selected_row() >= 0);
    }
}

} // namespace tavrinel

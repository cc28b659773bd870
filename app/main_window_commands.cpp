// The window's commands as the command table lists them: a key or a button
// (see command_keys.h) names its row, and each row gets its handler here.

#include "app/app_constants.h"
#include "app/main_window.h"
#include "app/metadata_fields.h"
#include "app/queue_controller.h"
#include "timing/draft_controller.h"
#include "timing/draft_runner.h"
#include "timing/word_mode_controller.h"
#include "waveform/detail_view_controller.h"
#include "waveform/detail_waveform_widget.h"

#include <QApplication>
#include <QLineEdit>

namespace tavrinel {

void MainWindow::apply_key_bindings(const KeyBindings &bindings)
{
    Settings chosen = config;
    chosen.keys = bindings;
    apply_settings(chosen);
}

bool MainWindow::keys_may_fire() const
{
    // A popup (a completer's list, a menu) or a modal dialog takes the keys
    // even where Qt would still hand a shortcut to this window.
    return isActiveWindow() && !QApplication::activeModalWidget() && !QApplication::activePopupWidget();
}

void MainWindow::on_return_key()
{
    // A field that merely holds the focus (the first field has it at start)
    // leaves Return to the stamp; one the user has typed into finishes.
    QList<QLineEdit *> finishing = metadata_fields->fields();
    finishing.prepend(transport->rate_field());
    if (auto *field = qobject_cast<QLineEdit *>(focusWidget());
        field && finishing.contains(field) && field->isModified()) {
        // Leaving the field emits editingFinished, which applies it.
        field->clearFocus();
        field->setModified(false);
        return;
    }
    // A typed edit of the selected line is applied, not thrown away by the
    // stamp's refill of the field; an unchanged field leaves Return to the stamp.
    if (focusWidget() == edit_line && edit_differs_from_line()) {
        on_apply_edit();
        return;
    }
    for (const LayerKind kind : {LayerKind::translation, LayerKind::roman}) {
        if (focusWidget() == layer_field(kind) && layer_field(kind)->isModified()) {
            apply_layer(kind);
            return;
        }
    }
    run_command(CommandId::stamp);
}

void MainWindow::run_command(CommandId id, int argument)
{
    switch (id) {
    case CommandId::stamp:
        word_mode().is_on() ? stamp_word() : stamp_time();
        return;
    case CommandId::stamp_interlude:
        word_mode().is_on() ? end_words_or_stamp_blank() : stamp_blank();
        return;
    case CommandId::move_line:
        move_line(argument);
        return;
    case CommandId::skip:
        skip_seconds(argument);
        return;
    case CommandId::play_pause:
        session->player().play_pause();
        return;
    case CommandId::toggle_follow:
        toggle_auto_follow();
        return;
    case CommandId::insert_line:
        insert_line();
        return;
    case CommandId::delete_line:
        delete_line();
        return;
    case CommandId::undo:
        undo();
        return;
    case CommandId::redo:
        redo();
        return;
    case CommandId::nudge:
    case CommandId::nudge_large:
        nudge_stamp(argument);
        return;
    case CommandId::replay_line:
        replay_line();
        return;
    case CommandId::next_timing_issue:
        select_next_timing_issue();
        return;
    case CommandId::toggle_word_mode:
        toggle_word_mode();
        return;
    case CommandId::select_word:
        word_controller->select_word(selected_row(), argument);
        return;
    case CommandId::clear_word_choice:
        // Esc stops a draft under way (the song's, else the queue's) before it lets go of a chosen word.
        if (draft->runner().is_running())
            draft->runner().cancel();
        else if (queue->is_drafting())
            queue->draft_songs();
        else
            word_controller->clear_chosen_word(selected_row());
        return;
    case CommandId::split_word:
        word_controller->split_word_at_cursor(selected_row());
        return;
    case CommandId::join_words:
        word_controller->join_word_at_cursor(selected_row());
        return;
    case CommandId::zoom_detail:
        detail->view()->zoom(argument);
        return;
    case CommandId::toggle_spectrogram:
        toggle_spectrogram();
        return;
    case CommandId::queue_song:
        queue->step(argument);
        return;
    case CommandId::toggle_queue:
        queue->show_pane(!config.show_song_queue);
        return;
    case CommandId::draft_queue:
        queue->draft_songs();
        return;
    case CommandId::draft_song:
        draft->draft_whole_song(false);
        return;
    case CommandId::draft_song_words:
        draft->draft_whole_song(true);
        return;
    case CommandId::next_drafted_line:
        draft->select_drafted_line(false);
        return;
    case CommandId::least_sure_line:
        draft->select_drafted_line(true);
        return;
    case CommandId::confirm_drafted_line:
        draft->confirm_drafted_line();
        return;
    case CommandId::next_singer:
        step_singer();
        return;
    case CommandId::edit_singers:
        edit_singers();
        return;
    case CommandId::toggle_background:
        toggle_background();
        return;
    case CommandId::paste_translation:
        paste_as_layer(LayerKind::translation);
        return;
    case CommandId::paste_roman:
        paste_as_layer(LayerKind::roman);
        return;
    case CommandId::open_audio:
        open_audio();
        return;
    case CommandId::open_folder:
        queue->open_folder();
        return;
    case CommandId::open_lyrics:
        open_lyrics();
        return;
    case CommandId::import_clipboard:
        import_clipboard();
        return;
    case CommandId::clear_all:
        clear_all_lines();
        return;
    case CommandId::save_lrc:
        save_lrc();
        return;
    case CommandId::save_lrc_as:
        save_lrc_as();
        return;
    case CommandId::copy_lrc:
        copy_to_clipboard();
        return;
    case CommandId::extra_functions:
        open_extra_functions();
        return;
    case CommandId::settings:
        open_settings();
        return;
    case CommandId::help:
        show_help();
        return;
    case CommandId::key_settings:
        open_key_settings();
        return;
    case CommandId::apply_edit:
        on_apply_edit();
        return;
    case CommandId::rate_down:
        adjust_rate(-0.25);
        return;
    case CommandId::rate_reset:
        change_rate(1.0);
        return;
    case CommandId::rate_up:
        adjust_rate(0.25);
        return;
    }
}

} // namespace tavrinel

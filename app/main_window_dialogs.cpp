// The settings, further-functions and help dialogs of the main window.

#include "app/app_constants.h"
#include "app/command_keys.h"
#include "app/extra_functions_dialog.h"
#include "app/keys_dialog.h"
#include "app/lyrics_list_words.h"
#include "app/main_window.h"
#include "waveform/detail_view_controller.h"
#include "app/settings_dialog.h"
#include "app/settings_store.h"
#include "timing/draft_controller.h"
#include "waveform/detail_waveform_widget.h"

namespace tavrinel {

// Cancelling returns before anything is stored or changed. On OK the dialog's keys are written
// first, then apply_settings compares the choice with config and refreshes the parts of the window
// that differ.
void MainWindow::open_settings()
{
    SettingsDialog dialog(config, *dialogs, this);
    if (dialogs->run_modal(dialog) != QDialog::Accepted)
        return;
    const Settings chosen = dialog.chosen();
    // Compared now because apply_settings copies chosen into config; after that the two languages
    // would be equal and the restart notice would never appear.
    const bool language_changed = chosen.language != config.language;
    // The dialog's keys are written on every OK, changed or not.
    write_settings(settings, chosen,
                   {settings_keys::lyrics_font_size, settings_keys::newline, settings_keys::wave_color,
                    settings_keys::wave_bg_color, settings_keys::ask_save_path, settings_keys::trim_whitespace,
                    settings_keys::trim_trailing_whitespace, settings_keys::replay_lead_in_ms,
                    settings_keys::stamp_delay_ms, settings_keys::lrc_without_word_tags, settings_keys::hide_word_tags,
                    settings_keys::show_spectrogram, settings_keys::snap_stamps_to_onsets, settings_keys::snap_window_ms,
                    settings_keys::word_split});
    // The store already has the new values, but config must still hold the old ones here: the
    // comparison inside finds what to refresh from that difference.
    apply_settings(chosen);

    const auto on_off = [](bool on) { return on ? QStringLiteral("ON") : QStringLiteral("OFF"); };
    // The number fills %1, then the three-string arg fills %2 to %4 in one pass: size 14 with only
    // the first switch set reads 14, ON, OFF, OFF.
    show_status(tr("設定を保存しました (フォント: %1, 場所選択: %2, 行頭スペース削除: %3, 行末スペース削除: %4)")
                    .arg(chosen.lyrics_font_size)
                    .arg(on_off(chosen.ask_save_path), on_off(chosen.trim_whitespace),
                         on_off(chosen.trim_trailing_whitespace)),
                STATUS_TOAST_SHOWTIME);
    // The texts are translated as the program starts; the window keeps its language.
    if (language_changed)
        dialogs->inform(this, tr("設定"), tr("表示言語は次回の起動から変わります。"));
}

void MainWindow::open_key_settings()
{
    KeysDialog dialog(config.keys, this);
    if (dialogs->run_modal(dialog) != QDialog::Accepted)
        return;
    // Takes the same route as the settings dialog: a copy of config with only its keys replaced
    // goes to apply_settings.
    apply_key_bindings(dialog.chosen());
}

// Replaces config as a whole, so a caller changing one value starts from a copy of config, as
// apply_key_bindings does; a default-built Settings would reset the rest.
void MainWindow::apply_settings(const Settings &chosen)
{
    const QStringList changed = changed_settings(config, chosen);
    if (changed.isEmpty())
        return;
    // Has to follow the comparison, which would otherwise find nothing, and precede the branches
    // below, which read the new values from config.
    config = chosen;
    write_settings(settings, config, changed);
    // A setting without a branch here, such as ask_save_path, is only kept in config and written;
    // nothing is refreshed for it at this point.
    if (changed.contains(settings_keys::lyrics_font_size))
        apply_font_size(config.lyrics_font_size);
    if (changed.contains(settings_keys::hide_word_tags))
        list_words->show_word_tags_hidden(config.hide_word_tags);
    if (changed.contains(settings_keys::word_split))
        apply_word_split();
    if (changed.contains(settings_keys::keys)) {
        // The new bindings are put in use before command_keys installs and shows its keys again.
        use_key_bindings(config.keys);
        command_keys->install();
        command_keys->show_keys();
    }
    if (changed.contains(settings_keys::show_spectrogram))
        detail->view()->set_spectrogram_shown(config.show_spectrogram);
    // The transport's display and the player are set separately, so both need the new volume to
    // agree.
    if (changed.contains(settings_keys::volume)) {
        transport->show_volume(config.volume);
        session->player().set_volume(config.volume);
    }
    if (changed.contains(settings_keys::auto_follow_lyrics)) {
        session->set_follows(config.auto_follow_lyrics);
        update_follow_status_display();
    }
    // The picture is drawn again only for new colours, off the GUI thread; the
    // old picture stays until the new one is there, and a failure says so.
    if (changed.contains(settings_keys::wave_color) || changed.contains(settings_keys::wave_bg_color))
        session->redraw(picture_style());
}

void MainWindow::open_extra_functions()
{
    // The dialog lives on the stack, so its connections end when this method returns.
    ExtraFunctionsDialog dialog(this);
    connect(&dialog, &ExtraFunctionsDialog::convert_spaces_requested, this, &MainWindow::convert_spaces);
    // The signal's argument picks the kind of draft: false as for the draft_song command, true as
    // for draft_song_words.
    connect(&dialog, &ExtraFunctionsDialog::draft_requested, draft, &DraftController::draft_whole_song);
    connect(&dialog, &ExtraFunctionsDialog::toggle_follow_requested, this, &MainWindow::toggle_auto_follow);
    connect(&dialog, &ExtraFunctionsDialog::save_text_requested, this, &MainWindow::save_txt);
    connect(&dialog, &ExtraFunctionsDialog::export_other_format_requested, this, &MainWindow::export_other_format);
    connect(&dialog, &ExtraFunctionsDialog::embed_in_song_requested, this, &MainWindow::embed_lyrics_in_song);
    connect(&dialog, &ExtraFunctionsDialog::shift_stamps_requested, this, &MainWindow::shift_stamps);
    connect(&dialog, &ExtraFunctionsDialog::apply_offset_requested, this, &MainWindow::apply_offset_to_stamps);
    connect(&dialog, &ExtraFunctionsDialog::next_timing_issue_requested, this, &MainWindow::select_next_timing_issue);
    connect(&dialog, &ExtraFunctionsDialog::stamp_calibration_requested, this, &MainWindow::open_stamp_calibration);
    connect(&dialog, &ExtraFunctionsDialog::singers_requested, this, &MainWindow::edit_singers);
    // Connections come first because this call blocks until the dialog closes. Its result is
    // ignored, since the choices arrive as signals.
    dialogs->run_modal(dialog);
}

void MainWindow::show_help()
{
    dialogs->inform(this, tr("ヘルプ"), tavrinel::help_text(CTRL_CMD_STRING, VERSION_INFO));
}

} // namespace tavrinel

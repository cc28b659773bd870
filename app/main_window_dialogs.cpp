// The settings, further-functions and help dialogs of the main window.

#include "app/app_constants.h"
#include "app/extra_functions_dialog.h"
#include "app/main_window.h"
#include "app/settings_dialog.h"
#include "app/settings_store.h"

namespace tavrinel {

void MainWindow::open_settings()
{
    SettingsDialog dialog(
        read_int_setting(settings, settings_keys::lyrics_font_size, SettingsDefaults::lyrics_font_size),
        newline_setting(),
        read_text_setting(settings, settings_keys::wave_color, SettingsDefaults::wave_color()),
        read_text_setting(settings, settings_keys::wave_bg_color, SettingsDefaults::wave_bg_color()),
        read_bool_setting(settings, settings_keys::ask_save_path, SettingsDefaults::ask_save_path),
        read_bool_setting(settings, settings_keys::trim_whitespace, SettingsDefaults::trim_whitespace),
        read_bool_setting(settings, settings_keys::trim_trailing_whitespace, SettingsDefaults::trim_trailing_whitespace),
        *dialogs, this);
    dialog.set_replay_lead_in_ms(static_cast<int>(replay_lead_in_ms()));
    dialog.set_stamp_delay_ms(stamp_delay_ms());
    dialog.set_lrc_without_word_tags(read_bool_setting(settings, settings_keys::lrc_without_word_tags,
                                                       SettingsDefaults::lrc_without_word_tags));
    dialog.set_hide_word_tags(read_bool_setting(settings, settings_keys::hide_word_tags, SettingsDefaults::hide_word_tags));
    if (dialogs->run_modal(dialog) != QDialog::Accepted)
        return;

    const ChosenSettings chosen = dialog.get_settings();
    const bool colours_changed =
        chosen.wave_color != read_text_setting(settings, settings_keys::wave_color, SettingsDefaults::wave_color())
        || chosen.wave_bg_color
            != read_text_setting(settings, settings_keys::wave_bg_color, SettingsDefaults::wave_bg_color());
    settings.setValue(settings_keys::lyrics_font_size, chosen.font_size);
    settings.setValue(settings_keys::newline, chosen.newline);
    settings.setValue(settings_keys::wave_color, chosen.wave_color);
    settings.setValue(settings_keys::wave_bg_color, chosen.wave_bg_color);
    settings.setValue(settings_keys::ask_save_path, chosen.ask_save_path);
    settings.setValue(settings_keys::trim_whitespace, chosen.trim_whitespace);
    settings.setValue(settings_keys::trim_trailing_whitespace, chosen.trim_trailing);
    settings.setValue(settings_keys::replay_lead_in_ms, chosen.replay_lead_in_ms);
    settings.setValue(settings_keys::stamp_delay_ms, chosen.stamp_delay_ms);
    settings.setValue(settings_keys::lrc_without_word_tags, chosen.lrc_without_word_tags);
    settings.setValue(settings_keys::hide_word_tags, chosen.hide_word_tags);
    apply_font_size(chosen.font_size);
    apply_word_tag_display();

    // The picture is drawn again only for new colours, off the GUI thread; the
    // old picture stays until the new one is there, and a failure says so.
    if (colours_changed)
        session->redraw(picture_style());

    const auto on_off = [](bool on) { return on ? QStringLiteral("ON") : QStringLiteral("OFF"); };
    show_status(QStringLiteral("設定を保存しました (フォント: %1, 場所選択: %2, 行頭スペース削除: %3, 行末スペース削除: %4)")
                    .arg(chosen.font_size)
                    .arg(on_off(chosen.ask_save_path), on_off(chosen.trim_whitespace), on_off(chosen.trim_trailing)),
                STATUS_TOAST_SHOWTIME);
}

void MainWindow::open_extra_functions()
{
    ExtraFunctionsDialog dialog(this);
    connect(&dialog, &ExtraFunctionsDialog::convert_spaces_requested, this, &MainWindow::convert_spaces);
    connect(&dialog, &ExtraFunctionsDialog::toggle_follow_requested, this, &MainWindow::toggle_auto_follow);
    connect(&dialog, &ExtraFunctionsDialog::save_text_requested, this, &MainWindow::save_txt);
    connect(&dialog, &ExtraFunctionsDialog::shift_stamps_requested, this, &MainWindow::shift_stamps);
    connect(&dialog, &ExtraFunctionsDialog::apply_offset_requested, this, &MainWindow::apply_offset_to_stamps);
    connect(&dialog, &ExtraFunctionsDialog::next_timing_issue_requested, this, &MainWindow::select_next_timing_issue);
    connect(&dialog, &ExtraFunctionsDialog::stamp_calibration_requested, this, &MainWindow::open_stamp_calibration);
    dialogs->run_modal(dialog);
}

void MainWindow::show_help()
{
    dialogs->inform(this, QStringLiteral("ヘルプ"), tavrinel::help_text(CTRL_CMD_STRING, VERSION_INFO));
}

} // namespace tavrinel

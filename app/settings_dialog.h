#pragma once

// The settings dialog: font size, waveform colours, line break, the save
// location question, the two trims, LRC without word tags, the replay lead-in and the stamp delay. It only collects values; the caller
// stores them when the dialog is accepted.

#include <QDialog>
#include <QString>

#include <optional>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QPushButton;
class QSpinBox;

namespace tavrinel {

class UserDialogs;

struct ChosenSettings {
    int font_size = 12;
    QString newline;
    QString wave_color;
    QString wave_bg_color;
    bool ask_save_path = false;
    bool trim_whitespace = true;
    bool trim_trailing = true;
    int replay_lead_in_ms = 1000;
    int stamp_delay_ms = 0;
    bool lrc_without_word_tags = false;
    bool hide_word_tags = false;
};

class SettingsDialog : public QDialog
{
    Q_OBJECT

public:
    SettingsDialog(int current_size, const QString &current_newline, const QString &wave_color,
                   const QString &wave_bg_color, bool ask_save_path, bool trim_whitespace, bool trim_trailing,
                   UserDialogs &dialogs, QWidget *parent = nullptr);

    // How long before a line's stamp replaying it starts, 0 to 5 s.
    void set_replay_lead_in_ms(int ms);

    void select_wave_color();
    void select_wave_bg_color();
    [[nodiscard]] ChosenSettings get_settings() const;
    // The stamp delay shown for editing; clamped to its range.
    void set_stamp_delay_ms(int delay_ms);
    void set_lrc_without_word_tags(bool on);
    void set_hide_word_tags(bool on);

private:
    // The name of the colour the user picks; nothing when cancelled.
    [[nodiscard]] std::optional<QString> pick_colour_name() const;

    UserDialogs &dialogs;
    QSpinBox *font_size_spin = nullptr;
    QString wave_color;
    QPushButton *btn_wave = nullptr;
    QString wave_bg_color;
    QPushButton *btn_bg = nullptr;
    QComboBox *newline_combo = nullptr;
    QCheckBox *check_ask_path = nullptr;
    QCheckBox *check_trim = nullptr;
    QCheckBox *check_trim_trailing = nullptr;
    QCheckBox *check_lrc_without_word_tags = nullptr;
    QCheckBox *check_hide_word_tags = nullptr;
    QDoubleSpinBox *replay_lead_in_spin = nullptr;
    QSpinBox *stamp_delay_spin = nullptr;
};

} // namespace tavrinel

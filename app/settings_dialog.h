#pragma once

// The settings dialog: font size, waveform colours, line break, the save
// location question, the two trims, LRC without word tags, the list's word
// tags, the replay lead-in, the stamp delay, the detail view's spectrogram,
// the snapping of stamps to where a voice begins and the language of the
// texts (shown from the next start). It edits a copy of the
// settings; the caller applies and stores it when the dialog is accepted.

#include "app/settings_store.h"

#include <QDialog>
#include <QList>
#include <QString>

#include <optional>

class QAbstractSpinBox;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QPushButton;
class QSpinBox;

namespace tavrinel {

class UserDialogs;

class SettingsDialog : public QDialog
{
    Q_OBJECT

public:
    // Shows current for editing; values out of a control's range show as
    // the nearest end of it.
    SettingsDialog(const Settings &current, UserDialogs &dialogs, QWidget *parent = nullptr);

    // Refuses a typed number beyond its field's range with a message.
    void accept() override;

    void select_wave_color();
    void select_wave_bg_color();
    // The settings with the dialog's choices: a copy of what it was given.
    [[nodiscard]] Settings chosen() const;
    // The keys dialog, whose keys this dialog's OK takes.
    void choose_keys();

private:
    struct Range {
        QAbstractSpinBox *field = nullptr;
        QString message; // why a value beyond the range is refused
    };

    // The name of the colour the user picks; nothing when cancelled.
    [[nodiscard]] std::optional<QString> pick_colour_name() const;

    UserDialogs &dialogs;
    Settings current;
    QSpinBox *font_size_spin = nullptr;
    QString wave_color;
    QPushButton *btn_wave = nullptr;
    QString wave_bg_color;
    QPushButton *btn_bg = nullptr;
    QComboBox *newline_combo = nullptr;
    QComboBox *word_split_combo = nullptr;
    QCheckBox *check_ask_path = nullptr;
    QCheckBox *check_trim = nullptr;
    QCheckBox *check_trim_trailing = nullptr;
    QCheckBox *check_lrc_without_word_tags = nullptr;
    QCheckBox *check_hide_word_tags = nullptr;
    QDoubleSpinBox *replay_lead_in_spin = nullptr;
    QSpinBox *stamp_delay_spin = nullptr;
    QCheckBox *check_show_spectrogram = nullptr;
    QCheckBox *check_snap_to_onsets = nullptr;
    QSpinBox *snap_window_spin = nullptr;
    QComboBox *language_combo = nullptr;
    int language_shown = 0; // the choice the dialog opened with
    KeyBindings keys;
    QList<Range> ranges;
};

} // namespace tavrinel

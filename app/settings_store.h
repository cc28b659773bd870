#pragma once

// The keys of the settings store with their one default each, readers that
// survive a store edited by hand, and the typed record of every setting that
// the window reads once and writes back a value at a time.

#include "app/command_table.h"

#include <QByteArray>
#include <QRect>
#include <QSettings>
#include <QString>
#include <QStringList>

namespace tavrinel::settings_keys {

inline const QString volume = QStringLiteral("volume");
inline const QString auto_follow_lyrics = QStringLiteral("auto_follow_lyrics");
inline const QString lyrics_font_size = QStringLiteral("lyrics_font_size");
inline const QString last_audio_dir = QStringLiteral("last_audio_dir");
inline const QString last_lyrics_dir = QStringLiteral("last_lyrics_dir");
inline const QString wave_color = QStringLiteral("wave_color");
inline const QString wave_bg_color = QStringLiteral("wave_bg_color");
inline const QString trim_whitespace = QStringLiteral("trim_whitespace");
inline const QString trim_trailing_whitespace = QStringLiteral("trim_trailing_whitespace");
inline const QString newline = QStringLiteral("newline");
inline const QString ask_save_path = QStringLiteral("ask_save_path");
inline const QString last_save_txt_dir = QStringLiteral("last_save_txt_dir");
inline const QString last_save_lrc_dir = QStringLiteral("last_save_lrc_dir");
// Where the last subtitle or karaoke export went; empty until the first one.
inline const QString last_export_dir = QStringLiteral("last_export_dir");
// The window's size and place and the panes' splitter, as the last run left them.
inline const QString window_geometry = QStringLiteral("window_geometry");
inline const QString splitter_state = QStringLiteral("splitter_state");
// The split between the lyrics list and the detail view.
inline const QString detail_splitter_state = QStringLiteral("detail_splitter_state");
inline const QString replay_lead_in_ms = QStringLiteral("replay_lead_in_ms");
// Subtracted from every stamp, in ms; measured by the calibration dialog.
inline const QString stamp_delay_ms = QStringLiteral("stamp_delay_ms");
// The LRC save and copy write line tags only, for players that do not know word tags.
inline const QString lrc_without_word_tags = QStringLiteral("lrc_without_word_tags");
// The list leaves word tags out instead of drawing them faint.
inline const QString hide_word_tags = QStringLiteral("hide_word_tags");
// The detail view shows the song's spectrogram under its waveform.
inline const QString show_spectrogram = QStringLiteral("show_spectrogram");
// The song queue's pane is shown.
inline const QString show_song_queue = QStringLiteral("show_song_queue");
// A stamp by Return within snap_window_ms of a voice onset takes the onset's time.
inline const QString snap_stamps_to_onsets = QStringLiteral("snap_stamps_to_onsets");
inline const QString snap_window_ms = QStringLiteral("snap_window_ms");
// How word stamping splits a line without '|': "words", "chars" or "phrases".
inline const QString word_split = QStringLiteral("word_split");
// The language of the texts: "ja", "en" or "system"; read at start only.
inline const QString language = QStringLiteral("language");
// The keys the person chose, a group with one value per changed command
// (its name), one key per place in PortableText ("Ctrl+K", "F7, F8").
inline const QString keys = QStringLiteral("keys");

} // namespace tavrinel::settings_keys

namespace tavrinel {

// A value that does not read as a whole number gives the default.
[[nodiscard]] int read_int_setting(const QSettings &settings, const QString &key, int default_value);
// "true"/"false" as stored text; anything unreadable gives the default.
[[nodiscard]] bool read_bool_setting(const QSettings &settings, const QString &key, bool default_value);
[[nodiscard]] QString read_text_setting(const QSettings &settings, const QString &key,
                                        const QString &default_value);

// The person's keys as the store holds them. A value that is not a key, has
// the wrong number of keys for its command or takes another command's key
// (or a key that command may not have) is left out: that command keeps its
// default keys.
[[nodiscard]] KeyBindings read_key_bindings(const QSettings &store);
void write_key_bindings(QSettings &store, const KeyBindings &bindings);

// Every setting as the program uses it, each field with the default of its
// key, written here only (the folders' default is the home folder, read at
// start).
struct Settings {
    int volume = 100;
    bool auto_follow_lyrics = true;
    int lyrics_font_size = 12;
    QString last_audio_dir;
    QString last_lyrics_dir;
    QString wave_color = QStringLiteral("lime");
    QString wave_bg_color = QStringLiteral("black");
    bool trim_whitespace = true;
    bool trim_trailing_whitespace = true;
    QString newline = QStringLiteral("lf");
    bool ask_save_path = false;
    QString last_save_txt_dir;
    QString last_save_lrc_dir;
    QString last_export_dir;
    QRect window_geometry;
    QByteArray splitter_state;
    QByteArray detail_splitter_state;
    int replay_lead_in_ms = 1000;
    int stamp_delay_ms = 0;
    bool lrc_without_word_tags = false;
    bool hide_word_tags = false;
    bool show_spectrogram = true;
    bool show_song_queue = false;
    bool snap_stamps_to_onsets = false;
    int snap_window_ms = 120;
    QString word_split = QStringLiteral("words");
    QString language = QStringLiteral("ja");
    KeyBindings keys;

    friend bool operator==(const Settings &, const Settings &) = default;
};

// The store read into the record: a missing or unreadable value gives its
// default, a font size outside the dialog's range the nearest end of it.
[[nodiscard]] Settings read_settings(const QSettings &store);
// Writes the named keys of the record into the store.
void write_settings(QSettings &store, const Settings &settings, const QStringList &keys);
// The key of a field of the record.
[[nodiscard]] QString settings_key_of(QString Settings::*member);
// The keys whose values differ between two records.
[[nodiscard]] QStringList changed_settings(const Settings &before, const Settings &after);

// The bounds the settings are held within; their defaults are the record's own.
struct SettingsLimits {
    // The sizes the settings dialog offers; a stored size outside them is
    // brought inside when read, since a huge one leaves no room for any text.
    static constexpr int lyrics_font_size_min = 8;
    static constexpr int lyrics_font_size_max = 48;
    static constexpr int replay_lead_in_max_ms = 5000;
};

} // namespace tavrinel

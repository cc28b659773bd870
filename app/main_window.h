#pragma once

// The one window of the program. It owns the playback engine, the lyrics
// document (lines, metadata and their undo history) and the views of it, the
// settings store, the per-run temporary folder, the timers and the waveform
// render. Its commands live beside the subsystem they belong to (lyrics/,
// playback/, timing/, waveform/), one source file per group. The features
// around them have classes of their own that keep their state (the detail
// view's and word mode's controllers, the draft and its review, the song
// queue, the command keys, the list's words, the status bar's messages, the
// drop filter); the window makes them and wires their signals.

#include "app/command_table.h"
#include "app/lyrics_song_tie.h"
#include "app/settings_store.h"
#include "app/song_session.h"
#include "app/status_messages.h"
#include "playback/transport_bar.h"
#include "app/user_dialogs.h"
#include "lyrics/lyrics_document.h"
#include "lyrics/lyrics_file.h"
#include "lyrics/subtitle_export.h"
#include "playback/audio_player.h"
#include "timing/word_mode.h"

#include <QList>
#include <QMainWindow>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QAction;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QSlider;
class QSplitter;

namespace tavrinel {

enum class OverviewState;

class FooterBar;
class MetadataFields;
class TransportBar;
class MarqueeLabel;
class WaveformWidget;
class DetailViewController;
class WordModeController;
class LyricsListWords;
class KeyPressRecorder;
class RecoveryAutosave;
class CommandKeys;
class QueueController;
class DraftController;
struct OpenRequest;
struct StampSituation;
struct StampSnap;
struct SettledStamp;

class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    // dialogs: the seam for every modal question; Qt's own dialogs when null.
    explicit MainWindow(std::unique_ptr<UserDialogs> dialogs = nullptr, QWidget *parent = nullptr);
    ~MainWindow() override;

    void apply_font_size(int size);
    void apply_word_split();
    void update_follow_status_display();
    void on_select_line();
    // The edit field shows the selected line's text, or nothing.
    void mirror_selected_line();

    // lyrics/files
    void open_lyrics();
    // Opens path as the lyrics, as open_lyrics does once a file is chosen and
    // the unsaved changes are settled; false when it could not be read.
    bool load_lyrics(const QString &path);
    // Writes the LRC beside the song, or where the save dialog says when the
    // settings ask for it; a failed write says why in a message box and offers
    // to save elsewhere.
    void save_lrc();
    // The same with the save dialog always.
    void save_lrc_as();
    void save_txt();
    void copy_to_clipboard();

    // lyrics/other formats and the song's tags
    // Writes the stamped lines as SubRip, WebVTT, ASS karaoke or TTML, to a
    // file the save dialog settles.
    void export_other_format();
    // Writes the lyrics into the open song's own tags, once the user agrees.
    void embed_lyrics_in_song();

    // lyrics/voices
    void step_singer();
    // The singers dialog; what it gives on OK is one undo step.
    void edit_singers();
    void toggle_background();
    // The clipboard's lines as the layer of the lines from the selected one on.
    void paste_as_layer(LayerKind kind);
    // The layer's field text as the selected line's layer of that kind.
    void apply_layer(LayerKind kind);
    void mirror_selected_layers();
    [[nodiscard]] QLineEdit *layer_field(LayerKind kind) const;

    // lyrics/line editing
    void on_apply_edit();
    // The edit field holds a text other than the selected line's.
    [[nodiscard]] bool edit_differs_from_line() const;
    void insert_line();
    void delete_line();
    void clear_all_lines();
    // Undo and redo any change of the document.
    void undo();
    void redo();
    void import_clipboard();
    void convert_spaces();

    // lyrics/recovery of unsaved work
    // Offers to restore the newest recovery file that an instance which
    // ended without saving left behind; main() calls it once the window shows.
    void offer_recovery();
    // The unsaved changes are given up on purpose: the recovery file goes.
    void discard_recovery();
    [[nodiscard]] RecoveryAutosave &recovery_autosave() { return *autosave; }

    // playback/opening audio and transport
    void open_audio();
    // Opens path as the song, as open_audio does once a file is chosen.
    void load_audio(const QString &path);
    void on_slider_changed(int v);
    void skip_seconds(int sec);
    void change_rate(double rate);
    void adjust_rate(double delta);
    // A typed rate that cannot be taken: a number out of range is warned
    // about and the field shows the rate again; anything else is refused.
    void refuse_rate(TypedRate::Verdict why);
    void on_volume_changed(int value);

    // timing/stamping, navigation, tick and follow
    void stamp_time();
    void stamp_blank();
    void move_line(int delta);
    void on_double_click_seek(const QModelIndex &index);
    void on_tick();
    void toggle_auto_follow();
    // Shows or hides the detail view's spectrogram band; the setting remembers it.
    void toggle_spectrogram();

    // timing/word mode: Return stamps the selected line word by word
    void toggle_word_mode();
    // The next word of the selected line, or its end tag and then the next line.
    void stamp_word();
    // Shift+Return in word mode: ends a partly stamped line early, else stamps an interlude.
    void end_words_or_stamp_blank();
    // Whether word mode is on, and the word chosen on the selected line.
    [[nodiscard]] const WordMode &word_mode() const;

    // timing/corrections after a first pass
    // Moves the selected line's leading stamp, or in word mode its last stamped
    // word; a run on one line is one step.
    void nudge_stamp(qint64 delta_ms);
    // ms_text: a signed whole number of milliseconds as the user typed it.
    void shift_stamps(const QString &ms_text, bool from_selected_line);
    // Turns the [offset:] value into real times and empties it.
    void apply_offset_to_stamps();
    // Plays the selected line from its stamp less the lead-in setting.
    void replay_line();
    void select_next_timing_issue();
    // timing/stamp delay and its calibration
    // The stored delay, within its range.
    [[nodiscard]] int stamp_delay_ms() const;
    // Pauses the song and measures the delay with a click track; OK stores it.
    void open_stamp_calibration();

    // app/desktop: files dropped on the window or named on the command line
    // Opens the request's lyrics (after the unsaved-changes question) and song,
    // and the matching one beside a file opened alone.
    void open_files(const OpenRequest &request);
    // Once song has opened: the lyrics beside it (its .lrc, its .txt, its own
    // tags) fill an empty list or replace another song's lyrics; with none,
    // the person says whether another song's lyrics stay for this one.
    // Lyrics of no song (pasted or typed before any song) stay, untied.
    void open_matching_lyrics(const QString &song);
    // Opens the song beside the lyrics file when no song is loaded.
    void open_matching_song(const QString &lyrics);
    // Shrinks a window that does not fit its screen (the default size or a
    // remembered one) to the screen; main() calls it before the window shows.
    void fit_to_screen();

    // The song queue: songs timed one after the other, a room of its own.
    [[nodiscard]] QueueController &song_queue() { return *queue; }

    // dialogs
    void open_settings();
    // The keys dialog: the person's keys, stored and in use at once on OK.
    void open_key_settings();
    // Takes the person's keys: the shortcuts, the buttons' texts and the tooltips follow.
    void apply_key_bindings(const KeyBindings &bindings);
    // Takes new settings as the settings dialog's OK does: each change is
    // stored and applied (font, list, volume, follow, picture colours).
    void apply_settings(const Settings &chosen);
    [[nodiscard]] const Settings &current_settings() const { return config; }
    void open_extra_functions();
    void show_help();

    // app/commands: runs a row of the command table, as its key or button does.
    void run_command(CommandId id, int argument = 0);
    // Whether the window's keys may act now: the window is the active one
    // and no dialog, message box or popup of the program is over it.
    [[nodiscard]] bool keys_may_fire() const;

    // Read access for the tests and the dialogs.
    [[nodiscard]] const QStringList &lyric_lines() const { return document.lines(); }
    [[nodiscard]] LyricsDocument &lyrics_document() { return document; }
    [[nodiscard]] SongSession &song_session() { return *session; }
    [[nodiscard]] const LyricsSongTie &lyrics_song_tie() const { return lyrics_tie; }
    [[nodiscard]] QString temporary_folder() const { return tmpdir.path(); }
    [[nodiscard]] QSettings &settings_store() { return settings; }

    // Asks whether to save a modified document before it is replaced or the
    // window closes; true when the caller may go on (saved, discarded, or
    // nothing to save).
    [[nodiscard]] bool settle_unsaved_changes();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // A window that works on a 1366 x 768 screen.
    void fit_small_screens();
    // Hints for a first start: what to do in the empty views, tooltips with the keys.
    void add_first_start_hints();
    void build_left_pane(QWidget *pane);
    void build_right_pane(QWidget *pane);
    // The row after row, or row itself at the end.
    [[nodiscard]] int next_row(int row) const;
    // A stamp that finished row: the next line becomes the selection, held
    // against the follow.
    void move_past_stamped_line(int row);
    // Where a stamp made at press_ms goes: the selected line, or while the
    // follow shows the line being sung, the line after it (see stamp_target.h).
    [[nodiscard]] StampSituation stamp_situation(int selected, qint64 press_ms) const;
    // text (when any) and, for a stamp that snapped to the voice, by how much.
    void show_stamp_status(const QString &text, const StampSnap &stamp);
    // Every line's new text (and the metadata when given) as one step.
    void rewrite_all_lines(const QStringList &new_lines, const std::optional<LyricsMetadata> &new_metadata,
                           const QString &name);
    // Return in the speed or a metadata field that the user has typed into
    // finishes that field's editing, in the edit field holding a changed text
    // it applies the edit; anywhere else it stamps the selected line.
    void on_return_key();
    void show_status(const QString &text, int timeout_ms);
    // What the program did on its own that the person should read (where the
    // lyrics came from): it stays until something else is said, and the
    // picture's completion does not cover it.
    void show_lasting_status(const QString &text);
    // A failure the user must see: the status bar, and the error output for logs.
    void show_error(const QString &message, int timeout_ms);
    // Stamps need a song's clock: without one, says so and returns false.
    [[nodiscard]] bool has_song_for_stamps();
    // The time a stamp command takes: the key press on the clock, less the stamp delay.
    [[nodiscard]] qint64 stamp_position_ms();
    // What a stamp by Return, of a line or of a word, starts from: with a line
    // selected and a song open, the row the stamp goes to (see stamp_target.h),
    // its text, and the stamp position on a voice onset near it when the
    // settings ask for it. Nothing when there is nothing to stamp.
    [[nodiscard]] std::optional<SettledStamp> settle_stamp();

    // The list's current row and its selected row; -1 when there is none.
    [[nodiscard]] int current_row() const;
    [[nodiscard]] int selected_row() const;
    // Makes row the current and only selected row; a row that does not exist
    // leaves none current and none selected.
    void set_current_row(int row);
    void scroll_to_row(int row, bool centre);
    // Selects row 0 scrolled to the centre and shows it in the edit field.
    void select_first_line();
    // Writes a metadata field's text into the document when it differs.
    void commit_metadata_fields();
    void show_document_metadata();
    // Writes the document to the recovery file a moment after each change.
    void start_autosave();
    void report_history_step(const LyricsDocument::Step &step, bool undone);
    // The whole-song view and the position slider: a click seeks, and the
    // view marks each stamped line.
    void connect_position_views();
    void seek_from_view(qint64 ms);
    void show_stamp_markers();
    void show_selected_marker();
    // The session's news of the song, shown.
    void connect_song_session();
    void show_unreadable_song(const QString &name, const QString &reason, const QString &details);
    // A file tried in place of the open song was none; the song stays.
    void show_refused_song(const QString &name, const QString &reason, const QString &details);
    // The whole-song view's accessible name and description, after what it shows.
    void describe_overview(OverviewState state, const QString &error = {});
    // How the song's picture is drawn, from the settings.
    [[nodiscard]] PictureStyle picture_style() const;
    // A press outside a text field ends its editing, as a click beside it does.
    void release_text_field_focus();
    // Writes bytes atomically; done_text ("…: %1") names the file in the status.
    // A failure says why in a message box; with save_elsewhere, the box offers
    // to save elsewhere and runs it on Yes.
    [[nodiscard]] bool write_export(const QString &target, const QByteArray &bytes,
                                    const QString &done_text = tr("保存しました: %1"),
                                    void (MainWindow::*save_elsewhere)() = nullptr);
    void save_lrc_asking(bool ask_path);
    void save_txt_asking(bool ask_path);
    void save_txt_as();
    // The lines the LRC save, the copy and the song's tags take, as the settings say.
    [[nodiscard]] QStringList lines_as_lrc() const;
    // Where the subtitle export writes: the dialog's name with the suffix of
    // the format it asks for; nothing when cancelled.
    [[nodiscard]] std::optional<std::pair<QString, ExportFormat>> choose_other_format_target();
    // The lyrics in the song's own tags become the document; true when it had some.
    bool open_lyrics_from_tags(const QString &song);
    // Before song opens: another song's lyrics with unsaved changes get the
    // unsaved-changes question; false when the song must not open.
    [[nodiscard]] bool settle_lyrics_before_song(const QString &song);
    // Another song's lyrics and none beside song: kept for it, or the list
    // emptied, as the person answers.
    void keep_or_close_lyrics_of_other_song(const QString &song);
    // The read lyrics become the document (one undo step, step_name), saved or
    // not, with note as what the reading passed over; the first line selected.
    void take_lyrics(ParsedLyrics parsed, const QString &step_name, bool saved, const QString &note);
    [[nodiscard]] LyricsMetadata current_metadata();
    [[nodiscard]] QString newline_setting() const;
    // The white space a stamp trims, as the settings say.
    [[nodiscard]] LyricsDocument::Trim stamp_trim() const;
    // Asks before a save writes lines that reading the file again would take
    // for metadata ("[ti:…]" typed as a lyric), naming them; true to write.
    [[nodiscard]] bool confirm_lines_read_as_metadata(const QStringList &lines);
    // Settles where save_lrc / save_txt write (through the save dialog when
    // ask_path); nothing when cancelled.
    [[nodiscard]] std::optional<QString> choose_export_target(const QString &suffix, QString Settings::*remembered_dir,
                                                              const QString &caption, const QString &filter,
                                                              bool ask_path);

    std::unique_ptr<UserDialogs> dialogs;

    QSettings settings;
    // The settings, read once from the store at start; each change is written back.
    Settings config;
    QTemporaryDir tmpdir;
    std::unique_ptr<SongSession> session;
    KeyPressRecorder *key_presses = nullptr; // owned as a child

    LyricsDocument document;
    // The list's row delegate, the sung words and the word tags' look.
    std::unique_ptr<LyricsListWords> list_words;
    // Which lines hold drafted stamps and the thread that drafts (a child).
    DraftController *draft = nullptr;
    // After the document, so that it goes first.
    std::unique_ptr<RecoveryAutosave> autosave;
    // The detail view under the list, and what it shows of the lines and the song.
    std::unique_ptr<DetailViewController> detail;
    // Word mode's state, its labels and its commands on the selected line's words.
    std::unique_ptr<WordModeController> word_controller;
    bool _is_programmatic_selection = false;
    LyricsSongTie lyrics_tie;

    MetadataFields *metadata_fields = nullptr;

    WaveformWidget *wave_label = nullptr;
    TransportBar *transport = nullptr;
    MarqueeLabel *audio_name_label = nullptr;

    QListView *list_view = nullptr;
    QLineEdit *edit_line = nullptr;
    // The selected line's translation, edited as the line is.
    QLineEdit *translation_line = nullptr;
    // The selected line's romanisation, edited as the line is.
    QLineEdit *reading_line = nullptr;
    QPushButton *btn_apply = nullptr;
    QPushButton *btn_timestamp = nullptr;
    QPushButton *btn_insert = nullptr;
    QLabel *edit_label = nullptr;
    QSplitter *hsplitter = nullptr;
    // Between the lyrics list and the detail view.
    QSplitter *detail_splitter = nullptr;
    FooterBar *footer = nullptr;
    StatusMessages messages;

    QLabel *follow_status_label = nullptr;
    // The shortcuts of the keys in use and the buttons' texts (a child).
    CommandKeys *command_keys = nullptr;
    QTimer timer;

    // Last, so that it goes before the session and the document it follows.
    std::unique_ptr<QueueController> queue;
};

} // namespace tavrinel

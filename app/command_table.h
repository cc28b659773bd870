#pragma once

// Every command of the main window, one row each: its keys and the fixed
// argument each key passes, where the keys fire, the line the help box shows,
// the text of the button that runs it and the tooltip of the controls that
// run it. The shortcuts, the help box, the buttons' texts and the tooltips are
// all built from this table, so none of them can name a key another does not
// know; the window gives each row its handler (one switch, which the compiler
// checks for a missing command).

#include <QKeySequence>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

class QObject;

namespace tavrinel {

enum class CommandId {
    // With keys, in the order of the help box.
    stamp,
    stamp_interlude,
    move_line,
    skip,
    play_pause,
    toggle_follow,
    insert_line,
    delete_line,
    undo,
    redo,
    nudge,
    nudge_large,
    replay_line,
    next_timing_issue,
    toggle_word_mode,
    select_word,
    clear_word_choice,
    split_word,
    join_words,
    zoom_detail,
    toggle_spectrogram,
    draft_song,
    next_drafted_line,
    least_sure_line,
    confirm_drafted_line,
    next_singer,
    edit_singers,
    toggle_background,
    paste_translation,
    paste_roman,
    save_lrc_as,
    queue_song,
    toggle_queue,
    draft_queue,
    // Buttons only.
    open_audio,
    open_folder,
    open_lyrics,
    import_clipboard,
    clear_all,
    save_lrc,
    copy_lrc,
    extra_functions,
    draft_song_words,
    settings,
    help,
    key_settings,
    apply_edit,
    rate_down,
    rate_reset,
    rate_up,
};

struct KeyBinding {
    QKeySequence keys;
    int argument = 0; // what the key passes to the command (a direction, a step)
    // Another key for what the key before it does (Ctrl++ beside Ctrl+=, the
    // platform's own undo keys): not named in the texts, and not kept once the
    // person chooses the command's keys.
    bool alias = false;
};

struct Command {
    CommandId id;
    QString name;                // stable and ASCII: object names, tests
    QList<KeyBinding> bindings;  // empty for a command that only a button runs
    // Where the keys fire. Every key of the window fires only while the main
    // window is the active window with no dialog or popup over it, and a
    // focused text field keeps the keys it edits with. Qt::WidgetShortcut:
    // the keys fire only in the lyric edit field, at its cursor.
    Qt::ShortcutContext context = Qt::WindowShortcut;
    // The texts below are in Japanese, the program's own language, and shown
    // through translated(); "%1" stands for the modifier, "%2" for the song's
    // file types.
    QString title;       // the command's short name in the keys dialog and its messages; empty: the button's text
    QString help;        // the help box's line after the keys; empty for none
    QString button_text; // the text of the button that runs it; empty for none
    QString tooltip;     // what a control that runs it says; the keys are added to it
};

// The rows, commands with keys first in the help box's order. The keys in
// the rows are the defaults; the person's own are kept apart (KeyBindings).
[[nodiscard]] const QList<Command> &command_table();
[[nodiscard]] const Command &command(CommandId id);
[[nodiscard]] const Command *command_named(const QString &name);

// The keys the person chose: for each command they changed, one key per slot
// of its row (key_slots), an empty key leaving the slot without one. A
// command not in it has its default keys.
struct KeyBindings {
    QMap<CommandId, QList<QKeySequence>> chosen;

    friend bool operator==(const KeyBindings &, const KeyBindings &) = default;
};

// The places a key of the command can go: its default keys without the
// aliases, each with its argument, or one empty place for a command without
// keys.
[[nodiscard]] QList<KeyBinding> key_slots(const Command &command);
// The keys the command has now, with what each passes.
[[nodiscard]] QList<KeyBinding> bindings_of(const Command &command, const KeyBindings &bindings);
// The key of one slot now; empty for none.
[[nodiscard]] QKeySequence slot_key(const Command &command, qsizetype slot, const KeyBindings &bindings);
// The bindings with one slot's key changed, or with the command's keys back at
// their defaults when they all are.
[[nodiscard]] KeyBindings with_slot_key(KeyBindings bindings, CommandId id, qsizetype slot, const QKeySequence &key);

// The bindings the window's texts name; the window sets them as the person
// changes them.
[[nodiscard]] const KeyBindings &key_bindings_in_use();
void use_key_bindings(const KeyBindings &bindings);

// A key as the texts name it: "Enter", "Ctrl+←", the modifier filled in.
[[nodiscard]] QString key_name(const QKeySequence &key, const QString &modifier);
// Whether the command's keys also act while a text field has the focus: a
// command of the edit field, or one none of whose default keys the field
// needs for editing.
[[nodiscard]] bool fires_in_text_fields(const Command &command);
// Why the key may not go into the slot of the command, in the language of
// the run; empty when it may. An empty key (the slot left without one) may.
[[nodiscard]] QString key_refusal(const KeyBindings &bindings, CommandId id, qsizetype slot, const QKeySequence &key,
                                  const QString &modifier);
// The command's name in the keys dialog and its messages.
[[nodiscard]] QString command_title(const Command &command);

// A text of the table in the language of the run.
[[nodiscard]] QString translated(const QString &table_text);
// The button's text in the language of the run.
[[nodiscard]] QString button_text(const Command &command);

// The command's keys as the help and the README name them, e.g.
// "Ctrl+Shift+Z / Ctrl+Y" or "Ctrl+←/→" for a pair of directions; without
// bindings, the keys in use.
[[nodiscard]] QString keys_text(const Command &command, const QString &modifier);
[[nodiscard]] QString keys_text(const Command &command, const KeyBindings &bindings, const QString &modifier);
// The tooltip with the keys after it: "… (Ctrl+I)".
[[nodiscard]] QString tooltip_text(const Command &command, const QString &modifier);

// A control that runs the command, so that its text and tooltip can name the
// keys again when they change.
void mark_command_button(QObject &button, CommandId id);
[[nodiscard]] std::optional<CommandId> command_of_button(const QObject &button);

// The help box's text: how saving works, a line per command with keys, the
// mouse gestures, and the version.
[[nodiscard]] QString help_text(const QString &modifier, const QString &version);

} // namespace tavrinel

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
#include <QString>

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
    save_lrc_as,
    // Buttons only.
    open_audio,
    open_lyrics,
    import_clipboard,
    clear_all,
    save_lrc,
    copy_lrc,
    extra_functions,
    settings,
    help,
    apply_edit,
    rate_down,
    rate_reset,
    rate_up,
};

struct KeyBinding {
    QKeySequence keys;
    int argument = 0; // what the key passes to the command (a direction, a step)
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
    QString keys_text;   // the keys as the help and the README name them, "%1" for the modifier
    QString help;        // the help box's line after the keys; empty for none
    QString button_text; // the text of the button that runs it; empty for none
    QString tooltip;     // what a control that runs it says; the keys are added to it
};

// The rows, commands with keys first in the help box's order.
[[nodiscard]] const QList<Command> &command_table();
[[nodiscard]] const Command &command(CommandId id);

// A text of the table in the language of the run.
[[nodiscard]] QString translated(const QString &table_text);
// The button's text in the language of the run.
[[nodiscard]] QString button_text(const Command &command);

// "keys_text" with the modifier filled in, e.g. "Ctrl+Shift+Z / Ctrl+Y".
[[nodiscard]] QString keys_text(const Command &command, const QString &modifier);
// The tooltip with the keys after it: "… (Ctrl+I)".
[[nodiscard]] QString tooltip_text(const Command &command, const QString &modifier);

// The help box's text: how saving works, a line per command with keys, the
// mouse gestures, and the version.
[[nodiscard]] QString help_text(const QString &modifier, const QString &version);

} // namespace tavrinel

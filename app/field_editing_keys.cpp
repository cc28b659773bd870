/*
 * Decides whether a key press belongs to a text field by trying the platform's standard sequences
 * first, then a few fixed rules for keys those lists may lack. The overload for a key combination
 * builds the event a real press would give and asks the same function, so both answer by one set
 * of rules.
 */
#include "app/field_editing_keys.h"

#include <QKeyEvent>

namespace tavrinel {

namespace {

// The standard keys a line edit acts on when it has them.
constexpr QKeySequence::StandardKey LINE_EDIT_KEYS[] = {
    QKeySequence::Undo,
    QKeySequence::Redo,
    QKeySequence::SelectAll,
    QKeySequence::Copy,
    QKeySequence::Paste,
    QKeySequence::Cut,
    QKeySequence::DeleteEndOfLine,
    QKeySequence::MoveToStartOfLine,
    QKeySequence::MoveToStartOfBlock,
    QKeySequence::MoveToEndOfLine,
    QKeySequence::MoveToEndOfBlock,
    QKeySequence::SelectStartOfLine,
    QKeySequence::SelectStartOfBlock,
    QKeySequence::SelectEndOfLine,
    QKeySequence::SelectEndOfBlock,
    QKeySequence::MoveToNextChar,
    QKeySequence::SelectNextChar,
    QKeySequence::MoveToPreviousChar,
    QKeySequence::SelectPreviousChar,
    QKeySequence::MoveToNextWord,
    QKeySequence::MoveToPreviousWord,
    QKeySequence::SelectNextWord,
    QKeySequence::SelectPreviousWord,
    QKeySequence::Delete,
    QKeySequence::DeleteEndOfWord,
    QKeySequence::DeleteStartOfWord,
    QKeySequence::DeleteCompleteLine,
    QKeySequence::Backspace,
};

} // namespace

bool line_edit_uses_key(const QKeyEvent &event)
{
    for (const QKeySequence::StandardKey key : LINE_EDIT_KEYS) {
        if (event.matches(key))
            return true;
    }
    // Keypad keys carry an extra modifier; dropping it lets a keypad digit or arrow pass as the
    // plain key.
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    const int key = event.key();
    if (modifiers == Qt::ControlModifier && key == Qt::Key_Backspace)
        return true;
    // Shift stays allowed because it types capitals and extends a selection; with other modifiers,
    // a key not matched above is left to shortcuts.
    if (modifiers != Qt::NoModifier && modifiers != Qt::ShiftModifier)
        return false;
    switch (key) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Left:
    case Qt::Key_Right:
        return true;
    default:
        // Below Escape lie the keys that type a character (Space included).
        return key < Qt::Key_Escape && !event.text().isEmpty();
    }
}

bool line_edit_uses_key(QKeyCombination key)
{
    // A key that types text carries its character, as a real press does.
    const Qt::KeyboardModifiers modifiers = key.keyboardModifiers();
    // Qt::Key_S has the capital's code, so S alone yields "s" and Shift+S yields "S"; Ctrl+S keeps
    // an empty text and can't pass as typing.
    QString text;
    if ((modifiers == Qt::NoModifier || modifiers == Qt::ShiftModifier) && key.key() < Qt::Key_Escape)
        text = QChar(key.key() >= Qt::Key_A && key.key() <= Qt::Key_Z && modifiers == Qt::NoModifier
                         ? key.key() - Qt::Key_A + 'a'
                         : int(key.key()));
    const QKeyEvent event(QEvent::KeyPress, key.key(), modifiers, text);
    return line_edit_uses_key(event);
}

} // namespace tavrinel

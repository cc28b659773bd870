#include "app/text_field_keys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include <utility>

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
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    const int key = event.key();
    if (modifiers == Qt::ControlModifier && key == Qt::Key_Backspace)
        return true;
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

TextFieldKeys::TextFieldKeys(QWidget *window, QList<QKeySequence> redo_keys)
    : QObject(window)
    , m_window(window)
    , m_redo_keys(std::move(redo_keys))
{
    qApp->installEventFilter(this);
}

bool TextFieldKeys::is_redo_key(const QKeyEvent &event) const
{
    const QKeySequence pressed(event.keyCombination());
    return m_redo_keys.contains(pressed);
}

bool TextFieldKeys::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress)
        return false;
    auto *field = qobject_cast<QLineEdit *>(watched);
    if (!field || field->isReadOnly() || field->window() != m_window)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    if (type == QEvent::ShortcutOverride) {
        if (!line_edit_uses_key(*key) && !is_redo_key(*key))
            return false;
        // Accepted and taken here, so no parent can ignore it again: the
        // field then gets the key press instead of the window's command.
        key->accept();
        return true;
    }
    // A redo key the field does not know by itself (Ctrl+Y under X11).
    if (is_redo_key(*key) && !key->matches(QKeySequence::Redo)) {
        field->redo();
        return true;
    }
    return false;
}

} // namespace tavrinel

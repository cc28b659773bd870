#include "app/text_field_keys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include <utility>

namespace tavrinel {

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

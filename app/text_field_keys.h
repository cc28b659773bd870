#pragma once

// A focused text field keeps the keys it edits with. Qt offers every key to
// the focused widget first (a ShortcutOverride event), and a line edit claims
// most of its keys that way, but not all: Ctrl+K (delete to the end of the
// line under X11) and Ctrl+Backspace reach it only as key presses, so a
// window command bound to them would fire instead. This filter claims, for
// the single-line fields of one window, every key a line edit uses on this
// platform; the window's other keys (Return, Up, Down, Ctrl+I...) still fire.
// The window's literal redo keys redo the field too, so Ctrl+Y means redo in
// a field as it does outside one.

#include "app/field_editing_keys.h"

#include <QKeySequence>
#include <QList>
#include <QObject>

#include <utility>

class QKeyEvent;
class QWidget;

namespace tavrinel {

class TextFieldKeys : public QObject
{
public:
    // Watches the application's events for the line edits of window.
    TextFieldKeys(QWidget *window, QList<QKeySequence> redo_keys);
    // The redo keys once the person has changed them.
    void set_redo_keys(QList<QKeySequence> redo_keys) { m_redo_keys = std::move(redo_keys); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    [[nodiscard]] bool is_redo_key(const QKeyEvent &event) const;

    QWidget *m_window = nullptr;
    QList<QKeySequence> m_redo_keys;
};

} // namespace tavrinel

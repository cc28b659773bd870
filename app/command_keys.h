#pragma once

// The command table's keys at work in the window: each binding in use becomes
// a shortcut of the window (a row of a field's own context, of the edit
// field), the buttons that run the table's rows carry their texts, and the
// tooltips name the keys in use. A key or button only reports its row; the
// window runs it.

#include "app/command_table.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <utility>

class QAction;
class QPushButton;
class QWidget;

namespace tavrinel {

class TextFieldKeys;

class CommandKeys : public QObject
{
    Q_OBJECT

public:
    // window: where the shortcuts go; edit_field: where a row of a widget's own context goes.
    CommandKeys(QWidget &window, QWidget &edit_field);

    // A button that runs a command of the table, with its text.
    [[nodiscard]] QPushButton *button(CommandId id, const char *object_name);
    // A control other than a button whose tooltip, once it has one, names the keys of id.
    void name_keys_in_tooltip(QWidget &control, CommandId id);
    // The keys in use as shortcuts of the window, replacing any before.
    void install();
    // The buttons' texts and the tooltips again, naming the keys in use.
    void show_keys();

signals:
    void key_pressed(tavrinel::CommandId id, int argument);
    void button_clicked(tavrinel::CommandId id);

private:
    QWidget &window;
    QWidget &edit_field;
    QList<QAction *> actions;
    QList<std::pair<QPointer<QWidget>, CommandId>> tooltip_controls;
    // Keeps the fields' own keys (a field's undo and redo) from the shortcuts.
    TextFieldKeys *field_keys = nullptr;
};

} // namespace tavrinel

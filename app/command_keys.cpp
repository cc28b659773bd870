// The shortcuts, the buttons' texts and the tooltips follow the key bindings in use.

#include "app/command_keys.h"

#include "app/app_constants.h"
#include "app/text_field_keys.h"

#include <QAction>
#include <QPushButton>

namespace tavrinel {

// The window is the parent and deletes this object with itself. No key works until install() has
// run.
CommandKeys::CommandKeys(QWidget &window_, QWidget &edit_field_)
    : QObject(&window_)
    , window(window_)
    , edit_field(edit_field_)
{
}

// The button is made without a parent. The caller has to place it inside the window, or
// show_keys() will not find it among the window's children.
QPushButton *CommandKeys::button(CommandId id, const char *object_name)
{
    auto *button = new QPushButton(button_text(command(id)));
    button->setObjectName(QLatin1StringView(object_name));
    // show_keys() reads this mark to learn which row's text belongs on the button.
    mark_command_button(*button, id);
    connect(button, &QPushButton::clicked, this, [this, id] { emit button_clicked(id); });
    return button;
}

void CommandKeys::name_keys_in_tooltip(QWidget &control, CommandId id)
{
    // Kept as a QPointer, so a control deleted later turns null and show_keys() passes over it.
    tooltip_controls.append({&control, id});
}

void CommandKeys::install()
{
    // Deleting a QAction also takes it off its widget. Without this a second install() would leave
    // two shortcuts on one key, which Qt reports as ambiguous instead of triggering.
    qDeleteAll(actions);
    actions.clear();
    const KeyBindings &bindings = key_bindings_in_use();
    for (const Command &row : command_table()) {
        for (const KeyBinding &binding : bindings_of(row, bindings)) {
            auto *action = new QAction(&window);
            action->setObjectName(QStringLiteral("key_%1_%2").arg(row.name, binding.keys.toString(QKeySequence::PortableText)));
            action->setShortcut(binding.keys);
            action->setShortcutContext(row.context);
            // Copied for the lambda, because binding belongs to a temporary list that is gone when
            // the key is pressed.
            const CommandId id = row.id;
            const int argument = binding.argument;
            connect(action, &QAction::triggered, this, [this, id, argument] { emit key_pressed(id, argument); });
            if (row.context == Qt::WidgetShortcut)
                edit_field.addAction(action);
            else
                window.addAction(action);
            actions.append(action);
        }
    }
    QList<QKeySequence> redo_keys;
    for (const KeyBinding &binding : bindings_of(command(CommandId::redo), bindings))
        redo_keys.append(binding.keys);
    // The helper is made once; a later install() only hands it the new redo keys.
    if (field_keys)
        field_keys->set_redo_keys(redo_keys);
    else
        field_keys = new TextFieldKeys(&window, redo_keys);
}

// Reads the bindings in use, so use_key_bindings() has to come first.
void CommandKeys::show_keys()
{
    for (QPushButton *button : window.findChildren<QPushButton *>()) {
        const std::optional<CommandId> id = command_of_button(*button);
        if (!id)
            continue;
        button->setText(button_text(command(*id)));
        // Only the controls that have a tooltip name their keys in it.
        if (!button->toolTip().isEmpty())
            button->setToolTip(tooltip_text(command(*id), CTRL_CMD_STRING));
    }
    for (const auto &[control, id] : tooltip_controls) {
        if (control && !control->toolTip().isEmpty())
            control->setToolTip(tooltip_text(command(id), CTRL_CMD_STRING));
    }
}

} // namespace tavrinel

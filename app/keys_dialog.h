#pragma once

// The keys dialog: every command with its default keys and the keys in use,
// a field to press a new key into for the chosen place, a way back to the
// default for one command or for all. A key that may not go where it is
// pressed is refused with the reason; the dialog edits a copy of the keys.

#include "app/command_table.h"

#include <QDialog>

class QKeySequenceEdit;
class QLabel;
class QTableWidget;

namespace tavrinel {

class KeysDialog : public QDialog
{
    Q_OBJECT

public:
    explicit KeysDialog(const KeyBindings &current, QWidget *parent = nullptr);

    [[nodiscard]] KeyBindings chosen() const { return m_bindings; }
    // The key for the selected place: taken, or refused with a message.
    // Returns whether it was taken.
    bool take_key(const QKeySequence &key);
    void select_place(CommandId id, qsizetype place);
    void reset_selected_command();
    void reset_all();
    [[nodiscard]] QString refusal_shown() const;

private:
    struct Place {
        CommandId id;
        qsizetype place;
    };
    void fill_table();
    [[nodiscard]] const Place *selected_place() const;

    KeyBindings m_bindings;
    QList<Place> m_places;
    QTableWidget *m_table = nullptr;
    QKeySequenceEdit *m_key_field = nullptr;
    QLabel *m_refusal = nullptr;
};

} // namespace tavrinel

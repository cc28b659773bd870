#pragma once

// The singers dialog: the song's singers in a table (the id, the name to
// type, the kind to choose, how many lines each sings), a button to add one
// and one to remove each. It edits a copy (SingerEdits): what a removal will
// do to the lines is said in the dialog before anything changes, OK refuses
// an empty or repeated name with what is wrong and keeps everything typed,
// and Cancel leaves the song's singers as they were.

#include "lyrics/singer_edits.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QTableWidget;

namespace tavrinel {

class SingersDialog : public QDialog
{
    Q_OBJECT

public:
    explicit SingersDialog(const LyricsVoices &voices, QWidget *parent = nullptr);

    // The singers to apply once the dialog is accepted.
    [[nodiscard]] QList<Singer> chosen() const { return m_edits.result(); }
    // A new singer's row, its name field holding the focus.
    void add_singer();
    void remove_singer(const QString &id);
    // OK: accepted unless a name is refused, which the dialog then says.
    void accept() override;

private:
    void add_row(const Singer &singer);
    void show_removals();
    [[nodiscard]] QLineEdit *name_field(const QString &id) const;

    SingerEdits m_edits;
    QTableWidget *m_table = nullptr;
    QLabel *m_removals = nullptr;
    QLabel *m_problem = nullptr;
};

} // namespace tavrinel

/*
 * Edits singers through m_edits, which is built from the given voices, and shows them in a table
 * with one row per singer. A row's widgets pass changes straight to m_edits under the singer's id,
 * and the removal notes are rebuilt from it after each removal. OK first asks m_edits for a reason
 * to refuse, and the dialog closes only when there is none.
 */
#include "app/singers_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <array>

namespace tavrinel {

namespace {

// column_count stays last so that it equals the number of columns, 5; the header labels follow the
// same order.
enum Column { id_column, name_column, kind_column, lines_column, remove_column, column_count };

// The order must match the texts added to the kind box in add_row(), where the index stands for
// the kind: 1 is group in both.
constexpr std::array<SingerKind, 3> KINDS{SingerKind::person, SingerKind::group, SingerKind::other};

} // namespace

SingersDialog::SingersDialog(const LyricsVoices &voices, QWidget *parent)
    : QDialog(parent)
    , m_edits(voices)
{
    setWindowTitle(tr("歌い手"));
    resize(560, 360);
    auto *layout = new QVBoxLayout(this);

    m_table = new QTableWidget(0, column_count, this);
    m_table->setObjectName(QStringLiteral("singers_table"));
    m_table->setHorizontalHeaderLabels({tr("ID"), tr("名前"), tr("種類"), tr("行数"), QString()});
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab goes from field to field, not from cell to cell of the table.
    m_table->setTabKeyNavigation(false);
    m_table->verticalHeader()->hide();
    QHeaderView *header = m_table->horizontalHeader();
    for (const int column : {id_column, kind_column, lines_column, remove_column})
        header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(name_column, QHeaderView::Stretch);
    layout->addWidget(m_table, 1);
    // m_problem has not been created yet, though the row handlers use it. This works because
    // add_row() sets each widget's first value before connecting it, so no handler runs here.
    for (const Singer &singer : m_edits.singers())
        add_row(singer);

    auto *add_line = new QHBoxLayout;
    auto *add = new QPushButton(tr("追加"));
    add->setObjectName(QStringLiteral("add_singer"));
    // An auto-default button can take Return away from OK.
    add->setAutoDefault(false);
    add_line->addWidget(add);
    add_line->addStretch(1);
    layout->addLayout(add_line);
    connect(add, &QPushButton::clicked, this, &SingersDialog::add_singer);

    m_removals = new QLabel(this);
    m_removals->setObjectName(QStringLiteral("singer_removals"));
    m_removals->setWordWrap(true);
    layout->addWidget(m_removals);
    m_problem = new QLabel(this);
    m_problem->setObjectName(QStringLiteral("singer_problem"));
    m_problem->setWordWrap(true);
    m_problem->setStyleSheet(QStringLiteral("color: #c00000;"));
    layout->addWidget(m_problem);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &SingersDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // Return in a name field is OK; typing starts in the first name.
    if (m_table->rowCount() > 0) {
        // The cast relies on add_row() putting a QLineEdit in this column.
        auto *first = static_cast<QLineEdit *>(m_table->cellWidget(0, name_column));
        first->selectAll();
        first->setFocus();
    }
}

// The handlers hold the singer's id and not the row number, since rows move: removing row 0 makes
// row 1 the new row 0.
void SingersDialog::add_row(const Singer &singer)
{
    const int row = m_table->rowCount();
    m_table->insertRow(row);
    auto *id_item = new QTableWidgetItem(singer.id);
    id_item->setFlags(Qt::ItemIsEnabled);
    m_table->setItem(row, id_column, id_item);

    auto *name = new QLineEdit(singer.name);
    // name_field() finds the field by this object name, so the prefix must be the same in both
    // places.
    name->setObjectName(QStringLiteral("singer_name_") + singer.id);
    name->setPlaceholderText(singer.id);
    m_table->setCellWidget(row, name_column, name);
    const QString id = singer.id;
    connect(name, &QLineEdit::textChanged, this, [this, id](const QString &text) {
        m_edits.rename(id, text);
        // The message may no longer be true after an edit; the next OK checks again.
        m_problem->clear();
    });

    auto *kind = new QComboBox;
    kind->setObjectName(QStringLiteral("singer_kind_") + singer.id);
    kind->addItems({tr("個人"), tr("グループ"), tr("その他")});
    kind->setCurrentIndex(static_cast<int>(std::find(KINDS.begin(), KINDS.end(), singer.kind) - KINDS.begin()));
    m_table->setCellWidget(row, kind_column, kind);
    connect(kind, &QComboBox::currentIndexChanged, this,
            [this, id](int index) { m_edits.set_kind(id, KINDS.at(static_cast<std::size_t>(index))); });

    auto *lines = new QTableWidgetItem(QString::number(m_edits.line_count(id)));
    lines->setFlags(Qt::ItemIsEnabled);
    lines->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_table->setItem(row, lines_column, lines);

    auto *remove = new QPushButton(tr("削除"));
    remove->setObjectName(QStringLiteral("remove_singer_") + singer.id);
    remove->setAutoDefault(false);
    m_table->setCellWidget(row, remove_column, remove);
    connect(remove, &QPushButton::clicked, this, [this, id] { remove_singer(id); });
}

void SingersDialog::add_singer()
{
    const QString id = m_edits.add();
    // Relies on add() having placed the new singer last in the list.
    add_row(m_edits.singers().constLast());
    m_problem->clear();
    m_table->scrollToBottom();
    name_field(id)->setFocus();
}

// Finds the row by id at the time of the click. m_edits has to drop the singer before
// show_removals() reads the list of removed ones.
void SingersDialog::remove_singer(const QString &id)
{
    for (int row = 0; row < m_table->rowCount(); ++row) {
        if (m_table->item(row, id_column)->text() == id) {
            m_table->removeRow(row);
            break;
        }
    }
    m_edits.remove(id);
    m_problem->clear();
    show_removals();
}

void SingersDialog::show_removals()
{
    QStringList notes;
    for (const Singer &singer : m_edits.removed()) {
        // Both texts go in with one arg() call, so a name that happens to contain %2 is not filled
        // in a second time.
        const QString shown = singer.name.isEmpty() ? singer.id : tr("%1（%2）").arg(singer.name, singer.id);
        const qsizetype lines = m_edits.line_count(singer.id);
        notes.append(lines == 0 ? tr("「%1」を削除します。歌っている行はありません。").arg(shown)
                                : tr("「%1」を削除します。歌っている %n 行は歌い手なしになります。", nullptr, int(lines)).arg(shown));
    }
    if (!notes.isEmpty())
        notes.append(tr("OK を押すまで歌詞は変わりません。"));
    // With nothing removed the list is empty, and the label is cleared.
    m_removals->setText(notes.join(u'\n'));
}

// Gives null when no field carries that id.
QLineEdit *SingersDialog::name_field(const QString &id) const
{
    return findChild<QLineEdit *>(QStringLiteral("singer_name_") + id);
}

void SingersDialog::accept()
{
    const std::optional<SingerRefusal> refusal = m_edits.refusal();
    if (!refusal) {
        QDialog::accept();
        return;
    }
    // The message for a shared name gives other_id first and id second; the focus then goes to the
    // field of id, the one named last.
    m_problem->setText(refusal->problem == SingerRefusal::Problem::empty_name
                           ? tr("%1 の名前が空です。名前を入れてください。").arg(refusal->id)
                           : tr("名前「%1」が %2 と %3 の両方に付いています。別の名前にしてください。")
                                 .arg(refusal->name, refusal->other_id, refusal->id));
    if (QLineEdit *field = name_field(refusal->id)) {
        field->setFocus();
        field->selectAll();
    }
}

} // namespace tavrinel

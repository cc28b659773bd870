/*
 * Shows key bindings in a table and edits m_bindings, which the caller fetches with chosen().
 * m_places maps a table row to a command and one of its key slots, so row numbers and m_places
 * indexes must stay in step. A new key runs from the key field through take_key, which asks
 * key_refusal first and then replaces the bindings; after a change fill_table rewrites the rows
 * from m_bindings.
 */
#include "app/keys_dialog.h"

#include "app/app_constants.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tavrinel {

KeysDialog::KeysDialog(const KeyBindings &current, QWidget *parent)
    : QDialog(parent)
    , m_bindings(current)
{
    setWindowTitle(tr("キー設定"));
    auto *layout = new QVBoxLayout(this);
    m_table = new QTableWidget(0, 3, this);
    m_table->setObjectName(QStringLiteral("keys_table"));
    m_table->setHorizontalHeaderLabels({tr("操作"), tr("既定のキー"), tr("キー")});
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    m_table->horizontalHeader()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    // One row for each key slot: a command with two slots takes two rows, with places 0 and 1.
    for (const Command &row : command_table()) {
        const QList<KeyBinding> places = key_slots(row);
        for (qsizetype i = 0; i < places.size(); ++i)
            m_places.append({row.id, i});
    }
    m_table->setRowCount(static_cast<int>(m_places.size()));
    layout->addWidget(m_table, 1);

    auto *key_row = new QHBoxLayout;
    key_row->addWidget(new QLabel(tr("新しいキー (押して入力):")));
    m_key_field = new QKeySequenceEdit(this);
    m_key_field->setObjectName(QStringLiteral("key_field"));
    key_row->addWidget(m_key_field, 1);
    auto *clear_key = new QPushButton(tr("キーを外す"));
    clear_key->setObjectName(QStringLiteral("clear_key"));
    key_row->addWidget(clear_key);
    layout->addLayout(key_row);
    m_refusal = new QLabel(this);
    m_refusal->setObjectName(QStringLiteral("key_refusal"));
    m_refusal->setWordWrap(true);
    m_refusal->setStyleSheet(QStringLiteral("color: #c00000;"));
    layout->addWidget(m_refusal);

    auto *reset_row = new QHBoxLayout;
    auto *reset_one = new QPushButton(tr("この操作を既定に戻す"));
    reset_one->setObjectName(QStringLiteral("reset_command"));
    auto *reset_every = new QPushButton(tr("すべて既定に戻す"));
    reset_every->setObjectName(QStringLiteral("reset_all"));
    reset_row->addWidget(reset_one);
    reset_row->addWidget(reset_every);
    reset_row->addStretch(1);
    layout->addLayout(reset_row);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // A key goes in as soon as it is pressed, only its first chord.
    connect(m_key_field, &QKeySequenceEdit::editingFinished, this, [this] {
        const QKeySequence pressed = m_key_field->keySequence();
        // An empty sequence is what the clear button passes to take_key, so letting one through
        // here would count as a wish to remove the key.
        if (pressed.isEmpty())
            return;
        take_key(QKeySequence(pressed[0]));
        m_key_field->clear();
    });
    connect(clear_key, &QPushButton::clicked, this, [this] { take_key(QKeySequence()); });
    connect(reset_one, &QPushButton::clicked, this, &KeysDialog::reset_selected_command);
    connect(reset_every, &QPushButton::clicked, this, &KeysDialog::reset_all);
    // A refusal concerns the place it was tried on, so it goes when another is selected.
    connect(m_table, &QTableWidget::itemSelectionChanged, this, [this] { m_refusal->clear(); });

    fill_table();
    // Gives take_key a selected place from the start.
    m_table->selectRow(0);
    resize(720, 600);
}

void KeysDialog::fill_table()
{
    for (int row = 0; row < m_places.size(); ++row) {
        const Place &place = m_places.at(row);
        const Command &cmd = command(place.id);
        const QKeySequence default_key = key_slots(cmd).value(place.place).keys;
        const QKeySequence key = slot_key(cmd, place.place, m_bindings);
        const QString texts[] = {command_title(cmd), default_key.isEmpty() ? QString() : key_name(default_key, CTRL_CMD_STRING),
                                 key.isEmpty() ? QString() : key_name(key, CTRL_CMD_STRING)};
        for (int column = 0; column < 3; ++column) {
            // Items are made on the first fill and reused afterwards, so a refill rewrites texts
            // and fonts in place.
            auto *item = m_table->item(row, column);
            if (!item) {
                item = new QTableWidgetItem;
                m_table->setItem(row, column, item);
            }
            item->setText(texts[column]);
        }
        // Starting from the table's font each time lets a row lose its bold again after a reset. A
        // removed key counts as changed too when the default is not empty.
        QFont font = m_table->font();
        font.setBold(key != default_key);
        m_table->item(row, 2)->setFont(font);
    }
}

// Null without a current row. The pointer goes into m_places, which isn't changed after the
// constructor, so it survives a change of m_bindings.
const KeysDialog::Place *KeysDialog::selected_place() const
{
    const int row = m_table->currentRow();
    if (row < 0 || row >= m_places.size())
        return nullptr;
    return &m_places.at(row);
}

void KeysDialog::select_place(CommandId id, qsizetype place)
{
    // No match leaves the selection as it was.
    for (int row = 0; row < m_places.size(); ++row) {
        if (m_places.at(row).id == id && m_places.at(row).place == place)
            m_table->selectRow(row);
    }
}

bool KeysDialog::take_key(const QKeySequence &key)
{
    const Place *place = selected_place();
    if (!place)
        return false;
    // Asked before anything is changed, so a refused key leaves the bindings and the table as they
    // were.
    const QString refusal = key_refusal(m_bindings, place->id, place->place, key, CTRL_CMD_STRING);
    if (!refusal.isEmpty()) {
        m_refusal->setText(refusal);
        return false;
    }
    m_refusal->clear();
    m_bindings = with_slot_key(m_bindings, place->id, place->place, key);
    fill_table();
    return true;
}

void KeysDialog::reset_selected_command()
{
    // The entry in chosen belongs to the command, not to one slot, so a command with several rows
    // gets its defaults back in all of them.
    if (const Place *place = selected_place())
        m_bindings.chosen.remove(place->id);
    m_refusal->clear();
    fill_table();
}

void KeysDialog::reset_all()
{
    m_bindings.chosen.clear();
    m_refusal->clear();
    fill_table();
}

QString KeysDialog::refusal_shown() const
{
    return m_refusal->text();
}

} // namespace tavrinel

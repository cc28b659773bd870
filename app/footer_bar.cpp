/*
 * Lays out command buttons from the CELLS table and reports clicks as command ids. The same table
 * drives add_tooltips, which finds a button again by its grid position, so a cell's row and column
 * serve both as its place and as the key to look it up.
 */
#include "app/footer_bar.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavrinel {

namespace {

struct Cell {
    int row;
    int column;
    CommandId command;
};

// Row 2 leaves its third cell empty.
constexpr Cell CELLS[] = {
    {0, 0, CommandId::open_audio},      {0, 1, CommandId::open_lyrics}, {0, 2, CommandId::import_clipboard},
    {1, 0, CommandId::stamp_interlude}, {1, 1, CommandId::delete_line}, {1, 2, CommandId::clear_all},
    {2, 0, CommandId::save_lrc},        {2, 1, CommandId::copy_lrc},    {3, 0, CommandId::extra_functions},
    {3, 1, CommandId::settings},        {3, 2, CommandId::help},
};

} // namespace

FooterBar::FooterBar(QWidget *parent)
    : QWidget(parent)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(8, 6, 8, 6);
    outer->setSpacing(4);
    auto *row = new QHBoxLayout;
    m_grid = new QGridLayout;
    m_grid->setSpacing(20);
    // Equal stretches on both sides keep the grid centred when the bar is wider than the buttons.
    row->addStretch(1);
    row->addLayout(m_grid);
    row->addStretch(1);
    outer->addLayout(row);
    outer->addStretch();

    for (const Cell &cell : CELLS) {
        const CommandId id = cell.command;
        auto *button = new QPushButton(button_text(command(id)), this);
        mark_command_button(*button, id);
        button->setMinimumWidth(300);
        button->setMaximumWidth(800);
        m_grid->addWidget(button, cell.row, cell.column);
        // id is a local of the loop, so the lambda has to copy it.
        connect(button, &QPushButton::clicked, this, [this, id] { emit command_requested(id); });
    }
}

void FooterBar::add_tooltips(const QString &modifier)
{
    for (const Cell &cell : CELLS) {
        // Null for a position with no item, so a gap in the grid is passed over.
        if (QLayoutItem *item = m_grid->itemAtPosition(cell.row, cell.column)) {
            if (QWidget *button = item->widget())
                button->setToolTip(tooltip_text(command(cell.command), modifier));
        }
    }
}

} // namespace tavrinel

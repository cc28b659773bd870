#pragma once

// The eleven command buttons under the two panes, in a centred grid, with
// the texts and tooltips of their commands. Each button only says which
// command the user asked for; the window carries it out.

#include "app/command_table.h"

#include <QWidget>

class QGridLayout;
class QPushButton;

namespace tavrinel {

class FooterBar : public QWidget
{
    Q_OBJECT

public:
    explicit FooterBar(QWidget *parent = nullptr);

    [[nodiscard]] QGridLayout *grid() const { return m_grid; }
    // Tooltips that say what each button does and its keys.
    void add_tooltips(const QString &modifier);

signals:
    void command_requested(tavrinel::CommandId id);

private:
    QGridLayout *m_grid = nullptr;
};

} // namespace tavrinel

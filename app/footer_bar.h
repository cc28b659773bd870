#pragma once

// The eleven command buttons under the two panes, in a centred grid.

#include <QWidget>

class QGridLayout;
class QPushButton;

namespace tavrinel {

class MainWindow;

class FooterBar : public QWidget
{
    Q_OBJECT

public:
    explicit FooterBar(MainWindow *parent);

    [[nodiscard]] QGridLayout *grid() const { return m_grid; }

private:
    QPushButton *add_button(int row, int column, const QString &text);

    QGridLayout *m_grid = nullptr;
};

} // namespace tavrinel

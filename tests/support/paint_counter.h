#pragma once

// Counts the paints of a widget, to see that a change repaints it and that
// nothing else does.

#include <QEvent>
#include <QObject>

namespace tavrinel::test {

class PaintCounter : public QObject
{
public:
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

} // namespace tavrinel::test

#pragma once

// Counts the key releases the application gets, so a test knows when the
// keys it sent have been handled (a release comes after its press).

#include <QEvent>
#include <QKeyEvent>
#include <QObject>

namespace tavrinel::e2e {

class KeyReleaseCounter : public QObject
{
public:
    int released = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A release reaches the window first, then its widgets: counted once,
        // at the window, which stays when a key closes a dialog.
        if (event->type() == QEvent::KeyRelease && event->spontaneous() && watched->isWindowType()) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            const bool modifier = key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt
                || key == Qt::Key_Meta;
            if (!modifier)
                ++released;
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace tavrinel::e2e

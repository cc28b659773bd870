#include "app/button_focus.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>

namespace tavrinel {

namespace {

// A button reached by Tab takes Space, the key that presses it, before the
// window's shortcut does.
class SpacePressesFocusedButton : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::ShortcutOverride) {
            auto *key = static_cast<QKeyEvent *>(event);
            if (key->key() == Qt::Key_Space && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
                key->accept();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void keep_button_off_the_keys(QAbstractButton *button, QWidget *home)
{
    button->setFocusPolicy(Qt::TabFocus);
    button->installEventFilter(new SpacePressesFocusedButton(button));
    // Connected after the button's command, so this runs once the command
    // (and any dialog it showed) has finished.
    QObject::connect(button, &QAbstractButton::clicked, home, [home = QPointer<QWidget>(home)] {
        if (!home || !home->isEnabled() || !home->isVisible())
            return;
        home->setFocus(Qt::OtherFocusReason);
        // A dialog the button showed has closed: the window takes the keys
        // again, as a window manager would give them, so its commands run.
        QWidget *window = home->window();
        if (!window->isActiveWindow() && !QApplication::activeModalWidget())
            window->activateWindow();
    });
}

void keep_buttons_off_the_keys(QWidget *root, QWidget *home)
{
    for (QPushButton *button : root->findChildren<QPushButton *>())
        keep_button_off_the_keys(button, home);
}

} // namespace tavrinel

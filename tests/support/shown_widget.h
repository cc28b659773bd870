#pragma once

// Showing a window in a test and waiting until the platform has shown it.

#include <QSize>
#include <QTest>
#include <QWidget>

namespace tavrinel::test {

// Gives widget the size (when one is given), shows it and waits until it is
// exposed; false when it is not within Qt's usual five seconds.
[[nodiscard]] inline bool show_exposed(QWidget &widget, QSize size = {})
{
    if (size.isValid())
        widget.resize(size);
    widget.show();
    return QTest::qWaitForWindowExposed(&widget);
}

// The same, waiting until the window is the active one: for keys sent to it
// and for focus checks.
[[nodiscard]] inline bool show_active(QWidget &widget, QSize size = {})
{
    if (size.isValid())
        widget.resize(size);
    widget.show();
    return QTest::qWaitForWindowActive(&widget);
}

} // namespace tavrinel::test

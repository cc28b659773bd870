#pragma once

// The start of every real-window test program: a private X server first (the
// application connects to its display as it starts), then the application on
// it with the xcb platform, then the test object.

#include "tests/e2e/x_display.h"
#include "tests/support/test_support.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>

namespace tavrinel::e2e {

// Runs a Test on a private X server of width x height, which `display_of_test`
// points to while the test runs. E2E_XVFB and E2E_XDOTOOL name the programs.
template<typename Test>
int run_on_private_x_server(int argc, char *argv[], XDisplay *&display_of_test, int width, int height)
{
    test::use_private_settings();
    auto *bootstrap = new QCoreApplication(argc, argv);
    QTemporaryDir logs;
    XDisplay display;
    display.start(QStringLiteral(E2E_XVFB), QStringLiteral(E2E_XDOTOOL), logs.filePath(QStringLiteral("xvfb.log")), width,
                  height);
    delete bootstrap;
    display_of_test = &display;
    qputenv("DISPLAY", display.name().toLatin1());
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    Test test;
    return QTest::qExec(&test, argc, argv);
}

} // namespace tavrinel::e2e

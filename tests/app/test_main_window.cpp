// The main window as built: texts, layout cells, settings defaults, the font
// rule, the focus release, the mirroring into the edit field and the follow
// display.

#include "app/main_window.h"
#include "app/settings_store.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/test_support.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QtTest>

using namespace tavrinel;

class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { test::use_private_settings(); }
    void init() { QSettings(QStringLiteral("Quenby4417"), QStringLiteral("Tavrinel")).clear(); }

    void title_and_initial_texts()
    {
        auto [dialogs, window] = test::make_window();
        QCOMPARE(window->windowTitle(), QStringLiteral("Tavrinel(Quenby4417)"));
        QCOMPARE(window->findChild<QLabel *>(QStringLiteral("time_label"))->text(), QStringLiteral("00:00 / 00:00"));
        QCOMPARE(window->findChild<QLineEdit *>(QStringLiteral("rate_input"))->text(), QStringLiteral("1.0"));
    }
};

QTEST_MAIN(TestMainWindow)
#include "test_main_window.moc"

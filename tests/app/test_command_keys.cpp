// The command keys' room on a plain window: a real key press reports its
// row and what the key passes, a row of the edit field fires only there, the
// person's keys replace the defaults once installed, and the buttons' texts
// and the tooltips follow them.

#include "app/command_keys.h"
#include "app/command_table.h"
#include "tests/support/shown_widget.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace tavrinel;

// The data columns and QSignalSpy keep their values in QVariant, which needs CommandId as a
// metatype to store it and hand it back.
Q_DECLARE_METATYPE(tavrinel::CommandId)

namespace {

// A window with the edit field, a button of the table and another control.
struct Keyed {
    // The layout makes both line edits children of the window, so they go when it does. The button
    // is made and placed before install, so the keys are set up on the complete window.
    Keyed()
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(field);
        layout->addWidget(other);
        keys = new CommandKeys(window, *field);
        stamp = keys->button(CommandId::stamp, "btn_timestamp");
        layout->addWidget(stamp);
        keys->install();
    }

    QWidget window;
    QLineEdit *field = new QLineEdit;
    QLineEdit *other = new QLineEdit;
    CommandKeys *keys = nullptr;
    QPushButton *stamp = nullptr;
};

} // namespace

class TestCommandKeys : public QObject
{
    Q_OBJECT

private slots:
    // The bindings are shared beyond a single Keyed, so they are emptied around each test. A
    // failed check returns from its test at once, and cleanup still runs then, so chosen keys
    // cannot leak into the next one.
    void init() { use_key_bindings({}); }
    void cleanup() { use_key_bindings({}); }

    void a_key_reports_its_row_and_argument_data()
    {
        QTest::addColumn<QKeySequence>("keys");
        QTest::addColumn<bool>("in_field");
        QTest::addColumn<CommandId>("id");
        QTest::addColumn<int>("argument");

        // This row and the next share a command and differ only in the argument, so they fail if
        // the sign is lost on the way.
        QTest::newRow("Ctrl+PageDown is the next song")
            << QKeySequence(Qt::CTRL | Qt::Key_PageDown) << false << CommandId::queue_song << 1;
        QTest::newRow("Ctrl+PageUp is the previous song")
            << QKeySequence(Qt::CTRL | Qt::Key_PageUp) << false << CommandId::queue_song << -1;
        QTest::newRow("Ctrl+Right nudges later") << QKeySequence(Qt::CTRL | Qt::Key_Right) << false << CommandId::nudge << 10;
        QTest::newRow("Ctrl+Shift+S splits a word in the edit field")
            << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S) << true << CommandId::split_word << 0;
    }
    void a_key_reports_its_row_and_argument()
    {
        QFETCH(QKeySequence, keys);
        QFETCH(bool, in_field);
        QFETCH(CommandId, id);
        QFETCH(int, argument);

        Keyed keyed;
        QVERIFY(test::show_active(keyed.window));
        QSignalSpy pressed(keyed.keys, &CommandKeys::key_pressed);
        // Rows outside the edit field are pressed on the button, which shows that they do not
        // depend on the field having focus.
        QWidget *target = in_field ? static_cast<QWidget *>(keyed.field) : keyed.stamp;
        target->setFocus();
        // Focus may arrive only after events have been handled, so the test waits for it before
        // pressing; keys sent earlier could miss their context.
        QTRY_VERIFY(target->hasFocus());
        QTest::keySequence(target, keys);
        // Exactly one report is required before the first is read, so a key that fires twice fails
        // as well.
        QCOMPARE(pressed.count(), 1);
        QCOMPARE(pressed.at(0).at(0).value<CommandId>(), id);
        QCOMPARE(pressed.at(0).at(1).toInt(), argument);
    }

    void a_row_of_the_edit_field_stays_in_it()
    {
        Keyed keyed;
        QVERIFY(test::show_active(keyed.window));
        QSignalSpy pressed(keyed.keys, &CommandKeys::key_pressed);
        // This is a line edit too, so the test tells the one given edit field from any other text
        // field. The same keys do report once in the data row that focuses the edit field.
        keyed.other->setFocus();
        QTRY_VERIFY(keyed.other->hasFocus());
        QTest::keySequence(keyed.other, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
        QCOMPARE(pressed.count(), 0);
    }

    void a_button_reports_its_row()
    {
        Keyed keyed;
        QSignalSpy clicked(keyed.keys, &CommandKeys::button_clicked);
        // click() emits directly, so the window need not be shown or active here.
        keyed.stamp->click();
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(clicked.at(0).at(0).value<CommandId>(), CommandId::stamp);
    }

    void the_persons_keys_replace_the_defaults()
    {
        Keyed keyed;
        keyed.stamp->setToolTip(u"tip"_s);
        QWidget zoomed;
        zoomed.setToolTip(u"tip"_s);
        keyed.keys->name_keys_in_tooltip(zoomed, CommandId::zoom_detail);
        QVERIFY(test::show_active(keyed.window));
        QSignalSpy pressed(keyed.keys, &CommandKeys::key_pressed);

        // Each call returns a new set built on the one passed in, so the result is handed on;
        // starting from an empty set again would drop the earlier keys.
        KeyBindings chosen = with_slot_key({}, CommandId::queue_song, 1, QKeySequence(Qt::Key_F7));
        chosen = with_slot_key(chosen, CommandId::stamp, 0, QKeySequence(Qt::Key_F6));
        chosen = with_slot_key(chosen, CommandId::zoom_detail, 0, QKeySequence(Qt::Key_F8));
        use_key_bindings(chosen);
        // The constructor has already installed the defaults, so the new keys take effect only
        // through this second install, after use_key_bindings. show_keys then renews the texts
        // checked below.
        keyed.keys->install();
        keyed.keys->show_keys();

        keyed.stamp->setFocus();
        QTRY_VERIFY(keyed.stamp->hasFocus());
        // The old key is pressed first, while the spy is still empty; the count of 1 after F7 can
        // then come only from the new key.
        QTest::keySequence(keyed.stamp, QKeySequence(Qt::CTRL | Qt::Key_PageDown));
        QCOMPARE(pressed.count(), 0);
        QTest::keySequence(keyed.stamp, QKeySequence(Qt::Key_F7));
        QCOMPARE(pressed.count(), 1);
        QCOMPARE(pressed.at(0).at(0).value<CommandId>(), CommandId::queue_song);
        QCOMPARE(pressed.at(0).at(1).toInt(), 1);

        // The texts name the keys in use.
        QVERIFY2(keyed.stamp->text().endsWith(u"(F6)"_s), qPrintable(keyed.stamp->text()));
        QVERIFY2(keyed.stamp->toolTip().endsWith(u"(F6)"_s), qPrintable(keyed.stamp->toolTip()));
        QVERIFY2(zoomed.toolTip().contains(u"F8"_s), qPrintable(zoomed.toolTip()));
    }
};

// The macro supplies a main with the application object that widgets need. The moc file is
// included because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestCommandKeys)
#include "test_command_keys.moc"

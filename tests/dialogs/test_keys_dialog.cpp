// The keys dialog: what its list shows, a key taken or refused for the
// selected place, and the ways back to the defaults.

#include "app/keys_dialog.h"
#include "app/settings_dialog.h"
#include "tests/support/scripted_dialogs.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

using namespace tavrinel;
using namespace Qt::StringLiterals;

namespace {

// The table has one row for each key place, in the order of command_table(), so the row is the
// number of places of the commands before this one plus the place itself. If the commands before
// it have 1 and 2 places, its place 0 is row 3. Column 2 holds the key's text. The place must lie
// within the command's own places; an id that is not in the table gives "(no row)".
QString shown_key(const KeysDialog &dialog, CommandId id, qsizetype place)
{
    auto *table = dialog.findChild<QTableWidget *>(u"keys_table"_s);
    int row = 0;
    for (const Command &command : command_table()) {
        const qsizetype places = key_slots(command).size();
        if (command.id == id)
            return table->item(row + static_cast<int>(place), 2)->text();
        row += static_cast<int>(places);
    }
    return u"(no row)"_s;
}

// Finds the button by its object name, so the names used below must match those set in the
// dialogs. A click works without showing the dialog.
void click(const QObject &dialog, const char *name)
{
    dialog.findChild<QPushButton *>(QLatin1StringView(name))->click();
}

} // namespace

class TestKeysDialog : public QObject
{
    Q_OBJECT

private slots:
    void every_command_has_its_places()
    {
        // Empty bindings stand for the defaults, which is what the expected keys below rely on.
        const KeysDialog dialog(KeyBindings{});
        qsizetype places = 0;
        for (const Command &command : command_table())
            places += key_slots(command).size();
        QCOMPARE(dialog.findChild<QTableWidget *>(u"keys_table"_s)->rowCount(), places);
        // Place 1 is the second key of a command. A command without a default key still has a row,
        // with empty text.
        QCOMPARE(shown_key(dialog, CommandId::skip, 1), u"→"_s);
        QCOMPARE(shown_key(dialog, CommandId::open_audio, 0), QString());
    }

    void a_key_for_the_selected_place_data()
    {
        // The command id travels through the data table as an int and is cast back in the test.
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("place");
        QTest::addColumn<QKeySequence>("key");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<QString>("shown");
        QTest::newRow("a free key") << int(CommandId::move_line) << 1 << QKeySequence(u"PgDown"_s) << true << u"PgDown"_s;
        // Ctrl+K already belongs to another command, so it is refused and the place keeps its ↓.
        QTest::newRow("another command's key") << int(CommandId::move_line) << 1 << QKeySequence(u"Ctrl+K"_s) << false
                                               << u"↓"_s;
        // An empty sequence is accepted and leaves the place without a key, which is a choice of
        // its own and not a return to the default.
        QTest::newRow("no key") << int(CommandId::undo) << 0 << QKeySequence() << true << QString();
    }
    void a_key_for_the_selected_place()
    {
        QFETCH(int, id);
        QFETCH(int, place);
        QFETCH(QKeySequence, key);
        QFETCH(bool, taken);
        QFETCH(QString, shown);
        KeysDialog dialog(KeyBindings{});
        dialog.select_place(CommandId(id), place);
        QCOMPARE(dialog.take_key(key), taken);
        QCOMPARE(shown_key(dialog, CommandId(id), place), shown);
        // A refusal text is shown exactly when the key was not taken, and a refused key leaves no
        // entry for the command among the chosen ones.
        QCOMPARE(dialog.refusal_shown().isEmpty(), taken);
        QCOMPARE(dialog.chosen().chosen.contains(CommandId(id)), taken);
    }

    void back_to_the_defaults()
    {
        KeyBindings start;
        // Two commands are changed so that reset_command can be seen to touch the selected one
        // alone: Enter comes back for stamp while F3 stays until reset_all.
        start.chosen.insert(CommandId::stamp, {QKeySequence(Qt::Key_F5)});
        start.chosen.insert(CommandId::insert_line, {QKeySequence(Qt::Key_F3)});
        KeysDialog dialog(start);
        QCOMPARE(shown_key(dialog, CommandId::stamp, 0), u"F5"_s);
        dialog.select_place(CommandId::stamp, 0);
        click(dialog, "reset_command");
        QCOMPARE(shown_key(dialog, CommandId::stamp, 0), u"Enter"_s);
        QCOMPARE(shown_key(dialog, CommandId::insert_line, 0), u"F3"_s);
        click(dialog, "reset_all");
        QCOMPARE(shown_key(dialog, CommandId::insert_line, 0), u"Ctrl+I"_s);
        // Going back to the defaults removes the entries instead of storing the default keys as
        // choices.
        QVERIFY(dialog.chosen().chosen.isEmpty());
        dialog.select_place(CommandId::undo, 0);
        click(dialog, "clear_key");
        QCOMPARE(shown_key(dialog, CommandId::undo, 0), QString());
    }

    // The settings dialog opens the keys dialog and keeps its keys for its OK.
    void settings_dialog_takes_the_keys()
    {
        test::ScriptedDialogs dialogs;
        // The settings dialog runs the keys dialog through the scripted dialogs, so this handler
        // plays the user in it. The expected bindings hold just the one changed command, and they
        // are read from chosen() without pressing OK in the settings dialog.
        dialogs.modal_handler = [](QDialog &shown) {
            auto *keys = qobject_cast<KeysDialog *>(&shown);
            if (!keys)
                return int(QDialog::Rejected);
            keys->select_place(CommandId::stamp, 0);
            keys->take_key(QKeySequence(Qt::Key_F5));
            return int(QDialog::Accepted);
        };
        SettingsDialog settings(Settings{}, dialogs);
        click(settings, "btn_key_settings");
        KeyBindings expected;
        expected.chosen.insert(CommandId::stamp, {QKeySequence(Qt::Key_F5)});
        QCOMPARE(settings.chosen().keys, expected);
    }
};

QTEST_MAIN(TestKeysDialog)
#include "test_keys_dialog.moc"

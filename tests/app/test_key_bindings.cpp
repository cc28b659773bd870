// The person's keys: which keys a command may take and why not, the texts
// that name the keys in use, and the keys as the settings store keeps them.

#include "app/command_table.h"
#include "app/settings_store.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace tavrinel;
using namespace Qt::StringLiterals;

namespace {

// "name=key;key name=key": the keys of each named command, one per place.
KeyBindings bindings_from(const QString &text)
{
    // An empty text gives bindings with nothing chosen, which is how the rows ask for the default
    // keys.
    KeyBindings bindings;
    for (const QString &entry : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // The name ends at the first '=' and the keys are everything after it. So "redo=;Ctrl+Y"
        // names redo and leaves ";Ctrl+Y" for its keys.
        const Command *row = command_named(entry.section(QLatin1Char('='), 0, 0));
        // A misspelt name in a row stops the whole run here; passed over, it would let the row
        // test the defaults unnoticed.
        if (!row)
            qFatal("no command %s", qPrintable(entry));
        // Empty parts are kept on purpose, since the position in the list is the place: ";Ctrl+Y"
        // gives an empty sequence for place 0 and Ctrl+Y for place 1. "delete_line=" likewise
        // gives one empty sequence, a command left without a key, which is not the same as a
        // command that is not named.
        QList<QKeySequence> keys;
        for (const QString &key : entry.section(QLatin1Char('='), 1).split(QLatin1Char(';')))
            keys.append(QKeySequence::fromString(key, QKeySequence::PortableText));
        bindings.chosen.insert(row->id, keys);
    }
    return bindings;
}

// Puts the keys in use back to the defaults when a test ends.
struct KeysInUse {
    // The keys in use are state outside the test object, so a test that left them changed would
    // alter the texts the next one reads. The destructor also runs when a failed QCOMPARE leaves
    // the test function early.
    explicit KeysInUse(const KeyBindings &bindings) { use_key_bindings(bindings); }
    ~KeysInUse() { use_key_bindings({}); }
};

} // namespace

// Qt Test calls each "_data" slot first and then the slot of the same name once per row. Most rows
// write keys in the short notation of bindings_from. Refusals and key texts get their bindings as
// an argument, the button, tooltip and help texts read the keys in use, and the stored keys go
// through a settings file.
class TestKeyBindings : public QObject
{
    Q_OBJECT

private slots:
    void refusals_data()
    {
        QTest::addColumn<QString>("bindings");
        QTest::addColumn<QString>("name");
        // Index of the key within its command. For move_line, place 0 is Up and place 1 is Down.
        QTest::addColumn<int>("place");
        QTest::addColumn<QKeySequence>("key");
        // The whole text expected, or empty when the key may be taken.
        QTest::addColumn<QString>("refusal");
        const QString none;
        QTest::newRow("another command's key, by its name") << none << u"stamp"_s << 0 << QKeySequence(u"Ctrl+K"_s)
                                                           << u"Ctrl+K は「ワードモード」に使われています"_s;
        // Refusals go by the bindings as they stand, not by the defaults: with the word mode on
        // F9, Ctrl+K is free and F9 is taken.
        QTest::newRow("a key the other command gave up") << u"toggle_word_mode=F9"_s << u"stamp"_s << 0
                                                         << QKeySequence(u"Ctrl+K"_s) << QString();
        QTest::newRow("the key another command took") << u"toggle_word_mode=F9"_s << u"stamp"_s << 0
                                                      << QKeySequence(u"F9"_s) << u"F9 は「ワードモード」に使われています"_s;
        QTest::newRow("an alias of another command") << none << u"insert_line"_s << 0 << QKeySequence(u"Ctrl++"_s)
                                                     << u"Ctrl++ は「詳細波形の拡大/縮小」に使われています"_s;
        // A command can also clash with itself: Up is held by place 0, so place 1 may not have it,
        // and the refusal names the same command.
        QTest::newRow("the other direction of the same command")
            << none << u"move_line"_s << 1 << QKeySequence(Qt::Key_Up) << u"↑ は「選択行移動」に使われています"_s;
        QTest::newRow("the other direction, once chosen") << u"move_line=PgUp;PgDown"_s << u"move_line"_s << 0
                                                          << QKeySequence(u"PgDown"_s)
                                                          << u"PgDown は「選択行移動」に使われています"_s;
        // Giving a place the key it already has is no clash.
        QTest::newRow("its own default key") << none << u"move_line"_s << 1 << QKeySequence(Qt::Key_Down) << QString();
        QTest::newRow("a free key") << none << u"stamp"_s << 0 << QKeySequence(Qt::Key_F5) << QString();
        QTest::newRow("a button's command gets a key") << none << u"open_audio"_s << 0 << QKeySequence(u"Ctrl+O"_s)
                                                       << QString();
        QTest::newRow("a button's command, a taken key") << none << u"open_audio"_s << 0 << QKeySequence(u"Ctrl+B"_s)
                                                         << u"Ctrl+B は「スペクトログラム」に使われています"_s;
        // toggle_follow is moved to F2 first, so the refusal expected is the one about editing in
        // fields, not the one about a key in use. The skip row below moves its keys for the same
        // reason.
        QTest::newRow("select all, for a command that fires in fields")
            << u"toggle_follow=F2"_s << u"stamp"_s << 0 << QKeySequence(u"Ctrl+A"_s)
            << u"Ctrl+A は入力欄の編集に使われるため、入力欄でも働く「タイムスタンプ」には使えません"_s;
        QTest::newRow("a letter, for a command that fires in fields")
            << none << u"insert_line"_s << 0 << QKeySequence(Qt::Key_X)
            << u"X は入力欄の編集に使われるため、入力欄でも働く「新規行挿入」には使えません"_s;
        QTest::newRow("a cursor key, for a command that fires in fields")
            << u"skip=F7;F8"_s << u"move_line"_s << 0 << QKeySequence(Qt::Key_Left)
            << u"← は入力欄の編集に使われるため、入力欄でも働く「選択行移動」には使えません"_s;
        QTest::newRow("copy, for the edit field's own command")
            << none << u"split_word"_s << 0 << QKeySequence(u"Ctrl+C"_s)
            << u"Ctrl+C は入力欄の編集に使われるため、入力欄でも働く「ワード分割」には使えません"_s;
        // Play/pause leaves Space to a field already; another typing key does the same.
        QTest::newRow("a typing key, for a command that leaves fields alone")
            << none << u"play_pause"_s << 0 << QKeySequence(Qt::Key_P) << QString();
        QTest::newRow("Esc") << none << u"stamp"_s << 0 << QKeySequence(Qt::Key_Escape)
                             << u"Esc はダイアログを閉じる・フォーカスを移すのに使われます"_s;
        // play_pause leaves fields alone, yet Tab is refused, so this rule does not depend on
        // where the command fires.
        QTest::newRow("Tab") << none << u"play_pause"_s << 0 << QKeySequence(Qt::Key_Tab)
                             << u"Tab はダイアログを閉じる・フォーカスを移すのに使われます"_s;
        // One QKeySequence can hold several key presses in a row; a command takes just one.
        QTest::newRow("two keys in a row") << none << u"stamp"_s << 0 << QKeySequence(u"Ctrl+X, Ctrl+C"_s)
                                           << u"Ctrl+X, Ctrl+C は一つのキーではありません"_s;
        // Clearing a place is allowed, so no key is not refused.
        QTest::newRow("no key") << none << u"stamp"_s << 0 << QKeySequence() << QString();
    }
    void refusals()
    {
        QFETCH(QString, bindings);
        QFETCH(QString, name);
        QFETCH(int, place);
        QFETCH(QKeySequence, key);
        QFETCH(QString, refusal);
        const Command *row = command_named(name);
        QVERIFY(row);
        // The last argument is the name shown for the Ctrl key.
        QCOMPARE(key_refusal(bindings_from(bindings), row->id, place, key, u"Ctrl"_s), refusal);
    }

    void keys_text_follows_the_keys_data()
    {
        QTest::addColumn<QString>("bindings");
        QTest::addColumn<QString>("name");
        // The word that stands for Ctrl in the text: with "command", Ctrl+O reads "command+O".
        QTest::addColumn<QString>("modifier");
        QTest::addColumn<QString>("expected");
        // Left and Right under the same modifiers fold into one text that names the modifiers
        // once. Other pairs, or arrows whose modifiers differ, are written out in full with " / "
        // between them.
        QTest::newRow("default pair of arrows") << QString() << u"nudge_large"_s << u"command"_s << u"command+Shift+←/→"_s;
        QTest::newRow("two keys that are no pair") << u"move_line=PgUp;PgDown"_s << u"move_line"_s << u"Ctrl"_s
                                                   << u"PgUp / PgDown"_s;
        QTest::newRow("a new pair of arrows") << u"nudge=Alt+Shift+Left;Alt+Shift+Right"_s << u"nudge"_s << u"Ctrl"_s
                                              << u"Alt+Shift+←/→"_s;
        QTest::newRow("arrows with other modifiers are two")
            << u"nudge=Alt+Left;Ctrl+Right"_s << u"nudge"_s << u"Ctrl"_s << u"Alt+← / Ctrl+→"_s;
        QTest::newRow("one of two keys changed") << u"redo=F4;Ctrl+Y"_s << u"redo"_s << u"Ctrl"_s << u"F4 / Ctrl+Y"_s;
        // The empty place is dropped along with its separator, so no stray " / " is left.
        QTest::newRow("a place left without a key") << u"redo=;Ctrl+Y"_s << u"redo"_s << u"Ctrl"_s << u"Ctrl+Y"_s;
        QTest::newRow("Return is Enter") << u"stamp_interlude=Ctrl+Return"_s << u"stamp_interlude"_s << u"Ctrl"_s
                                         << u"Ctrl+Enter"_s;
        QTest::newRow("a button's command with a key") << u"open_audio=Ctrl+O"_s << u"open_audio"_s << u"command"_s
                                                       << u"command+O"_s;
        QTest::newRow("a button's command without") << QString() << u"open_audio"_s << u"Ctrl"_s << QString();
    }
    void keys_text_follows_the_keys()
    {
        QFETCH(QString, bindings);
        QFETCH(QString, name);
        QFETCH(QString, modifier);
        QFETCH(QString, expected);
        QCOMPARE(keys_text(*command_named(name), bindings_from(bindings), modifier), expected);
    }

    // The buttons name their keys in their own words ("(BackSpace)"): the
    // words must name the keys the command has.
    void button_texts_name_the_default_keys()
    {
        int named = 0;
        for (const Command &row : command_table()) {
            const QString text = row.button_text;
            // Commands without default keys, and buttons whose text does not end in a bracket,
            // have no hint to compare.
            if (row.bindings.isEmpty() || !text.endsWith(QLatin1Char(')')))
                continue;
            // Cuts out what stands between the last '(' and the closing bracket: "(BackSpace)"
            // gives "BackSpace". Case is ignored in the comparison, as the buttons may spell a key
            // their own way.
            const QString hint = text.mid(text.lastIndexOf(QLatin1Char('(')) + 1).chopped(1);
            QVERIFY2(hint.compare(keys_text(row, KeyBindings{}, u"Ctrl"_s), Qt::CaseInsensitive) == 0,
                     qPrintable(row.name + u": "_s + hint));
            ++named;
        }
        // Without this the test would pass even if the loop had skipped every command.
        QVERIFY(named > 0);
    }

    void the_texts_follow_a_rebinding_data()
    {
        QTest::addColumn<QString>("bindings");
        // The CommandId as an int, cast back in the test.
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("tooltip");
        QTest::addColumn<QString>("help_line");
        QTest::newRow("defaults") << QString() << int(CommandId::stamp) << u"タイムスタンプ (Enter)"_s
                                  << u"選択行に再生位置のタイムタグを付け、次の行へ進みます (Enter)"_s
                                  << u"Enter: タイムスタンプ付与"_s;
        QTest::newRow("stamp on F5") << u"stamp=F5"_s << int(CommandId::stamp) << u"タイムスタンプ (F5)"_s
                                     << u"選択行に再生位置のタイムタグを付け、次の行へ進みます (F5)"_s
                                     << u"F5: タイムスタンプ付与"_s;
        QTest::newRow("a text without a space before its keys")
            << u"play_pause=Ctrl+P"_s << int(CommandId::play_pause) << u"再生/一時停止 (Ctrl+P)"_s
            << u"曲を再生または一時停止します (Ctrl+P)"_s << u"Ctrl+P: 再生/停止"_s;
        // A button that names no keys stays as it is after a rebinding; the tooltip and the help
        // carry the new key.
        QTest::newRow("a button without keys in its text") << u"insert_line=F3"_s << int(CommandId::insert_line)
                                                           << u"選択行の前に新規行挿入"_s
                                                           << u"選択行の前に空の行を挿入します (F3)"_s
                                                           << u"F3: 新規行挿入"_s;
        // With its only place empty, the command loses the bracket in the tooltip and its whole
        // line in the help.
        QTest::newRow("no key left") << u"delete_line="_s << int(CommandId::delete_line) << u"選択行を削除"_s
                                     << u"選択行を削除します"_s << QString();
    }
    void the_texts_follow_a_rebinding()
    {
        QFETCH(QString, bindings);
        QFETCH(int, id);
        QFETCH(QString, button);
        QFETCH(QString, tooltip);
        QFETCH(QString, help_line);
        // Must live until the last comparison: button_text, tooltip_text and help_text are given
        // no bindings and use those set here.
        const KeysInUse in_use(bindings_from(bindings));
        const Command &row = command(CommandId(id));
        QCOMPARE(button_text(row), button);
        QCOMPARE(tooltip_text(row, u"Ctrl"_s), tooltip);
        const QStringList help = help_text(u"Ctrl"_s, u"v1"_s).split(QLatin1Char('\n'));
        const QString title = translated(row.help);
        // A help line reads "keys: title". Searching with the ": " in front keeps a longer title
        // that merely ends in the same words from matching.
        const auto line = std::find_if(help.cbegin(), help.cend(), [&](const QString &l) { return l.endsWith(u": "_s + title); });
        // No line found counts as an empty text, which is what the row without a key expects.
        QCOMPARE(line == help.cend() ? QString() : *line, help_line);
    }

    void the_defaults_come_back()
    {
        // Only the key of place 0 changes; its argument, -1, stays with the place, so PgUp still
        // moves the way Up did.
        KeyBindings bindings = with_slot_key({}, CommandId::move_line, 0, QKeySequence(u"PgUp"_s));
        QCOMPARE(bindings_of(command(CommandId::move_line), bindings).constFirst().keys, QKeySequence(u"PgUp"_s));
        QCOMPARE(bindings_of(command(CommandId::move_line), bindings).constFirst().argument, -1);
        bindings = with_slot_key(bindings, CommandId::move_line, 0, QKeySequence(Qt::Key_Up));
        // Choosing the default key again removes the command's entry instead of storing a choice
        // equal to the default.
        QVERIFY(bindings.chosen.isEmpty());
        // Changing zoom's keys gives up its alias.
        bindings = with_slot_key({}, CommandId::zoom_detail, 0, QKeySequence(u"Ctrl+Up"_s));
        const QList<KeyBinding> zoom = bindings_of(command(CommandId::zoom_detail), bindings);
        // Two bindings are left, the new Ctrl+Up and the untouched Ctrl+- with its argument -1;
        // the alias Ctrl++ would have made a third.
        QCOMPARE(zoom.size(), 2);
        QCOMPARE(zoom.at(1).keys, QKeySequence(u"Ctrl+-"_s));
        QCOMPARE(zoom.at(1).argument, -1);
    }

    void stored_keys_data()
    {
        QTest::addColumn<QString>("stored");   // the store's "keys" group as a person may have edited it
        QTest::addColumn<QString>("expected"); // what is read
        QTest::newRow("nothing") << QString() << QString();
        QTest::newRow("one key") << u"stamp=F5"_s << u"stamp=F5"_s;
        QTest::newRow("two places") << u"move_line=PgUp;PgDown"_s << u"move_line=PgUp;PgDown"_s;
        QTest::newRow("a place left empty") << u"redo=;Ctrl+Y"_s << u"redo=;Ctrl+Y"_s;
        // Each key is the other command's default, so checking the entries one at a time against
        // the defaults would refuse both. They are valid only when judged together.
        QTest::newRow("keys swapped between commands")
            << u"toggle_spectrogram=Ctrl+K toggle_word_mode=Ctrl+B"_s << u"toggle_spectrogram=Ctrl+K toggle_word_mode=Ctrl+B"_s;
        // A bad entry falls away alone: stamp goes back to its default while stamp_interlude keeps
        // F6.
        QTest::newRow("not a key") << u"stamp=Banana stamp_interlude=F6"_s << u"stamp_interlude=F6"_s;
        // A space separates entries in this notation, so ",," stands for ", " and the test puts it
        // back before storing.
        QTest::newRow("two keys in a row") << u"stamp=Ctrl+X,,Ctrl+C"_s << QString();
        // The number of keys must match the command's places; otherwise the whole entry is
        // ignored, not filled up or cut short.
        QTest::newRow("too few keys") << u"move_line=PgUp"_s << QString();
        QTest::newRow("too many keys") << u"stamp=F5;F6"_s << QString();
        QTest::newRow("another command's key") << u"stamp=Ctrl+K"_s << QString();
        // Only one of two commands can keep a shared key: here insert_line does, and stamp returns
        // to its default.
        QTest::newRow("two commands on one key") << u"stamp=F5 insert_line=F5"_s << u"insert_line=F5"_s;
        QTest::newRow("a field's key for a command that fires in fields") << u"stamp=Ctrl+C"_s << QString();
        QTest::newRow("no such command") << u"fly=F5"_s << QString();
    }
    void stored_keys()
    {
        QFETCH(QString, stored);
        QFETCH(QString, expected);
        // Declared before the store so that it is destroyed after it, and the folder still exists
        // when QSettings writes its last changes.
        QTemporaryDir dir;
        QSettings store(dir.filePath(u"t.ini"_s), QSettings::IniFormat);
        // The values are set directly, not through write_settings, so that entries the program
        // would refuse can get into the store.
        for (const QString &entry : stored.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QStringList keys = entry.section(QLatin1Char('='), 1).replace(u",,"_s, u", "_s).split(QLatin1Char(';'));
            const QString name = u"keys/"_s + entry.section(QLatin1Char('='), 0, 0);
            // An ini file gives a single value back as a string and several as a list, so both
            // forms are stored here.
            if (keys.size() == 1)
                store.setValue(name, keys.constFirst());
            else
                store.setValue(name, keys);
        }
        const Settings read = read_settings(store);
        QCOMPARE(read.keys, bindings_from(expected));
        // What is read is written and read back the same.
        write_settings(store, read, {settings_keys::keys});
        // Brings the changes to the file before a second QSettings object opens it.
        store.sync();
        QSettings again(dir.filePath(u"t.ini"_s), QSettings::IniFormat);
        QCOMPARE(read_settings(again).keys, read.keys);
    }
};

// Supplies main, which creates the application object and runs the slots. The moc file is included
// below because the Q_OBJECT class is defined in this source file, not in a header.
QTEST_MAIN(TestKeyBindings)
#include "test_key_bindings.moc"

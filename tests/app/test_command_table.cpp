// The command table against what people read and press: the README's key
// table, the keys being distinct, the keys the README promises being bound.

#include "app/command_table.h"

#include <QFile>
#include <QSet>
#include <QtTest>

using namespace tavrinel;
using namespace Qt::StringLiterals;

namespace {

// The first column of the README's key table, in order.
QStringList readme_key_column()
{
    // The macro is joined to the path as a string literal at compile time, so the build has to
    // define it as a quoted path to the source tree.
    QFile readme(QStringLiteral(TAVRINEL_SOURCE_DIR "/README.md"));
    if (!readme.open(QIODevice::ReadOnly))
        qFatal("cannot read the README");
    const QStringList lines = QString::fromUtf8(readme.readAll()).split(QLatin1Char('\n'));
    // Matches the whole line, so a changed space or word in the header gives -1 and ends the run
    // in qFatal.
    const qsizetype header = lines.indexOf(QStringLiteral("| key | what it does |"));
    if (header < 0)
        qFatal("the README has no key table");
    QStringList keys;
    // The two skipped lines are the header and the rule of dashes under it; the table ends at the
    // first line without a leading bar. That bar makes section 0 empty, so "| Ctrl+Z | undo |"
    // gives section 1, " Ctrl+Z ", trimmed to "Ctrl+Z".
    for (qsizetype i = header + 2; i < lines.size() && lines.at(i).startsWith(QLatin1Char('|')); ++i)
        keys.append(lines.at(i).section(QLatin1Char('|'), 1, 1).trimmed());
    return keys;
}

// Compares whole key sequences, so Return and keypad Enter count as two different keys.
bool binds(const Command &command, const QKeySequence &keys)
{
    return std::any_of(command.bindings.cbegin(), command.bindings.cend(),
                       [&](const KeyBinding &binding) { return binding.keys == keys; });
}

} // namespace

class TestCommandTable : public QObject
{
    Q_OBJECT

private slots:
    void readme_names_every_key_command_in_order()
    {
        // Collects one text per command that has keys, spelled with "Ctrl" as the README spells
        // it. QCOMPARE on the lists checks length and order too, so moving a row in the table
        // means moving it in the README.
        QStringList table;
        for (const Command &row : command_table()) {
            if (!row.bindings.isEmpty())
                table.append(keys_text(row, QStringLiteral("Ctrl")));
        }
        QCOMPARE(readme_key_column(), table);
    }

    void no_key_is_bound_twice()
    {
        // One set serves the whole table, so a key shared by two commands fails just like a key
        // repeated within one.
        QSet<QString> seen;
        for (const Command &row : command_table()) {
            for (const KeyBinding &binding : row.bindings) {
                // PortableText spells a key the same on every platform and in every language. An
                // unset sequence gives an empty string, which is refused before it can enter the
                // set.
                const QString key = binding.keys.toString(QKeySequence::PortableText);
                QVERIFY2(!key.isEmpty(), qPrintable(row.name));
                QVERIFY2(!seen.contains(key), qPrintable(key + QStringLiteral(" is bound twice")));
                seen.insert(key);
            }
        }
    }

    void every_command_is_one_row()
    {
        QSet<CommandId> ids;
        QSet<QString> names;
        for (const Command &row : command_table()) {
            QVERIFY2(!ids.contains(row.id), qPrintable(row.name));
            QVERIFY2(!names.contains(row.name), qPrintable(row.name));
            ids.insert(row.id);
            names.insert(row.name);
            // A command with keys is in the help; a command without is on a button.
            if (row.bindings.isEmpty())
                QVERIFY2(!row.button_text.isEmpty() && !row.tooltip.isEmpty(), qPrintable(row.name));
            else
                QVERIFY2(!row.help.isEmpty() && !keys_text(row, u"Ctrl"_s).isEmpty(), qPrintable(row.name));
        }
        // Takes rate_up as the highest id: with ids counted from 0 without gaps, its value plus
        // one is the number of commands. The ids are already known to differ, so equality means
        // none lacks a row. A command added after rate_up has to take its place here.
        QCOMPARE(ids.size(), static_cast<qsizetype>(CommandId::rate_up) + 1);
    }

    void promised_keys_are_bound_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QKeySequence>("keys");
        QTest::addColumn<int>("argument");
        QTest::newRow("Enter stamps") << u"stamp"_s << QKeySequence(Qt::Key_Return) << 0;
        // The argument -999 marks a key that no command at all may bind; the test then never looks
        // for a binding of "stamp".
        QTest::newRow("keypad Enter is not bound") << u"stamp"_s << QKeySequence(Qt::Key_Enter) << -999;
        QTest::newRow("Ctrl+Z undoes") << u"undo"_s << QKeySequence(Qt::CTRL | Qt::Key_Z) << 0;
        // Qt's own list for X11 has only Ctrl+Shift+Z.
        QTest::newRow("Ctrl+Shift+Z redoes") << u"redo"_s << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z) << 0;
        QTest::newRow("Ctrl+Y redoes") << u"redo"_s << QKeySequence(Qt::CTRL | Qt::Key_Y) << 0;
        // The sign of an argument gives the direction: -1 is one line up, 5 skips forward, -100
        // nudges to the left.
        QTest::newRow("Up moves up") << u"move_line"_s << QKeySequence(Qt::Key_Up) << -1;
        QTest::newRow("Right skips forward") << u"skip"_s << QKeySequence(Qt::Key_Right) << 5;
        QTest::newRow("Ctrl+Shift+Left nudges 100 ms") << u"nudge_large"_s
                                                       << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Left) << -100;
        QTest::newRow("Ctrl++ zooms in") << u"zoom_detail"_s << QKeySequence(Qt::CTRL | Qt::Key_Plus) << 1;
    }
    void promised_keys_are_bound()
    {
        QFETCH(QString, name);
        QFETCH(QKeySequence, keys);
        QFETCH(int, argument);
        const QList<Command> &table = command_table();
        const auto row = std::find_if(table.cbegin(), table.cend(), [&](const Command &c) { return c.name == name; });
        // Needed before row is dereferenced further down; a misspelt name in the data stops here.
        QVERIFY(row != table.cend());
        if (argument == -999) {
            for (const Command &any : table)
                QVERIFY2(!binds(any, keys), qPrintable(any.name));
            return;
        }
        const auto binding = std::find_if(row->bindings.cbegin(), row->bindings.cend(),
                                          [&](const KeyBinding &b) { return b.keys == keys; });
        QVERIFY(binding != row->bindings.cend());
        QCOMPARE(binding->argument, argument);
    }

    void tooltips_name_their_keys_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("modifier");
        QTest::addColumn<QString>("expected");
        QTest::newRow("insert, Ctrl") << int(CommandId::insert_line) << u"Ctrl"_s
                                      << u"選択行の前に空の行を挿入します (Ctrl+I)"_s;
        QTest::newRow("insert, command") << int(CommandId::insert_line) << u"command"_s
                                         << u"選択行の前に空の行を挿入します (command+I)"_s;
        QTest::newRow("a button without keys") << int(CommandId::clear_all) << u"Ctrl"_s << u"歌詞をすべて削除します"_s;
        // The modifier word stands inside the prose for the wheel as well as in the key list.
        // Ctrl++ is bound too, as the data above demands, yet the tooltip names only Ctrl+= for
        // zooming in.
        QTest::newRow("detail view") << int(CommandId::zoom_detail) << u"Ctrl"_s
                                     << u"クリック: その位置へ移動 / 印をドラッグ: タイムスタンプを移動 / "
                                        u"印をダブルクリック: その行を選択 / Ctrl+ホイール: 拡大・縮小 (Ctrl+= / Ctrl+-)"_s;
    }
    void tooltips_name_their_keys()
    {
        QFETCH(int, id);
        QFETCH(QString, modifier);
        QFETCH(QString, expected);
        QCOMPARE(tooltip_text(command(CommandId(id)), modifier), expected);
    }
};

// The table asks the platform for its standard keys, which needs a GUI application.
QTEST_MAIN(TestCommandTable)
#include "test_command_table.moc"

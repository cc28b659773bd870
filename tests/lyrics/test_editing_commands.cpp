// The seven line-editing commands of the main window with the undo
// history, the selection they leave, their messages and the follow-OFF rule
// of the selection handler. After every command lines and the list view must agree.

#include "app/app_constants.h"
#include "app/main_window.h"
#include "app/settings_store.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/test_support.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace tavrinel;
using tavrinel::test::child;
using tavrinel::test::list_rows;
using tavrinel::test::selected_row;
using tavrinel::test::store;

namespace {

// Looks the input up by object name anywhere below the window. findChild gives a null pointer when
// no QLineEdit has that name, and the tests use the result directly, so a renamed widget has to be
// renamed here too.
QLineEdit *field(MainWindow &w, const char *name)
{
    return w.findChild<QLineEdit *>(QString::fromLatin1(name));
}

QLineEdit *edit_of(MainWindow &w)
{
    return field(w, "edit_line");
}

// The number in the text equals the row, so letters(10) runs from "line0" to "line9" and a check
// on "line5" is also a check on row 5.
QStringList letters(int n)
{
    QStringList out;
    for (int i = 0; i < n; ++i)
        out.append(u"line%1"_s.arg(i));
    return out;
}

} // namespace

// The current row, the selected row (-1: none) and the edit field's text.
#define CHECK_SELECTION(w, current, selected, edit_text)                                                              \
    do {                                                                                                               \
        QCOMPARE(test::current_row(w), int(current));                                                              \
        QCOMPARE(selected_row(w), int(selected));                                                                      \
        QCOMPARE(edit_of(w)->text(), QString(edit_text));                                                              \
    } while (false)

// Each test builds its own window, so document, history and dialog answers start afresh. The
// settings store, the clipboard and the temporary directory are shared by the tests, hence the
// reset in init() and the clipboard text set just before an import.
class TestEditingCommands : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    // Gives every load a file name of its own (l0.txt, l1.txt and so on), so a second load in one
    // test does not overwrite the file the first document came from.
    int m_files = 0;

    // Loads the lines through open_lyrics (no leading white space, no tag lines).
    void load(test::WindowUnderTest &t, const QStringList &lines)
    {
        const QString path = m_dir.filePath(u"l%1.txt"_s.arg(m_files++));
        QByteArray bytes;
        // Every line is closed by a line feed, the last one included: {a, b} becomes "a\nb\n". The
        // comparison after the open proves that this last break does not add an empty row.
        for (const QString &line : lines)
            bytes += line.toUtf8() + '\n';
        QVERIFY(test::write_all(path, bytes));
        // The answer must be queued before open_lyrics() runs, because the file question is asked
        // inside that call.
        t.dialogs->file_answers.enqueue(path);
        // The Discard answer is queued only when a question is due, so that no unused answer is
        // left behind for a later one.
        if (t.window->isWindowModified()) // the question before unsaved changes are replaced
            t.dialogs->save_changes_answers.enqueue(UserDialogs::SaveChoice::Discard);
        t.window->open_lyrics();
        QCOMPARE(t.window->lyric_lines(), lines);
        // Empties the status bar, so a test that expects no message, or a certain one, sees only
        // what its own command wrote.
        t.window->statusBar()->clearMessage();
    }

private slots:
    void initTestCase()
    {
        // Has to run before the first init(), which clears the whole store.
        test::use_private_settings();
        QVERIFY(m_dir.isValid());
    }

    // The follow is OFF unless a test switches it on, so that the messages
    // seen are the commands' own.
    void init()
    {
        // QtTest calls init() before each test function and each data row. The clear comes first,
        // as it would otherwise remove the follow setting again. The windows are made afterwards
        // and so start with the follow OFF.
        store().clear();
        store().setValue(u"auto_follow_lyrics"_s, false);
    }

    // ---- on_apply_edit --------------------------------------------------

    void apply_edit_stores_text_exactly()
    {
        auto t = test::make_window();
        load(t, {u"a"_s, u"b"_s, u"c"_s});
        test::set_current_row(*t.window, 1);
        // Leading and trailing blanks, an ideographic space and a time tag are all things that
        // trimming or tag parsing would change. The line must come back character for character.
        const QString typed = u"  [00:01.00] new\u3000 "_s;
        edit_of(*t.window)->setText(typed);
        t.window->on_apply_edit();
        CHECK_LINES(*t.window, (QStringList{u"a"_s, typed, u"c"_s}));
        CHECK_SELECTION(*t.window, 1, 1, typed);
        QCOMPARE(test::status_text(*t.window), QString());
    }

    // Current row and selected row are different things here: after the deselection row 1 is still
    // current but nothing is selected. The command goes by the selection, so no line changes and
    // the typed text stays in the field.
    void apply_edit_with_deselected_row_does_nothing()
    {
        auto t = test::make_window();
        load(t, {u"a"_s, u"b"_s, u"c"_s});
        test::set_current_row(*t.window, 1);
        test::deselect_row(*t.window, 1); // a modifier-click on the selected row
        QCOMPARE(test::current_row(*t.window), 1);
        QCOMPARE(edit_of(*t.window)->text(), QString()); // the handler emptied it
        edit_of(*t.window)->setText(u"typed"_s);
        t.window->on_apply_edit();
        CHECK_LINES(*t.window, (QStringList{u"a"_s, u"b"_s, u"c"_s}));
        CHECK_SELECTION(*t.window, 1, -1, u"typed"_s);
        QCOMPARE(test::status_text(*t.window), QString());
    }

    // ---- insert_line ----------------------------------------------------

    void insert_line_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<int>("current"); // -1: no current row
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<int>("new_row");
        QTest::newRow("empty list") << QStringList() << -1 << QStringList{QString()} << 0;
        QTest::newRow("no current row") << QStringList{u"a"_s, u"b"_s} << -1 << QStringList{QString(), u"a"_s, u"b"_s}
                                        << 0;
        QTest::newRow("row 3") << QStringList{u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s} << 3
                               << QStringList{u"a"_s, u"b"_s, u"c"_s, QString(), u"d"_s, u"e"_s} << 3;
        QTest::newRow("last row") << QStringList{u"a"_s, u"b"_s} << 1 << QStringList{u"a"_s, QString(), u"b"_s} << 1;
    }
    void insert_line()
    {
        QFETCH(QStringList, before);
        QFETCH(int, current);
        QFETCH(QStringList, after);
        QFETCH(int, new_row);
        auto t = test::make_window();
        // A new window already holds an empty document, so the "empty list" case needs no load,
        // and undoing the insertion must lead back to that state.
        if (!before.isEmpty())
            load(t, before);
        test::set_current_row(*t.window, current);
        QCOMPARE(test::current_row(*t.window), current);
        t.window->insert_line();
        CHECK_LINES(*t.window, after);
        CHECK_SELECTION(*t.window, new_row, new_row, QString());
        QCOMPARE(test::status_text(*t.window), u"新規行を挿入しました"_s);

        t.window->undo();
        CHECK_LINES(*t.window, before);
        QCOMPARE(test::status_text(*t.window), u"元に戻しました: 行の挿入"_s);
        // Redo has to leave the same selection as the first insertion: the new row, with an empty
        // edit field.
        t.window->redo();
        CHECK_LINES(*t.window, after);
        CHECK_SELECTION(*t.window, new_row, new_row, QString());
    }

    // ---- delete_line ----------------------------------------------------

    void delete_line_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<int>("current");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<int>("new_row");
        QTest::addColumn<QString>("edit_text");
        const QStringList abc{u"a"_s, u"b"_s, u"c"_s};
        QTest::newRow("no current row") << abc << -1 << abc << -1 << QString();
        QTest::newRow("middle row") << abc << 1 << QStringList{u"a"_s, u"c"_s} << 1 << u"c"_s;
        QTest::newRow("first row") << abc << 0 << QStringList{u"b"_s, u"c"_s} << 0 << u"b"_s;
        QTest::newRow("last row") << abc << 2 << QStringList{u"a"_s, u"b"_s} << 1 << u"b"_s;
        QTest::newRow("only row") << QStringList{u"a"_s} << 0 << QStringList() << -1 << QString();
    }
    void delete_line()
    {
        QFETCH(QStringList, before);
        QFETCH(int, current);
        QFETCH(QStringList, after);
        QFETCH(int, new_row);
        QFETCH(QString, edit_text);
        auto t = test::make_window();
        load(t, before);
        test::set_current_row(*t.window, current);
        // Opening a file is a history step of its own, so the count is not zero here. The test
        // compares with this starting value instead.
        const int steps = t.window->lyrics_document().history().count();
        t.window->delete_line();
        CHECK_LINES(*t.window, after);
        CHECK_SELECTION(*t.window, new_row, new_row, edit_text);
        // Without a current row the command must leave no trace: no message and no history step,
        // since an empty step would cost the user an undo that changes nothing.
        if (current < 0) {
            QCOMPARE(test::status_text(*t.window), QString());
            QCOMPARE(t.window->lyrics_document().history().count(), steps);
        } else {
            QCOMPARE(test::status_text(*t.window), u"行を削除しました (%1+Zで戻せます)"_s.arg(CTRL_CMD_STRING));
            t.window->undo();
            CHECK_LINES(*t.window, before);
            // Undo puts the line back at its old index and selects it. The lookup is valid only in
            // this branch, where current is at least 0.
            CHECK_SELECTION(*t.window, current, current, before.at(current));
        }
    }

    // ---- undo and redo -------------------------------------------------

    void undo_two_deletions_then_the_open_then_nothing()
    {
        auto t = test::make_window();
        t.window->undo(); // nothing yet
        QCOMPARE(test::status_text(*t.window), u"元に戻す操作はありません"_s);
        t.window->redo();
        QCOMPARE(test::status_text(*t.window), u"やり直す操作はありません"_s);

        load(t, {u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s});
        test::set_current_row(*t.window, 1);
        t.window->delete_line(); // b
        // With b gone the list is [a, c, d, e], so row 3 is now e. Each step keeps the index valid
        // at its own time, which is why the steps must be undone in reverse order.
        test::set_current_row(*t.window, 3);
        t.window->delete_line(); // e
        CHECK_LINES(*t.window, (QStringList{u"a"_s, u"c"_s, u"d"_s}));

        t.window->undo(); // the later deletion first
        CHECK_LINES(*t.window, (QStringList{u"a"_s, u"c"_s, u"d"_s, u"e"_s}));
        CHECK_SELECTION(*t.window, 3, 3, u"e"_s);
        QCOMPARE(test::status_text(*t.window), u"元に戻しました: 行の削除"_s);

        t.window->undo();
        CHECK_LINES(*t.window, (QStringList{u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s}));
        // The index 1 stored for b fits again only because e and the rows before it are back in
        // the state that deletion started from.
        CHECK_SELECTION(*t.window, 1, 1, u"b"_s);

        t.window->undo(); // the open: back to the empty document of the start
        CHECK_LINES(*t.window, QStringList());
        CHECK_SELECTION(*t.window, -1, -1, QString());
        QCOMPARE(test::status_text(*t.window), u"元に戻しました: 歌詞ファイルを開く"_s);

        t.window->statusBar()->clearMessage();
        t.window->undo();
        QCOMPARE(test::status_text(*t.window), u"元に戻す操作はありません"_s);
        CHECK_LINES(*t.window, QStringList());

        // The first redo opens the file again, the second deletes b again. The deletion of e is
        // not repeated, so e is still listed, and c has moved up to the selected row 1.
        t.window->redo();
        t.window->redo();
        CHECK_LINES(*t.window, (QStringList{u"a"_s, u"c"_s, u"d"_s, u"e"_s}));
        CHECK_SELECTION(*t.window, 1, 1, u"c"_s);
        QCOMPARE(test::status_text(*t.window), u"やり直しました: 行の削除"_s);
    }

    void undo_brings_back_all_lines_after_clear_all()
    {
        auto t = test::make_window();
        load(t, letters(10));
        test::set_current_row(*t.window, 5);
        t.window->delete_line();
        // The answer is queued first, because clear_all_lines() asks its question before it
        // returns.
        t.dialogs->yes_no_answers.enqueue(true);
        t.window->clear_all_lines();
        CHECK_LINES(*t.window, QStringList());

        t.window->undo();
        // Builds the state between the two commands: nine lines, with "line5" missing. Undoing the
        // clear must give this list and not the original ten.
        QStringList without_5 = letters(10);
        without_5.removeAt(5);
        CHECK_LINES(*t.window, without_5);
        // Undoing a command that replaced the whole list selects row 0, while undoing a single
        // deletion selects the restored row, as the next undo shows with row 5.
        CHECK_SELECTION(*t.window, 0, 0, u"line0"_s);
        QCOMPARE(test::status_text(*t.window), u"元に戻しました: 全行の削除"_s);

        t.window->undo();
        CHECK_LINES(*t.window, letters(10));
        CHECK_SELECTION(*t.window, 5, 5, u"line5"_s);
    }

    // The history runs on across the opening of a file. The open is one step that holds the
    // document as a whole, so the earlier deletion can still be undone after it and works on its
    // own document.
    void undo_after_opening_another_file_brings_back_the_previous_document()
    {
        auto t = test::make_window();
        load(t, {u"a"_s, u"b"_s, u"c"_s, u"d"_s});
        test::set_current_row(*t.window, 2);
        t.window->delete_line();
        load(t, {u"x"_s});

        // No line of the previous document goes into the new one.
        t.window->undo();
        CHECK_LINES(*t.window, (QStringList{u"a"_s, u"b"_s, u"d"_s}));
        CHECK_SELECTION(*t.window, 0, 0, u"a"_s);
        // This step belongs to the first file. It puts c back at row 2 of [a, b, d], which is
        // possible only because the undo before it brought that list back.
        t.window->undo();
        CHECK_LINES(*t.window, (QStringList{u"a"_s, u"b"_s, u"c"_s, u"d"_s}));
        CHECK_SELECTION(*t.window, 2, 2, u"c"_s);
        QCOMPARE(test::status_text(*t.window), u"元に戻しました: 行の削除"_s);
    }

    // ---- clear_all_lines -----------------------------------------------

    void clear_all_lines_empty_list_refuses()
    {
        auto t = test::make_window();
        t.window->clear_all_lines();
        QCOMPARE(test::status_text(*t.window), u"削除する行がありません"_s);
        // The refusal comes before the question, so the user is not asked to confirm a deletion of
        // nothing.
        QCOMPARE(t.dialogs->count(u"question"_s), 0);
    }

    void clear_all_lines_no_and_yes()
    {
        auto t = test::make_window();
        load(t, {u"a"_s, u"b"_s, u"c"_s});
        field(*t.window, "ti")->setText(u"Title"_s);
        field(*t.window, "offset")->setText(u"10"_s);
        test::set_current_row(*t.window, 2);
        t.window->delete_line();
        // The deletion left a message. It is cleared so that the check after the No answer can
        // show that a refused clear writes none.
        t.window->statusBar()->clearMessage();

        t.window->clear_all_lines(); // no answer queued: No
        QCOMPARE(t.dialogs->count(u"question"_s), 1);
        QCOMPARE(t.dialogs->asked.last().title, u"確認"_s);
        QCOMPARE(t.dialogs->asked.last().text, u"歌詞行をすべて削除してよろしいですか？"_s);
        CHECK_LINES(*t.window, (QStringList{u"a"_s, u"b"_s}));
        CHECK_SELECTION(*t.window, 1, 1, u"b"_s);
        QCOMPARE(test::status_text(*t.window), QString());

        t.dialogs->yes_no_answers.enqueue(true);
        t.window->clear_all_lines();
        CHECK_LINES(*t.window, QStringList());
        CHECK_SELECTION(*t.window, -1, -1, QString());
        QCOMPARE(test::status_text(*t.window), u"すべての歌詞行を削除しました"_s);
        // Clearing touches the lyric lines only, the tag fields keep what was typed into them.
        QCOMPARE(field(*t.window, "ti")->text(), u"Title"_s);
        QCOMPARE(field(*t.window, "offset")->text(), u"10"_s);
        t.window->undo();
        CHECK_LINES(*t.window, (QStringList{u"a"_s, u"b"_s}));
    }

    // ---- import_clipboard ----------------------------------------------

    void import_refuses_white_space_only_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("spaces") << u"   "_s;
        QTest::newRow("ideographic spaces") << u"\u3000\u3000"_s;
        QTest::newRow("mixed with breaks") << u" \n\u3000\r\n\t\u2028\u00A0\r"_s;
    }
    void import_refuses_white_space_only()
    {
        QFETCH(QString, text);
        auto t = test::make_window();
        // Lines are loaded on purpose. With a filled list an import would ask about overwriting,
        // so a question count of 0 shows that the white-space check comes first.
        load(t, {u"a"_s, u"b"_s});
        QGuiApplication::clipboard()->setText(text);
        t.window->import_clipboard();
        QCOMPARE(test::status_text(*t.window), u"クリップボードにテキストがありません"_s);
        QCOMPARE(t.dialogs->count(u"question"_s), 0);
        CHECK_LINES(*t.window, (QStringList{u"a"_s, u"b"_s}));
        CHECK_SELECTION(*t.window, 0, 0, u"a"_s);
    }

    void import_into_empty_list_asks_nothing()
    {
        auto t = test::make_window();
        field(*t.window, "ti")->setText(u"kept"_s);
        // A CRLF pair is one break, the empty line in the middle is kept, and the break at the end
        // adds no row, which makes five lines. Blanks at either end of a line stay as they are.
        QGuiApplication::clipboard()->setText(u"  lead\r\n[ti:Clip Title]\r\n\r\n\u3000full\r\ntrail  \r\n"_s);
        t.window->import_clipboard();
        QCOMPARE(t.dialogs->count(u"question"_s), 0);
        const QStringList expected{u"  lead"_s, u"[ti:Clip Title]"_s, QString(), u"\u3000full"_s, u"trail  "_s};
        CHECK_LINES(*t.window, expected);
        CHECK_SELECTION(*t.window, 0, 0, u"  lead"_s);
        QCOMPARE(field(*t.window, "ti")->text(), u"kept"_s); // tags are not recognised
        QCOMPARE(test::status_text(*t.window), u"クリップボードから歌詞を取り込みました"_s);
    }

    // A single empty line already counts as existing lyrics, so the question comes in that case
    // too.
    void import_over_existing_lines_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<bool>("yes");
        QTest::newRow("lines, No") << QStringList{u"a"_s, u"b"_s} << false;
        QTest::newRow("lines, Yes") << QStringList{u"a"_s, u"b"_s} << true;
        QTest::newRow("one empty line, No") << QStringList{QString()} << false;
        QTest::newRow("one empty line, Yes") << QStringList{QString()} << true;
    }
    void import_over_existing_lines()
    {
        QFETCH(QStringList, before);
        QFETCH(bool, yes);
        auto t = test::make_window();
        // In a new window insert_line() gives exactly one empty line.
        if (before == QStringList{QString()})
            t.window->insert_line(); // a single empty line
        else
            load(t, before);
        // The last row is made current so that the two outcomes differ for two lines: No keeps row
        // 1, Yes moves to row 0 of the imported text.
        test::set_current_row(*t.window, before.size() - 1);
        t.window->statusBar()->clearMessage();
        QGuiApplication::clipboard()->setText(u"x\ny"_s);
        t.dialogs->yes_no_answers.enqueue(yes);
        t.window->import_clipboard();
        QCOMPARE(t.dialogs->count(u"question"_s), 1);
        QCOMPARE(t.dialogs->asked.last().title, u"上書き確認"_s);
        QCOMPARE(t.dialogs->asked.last().text, u"既に歌詞データがあります。クリップボードの内容で上書きしますか？"_s);
        if (yes) {
            CHECK_LINES(*t.window, (QStringList{u"x"_s, u"y"_s}));
            CHECK_SELECTION(*t.window, 0, 0, u"x"_s);
            QCOMPARE(test::status_text(*t.window), u"クリップボードから歌詞を取り込みました"_s);
        } else {
            CHECK_LINES(*t.window, before);
            CHECK_SELECTION(*t.window, before.size() - 1, before.size() - 1, before.last());
            // Unlike a declined clear_all_lines(), a declined import reports that it was
            // cancelled.
            QCOMPARE(test::status_text(*t.window), u"取り込みをキャンセルしました"_s);
        }
    }

    // ---- convert_spaces ------------------------------------------------

    void convert_spaces_empty_list_refuses()
    {
        auto t = test::make_window();
        t.window->convert_spaces();
        QCOMPARE(test::status_text(*t.window), u"変換する歌詞がありません"_s);
        CHECK_LINES(*t.window, QStringList());
    }

    // One direction holds for the whole document: a single U+3000 in any line turns all of them
    // into half-width spaces, and only when there is none do half-width spaces become U+3000. Tabs
    // and no-break spaces are left alone.
    void convert_spaces_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("once");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("twice");
        const QString to_half = u"全角スペースを半角に変換しました"_s;
        const QString to_full = u"半角スペースを全角に変換しました"_s;
        // The second run does not restore the start: after the first run "a b" and "c d" look
        // alike, so both become ideographic, although "a b" began with a half-width space.
        QTest::newRow("both kinds: only ideographic ones become half-width")
            << QStringList{u"a b"_s, u"c\u3000d"_s, u"e\tf\u00A0g h"_s}
            << QStringList{u"a b"_s, u"c d"_s, u"e\tf\u00A0g h"_s} << to_half
            << QStringList{u"a\u3000b"_s, u"c\u3000d"_s, u"e\tf\u00A0g\u3000h"_s};
        QTest::newRow("half-width only: all become ideographic")
            << QStringList{u"a b c"_s, u"d"_s, u"e\tf\u00A0g h"_s}
            << QStringList{u"a\u3000b\u3000c"_s, u"d"_s, u"e\tf\u00A0g\u3000h"_s} << to_full
            << QStringList{u"a b c"_s, u"d"_s, u"e\tf\u00A0g h"_s};
        QTest::newRow("no space at all: unchanged, reported as half to full")
            << QStringList{u"ab"_s, u"c\td"_s} << QStringList{u"ab"_s, u"c\td"_s} << to_full
            << QStringList{u"ab"_s, u"c\td"_s};
    }
    void convert_spaces()
    {
        QFETCH(QStringList, before);
        QFETCH(QStringList, once);
        QFETCH(QString, message);
        QFETCH(QStringList, twice);
        auto t = test::make_window();
        load(t, before);
        // The field holds both kinds of space, so a conversion in either direction would show up
        // in it.
        field(*t.window, "ti")->setText(u"t i\u3000"_s);
        // Takes row 2 where there are three lines and row 1 in the two-line case. In the
        // three-line cases that row holds a tab and a no-break space, so the edit field is checked
        // with them as well.
        test::set_current_row(*t.window, 2 < before.size() ? 2 : 1);
        const int row = test::current_row(*t.window);

        t.window->convert_spaces();
        CHECK_LINES(*t.window, once);
        CHECK_SELECTION(*t.window, row, row, once.at(row));
        QCOMPARE(test::status_text(*t.window), message);
        QCOMPARE(field(*t.window, "ti")->text(), u"t i\u3000"_s); // fields are not converted

        t.window->convert_spaces();
        CHECK_LINES(*t.window, twice);
        CHECK_SELECTION(*t.window, row, row, twice.at(row));
    }

    // With no current row the lines are still converted, but there is no row whose new text could
    // go into the edit field, so the typed text must survive.
    void convert_spaces_without_current_row()
    {
        auto t = test::make_window();
        load(t, {u"a b"_s, u"c"_s});
        test::set_current_row(*t.window, -1);
        edit_of(*t.window)->setText(u"typed"_s);
        t.window->convert_spaces();
        CHECK_LINES(*t.window, (QStringList{u"a\u3000b"_s, u"c"_s}));
        QCOMPARE(test::current_row(*t.window), -1);
        QCOMPARE(selected_row(*t.window), -1);
        QCOMPARE(edit_of(*t.window)->text(), u"typed"_s); // no selection was taken away
        QCOMPARE(test::status_text(*t.window), u"半角スペースを全角に変換しました"_s);
    }

    void convert_spaces_is_undone_as_one_step()
    {
        auto t = test::make_window();
        load(t, {u"a b"_s, u"c d"_s, u"e"_s});
        test::set_current_row(*t.window, 0);
        t.window->delete_line();
        // Row 1 is "e", a line the conversion does not change. Undo therefore has to select the
        // row that was current at the time, not the first line that changed.
        test::set_current_row(*t.window, 1);
        t.window->convert_spaces();
        CHECK_LINES(*t.window, (QStringList{u"c\u3000d"_s, u"e"_s}));
        t.window->undo();
        CHECK_LINES(*t.window, (QStringList{u"c d"_s, u"e"_s}));
        CHECK_SELECTION(*t.window, 1, 1, u"e"_s);
        QCOMPARE(test::status_text(*t.window), u"元に戻しました: スペース変換"_s);
        t.window->undo();
        CHECK_LINES(*t.window, (QStringList{u"a b"_s, u"c d"_s, u"e"_s}));
        CHECK_SELECTION(*t.window, 0, 0, u"a b"_s);
    }

    // ---- the follow-OFF rule -------------------------------------------

    void follow_switched_off_by_commands_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("follow_after");
        QTest::addColumn<QString>("message");
        QTest::newRow("on_apply_edit") << u"on_apply_edit"_s << true << u"自動追従を ON にしました"_s;
        QTest::newRow("insert_line") << u"insert_line"_s << false << u"新規行を挿入しました"_s;
        QTest::newRow("delete_line") << u"delete_line"_s << false
                                     << u"行を削除しました (%1+Zで戻せます)"_s.arg(CTRL_CMD_STRING);
        QTest::newRow("undo") << u"undo"_s << false << u"元に戻しました: 行の削除"_s;
        QTest::newRow("redo") << u"redo"_s << false << u"やり直しました: 行の削除"_s;
        QTest::newRow("import_clipboard") << u"import_clipboard"_s << false
                                          << u"クリップボードから歌詞を取り込みました"_s;
        QTest::newRow("clear_all_lines") << u"clear_all_lines"_s << false << u"すべての歌詞行を削除しました"_s;
        QTest::newRow("convert_spaces") << u"convert_spaces"_s << false << u"半角スペースを全角に変換しました"_s;
    }
    void follow_switched_off_by_commands()
    {
        QFETCH(QString, command);
        QFETCH(bool, follow_after);
        QFETCH(QString, message);
        auto t = test::make_window();
        MainWindow &w = *t.window;
        load(t, {u"a b"_s, u"c"_s, u"d"_s, u"e"_s, u"f"_s});
        // Deleting row 4 while row 0 is selected later means that undo must move the selection to
        // the restored "f", and that move is what switches the follow off.
        test::set_current_row(w, 4);
        w.delete_line(); // a step to undo: (4, "f")
        // Redo needs a step that has been undone, so the deletion is taken back first. The follow
        // is still OFF at this point.
        if (command == u"redo"_s) {
            w.undo();
            QVERIFY(!w.song_session().follows());
        }
        // The row is selected before the follow goes ON, so that this selection change cannot be
        // what switches it off.
        test::set_current_row(w, 0);
        w.toggle_auto_follow();
        QVERIFY(w.song_session().follows());
        QCOMPARE(selected_row(w), 0);

        // These inputs are prepared for every command, though each uses only its own: the text for
        // on_apply_edit, the clipboard for the import, the Yes for the import and clear_all_lines.
        edit_of(w)->setText(u"edited"_s);
        QGuiApplication::clipboard()->setText(u"p\nq"_s);
        t.dialogs->yes_no_answers.enqueue(true);
        // A new data row needs a branch here as well. With an unknown name nothing runs, and the
        // message of the toggle stays in the status bar.
        if (command == u"on_apply_edit"_s)
            w.on_apply_edit();
        else if (command == u"insert_line"_s)
            w.insert_line();
        else if (command == u"delete_line"_s)
            w.delete_line();
        else if (command == u"undo"_s)
            w.undo();
        else if (command == u"redo"_s)
            w.redo();
        else if (command == u"import_clipboard"_s)
            w.import_clipboard();
        else if (command == u"clear_all_lines"_s)
            w.clear_all_lines();
        else if (command == u"convert_spaces"_s)
            w.convert_spaces();

        // The session, the stored setting and the label must all tell the same state, as a change
        // that reached only one of them would come back wrong at the next start or mislead the
        // user.
        QCOMPARE(w.song_session().follows(), follow_after);
        QCOMPARE(store().value(u"auto_follow_lyrics"_s).toString(), follow_after ? u"true"_s : u"false"_s);
        QCOMPARE(w.findChild<QLabel *>(u"follow_status_label"_s)->text(),
                 follow_after ? u"【自動追従: ON】"_s : u"【自動追従: OFF】"_s);
        QCOMPARE(test::status_text(w), message);
        QCOMPARE(w.lyric_lines(), list_rows(w));
    }
};

// Supplies main() with the application object that widgets and the clipboard need. The moc file is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestEditingCommands)
#include "test_editing_commands.moc"

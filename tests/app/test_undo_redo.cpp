// Undo and redo in the window: every command is one step, the keys reach the
// document unless a text field has the focus, the changed row is selected
// afterwards, and the title shows whether the document was changed.

#include "app/main_window.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/shown_widget.h"
#include "tests/support/test_support.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListView>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QWindow>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace tavrinel;
using tavrinel::test::child;
using tavrinel::test::list_rows;
using tavrinel::test::selected_row;

namespace {

// Row 0 has a stamp and a blank, which gives the space conversion something to change. Row 1, the
// one prepare() selects, has no stamp, and row 2 is where the selection goes after a stamp.
const QStringList START{u"[00:01.00]a b"_s, u"b"_s, u"c"_s};

// The lines and the metadata field that a step may change, as one value.
QStringList snapshot(MainWindow &window)
{
    // For START with an empty title this gives the three lines and "ti=". Without the last entry
    // the metadata edit, which touches no line, would look like no change.
    return window.lyric_lines() + QStringList{u"ti=%1"_s.arg(child<QLineEdit>(window, "ti")->text())};
}

} // namespace

// Each test makes a new window and calls prepare(), then changes the document and goes back and
// forth through its history. Lines, selection, edit field, status text and title mark are compared
// on the way. The temporary folder is shared, and start.lrc is written anew each time.
class TestUndoRedo : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_song; // stamps need one

    // A shown, active window holding START, opened from a file (a clean state)
    // with row 1 selected.
    [[nodiscard]] bool prepare(test::WindowUnderTest &t)
    {
        const QString path = m_dir.filePath(u"start.lrc"_s);
        if (!test::write_all(path, START.join(u'\n').toUtf8()))
            return false;
        // Comes before the key presses of the tests, since shortcuts and focus work only in an
        // active window.
        if (!test::show_active(*t.window))
            return false;
        // Opening a file is itself a step that can be undone. It lies beneath the step under test,
        // so one undo too many would leave START.
        t.dialogs->file_answers.enqueue(path);
        t.window->open_lyrics();
        test::set_current_row(*t.window, 1);
        // Also fails if merely selecting a row has marked the document as modified.
        return t.window->lyric_lines() == START && !t.window->isWindowModified();
    }

private slots:
    void initTestCase()
    {
        test::use_private_settings();
        QVERIFY(m_dir.isValid());
        m_song = m_dir.filePath(u"song.wav"_s);
        test::make_tone(m_song, 5.0, 8000);
    }

    void every_command_is_one_step_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("name");
        // Steps that replace or empty the whole list select row 0 when undone. Those that touch
        // one row, or leave the selection where it was, give row 1.
        QTest::addColumn<int>("selected_after_undo");
        QTest::newRow("stamp") << u"stamp"_s << u"タイムスタンプ"_s << 1;
        QTest::newRow("interlude stamp") << u"interlude"_s << u"間奏タイムスタンプ"_s << 1;
        QTest::newRow("apply") << u"apply"_s << u"行の編集"_s << 1;
        QTest::newRow("insert") << u"insert"_s << u"行の挿入"_s << 1;
        QTest::newRow("delete") << u"delete"_s << u"行の削除"_s << 1;
        QTest::newRow("clear all") << u"clear"_s << u"全行の削除"_s << 0;
        QTest::newRow("clipboard import") << u"import"_s << u"クリップボード取込"_s << 0;
        QTest::newRow("open another file") << u"open"_s << u"歌詞ファイルを開く"_s << 0;
        QTest::newRow("space conversion") << u"convert"_s << u"スペース変換"_s << 1;
        QTest::newRow("metadata edit") << u"metadata"_s << u"メタ情報の編集"_s << 1;
    }
    void every_command_is_one_step()
    {
        QFETCH(QString, command);
        QFETCH(QString, name);
        QFETCH(int, selected_after_undo);
        auto t = test::make_window();
        // The song is opened before prepare(), which must come last to leave the clean state with
        // row 1 selected.
        if (command == u"stamp"_s || command == u"interlude"_s)
            QVERIFY(test::open_song(t.dialogs, *t.window, m_song));
        QVERIFY(prepare(t));
        MainWindow &w = *t.window;
        const QStringList before = snapshot(w);

        const QString other = m_dir.filePath(u"other.lrc"_s);
        // The file brings a title besides its lines, so undoing the open has to restore the
        // metadata field as well.
        QVERIFY(test::write_all(other, "[ti:Other]\nx\ny\n"));
        QGuiApplication::clipboard()->setText(u"p\nq"_s);
        // Waiting for whichever command asks for confirmation; the others leave it unused.
        t.dialogs->yes_no_answers.enqueue(true);
        if (command == u"stamp"_s) {
            w.stamp_time();
        } else if (command == u"interlude"_s) {
            w.stamp_blank();
        } else if (command == u"apply"_s) {
            child<QLineEdit>(w, "edit_line")->setText(u"edited"_s);
            w.on_apply_edit();
        } else if (command == u"insert"_s) {
            w.insert_line();
        } else if (command == u"delete"_s) {
            w.delete_line();
        } else if (command == u"clear"_s) {
            w.clear_all_lines();
        } else if (command == u"import"_s) {
            w.import_clipboard();
        } else if (command == u"open"_s) {
            t.dialogs->file_answers.enqueue(other);
            w.open_lyrics();
        } else if (command == u"convert"_s) {
            w.convert_spaces();
        } else {
            QLineEdit *title = child<QLineEdit>(w, "ti");
            // Typed through key events, because setText() would not count as editing by the user.
            // The focus may arrive late, so it is waited for before the first key.
            title->setFocus();
            QTRY_VERIFY(title->hasFocus());
            QTest::keyClicks(title, u"Song"_s);
            child<QLineEdit>(w, "edit_line")->setFocus(); // editing finishes as the focus leaves
            QTRY_VERIFY(!title->hasFocus());
            // The focus must leave the text fields altogether, or the Undo keys below would go to
            // edit_line and not to the document.
            w.setFocus();
        }
        const QStringList after = snapshot(w);
        // Without a real change the comparisons after undo would hold for a command that did
        // nothing.
        QVERIFY(after != before);
        // Opening a file is a saved state of its own; every other change modifies.
        QCOMPARE(w.isWindowModified(), command != u"open"_s);

        QTest::keySequence(&w, QKeySequence::Undo);
        QCOMPARE(snapshot(w), before);
        QCOMPARE(list_rows(w), START);
        QCOMPARE(test::status_text(w), u"元に戻しました: %1"_s.arg(name));
        QCOMPARE(selected_row(w), selected_after_undo);
        QCOMPARE(child<QLineEdit>(w, "edit_line")->text(), START.at(selected_after_undo));
        // The reverse of the check before undo: the other commands return to the state of the
        // opened file, while undoing an open leaves the file just loaded and so counts as a
        // change.
        QCOMPARE(w.isWindowModified(), command == u"open"_s);

        // A platform can have several key sequences for redo. Each is tried, and the undo at the
        // end of the round gives the next one something to redo.
        for (const QKeySequence &redo_keys : QKeySequence::keyBindings(QKeySequence::Redo)) {
            QTest::keySequence(&w, redo_keys);
            QCOMPARE(snapshot(w), after);
            QCOMPARE(test::status_text(w), u"やり直しました: %1"_s.arg(name));
            QTest::keySequence(&w, QKeySequence::Undo);
            QCOMPARE(snapshot(w), before);
        }
    }

    // Redo selects what the change selected when it was made, so the next
    // Return goes on where the person was: after a stamp, the next line.
    void redo_selects_what_the_change_selected_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("selected_after_redo");
        QTest::addColumn<QStringList>("after_next_return");
        // The song is never played, so each new stamp is 00:00.00. These are the lines after one
        // more Return, which shows where work goes on.
        QTest::newRow("stamp") << u"stamp"_s << 2
                               << QStringList{u"[00:01.00]a b"_s, u"[00:00.00]b"_s, u"[00:00.00]c"_s};
        // The interlude puts a stamped empty row before "b", which moves to row 2 and stays the
        // line to stamp next.
        QTest::newRow("interlude stamp") << u"interlude"_s << 2
                                         << QStringList{u"[00:01.00]a b"_s, u"[00:00.00]"_s, u"[00:00.00]b"_s, u"c"_s};
        QTest::newRow("last word of a line") << u"word end"_s << 2
                                             << QStringList{u"[00:01.00]a b"_s, u"[00:00.00]<00:00.00>b<00:00.00>"_s,
                                                            u"[00:00.00]c"_s};
    }
    void redo_selects_what_the_change_selected()
    {
        QFETCH(QString, command);
        QFETCH(int, selected_after_redo);
        QFETCH(QStringList, after_next_return);
        auto t = test::make_window();
        QVERIFY(test::open_song(t.dialogs, *t.window, m_song));
        QVERIFY(prepare(t));
        MainWindow &w = *t.window;
        if (command == u"stamp"_s) {
            QTest::keyClick(&w, Qt::Key_Return);
        } else if (command == u"interlude"_s) {
            QTest::keyClick(&w, Qt::Key_Return, Qt::ShiftModifier);
        } else {
            w.toggle_word_mode();
            QTest::keyClick(&w, Qt::Key_Return); // the only word
            // The second Return has to close the word in the same line, so row 1 is selected again
            // first.
            test::set_current_row(w, 1);
            QTest::keyClick(&w, Qt::Key_Return); // its end
            // Back to stamping whole lines, so that the last Return of the test gives "c" a line
            // stamp only.
            w.toggle_word_mode();
        }
        const int selected_after = selected_row(w);
        QCOMPARE(selected_after, selected_after_redo);
        const QStringList changed = w.lyric_lines();

        w.undo();
        // Undo goes to the line that was changed, redo to the line that was selected after the
        // change; for a stamp these are rows 1 and 2.
        QCOMPARE(selected_row(w), 1); // the changed line
        w.redo();
        QCOMPARE(w.lyric_lines(), changed);
        QCOMPARE(selected_row(w), selected_after_redo);
        QCOMPARE(child<QLineEdit>(w, "edit_line")->text(), changed.at(selected_after_redo));

        QTest::keyClick(&w, Qt::Key_Return);
        QCOMPARE(w.lyric_lines(), after_next_return);
    }

    void a_text_field_keeps_its_own_undo()
    {
        auto t = test::make_window();
        QVERIFY(prepare(t));
        MainWindow &w = *t.window;
        w.delete_line();
        const QStringList deleted = w.lyric_lines();
        auto *edit = child<QLineEdit>(w, "edit_line");
        edit->setFocus();
        QTRY_VERIFY(edit->hasFocus());
        QTest::keyClick(edit, Qt::Key_End);
        QTest::keyClicks(edit, u"xyz"_s);
        // Deleting row 1 has moved the selection to "c", which the field now shows. The End key
        // put the cursor behind it, so the typed text is appended.
        QCOMPARE(edit->text(), u"cxyz"_s);

        QTest::keySequence(edit, QKeySequence::Undo);
        // The field takes back the three typed letters as one step, and the document must not
        // react to the same keys.
        QCOMPARE(edit->text(), u"c"_s);
        QCOMPARE(w.lyric_lines(), deleted); // the document's step is still there
        QTest::keySequence(edit, QKeySequence::Redo);
        QCOMPARE(edit->text(), u"cxyz"_s);

        // With the focus elsewhere the keys reach the document again.
        QTest::mouseClick(child<QWidget>(w, "time_label"), Qt::LeftButton);
        QVERIFY(!edit->hasFocus());
        QTest::keySequence(&w, QKeySequence::Undo);
        // One undo brings back the deleted row, so the undo and redo in the field have not used up
        // or added a step of the document.
        QCOMPARE(w.lyric_lines(), START);
    }

    void undo_scrolls_the_changed_row_into_view()
    {
        auto t = test::make_window();
        // Far too low for 400 rows, so row 350 cannot be in view while the list is at its top.
        t.window->resize(1200, 760);
        QVERIFY(prepare(t));
        MainWindow &w = *t.window;
        QStringList many;
        for (int i = 0; i < 400; ++i)
            many.append(u"line %1"_s.arg(i));
        QGuiApplication::clipboard()->setText(many.join(u'\n'));
        t.dialogs->yes_no_answers.enqueue(true);
        w.import_clipboard();
        test::set_current_row(w, 350);
        child<QLineEdit>(w, "edit_line")->setText(u"edited"_s);
        w.on_apply_edit();
        // Selection and scroll position are both moved away from row 350; otherwise the row would
        // already be visible and undo would have nothing to show.
        test::set_current_row(w, 0);
        test::list_view(w)->scrollToTop();

        w.undo();
        QCOMPARE(selected_row(w), 350);
        const QRect shown = test::row_rect(w, 350);
        QVERIFY(test::list_view(w)->viewport()->rect().contains(shown));
        QCOMPARE(child<QLineEdit>(w, "edit_line")->text(), u"line 350"_s);
    }

    void title_marks_a_modified_document()
    {
        auto t = test::make_window();
        QVERIFY(prepare(t));
        MainWindow &w = *t.window;
        // What the window system shows: the placeholder becomes "*" or nothing.
        QCOMPARE(w.windowHandle()->title(), u"Tavrinel(Quenby4417)"_s);
        w.insert_line();
        QCOMPARE(w.windowHandle()->title(), u"Tavrinel(Quenby4417)*"_s);
        // Copying counts as saving, so the state with the inserted line becomes the clean one.
        w.copy_to_clipboard(); // the LRC layout, as saved
        QCOMPARE(w.windowHandle()->title(), u"Tavrinel(Quenby4417)"_s);
        // The lines are those of the opened file again, yet the title shows a change, because the
        // clean state is now one step ahead. Redo returns to it and the mark goes.
        w.undo();
        QCOMPARE(w.windowHandle()->title(), u"Tavrinel(Quenby4417)*"_s);
        w.redo();
        QCOMPARE(w.windowHandle()->title(), u"Tavrinel(Quenby4417)"_s);
    }
};

QTEST_MAIN(TestUndoRedo)
#include "test_undo_redo.moc"

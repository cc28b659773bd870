// The translation and the romanisation of a line in the window: each typed
// into its own field beside the lyric edit field, or pasted from the
// clipboard line by line, each change one undo step that touches neither
// the other layer nor the lines.

#include "app/command_table.h"
#include "app/main_window.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/test_support.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace tavrinel;

// Drives a whole main window over a small lyric file and checks the text layers through the
// document, the edit fields, the status text and the undo history. A helper writes the file,
// queues its path as the answer to the file dialog and opens it, so each test row starts from a
// fresh window with the same four lines. Both layer kinds run through the same tests, and the
// other kind must stay empty each time. LayerKind is declared as a metatype so that it can serve
// as a test-data column.
Q_DECLARE_METATYPE(tavrinel::LayerKind)

namespace {

// The lines cover a plain stamped line, one with word tags, one with a stamp but no text, and
// another plain one. The third, at index 2, is the line a paste has to pass over.
const QStringList LINES = {u"[00:01.00]こんにちは"_s, u"[00:02.00]<00:02.00>世界<00:02.50>"_s, u"[00:03.00]"_s,
                           u"[00:04.00]みんなで"_s};

// A line without the layer and a line whose layer is empty both read as an empty string, so the
// expected lists need no third state.
QString layer_text(MainWindow &window, int row, LayerKind kind)
{
    const TextLayer *layer = window.lyrics_document().voice(row).layer(kind);
    return layer ? layer->text : QString();
}

QStringList layer_texts(MainWindow &window, LayerKind kind)
{
    QStringList texts;
    for (int row = 0; row < window.lyrics_document().line_count(); ++row)
        texts.append(layer_text(window, row, kind));
    return texts;
}

LayerKind other(LayerKind kind)
{
    return kind == LayerKind::translation ? LayerKind::roman : LayerKind::translation;
}

// The fields are found by object name, and findChild gives null if the window has no such child.
QLineEdit *field_of(MainWindow &window, LayerKind kind)
{
    return window.findChild<QLineEdit *>(kind == LayerKind::translation ? u"translation_line"_s : u"reading_line"_s);
}

} // namespace

class TestLayerFields : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;

    [[nodiscard]] test::WindowUnderTest window_with_lines()
    {
        const QString path = dir.filePath(u"song.lrc"_s);
        // QVERIFY cannot be used here, since on failure it returns without a value and this method
        // has to return a window; qFatal stops the run instead.
        if (!test::write_all(path, LINES.join(u'\n').toUtf8()))
            qFatal("cannot write the lyrics");
        test::WindowUnderTest t = test::make_window();
        // The answer must be in the queue before open_lyrics asks for a file.
        t.dialogs->file_answers.enqueue(path);
        t.window->open_lyrics();
        return t;
    }

private slots:
    void initTestCase() { QVERIFY(dir.isValid()); }

    void the_clipboard_fills_the_layer_line_by_line_data()
    {
        QTest::addColumn<LayerKind>("kind");
        QTest::addColumn<int>("selected");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("status");
        for (const LayerKind kind : {LayerKind::translation, LayerKind::roman}) {
            const bool roman = kind == LayerKind::roman;
            const char *name = roman ? "reading" : "translation";
            // Three pasted lines meet four lyric lines: index 2 has no text and uses none of them
            // up, so "minna de" lands at index 3 and the status counts 3.
            QTest::addRow("%s: one a line, the empty line passed over", name)
                << kind << 0 << u"konnichiwa\nsekai\nminna de"_s
                << QStringList{u"konnichiwa"_s, u"sekai"_s, QString(), u"minna de"_s}
                << (roman ? u"3 行に読みを貼り付けました"_s : u"3 行に翻訳を貼り付けました"_s);
            // Blank here includes the line of two spaces. Only two lines remain, so index 3 gets
            // nothing.
            QTest::addRow("%s: blank pasted lines skipped", name)
                << kind << 0 << u"\nkonnichiwa\n\n  \nsekai\n"_s
                << QStringList{u"konnichiwa"_s, u"sekai"_s, QString(), QString()}
                << (roman ? u"2 行に読みを貼り付けました"_s : u"2 行に翻訳を貼り付けました"_s);
            // Pasted lines that repeat the lyric are left out, so six lines yield three. The
            // second lyric matches although the document holds it with word tags around it.
            QTest::addRow("%s: alternating with the lyrics", name)
                << kind << 0 << u"こんにちは\nkonnichiwa\n世界\nsekai\nみんなで\nminna de"_s
                << QStringList{u"konnichiwa"_s, u"sekai"_s, QString(), u"minna de"_s}
                << (roman ? u"3 行に読みを貼り付けました"_s : u"3 行に翻訳を貼り付けました"_s);
            // Starting at index 1, "sekai" goes there, index 2 is passed over and "minna de" goes
            // to 3. "left over" finds no line any more and is dropped, so the status counts 2.
            QTest::addRow("%s: from the selected line on", name)
                << kind << 1 << u"sekai\nminna de\nleft over"_s
                << QStringList{QString(), u"sekai"_s, QString(), u"minna de"_s}
                << (roman ? u"2 行に読みを貼り付けました"_s : u"2 行に翻訳を貼り付けました"_s);
            QTest::addRow("%s: nothing to paste", name)
                << kind << 0 << u"\n \n"_s << QStringList{QString(), QString(), QString(), QString()}
                << (roman ? u"貼り付ける読みがありません"_s : u"貼り付ける翻訳がありません"_s);
        }
    }

    void the_clipboard_fills_the_layer_line_by_line()
    {
        QFETCH(LayerKind, kind);
        QFETCH(int, selected);
        QFETCH(QString, pasted);
        QFETCH(QStringList, expected);
        QFETCH(QString, status);
        test::WindowUnderTest t = window_with_lines();
        MainWindow &w = *t.window;
        // Confirms that the file was read unchanged, so that the same check after the paste means
        // something.
        QCOMPARE(w.lyrics_document().lines(), LINES);
        // The paste starts at the selected row, so the selection has to be set before the command
        // runs.
        test::set_current_row(w, selected);
        QApplication::clipboard()->setText(pasted);
        w.run_command(kind == LayerKind::translation ? CommandId::paste_translation : CommandId::paste_roman);
        QCOMPARE(layer_texts(w, kind), expected);
        QCOMPARE(test::status_text(w), status);
        QCOMPARE(layer_texts(w, other(kind)), QStringList(LINES.size(), QString()));
        QCOMPARE(w.lyrics_document().lines(), LINES);
        // The selected line's field shows what was pasted into it.
        QCOMPARE(field_of(w, kind)->text(), expected.at(selected));
        // One undo step takes the whole paste back.
        if (expected != QStringList(LINES.size(), QString())) {
            // The row with nothing to paste skips this block, as it has no step to undo. The check
            // after the block then covers both cases: undone, or never changed.
            QVERIFY(w.lyrics_document().is_modified());
            w.undo();
            QCOMPARE(layer_texts(w, kind), QStringList(LINES.size(), QString()));
            QCOMPARE(field_of(w, kind)->text(), QString());
        }
        QVERIFY(!w.lyrics_document().is_modified());
    }

    void the_field_edits_the_selected_line_data()
    {
        QTest::addColumn<LayerKind>("kind");
        QTest::newRow("translation") << LayerKind::translation;
        QTest::newRow("reading") << LayerKind::roman;
    }

    void the_field_edits_the_selected_line()
    {
        QFETCH(LayerKind, kind);
        test::WindowUnderTest t = window_with_lines();
        MainWindow &w = *t.window;
        // The field can take the keyboard focus only in a window that is really on screen, hence
        // the wait.
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QLineEdit *field = field_of(w, kind);
        QVERIFY(field);
        QVERIFY(field->placeholderText() == (kind == LayerKind::roman ? u"読み（Enter で反映）"_s : u"翻訳（Enter で反映）"_s));
        test::set_current_row(w, 1);
        QVERIFY(field->isEnabled());
        field->setFocus();
        QTRY_VERIFY(field->hasFocus());
        QTest::keyClicks(field, u"sekai"_s);
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(layer_texts(w, kind), (QStringList{QString(), u"sekai"_s, QString(), QString()}));
        QCOMPARE(layer_texts(w, other(kind)), QStringList(LINES.size(), QString()));
        QCOMPARE(w.lyrics_document().lines(), LINES); // Return applied the field, it stamped nothing
        // Another line shows its own (none), and the first again its text.
        test::set_current_row(w, 3);
        QCOMPARE(field->text(), QString());
        QCOMPARE(field_of(w, other(kind))->text(), QString());
        test::set_current_row(w, 1);
        QCOMPARE(field->text(), u"sekai"_s);
        // A second edit is a second undo step.
        field->setFocus();
        QTRY_VERIFY(field->hasFocus());
        // Without the selection the typed text would be added to "sekai" instead of replacing it.
        field->selectAll();
        QTest::keyClicks(field, u"se kai"_s);
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(layer_text(w, 1, kind), u"se kai"_s);
        w.undo();
        QCOMPARE(layer_text(w, 1, kind), u"sekai"_s);
        QCOMPARE(field->text(), u"sekai"_s);
        // The first undo went back to "sekai", not to nothing; this one removes the first edit and
        // leaves the document unmodified.
        w.undo();
        QCOMPARE(layer_text(w, 1, kind), QString());
        QVERIFY(!w.lyrics_document().is_modified());
        // Without a selected line the field cannot be typed in.
        test::set_current_row(w, -1);
        QVERIFY(!field->isEnabled());
    }
};

// Written out in place of QTEST_MAIN so that the private settings are in force before the
// application object and any window exist. The result of qExec becomes the exit code, which is
// non-zero when a test fails.
int main(int argc, char **argv)
{
    test::use_private_settings();
    QApplication app(argc, argv);
    TestLayerFields test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_layer_fields.moc"

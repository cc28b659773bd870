// Word mode's controller without a window: its labels, the chosen word, and
// the edit field's word commands on the selected line, which keep the cursor
// where the person was typing and say what they did or why they did nothing.

#include "app/lyrics_list_words.h"
#include "lyrics/lyrics_document.h"
#include "tests/support/signal_texts.h"
#include "timing/word_mode_controller.h"
#include "waveform/detail_waveform_widget.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace tavrinel;

namespace {

// The controller and the widgets it shows in, with the document's lines.
struct Fixture {
    // Members are built in this order and destroyed in reverse, so the controller, declared last,
    // goes first, while the document, list, detail view and edit field it was given still exist.
    LyricsDocument document;
    QListView list;
    std::unique_ptr<LyricsListWords> list_words;
    DetailWaveformWidget detail_view;
    QLineEdit edit_line;
    QStatusBar bar;
    std::unique_ptr<WordModeController> controller;

    explicit Fixture(const QStringList &lines)
    {
        list.setModel(&document);
        list_words = std::make_unique<LyricsListWords>(&list, document);
        controller = std::make_unique<WordModeController>(document, &list, list_words->delegate(), &detail_view,
                                                          &edit_line);
        // label() searches the bar's children, so it can find the labels only after this call.
        controller->add_labels_to(&bar);
        // The lines are loaded before the connection below is made, so loading does not fill
        // edit_line through it; a test that needs text there sets it itself.
        document.replace_lines(lines, u"open"_s);
        // As the window does: the field shows the line after each change of it.
        QObject::connect(&document, &QAbstractItemModel::dataChanged, &edit_line,
                         [this] { edit_line.setText(document.lines().value(0)); });
    }
    // Runs before the members are destroyed, so the list lets go of the document while both are
    // still whole.
    ~Fixture() { list.setModel(nullptr); }
    // Null when the bar holds no label of that name, so a test checks the pointer before it reads
    // the text.
    [[nodiscard]] QLabel *label(const char *name) const { return bar.findChild<QLabel *>(QLatin1StringView(name)); }
};

} // namespace

using tavrinel::test::texts;

class TestWordModeController : public QObject
{
    Q_OBJECT

private slots:
    void labels_follow_the_mode()
    {
        // One of the three words has a time tag and none is chosen, so the 1 / 3 expected below
        // counts stamped words, not the position of a choice.
        Fixture f({u"[00:01.00]<00:01.00>one |two |three"_s});
        QSignalSpy said(f.controller.get(), &WordModeController::status_message);
        f.controller->show_mode(0);
        QVERIFY(f.label("word_mode_label"));
        QVERIFY(f.label("word_count_label"));
        QCOMPARE(f.label("word_mode_label")->text(), u"【ワード: OFF】"_s);
        // isHidden() is asked because the bar is never shown: isVisible() would be false here
        // whatever the controller did.
        QVERIFY(f.label("word_count_label")->isHidden());
        // show_mode() sets the labels silently; the two messages expected at the end come from the
        // two toggle() calls.
        QCOMPARE(said.count(), 0);

        f.controller->toggle(0);
        QVERIFY(f.controller->state().is_on());
        QCOMPARE(f.label("word_mode_label")->text(), u"【ワード: ON】"_s);
        QVERIFY(!f.label("word_count_label")->isHidden());
        QCOMPARE(f.label("word_count_label")->text(), u"ワード 1 / 3"_s);
        // No line selected: no count.
        f.controller->show_line(-1);
        QVERIFY(f.label("word_count_label")->isHidden());

        f.controller->toggle(0);
        QCOMPARE(f.label("word_mode_label")->text(), u"【ワード: OFF】"_s);
        QVERIFY(f.label("word_count_label")->isHidden());
        QCOMPARE(texts(said), (QStringList{u"ワード単位のタイムスタンプを ON にしました"_s,
                                           u"ワード単位のタイムスタンプを OFF にしました"_s}));
    }

    void chosen_word_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QList<int>>("steps"); // 0 clears the choice
        QTest::addColumn<int>("chosen");
        QTest::addColumn<QStringList>("messages");

        QTest::newRow("from no choice, forward is the first word")
            << u"one |two |three"_s << QList<int>{1} << 0 << QStringList{u"ワード 1 / 3 を選択"_s};
        // The choice is an index from 0 and the message counts from 1, so index 2 is announced as
        // 3 / 3.
        QTest::newRow("from no choice, back is the last word")
            << u"one |two |three"_s << QList<int>{-1} << 2 << QStringList{u"ワード 3 / 3 を選択"_s};
        // The choice goes 0, 1, 1: the third step cannot move it, yet the word is announced again.
        QTest::newRow("held at the line's end")
            << u"one |two"_s << QList<int>{1, 1, 1} << 1
            << QStringList{u"ワード 1 / 2 を選択"_s, u"ワード 2 / 2 を選択"_s, u"ワード 2 / 2 を選択"_s};
        // Three steps give two messages, because the second 0 finds nothing left to clear.
        QTest::newRow("a clearing says so once")
            << u"one |two"_s << QList<int>{1, 0, 0} << -1
            << QStringList{u"ワード 1 / 2 を選択"_s, u"ワードの選択を解除しました"_s};
        QTest::newRow("an empty line has no words")
            << QString() << QList<int>{1} << -1 << QStringList{u"選択行にワードがありません"_s};
    }
    void chosen_word()
    {
        QFETCH(QString, line);
        QFETCH(QList<int>, steps);
        QFETCH(int, chosen);
        QFETCH(QStringList, messages);

        Fixture f({line});
        QSignalSpy said(f.controller.get(), &WordModeController::status_message);
        for (const int step : std::as_const(steps)) {
            if (step == 0)
                f.controller->clear_chosen_word(0);
            else
                f.controller->select_word(0, step);
        }
        QCOMPARE(f.controller->state().chosen_word(), chosen);
        QCOMPARE(texts(said), messages);
    }

    void split_and_join_at_cursor_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("row");        // the selected row; -1 for none
        QTest::addColumn<QString>("field");  // the edit field's text; the line's when empty
        QTest::addColumn<int>("cursor");
        QTest::addColumn<bool>("join");
        QTest::addColumn<QString>("expected_line");
        QTest::addColumn<int>("expected_cursor");
        QTest::addColumn<QString>("message");

        // The tag takes 10 characters, so d is at 15 and e at 16. The new mark goes in at 16 and
        // pushes e to 17, and the cursor moves along with it.
        QTest::newRow("split inside a word: the cursor stays after the same letter")
            << u"<00:01.00>abc |def"_s << 0 << QString() << 16 << false << u"<00:01.00>abc |d|ef"_s << 17
            << u"ワードを分けました (ワード 3 個)"_s;
        // Position 15 lies between the mark at 14 and d, so a split there would leave a word
        // without letters.
        QTest::newRow("split beside a mark is refused")
            << u"<00:01.00>abc |def"_s << 0 << QString() << 15 << false << u"<00:01.00>abc |def"_s << 15
            << u"ここでは分けられません: ワードの文字の間にカーソルを置いてください"_s;
        // Position 17 is inside def, the second word. The mark that goes is at 19, behind the
        // cursor, so the cursor's number does not change.
        QTest::newRow("join at the cursor's word: the cursor stays after the same letter")
            << u"<00:01.00>abc |def |ghi"_s << 0 << QString() << 17 << true << u"<00:01.00>abc |def ghi"_s << 17
            << u"ワードを次のワードと結合しました (ワード 2 個)"_s;
        QTest::newRow("join of the last word is refused")
            << u"<00:01.00>abc |def"_s << 0 << QString() << 16 << true << u"<00:01.00>abc |def"_s << 16
            << u"結合する次のワードがありません"_s;
        QTest::newRow("no line selected")
            << u"abc |def"_s << -1 << u"abc |def"_s << 2 << false << u"abc |def"_s << 2 << u"行が選択されていません"_s;
        // Position 6 lies between d and x, inside a word of the field's text, so only the
        // difference from the document's line can be the reason for the refusal.
        QTest::newRow("an edit not applied yet is not split")
            << u"abc |def"_s << 0 << u"abc |dxef"_s << 6 << false << u"abc |def"_s << 6
            << u"編集欄の変更を先に反映してください"_s;
        // The cursor is in the first of two words, where a join would otherwise be possible.
        QTest::newRow("an edit not applied yet is not joined")
            << u"abc |def"_s << 0 << u"abx |def"_s << 1 << true << u"abc |def"_s << 1
            << u"編集欄の変更を先に反映してください"_s;
    }
    void split_and_join_at_cursor()
    {
        QFETCH(QString, line);
        QFETCH(int, row);
        QFETCH(QString, field);
        QFETCH(int, cursor);
        QFETCH(bool, join);
        QFETCH(QString, expected_line);
        QFETCH(int, expected_cursor);
        QFETCH(QString, message);

        Fixture f({line});
        QSignalSpy said(f.controller.get(), &WordModeController::status_message);
        // An empty field column stands for an unedited field, so a row cannot test a field that
        // was really emptied.
        f.edit_line.setText(field.isEmpty() ? line : field);
        // Set after the text, because setText() moves the cursor to the end.
        f.edit_line.setCursorPosition(cursor);
        if (join)
            f.controller->join_word_at_cursor(row);
        else
            f.controller->split_word_at_cursor(row);
        QCOMPARE(f.document.lines(), QStringList{expected_line});
        // After a change the Fixture's connection calls setText() again, which leaves the cursor
        // at the end (19 in the split row), so 17 is reached only if the controller puts the
        // cursor back afterwards.
        QCOMPARE(f.edit_line.cursorPosition(), expected_cursor);
        QCOMPARE(texts(said), QStringList{message});
    }
};

// The fixture's widgets need a QApplication, which this main creates.
QTEST_MAIN(TestWordModeController)
#include "test_word_mode_controller.moc"

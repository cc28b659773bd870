// Word mode's own rules, without a window: which word Alt+arrows choose, when
// the choice goes (another line, fewer words, Esc), and what the list, the
// detail view and the status bar are given of the selected line.

#include "timing/word_mode.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using namespace tavrinel;

// qsizetype is qint64 here, so one type serves the text box and the time box.
using Span = std::optional<std::pair<qint64, qint64>>;
// An empty Span means no box. The two numbers differ in meaning: a text box is a start and a
// length in characters, a time box a start and an end in milliseconds.
Q_DECLARE_METATYPE(Span)

class TestWordModeRules : public QObject
{
    Q_OBJECT

private slots:
    void choosing_data()
    {
        QTest::addColumn<int>("words");
        QTest::addColumn<QList<int>>("steps");
        QTest::addColumn<int>("chosen");
        QTest::newRow("right from none: the first word") << 3 << QList<int>{+1} << 0;
        QTest::newRow("left from none: the last word") << 3 << QList<int>{-1} << 2;
        QTest::newRow("right twice: the second") << 3 << QList<int>{+1, +1} << 1;
        // The choice goes 0, 1, 2, 2, 2: steps past the end neither wrap round nor clear it.
        QTest::newRow("held at the last word") << 3 << QList<int>{+1, +1, +1, +1, +1} << 2;
        // The first step back takes the last word, so the choice goes 2, 1, 0, 0.
        QTest::newRow("held at the first word") << 3 << QList<int>{-1, -1, -1, -1} << 0;
        QTest::newRow("back and forth") << 4 << QList<int>{+1, +1, +1, -1} << 1;
        // With no words choose() returns false and the choice stays -1, whichever way the step
        // goes.
        QTest::newRow("a line without words chooses none") << 0 << QList<int>{+1, -1} << -1;
    }
    void choosing()
    {
        QFETCH(int, words);
        QFETCH(QList<int>, steps);
        QFETCH(int, chosen);
        WordMode mode;
        // The row is the same in each call, so the steps add up. The result says whether a word is
        // chosen, not whether the choice moved: a step held at an end still returns true.
        for (const int step : steps)
            QCOMPARE(mode.choose(4, words, step), words > 0);
        QCOMPARE(mode.chosen_word(), chosen);
    }

    void the_choice_goes_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("words");
        QTest::addColumn<int>("chosen");
        // Word 2 of 4 chosen on row 5.
        QTest::newRow("the same line keeps it") << 5 << 4 << 2;
        QTest::newRow("another line drops it") << 6 << 4 << -1;
        QTest::newRow("no line selected drops it") << -1 << 0 << -1;
        // Index 2 no longer exists among two words, so the choice falls back to index 1 instead of
        // being dropped.
        QTest::newRow("the line lost words: the last one left") << 5 << 2 << 1;
        QTest::newRow("the line lost every word") << 5 << 0 << -1;
    }
    void the_choice_goes()
    {
        QFETCH(int, row);
        QFETCH(int, words);
        QFETCH(int, chosen);
        WordMode mode;
        // The first step takes index 0 and the next two lead to index 2, the choice the table's
        // rows start from.
        QVERIFY(mode.choose(5, 4, +1));
        QVERIFY(mode.choose(5, 4, +1));
        QVERIFY(mode.choose(5, 4, +1));
        mode.follow_selection(row, words);
        QCOMPARE(mode.chosen_word(), chosen);
    }

    void a_choice_dropped_by_another_line_stays_dropped_on_return()
    {
        WordMode mode;
        QVERIFY(mode.choose(5, 4, +1));
        // Moving to row 6 must forget the choice, not just hide it; otherwise the return to row 5
        // would bring index 0 back.
        mode.follow_selection(6, 4);
        mode.follow_selection(5, 4);
        QCOMPARE(mode.chosen_word(), -1);
    }

    void esc_clears_the_choice_and_says_whether_there_was_one()
    {
        WordMode mode;
        // False tells the caller that there was nothing to clear, so it can stay silent, as the
        // controller does on a second clearing.
        QVERIFY(!mode.clear_choice());
        QVERIFY(mode.choose(0, 3, -1));
        QVERIFY(mode.clear_choice());
        QCOMPARE(mode.chosen_word(), -1);
        QVERIFY(!mode.clear_choice());
        // The next Alt+arrow starts again from an end of the line.
        QVERIFY(mode.choose(0, 3, +1));
        // Had index 2 survived the clearing, the step forward would have been held there; 0 shows
        // that it was forgotten.
        QCOMPARE(mode.chosen_word(), 0);
    }

    void toggling_keeps_the_choice()
    {
        WordMode mode;
        QVERIFY(!mode.is_on());
        // Choosing works while the mode is off, and switching the mode on leaves the index alone.
        QVERIFY(mode.choose(0, 3, +1));
        mode.toggle();
        QVERIFY(mode.is_on());
        QCOMPARE(mode.chosen_word(), 0);
        mode.toggle();
        QVERIFY(!mode.is_on());
    }

    void what_is_shown_data()
    {
        QTest::addColumn<bool>("on");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QList<int>>("steps");
        QTest::addColumn<bool>("plan_shown");
        QTest::addColumn<qsizetype>("stamped");
        QTest::addColumn<qsizetype>("words");
        QTest::addColumn<Span>("text_box");
        QTest::addColumn<Span>("time_box");
        const QString timed = u"[00:01.00]<00:01.00>夜明け <00:02.00>の |歌"_s;
        const QString ended = u"[00:01.00]<00:01.00>a <00:02.00>b <00:03.50>"_s;
        // The words are counted even while the mode is off; only the plan and the count's display
        // depend on it.
        QTest::newRow("off: no plan, no count, no box") << false << u"a b c"_s << QList<int>{} << false << qsizetype{0}
                                                        << qsizetype{3} << Span() << Span();
        QTest::newRow("on: the plan and the count") << true << u"a b c"_s << QList<int>{} << true << qsizetype{0}
                                                    << qsizetype{3} << Span() << Span();
        // Being on is not enough: without words there is nothing to plan or count, so both stay
        // away.
        QTest::newRow("on, a line without words: nothing") << true << u""_s << QList<int>{} << false << qsizetype{0}
                                                            << qsizetype{0} << Span() << Span();
        // Two steps choose bb, which starts at 2 and is 2 long. It has no tag, so there is no time
        // box. The text box appears although the mode is off.
        QTest::newRow("an unstamped word: its text, no time")
            << false << u"a bb c"_s << QList<int>{+1, +1} << false << qsizetype{0} << qsizetype{3}
            << Span(std::pair(qsizetype{2}, qsizetype{2})) << Span();
        // Two tags of 10 characters put the word at 20. Its 3 characters end before the space at
        // 23, and the next tag ends its time at 2'000.
        QTest::newRow("a stamped word: to the next stamped word, its space left out")
            << true << timed << QList<int>{+1} << true << qsizetype{2} << qsizetype{3}
            << Span(std::pair(qsizetype{20}, qsizetype{3})) << Span(std::pair(qint64{1'000}, qint64{2'000}));
        // The second word follows a third tag (24 to 33) and so starts at 34. The word after it
        // has no time to end at, so the end is 2'000 + 300.
        QTest::newRow("the last stamped word before an unstamped one: 300 ms")
            << true << timed << QList<int>{+1, +1} << true << qsizetype{2} << qsizetype{3}
            << Span(std::pair(qsizetype{34}, qsizetype{1})) << Span(std::pair(qint64{2'000}, qint64{2'300}));
        // One step back from no choice takes the last word, b at 32. The closing tag gives its
        // end, 3'500, but counts neither as a word nor as a stamped one.
        QTest::newRow("the last word of an ended line: to its end tag")
            << false << ended << QList<int>{-1} << false << qsizetype{2} << qsizetype{2}
            << Span(std::pair(qsizetype{32}, qsizetype{1})) << Span(std::pair(qint64{2'000}, qint64{3'500}));
    }
    void what_is_shown()
    {
        QFETCH(bool, on);
        QFETCH(QString, line);
        QFETCH(QList<int>, steps);
        QFETCH(bool, plan_shown);
        QFETCH(qsizetype, stamped);
        QFETCH(qsizetype, words);
        QFETCH(Span, text_box);
        QFETCH(Span, time_box);
        WordMode mode;
        if (on)
            mode.toggle();
        // The same parts give choose() its number of words and view() its words, so the chosen
        // index fits the line.
        const LineSegments parts = segment_line(line);
        for (const int step : steps)
            QVERIFY(mode.choose(0, parts.segments.size(), step));
        const WordMode::LineView shown = mode.view(line, parts);
        QCOMPARE(shown.count_shown, plan_shown);
        // The expected plan comes from planned_marks() itself, so this checks that view() hands it
        // on or withholds it, not where the marks fall.
        QCOMPARE(shown.plan, plan_shown ? planned_marks(parts) : QList<qsizetype>());
        QCOMPARE(shown.stamped, stamped);
        QCOMPARE(shown.words, words);
        QCOMPARE(shown.text_box, text_box);
        QCOMPARE(shown.time_box, time_box);
    }
};

// WordMode needs no widgets, so this main starts without a GUI application.
QTEST_GUILESS_MAIN(TestWordModeRules)
#include "test_word_mode_rules.moc"

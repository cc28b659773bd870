// The lyrics document alone: every change, undone and redone, with the model
// checked by QAbstractItemModelTester throughout.

#include "lyrics/lyrics_document.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace tavrinel;

namespace {

// QString::split on an empty text gives a list holding one empty string, which would mean one
// blank line. The test for empty text is what lets "replace " stand for a change to no lines at
// all.
QStringList split_bars(const QString &text)
{
    return text.isEmpty() ? QStringList() : text.split(u'|');
}

// One change, named by its verb, written as "verb argument…": set ROW TEXT, nudge ROW TEXT,
// insert ROW A|B, remove ROW COUNT, replace A|B, open A|B TITLE, title TEXT,
// rewrite A|B (new texts, same count), retitle A|B TITLE (the same with metadata);
// the words of a line: split NAME (how lines split), wsplit ROW POS, wjoin ROW WORD,
// wnudge ROW WORD DELTA, wtime ROW WORD MS.
void apply(LyricsDocument &document, const QString &change)
{
    // U+0020 alone separates the arguments, so an ideographic space or a tab inside a text reaches
    // the document untouched, while a text with an ordinary space would be cut. Empty parts are
    // kept, so "replace " still has an empty second word.
    const QStringList words = change.split(u' ');
    const QString &verb = words.at(0);
    // QStringList::value gives an empty string for a missing argument instead of asserting, and
    // toInt() then reads it as 0, so a change with too few words still runs.
    const auto arg = [&](int i) { return words.value(i); };
    // The line and metadata verbs are also passed on as the name of the step, which
    // steps_say_what_changed_and_where reads back after an undo. The word verbs and split pass no
    // name.
    if (verb == u"set"_s)
        document.set_line(arg(1).toInt(), arg(2), verb);
    else if (verb == u"nudge"_s)
        document.set_line(arg(1).toInt(), arg(2), verb, LyricsDocument::Merge::LineNudge);
    else if (verb == u"insert"_s)
        document.insert_lines(arg(1).toInt(), split_bars(arg(2)), verb);
    else if (verb == u"remove"_s)
        document.remove_lines(arg(1).toInt(), arg(2).toInt(), verb);
    else if (verb == u"replace"_s)
        document.replace_lines(split_bars(arg(1)), verb);
    else if (verb == u"open"_s)
        document.replace_all(split_bars(arg(1)), LyricsMetadata{arg(2), {}, {}, {}, {}}, verb);
    else if (verb == u"rewrite"_s)
        document.rewrite_lines(split_bars(arg(1)), std::nullopt, verb);
    else if (verb == u"retitle"_s)
        document.rewrite_lines(split_bars(arg(1)), LyricsMetadata{arg(2), {}, {}, {}, {}}, verb);
    else if (verb == u"split"_s)
        document.set_word_split(word_split_from_name(arg(1)).value());
    else if (verb == u"wsplit"_s)
        document.split_word(arg(1).toInt(), arg(2).toInt());
    else if (verb == u"wjoin"_s)
        document.join_words(arg(1).toInt(), arg(2).toInt());
    else if (verb == u"wnudge"_s)
        document.nudge_word(arg(1).toInt(), arg(2).toInt(), arg(3).toLongLong());
    else if (verb == u"wtime"_s)
        document.set_word_time(arg(1).toInt(), arg(2).toInt(), arg(3).toLongLong());
    else if (verb == u"title"_s)
        document.set_metadata(LyricsMetadata{arg(1), {}, {}, {}, {}}, verb);
    else
        qFatal("unknown change %s", qPrintable(change));
}

} // namespace

// Every case builds a document of its own, so no history or saved state carries over from one to
// the next. The table cases drive the document through apply; the others call it directly where a
// signal, a save or a pointer has to be observed at a given moment.
class TestLyricsDocument : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives the lines to start from, the changes in order, the lines and title they must
    // lead to, and how many steps they may leave in the history. Where steps is 0 the document has
    // to end up just as it started.
    void changes_undo_and_redo_data()
    {
        QTest::addColumn<QStringList>("start");
        QTest::addColumn<QStringList>("changes");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("expected_title");
        // Counts steps left in the history, not changes applied: merged nudges count once, and
        // refused changes or a change of the word split count nothing.
        QTest::addColumn<int>("steps");

        const QStringList abc{u"a"_s, u"b"_s, u"c"_s};
        QTest::newRow("set one line") << abc << QStringList{u"set 1 B"_s} << QStringList{u"a"_s, u"B"_s, u"c"_s}
                                      << QString() << 1;
        // Both kinds of white space have to survive: the ideographic space after the tag and the
        // tab at the end.
        QTest::newRow("set keeps tags and white space exactly")
            << abc << QStringList{u"set 0 [00:01.00]\u3000a\t"_s}
            << QStringList{u"[00:01.00]\u3000a\t"_s, u"b"_s, u"c"_s} << QString() << 1;
        QTest::newRow("set to the same text records nothing") << abc << QStringList{u"set 1 b"_s} << abc << QString()
                                                              << 0;
        // Row numbers refer to the lines as the earlier changes left them: x a b c after the
        // first, x a y z b c after the second, so row 6 is one past the last line and appends.
        QTest::newRow("insert at the top, in the middle, at the end")
            << abc << QStringList{u"insert 0 x"_s, u"insert 2 y|z"_s, u"insert 6 w"_s}
            << QStringList{u"x"_s, u"a"_s, u"y"_s, u"z"_s, u"b"_s, u"c"_s, u"w"_s} << QString() << 3;
        QTest::newRow("insert into an empty document") << QStringList() << QStringList{u"insert 0 x"_s}
                                                       << QStringList{u"x"_s} << QString() << 1;
        QTest::newRow("remove one, then two") << abc << QStringList{u"remove 1 1"_s, u"remove 0 2"_s} << QStringList()
                                              << QString() << 2;
        // Row 2 exists but row 3 does not. The request is refused whole rather than cut down to
        // the one row that could go.
        QTest::newRow("remove past the end records nothing") << abc << QStringList{u"remove 2 2"_s} << abc
                                                             << QString() << 0;
        QTest::newRow("replace all, then edit the new lines")
            << abc << QStringList{u"replace p|q"_s, u"set 1 Q"_s, u"insert 0 o"_s}
            << QStringList{u"o"_s, u"p"_s, u"Q"_s} << QString() << 3;
        QTest::newRow("replace with nothing (clear all)") << abc << QStringList{u"replace "_s} << QStringList()
                                                          << QString() << 1;
        // The title step comes first so that undoing the open has a title, T1, to bring back along
        // with the old lines.
        QTest::newRow("open replaces lines and metadata") << abc << QStringList{u"title T1"_s, u"open x|y T2"_s}
                                                          << QStringList{u"x"_s, u"y"_s} << u"T2"_s << 2;
        // After the open the lines are m, n; the insert gives m, [00:02.00], n; the removal leaves
        // [00:02.00], n; the last change turns n into N. Undoing all six has to cross the open,
        // which swaps lines and metadata together.
        QTest::newRow("mixed history over an open")
            << abc
            << QStringList{u"set 0 [00:01.00]a"_s, u"open m|n T"_s, u"insert 1 [00:02.00]"_s, u"remove 0 1"_s,
                           u"title U"_s, u"set 1 N"_s}
            << QStringList{u"[00:02.00]"_s, u"N"_s} << u"U"_s << 6;
        // A single undo must go from b3 straight back to b, without passing through b2 or b1.
        QTest::newRow("nudges of one line merge into one step")
            << abc << QStringList{u"nudge 1 b1"_s, u"nudge 1 b2"_s, u"nudge 1 b3"_s}
            << QStringList{u"a"_s, u"b3"_s, u"c"_s} << QString() << 1;
        // b1 is one step; c1 and c2 share the second, since a nudge merges with the step before it
        // when both touch the same row.
        QTest::newRow("nudges of two lines stay two steps")
            << abc << QStringList{u"nudge 1 b1"_s, u"nudge 2 c1"_s, u"nudge 2 c2"_s}
            << QStringList{u"a"_s, u"b1"_s, u"c2"_s} << QString() << 2;
        // The plain set is now the latest step, so the second nudge has no nudge to join although
        // it is on the same row.
        QTest::newRow("an edit between nudges breaks the run")
            << abc << QStringList{u"nudge 1 b1"_s, u"set 1 B"_s, u"nudge 1 b2"_s}
            << QStringList{u"a"_s, u"b2"_s, u"c"_s} << QString() << 3;
        QTest::newRow("rewrite every line in place")
            << abc << QStringList{u"rewrite x|y|z"_s, u"set 1 Y"_s} << QStringList{u"x"_s, u"Y"_s, u"z"_s} << QString()
            << 2;
        // The document has three lines, and both two and four are refused: a rewrite works in
        // place and cannot add or drop rows.
        QTest::newRow("rewrite to another count records nothing")
            << abc << QStringList{u"rewrite x|y"_s, u"rewrite a|b|c|d"_s} << abc << QString() << 0;
        QTest::newRow("rewrite to the same lines records nothing") << abc << QStringList{u"rewrite a|b|c"_s} << abc
                                                                   << QString() << 0;
        QTest::newRow("rewrite lines and metadata as one step")
            << abc << QStringList{u"retitle x|y|z T"_s} << QStringList{u"x"_s, u"y"_s, u"z"_s} << u"T"_s << 1;
        // The lines are the same, but the title differs, and that alone is enough for a step.
        QTest::newRow("rewrite of the metadata alone") << abc << QStringList{u"retitle a|b|c T"_s} << abc << u"T"_s
                                                       << 1;
        // Three timed words at 1, 2 and 3 s with an end tag at 4 s. The word cases below reach
        // these limits from both sides.
        const QStringList stamped{u"[00:01.00]<00:01.00>君<00:02.00>の<00:03.00>声<00:04.00>"_s};
        // Position 5 falls between 探 and し. The line had no marks, so the planned phrase breaks
        // are written out together with the new one. Choosing the split is not a step, hence 1.
        QTest::newRow("split at the cursor adds to the planned phrases")
            << QStringList{u"君の声を探していた"_s} << QStringList{u"split phrases"_s, u"wsplit 0 5"_s}
            << QStringList{u"君の|声を|探|していた"_s} << QString() << 1;
        // Positions count the tags too: the line tag and the word tag take ten characters each, so
        // 20 is before 夜 and 21 is after it.
        QTest::newRow("split inside a stamped word: the new word is not timed")
            << QStringList{u"[00:01.00]<00:01.00>夜明け<00:02.00>"_s} << QStringList{u"wsplit 0 21"_s}
            << QStringList{u"[00:01.00]<00:01.00>夜|明け<00:02.00>"_s} << QString() << 1;
        // Position 1 of the first line is where its mark already stands, and position 12 of the
        // second line lies inside the word tag, which starts at 10.
        QTest::newRow("a split on a mark or in a tag records nothing")
            << QStringList{u"君|の声"_s, u"[00:01.00]<00:01.00>君"_s} << QStringList{u"wsplit 0 1"_s, u"wsplit 1 12"_s}
            << QStringList{u"君|の声"_s, u"[00:01.00]<00:01.00>君"_s} << QString() << 0;
        // Joining word 0 to the one after it drops the 2 s tag of の; the tags at 1, 3 and 4 s
        // stay.
        QTest::newRow("a join keeps the earlier word's time")
            << stamped << QStringList{u"wjoin 0 0"_s}
            << QStringList{u"[00:01.00]<00:01.00>君の<00:03.00>声<00:04.00>"_s} << QString() << 1;
        // The line carries no marks, so its words are the planned 君, の and 声. Joining word 1 to 声
        // must write the remaining break into the text, or it would be lost.
        QTest::newRow("a join on a planned line keeps the rest of the plan")
            << QStringList{u"君の声"_s} << QStringList{u"wjoin 0 1"_s} << QStringList{u"君|の声"_s} << QString() << 1;
        // With no break left, a bare 歌う would be planned as two characters again. The leading mark
        // records that the line is one word.
        QTest::newRow("joining the last two planned words keeps them one")
            << QStringList{u"歌う"_s} << QStringList{u"split chars"_s, u"wjoin 0 0"_s} << QStringList{u"|歌う"_s}
            << QString() << 1;
        QTest::newRow("the last word has nothing to join") << stamped << QStringList{u"wjoin 0 2"_s} << stamped
                                                           << QString() << 0;
        // 2000 + 10 + 10 - 100 = 1920 ms, written as 00:01.92. The three changes share one step
        // because they move the same word.
        QTest::newRow("a run of word nudges is one step")
            << stamped << QStringList{u"wnudge 0 1 10"_s, u"wnudge 0 1 10"_s, u"wnudge 0 1 -100"_s}
            << QStringList{u"[00:01.00]<00:01.00>君<00:01.92>の<00:03.00>声<00:04.00>"_s} << QString() << 1;
        // 2000 - 5000 would be below zero, but the word before it starts at 1000 ms, so that is
        // where it stops. Equal times are allowed.
        QTest::newRow("a word nudge stops at its neighbours")
            << stamped << QStringList{u"wnudge 0 1 -5000"_s}
            << QStringList{u"[00:01.00]<00:01.00>君<00:01.00>の<00:03.00>声<00:04.00>"_s} << QString() << 1;
        // 3000 + 5000 = 8000 ms is cut to the end tag at 4000 ms, which does not move.
        QTest::newRow("the last word stops at the end tag")
            << stamped << QStringList{u"wnudge 0 2 5000"_s}
            << QStringList{u"[00:01.00]<00:01.00>君<00:02.00>の<00:04.00>声<00:04.00>"_s} << QString() << 1;
        // 1000 - 5000 is cut to 0. The line tag had the same time as the word and moves with it,
        // so the line does not begin after its first word.
        QTest::newRow("the first word takes its line tag along, never before 0")
            << stamped << QStringList{u"wnudge 0 0 -5000"_s}
            << QStringList{u"[00:00.00]<00:00.00>君<00:02.00>の<00:03.00>声<00:04.00>"_s} << QString() << 1;
        // Both words are at 1000 ms, so the limit puts the time back where it was, and an
        // unchanged line leaves no step.
        QTest::newRow("a nudge against a neighbour records nothing")
            << QStringList{u"[00:01.00]<00:01.00>君<00:01.00>の"_s} << QStringList{u"wnudge 0 1 -10"_s}
            << QStringList{u"[00:01.00]<00:01.00>君<00:01.00>の"_s} << QString() << 0;
        QTest::newRow("an unstamped word cannot be nudged")
            << QStringList{u"[00:01.00]<00:01.00>君|の"_s} << QStringList{u"wnudge 0 1 10"_s}
            << QStringList{u"[00:01.00]<00:01.00>君|の"_s} << QString() << 0;
        // Both nudges move word 0, so the word number alone must not decide the merge; the row
        // counts as well.
        QTest::newRow("word nudges of two lines stay two steps")
            << QStringList{u"<00:01.00>a"_s, u"<00:05.00>b"_s} << QStringList{u"wnudge 0 0 10"_s, u"wnudge 1 0 10"_s}
            << QStringList{u"<00:01.01>a"_s, u"<00:05.01>b"_s} << QString() << 2;
        // The first drag gives 2.50 s and the second is cut from 9 s to the next word at 3 s.
        // Unlike nudges, two drags of the same word do not merge.
        QTest::newRow("each drag of a word tick is a step, within its neighbours")
            << stamped << QStringList{u"wtime 0 1 2500"_s, u"wtime 0 1 9000"_s}
            << QStringList{u"[00:01.00]<00:01.00>君<00:03.00>の<00:03.00>声<00:04.00>"_s} << QString() << 2;
        // The second nudge merges with the first and brings back the original b. The merged step
        // then changes nothing and is dropped, so the document also counts as unmodified.
        QTest::newRow("nudges back to the start leave no step")
            << abc << QStringList{u"nudge 1 b1"_s, u"nudge 1 b"_s} << abc << QString() << 0;
    }
    // Runs one table row forward, all the way back and forward again, comparing lines, title and
    // modified state at the ends.
    void changes_undo_and_redo()
    {
        QFETCH(QStringList, start);
        QFETCH(QStringList, changes);
        QFETCH(QStringList, expected);
        QFETCH(QString, expected_title);
        QFETCH(int, steps);

        LyricsDocument document;
        // Attached before the first change so that it sees every signal from the empty model on.
        // The QtTest mode turns a broken model rule into a failure of the running test.
        QAbstractItemModelTester tester(&document, QAbstractItemModelTester::FailureReportingMode::QtTest);
        document.replace_lines(start, u"start"_s);
        // Loading the start lines goes through the same undoable call as any change, so the
        // history is counted from here and not from zero.
        const int start_steps = document.history().count();
        // Makes the start lines the saved state; otherwise loading them would already count as a
        // modification.
        document.mark_saved();

        for (const QString &change : std::as_const(changes))
            apply(document, change);
        QCOMPARE(document.lines(), expected);
        QCOMPARE(document.metadata().ti, expected_title);
        QCOMPARE(document.history().count() - start_steps, steps);
        QCOMPARE(document.is_modified(), steps > 0);

        // Undoes exactly the expected number of steps. One more could undo the loading of the
        // start lines.
        for (int i = 0; i < steps; ++i)
            QVERIFY(document.undo());
        QCOMPARE(document.lines(), start);
        QCOMPARE(document.metadata(), LyricsMetadata{});
        QVERIFY(!document.is_modified());

        for (int i = 0; i < steps; ++i)
            QVERIFY(document.redo());
        // Redo reports that nothing is left by returning an empty value, so a surplus step would
        // show up here.
        QVERIFY(!document.redo());
        QCOMPARE(document.lines(), expected);
        QCOMPARE(document.metadata().ti, expected_title);
        // lines() and the model's data are two ways to the same text, and a view uses the second,
        // so each row is compared through its index.
        for (int row = 0; row < expected.size(); ++row)
            QCOMPARE(document.index(row).data().toString(), expected.at(row));
    }

    void steps_say_what_changed_and_where_data()
    {
        QTest::addColumn<QString>("change");
        // In both row columns -1 stands for a step that names no row.
        QTest::addColumn<int>("row_after_undo");
        QTest::addColumn<int>("row_after_redo");
        QTest::newRow("set") << u"set 2 C"_s << 2 << 2;
        QTest::newRow("insert") << u"insert 1 x"_s << 1 << 1;
        // Undo brings row 3 back and points at it. After redo the last row is 2, so the step
        // points there instead of past the end.
        QTest::newRow("remove the last line") << u"remove 3 1"_s << 3 << 2;
        QTest::newRow("replace") << u"replace p|q"_s << 0 << 0;
        // Redo leaves an empty document, so there is no row to point at; undo has four lines again
        // and names the first.
        QTest::newRow("clear all") << u"replace "_s << 0 << -1;
        QTest::newRow("metadata moves no row") << u"title T"_s << -1 << -1;
        QTest::newRow("rewrite") << u"rewrite p|q|r|s"_s << 0 << 0;
    }
    void steps_say_what_changed_and_where()
    {
        QFETCH(QString, change);
        QFETCH(int, row_after_undo);
        QFETCH(int, row_after_redo);
        LyricsDocument document;
        document.replace_lines({u"a"_s, u"b"_s, u"c"_s, u"d"_s}, u"start"_s);
        apply(document, change);

        const std::optional<LyricsDocument::Step> undone = document.undo();
        QVERIFY(undone);
        // The name is the verb, the part of the change before its first space.
        QCOMPARE(undone->name, change.section(u' ', 0, 0));
        QCOMPARE(undone->row.value_or(-1), row_after_undo);
        const std::optional<LyricsDocument::Step> redone = document.redo();
        QVERIFY(redone);
        QCOMPARE(redone->row.value_or(-1), row_after_redo);
    }

    // A rewrite keeps every row, so a view keeps its selection: the model
    // reports changed data, never a reset or rows going and coming.
    void rewrite_keeps_the_rows_data()
    {
        QTest::addColumn<bool>("undo");
        QTest::newRow("rewrite") << false;
        QTest::newRow("its undo") << true;
    }
    void rewrite_keeps_the_rows()
    {
        QFETCH(bool, undo);
        LyricsDocument document;
        QAbstractItemModelTester tester(&document, QAbstractItemModelTester::FailureReportingMode::QtTest);
        document.replace_lines({u"a"_s, u"b"_s, u"c"_s}, u"start"_s);
        // For the undo case the rewrite happens before the spies are attached, so they count the
        // signals of the undo alone.
        if (undo)
            document.rewrite_lines({u"x"_s, u"y"_s, u"z"_s}, std::nullopt, u"rewrite"_s);
        QSignalSpy reset(&document, &QAbstractItemModel::modelAboutToBeReset);
        QSignalSpy removed(&document, &QAbstractItemModel::rowsAboutToBeRemoved);
        QSignalSpy inserted(&document, &QAbstractItemModel::rowsAboutToBeInserted);
        QSignalSpy changed(&document, &QAbstractItemModel::dataChanged);
        if (undo)
            QVERIFY(document.undo());
        else
            document.rewrite_lines({u"x"_s, u"y"_s, u"z"_s}, std::nullopt, u"rewrite"_s);
        QCOMPARE(reset.count(), 0);
        QCOMPARE(removed.count(), 0);
        QCOMPARE(inserted.count(), 0);
        // One signal has to cover the whole range; its first two arguments are the first and last
        // index changed, here rows 0 and 2.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().at(0).toModelIndex().row(), 0);
        QCOMPARE(changed.first().at(1).toModelIndex().row(), 2);
    }

    // Being modified means being away from the saved point in the history, in either direction:
    // undoing past it sets the flag and redoing back to it clears it.
    void modified_follows_the_saved_state()
    {
        LyricsDocument document;
        QSignalSpy modified(&document, &LyricsDocument::modified_changed);
        QVERIFY(!document.is_modified());
        document.insert_lines(0, {u"a"_s}, u"insert"_s);
        QVERIFY(document.is_modified());
        document.mark_saved();
        QVERIFY(!document.is_modified());
        (void)document.undo();
        QVERIFY(document.is_modified());
        (void)document.redo();
        QVERIFY(!document.is_modified());
        // One signal for each flip: the insert, the save, the undo and the redo.
        QCOMPARE(modified.size(), 4);
        QCOMPARE(modified.last().first().toBool(), false);
    }

    void a_nudge_after_saving_starts_a_new_step()
    {
        LyricsDocument document;
        document.replace_lines({u"a"_s}, u"start"_s);
        document.set_line(0, u"a1"_s, u"nudge"_s, LyricsDocument::Merge::LineNudge);
        document.mark_saved();
        // Merging into the step that was just saved would leave no point in the history holding
        // the saved text a1. A new step keeps it within reach of undo.
        document.set_line(0, u"a2"_s, u"nudge"_s, LyricsDocument::Merge::LineNudge);
        QVERIFY(document.is_modified());
        (void)document.undo();
        QCOMPARE(document.lines(), QStringList{u"a1"_s});
        QVERIFY(!document.is_modified());
    }

    void a_history_step_shares_nothing_with_the_lines()
    {
        // After a replace, editing one line must not copy the whole list.
        LyricsDocument document;
        // Returns a temporary so that the test itself holds no second copy. QStringList shares its
        // data between copies, and a list kept here would force the copying that the test is meant
        // to rule out.
        const auto numbered = [] {
            QStringList many;
            for (int i = 0; i < 1000; ++i)
                many.append(u"line %1"_s.arg(i));
            return many;
        };
        document.replace_lines(numbered(), u"open"_s);
        // constData() does not detach, so taking the address does not disturb the sharing.
        const QString *before = document.lines().constData();
        document.set_line(500, u"edited"_s, u"edit"_s);
        // Compares addresses, not texts: the same buffer after the edit means the list was changed
        // in place, without a copy held by the history.
        QCOMPARE(document.lines().constData(), before);
    }
};

// Starts the tests with a QCoreApplication, so no display is needed. The moc output is included
// below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestLyricsDocument)
#include "test_lyrics_document.moc"

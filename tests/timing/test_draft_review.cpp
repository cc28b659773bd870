// The review of a drafted song without a window: the order the review keys
// walk, the least sure line, confirmations and the count, rows inserted and
// removed above drafted ones, the draft's undo and redo, and a person's stamp.

#include "lyrics/lyrics_document.h"
#include "timing/draft_review.h"

#include <QtTest>

using namespace tavrinel;

// Checks how a DraftReview keeps up with the LyricsDocument it is built on, which is its only
// source for later edits. Each test loads lines into the document, lets draft() stamp some of them
// as one undo step and hand the same rows, times and confidences to the review, then edits, undoes
// or confirms and asks the review again. Apart from draft() and confirm(), nothing tells the
// review of a change, so the answers after an edit show that it follows the document by itself.
// The lines must be loaded before draft() runs, since the drafted rows refer to them.
Q_DECLARE_METATYPE(std::vector<tavrinel::DraftedStamp>)
Q_DECLARE_METATYPE(std::optional<int>)

namespace {

// The lines with the drafted ones stamped as one step, and the review told of them.
void draft(LyricsDocument &document, DraftReview &review, const std::vector<DraftedStamp> &drafted)
{
    // Only row and time go to the document, with no word starts; the confidence is known to the
    // review alone. All stamps go in through one stamp_lines() call, so that a single undo() takes
    // back the whole draft. The review is told last, when the document already holds the times it
    // hears of.
    std::vector<LineStamp> stamps;
    for (const DraftedStamp &line : drafted)
        stamps.push_back({line.row, line.ms, {}});
    document.stamp_lines(stamps, {}, QStringLiteral("draft"), 0);
    review.add(drafted);
}

// Lines without a time tag, so each starts unstamped and any time found on one later came from the
// test. The texts count from 0, matching the rows.
QStringList plain_lines(int count)
{
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines.append(QStringLiteral("line %1").arg(i));
    return lines;
}

} // namespace

// Qt Test pairs each slot with the one of the same name ending in _data and runs it once per row
// of that table. Every run builds its own document and review, so no order between the tests
// matters.
class TestDraftReview : public QObject
{
    Q_OBJECT

private slots:
    void next_unconfirmed_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<std::vector<DraftedStamp>>("drafted");
        QTest::addColumn<int>("from");
        QTest::addColumn<std::optional<int>>("expected");

        const QStringList four = plain_lines(4);
        // Rows and times rise together here, so these cases settle only the start and the wrap:
        // row 3 at 4000 has nothing after it, and the walk goes round to row 0.
        const std::vector<DraftedStamp> in_order = {{0, 1000, 0.9}, {1, 2000, 0.9}, {2, 3000, 0.9}, {3, 4000, 0.9}};
        QTest::newRow("from the first line, the second") << four << in_order << 0 << std::optional<int>(1);
        QTest::newRow("from before every line, the first") << four << in_order << -1 << std::optional<int>(0);
        QTest::newRow("past the last, back to the first") << four << in_order << 3 << std::optional<int>(0);
        // Times out of list order: the review walks in time.
        const std::vector<DraftedStamp> crossed = {{0, 1000, 0.9}, {1, 5000, 0.9}, {2, 3000, 0.9}, {3, 4000, 0.9}};
        // By time the rows run 0, 2, 3, 1. From row 0 at 1000 the next is row 2 at 3000, although
        // row 1 is the next in the list.
        QTest::newRow("time order, not list order") << four << crossed << 0 << std::optional<int>(2);
        // Row 3 at 4000 is the last in the list but not in time: row 1 at 5000 still follows, so
        // the walk must not wrap yet.
        QTest::newRow("time order goes on from the later") << four << crossed << 3 << std::optional<int>(1);
        const std::vector<DraftedStamp> tie = {{1, 2000, 0.9}, {2, 2000, 0.9}, {3, 2000, 0.9}};
        // Looking only for a strictly later time than 2000 would leave out rows 2 and 3 here; the
        // row number has to break the tie.
        QTest::newRow("equal times in list order") << four << tie << 1 << std::optional<int>(2);
        // The starting line need not be drafted. Its own stamp, 1500, sets the place in time, and
        // row 2 at 2000 comes before row 1 at 3000.
        QTest::newRow("from the person's stamp before them")
            << QStringList{QStringLiteral("[00:01.50]mine"), QStringLiteral("b"), QStringLiteral("c")}
            << std::vector<DraftedStamp>{{1, 3000, 0.9}, {2, 2000, 0.9}} << 0 << std::optional<int>(2);
        QTest::newRow("a person's stamp later than all: back to the first")
            << QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("[00:09.00]mine")}
            << std::vector<DraftedStamp>{{0, 1000, 0.9}, {1, 2000, 0.9}} << 2 << std::optional<int>(0);
        // With no entries the answer is an empty optional, not the starting row.
        QTest::newRow("nothing drafted") << four << std::vector<DraftedStamp>{} << 0 << std::optional<int>();
    }
    void next_unconfirmed()
    {
        QFETCH(QStringList, lines);
        QFETCH(std::vector<DraftedStamp>, drafted);
        QFETCH(int, from);
        QFETCH(std::optional<int>, expected);

        LyricsDocument document;
        DraftReview review(document);
        document.replace_lines(lines, QStringLiteral("open"));
        draft(document, review, drafted);
        QCOMPARE(review.next_unconfirmed(from), expected);
    }

    void least_sure_data()
    {
        QTest::addColumn<std::vector<DraftedStamp>>("drafted");
        QTest::addColumn<std::vector<int>>("confirmed");
        QTest::addColumn<std::optional<int>>("expected");

        const std::vector<DraftedStamp> mixed = {{0, 1000, 0.8}, {1, 2000, 0.2}, {2, 3000, 0.6}, {3, 4000, 0.2}};
        QTest::newRow("the lowest, the earlier on a tie") << mixed << std::vector<int>{} << std::optional<int>(1);
        // Rows 1 and 3 share the lowest confidence, 0.2. With row 1 confirmed the tie is gone and
        // row 3 is left as the lowest.
        QTest::newRow("a confirmed line is no longer looked at")
            << mixed << std::vector<int>{1} << std::optional<int>(3);
        QTest::newRow("all confirmed") << mixed << std::vector<int>{0, 1, 2, 3} << std::optional<int>();
    }
    void least_sure()
    {
        QFETCH(std::vector<DraftedStamp>, drafted);
        QFETCH(std::vector<int>, confirmed);
        QFETCH(std::optional<int>, expected);

        LyricsDocument document;
        DraftReview review(document);
        document.replace_lines(plain_lines(4), QStringLiteral("open"));
        draft(document, review, drafted);
        for (const int row : confirmed)
            review.confirm(row);
        QCOMPARE(review.least_sure(), expected);
        // The subtraction holds because the confirmed rows are distinct and all drafted. The loop
        // below also uses the row as an index into the drafted list, which works only while that
        // list holds rows 0, 1, 2, 3 in order.
        QCOMPARE(review.unconfirmed_count(), int(drafted.size() - confirmed.size()));
        for (const int row : confirmed) {
            QVERIFY(!review.is_drafted(row));
            // The stamp itself stays: a confirmation only takes it as the person's.
            QCOMPARE(document.line_time(row), drafted.at(std::size_t(row)).ms);
        }
    }

    void unsure_lines_data()
    {
        QTest::addColumn<double>("confidence");
        QTest::addColumn<bool>("unsure");
        QTest::newRow("sure") << 0.9 << false;
        // The bound is exclusive: a confidence equal to UNSURE_BELOW still counts as sure.
        QTest::newRow("at the threshold") << DraftReview::UNSURE_BELOW << false;
        QTest::newRow("just under it") << DraftReview::UNSURE_BELOW - 0.01 << true;
        QTest::newRow("no idea") << 0.0 << true;
    }
    void unsure_lines()
    {
        QFETCH(double, confidence);
        QFETCH(bool, unsure);
        LyricsDocument document;
        DraftReview review(document);
        document.replace_lines(plain_lines(2), QStringLiteral("open"));
        draft(document, review, {{1, 2000, confidence}});
        QCOMPARE(review.is_unsure(1), unsure);
        QCOMPARE(review.confidence(1), std::optional<double>(confidence));
        // A line never drafted has no confidence at all, which differs from a drafted one at 0.0:
        // the first is not unsure, the second is.
        QVERIFY(!review.is_unsure(0));
        QCOMPARE(review.confidence(0), std::optional<double>());
    }

    void rows_move_under_entries_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<std::vector<int>>("drafted_rows");

        // Drafted rows 1 and 3 of five.
        QTest::newRow("a line inserted above both") << QStringLiteral("insert 0") << std::vector<int>{2, 4};
        QTest::newRow("a line inserted between them") << QStringLiteral("insert 2") << std::vector<int>{1, 4};
        QTest::newRow("a line inserted below both") << QStringLiteral("insert 5") << std::vector<int>{1, 3};
        // Rows 0 and 1 go, taking the entry of row 1 with them, and the entry of row 3 moves up by
        // two to row 1.
        QTest::newRow("two lines removed, a drafted one with them") << QStringLiteral("remove 0 1") << std::vector<int>{1};
        QTest::newRow("a line removed above both") << QStringLiteral("remove 0") << std::vector<int>{0, 2};
        QTest::newRow("the drafted line itself removed") << QStringLiteral("remove 1") << std::vector<int>{2};
        QTest::newRow("a removal undone") << QStringLiteral("remove 0 undo") << std::vector<int>{1, 3};
    }
    void rows_move_under_entries()
    {
        QFETCH(QString, edit);
        QFETCH(std::vector<int>, drafted_rows);

        LyricsDocument document;
        DraftReview review(document);
        document.replace_lines(plain_lines(5), QStringLiteral("open"));
        draft(document, review, {{1, 2000, 0.9}, {3, 4000, 0.3}});
        // The edit reads as a verb, a row and an optional third word. For a removal, a third word
        // other than "undo" means two lines are removed; its number is not read.
        const QStringList words = edit.split(u' ');
        const int row = words.at(1).toInt();
        if (words.at(0) == u"insert")
            document.insert_lines(row, {QStringLiteral("new")}, QStringLiteral("insert"));
        else
            document.remove_lines(row, words.size() > 2 && words.at(2) != u"undo" ? 2 : 1, QStringLiteral("remove"));
        if (words.contains(QStringLiteral("undo")))
            QVERIFY(document.undo().has_value());

        std::vector<int> rows;
        for (const DraftedStamp &line : review.drafted())
            rows.push_back(line.row);
        QCOMPARE(rows, drafted_rows);
        // The entry moved with its line: the unsure one is still the unsure one.
        for (const DraftedStamp &line : review.drafted())
            QCOMPARE(review.is_unsure(line.row), line.ms == 4000);
    }

    void undo_and_redo_of_the_draft()
    {
        LyricsDocument document;
        DraftReview review(document);
        document.replace_lines({QStringLiteral("[00:01.00]mine"), QStringLiteral("a"), QStringLiteral("b")},
                               QStringLiteral("open"));
        draft(document, review, {{1, 2000, 0.9}, {2, 3000, 0.4}});
        QCOMPARE(review.unconfirmed_count(), 2);
        QVERIFY(!review.is_drafted(0));

        // The draft is the latest step, so this undo takes back both drafted stamps and leaves the
        // loaded lines. The redo below must bring back the confidences as well: row 2, at 0.4, is
        // the least sure again.
        QVERIFY(document.undo().has_value());
        QCOMPARE(review.unconfirmed_count(), 0);
        QVERIFY(!review.is_drafted(1));
        QCOMPARE(review.next_unconfirmed(0), std::optional<int>());

        QVERIFY(document.redo().has_value());
        QCOMPARE(review.unconfirmed_count(), 2);
        QCOMPARE(review.least_sure(), std::optional<int>(2));
    }

    void a_persons_stamp_confirms_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("stamped anew") << QStringLiteral("stamp");
        QTest::newRow("its mark dragged") << QStringLiteral("drag");
        QTest::newRow("nudged") << QStringLiteral("nudge");
        QTest::newRow("its text retyped with a stamp") << QStringLiteral("type");
    }
    void a_persons_stamp_confirms()
    {
        QFETCH(QString, how);
        LyricsDocument document;
        DraftReview review(document);
        document.replace_lines(plain_lines(3), QStringLiteral("open"));
        draft(document, review, {{0, 1000, 0.9}, {1, 2000, 0.9}, {2, 3000, 0.9}});
        // Each way gives row 1 a time other than the drafted 2000, and none of them calls
        // confirm(): the changed stamp alone has to end the draft of that line.
        if (how == u"stamp")
            document.stamp_line(1, 2100, {}, std::nullopt);
        else if (how == u"drag")
            QVERIFY(document.set_line_time(1, 2300));
        else if (how == u"nudge")
            QVERIFY(document.nudge(1, -10, false).has_value());
        else
            document.set_line(1, QStringLiteral("[00:02.50]line 1"), QStringLiteral("edit"));
        QVERIFY(!review.is_drafted(1));
        QCOMPARE(review.unconfirmed_count(), 2);
        // Walking on from the corrected line passes it by.
        QCOMPARE(review.next_unconfirmed(0), std::optional<int>(2));
    }

    void undo_of_a_refit_leaves_the_earlier_draft()
    {
        LyricsDocument document;
        DraftReview review(document);
        document.replace_lines(plain_lines(3), QStringLiteral("open"));
        draft(document, review, {{1, 2000, 0.9}, {2, 3000, 0.8}});
        // The line is fitted again after a correction before it.
        draft(document, review, {{2, 3300, 0.3}});
        QCOMPARE(review.confidence(2), std::optional<double>(0.3));
        // Row 2 was drafted twice, at 3000 with 0.8 and then at 3300 with 0.3. Undoing the second
        // step brings back the first time, and the confidence has to be the one given with it.
        QVERIFY(document.undo().has_value());
        QCOMPARE(document.line_time(2), std::optional<qint64>(3000));
        QCOMPARE(review.confidence(2), std::optional<double>(0.8));
        QCOMPARE(review.unconfirmed_count(), 2);
        // A confirmation takes every drafted time of the line.
        review.confirm(2);
        // The redo puts the refitted stamp of 3300 back, but the confirmation was made while the
        // line stood at 3000. The line must still not return as drafted.
        QVERIFY(document.redo().has_value());
        QVERIFY(!review.is_drafted(2));
    }

    void drafted_after_a_correction_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<std::vector<DraftedStamp>>("drafted");
        QTest::addColumn<int>("corrected");
        QTest::addColumn<std::vector<int>>("expected");

        const QStringList with_anchor = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                                         QStringLiteral("[00:09.00]mine"), QStringLiteral("e")};
        const std::vector<DraftedStamp> around = {{0, 1000, 0.9}, {1, 2000, 0.9}, {2, 3000, 0.9}, {4, 10000, 0.9}};
        // Row 3 carries the person's stamp and ends the run, so row 4 is left out although it is
        // drafted. The corrected row itself is not listed either.
        QTest::newRow("up to the person's next stamp") << with_anchor << around << 0 << std::vector<int>{1, 2};
        QTest::newRow("nothing before the next stamp") << with_anchor << around << 2 << std::vector<int>{};
        QTest::newRow("after the person's stamp") << with_anchor << around << 3 << std::vector<int>{4};
        // The empty row 1 has no stamp, so it neither ends the run nor appears in it.
        QTest::newRow("an unstamped line is passed over")
            << QStringList{QStringLiteral("a"), QString(), QStringLiteral("c")}
            << std::vector<DraftedStamp>{{0, 1000, 0.9}, {2, 3000, 0.9}} << 0 << std::vector<int>{2};
    }
    void drafted_after_a_correction()
    {
        QFETCH(QStringList, lines);
        QFETCH(std::vector<DraftedStamp>, drafted);
        QFETCH(int, corrected);
        QFETCH(std::vector<int>, expected);
        LyricsDocument document;
        DraftReview review(document);
        document.replace_lines(lines, QStringLiteral("open"));
        draft(document, review, drafted);
        QCOMPARE(review.drafted_after(corrected), expected);
    }

    // Rows and times match the old draft exactly, 1000 and 2000, so a comparison by row and time
    // alone would wrongly keep both lines as drafted.
    void other_lyrics_leave_no_draft()
    {
        LyricsDocument document;
        DraftReview review(document);
        document.replace_lines(plain_lines(2), QStringLiteral("open"));
        draft(document, review, {{0, 1000, 0.9}, {1, 2000, 0.9}});
        // The same stamps in other lyrics are the person's.
        document.replace_all({QStringLiteral("[00:01.00]x"), QStringLiteral("[00:02.00]y")}, {}, QStringLiteral("open"));
        QCOMPARE(review.unconfirmed_count(), 0);
    }
};

// Runs with a QCoreApplication and no GUI, which is enough as no widget is made here. The moc file
// is included below because the Q_OBJECT class is defined in this source file, not in a header.
QTEST_GUILESS_MAIN(TestDraftReview)
#include "test_draft_review.moc"

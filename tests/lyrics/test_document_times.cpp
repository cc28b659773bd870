// What the document knows of time: each line's stamp and word times as its
// tags say, the line being sung at a position (the follow's choice) on small
// tables, and that no edit, undo or redo ever leaves them stale.

#include "lyrics/lyrics_document.h"
#include "lyrics/time_tags.h"
#include "tests/support/plain_follow.h"

#include <QRandomGenerator>
#include <QtTest>

using namespace tavrinel;
using tavrinel::test::plain_target;

// Checks the times a LyricsDocument reports for its lines against answers worked out afresh from
// the text. Table-driven slots load lines, ask for the line at a position, the tags of a line or
// the number of words begun, and compare with fixed values. The editing slots then change a
// document through its own calls and compare it again with plain_target, read_line_times and
// first_tag_to_ms, which work from the text alone. No slot leaves state for another, as a document
// is created inside the slot that uses it. The metatype declarations let optional and vector
// values be columns of the data tables.
Q_DECLARE_METATYPE(std::optional<qint64>)
Q_DECLARE_METATYPE(std::vector<qint64>)

namespace {

// Turns "no line" into -1, so that the answer can be compared directly with the int columns and
// with plain_target. Row numbers start at 0, so -1 cannot be mistaken for a row.
int target_of(const LyricsDocument &document, qint64 position)
{
    return document.line_at(position).value_or(-1);
}

// Every line's stamp and times as a fresh reading of its text gives them.
bool times_are_fresh(const LyricsDocument &document)
{
    // Both readings are compared because they can differ for the same line: "x [00:50.00]" has a
    // first tag of 50000 ms but no line tags. An empty document passes without any comparison.
    for (int row = 0; row < document.line_count(); ++row) {
        if (document.times(row) != read_line_times(document.lines().at(row)))
            return false;
        if (document.line_time(row) != first_tag_to_ms(document.lines().at(row)))
            return false;
    }
    return true;
}

} // namespace

// QtTest runs each slot once per row of the slot with the same name plus "_data", so the two must
// be renamed together.
class TestDocumentTimes : public QObject
{
    Q_OBJECT

private slots:
    void line_at_data()
    {
        QTest::addColumn<QStringList>("lines");
        // QtTest checks the type of each value against its column, so the positions in the rows
        // below need their qint64 casts; a bare int literal would not fit.
        QTest::addColumn<qint64>("position");
        QTest::addColumn<int>("expected"); // -1: no line

        // The rule these rows fix: the answer is the last row in document order whose first tag is
        // at or before the position, not the row with the greatest time. At 35 s all three tags
        // are reached and row 2 (20 s) wins over row 1 (30 s); at 15 s only row 0 is reached.
        const QStringList out_of_order = {QStringLiteral("[00:10.00]a"), QStringLiteral("[00:30.00]b"),
                                          QStringLiteral("[00:20.00]c")};
        QTest::newRow("10 30 20 at 25 s") << out_of_order << qint64(25000) << 2;
        QTest::newRow("10 30 20 at 35 s") << out_of_order << qint64(35000) << 2;
        QTest::newRow("10 30 20 at 15 s") << out_of_order << qint64(15000) << 0;
        QTest::newRow("before the first tag") << out_of_order << qint64(9999) << -1;
        QTest::newRow("a tag reached exactly") << out_of_order << qint64(10000) << 0;
        // The second tag has three decimals, 20005 ms. Reading it to hundredths only would give
        // 20000 ms and make row 1 the answer already at 20004.
        const QStringList precise = {QStringLiteral("[00:01.00]a"), QStringLiteral("[00:20.005]b")};
        QTest::newRow("milliseconds, one before") << precise << qint64(20004) << 0;
        QTest::newRow("milliseconds, exactly") << precise << qint64(20005) << 1;
        QTest::newRow("equal times: the later line")
            << QStringList{QStringLiteral("[00:05.00]a"), QStringLiteral("[00:05.00]b"), QStringLiteral("[00:06.00]c")}
            << qint64(5500) << 1;
        QTest::newRow("untagged lines passed over")
            << QStringList{QStringLiteral("[00:05.00]a"), QStringLiteral("b"), QString()} << qint64(60000) << 0;
        // Row 1 also holds a 1 s tag, which 10 s has passed, but its first tag is 50 s, so the row
        // is not reached and row 0 stays the answer.
        QTest::newRow("the first tag of a line counts")
            << QStringList{QStringLiteral("[00:05.00]a"), QStringLiteral("x [00:50.00] [00:01.00]")}
            << qint64(10000) << 0;
        QTest::newRow("no clock (-1)") << QStringList{QStringLiteral("[00:00.00]a")} << qint64(-1) << -1;
        QTest::newRow("zero reaches a zero tag") << QStringList{QStringLiteral("[00:00.00]a")} << qint64(0) << 0;
        QTest::newRow("no lines") << QStringList{} << qint64(1000) << -1;
        QStringList many;
        for (int i = 0; i < 1000; ++i)
            many.append(ms_to_tag(qint64(i) * 1000) + QStringLiteral("line"));
        // Row 499 is stamped 499000 ms and row 500 is stamped 500000 ms, one millisecond after the
        // position asked.
        QTest::newRow("a thousand lines, in the middle") << many << qint64(499'999) << 499;
        QTest::newRow("a thousand lines, past the last") << many << qint64(5'000'000) << 999;
    }
    void line_at()
    {
        QFETCH(QStringList, lines);
        QFETCH(qint64, position);
        QFETCH(int, expected);
        LyricsDocument document;
        document.replace_lines(lines, QStringLiteral("test"));
        QCOMPARE(target_of(document, position), expected);
        // The reference is held to the same table, which is what lets the random edits below rely
        // on plain_target without expected values of their own.
        QCOMPARE(target_of(document, position), plain_target(lines, position));
    }

    void line_times_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<std::optional<qint64>>("first_tag");
        QTest::addColumn<QList<qint64>>("line_tags");
        // Word times include a closing tag that has no text after it, so a line of two words can
        // have three times.
        QTest::addColumn<std::vector<qint64>>("word_times");
        QTest::addColumn<QString>("label");
        QTest::newRow("a stamped line") << QStringLiteral("[00:12.00]夜明けの歌") << std::optional<qint64>(12000)
                                        << QList<qint64>{12000} << std::vector<qint64>{} << QStringLiteral("夜明けの歌");
        QTest::newRow("two stamps") << QStringLiteral("[00:10.00][00:40.00]chorus") << std::optional<qint64>(10000)
                                    << QList<qint64>{10000, 40000} << std::vector<qint64>{} << QStringLiteral("chorus");
        // The stamp goes to the line tags and the angle-bracket tags go to the word times: 12.84 s
        // becomes 12840 and the end tag becomes 14900. The label keeps the text between the tags,
        // including the space inside it.
        QTest::newRow("word tags and an end") << QStringLiteral("[00:12.00]<00:12.00>夜明けの <00:12.84>歌が<00:14.90>")
                                              << std::optional<qint64>(12000) << QList<qint64>{12000}
                                              << std::vector<qint64>{12000, 12840, 14900} << QStringLiteral("夜明けの 歌が");
        // Only stamps at the start of a line count as line tags and are taken out of the label.
        // This one follows text, so it stays in the label, yet it still is the line's first tag.
        QTest::newRow("a tag inside the text") << QStringLiteral("x [00:50.00]") << std::optional<qint64>(50000)
                                               << QList<qint64>{} << std::vector<qint64>{} << QStringLiteral("x [00:50.00]");
        QTest::newRow("no tag") << QStringLiteral("  plain  ") << std::optional<qint64>() << QList<qint64>{}
                                << std::vector<qint64>{} << QStringLiteral("plain");
        // The label keeps 16 characters, "a" to "p", counted after the stamp is removed.
        QTest::newRow("a long label is cut") << QStringLiteral("[00:01.00]abcdefghijklmnopqrstuvwxyz")
                                             << std::optional<qint64>(1000) << QList<qint64>{1000}
                                             << std::vector<qint64>{} << QStringLiteral("abcdefghijklmnop");
    }
    void line_times()
    {
        QFETCH(QString, line);
        QFETCH(std::optional<qint64>, first_tag);
        QFETCH(QList<qint64>, line_tags);
        QFETCH(std::vector<qint64>, word_times);
        QFETCH(QString, label);
        LyricsDocument document;
        document.replace_lines({line}, QStringLiteral("test"));
        QCOMPARE(document.line_time(0), first_tag);
        QCOMPARE(document.times(0).line_tags, line_tags);
        QCOMPARE(document.times(0).word_tag_times(), word_times);
        QCOMPARE(document.times(0).label, label);
    }

    // How many words of a line have begun, for the lighting of the sung line.
    void words_begun_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<qint64>("position");
        QTest::addColumn<int>("sung");
        const QString song_line =
            QStringLiteral("[00:10.00]<00:10.00>夜明けの <00:12.00>歌が <00:14.00>聴こえる<00:16.00>");
        QTest::newRow("before the first word") << song_line << qint64(9'990) << 0;
        QTest::newRow("at the first word") << song_line << qint64(10'000) << 1;
        QTest::newRow("just before the second") << song_line << qint64(11'999) << 1;
        QTest::newRow("at the second") << song_line << qint64(12'000) << 2;
        QTest::newRow("the last word") << song_line << qint64(15'000) << 3;
        // The end tag at 16 s closes the last word and starts none, so the count stays at 3
        // although four tags have been passed.
        QTest::newRow("after the end tag every word stays sung") << song_line << qint64(60'000) << 3;
        // The untimed "intro" counts as a word that has begun, and "word" at 11 s is still to
        // come, which gives 1 at 10.5 s.
        QTest::newRow("text before the first word tag begins with the line")
            << QStringLiteral("[00:10.00]intro <00:11.00>word") << qint64(10'500) << 1;
        // Counting ends at the first word not yet reached. At 16 s "a" has begun and "b" (20 s)
        // has not, so "c" is left out even though its 15 s have passed.
        QTest::newRow("times out of order stop at the first word still to come")
            << QStringLiteral("<00:10.00>a <00:20.00>b <00:15.00>c") << qint64(16'000) << 1;
        QTest::newRow("adjacent tags: the empty word counts") << QStringLiteral("<00:01.00><00:02.00>b") << qint64(2'000)
                                                              << 2;
        // An untimed word counts as begun whatever the position: the result is 1 at 0 ms, ten
        // seconds before the line's own stamp.
        QTest::newRow("no word tags: one untimed word") << QStringLiteral("[00:10.00]plain") << qint64(0) << 1;
    }
    void words_begun()
    {
        QFETCH(QString, line);
        QFETCH(qint64, position);
        QFETCH(int, sung);
        // Needs no document, since the count depends only on the line's text and the position.
        QCOMPARE(read_line_times(line).words_begun(position), sung);
    }

    void edits_are_seen_at_once_data()
    {
        QTest::addColumn<QString>("edit");
        // The document starts with tags at 10, 30 and 20 s, where the answer at 25 s is row 2. An
        // edit whose answer is again row 2 would not show a stale index here, which is why the
        // text is also read afresh afterwards.
        QTest::addColumn<int>("expected"); // at 25 s, after the edit

        QTest::newRow("line replaced") << QStringLiteral("replace") << 1;
        QTest::newRow("line changed in place") << QStringLiteral("in place") << 2;
        QTest::newRow("tag removed in place") << QStringLiteral("untag") << 0;
        // The new first row pushes the 20 s line from row 2 to row 3, so an index that kept the
        // old row numbers would give itself away.
        QTest::newRow("line inserted at the top") << QStringLiteral("insert") << 3;
        QTest::newRow("line removed") << QStringLiteral("remove") << 1;
        QTest::newRow("lines swapped") << QStringLiteral("swap") << 1;
        QTest::newRow("all lines cleared") << QStringLiteral("clear") << -1;
        QTest::newRow("whole list replaced") << QStringLiteral("reassign") << 0;
        QTest::newRow("stamped") << QStringLiteral("stamp") << 1;
        QTest::newRow("shifted") << QStringLiteral("shift") << 0;
    }
    void edits_are_seen_at_once()
    {
        QFETCH(QString, edit);
        QFETCH(int, expected);

        LyricsDocument document;
        const QStringList start = {QStringLiteral("[00:10.00]a"), QStringLiteral("[00:30.00]b"), QStringLiteral("[00:20.00]c")};
        document.replace_lines(start, QStringLiteral("start"));
        // Asking before the edit means that the document has already answered from the old lines,
        // so times kept from that answer would show up as stale below.
        QCOMPARE(target_of(document, 25000), 2);
        QCOMPARE(document.line_time(1), std::optional<qint64>(30000));

        if (edit == QStringLiteral("replace")) {
            // The tags become 10, 15 and 40 s: row 2 drops out at 25 s and row 1 comes in.
            document.set_line(2, QStringLiteral("[00:40.00]c"), QStringLiteral("edit"));
            document.set_line(1, QStringLiteral("[00:15.00]b"), QStringLiteral("edit"));
        } else if (edit == QStringLiteral("in place")) {
            document.set_line(2, QStringLiteral("[00:21.00]c"), QStringLiteral("edit"));
        } else if (edit == QStringLiteral("untag")) {
            document.set_line(2, QStringLiteral("c"), QStringLiteral("edit"));
        } else if (edit == QStringLiteral("insert")) {
            document.insert_lines(0, {QStringLiteral("[00:00.00]intro")}, QStringLiteral("edit"));
        } else if (edit == QStringLiteral("remove")) {
            document.remove_lines(2, 1, QStringLiteral("edit"));
            // 24.99 s is 24990 ms, just 10 ms before the position, so row 1 is reached.
            document.set_line(1, QStringLiteral("[00:24.99]b"), QStringLiteral("edit"));
        } else if (edit == QStringLiteral("swap")) {
            document.replace_lines({start.at(0), start.at(2), start.at(1)}, QStringLiteral("edit"));
        } else if (edit == QStringLiteral("clear")) {
            document.replace_lines({}, QStringLiteral("edit"));
        } else if (edit == QStringLiteral("reassign")) {
            document.replace_lines({QStringLiteral("[00:24.00]x"), QStringLiteral("[00:26.00]y")}, QStringLiteral("edit"));
        } else if (edit == QStringLiteral("stamp")) {
            document.stamp_line(2, 26000, {}, std::nullopt);
            // The stamps give 10, 24 and 26 s. Row 2 is now past 25 s, which leaves row 1 as the
            // last one reached.
            document.stamp_line(1, 24000, {}, std::nullopt);
        } else if (edit == QStringLiteral("shift")) {
            (void)document.shift_times(10000, 1, 0);
        }

        QCOMPARE(target_of(document, 25000), expected);
        // The table checks a single position by hand; this compares with the edited text itself,
        // so a wrong expectation and a wrong document can be told apart.
        QCOMPARE(target_of(document, 25000), plain_target(document.lines(), 25000));
        QVERIFY(times_are_fresh(document));
        // Undone, the index is back where it began.
        while (document.history().index() > 1)
            (void)document.undo();
        // The undo loop stops at index 1, not 0, because loading the starting lines is itself a
        // step in the history; undoing that too would leave the document empty. Looping on the
        // index also copes with edits that took two steps.
        QCOMPARE(document.lines(), start);
        QCOMPARE(target_of(document, 25000), 2);
        QVERIFY(times_are_fresh(document));
    }

    void random_edits_never_leave_it_stale()
    {
        // The fixed seed repeats the same edits on every run of a build, so a failing step can be
        // reached again.
        QRandomGenerator random(4417);
        LyricsDocument document;
        const auto random_line = [&] {
            // Two of the four values fall to the default, so about half the lines are stamped,
            // between 0 and 59999 ms; the rest are plain or empty.
            switch (random.bounded(4)) {
            case 0:
                return QStringLiteral("plain %1").arg(random.bounded(100));
            case 1:
                return QString();
            default:
                return ms_to_tag(random.bounded(60000)) + QStringLiteral("line");
            }
        };
        const QString name = QStringLiteral("edit");
        for (int step = 0; step < 3000; ++step) {
            // Taken before the edit and used to choose its row. Cases that need an existing row do
            // nothing while the document is empty.
            const int n = document.line_count();
            switch (random.bounded(9)) {
            case 0:
                // The upper bound of bounded() is exclusive, so n + 1 lets the line also go after
                // the last row.
                document.insert_lines(n == 0 ? 0 : random.bounded(n + 1), {random_line()}, name);
                break;
            case 1:
                if (n > 0)
                    document.remove_lines(random.bounded(n), 1, name);
                break;
            case 2:
                if (n > 0)
                    document.set_line(random.bounded(n), random_line(), name);
                break;
            case 3:
                if (n > 0)
                    document.stamp_line(random.bounded(n), random.bounded(60000), {}, std::nullopt);
                break;
            case 4:
                if (n > 0)
                    (void)document.nudge(random.bounded(n), random.bounded(2001) - 1000, false);
                break;
            // Undo and redo may come when there is nothing to take back or repeat; the checks
            // after the switch apply to those steps too.
            case 5:
                (void)document.undo();
                break;
            case 6:
                (void)document.redo();
                break;
            case 7:
                if (n > 0)
                    (void)document.shift_times(random.bounded(2001) - 1000, random.bounded(n), 0);
                break;
            default:
                if (n > 1) {
                    QStringList swapped = document.lines();
                    // The two rows may be the same one, in which case the list is replaced by an
                    // equal one.
                    swapped.swapItemsAt(random.bounded(n), random.bounded(n));
                    document.replace_lines(swapped, name);
                }
                break;
            }
            // Runs from -1000 to 60999 ms, so positions before zero are asked as well.
            const qint64 position = random.bounded(62000) - 1000;
            QCOMPARE(target_of(document, position), plain_target(document.lines(), position));
            // The count is read again because the edit may have changed it, and bounded() needs at
            // least one row. One random row is compared per step; all rows are compared after the
            // loop.
            if (document.line_count() > 0) {
                const int row = random.bounded(document.line_count());
                QCOMPARE(document.times(row), read_line_times(document.lines().at(row)));
            }
        }
        QVERIFY(times_are_fresh(document));
    }
};

// The document and its times need no window, so a core application without a display is enough.
QTEST_GUILESS_MAIN(TestDocumentTimes)
#include "test_document_times.moc"

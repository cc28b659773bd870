// The follow's line choice and the per-line tag times kept for the tick: the
// rule itself on small tables, and that no edit of the lines is ever missed.

#include "lyrics/time_tags.h"
#include "tests/support/plain_follow.h"
#include "timing/line_tag_cache.h"

#include <QRandomGenerator>
#include <QtTest>

using namespace tavrinel;
using tavrinel::test::plain_target;

namespace {

// Rows start at 0, so -1 can stand for "no target" in the tables.
int target_of(LineTagCache &cache, const QStringList &lines, qint64 position)
{
    return cache.follow_target(lines, position).value_or(-1);
}

} // namespace

// Fixed tables pin down the rule for choosing a line. The edit tests then change the lines behind
// a cache that has already answered, and compare it with plain_target() and first_tag_to_ms(),
// which work from the current lines alone.
class TestLineTagCache : public QObject
{
    Q_OBJECT

private slots:
    void follow_target_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<qint64>("position");
        QTest::addColumn<int>("expected"); // -1: no target

        const QStringList out_of_order = {QStringLiteral("[00:10.00]a"), QStringLiteral("[00:30.00]b"),
                                          QStringLiteral("[00:20.00]c")};
        // Rows 0 and 2 are reached at 25 s and row 1 (30 s) is not. An unreached line in between
        // does not end the search.
        QTest::newRow("10 30 20 at 25 s") << out_of_order << qint64(25000) << 2;
        // Here the order of lines beats the order of times: all three tags are reached, and the
        // answer is row 2 (20 s), the last reached row, not row 1 with the latest time.
        QTest::newRow("10 30 20 at 35 s") << out_of_order << qint64(35000) << 2;
        QTest::newRow("10 30 20 at 15 s") << out_of_order << qint64(15000) << 0;
        QTest::newRow("before the first tag") << out_of_order << qint64(9999) << -1;
        QTest::newRow("a tag reached exactly") << out_of_order << qint64(10000) << 0;
        // A three-digit fraction counts as milliseconds, so the second tag is 20005 ms. Rounding
        // it to hundredths would move the switch away from that exact position.
        const QStringList precise = {QStringLiteral("[00:01.00]a"), QStringLiteral("[00:20.005]b")};
        QTest::newRow("milliseconds, one before") << precise << qint64(20004) << 0;
        QTest::newRow("milliseconds, exactly") << precise << qint64(20005) << 1;
        QTest::newRow("equal times: the later line")
            << QStringList{QStringLiteral("[00:05.00]a"), QStringLiteral("[00:05.00]b"), QStringLiteral("[00:06.00]c")}
            << qint64(5500) << 1;
        QTest::newRow("untagged lines passed over")
            << QStringList{QStringLiteral("[00:05.00]a"), QStringLiteral("b"), QString()} << qint64(60000) << 0;
        // The second line starts to count at 50 s, its first tag in the text. Taking its smallest
        // tag, 1 s, would wrongly make row 1 the target at 10 s.
        QTest::newRow("the first tag of a line counts")
            << QStringList{QStringLiteral("[00:05.00]a"), QStringLiteral("x [00:50.00] [00:01.00]")}
            << qint64(10000) << 0;
        // A position of -1 lies before a tag at zero, so a clock without a time selects no line,
        // whereas position 0 selects it.
        QTest::newRow("no clock (-1)") << QStringList{QStringLiteral("[00:00.00]a")} << qint64(-1) << -1;
        QTest::newRow("zero reaches a zero tag") << QStringList{QStringLiteral("[00:00.00]a")} << qint64(0) << 0;
        QTest::newRow("no lines") << QStringList{} << qint64(1000) << -1;
    }

    void follow_target()
    {
        QFETCH(QStringList, lines);
        QFETCH(qint64, position);
        QFETCH(int, expected);
        LineTagCache cache;
        QCOMPARE(target_of(cache, lines, position), expected);
        // Asked again, from what it keeps.
        QCOMPARE(target_of(cache, lines, position), expected);
    }

    void edits_are_seen_at_once_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<int>("expected"); // at 25 s, after the edit

        QTest::newRow("line replaced") << QStringLiteral("replace") << 1;
        QTest::newRow("line changed in place") << QStringLiteral("in place") << 2;
        QTest::newRow("tag removed in place") << QStringLiteral("untag") << 0;
        QTest::newRow("line inserted at the top") << QStringLiteral("insert") << 3;
        QTest::newRow("line removed") << QStringLiteral("remove") << 1;
        QTest::newRow("lines swapped") << QStringLiteral("swap") << 1;
        QTest::newRow("all lines cleared") << QStringLiteral("clear") << -1;
        QTest::newRow("whole list replaced") << QStringLiteral("reassign") << 0;
        QTest::newRow("same text, new buffer") << QStringLiteral("copy") << 2;
    }

    void edits_are_seen_at_once()
    {
        QFETCH(QString, edit);
        QFETCH(int, expected);

        QStringList lines = {QStringLiteral("[00:10.00]a"), QStringLiteral("[00:30.00]b"), QStringLiteral("[00:20.00]c")};
        LineTagCache cache;
        // These two questions fill the cache before the edit. Without them the cache would meet
        // the edited lines first and could not be stale.
        QCOMPARE(target_of(cache, lines, 25000), 2);
        QCOMPARE(cache.time_of(lines, 1), std::optional<qint64>(30000));

        if (edit == QStringLiteral("replace")) {
            // Row 2 moves out of reach at 25 s and row 1 into reach, so the target must change
            // from 2 to 1. Remembering either old time gives a wrong row.
            lines[2] = QStringLiteral("[00:40.00]c");
            lines[1] = QStringLiteral("[00:15.00]b");
        } else if (edit == QStringLiteral("in place")) {
            // The length stays the same and the target stays row 2. A stale time shows up only in
            // the loop below, which expects 21000 instead of 20000.
            lines[2].replace(QStringLiteral("20"), QStringLiteral("21"));
        } else if (edit == QStringLiteral("untag")) {
            // The tag [00:20.00] is ten characters long, so just "c" remains and the target falls
            // back to row 0.
            lines[2].remove(0, 10);
        } else if (edit == QStringLiteral("insert")) {
            lines.insert(0, QStringLiteral("[00:00.00]intro"));
        } else if (edit == QStringLiteral("remove")) {
            lines.removeAt(2);
            lines[1] = QStringLiteral("[00:24.99]b");
        } else if (edit == QStringLiteral("swap")) {
            lines.swapItemsAt(1, 2);
        } else if (edit == QStringLiteral("clear")) {
            lines.clear();
        } else if (edit == QStringLiteral("reassign")) {
            lines = QStringList{QStringLiteral("[00:24.00]x"), QStringLiteral("[00:26.00]y")};
        } else if (edit == QStringLiteral("copy")) {
            // This constructor copies the characters, so the text is equal but its buffer is new.
            // The answers must not depend on which buffer holds the text.
            lines[2] = QString(lines.at(2).data(), lines.at(2).size());
        }

        QCOMPARE(target_of(cache, lines, 25000), expected);
        QCOMPARE(target_of(cache, lines, 25000), plain_target(lines, 25000));
        // Checking each row also catches a stale time that did not affect the target.
        for (qsizetype row = 0; row < lines.size(); ++row)
            QCOMPARE(cache.time_of(lines, row), first_tag_to_ms(lines.at(row)));
    }

    void random_edits_never_leave_it_stale()
    {
        // The fixed seed repeats the same sequence of edits in each run, so a failure can be
        // reproduced.
        QRandomGenerator random(4417);
        QStringList lines;
        LineTagCache cache;
        // About half of the lines carry a tag, a quarter are plain text and a quarter are null
        // strings.
        const auto random_line = [&] {
            switch (random.bounded(4)) {
            case 0:
                return QStringLiteral("plain %1").arg(random.bounded(100));
            case 1:
                return QString();
            default:
                return ms_to_tag(random.bounded(60000)) + QStringLiteral("line");
            }
        };
        for (int step = 0; step < 5000; ++step) {
            // The size is taken before the edit. It guards the draws below, because bounded()
            // needs a positive limit and the row must exist. An insertion may also use n itself,
            // which appends.
            const int n = static_cast<int>(lines.size());
            switch (random.bounded(6)) {
            case 0:
                lines.insert(n == 0 ? 0 : random.bounded(n + 1), random_line());
                break;
            case 1:
                if (n > 0)
                    lines.removeAt(random.bounded(n));
                break;
            case 2:
                if (n > 0)
                    lines[random.bounded(n)] = random_line();
                break;
            case 3:
                // The new tag becomes the first one and therefore the one that counts, even if the
                // line had a tag already.
                if (n > 0)
                    lines[random.bounded(n)].prepend(ms_to_tag(random.bounded(60000)));
                break;
            case 4:
                // The cut takes ten characters whatever they are. A shorter line such as "plain 7"
                // simply becomes empty.
                if (n > 0)
                    lines[random.bounded(n)].remove(0, 10);
                break;
            default:
                // Both draws may give the same row, in which case the step leaves the lines
                // unchanged and the cache must still answer correctly.
                if (n > 1)
                    lines.swapItemsAt(random.bounded(n), random.bounded(n));
                break;
            }
            // Positions run from -1000 to 60999 while tags stay below 60000, so the steps reach
            // both sides of the tagged range.
            const qint64 position = random.bounded(62000) - 1000;
            QCOMPARE(target_of(cache, lines, position), plain_target(lines, position));
            // One random row per step is enough over 5000 steps, and it leaves other rows unasked
            // for a while, so that several edits can pile up before their time is wanted.
            if (!lines.isEmpty()) {
                const int row = random.bounded(static_cast<int>(lines.size()));
                QCOMPARE(cache.time_of(lines, row), first_tag_to_ms(lines.at(row)));
            }
        }
    }
};

QTEST_MAIN(TestLineTagCache)
#include "test_line_tag_cache.moc"

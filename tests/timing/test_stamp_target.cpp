// Which line a stamp goes to: the selection, unless the follow shows the line
// being sung, whose time has come already; then the line after it when it
// has no stamp yet, else the one of the two whose stamp is nearer the press.

#include "timing/stamp_target.h"

#include <QtTest>

using namespace tavrinel;

// Feeds stamp_target and interlude_row one StampSituation per table row and checks the line a
// stamp goes to, whether that is the line after the sung one, and the row for an interlude. Both
// functions get the same situation, so a row shows how their answers differ: while the sung line
// is selected and finished, the interlude goes after it even when the stamp itself stays on it.
// The situation is plain values, so no window, player or document is needed. The two metatype
// declarations let optionals travel through table columns.
Q_DECLARE_METATYPE(std::optional<int>)
Q_DECLARE_METATYPE(std::optional<qint64>)

class TestStampTarget : public QObject
{
    Q_OBJECT

private slots:
    void target_data()
    {
        QTest::addColumn<int>("selected");
        QTest::addColumn<bool>("following");
        QTest::addColumn<std::optional<int>>("followed");
        QTest::addColumn<bool>("unfinished");
        QTest::addColumn<qint64>("press");
        QTest::addColumn<std::optional<qint64>>("followed_stamp");
        QTest::addColumn<std::optional<qint64>>("next_stamp");
        QTest::addColumn<std::optional<int>>("row");
        QTest::addColumn<bool>("moved_on");
        QTest::addColumn<int>("interlude");
        const std::optional<int> none;
        const std::optional<qint64> no_stamp;
        // Five lines, 0..4; the followed line's stamp at 8 s, the next at 12 s.
        const std::optional<qint64> at_8s = 8000;
        const std::optional<qint64> at_12s = 12000;
        // The press at 8300 and both stamps are the same as in a later row that follows; only the
        // follow is off here, and the interlude row changes from 3 to 2.
        QTest::newRow("paused or follow off: the selection")
            << 2 << false << std::optional(2) << false << qint64(8300) << at_8s << at_12s << std::optional(2) << false
            << 2;
        // Without a stamp on the next line nearness is not asked: the press is only 300 ms past
        // the sung line's stamp and still goes to row 3.
        QTest::newRow("first pass: the line after the sung one, which has no stamp yet")
            << 2 << true << std::optional(2) << false << qint64(8300) << at_8s << no_stamp << std::optional(3) << true
            << 3;
        QTest::newRow("first pass, late in the sung line: still the line after it")
            << 2 << true << std::optional(2) << false << qint64(11900) << at_8s << no_stamp << std::optional(3)
            << true << 3;
        // 8300 is 300 ms from 8000 and 3700 ms from 12000, so the sung line is timed again.
        QTest::newRow("timed again, stamps early: the sung line, its stamp 300 ms before the press")
            << 2 << true << std::optional(2) << false << qint64(8300) << at_8s << at_12s << std::optional(2) << false
            << 3;
        // 11700 is 3700 ms from 8000 and 300 ms from 12000, so the next line takes the stamp.
        QTest::newRow("timed again, stamps late: the next line, its stamp 300 ms after the press")
            << 2 << true << std::optional(2) << false << qint64(11700) << at_8s << at_12s << std::optional(3) << true
            << 3;
        // 9999 is 1999 ms from 8000 and 2001 ms from 12000.
        QTest::newRow("timed again, one stamp past the press by 1 ms more than the other: the nearer")
            << 2 << true << std::optional(2) << false << qint64(9999) << at_8s << at_12s << std::optional(2) << false
            << 3;
        // 10000 is 2000 ms from both stamps; the tie goes to the next line.
        QTest::newRow("timed again, halfway between the stamps: the next line, as on a first pass")
            << 2 << true << std::optional(2) << false << qint64(10000) << at_8s << at_12s << std::optional(3) << true
            << 3;
        // An interlude is a line holding only its stamp: it is timed again as any line.
        QTest::newRow("the next line an interlude stamp 400 ms on: the interlude")
            << 2 << true << std::optional(2) << false << qint64(9600) << at_8s << std::optional<qint64>(10000)
            << std::optional(3) << true << 3;
        // 8200 is 200 ms from 8000 and 800 ms from 9000.
        QTest::newRow("the sung line an interlude stamped 200 ms early: the interlude")
            << 2 << true << std::optional(2) << false << qint64(8200) << at_8s << std::optional<qint64>(9000)
            << std::optional(2) << false << 3;
        QTest::newRow("following, nothing sung yet: the selection")
            << 0 << true << none << false << qint64(500) << no_stamp << no_stamp << std::optional(0) << false << 0;
        // The follow shows row 3 but row 1 is selected, so both answers keep to row 1.
        QTest::newRow("following, the selection elsewhere: the selection")
            << 1 << true << std::optional(3) << false << qint64(12300) << at_12s << no_stamp << std::optional(1)
            << false << 1;
        // Row 4 is the last of five, so a missing next stamp does not mean an unstamped next line
        // here. The interlude row is 5, one past the last.
        QTest::newRow("following the last line, timed again: the last line")
            << 4 << true << std::optional(4) << false << qint64(16300) << std::optional<qint64>(16000) << no_stamp
            << std::optional(4) << false << 5;
        QTest::newRow("following the last line long after its stamp: still the last line, nothing after it")
            << 4 << true << std::optional(4) << false << qint64(40000) << std::optional<qint64>(16000) << no_stamp
            << std::optional(4) << false << 5;
        // By nearness 11700 would go to the next line, 300 ms against 3700; unfinished words come
        // before that and hold both answers at row 2.
        QTest::newRow("the sung line's words are not finished: go on with it")
            << 2 << true << std::optional(2) << true << qint64(11700) << at_8s << at_12s << std::optional(2) << false
            << 2;
        // Without a selection there is no row to stamp, yet an interlude still has a place: row 0.
        QTest::newRow("no selection") << -1 << true << std::optional(2) << false << qint64(8300) << at_8s << at_12s
                                      << none << false << 0;
    }
    void target()
    {
        QFETCH(int, selected);
        QFETCH(bool, following);
        QFETCH(std::optional<int>, followed);
        QFETCH(bool, unfinished);
        QFETCH(qint64, press);
        QFETCH(std::optional<qint64>, followed_stamp);
        QFETCH(std::optional<qint64>, next_stamp);
        QFETCH(std::optional<int>, row);
        QFETCH(bool, moved_on);
        QFETCH(int, interlude);
        // The members are filled by position, so this order must match the struct's. The 5 is the
        // number of lines, which makes row 4 the last.
        const StampSituation situation{selected, 5, following, followed, unfinished, press, followed_stamp, next_stamp};
        const StampTarget target = stamp_target(situation);
        QCOMPARE(target.row, row);
        QCOMPARE(target.after_followed_line, moved_on);
        QCOMPARE(interlude_row(situation), interlude);
    }
};

QTEST_GUILESS_MAIN(TestStampTarget)
#include "test_stamp_target.moc"

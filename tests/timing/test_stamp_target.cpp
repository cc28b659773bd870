// Which line a stamp goes to: the selection, unless the follow shows the line
// being sung, whose time has come already.

#include "timing/stamp_target.h"

#include <QtTest>

using namespace tavrinel;

// Feeds one StampSituation per row to stamp_target() and interlude_row(), so both answers are
// checked against the same state. The first gives the row to stamp, or none, and whether it moved
// past the followed line; the second gives the index at which an interlude line goes in. No window
// or player takes part.
Q_DECLARE_METATYPE(std::optional<int>)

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
        QTest::addColumn<std::optional<int>>("row");
        QTest::addColumn<bool>("moved_on");
        QTest::addColumn<int>("interlude");
        const std::optional<int> none;
        // Five lines, 0..4.
        QTest::newRow("paused or follow off: the selection") << 2 << false << std::optional(2) << false
                                                             << std::optional(2) << false << 2;
        // Selection and followed line are both 2, so the stamp goes to 3 and the interlude goes in
        // before 3.
        QTest::newRow("following the sung line: the one after it") << 2 << true << std::optional(2) << false
                                                                    << std::optional(3) << true << 3;
        QTest::newRow("following, nothing sung yet: the selection") << 0 << true << none << false << std::optional(0)
                                                                    << false << 0;
        QTest::newRow("following, the selection elsewhere: the selection") << 1 << true << std::optional(3) << false
                                                                           << std::optional(1) << false << 1;
        // Row 5 does not exist, so there is nothing to stamp, yet 5 is a valid place to insert:
        // the end of the list.
        QTest::newRow("following the last line: nothing begins after it") << 4 << true << std::optional(4) << false
                                                                          << none << true << 5;
        QTest::newRow("the sung line's words are not finished: go on with it")
            << 2 << true << std::optional(2) << true << std::optional(2) << false << 2;
        // Without a selection the followed line does not step in; an interlude goes to the top.
        QTest::newRow("no selection") << -1 << true << std::optional(2) << false << none << false << 0;
    }
    void target()
    {
        QFETCH(int, selected);
        QFETCH(bool, following);
        QFETCH(std::optional<int>, followed);
        QFETCH(bool, unfinished);
        QFETCH(std::optional<int>, row);
        QFETCH(bool, moved_on);
        QFETCH(int, interlude);
        // The 5 is the line count, which makes row 4 the last.
        const StampSituation situation{selected, 5, following, followed, unfinished};
        const StampTarget target = stamp_target(situation);
        QCOMPARE(target.row, row);
        QCOMPARE(target.after_followed_line, moved_on);
        QCOMPARE(interlude_row(situation), interlude);
    }
};

QTEST_GUILESS_MAIN(TestStampTarget)
#include "test_stamp_target.moc"

// Finding lines without a stamp and stamps that go backwards, without a window.

#include "timing/timing_check.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace tavrinel;

namespace {

constexpr auto missing = TimingIssue::missing_stamp;
constexpr auto backwards = TimingIssue::goes_backwards;

} // namespace

// Gives the vector a meta type, by which addColumn and QFETCH store and check a table cell.
Q_DECLARE_METATYPE(std::vector<TimingFinding>)

class TestTimingCheck : public QObject
{
    Q_OBJECT

private slots:
    void findings_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<std::vector<TimingFinding>>("expected");
        QTest::addColumn<QString>("note");

        // Equal stamps count as in order: only a time strictly below the one before is reported.
        QTest::newRow("in order") << QStringList{u"[00:01.00]a"_s, u"[00:01.00]b"_s, u"[00:02.00]c"_s}
                                  << std::vector<TimingFinding>{} << QString();
        QTest::newRow("empty and blank lines need no stamp")
            << QStringList{u"[00:01.00]a"_s, u""_s, u"  　"_s, u"[00:02.00]b"_s} << std::vector<TimingFinding>{}
            << QString();
        QTest::newRow("a line without a stamp")
            << QStringList{u"[00:01.00]a"_s, u"b"_s, u"[00:03.00]c"_s, u"d"_s}
            << std::vector<TimingFinding>{{1, missing}, {3, missing}}
            << u"タイムスタンプのない行 2 行 (最初: 2 行目)"_s;
        // Row 1 has no time, so 4.99 is held against 5.00 in row 0 and fails by 10 ms.
        QTest::newRow("backwards against the stamped line before, across an unstamped one")
            << QStringList{u"[00:05.00]a"_s, u"b"_s, u"[00:04.99]c"_s, u"[00:06.00]d"_s}
            << std::vector<TimingFinding>{{1, missing}, {2, backwards}}
            << u"タイムスタンプのない行 1 行 (最初: 2 行目) / 前の行より早いタイムスタンプ 1 行 (最初: 3 行目)"_s;
        // 3.00 passes although 9.00 came earlier, because it is compared with 2.00 and not with
        // the highest time so far.
        QTest::newRow("each step compared with the one before")
            << QStringList{u"[00:09.00]a"_s, u"[00:02.00]b"_s, u"[00:03.00]c"_s, u"[00:01.00]d"_s}
            << std::vector<TimingFinding>{{1, backwards}, {3, backwards}}
            << u"前の行より早いタイムスタンプ 2 行 (最初: 2 行目)"_s;
        // The full-width digits give 5.00, which makes 4.00 go backwards. Were they not read, row
        // 0 would be reported as missing instead.
        QTest::newRow("unicode digits read") << QStringList{u"[００:０５.００]a"_s, u"[00:04.00]b"_s}
                                             << std::vector<TimingFinding>{{1, backwards}}
                                             << u"前の行より早いタイムスタンプ 1 行 (最初: 2 行目)"_s;
        QTest::newRow("empty document") << QStringList{} << std::vector<TimingFinding>{} << QString();
    }
    void findings()
    {
        QFETCH(QStringList, lines);
        QFETCH(std::vector<TimingFinding>, expected);
        QFETCH(QString, note);
        QVERIFY(find_timing_issues(lines) == expected);
        QCOMPARE(timing_issues_note(lines), note);
    }

    void next_issue_data()
    {
        QTest::addColumn<int>("from_row");
        QTest::addColumn<int>("expected_row");
        QTest::newRow("from before the first") << -1 << 1;
        QTest::newRow("from the first finding to the next") << 1 << 3;
        QTest::newRow("between findings") << 2 << 3;
        QTest::newRow("after the last goes round") << 3 << 1;
    }
    void next_issue()
    {
        QFETCH(int, from_row);
        QFETCH(int, expected_row);
        // The findings are row 1, without a stamp, and row 3, where 1.00 follows 6.00. The search
        // leaves out from_row itself, so starting on 3 wraps round to 1.
        const QStringList lines{u"[00:05.00]a"_s, u"b"_s, u"[00:06.00]c"_s, u"[00:01.00]d"_s, u"[00:07.00]e"_s};
        const std::optional<TimingFinding> next = next_timing_issue(lines, from_row);
        QVERIFY(next);
        QCOMPARE(next->row, expected_row);
        // With nothing to report the result is empty, and the wrap-round ends.
        QVERIFY(!next_timing_issue({u"[00:01.00]a"_s, u""_s}, 0));
    }
};

// The checks work on plain strings, so a core application without a display is enough.
QTEST_GUILESS_MAIN(TestTimingCheck)
#include "test_timing_check.moc"

// Many lines stamped at once: what each line becomes, that the whole change
// is one undo step, and that lines it was not given keep their text.

#include "lyrics/lyrics_document.h"

#include <QtTest>

using namespace tavrinel;

// Runs LyricsDocument::stamp_lines over a table of cases, then checks the calls that should leave
// no trace in the history. A stamp in the table is a zero-based row, a line time in milliseconds
// and a list of word times that may be empty. Qt Test fills the table through the _data slot and
// calls the slot of the same name once per row, with a new document each time.
Q_DECLARE_METATYPE(std::vector<tavrinel::LineStamp>)

class TestStampLines : public QObject
{
    Q_OBJECT

private slots:
    void stamps_as_one_step_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<std::vector<LineStamp>>("stamps");
        QTest::addColumn<QStringList>("expected");

        const QStringList song = {QStringLiteral("[00:01.00]anchor"), QStringLiteral("free one"),
                                  QStringLiteral("free two"), QStringLiteral("[00:09.00]last anchor")};
        QTest::newRow("lines between anchors, anchors untouched")
            << song << std::vector<LineStamp>{{1, 3000, {}}, {2, 5500, {}}}
            << QStringList{QStringLiteral("[00:01.00]anchor"), QStringLiteral("[00:03.00]free one"),
                           QStringLiteral("[00:05.50]free two"), QStringLiteral("[00:09.00]last anchor")};
        QTest::newRow("a drafted stamp replaced, not added to")
            << QStringList{QStringLiteral("[00:02.00]again")} << std::vector<LineStamp>{{0, 2500, {}}}
            << QStringList{QStringLiteral("[00:02.50]again")};
        QTest::newRow("words get their tags in order, no end tag")
            << QStringList{QStringLiteral("one two three")}
            << std::vector<LineStamp>{{0, 1000, {1000, 1400, 1900}}}
            << QStringList{QStringLiteral("[00:01.00]<00:01.00>one <00:01.40>two <00:01.90>three")};
        // The closing <00:02.00> goes along with the old word tags: the two times given, 3000 and
        // 3300, leave exactly two tags.
        QTest::newRow("old word tags give way to the new ones")
            << QStringList{QStringLiteral("[00:01.00]<00:01.00>one <00:01.40>two<00:02.00>")}
            << std::vector<LineStamp>{{0, 3000, {3000, 3300}}}
            << QStringList{QStringLiteral("[00:03.00]<00:03.00>one <00:03.30>two")};
        QTest::newRow("more word times than words stop at the last word")
            << QStringList{QStringLiteral("one two")} << std::vector<LineStamp>{{0, 1000, {1000, 1500, 1800}}}
            << QStringList{QStringLiteral("[00:01.00]<00:01.00>one <00:01.50>two")};
        // Row 4 is past the end of a one-line document and is listed first, so skipping it must
        // not keep row 0 from getting its 2000 ms.
        QTest::newRow("a row that does not exist is passed over")
            << QStringList{QStringLiteral("a")} << std::vector<LineStamp>{{4, 1000, {}}, {0, 2000, {}}}
            << QStringList{QStringLiteral("[00:02.00]a")};
    }
    void stamps_as_one_step()
    {
        QFETCH(QStringList, lines);
        QFETCH(std::vector<LineStamp>, stamps);
        QFETCH(QStringList, expected);

        LyricsDocument document;
        document.replace_lines(lines, QStringLiteral("open"));
        const int steps = document.history().count();
        // The spy is created after replace_lines, so a reset caused by loading does not count.
        QSignalSpy resets(&document, &QAbstractItemModel::modelReset);

        document.stamp_lines(stamps, {}, QStringLiteral("draft"), 0);
        QCOMPARE(document.lines(), expected);
        QCOMPARE(document.history().count(), steps + 1);
        // The rows stay, so views keep their selection.
        QCOMPARE(resets.size(), 0);
        // Compares the times the document reports with a new reading of the expected text, so
        // times left over from before the stamping fail here.
        for (int row = 0; row < document.line_count(); ++row)
            QCOMPARE(document.times(row), read_line_times(expected.at(row)));

        QVERIFY(document.undo().has_value());
        QCOMPARE(document.lines(), lines);
        QVERIFY(document.redo().has_value());
        QCOMPARE(document.lines(), expected);
    }

    void nothing_to_change_records_nothing()
    {
        LyricsDocument document;
        document.replace_lines({QStringLiteral("[00:01.00]a")}, QStringLiteral("open"));
        const int steps = document.history().count();
        // The line already reads [00:01.00], so 1000 ms gives the same text, and the second call
        // has no stamps. An entry from either call would raise the count checked below.
        document.stamp_lines({{0, 1000, {}}}, {}, QStringLiteral("draft"), 0);
        document.stamp_lines({}, {}, QStringLiteral("draft"), 0);
        QCOMPARE(document.history().count(), steps);
    }
};

QTEST_GUILESS_MAIN(TestStampLines)
#include "test_stamp_lines.moc"

// What of a finished draft the window takes: the rows asked for whose lines
// did not change while it ran, at the times their tags read back as, and the
// lines as the draft reads them.

#include "lyrics/lyrics_document.h"
#include "timing/draft_runner.h"

#include <QtTest>

using namespace tavrinel;

Q_DECLARE_METATYPE(std::vector<int>)

class TestDraftTaking : public QObject
{
    Q_OBJECT

private slots:
    void takes_unchanged_rows_data()
    {
        QTest::addColumn<QStringList>("lines_now");
        QTest::addColumn<std::vector<int>>("taken_rows");
        QTest::addColumn<int>("passed_over");

        const QStringList start = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
        QTest::newRow("nothing changed") << start << std::vector<int>{1, 2} << 0;
        QTest::newRow("a drafted line stamped meanwhile")
            << QStringList{QStringLiteral("a"), QStringLiteral("[00:05.00]b"), QStringLiteral("c")}
            << std::vector<int>{2} << 1;
        QTest::newRow("a line not asked for changed") << QStringList{QStringLiteral("x"), QStringLiteral("b"), QStringLiteral("c")}
                                                      << std::vector<int>{1, 2} << 0;
        QTest::newRow("a line inserted meanwhile")
            << QStringList{QStringLiteral("a"), QStringLiteral("new"), QStringLiteral("b"), QStringLiteral("c")}
            << std::vector<int>{} << 2;
    }
    void takes_unchanged_rows()
    {
        QFETCH(QStringList, lines_now);
        QFETCH(std::vector<int>, taken_rows);
        QFETCH(int, passed_over);

        DraftRequest request;
        request.lines_at_start = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
        request.rows = {1, 2};
        DraftResult result;
        // Row 0 drafted too, though not asked for: it is never taken.
        result.lines = {{0, 500, 0.9, {}}, {1, 1234, 0.7, {1234, 1500}}, {2, 2000, 1.4, {}}};
        const TakenDraft taken = draft_to_take(request, result, lines_now);

        std::vector<int> rows;
        for (const LineStamp &stamp : taken.stamps)
            rows.push_back(stamp.row);
        QCOMPARE(rows, taken_rows);
        QCOMPARE(taken.passed_over, passed_over);
        QCOMPARE(taken.drafted.size(), taken.stamps.size());
        for (std::size_t i = 0; i < taken.stamps.size(); ++i) {
            // The time a tag can hold, the same for the line and the review.
            QCOMPARE(taken.stamps[i].ms % 10, qint64(0));
            QCOMPARE(taken.drafted[i].ms, taken.stamps[i].ms);
            QVERIFY(taken.drafted[i].confidence >= 0.0 && taken.drafted[i].confidence <= 1.0);
        }
        if (!rows.empty() && rows.front() == 1) {
            QCOMPARE(taken.stamps.front().ms, qint64(1230));
            QCOMPARE(taken.stamps.front().word_starts_ms, (std::vector<qint64>{1234, 1500}));
        }
    }

    void lines_as_the_draft_reads_them()
    {
        LyricsDocument document;
        document.replace_lines({QStringLiteral("[00:01.00]<00:01.00>one <00:01.50>two"), QStringLiteral("  "),
                                QStringLiteral("[00:03.00]drafted"), QStringLiteral("plain")},
                               QStringLiteral("open"));
        const std::vector<DraftLineInput> inputs = draft_inputs(document, {false, false, true});
        QCOMPARE(inputs.size(), std::size_t(4));
        QCOMPARE(inputs[0].text, QStringLiteral("one two"));
        QCOMPARE(inputs[0].anchor_ms, std::optional<qint64>(1000));
        QVERIFY(inputs[1].blank);
        QVERIFY(!inputs[0].blank);
        // A free row is drafted again: its stamp is no anchor.
        QCOMPARE(inputs[2].anchor_ms, std::optional<qint64>());
        QCOMPARE(inputs[3].text, QStringLiteral("plain"));
        QCOMPARE(inputs[3].anchor_ms, std::optional<qint64>());
    }
};

QTEST_GUILESS_MAIN(TestDraftTaking)
#include "test_draft_taking.moc"

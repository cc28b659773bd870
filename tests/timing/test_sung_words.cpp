// Which words of the line being sung have begun: counted from the word tags
// at a position, and the tick's record that says when the lit words change.

#include "timing/sung_words.h"

#include <QTest>

using namespace tavrinel;

namespace {

const QString song_line = QStringLiteral("[00:10.00]<00:10.00>夜明けの <00:12.00>歌が <00:14.00>聴こえる<00:16.00>");

} // namespace

class TestSungWords : public QObject
{
    Q_OBJECT

private slots:
    void count_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<qint64>("position");
        QTest::addColumn<int>("sung");

        QTest::newRow("before the first word") << song_line << qint64(9'990) << 0;
        QTest::newRow("at the first word") << song_line << qint64(10'000) << 1;
        QTest::newRow("just before the second") << song_line << qint64(11'999) << 1;
        QTest::newRow("at the second") << song_line << qint64(12'000) << 2;
        QTest::newRow("the last word") << song_line << qint64(15'000) << 3;
        QTest::newRow("after the end tag every word stays sung") << song_line << qint64(60'000) << 3;
        QTest::newRow("text before the first word tag begins with the line")
            << QStringLiteral("[00:10.00]intro <00:11.00>word") << qint64(10'500) << 1;
        QTest::newRow("times out of order stop at the first word still to come")
            << QStringLiteral("<00:10.00>a <00:20.00>b <00:15.00>c") << qint64(16'000) << 1;
        QTest::newRow("adjacent tags: the empty word counts")
            << QStringLiteral("<00:01.00><00:02.00>b") << qint64(2'000) << 2;
        QTest::newRow("no word tags: one untimed word") << QStringLiteral("[00:10.00]plain") << qint64(0) << 1;
    }

    void count()
    {
        QFETCH(QString, line);
        QFETCH(qint64, position);
        QFETCH(int, sung);
        QCOMPARE(sung_word_count(parse_word_tags(line), position), sung);
    }

    void record_follows_rows_positions_and_edits()
    {
        QStringList lines = {song_line, QStringLiteral("[00:20.00]plain"),
                             QStringLiteral("[00:30.00]<00:30.00>one <00:31.00>two")};
        SungWords record;
        using State = SungWords::State;

        QVERIFY(!record.update(lines, std::nullopt, 5'000));
        QCOMPARE(record.state(), State{});

        QVERIFY(record.update(lines, 0, 10'500));
        QCOMPARE(record.state(), (State{0, 1}));
        QVERIFY2(!record.update(lines, 0, 11'000), "the same word: nothing to repaint");
        QVERIFY(record.update(lines, 0, 12'000));
        QCOMPARE(record.state(), (State{0, 2}));

        // An edit of the sung line is read at the next tick.
        lines[0] = QStringLiteral("[00:10.00]<00:10.00>夜明けの <00:12.50>歌が <00:14.00>聴こえる<00:16.00>");
        QVERIFY(record.update(lines, 0, 12'000));
        QCOMPARE(record.state(), (State{0, 1}));

        QVERIFY2(record.update(lines, 1, 20'500), "a line without word tags lights nothing");
        QCOMPARE(record.state(), State{});
        QVERIFY(!record.update(lines, 1, 21'000));

        QVERIFY(record.update(lines, 2, 31'000));
        QCOMPARE(record.state(), (State{2, 2}));
        QVERIFY2(record.update(lines, 7, 31'000), "a row past the list lights nothing");
        QCOMPARE(record.state(), State{});

        QVERIFY(record.update(lines, 2, 30'000));
        QVERIFY(record.clear());
        QVERIFY(!record.clear());
        QCOMPARE(record.state(), State{});
    }
};

QTEST_APPLESS_MAIN(TestSungWords)
#include "test_sung_words.moc"

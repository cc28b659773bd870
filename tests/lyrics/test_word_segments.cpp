#include "lyrics/word_segments.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace tavrinel;

namespace {

// "text" per segment, "ms|text" for a stamped one: a row reads like the line.
QStringList describe(const QString &line, const LineSegments &parts)
{
    QStringList described;
    for (const WordSegment &segment : parts.segments) {
        const QString text = line.mid(segment.start, segment.length);
        described.append(segment.ms ? QString::number(*segment.ms) + u'|' + text : text);
    }
    return described;
}

// Where each segment's tag goes: its mark, or the bare position shown as "^".
QStringList describe_marks(const QString &line, const LineSegments &parts)
{
    QStringList marks;
    for (const WordSegment &segment : parts.segments)
        marks.append(segment.mark_length == 0 ? u"^"_s + QString::number(segment.mark_start)
                                              : line.mid(segment.mark_start, segment.mark_length));
    return marks;
}

} // namespace

class TestWordSegments : public QObject
{
    Q_OBJECT

private slots:
    void segments_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("segments");
        QTest::addColumn<QStringList>("marks");

        QTest::newRow("English splits at spaces, each word keeps the space after it")
            << u"[00:01.00]Hello brave world"_s << QStringList{u"Hello "_s, u"brave "_s, u"world"_s}
            << QStringList{u"^10"_s, u"^16"_s, u"^22"_s};
        QTest::newRow("leading and trailing white space are no segment")
            << u"  one  two \t"_s << QStringList{u"one  "_s, u"two"_s} << QStringList{u"^2"_s, u"^7"_s};
        QTest::newRow("ideographic space splits Japanese")
            << u"夜明けの\u3000歌が"_s << QStringList{u"夜明けの\u3000"_s, u"歌が"_s} << QStringList{u"^0"_s, u"^5"_s};
        QTest::newRow("Japanese without spaces splits at ICU's words")
            << u"夜明けの歌が聴こえる"_s << QStringList{u"夜明け"_s, u"の"_s, u"歌"_s, u"が"_s, u"聴こえる"_s}
            << QStringList{u"^0"_s, u"^3"_s, u"^4"_s, u"^5"_s, u"^6"_s};
        QTest::newRow("Japanese punctuation joins the word before it")
            << u"ああ、夜明け。"_s << QStringList{u"ああ、"_s, u"夜明け。"_s} << QStringList{u"^0"_s, u"^3"_s};
        QTest::newRow("English punctuation joins the word before it")
            << u"Hello, world!"_s << QStringList{u"Hello, "_s, u"world!"_s} << QStringList{u"^0"_s, u"^7"_s};
        QTest::newRow("a dash between words joins the word before it")
            << u"wait - now"_s << QStringList{u"wait - "_s, u"now"_s} << QStringList{u"^0"_s, u"^7"_s};
        QTest::newRow("leading punctuation joins the first word")
            << u"「東京タワー」へ"_s << QStringList{u"「東京タワー」"_s, u"へ"_s} << QStringList{u"^0"_s, u"^7"_s};
        QTest::newRow("Japanese and English without spaces")
            << u"東京Towerへ"_s << QStringList{u"東京"_s, u"Tower"_s, u"へ"_s}
            << QStringList{u"^0"_s, u"^2"_s, u"^7"_s};
        QTest::newRow("Japanese and English with a space split at the space only")
            << u"I love 東京タワー"_s << QStringList{u"I "_s, u"love "_s, u"東京タワー"_s}
            << QStringList{u"^0"_s, u"^2"_s, u"^7"_s};
        QTest::newRow("one word") << u"[00:02.00]Hello"_s << QStringList{u"Hello"_s} << QStringList{u"^10"_s};
        QTest::newRow("punctuation only is one segment") << u"……！"_s << QStringList{u"……！"_s}
                                                           << QStringList{u"^0"_s};
        QTest::newRow("empty line") << QString() << QStringList() << QStringList();
        QTest::newRow("line tag only") << u"[00:01.00]"_s << QStringList() << QStringList();
        QTest::newRow("white space only") << u"[00:01.00] \u3000\t"_s << QStringList() << QStringList();
        QTest::newRow("an emoji beside a word stays whole")
            << u"go \U0001F600 now"_s << QStringList{u"go \U0001F600 "_s, u"now"_s}
            << QStringList{u"^0"_s, u"^6"_s};

        QTest::newRow("'|' splits there and nowhere else")
            << u"夜明け|の歌|が 聴こえる"_s << QStringList{u"夜明け"_s, u"の歌"_s, u"が 聴こえる"_s}
            << QStringList{u"^0"_s, u"|"_s, u"|"_s};
        QTest::newRow("a run of '|' is one split, a leading one marks the first word")
            << u"|ab||cd|"_s << QStringList{u"ab"_s, u"cd"_s} << QStringList{u"|"_s, u"||"_s};

        QTest::newRow("stamped words, the rest split at '|'")
            << u"[00:12.00]<00:12.00>夜明け<00:12.84>の|歌|が"_s
            << QStringList{u"12000|夜明け"_s, u"12840|の"_s, u"歌"_s, u"が"_s}
            << QStringList{u"<00:12.00>"_s, u"<00:12.84>"_s, u"|"_s, u"|"_s};
        QTest::newRow("a stamped line is not split again")
            << u"<00:01.00>Hello world<00:02.00>"_s << QStringList{u"1000|Hello world"_s}
            << QStringList{u"<00:01.00>"_s};
        QTest::newRow("text before the first word tag stays a segment of its own")
            << u"[00:01.00]intro <00:02.00>word"_s << QStringList{u"intro "_s, u"2000|word"_s}
            << QStringList{u"^10"_s, u"<00:02.00>"_s};
        QTest::newRow("a tag right after a tag is a stamped word without text")
            << u"<00:01.00><00:02.00>a"_s << QStringList{u"1000|"_s, u"2000|a"_s}
            << QStringList{u"<00:01.00>"_s, u"<00:02.00>"_s};
    }

    void segments()
    {
        QFETCH(QString, line);
        QFETCH(QStringList, segments);
        QFETCH(QStringList, marks);
        const LineSegments parts = segment_line(line);
        QCOMPARE(describe(line, parts), segments);
        QCOMPARE(describe_marks(line, parts), marks);
    }

    // Each Return's line, from the untimed line to the ended one.
    void stamps_in_order_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QList<qint64>>("times");
        QTest::addColumn<QStringList>("lines");

        QTest::newRow("Japanese: the plan is written at the first word, each '|' goes with its word")
            << u"夜明けの歌"_s << QList<qint64>{12000, 12840, 13500, 14904}
            << QStringList{u"[00:12.00]<00:12.00>夜明け|の|歌"_s, u"[00:12.00]<00:12.00>夜明け<00:12.84>の|歌"_s,
                           u"[00:12.00]<00:12.00>夜明け<00:12.84>の<00:13.50>歌"_s,
                           u"[00:12.00]<00:12.00>夜明け<00:12.84>の<00:13.50>歌<00:14.90>"_s};
        QTest::newRow("English keeps its line tag and spaces; the end tag goes before trailing space")
            << u"[00:11.00]  Hello world  "_s << QList<qint64>{12000, 12500, 13000}
            << QStringList{u"[00:11.00]  <00:12.00>Hello |world  "_s, u"[00:11.00]  <00:12.00>Hello <00:12.50>world  "_s,
                           u"[00:11.00]  <00:12.00>Hello <00:12.50>world<00:13.00>  "_s};
        QTest::newRow("the person's '|' go as their words are stamped")
            << u"夜|明け"_s << QList<qint64>{1000, 2000, 3000}
            << QStringList{u"[00:01.00]<00:01.00>夜|明け"_s, u"[00:01.00]<00:01.00>夜<00:02.00>明け"_s,
                           u"[00:01.00]<00:01.00>夜<00:02.00>明け<00:03.00>"_s};
        QTest::newRow("a line of one word")
            << u"Hello"_s << QList<qint64>{5000, 6000}
            << QStringList{u"[00:05.00]<00:05.00>Hello"_s, u"[00:05.00]<00:05.00>Hello<00:06.00>"_s};
        QTest::newRow("a partly stamped line goes on after its last stamped word")
            << u"[00:01.00]intro <00:02.00>a|b"_s << QList<qint64>{3000, 4000}
            << QStringList{u"[00:01.00]intro <00:02.00>a<00:03.00>b"_s, u"[00:01.00]intro <00:02.00>a<00:03.00>b<00:04.00>"_s};
        QTest::newRow("an ended line starts again with the split it was stamped with")
            << u"[00:01.00]<00:01.00>夜明け<00:02.00>の歌<00:03.00>"_s << QList<qint64>{5000, 6000, 7000}
            << QStringList{u"[00:01.00]<00:05.00>夜明け|の歌"_s, u"[00:01.00]<00:05.00>夜明け<00:06.00>の歌"_s,
                           u"[00:01.00]<00:05.00>夜明け<00:06.00>の歌<00:07.00>"_s};
        QTest::newRow("word tags without a line tag: the first word's time becomes it")
            << u"<00:01.00>a |b"_s << QList<qint64>{2000, 3000}
            << QStringList{u"[00:01.00]<00:01.00>a <00:02.00>b"_s, u"[00:01.00]<00:01.00>a <00:02.00>b<00:03.00>"_s};
        QTest::newRow("negative times are written as 0")
            << u"a b"_s << QList<qint64>{-40, -1, -5000}
            << QStringList{u"[00:00.00]<00:00.00>a |b"_s, u"[00:00.00]<00:00.00>a <00:00.00>b"_s,
                           u"[00:00.00]<00:00.00>a <00:00.00>b<00:00.00>"_s};
    }

    void stamps_in_order()
    {
        QFETCH(QString, line);
        QFETCH(QList<qint64>, times);
        QFETCH(QStringList, lines);
        QString current = line;
        for (qsizetype i = 0; i < times.size(); ++i) {
            const std::optional<WordStamp> stamp = stamp_next_word(current, times.at(i));
            QVERIFY(stamp);
            QCOMPARE(stamp->line, lines.at(i));
            const bool last = i + 1 == times.size();
            QCOMPARE(stamp->kind, last ? WordStampKind::end : WordStampKind::word);
            current = stamp->line;
        }
    }

    void nothing_to_stamp_data()
    {
        QTest::addColumn<QString>("line");
        QTest::newRow("empty") << QString();
        QTest::newRow("line tag only") << u"[00:01.00]"_s;
        QTest::newRow("white space") << u" \u3000"_s;
        QTest::newRow("'|' only") << u"||"_s;
    }

    void nothing_to_stamp()
    {
        QFETCH(QString, line);
        QVERIFY(!stamp_next_word(line, 1000));
        QVERIFY(!end_words_early(line, 1000));
        QVERIFY(!nudge_last_word(line, 10));
    }

    void ends_early_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("ended"); // empty: refused

        QTest::newRow("the words not stamped join the last stamped one")
            << u"[00:01.00]<00:01.00>夜明け<00:02.00>の|歌|が "_s << u"[00:01.00]<00:01.00>夜明け<00:02.00>の歌が<00:09.00> "_s;
        QTest::newRow("a line without a line tag gets its first word's time")
            << u"intro <00:02.00>a |b"_s << u"[00:02.00]intro <00:02.00>a b<00:09.00>"_s;
        QTest::newRow("no word stamped") << u"[00:01.00]夜明け|の"_s << QString();
        QTest::newRow("already ended") << u"<00:01.00>a<00:02.00>"_s << QString();
    }

    void ends_early()
    {
        QFETCH(QString, line);
        QFETCH(QString, ended);
        QCOMPARE(end_words_early(line, 9000).value_or(QString()), ended);
    }

    void nudges_the_last_word_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<qint64>("delta");
        QTest::addColumn<QString>("nudged");
        QTest::addColumn<qint64>("ms");

        const QString line = u"[00:01.00]<00:01.00>a <00:02.00>b |c"_s;
        QTest::newRow("later") << line << qint64(10) << u"[00:01.00]<00:01.00>a <00:02.01>b |c"_s << qint64(2010);
        QTest::newRow("earlier") << line << qint64(-100) << u"[00:01.00]<00:01.00>a <00:01.90>b |c"_s << qint64(1900);
        QTest::newRow("never before 0") << line << qint64(-5000) << u"[00:01.00]<00:01.00>a <00:00.00>b |c"_s
                                        << qint64(0);
        QTest::newRow("the word, not the end tag")
            << u"<00:01.00>a<00:02.00>"_s << qint64(10) << u"<00:01.01>a<00:02.00>"_s << qint64(1010);
    }

    void nudges_the_last_word()
    {
        QFETCH(QString, line);
        QFETCH(qint64, delta);
        QFETCH(QString, nudged);
        QFETCH(qint64, ms);
        const std::optional<NudgedWord> result = nudge_last_word(line, delta);
        QVERIFY(result);
        QCOMPARE(result->line, nudged);
        QCOMPARE(result->ms, ms);
    }

    void nudge_needs_a_stamped_word()
    {
        QVERIFY(!nudge_last_word(u"[00:01.00]a b"_s, 10));
    }
};

QTEST_GUILESS_MAIN(TestWordSegments)
#include "test_word_segments.moc"

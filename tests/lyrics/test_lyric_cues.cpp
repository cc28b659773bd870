/*
 * Checks build_cues() by turning lyric lines into cues and comparing them, written out as text
 * rows, with the rows a test expects. Two tests share the file, each fed by a data function of its
 * own: one fixes times, order and line numbers for timed, repeated, odd and empty input, the other
 * proves that the words of a cue joined with their white space give its text. Times are
 * milliseconds throughout, and the number after L is the index in the input list.
 */
#include "lyrics/lyric_cues.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace tavrinel;

namespace {

// Both tests use this line. It ends in a tag with no text after it, which gives the last word its
// end: 14900.
const QString ENHANCED = u"[00:12.00]<00:12.00>夜明けの <00:12.84>歌が <00:13.50>聴こえる<00:14.90>"_s;

// "start-end Lline text", then " | start-end word" per word, the white space
// after a word in quotes: a row reads like the cue.
QString describe(const LyricCue &cue)
{
    // The text goes in last: each arg() call fills the lowest marker left, so a "%1" in a lyric
    // would be filled by a later call.
    QString s = u"%1-%2 L%3 %4"_s.arg(cue.start_ms).arg(cue.end_ms).arg(cue.line).arg(cue.text);
    for (const CueWord &word : cue.words) {
        s += u" | %1-%2 %3"_s.arg(word.start_ms).arg(word.end_ms).arg(word.text);
        if (!word.space_after.isEmpty())
            s += u"+\""_s + word.space_after + u'"';
    }
    return s;
}

// Gives QCOMPARE a plain string list, so a failure names the first row that differs.
QStringList describe(const QList<LyricCue> &cues)
{
    QStringList described;
    for (const LyricCue &cue : cues)
        described.append(describe(cue));
    return described;
}

} // namespace

// QtTest runs each private slot as a test; a slot ending in _data supplies the rows for the slot
// without that ending.
class TestLyricCues : public QObject
{
    Q_OBJECT

private slots:
    void builds_cues_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<qint64>("song_ms"); // -1: unknown
        QTest::addColumn<qint64>("offset_ms");
        QTest::addColumn<QStringList>("cues");

        QTest::newRow("line-timed lines, the last to the song's end")
            << QStringList{u"[00:01.00]one"_s, u"[00:05.50]two"_s} << qint64(10000) << qint64(0)
            << QStringList{u"1000-5500 L0 one"_s, u"5500-10000 L1 two"_s};
        // The end tag at 14900 wins over the next stamp at 20000, leaving a gap with no cue.
        QTest::newRow("word-timed line ends at its end tag, not at the next stamp")
            << QStringList{ENHANCED, u"[00:20.00]next"_s} << qint64(30000) << qint64(0)
            << QStringList{u"12000-14900 L0 夜明けの 歌が 聴こえる | 12000-12840 夜明けの+\" \" | 12840-13500 歌が+\" \" "
                           u"| 13500-14900 聴こえる"_s,
                           u"20000-30000 L1 next"_s};
        // The last word has no tag after it, so it takes the cue's end, which is the next line's
        // stamp: 4000.
        QTest::newRow("word-timed line without an end tag: its last word ends with the cue")
            << QStringList{u"[00:01.00]<00:01.00>夜明け<00:01.50>の<00:02.00>歌"_s, u"[00:04.00]次"_s}
            << qint64(6000) << qint64(0)
            << QStringList{u"1000-4000 L0 夜明けの歌 | 1000-1500 夜明け | 1500-2000 の | 2000-4000 歌"_s,
                           u"4000-6000 L1 次"_s};
        // An ideographic space counts as no text. The empty stamps at 3000 and 9000 end a and b,
        // and b stays L2 because skipped lines still count.
        QTest::newRow("interlude stamp ends the cue before it and makes none")
            << QStringList{u"[00:01.00]a"_s, u"[00:03.00]"_s, u"[00:07.00]b"_s, u"[00:09.00]　"_s}
            << qint64(20000) << qint64(0) << QStringList{u"1000-3000 L0 a"_s, u"7000-9000 L2 b"_s};
        // x runs from 2000 to 6000 straight past the unstamped lines; y is L4 since they keep
        // their index.
        QTest::newRow("lines without a stamp make no cue and end nothing")
            << QStringList{u"title text"_s, u"[00:02.00]x"_s, u"no stamp"_s, u"[re:some tool]"_s,
                           u"[00:06.00]y"_s, u""_s}
            << qint64(8000) << qint64(0) << QStringList{u"2000-6000 L1 x"_s, u"6000-8000 L4 y"_s};
        // With no song length the last cue lasts 5000: 60000 becomes 60000-65000.
        QTest::newRow("last line, song length unknown")
            << QStringList{u"[00:01.00]a"_s, u"[01:00.00]last"_s} << qint64(-1) << qint64(0)
            << QStringList{u"1000-60000 L0 a"_s, u"60000-65000 L1 last"_s};
        // A song end before the stamp is no use as an end, so the 5000 applies here too.
        QTest::newRow("last line stamped after the song's end")
            << QStringList{u"[03:00.00]late"_s} << qint64(120000) << qint64(0)
            << QStringList{u"180000-185000 L0 late"_s};
        // Ending at 120000 would make a cue of no length, so an equal song end is passed over as
        // well.
        QTest::newRow("last line stamped at the song's very end")
            << QStringList{u"[02:00.00]at the end"_s} << qint64(120000) << qint64(0)
            << QStringList{u"120000-125000 L0 at the end"_s};
        // The 5000 counts from the last word's start, 18000, and not from the cue's start, 10000.
        QTest::newRow("last word-timed line, length unknown: after its last word")
            << QStringList{u"[00:10.00]<00:10.00>a <00:18.00>b"_s} << qint64(-1) << qint64(0)
            << QStringList{u"10000-23000 L0 a b | 10000-18000 a+\" \" | 18000-23000 b"_s};
        // Ends are found after sorting: verse stops at 40000, where the repeat of the line above
        // it begins.
        QTest::newRow("repeated stamps on one line: a cue each, in time order")
            << QStringList{u"[00:10.00][00:40.00]chorus"_s, u"[00:20.00]verse"_s} << qint64(50000) << qint64(0)
            << QStringList{u"10000-20000 L0 chorus"_s, u"20000-40000 L1 verse"_s, u"40000-50000 L0 chorus"_s};
        // The repeat is 30000 later, so each word time and the end tag move by that: 10500 becomes
        // 40500.
        QTest::newRow("repeated stamps with word tags: the repeat's words move with it")
            << QStringList{u"[00:10.00][00:40.00]<00:10.00>cho<00:10.50>rus<00:11.00>"_s, u"[00:20.00]verse"_s}
            << qint64(60000) << qint64(0)
            << QStringList{u"10000-11000 L0 chorus | 10000-10500 cho | 10500-11000 rus"_s,
                           u"20000-40000 L1 verse"_s,
                           u"40000-41000 L0 chorus | 40000-40500 cho | 40500-41000 rus"_s};
        // 40200 lies just after the second stamp, so the first cue gets its words 30000 earlier,
        // at 10200.
        QTest::newRow("words stamped at the repeat belong to it")
            << QStringList{u"[00:10.00][00:40.00]<00:40.20>la<00:41.00>"_s} << qint64(60000) << qint64(0)
            << QStringList{u"10000-11000 L0 la | 10200-11000 la"_s, u"40000-41000 L0 la | 40200-41000 la"_s};
        // The end tag lies 5000 after the first stamp, and the repeat keeps that length. No word
        // is timed, so the cue has no words.
        QTest::newRow("end tag alone on a repeated line")
            << QStringList{u"[00:10.00][00:40.00]chorus<00:15.00>"_s} << qint64(60000) << qint64(0)
            << QStringList{u"10000-15000 L0 chorus"_s, u"40000-45000 L0 chorus"_s};
        QTest::newRow("a stamp earlier than the line before: cues in time order")
            << QStringList{u"[00:10.00]b"_s, u"[00:05.00]a"_s, u"[00:15.00]c"_s} << qint64(20000) << qint64(0)
            << QStringList{u"5000-10000 L1 a"_s, u"10000-15000 L0 b"_s, u"15000-20000 L2 c"_s};
        // An equal stamp ends nothing, or a would have no length. The two keep their input order.
        QTest::newRow("two lines at one moment both run to the next later stamp")
            << QStringList{u"[00:05.00]a"_s, u"[00:05.00]b"_s, u"[00:08.00]c"_s} << qint64(9000) << qint64(0)
            << QStringList{u"5000-8000 L0 a"_s, u"5000-8000 L1 b"_s, u"8000-9000 L2 c"_s};
        QTest::newRow("an end tag past the next stamp keeps the overlap")
            << QStringList{u"[00:01.00]<00:01.00>long<00:06.00>"_s, u"[00:04.00]over"_s} << qint64(8000)
            << qint64(0) << QStringList{u"1000-6000 L0 long | 1000-6000 long"_s, u"4000-8000 L1 over"_s};
        QTest::newRow("an end tag before the stamp is ignored")
            << QStringList{u"[00:05.00]text<00:02.00>"_s, u"[00:09.00]x"_s} << qint64(10000) << qint64(0)
            << QStringList{u"5000-9000 L0 text"_s, u"9000-10000 L1 x"_s};
        // Each start is held between the word before it and the cue's end. a rises from 4000 to
        // 5000, c from 5500 to 6000, and d drops from 9000 to 7000. A word may thus have no
        // length, as b has.
        QTest::newRow("word times kept in order and within the cue")
            << QStringList{u"[00:05.00]<00:04.00>a<00:06.00>b<00:05.50>c<00:09.00>d<00:07.00>"_s,
                           u"[00:08.00]n"_s}
            << qint64(10000) << qint64(0)
            << QStringList{u"5000-7000 L0 abcd | 5000-6000 a | 6000-6000 b | 6000-7000 c | 7000-7000 d"_s,
                           u"8000-10000 L1 n"_s};
        QTest::newRow("word tags without a line tag: stamped at the first word")
            << QStringList{u"<00:03.00>hello <00:03.50>world<00:04.00>"_s} << qint64(10000) << qint64(0)
            << QStringList{u"3000-4000 L0 hello world | 3000-3500 hello+\" \" | 3500-4000 world"_s};
        // The space before intro is dropped; the ideographic one after it is kept as its
        // space_after.
        QTest::newRow("text before the first word tag starts with the cue")
            << QStringList{u"[00:01.00] intro　<00:02.00>歌<00:03.00>"_s} << qint64(10000) << qint64(0)
            << QStringList{u"1000-3000 L0 intro　歌 | 1000-2000 intro+\"　\" | 2000-3000 歌"_s};
        // a ends at 2000 and b starts at 3000. The spaces on both sides of the pause tag join up
        // after a.
        QTest::newRow("a tag with nothing after it is a pause")
            << QStringList{u"[00:01.00]<00:01.00>a <00:02.00> <00:03.00>b<00:04.00>"_s} << qint64(10000)
            << qint64(0) << QStringList{u"1000-4000 L0 a  b | 1000-2000 a+\"  \" | 3000-4000 b"_s};
        // The first tag ends the word at 2000, the second ends the cue at 3000.
        QTest::newRow("two tags before the last word's end")
            << QStringList{u"[00:01.00]<00:01.00>a<00:02.00><00:03.00>"_s} << qint64(10000) << qint64(0)
            << QStringList{u"1000-3000 L0 a | 1000-2000 a"_s};
        // Removing the inner tag leaves a new <00:02.00>, which must not show up in the text
        // either. The cue then has no words and runs to the song's end.
        QTest::newRow("tags formed by taking tags out: timed as a whole")
            << QStringList{u"[00:01.00]<00:01.00>a<00:0<00:02.00>2.00>b"_s} << qint64(5000) << qint64(0)
            << QStringList{u"1000-5000 L0 ab"_s};
        // 200 less 500 is held at 0, while the word at 2500 moves to 2000 along with its line.
        QTest::newRow("offset is taken off every time, never below 0")
            << QStringList{u"[00:00.20]a"_s, u"[00:02.00]<00:02.00>b <00:02.50>c<00:03.00>"_s} << qint64(10000)
            << qint64(500) << QStringList{u"0-1500 L0 a"_s, u"1500-2500 L1 b c | 1500-2000 b+\" \" | 2000-2500 c"_s};
        // Taking off -1000 adds 1000 to the stamp; the song's end stays at 10000.
        QTest::newRow("negative offset shows the lyrics later")
            << QStringList{u"[00:01.00]a"_s} << qint64(10000) << qint64(-1000)
            << QStringList{u"2000-10000 L0 a"_s};
        QTest::newRow("no lines") << QStringList() << qint64(1000) << qint64(0) << QStringList();
        QTest::newRow("only interlude stamps")
            << QStringList{u"[00:01.00]"_s, u"[00:02.00]<00:02.50>"_s} << qint64(1000) << qint64(0) << QStringList();
        // The minutes overflow qint64. The start is capped one below its maximum, which leaves
        // room for a later end.
        QTest::newRow("a stamp at the largest time still ends after it starts")
            << QStringList{u"[99999999999999999999:00.00]x"_s} << qint64(-1) << qint64(0)
            << QStringList{u"9223372036854775806-9223372036854775807 L0 x"_s};
    }

    void builds_cues()
    {
        QFETCH(QStringList, lines);
        QFETCH(qint64, song_ms);
        QFETCH(qint64, offset_ms);
        QFETCH(QStringList, cues);
        CueOptions options;
        // The -1 is not passed on; an unknown length leaves the option at its default.
        if (song_ms >= 0)
            options.song_length_ms = song_ms;
        options.offset_ms = offset_ms;
        const QList<LyricCue> built = build_cues(lines, options);
        QCOMPARE(describe(built), cues);
        // QCOMPARE has left the function if the rows differ, so this loop also catches an expected
        // row whose cue ends no later than it starts.
        for (const LyricCue &cue : built)
            QVERIFY2(cue.end_ms > cue.start_ms, qPrintable(describe(cue)));
    }

    // The words and the white space between them are the cue's text, so a
    // writer that puts them side by side shows what the line shows.
    void words_spell_the_text_data()
    {
        QTest::addColumn<QString>("line");
        QTest::newRow("enhanced") << ENHANCED;
        QTest::newRow("ideographic and repeated spaces")
            << u"[00:01.00]<00:01.00>夜明けの　<00:02.00>  歌が <00:03.00>　聴こえる　<00:04.00>"_s;
        // A word holds white space after it but none before, so the leading spaces must be missing
        // from the text as well.
        QTest::newRow("untimed text first") << u"[00:01.00]  ah, <00:02.00>yes<00:03.00>"_s;
        QTest::newRow("pause in the middle") << u"[00:01.00]<00:01.00>a <00:02.00> <00:03.00>b"_s;
    }

    void words_spell_the_text()
    {
        QFETCH(QString, line);
        const QList<LyricCue> cues = build_cues({line}, {});
        // Must come before first(), which needs a list that is not empty.
        QCOMPARE(cues.size(), 1);
        QString spelled;
        for (const CueWord &word : cues.first().words)
            spelled += word.text + word.space_after;
        QCOMPARE(spelled, cues.first().text);
    }
};

// Cues are plain data, so a core application without a GUI is enough.
QTEST_GUILESS_MAIN(TestLyricCues)
#include "test_lyric_cues.moc"

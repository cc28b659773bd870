/*
 * Runs tables of sample lines through the splitting of a timed lyric line into line tags, words
 * and an end tag, and through the writing, stripping and reducing of those tags. Parsing is pinned
 * first, down to the offsets. The writing and round-trip slots then address words by their index
 * in such a parse and compare whole lines, while the last three slots compare what is left once
 * tags are taken out. The slots share no state but one constant sample line.
 */
#include "lyrics/word_tags.h"

#include <QTest>

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace tavrinel;

namespace {

// Parses to line tag 12000, words at 12000, 12840 and 13500, and end tag 14900. The space after a
// word belongs to that word. Several tables pair this line with literal results, so a change here
// has to be carried into them too.
const QString ENHANCED = u"[00:12.00]<00:12.00>夜明けの <00:12.84>歌が <00:13.50>聴こえる<00:14.90>"_s;

// "ms|text" per word, "-" for a word without a time: a row reads like the line.
QStringList describe_words(const QString &line, const WordTaggedLine &parsed)
{
    // Offsets index into the line that was parsed, so pass that same line and not a rewritten one.
    // A word with no text still gives an entry, such as "2000|", which keeps empty segments
    // visible when lists are compared.
    QStringList described;
    for (const TaggedWord &word : parsed.words)
        described.append((word.ms ? QString::number(*word.ms) : u"-"_s) + u'|'
                         + line.mid(word.text_start, word.text_length));
    return described;
}

} // namespace

// Qt Test calls the slot ending in _data first, then runs its namesake once per row. QFETCH needs
// the exact column type, which is why rows spell out qint64(-1) or qsizetype(1) and not plain
// numbers.
class TestWordTags : public QObject
{
    Q_OBJECT

private slots:
    void parses_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QList<qint64>>("line_ms");
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<qint64>("end_ms"); // -1: no end tag

        // A bare {} cannot be streamed into a row, since it has no type, so the empty list is
        // named.
        const QList<qint64> none;
        QTest::newRow("enhanced line") << ENHANCED << QList<qint64>{12000}
                                       << QStringList{u"12000|夜明けの "_s, u"12840|歌が "_s, u"13500|聴こえる"_s}
                                       << qint64(14900);
        QTest::newRow("word tags without a line tag")
            << u"<00:01.00>hello <00:02.00>world"_s << none << QStringList{u"1000|hello "_s, u"2000|world"_s}
            << qint64(-1);
        // Text ahead of the first word tag becomes a word without a time. It is kept as a word, so
        // indexes count it: "word" is index 1 here, not 0.
        QTest::newRow("text before the first word tag")
            << u"[00:01.00]intro <00:02.00>word"_s << QList<qint64>{1000}
            << QStringList{u"-|intro "_s, u"2000|word"_s} << qint64(-1);
        QTest::newRow("white space before the first word tag")
            << u"[00:01.00] <00:01.00>a"_s << QList<qint64>{1000} << QStringList{u"-| "_s, u"1000|a"_s}
            << qint64(-1);
        QTest::newRow("line tag, no word tags") << u"[00:01.00]just text"_s << QList<qint64>{1000}
                                                << QStringList{u"-|just text"_s} << qint64(-1);
        QTest::newRow("no tags at all") << u"text"_s << none << QStringList{u"-|text"_s} << qint64(-1);
        // An empty line, like a line tag with nothing after it, gives no words at all, not one
        // word with empty text.
        QTest::newRow("empty line") << QString() << none << QStringList() << qint64(-1);
        QTest::newRow("line tag only") << u"[00:01.00]"_s << QList<qint64>{1000} << QStringList() << qint64(-1);
        QTest::newRow("run of line tags") << u"[00:01.00][00:30.00]<00:01.00>la"_s << QList<qint64>{1000, 30000}
                                          << QStringList{u"1000|la"_s} << qint64(-1);
        QTest::newRow("one word with end tag") << u"[00:05.00]<00:05.00>Hello<00:06.00>"_s << QList<qint64>{5000}
                                               << QStringList{u"5000|Hello"_s} << qint64(6000);
        QTest::newRow("one word, no end tag") << u"<00:05.00>Hello"_s << none << QStringList{u"5000|Hello"_s}
                                              << qint64(-1);
        // A tag with no text after it ends the line even when no word came before it, so 2000
        // lands in the end tag and not in an empty word.
        QTest::newRow("end tag only") << u"[00:01.00]<00:02.00>"_s << QList<qint64>{1000} << QStringList()
                                      << qint64(2000);
        QTest::newRow("end tag before trailing white space")
            << u"<00:01.00>a<00:02.00>　 "_s << none << QStringList{u"1000|a"_s} << qint64(2000);
        QTest::newRow("adjacent tags at the start")
            << u"<00:01.00><00:02.00>word"_s << none << QStringList{u"1000|"_s, u"2000|word"_s} << qint64(-1);
        QTest::newRow("empty segment in the middle")
            << u"<00:01.00>a<00:02.00><00:03.00>b<00:04.00>"_s << none
            << QStringList{u"1000|a"_s, u"2000|"_s, u"3000|b"_s} << qint64(4000);
        // Just the last tag can be the end tag. The one before it, at 2000, stays a word with
        // empty text, so its time is not lost when the line is written back.
        QTest::newRow("two tags at the end: the last ends the line")
            << u"<00:01.00>a<00:02.00><00:03.00>"_s << none << QStringList{u"1000|a"_s, u"2000|"_s}
            << qint64(3000);
        // The part after a second colon is a fraction like the one after a point: 1:02:03 is 60000
        // + 2000 + 30 = 62030. Two digits count hundredths, three count milliseconds, and minutes
        // may run past two digits.
        QTest::newRow("tag forms") << u"<1:02:03>a<00:12.345>b<00:13.005>c<100:00.00>"_s << none
                                   << QStringList{u"62030|a"_s, u"12345|b"_s, u"13005|c"_s} << qint64(6000000);
        QTest::newRow("full-width digits") << u"[０１:２３.４５]<０１:２３.４５>歌<０１:２４.００>"_s
                                           << QList<qint64>{83450} << QStringList{u"83450|歌"_s} << qint64(84000);
        QTest::newRow("arabic-indic digits") << u"<\u0660\u0661:\u0662\u0663.\u0664\u0665>x"_s << none
                                             << QStringList{u"83450|x"_s} << qint64(-1);
        // These digits take two UTF-16 units each, so this tag is 16 units long and not 10.
        // Offsets and lengths count units, and a parser that steps by one digit per unit would
        // fail here.
        QTest::newRow("math bold digits (surrogate pairs)")
            << QString::fromUcs4(U"<\U0001D7CE\U0001D7CF:\U0001D7D0\U0001D7D1.\U0001D7D2\U0001D7D3>x") << none
            << QStringList{u"83450|x"_s} << qint64(-1);
        QTest::newRow("html-like tag is text") << u"<b>bold</b>"_s << none << QStringList{u"-|<b>bold</b>"_s}
                                               << qint64(-1);
        QTest::newRow("space inside is text") << u"< 00:01.00>x"_s << none << QStringList{u"-|< 00:01.00>x"_s}
                                              << qint64(-1);
        QTest::newRow("unclosed is text") << u"[00:01.00]<00:01.00"_s << QList<qint64>{1000}
                                          << QStringList{u"-|<00:01.00"_s} << qint64(-1);
        QTest::newRow("one fraction digit is text") << u"<00:01.0>x"_s << none << QStringList{u"-|<00:01.0>x"_s}
                                                    << qint64(-1);
        // A tag must close with the partner of its opening bracket. Neither half counts here, so
        // the whole line is one untimed word.
        QTest::newRow("mismatched brackets are text")
            << u"<00:01.00]x[00:02.00>"_s << none << QStringList{u"-|<00:01.00]x[00:02.00>"_s} << qint64(-1);
        QTest::newRow("negative is text") << u"<-1:00.00>x"_s << none << QStringList{u"-|<-1:00.00>x"_s}
                                          << qint64(-1);
        QTest::newRow("text-like tag before a word tag")
            << u"<b><00:01.00>x"_s << none << QStringList{u"-|<b>"_s, u"1000|x"_s} << qint64(-1);
        QTest::newRow("doubled angle brackets")
            << u"<<00:01.00>>x"_s << none << QStringList{u"-|<"_s, u"1000|>x"_s} << qint64(-1);
        // Square-bracket tags count as line tags just in the run that opens the line. After text
        // or a word tag, as here and in the next row, they stay part of the word.
        QTest::newRow("line tag inside the text is text")
            << u"<00:01.00>a[00:02.00]b"_s << none << QStringList{u"1000|a[00:02.00]b"_s} << qint64(-1);
        QTest::newRow("word tag before a line tag")
            << u"<00:01.00>[00:02.00]x"_s << none << QStringList{u"1000|[00:02.00]x"_s} << qint64(-1);
        // 0xD835 is also the first half of the math bold digits above. Without its second half it
        // has to stay in the word and must not swallow the "<" that follows.
        QTest::newRow("unpaired surrogate in a word")
            << u"<00:01.00>a"_s + QChar(0xD835) + u"<00:02.00>b"_s << none
            << QStringList{u"1000|a"_s + QChar(0xD835), u"2000|b"_s} << qint64(-1);
    }

    void parses()
    {
        QFETCH(QString, line);
        QFETCH(QList<qint64>, line_ms);
        QFETCH(QStringList, words);
        QFETCH(qint64, end_ms);

        const WordTaggedLine parsed = parse_word_tags(line);
        QList<qint64> got_line_ms;
        for (const LeadingTag &tag : parsed.line_tags)
            got_line_ms.append(tag.ms);
        QCOMPARE(got_line_ms, line_ms);
        QCOMPARE(describe_words(line, parsed), words);
        // -1 cannot clash with a real time, as a tag with a minus sign is read as text.
        QCOMPARE(parsed.end_tag ? parsed.end_tag->ms : qint64(-1), end_ms);

        // The offsets tile the line: line tags, then each word's tag and
        // text, then the end tag; every tag span reads as its time.
        qsizetype pos = 0;
        // pos is where the next piece must begin. For "[00:05.00]<00:05.00>Hello<00:06.00>" it
        // goes 0, 10 after the line tag, 25 after the word's tag and text, and 35, the line's
        // size, after the end tag. A gap or overlap fails at the piece where it occurs.
        for (const LeadingTag &tag : parsed.line_tags) {
            QCOMPARE(tag.start, pos);
            pos += tag.length;
        }
        for (const TaggedWord &word : parsed.words) {
            QCOMPARE(word.tag_start, pos);
            if (word.ms) {
                const auto tag = time_tag_at(line, word.tag_start, u'<', u'>');
                // QVERIFY leaves the slot on failure, so the reads through tag below are not
                // reached with an empty result.
                QVERIFY(tag);
                QCOMPARE(tag->length, word.tag_length);
                QCOMPARE(tag->ms, *word.ms);
            } else {
                // An untimed word has a tag span of length 0, so its tag_start and text_start are
                // the same place. That place is where a new tag goes in.
                QCOMPARE(word.tag_length, 0);
            }
            QCOMPARE(word.text_start, word.tag_start + word.tag_length);
            pos = word.text_start + word.text_length;
        }
        if (parsed.end_tag) {
            QCOMPARE(parsed.end_tag->start, pos);
            pos += parsed.end_tag->length;
            // White space after the end tag belongs to no piece, so pos may stop short of the
            // line's size here, but by nothing else.
            QVERIFY(line.mid(pos).trimmed().isEmpty());
        } else {
            QCOMPARE(pos, line.size());
        }
    }

    void writes_one_word_time_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<qsizetype>("word");
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("expected");

        QTest::newRow("middle word") << ENHANCED << qsizetype(1) << qint64(13000)
                                     << u"[00:12.00]<00:12.00>夜明けの <00:13.00>歌が <00:13.50>聴こえる<00:14.90>"_s;
        QTest::newRow("last word, end tag untouched")
            << ENHANCED << qsizetype(2) << qint64(14000)
            << u"[00:12.00]<00:12.00>夜明けの <00:12.84>歌が <00:14.00>聴こえる<00:14.90>"_s;
        // Just the addressed tag changes form; the first keeps its own spelling. 12345 ms is
        // 1234.5 hundredths and goes to the even 1234, while 12355 two rows on goes up to 1236.
        QTest::newRow("other form rewritten in ours") << u"<1:02:03>a <00:12.345>b"_s << qsizetype(1) << qint64(12345)
                                                      << u"<1:02:03>a <00:12.34>b"_s;
        QTest::newRow("full-width rewritten in ours") << u"<００:０１.００>a b"_s << qsizetype(0) << qint64(1500)
                                                      << u"<00:01.50>a b"_s;
        QTest::newRow("rounds half to even") << u"<00:01.00>a"_s << qsizetype(0) << qint64(12355)
                                             << u"<00:12.36>a"_s;
        // An untimed word gets its tag inserted right before its text, so after the line tag and
        // not at the start of the line.
        QTest::newRow("untimed text gets a tag") << u"[00:01.00]intro <00:02.00>word"_s << qsizetype(0)
                                                 << qint64(1000) << u"[00:01.00]<00:01.00>intro <00:02.00>word"_s;
        QTest::newRow("plain line gets a tag") << u"hello"_s << qsizetype(0) << qint64(500) << u"<00:00.50>hello"_s;
        QTest::newRow("empty segment") << u"<00:01.00><00:02.00>word"_s << qsizetype(0) << qint64(1500)
                                       << u"<00:01.50><00:02.00>word"_s;
        QTest::newRow("text-like tags untouched") << u"<b><00:01.00>x</b>"_s << qsizetype(1) << qint64(2000)
                                                  << u"<b><00:02.00>x</b>"_s;
        // The line has one word, so index 1 would be the end tag. It is out of range, and an index
        // out of range returns the line unchanged.
        QTest::newRow("end tag is no word") << u"<00:01.00>a<00:02.00>"_s << qsizetype(1) << qint64(3000)
                                            << u"<00:01.00>a<00:02.00>"_s;
        QTest::newRow("index past the words") << ENHANCED << qsizetype(3) << qint64(1000) << ENHANCED;
        QTest::newRow("negative index") << ENHANCED << qsizetype(-1) << qint64(1000) << ENHANCED;
        QTest::newRow("line tag only: no word") << u"[00:01.00]"_s << qsizetype(0) << qint64(1000) << u"[00:01.00]"_s;
        QTest::newRow("white space alone is no word to time")
            << u"[00:01.00]\u3000 "_s << qsizetype(0) << qint64(1000) << u"[00:01.00]\u3000 "_s;
        // White space counts as a word when a tag follows it, whereas in the row above, with
        // nothing after it, there is no word to time.
        QTest::newRow("white space before an end tag is a word")
            << u" <00:02.00>"_s << qsizetype(0) << qint64(1000) << u"<00:01.00> <00:02.00>"_s;
        // Negative times are raised to 0 before writing. The result, 1000 followed by 0, also
        // shows that times are not kept in ascending order.
        QTest::newRow("a negative time is written as 0") << u"<00:01.00>a <00:02.00>b"_s << qsizetype(1) << qint64(-40)
                                                         << u"<00:01.00>a <00:00.00>b"_s;
        QTest::newRow("a negative time for untimed text") << u"intro"_s << qsizetype(0) << qint64(-1)
                                                          << u"<00:00.00>intro"_s;
    }

    void writes_one_word_time()
    {
        QFETCH(QString, line);
        QFETCH(qsizetype, word);
        QFETCH(qint64, ms);
        QFETCH(QString, expected);
        const QString written = with_word_time(line, word, ms);
        QCOMPARE(written, expected);
        // Rows that leave the line alone include indexes -1 and 3, which may not be used to look
        // up a word, so the second parse is skipped for them.
        if (written != line) {
            const WordTaggedLine reread = parse_word_tags(written);
            QVERIFY(word < reread.words.size());
            // The time read back is the rounded one, not ms itself: 12355 comes back as 12360.
            // Sending ms through the tag writer and reader gives the same rounding, and max
            // repeats the raising of negative times.
            QCOMPARE(reread.words.at(word).ms, time_tag_at(ms_to_word_tag(std::max<qint64>(ms, 0)), 0, u'<', u'>')->ms);
        }
    }

    // Tags that are read here are already in the written form with two fraction digits, so
    // rewriting loses nothing. A row with <00:12.345> or full-width digits would come back
    // changed.
    void round_trip_data()
    {
        QTest::addColumn<QString>("line");
        QTest::newRow("enhanced line") << ENHANCED;
        QTest::newRow("no line tag") << u"<00:01.00>hello <00:02.00>world<00:03.00>"_s;
        QTest::newRow("untimed text first") << u"[00:01.00]intro <00:02.00>word"_s;
        QTest::newRow("adjacent tags") << u"<00:01.00><00:02.00>a<00:03.00><00:04.00>"_s;
        QTest::newRow("text-like tags around") << u"<b><00:01.00>x</b> < 00:02.00> <00:03.00"_s;
        QTest::newRow("long minutes") << u"[100:00.00]<100:00.00>la<100:01.00>"_s;
        QTest::newRow("plain") << u"just text"_s;
    }

    void round_trip()
    {
        QFETCH(QString, line);
        const WordTaggedLine parsed = parse_word_tags(line);
        QString rewritten = line;
        // Indexes from the first parse stay valid while rewritten changes, because replacing a
        // word's time neither adds nor removes words.
        for (qsizetype i = 0; i < parsed.words.size(); ++i) {
            // Writing to an untimed word would insert a tag, and the line could no longer match.
            if (parsed.words.at(i).ms)
                rewritten = with_word_time(rewritten, i, *parsed.words.at(i).ms);
        }
        QCOMPARE(rewritten, line);
    }

    void removes_word_tags_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("expected");
        QTest::newRow("enhanced line") << ENHANCED << u"[00:12.00]夜明けの 歌が 聴こえる"_s;
        QTest::newRow("no line tag") << u"<00:01.00>hello <00:02.00>world"_s << u"hello world"_s;
        QTest::newRow("all forms") << u"<1:02:03>a<00:12.345>b<０１:２３.４５>c"_s << u"abc"_s;
        QTest::newRow("math bold")
            << QString::fromUcs4(U"<\U0001D7CE\U0001D7CF:\U0001D7D0\U0001D7D1.\U0001D7D2\U0001D7D3>x") << u"x"_s;
        QTest::newRow("adjacent tags") << u"<00:01.00><00:02.00>a<00:03.00>"_s << u"a"_s;
        QTest::newRow("text-like tags stay") << u"<b>x</b>< 00:01.00><00:01.0><00:01.00"_s
                                             << u"<b>x</b>< 00:01.00><00:01.0><00:01.00"_s;
        QTest::newRow("doubled angle brackets") << u"<<00:01.00>>x"_s << u"<>x"_s;
        // Taking out the inner tag leaves "a<00:02.00>b", which holds a new tag. One pass is not
        // enough: removal has to go on until no word tag is left.
        QTest::newRow("a tag formed by taking one out goes too") << u"a<00:0<00:01.00>2.00>b"_s << u"ab"_s;
        QTest::newRow("line tags stay") << u"[00:01.00][00:02.00]<00:01.00>a[00:03.00]"_s
                                        << u"[00:01.00][00:02.00]a[00:03.00]"_s;
        QTest::newRow("white space stays") << u"<00:01.00> a <00:02.00>　b　"_s << u" a 　b　"_s;
        QTest::newRow("empty") << QString() << QString();
    }

    void removes_word_tags()
    {
        QFETCH(QString, line);
        QFETCH(QString, expected);
        QCOMPARE(remove_word_tags(line), expected);
    }

    void line_level_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("expected");
        QTest::newRow("enhanced line keeps its line tag") << ENHANCED << u"[00:12.00]夜明けの 歌が 聴こえる"_s;
        // The first timed word supplies the line tag, 17000 here, and the end tag at 18000 is
        // dropped with the other word tags.
        QTest::newRow("the first word's time becomes the line tag")
            << u"<00:17.00>only word tags<00:18.00>"_s << u"[00:17.00]only word tags"_s;
        QTest::newRow("untimed text before the first word tag")
            << u"intro <00:05.25>word"_s << u"[00:05.25]intro word"_s;
        // With no timed word to draw on, the end tag's time is used.
        QTest::newRow("an end tag alone") << u"<00:02.00>"_s << u"[00:02.00]"_s;
        QTest::newRow("no word tags at all stays as it is") << u"plain line"_s << u"plain line"_s;
        QTest::newRow("a line tag alone stays") << u"[00:01.00]x"_s << u"[00:01.00]x"_s;
        QTest::newRow("empty") << QString() << QString();
    }

    void line_level()
    {
        QFETCH(QString, line);
        QFETCH(QString, expected);
        QCOMPARE(line_level_lrc(line), expected);
    }

    void text_without_tags_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("trim");
        QTest::addColumn<QString>("expected");
        QTest::newRow("enhanced line") << ENHANCED << true << u"夜明けの 歌が 聴こえる"_s;
        QTest::newRow("trims after the word tags are gone")
            << u"[00:01.00]<00:01.00>　a <00:02.00>b <00:03.00>"_s << true << u"a b"_s;
        QTest::newRow("untrimmed") << u"[00:01.00]<00:01.00>　a <00:02.00>b <00:03.00>"_s << false << u"　a b "_s;
        QTest::newRow("run of line tags") << u"[00:01.00][00:02.00]<00:01.00>la"_s << true << u"la"_s;
        // Line tags have to be taken off before word tags. In the other order, [00:02.00] would
        // move to the front and be removed as a line tag, losing text.
        QTest::newRow("line tag after a word tag is text")
            << u"<00:01.00>[00:02.00]x"_s << true << u"[00:02.00]x"_s;
        QTest::newRow("text-like tags stay") << u"[00:01.00]<b>x</b> <00:01.0>"_s << true << u"<b>x</b> <00:01.0>"_s;
        QTest::newRow("no tags") << u" x "_s << true << u"x"_s;
    }

    void text_without_tags()
    {
        QFETCH(QString, line);
        QFETCH(bool, trim);
        QFETCH(QString, expected);
        // One column sets both flags, so rows run with both on or both off.
        QCOMPARE(line_text_without_tags(line, trim, trim), expected);
    }
};

// Starts the tests with a QCoreApplication, so no display is needed. The .moc include below
// belongs here because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestWordTags)
#include "test_word_tags.moc"

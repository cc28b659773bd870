/*
 * Checks how a lyric line is cut into words and how those words get their times one key press
 * after another. The cutting tests turn the segments and their marks into readable strings and
 * compare those, under each WordSplit choice and for lines with tags or '|'. The stamping tests
 * work on the line's text alone: a press takes a line and gives back a new one, which is the input
 * of the next press, so the split plan and the progress both live in the text as '|' and time
 * tags. Refusals come back as an empty optional, shown in most tables as an empty string.
 */
#include "lyrics/word_segments.h"

#include <QSet>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace tavrinel;

namespace {

// "text" per segment, "ms|text" for a stamped one: a row reads like the line.
QStringList describe(const QString &line, const LineSegments &parts)
{
    // The time is shown only when the segment has one, so a stamped word without text still
    // appears, as "1000|", and can't be mistaken for an unstamped one.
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
    // A mark length of 0 means that nothing is written there yet and a tag would be inserted at
    // that position. Otherwise the mark is the tag or the run of '|' that a new tag would replace.
    // Positions count UTF-16 units from the start of the whole line, line tag included.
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
    // Three columns for each line: the pieces, and for each piece the place of its tag. The two
    // lists must be equally long.
    void segments_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("segments");
        QTest::addColumn<QStringList>("marks");

        // The line tag takes 10 characters and "Hello " and "brave " take 6 each, which gives 10,
        // 16 and 22.
        QTest::newRow("English splits at spaces, each word keeps the space after it")
            << u"[00:01.00]Hello brave world"_s << QStringList{u"Hello "_s, u"brave "_s, u"world"_s}
            << QStringList{u"^10"_s, u"^16"_s, u"^22"_s};
        // White space between words belongs to the word before it, but at either end of the line
        // it belongs to none. So the first tag goes at 2, behind the leading spaces.
        QTest::newRow("leading and trailing white space are no segment")
            << u"  one  two \t"_s << QStringList{u"one  "_s, u"two"_s} << QStringList{u"^2"_s, u"^7"_s};
        // One space anywhere turns off the splitting by dictionary: 夜明けの stays whole here, while
        // the next row cuts the same text into 夜明け and の.
        QTest::newRow("ideographic space splits Japanese")
            << u"夜明けの\u3000歌が"_s << QStringList{u"夜明けの\u3000"_s, u"歌が"_s} << QStringList{u"^0"_s, u"^5"_s};
        QTest::newRow("Japanese without spaces splits at ICU's words")
            << u"夜明けの歌が聴こえる"_s << QStringList{u"夜明け"_s, u"の"_s, u"歌"_s, u"が"_s, u"聴こえる"_s}
            << QStringList{u"^0"_s, u"^3"_s, u"^4"_s, u"^5"_s, u"^6"_s};
        QTest::newRow("Japanese punctuation joins the word before it")
            << u"ああ、夜明け。"_s << QStringList{u"ああ、"_s, u"夜明け。"_s} << QStringList{u"^0"_s, u"^3"_s};
        QTest::newRow("English punctuation joins the word before it")
            << u"Hello, world!"_s << QStringList{u"Hello, "_s, u"world!"_s} << QStringList{u"^0"_s, u"^7"_s};
        // The dash stands alone between spaces, yet it makes no segment, since there is nothing in
        // it to sing.
        QTest::newRow("a dash between words joins the word before it")
            << u"wait - now"_s << QStringList{u"wait - "_s, u"now"_s} << QStringList{u"^0"_s, u"^7"_s};
        // An opening bracket has no word before it and goes with the one after it. The closing
        // bracket joins the word before as usual.
        QTest::newRow("leading punctuation joins the first word")
            << u"「東京タワー」へ"_s << QStringList{u"「東京タワー」"_s, u"へ"_s} << QStringList{u"^0"_s, u"^7"_s};
        QTest::newRow("Japanese and English without spaces")
            << u"東京Towerへ"_s << QStringList{u"東京"_s, u"Tower"_s, u"へ"_s}
            << QStringList{u"^0"_s, u"^2"_s, u"^7"_s};
        QTest::newRow("Japanese and English with a space split at the space only")
            << u"I love 東京タワー"_s << QStringList{u"I "_s, u"love "_s, u"東京タワー"_s}
            << QStringList{u"^0"_s, u"^2"_s, u"^7"_s};
        QTest::newRow("one word") << u"[00:02.00]Hello"_s << QStringList{u"Hello"_s} << QStringList{u"^10"_s};
        // With no word to join, the punctuation becomes a segment itself, so the line can still be
        // stamped.
        QTest::newRow("punctuation only is one segment") << u"……！"_s << QStringList{u"……！"_s}
                                                           << QStringList{u"^0"_s};
        QTest::newRow("empty line") << QString() << QStringList() << QStringList();
        QTest::newRow("line tag only") << u"[00:01.00]"_s << QStringList() << QStringList();
        QTest::newRow("white space only") << u"[00:01.00] \u3000\t"_s << QStringList() << QStringList();
        // The emoji takes two UTF-16 units, so "now" starts at 3 + 2 + 1 = 6. Like punctuation, it
        // goes with the word before it.
        QTest::newRow("an emoji beside a word stays whole")
            << u"go \U0001F600 now"_s << QStringList{u"go \U0001F600 "_s, u"now"_s}
            << QStringList{u"^0"_s, u"^6"_s};

        // Once a line holds a '|', neither spaces nor ICU split it any further, hence が 聴こえる in
        // one piece. The '|' itself is in no segment; it is the mark of the piece after it.
        QTest::newRow("'|' splits there and nowhere else")
            << u"夜明け|の歌|が 聴こえる"_s << QStringList{u"夜明け"_s, u"の歌"_s, u"が 聴こえる"_s}
            << QStringList{u"^0"_s, u"|"_s, u"|"_s};
        // The run "||" is one mark, so a single tag replaces both. The '|' at the end has no text
        // after it and makes no segment.
        QTest::newRow("a run of '|' is one split, a leading one marks the first word")
            << u"|ab||cd|"_s << QStringList{u"ab"_s, u"cd"_s} << QStringList{u"|"_s, u"||"_s};

        // Once there is a word tag, the untimed rest is split only at '|'. The pieces without a
        // time are the ones still to be stamped.
        QTest::newRow("stamped words, the rest split at '|'")
            << u"[00:12.00]<00:12.00>夜明け<00:12.84>の|歌|が"_s
            << QStringList{u"12000|夜明け"_s, u"12840|の"_s, u"歌"_s, u"が"_s}
            << QStringList{u"<00:12.00>"_s, u"<00:12.84>"_s, u"|"_s, u"|"_s};
        // The last tag has no text after it. It is the end of the last word and gives no segment.
        QTest::newRow("a stamped line is not split again")
            << u"<00:01.00>Hello world<00:02.00>"_s << QStringList{u"1000|Hello world"_s}
            << QStringList{u"<00:01.00>"_s};
        // Text before the first tag has no time and no mark, only the position right after the
        // line tag.
        QTest::newRow("text before the first word tag stays a segment of its own")
            << u"[00:01.00]intro <00:02.00>word"_s << QStringList{u"intro "_s, u"2000|word"_s}
            << QStringList{u"^10"_s, u"<00:02.00>"_s};
        // The first tag is followed by another tag, not by the end of the line, so it counts as a
        // word with empty text and not as an end.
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
        // Both lists come from the same result, so the pieces and the places of their tags are
        // checked against one another.
        QCOMPARE(describe(line, parts), segments);
        QCOMPARE(describe_marks(line, parts), marks);
    }

    // How an untimed line splits under each choice; "|" between the expected pieces.
    void splits_by_setting_data()
    {
        QTest::addColumn<WordSplit>("split");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("pieces");

        // The same line under all three choices. ICU gives 君, の, 声, を, 探, し, てい, た; phrases then
        // hang の and を on the noun before them, and し, てい and た on 探.
        const QString song = u"君の声を探していた"_s;
        QTest::newRow("words: ICU's words") << WordSplit::words << song << u"君|の|声|を|探|し|てい|た"_s;
        QTest::newRow("chars: every character") << WordSplit::chars << song << u"君|の|声|を|探|し|て|い|た"_s;
        QTest::newRow("phrases: particles and auxiliaries join the word before")
            << WordSplit::phrases << song << u"君の|声を|探していた"_s;
        // 夜明け starts a new phrase though no particle comes before it: only words of the joined
        // table attach backwards, and the comma stays with ああ.
        QTest::newRow("phrases: punctuation stays with its word, the next phrase starts after it")
            << WordSplit::phrases << u"ああ、夜明けの歌が聴こえる"_s << u"ああ、|夜明けの|歌が|聴こえる"_s;
        // The opening bracket goes forward to 夜, while the comma and the closing bracket go back
        // to け and the wide space to 歌.
        QTest::newRow("chars: punctuation and spaces join the character before")
            << WordSplit::chars << u"「夜明け、」歌　が"_s << u"「夜|明|け、」|歌　|が"_s;
        QTest::newRow("chars: English letter by letter")
            << WordSplit::chars << u"[00:01.00]Hi, you!"_s << u"H|i, |y|o|u!"_s;
        QTest::newRow("phrases: English splits at spaces as words do")
            << WordSplit::phrases << u"Hello, brave world"_s << u"Hello, |brave |world"_s;
        QTest::newRow("words: English at spaces") << WordSplit::words << u"Hello, brave world"_s
                                                  << u"Hello, |brave |world"_s;
        QTest::newRow("words: mixed without spaces") << WordSplit::words << u"東京Towerへ"_s << u"東京|Tower|へ"_s;
        QTest::newRow("phrases: mixed without spaces, the particle joins the English word")
            << WordSplit::phrases << u"東京Towerへ"_s << u"東京|Towerへ"_s;
        QTest::newRow("chars: mixed") << WordSplit::chars << u"東京Go!"_s << u"東|京|G|o!"_s;
        // The space decides first, as under the words choice: の does not end a phrase in 東京タワーの夜,
        // because the line is split at its spaces only.
        QTest::newRow("phrases: mixed with a space splits at the space only")
            << WordSplit::phrases << u"I love 東京タワーの夜"_s << u"I |love |東京タワーの夜"_s;
        // A '|' in the line shuts off the chosen split altogether, so 夜明け is not cut into
        // characters.
        QTest::newRow("chars: a person's '|' wins") << WordSplit::chars << u"夜明け|の歌"_s << u"夜明け|の歌"_s;
        QTest::newRow("phrases: a person's '|' wins") << WordSplit::phrases << u"君|の声"_s << u"君|の声"_s;
        QTest::newRow("chars: a line of one character") << WordSplit::chars << u"歌"_s << u"歌"_s;
        QTest::newRow("phrases: a line of one word") << WordSplit::phrases << u"Hello"_s << u"Hello"_s;
        // A particle at the start has no word to attach to and stands alone, instead of being
        // dropped.
        QTest::newRow("phrases: a line that starts with a joined word keeps it")
            << WordSplit::phrases << u"の"_s << u"の"_s;
        QTest::newRow("chars: punctuation only is one piece") << WordSplit::chars << u"……！"_s << u"……！"_s;
        // A character is what a reader sees as one: e with its accent is two code units, and so is
        // the emoji, and neither is cut through.
        QTest::newRow("chars: an emoji is a character, a combining mark stays with its letter")
            << WordSplit::chars << u"e\u0301\U0001F600"_s << u"e\u0301|\U0001F600"_s;
        QTest::newRow("chars: a stamped line is not split again")
            << WordSplit::chars << u"<00:01.00>歌う<00:02.00>"_s << u"歌う"_s;
    }

    void splits_by_setting()
    {
        QFETCH(WordSplit, split);
        QFETCH(QString, line);
        QFETCH(QString, pieces);
        const LineSegments parts = segment_line(line, split);
        QStringList texts;
        for (const WordSegment &segment : parts.segments)
            texts.append(line.mid(segment.start, segment.length));
        // Joining with '|' makes the result look like the line a person would write to get the
        // same split.
        QCOMPARE(texts.join(u'|'), pieces);
    }

    // Lines in phrases: every word of the joined table is cut out by ICU in
    // at least one of them (phrase_table_is_used), so no entry is dead weight.
    static QList<std::pair<QString, QString>> phrase_lines()
    {
        // QTest does not take this for a test, since it returns a value. Each pair is an untimed
        // line and its phrases. Several joined words in a row all attach, as in 空へと, and a word
        // outside the table starts a new phrase, as えば does in 歌えば. The list serves two tests:
        // phrase_table checks the phrases and phrase_table_is_used the table.
        return {
            {u"君の声を探していた"_s, u"君の|声を|探していた"_s},
            {u"空から星まで"_s, u"空から|星まで"_s},
            {u"君が見ている"_s, u"君が|見ている"_s},
            {u"君は夢に"_s, u"君は|夢に"_s},
            {u"君と僕で"_s, u"君と|僕で"_s},
            {u"空へと"_s, u"空へと"_s},
            {u"夢も花や星"_s, u"夢も|花や|星"_s},
            {u"探そうか"_s, u"探そうか"_s},
            {u"好きだね"_s, u"好きだね"_s},
            {u"行くよ"_s, u"行くよ"_s},
            {u"泣くな"_s, u"泣くな"_s},
            {u"好きさ"_s, u"好きさ"_s},
            {u"行くぞ"_s, u"行くぞ"_s},
            {u"好きだわ"_s, u"好きだわ"_s},
            {u"好きです"_s, u"好きです"_s},
            {u"見せて"_s, u"見せて"_s},
            {u"行こうよ"_s, u"行こうよ"_s},
            {u"夢のように"_s, u"夢のように"_s},
            {u"会いたいよ"_s, u"会いたいよ"_s},
            {u"会いたくて"_s, u"会いたくて"_s},
            {u"見たい"_s, u"見たい"_s},
            {u"探した"_s, u"探した"_s},
            {u"好きだった"_s, u"好きだった"_s},
            {u"探しました"_s, u"探しました"_s},
            {u"言わなかった"_s, u"言わなかった"_s},
            {u"忘れられない"_s, u"忘れられない"_s},
            {u"探してるんだ"_s, u"探してるんだ"_s},
            {u"好きなんだ"_s, u"好きなんだ"_s},
            {u"歌っていた"_s, u"歌っていた"_s},
            {u"探しています"_s, u"探しています"_s},
            {u"君だけ"_s, u"君だけ"_s},
            {u"君より"_s, u"君より"_s},
            {u"夜なのに雨なので"_s, u"夜なのに|雨なので"_s},
            {u"君しか"_s, u"君しか"_s},
            {u"君ばかり"_s, u"君ばかり"_s},
            {u"泣けるほど星など"_s, u"泣けるほど|星など"_s},
            {u"好きだけど"_s, u"好きだけど"_s},
            {u"君って"_s, u"君って"_s},
            {u"歌えば"_s, u"歌|えば"_s},
        };
    }

    void phrase_table_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("phrases");
        // The line itself serves as the name of its row, so a failure names the text that split
        // wrongly.
        for (const auto &[line, phrases] : phrase_lines())
            QTest::newRow(qPrintable(line)) << line << phrases;
    }

    void phrase_table()
    {
        QFETCH(QString, line);
        QFETCH(QString, phrases);
        QStringList pieces;
        // Calls split_words directly, without segment_line around it, so tags and '|' play no part
        // and the positions count from the start of the text.
        for (const TextPiece &piece : split_words(line, WordSplit::phrases))
            pieces.append(line.mid(piece.start, piece.length));
        QCOMPARE(pieces.join(u'|'), phrases);
    }

    void phrase_table_is_used()
    {
        // Collects what ICU cuts out before anything is joined. The words choice is needed for
        // this: under phrases the joined words would already have vanished into their neighbours.
        QSet<QString> cut_out;
        for (const auto &[line, phrases] : phrase_lines()) {
            for (const TextPiece &piece : split_words(line, WordSplit::words))
                cut_out.insert(line.mid(piece.start, piece.length));
        }
        // Adding a word to the table needs a line above in which ICU cuts out exactly that word.
        // The cuts are not always the grammatical ones: 君の声を探していた gives てい, not て and い. An ICU
        // with other cuts can make this test fail without a change to the code here.
        for (const QString &word : phrase_joined_words())
            QVERIFY2(cut_out.contains(word), qPrintable(word + u" is never cut out: the entry never applies"_s));
    }

    void stamps_with_the_chosen_split()
    {
        // The choice shows in the line after the first press: the first piece gets its tag, and
        // the other split points are written as '|'. From then on the line holds its own plan.
        const std::optional<WordStamp> stamp = stamp_next_word(u"君の声を探していた"_s, 1000, WordSplit::phrases);
        QVERIFY(stamp);
        QCOMPARE(stamp->line, u"[00:01.00]<00:01.00>君の|声を|探していた"_s);
        const std::optional<WordStamp> chars = stamp_next_word(u"夜明け"_s, 1000, WordSplit::chars);
        QVERIFY(chars);
        QCOMPARE(chars->line, u"[00:01.00]<00:01.00>夜|明|け"_s);
    }

    // The split points drawn faintly before the first press.
    void planned_marks_data()
    {
        QTest::addColumn<WordSplit>("split");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QList<qsizetype>>("marks");
        // The marks are the starts of all the pieces but the first: 1, 2, 3, 4, 5 and 6, then 8,
        // because てい takes two characters. The first piece needs no split point before it.
        QTest::newRow("ICU's words") << WordSplit::words << u"君の声を探していた"_s
                                     << QList<qsizetype>{1, 2, 3, 4, 5, 6, 8};
        // The position counts the line tag: 10 characters for the tag and 2 for 君の make 12.
        QTest::newRow("phrases after a line tag") << WordSplit::phrases << u"[00:01.00]君の声を"_s
                                                  << QList<qsizetype>{12};
        // Split points that are written in the line are not planned any more, so the list is
        // empty, as it is for a line that already has word tags.
        QTest::newRow("a person's '|' is no plan") << WordSplit::chars << u"君の|声"_s << QList<qsizetype>();
        QTest::newRow("a stamped line has none") << WordSplit::chars << u"<00:01.00>君の|声"_s << QList<qsizetype>();
        QTest::newRow("one word") << WordSplit::words << u"Hello"_s << QList<qsizetype>();
    }

    void planned_marks()
    {
        QFETCH(WordSplit, split);
        QFETCH(QString, line);
        QFETCH(QList<qsizetype>, marks);
        // The full name is needed, because inside the class planned_marks means the test slot.
        QCOMPARE(tavrinel::planned_marks(segment_line(line, split)), marks);
    }

    // Splits at the cursor on lines that are not timed, under each choice.
    void splits_at_the_cursor_data()
    {
        QTest::addColumn<WordSplit>("split");
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("pos");
        QTest::addColumn<QString>("expected"); // empty: refused
        // Asking for a split at 8 also writes the planned one at 6. A line with a '|' splits only
        // at its '|', so without it "Hello wo" would become one piece.
        QTest::newRow("English word, the plan written") << WordSplit::words << u"Hello world"_s << 8
                                                        << u"Hello |wo|rld"_s;
        // Position 6 is where "world" starts, which is a split point under this choice already.
        QTest::newRow("at a planned split point: nothing to add") << WordSplit::words << u"Hello world"_s << 6
                                                                  << QString();
        // A split at 5 would leave a piece beginning with the space, while a space belongs to the
        // word before it.
        QTest::newRow("before white space alone") << WordSplit::words << u"Hello world"_s << 5 << QString();
        // Under chars every boundary between characters is a split point already, so there's
        // nothing left to add.
        QTest::newRow("chars: a character is whole") << WordSplit::chars << u"夜明け"_s << 1 << QString();
        // The emoji takes units 1 and 2, so position 2 lies between its two halves and a split
        // there would break the character.
        QTest::newRow("inside a surrogate pair") << WordSplit::words << u"a\U0001F600b"_s << 2 << QString();
        QTest::newRow("at the start") << WordSplit::words << u"Hello"_s << 0 << QString();
        QTest::newRow("past the end") << WordSplit::words << u"Hello"_s << 9 << QString();
    }

    void splits_at_the_cursor()
    {
        QFETCH(WordSplit, split);
        QFETCH(QString, line);
        QFETCH(int, pos);
        QFETCH(QString, expected);
        // A refusal becomes an empty string and matches the empty expected column. No accepted
        // split can look like that, since its line would hold text.
        QCOMPARE(split_word_at(line, pos, split).value_or(QString()), expected);
    }

    void split_names_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<std::optional<WordSplit>>("split");
        QTest::newRow("words") << u"words"_s << std::optional(WordSplit::words);
        QTest::newRow("chars") << u"chars"_s << std::optional(WordSplit::chars);
        QTest::newRow("phrases") << u"phrases"_s << std::optional(WordSplit::phrases);
        // Names are matched exactly, capitals included. A name that isn't known gives no value,
        // not a default.
        QTest::newRow("other text") << u"Words"_s << std::optional<WordSplit>();
        QTest::newRow("empty") << QString() << std::optional<WordSplit>();
    }

    void split_names()
    {
        QFETCH(QString, name);
        QFETCH(std::optional<WordSplit>, split);
        QCOMPARE(word_split_from_name(name), split);
        // The way back is checked only for names that were recognized, so each name and its choice
        // must lead to one another.
        if (split)
            QCOMPARE(word_split_name(*split), name);
    }

    // Each Return's line, from the untimed line to the ended one.
    void stamps_in_order_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QList<qint64>>("times");
        QTest::addColumn<QStringList>("lines");

        // Three words take four presses, the last of which ends the line. The first press writes
        // the line tag, the first word's tag and the rest of the plan, and each later one puts a
        // tag in place of the next '|'. Times are cut or rounded to centiseconds: 14904 becomes
        // 00:14.90.
        QTest::newRow("Japanese: the plan is written at the first word, each '|' goes with its word")
            << u"夜明けの歌"_s << QList<qint64>{12000, 12840, 13500, 14904}
            << QStringList{u"[00:12.00]<00:12.00>夜明け|の|歌"_s, u"[00:12.00]<00:12.00>夜明け<00:12.84>の|歌"_s,
                           u"[00:12.00]<00:12.00>夜明け<00:12.84>の<00:13.50>歌"_s,
                           u"[00:12.00]<00:12.00>夜明け<00:12.84>の<00:13.50>歌<00:14.90>"_s};
        // A line tag that is already there keeps its 11.00, though the first word is stamped at
        // 12.00. The end tag goes right behind "world", so the trailing spaces stay outside the
        // timed text.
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
        // The next word is found from the tags in the line: a has one, so b is next. "intro" lies
        // before the first tag and is passed over.
        QTest::newRow("a partly stamped line goes on after its last stamped word")
            << u"[00:01.00]intro <00:02.00>a|b"_s << QList<qint64>{3000, 4000}
            << QStringList{u"[00:01.00]intro <00:02.00>a<00:03.00>b"_s, u"[00:01.00]intro <00:02.00>a<00:03.00>b<00:04.00>"_s};
        // A press on an ended line drops the old word times and the end tag but keeps the places
        // of the tags as '|'. So の歌 stays one word, where a fresh split would part it. The line
        // tag was equal to the first word's time and therefore moves along with it to 5.00.
        QTest::newRow("an ended line starts again with the split it was stamped with, its line tag with its first word")
            << u"[00:01.00]<00:01.00>夜明け<00:02.00>の歌<00:03.00>"_s << QList<qint64>{5000, 6000, 7000}
            << QStringList{u"[00:05.00]<00:05.00>夜明け|の歌"_s, u"[00:05.00]<00:05.00>夜明け<00:06.00>の歌"_s,
                           u"[00:05.00]<00:05.00>夜明け<00:06.00>の歌<00:07.00>"_s};
        // If the line tag stayed at 2.30, the line would start after its own first word at 2.00.
        QTest::newRow("an ended line starts again earlier: its line tag does not stay behind its first word")
            << u"[00:02.30]<00:02.30>a <00:02.80>b<00:03.30>"_s << QList<qint64>{2000, 2500, 3000}
            << QStringList{u"[00:02.00]<00:02.00>a |b"_s, u"[00:02.00]<00:02.00>a <00:02.50>b"_s,
                           u"[00:02.00]<00:02.00>a <00:02.50>b<00:03.00>"_s};
        // Here the line tag, 0.50, differs from the first word's 1.00, so it was set separately
        // and is left alone.
        QTest::newRow("an ended line starts again: a line tag of its own stays")
            << u"[00:00.50]<00:01.00>a <00:01.50>b<00:02.00>"_s << QList<qint64>{3000, 3500, 4000}
            << QStringList{u"[00:00.50]<00:03.00>a |b"_s, u"[00:00.50]<00:03.00>a <00:03.50>b"_s,
                           u"[00:00.50]<00:03.00>a <00:03.50>b<00:04.00>"_s};
        // The new line tag gets 1.00, the time of the first word, and not the 2000 of this press.
        QTest::newRow("word tags without a line tag: the first word's time becomes it")
            << u"<00:01.00>a |b"_s << QList<qint64>{2000, 3000}
            << QStringList{u"[00:01.00]<00:01.00>a <00:02.00>b"_s, u"[00:01.00]<00:01.00>a <00:02.00>b<00:03.00>"_s};
        // The tag format has no sign, so each of these times is written as zero, for the line tag,
        // the words and the end alike.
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
        // Each press works on the line the press before gave back, so a mistake in one step shows
        // in all the following ones.
        QString current = line;
        for (qsizetype i = 0; i < times.size(); ++i) {
            const std::optional<WordStamp> stamp = stamp_next_word(current, times.at(i));
            QVERIFY(stamp);
            QCOMPARE(stamp->line, lines.at(i));
            const bool last = i + 1 == times.size();
            // The kind tells the caller whether a word was stamped or the line was finished; only
            // the last press of each row may report the end.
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
        // Split points without text between them hold no word, so such a line is treated like an
        // empty one.
        QTest::newRow("'|' only") << u"||"_s;
    }

    void nothing_to_stamp()
    {
        QFETCH(QString, line);
        // All three operations refuse by giving no value, so the caller keeps its line unchanged.
        QVERIFY(!stamp_next_word(line, 1000));
        QVERIFY(!end_words_early(line, 1000));
        QVERIFY(!nudge_last_word(line, 10));
    }

    void ends_early_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("ended"); // empty: refused

        // の keeps its time and takes in 歌 and が, whose '|' are removed, so no unstamped rest is
        // left. The end tag goes before the trailing space.
        QTest::newRow("the words not stamped join the last stamped one")
            << u"[00:01.00]<00:01.00>夜明け<00:02.00>の|歌|が "_s << u"[00:01.00]<00:01.00>夜明け<00:02.00>の歌が<00:09.00> "_s;
        // The line tag becomes 2.00, the first time in the line, although "intro" stands before
        // it. The space between a and b stays; only the '|' goes.
        QTest::newRow("a line without a line tag gets its first word's time")
            << u"intro <00:02.00>a |b"_s << u"[00:02.00]intro <00:02.00>a b<00:09.00>"_s;
        // Without a stamped word there is nothing for the rest to join, so the line is refused.
        QTest::newRow("no word stamped") << u"[00:01.00]夜明け|の"_s << QString();
        QTest::newRow("already ended") << u"<00:01.00>a<00:02.00>"_s << QString();
    }

    void ends_early()
    {
        QFETCH(QString, line);
        QFETCH(QString, ended);
        // Every row is ended at 9000, which is the 00:09.00 in the expected lines.
        QCOMPARE(end_words_early(line, 9000).value_or(QString()), ended);
    }

    void nudges_the_last_word_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<qint64>("delta");
        QTest::addColumn<QString>("nudged");
        QTest::addColumn<qint64>("ms");

        // The last stamped word is b at 2.00; c still waits behind its '|' and must not change.
        const QString line = u"[00:01.00]<00:01.00>a <00:02.00>b |c"_s;
        QTest::newRow("later") << line << qint64(10) << u"[00:01.00]<00:01.00>a <00:02.01>b |c"_s << qint64(2010);
        QTest::newRow("earlier") << line << qint64(-100) << u"[00:01.00]<00:01.00>a <00:01.90>b |c"_s << qint64(1900);
        // The time stops at 0, but it is not held back by the word before: b may end up at 0.00
        // while a stays at 1.00.
        QTest::newRow("never before 0") << line << qint64(-5000) << u"[00:01.00]<00:01.00>a <00:00.00>b |c"_s
                                        << qint64(0);
        // The last tag of an ended line has no word, so the nudge goes to a, from 1000 to 1010.
        // The end stays at 2.00, and no line tag is added to a line that has none.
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
        // The new time is also returned as a number, so the caller need not read it out of the
        // line again.
        QCOMPARE(result->ms, ms);
    }

    void nudge_needs_a_stamped_word()
    {
        // The line tag is no word's time, so a line that has only that one is refused and its tag
        // isn't moved.
        QVERIFY(!nudge_last_word(u"[00:01.00]a b"_s, 10));
    }
};

// The tests work on strings alone and need no window system. The moc file follows because the
// class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TestWordSegments)
#include "test_word_segments.moc"

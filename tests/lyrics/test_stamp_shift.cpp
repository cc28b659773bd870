// The rules that move stamps, without a window: nudging one line's stamp,
// setting it to a time, shifting many, reading a number of milliseconds and
// applying an offset. A line's word tags go wherever its stamp goes.

#include "lyrics/stamp_shift.h"

#include "lyrics/time_tags.h"

#include <QTest>

#include <limits>

using namespace Qt::StringLiterals;
using namespace tavrinel;

// Checks the stamp functions on plain strings, with a table and a checking slot for each rule.
// nudge_leading_tag and retime_leading_tag take one line and return nothing when it has no leading
// stamp. shift_leading_tags and apply_offset take a whole list and also report how many lines
// moved or how many tags were stopped at 0. parse_whole_ms turns typed text into a number. Times
// are whole milliseconds, while written tags hold centiseconds, so many expected values depend on
// rounding. The slots share no state.
class TestStampShift : public QObject
{
    Q_OBJECT

private slots:
    void nudge_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<qint64>("delta");
        // Rows without a stamp use a null QString here, which nudge() detects with isNull(); their
        // expected_ms is never compared.
        QTest::addColumn<QString>("expected"); // empty: the line has no stamp to move
        QTest::addColumn<qint64>("expected_ms");

        QTest::newRow("10 ms later") << u"[00:12.34]歌詞"_s << qint64(10) << u"[00:12.35]歌詞"_s << qint64(12350);
        QTest::newRow("10 ms earlier") << u"[00:12.34]歌詞"_s << qint64(-10) << u"[00:12.33]歌詞"_s << qint64(12330);
        QTest::newRow("100 ms later across a minute")
            << u"[00:59.95]x"_s << qint64(100) << u"[01:00.05]x"_s << qint64(60050);
        QTest::newRow("100 ms earlier across a minute")
            << u"[01:00.05]x"_s << qint64(-100) << u"[00:59.95]x"_s << qint64(59950);
        QTest::newRow("stops at 0") << u"[00:00.05]x"_s << qint64(-100) << u"[00:00.00]x"_s << qint64(0);
        QTest::newRow("at 0 stays at 0") << u"[00:00.00]x"_s << qint64(-10) << u"[00:00.00]x"_s << qint64(0);
        // The sum is rounded, not the old stamp: 1235 + 10 = 1245 ms is 124.5 centiseconds, and
        // the tie goes to the even 124, so the line ends at 1240 ms. In the next row 1246 ms is
        // past the half and becomes 1250.
        QTest::newRow("milliseconds become centiseconds, half to even")
            << u"[00:01.235]x"_s << qint64(10) << u"[00:01.24]x"_s << qint64(1240);
        QTest::newRow("milliseconds round up") << u"[00:01.236]x"_s << qint64(10) << u"[00:01.25]x"_s << qint64(1250);
        // The second colon is read as the fraction separator, so the tag means 1 minute, 2 seconds
        // and 3 centiseconds, or 62030 ms. The result is written with two-digit minutes and a dot.
        QTest::newRow("colon before the fraction gets the own form")
            << u"[1:02:03]x"_s << qint64(10) << u"[01:02.04]x"_s << qint64(62040);
        QTest::newRow("full-width digits")
            << u"[０１:０２.５０]x"_s << qint64(10) << u"[01:02.51]x"_s << qint64(62510);
        QTest::newRow("Arabic-Indic digits")
            << u"[٠٠:٠٣.٠٠]x"_s << qint64(-100) << u"[00:02.90]x"_s << qint64(2900);
        // Each of these two digits takes two UTF-16 code units in a QString, so the tag has to be
        // read by code point. They are 0 and 1, which makes the stamp 60000 ms before the nudge.
        QTest::newRow("digits outside the basic plane")
            << u"[\U0001D7CE\U0001D7CF:00.00]x"_s << qint64(10) << u"[01:00.01]x"_s << qint64(60010);
        QTest::newRow("only the first of several leading tags")
            << u"[00:10.00][01:20.00]chorus"_s << qint64(10) << u"[00:10.01][01:20.00]chorus"_s << qint64(10010);
        QTest::newRow("the rest of the line kept byte for byte")
            << u"[00:01.00]  a [00:05.00] b  "_s << qint64(10) << u"[00:01.01]  a [00:05.00] b  "_s << qint64(1010);
        QTest::newRow("interlude line of a tag alone") << u"[00:30.00]"_s << qint64(100) << u"[00:30.10]"_s << qint64(30100);
        QTest::newRow("word tags move with the line")
            << u"[00:12.20]<00:12.19>Walking <00:12.40>on<00:13.10>"_s << qint64(-300)
            << u"[00:11.90]<00:11.89>Walking <00:12.10>on<00:12.80>"_s << qint64(11900);
        // The stamp can go back by only 60 of the 100 ms asked for. The words move by those same
        // 60 ms, so <00:00.50> becomes 0.44 and not 0.40, and the spacing inside the line is kept.
        QTest::newRow("word tags move by what the stamp moved when 0 stops it")
            << u"[00:00.06]<00:00.06>a <00:00.50>b"_s << qint64(-100) << u"[00:00.00]<00:00.00>a <00:00.44>b"_s
            << qint64(0);
        QTest::newRow("word tags after several leading tags move with the first")
            << u"[00:10.00][01:20.00]<00:10.00>a <00:11.00>b"_s << qint64(100)
            << u"[00:10.10][01:20.00]<00:10.10>a <00:11.10>b"_s << qint64(10100);
        // <0:6> does not read as a time, so it is copied as it stands, and [00:07.00] after the
        // words is not part of the leading run.
        QTest::newRow("unreadable word tags and line tags among the words stay")
            << u"[00:05.00]<00:05.00>a <0:6>b [00:07.00]c"_s << qint64(10)
            << u"[00:05.01]<00:05.01>a <0:6>b [00:07.00]c"_s << qint64(5010);
        QTest::newRow("no tag") << u"歌詞"_s << qint64(10) << QString() << qint64(0);
        QTest::newRow("tag not at the start") << u" [00:01.00]x"_s << qint64(10) << QString() << qint64(0);
        QTest::newRow("tag after the words") << u"x[00:01.00]"_s << qint64(10) << QString() << qint64(0);
        QTest::newRow("metadata-like tag") << u"[ar:someone]"_s << qint64(10) << QString() << qint64(0);
        QTest::newRow("one-digit seconds is no tag") << u"[00:1.00]x"_s << qint64(10) << QString() << qint64(0);
        QTest::newRow("empty line") << QString() << qint64(10) << QString() << qint64(0);
        // The minutes are too large for a qint64 and the time is held at the maximum, so adding 10
        // must not wrap round to a negative value. The expected text is built with ms_to_tag from
        // that maximum, and -1 tells nudge() to skip the millisecond checks.
        QTest::newRow("saturated time does not overflow")
            << u"[99999999999999999999:00.00]x"_s << qint64(10)
            << (ms_to_tag(std::numeric_limits<qint64>::max()) + u"x"_s) << qint64(-1);
    }
    void nudge()
    {
        QFETCH(QString, line);
        QFETCH(qint64, delta);
        QFETCH(QString, expected);
        QFETCH(qint64, expected_ms);
        const std::optional<NudgedLine> nudged = nudge_leading_tag(line, delta);
        if (expected.isNull()) {
            QVERIFY(!nudged);
            return;
        }
        // QVERIFY returns from the slot on failure, so the dereferences below are not reached with
        // an empty result.
        QVERIFY(nudged);
        QCOMPARE(nudged->line, expected);
        if (expected_ms >= 0) {
            QCOMPARE(nudged->ms, expected_ms);
            // moved_ms is the distance really covered, not the delta asked for: [00:00.05] nudged
            // by -100 stops at 0 and has moved -50.
            QCOMPARE(nudged->moved_ms, expected_ms - *first_tag_to_ms(line));
        }
    }

    void retime_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("expected"); // empty: the line has no stamp to move
        QTest::addColumn<qint64>("moved");
        QTest::newRow("a plain line") << u"[00:03.00]a"_s << qint64(3340) << u"[00:03.34]a"_s << qint64(340);
        QTest::newRow("its words keep their places in it")
            << u"[00:05.00]<00:05.00>b <00:06.00>c<00:06.50>"_s << qint64(4500)
            << u"[00:04.50]<00:04.50>b <00:05.50>c<00:06.00>"_s << qint64(-500);
        // The stamp goes from 1000 to 200, a move of -800. The first word would land at -300 and
        // is held at 0, while the second goes from 2000 to 1200. The reported move stays that of
        // the stamp.
        QTest::newRow("a word before the stamp stops at 0")
            << u"[00:01.00]<00:00.50>a <00:02.00>b"_s << qint64(200) << u"[00:00.20]<00:00.00>a <00:01.20>b"_s
            << qint64(-800);
        QTest::newRow("below 0 is 0") << u"[00:01.00]<00:01.00>a"_s << qint64(-50) << u"[00:00.00]<00:00.00>a"_s
                                      << qint64(-1000);
        // 1234 ms is written as 1.23, so the stamp has moved 230 ms and not 234. The word takes
        // the same 230, from 1200 to 1430, which keeps its distance from the stamp exact.
        QTest::newRow("milliseconds round to the tag's centiseconds, the words by as much")
            << u"[00:01.00]<00:01.20>a"_s << qint64(1234) << u"[00:01.23]<00:01.43>a"_s << qint64(230);
        // A word tag at the start does not count as the line's stamp, so there is nothing to
        // retime. shift_leading_tags does move such a line.
        QTest::newRow("no stamp at the start") << u"<00:01.00>a"_s << qint64(2000) << QString() << qint64(0);
    }
    void retime()
    {
        QFETCH(QString, line);
        QFETCH(qint64, ms);
        QFETCH(QString, expected);
        QFETCH(qint64, moved);
        const std::optional<NudgedLine> retimed = retime_leading_tag(line, ms);
        if (expected.isNull()) {
            QVERIFY(!retimed);
            return;
        }
        QVERIFY(retimed);
        QCOMPARE(retimed->line, expected);
        QCOMPARE(retimed->moved_ms, moved);
    }

    void shift_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<qint64>("delta");
        QTest::addColumn<int>("first_row");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<int>("moved");
        QTest::addColumn<int>("clamped");

        // Mixes stamped lines with an empty and an unstamped one, which must keep their rows. The
        // last stamp is 4005 ms, so shifting it meets the rounding rule: + 250 gives 4255 and is
        // written 4.26, the even neighbour of 425.5 centiseconds.
        const QStringList song{u"[00:01.00]a"_s, u""_s, u"b"_s, u"[00:03.50]c"_s, u"[0:04:005]d"_s};
        QTest::newRow("all later") << song << qint64(250) << 0
                                   << QStringList{u"[00:01.25]a"_s, u""_s, u"b"_s, u"[00:03.75]c"_s, u"[00:04.26]d"_s}
                                   << 3 << 0;
        // 1000 and 3500 ms both fall below 0 and are held there, giving two clamps. 4005 - 3600 =
        // 405 ms is written as 0.40.
        QTest::newRow("all earlier, two clamped")
            << song << qint64(-3600) << 0
            << QStringList{u"[00:00.00]a"_s, u""_s, u"b"_s, u"[00:00.00]c"_s, u"[00:00.40]d"_s} << 3 << 2;
        QTest::newRow("from row 3 on") << song << qint64(1000) << 3
                                       << QStringList{u"[00:01.00]a"_s, u""_s, u"b"_s, u"[00:04.50]c"_s,
                                                      u"[00:05.00]d"_s}
                                       << 2 << 0;
        QTest::newRow("from a row past the end") << song << qint64(1000) << 5 << song << 0 << 0;
        // Unlike a nudge, which moves just the first stamp, a shift moves the whole leading run.
        // The count is of lines, so two moved tags on one line still give 1.
        QTest::newRow("every tag of a leading run, none after the words")
            << QStringList{u"[00:10.00][01:20.00]x[00:30.00]"_s} << qint64(-500) << 0
            << QStringList{u"[00:09.50][01:19.50]x[00:30.00]"_s} << 1 << 0;
        QTest::newRow("clamps counted per tag")
            << QStringList{u"[00:00.10][00:00.20][00:05.00]x"_s} << qint64(-1000) << 0
            << QStringList{u"[00:00.00][00:00.00][00:04.00]x"_s} << 1 << 2;
        QTest::newRow("word tags move with their lines, from row 1 on")
            << QStringList{u"[00:01.00]<00:01.00>a <00:01.50>b"_s,
                           u"[00:12.20]<00:12.19>Walking <00:12.40>on<00:13.00>"_s}
            << qint64(-300) << 1
            << QStringList{u"[00:01.00]<00:01.00>a <00:01.50>b"_s,
                           u"[00:11.90]<00:11.89>Walking <00:12.10>on<00:12.70>"_s}
            << 1 << 0;
        QTest::newRow("a line of word tags alone moves and counts")
            << QStringList{u"<00:02.00>a <00:02.50>b"_s, u"plain"_s} << qint64(500) << 0
            << QStringList{u"<00:02.50>a <00:03.00>b"_s, u"plain"_s} << 1 << 0;
        // The line stamp and the first word each fall from 200 to below 0, so both count as
        // clamped; the second word has room and goes from 600 to 200.
        QTest::newRow("word tags clamped at 0 are counted")
            << QStringList{u"[00:00.20]<00:00.20>a <00:00.60>b"_s} << qint64(-400) << 0
            << QStringList{u"[00:00.00]<00:00.00>a <00:00.20>b"_s} << 1 << 2;
        QTest::newRow("unicode digits rewritten") << QStringList{u"[０１:００.００]x"_s} << qint64(-10) << 0
                                                  << QStringList{u"[00:59.99]x"_s} << 1 << 0;
        QTest::newRow("no stamps") << QStringList{u"a"_s, u"b"_s} << qint64(100) << 0
                                   << QStringList{u"a"_s, u"b"_s} << 0 << 0;
        QTest::newRow("empty document") << QStringList{} << qint64(100) << 0 << QStringList{} << 0 << 0;
    }
    void shift()
    {
        QFETCH(QStringList, lines);
        QFETCH(qint64, delta);
        QFETCH(int, first_row);
        QFETCH(QStringList, expected);
        QFETCH(int, moved);
        QFETCH(int, clamped);
        const ShiftedLines shifted = shift_leading_tags(lines, delta, first_row);
        QCOMPARE(shifted.lines, expected);
        QCOMPARE(shifted.moved_lines, moved);
        QCOMPARE(shifted.clamped_tags, clamped);
    }

    void whole_ms_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<qint64>("ms");
        QTest::newRow("plain") << u"250"_s << true << qint64(250);
        QTest::newRow("negative") << u"-250"_s << true << qint64(-250);
        QTest::newRow("plus sign") << u"+40"_s << true << qint64(40);
        QTest::newRow("white space around") << u"  -7 \t"_s << true << qint64(-7);
        QTest::newRow("zero") << u"0"_s << true << qint64(0);
        QTest::newRow("full-width digits") << u"１２０"_s << true << qint64(120);
        QTest::newRow("empty") << u""_s << false << qint64(0);
        QTest::newRow("sign alone") << u"-"_s << false << qint64(0);
        QTest::newRow("fraction") << u"1.5"_s << false << qint64(0);
        QTest::newRow("letters") << u"abc"_s << false << qint64(0);
        QTest::newRow("unit written") << u"100ms"_s << false << qint64(0);
        QTest::newRow("space inside") << u"1 000"_s << false << qint64(0);
        QTest::newRow("two signs") << u"--5"_s << false << qint64(0);
        // Twenty digits do not fit in a qint64. The text is refused rather than held at the
        // maximum, as a stamp of that size is.
        QTest::newRow("too large") << u"99999999999999999999"_s << false << qint64(0);
    }
    void whole_ms()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(qint64, ms);
        const std::optional<qint64> parsed = parse_whole_ms(text);
        QCOMPARE(parsed.has_value(), valid);
        // For refused text the ms column is a mere filler, and there is no value to dereference.
        if (valid)
            QCOMPARE(*parsed, ms);
    }

    void offset_data()
    {
        QTest::addColumn<qint64>("offset");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<int>("clamped");
        // A positive offset shows the lyrics earlier.
        // The second line's words move with it.
        QTest::newRow("positive moves earlier")
            << qint64(500) << QStringList{u"[00:00.50]a"_s, u"[00:01.50]<00:01.50>b <00:01.90>d"_s, u"c"_s} << 0;
        QTest::newRow("negative moves later")
            << qint64(-500) << QStringList{u"[00:01.50]a"_s, u"[00:02.50]<00:02.50>b <00:02.90>d"_s, u"c"_s} << 0;
        // Line one would land at 1000 - 1500 = -500 and is held at 0, the single clamp. Line two
        // starts at 2000, so its stamp reaches 500 and its last word 900 without touching 0.
        QTest::newRow("large offset clamps")
            << qint64(1500) << QStringList{u"[00:00.00]a"_s, u"[00:00.50]<00:00.50>b <00:00.90>d"_s, u"c"_s} << 1;
    }
    void offset()
    {
        QFETCH(qint64, offset);
        QFETCH(QStringList, expected);
        QFETCH(int, clamped);
        // The sign is the reverse of shift_leading_tags: 500 here takes 1000 ms to 500, where a
        // shift by 500 would give 1500. The unstamped third line must come through unchanged.
        const ShiftedLines shifted =
            apply_offset({u"[00:01.00]a"_s, u"[00:02.00]<00:02.00>b <00:02.40>d"_s, u"c"_s}, offset);
        QCOMPARE(shifted.lines, expected);
        QCOMPARE(shifted.clamped_tags, clamped);
    }
};

QTEST_GUILESS_MAIN(TestStampShift)
#include "test_stamp_shift.moc"

/*
 * Tests the line tags of lyrics in both directions: writing milliseconds as a tag, and finding,
 * reading and removing tags in a line. Writing works in hundredths of a second while reading also
 * takes milliseconds, so the tests that go there and back allow for rounding. Two readers are
 * compared with each other, the TIME_TAG_RE pattern and the hand-written leading_tags, and they
 * must agree on broken input as well. Extreme values are included throughout, because a time has
 * to stay within a signed 64-bit number of milliseconds.
 */
#include "lyrics/time_tags.h"

#include <QTest>

#include <limits>

using namespace Qt::StringLiterals;
using namespace tavrinel;

class TestTimeTags : public QObject
{
    Q_OBJECT

private slots:
    // Times are rounded to hundredths, with exact halves going to the even neighbour: 15 ms is 1.5
    // hundredths and gives 02, and 25 ms is 2.5 and also gives 02. Rounding comes before the split
    // into minutes and seconds, so 59995 carries over to 01:00.00. Below zero the minutes are
    // rounded down and the seconds stay positive: -6 ms becomes -1 hundredth, which is minute -1
    // plus 59.99.
    void ms_to_tag_table_data()
    {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("tag");
        const struct {
            qint64 ms;
            const char16_t *tag;
        } table[] = {
            {0, u"[00:00.00]"},        {4, u"[00:00.00]"},         {5, u"[00:00.00]"},
            {6, u"[00:00.01]"},        {15, u"[00:00.02]"},        {25, u"[00:00.02]"},
            {35, u"[00:00.04]"},       {994, u"[00:00.99]"},       {995, u"[00:01.00]"},
            {1005, u"[00:01.00]"},     {1015, u"[00:01.02]"},      {59994, u"[00:59.99]"},
            {59995, u"[01:00.00]"},    {61234, u"[01:01.23]"},     {83456, u"[01:23.46]"},
            {99995, u"[01:40.00]"},    {5999994, u"[99:59.99]"},   {5999995, u"[100:00.00]"},
            {6000000, u"[100:00.00]"}, {36000000, u"[600:00.00]"}, {-1, u"[00:00.00]"},
            {-5, u"[00:00.00]"},       {-6, u"[-1:59.99]"},        {-10, u"[-1:59.99]"},
            {-15, u"[-1:59.98]"},      {-600000, u"[-10:00.00]"},  {-60000, u"[-1:00.00]"},
            {-60001, u"[-1:00.00]"},   {-60006, u"[-2:59.99]"},
        };
        for (const auto &row : table)
            QTest::newRow(qPrintable(QString::number(row.ms))) << row.ms << QString::fromUtf16(row.tag);
    }

    void ms_to_tag_table()
    {
        QFETCH(qint64, ms);
        QFETCH(QString, tag);
        QCOMPARE(ms_to_tag(ms), tag);
        // Cutting off the first and last character removes the brackets, so format_time must give
        // exactly the text inside the tag.
        QCOMPARE(format_time(ms), tag.mid(1, tag.size() - 2));
    }

    void extreme_times_do_not_crash()
    {
        const qint64 max = std::numeric_limits<qint64>::max();
        // The smallest value has no positive counterpart in 64 bits, so code that negates it first
        // would overflow.
        const qint64 min = std::numeric_limits<qint64>::min();
        // 9223372036854775807 ms -> 922337203685477581 cs (7 rounds up).
        QCOMPARE(ms_to_tag(max), u"[153722867280912:55.81]"_s);
        QVERIFY(ms_to_tag(min).startsWith(u"[-"_s));
        // This rounds to -922337203685477581 hundredths. Minute -153722867280913 begins 419
        // hundredths before that, hence 04.19.
        QCOMPARE(format_time(min), u"-153722867280913:04.19"_s);
    }

    void written_tags_read_back()
    {
        // Rounding to hundredths moves a time by at most 5 ms. Both -5 and 59995 use up that
        // limit: they come back as 0 and 60000.
        for (qint64 ms : {qint64(-5), qint64(0), qint64(7), qint64(59995), qint64(6000000), qint64(36000000)}) {
            const QString tag = ms_to_tag(ms);
            const auto back = first_tag_to_ms(tag);
            QVERIFY2(back.has_value(), qPrintable(tag));
            QVERIFY(qAbs(*back - ms) <= 5);
        }
        QCOMPARE(first_tag_to_ms(ms_to_tag(6000000)), std::optional<qint64>(6000000));
        // From -6 on, the written tag has a minus sign, which the reader does not accept, so such
        // a time is lost on the way back.
        QVERIFY(!first_tag_to_ms(ms_to_tag(-6)).has_value());
    }

    void readable_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<qint64>("ms");
        QTest::newRow("plain") << u"[00:12.34]"_s << qint64(12340);
        QTest::newRow("ms") << u"[00:12.345]"_s << qint64(12345);
        // Two fraction digits are hundredths and three are milliseconds, so 05 adds 50 ms while
        // 005 adds 5.
        QTest::newRow("05") << u"[00:12.05]"_s << qint64(12050);
        QTest::newRow("005") << u"[00:12.005]"_s << qint64(12005);
        // Three numbers are minutes, seconds and hundredths, never hours: 1 minute, 2 seconds and
        // 30 ms make 62030.
        QTest::newRow("colon sep, one-digit min") << u"[1:02:03]"_s << qint64(62030);
        // Seconds need two digits but may go past 59; they are simply added to the minutes.
        QTest::newRow("75 s") << u"[00:75.00]"_s << qint64(75000);
        QTest::newRow("100 min") << u"[100:00.00]"_s << qint64(6000000);
        QTest::newRow("after text, first counts") << u"abc[00:01.00]def[00:02.00]"_s << qint64(1000);
        // The outer bracket starts no tag, so the search goes on and finds the one inside.
        QTest::newRow("double bracket") << u"[[00:12.34]]"_s << qint64(12340);
        // Decimal digits of any script count, and one tag may mix them. 01:23.45 is 60000 + 23000
        // + 450 ms.
        QTest::newRow("full-width") << u"[０１:２３.４５]"_s << qint64(83450);
        QTest::newRow("arabic-indic") << u"[\u0660\u0661:\u0662\u0663.\u0664\u0665]"_s << qint64(83450);
        // U+1D7CF MATHEMATICAL BOLD DIGIT ONE etc.: surrogate pairs in UTF-16.
        QTest::newRow("math bold") << QString::fromUcs4(U"[\U0001D7CE\U0001D7CF:\U0001D7D0\U0001D7D1.\U0001D7D2\U0001D7D3]")
                                   << qint64(83450);
        QTest::newRow("math bold 3-digit fraction")
            << QString::fromUcs4(U"[00:01.\U0001D7CF\U0001D7D0\U0001D7D1]") << qint64(1123);
        QTest::newRow("mixed scripts") << QString::fromUcs4(U"[0\uFF11:\U0001D7D0\u0663.45]") << qint64(83450);
        QTest::newRow("unreadable then readable") << u"[00:1.00] [00:02.00]"_s << qint64(2000);
    }

    void readable()
    {
        QFETCH(QString, line);
        QFETCH(qint64, ms);
        const auto got = first_tag_to_ms(line);
        QVERIFY(got.has_value());
        QCOMPARE(*got, ms);
    }

    void unreadable_data()
    {
        QTest::addColumn<QString>("line");
        QTest::newRow("one fraction digit") << u"[00:12.3]"_s;
        QTest::newRow("four fraction digits") << u"[00:12.3456]"_s;
        QTest::newRow("one seconds digit") << u"[00:1.00]"_s;
        QTest::newRow("comma") << u"[01:23,45]"_s;
        QTest::newRow("space before") << u"[ 01:23.45]"_s;
        QTest::newRow("space after") << u"[01:23.45 ]"_s;
        QTest::newRow("sign") << u"[-1:59.99]"_s;
        QTest::newRow("plus sign") << u"[+1:59.99]"_s;
        QTest::newRow("metadata") << u"[ti:Title]"_s;
        QTest::newRow("empty") << QString();
        QTest::newRow("no minutes") << u"[:12.34]"_s;
        QTest::newRow("three seconds digits") << u"[00:123.45]"_s;
        // Superscripts and Roman numerals have numeric values in Unicode but are not decimal
        // digits, so they must not be taken for any.
        QTest::newRow("superscript is not Nd") << u"[00:12.3\u00B2]"_s;
        QTest::newRow("roman numeral is not Nd") << u"[\u2160:12.34]"_s;
    }

    void unreadable()
    {
        QFETCH(QString, line);
        QVERIFY(!first_tag_to_ms(line).has_value());
    }

    // leading_tags reads by hand what TIME_TAG_RE reads; every line here must
    // give the same run and the same times both ways.
    void leading_tags_agree_with_the_pattern_data()
    {
        QTest::addColumn<QString>("line");
        // Besides ordinary runs there are tags cut off after each part, which would show a reader
        // running past the end of the line, and lone halves of surrogate pairs. 0xD835 and 0xDFCF
        // together make a bold digit one; apart, neither may count as a digit or swallow the
        // character next to it.
        const QString lines[] = {
            u"[00:12.34]x"_s, u"[00:12.345]x"_s, u"[1:02:03]x"_s, u"[100:00.00]"_s, u"[00:75.00]x"_s,
            u"[00:01.00][00:02.00]x[00:03.00]"_s, u"[00:01.00] [00:02.00]"_s, u"[00:01.00][00:1.00]"_s,
            u"[[00:12.34]]"_s, u"x[00:01.00]"_s, u"[00:12.3]"_s, u"[00:12.3456]"_s, u"[00:1.00]"_s,
            u"[01:23,45]"_s, u"[ 01:23.45]"_s, u"[01:23.45 ]"_s, u"[-1:59.99]"_s, u"[ti:Title]"_s, QString(),
            u"["_s, u"[0"_s, u"[00:"_s, u"[00:12"_s, u"[00:12."_s, u"[00:12.34"_s, u"[:12.34]"_s,
            u"[00:123.45]"_s, u"[00:12.3\u00B2]"_s, u"[\u2160:12.34]"_s, u"[０１:０２.５０]x"_s,
            QString::fromUcs4(U"[00:01.\U0001D7CF\U0001D7D0\U0001D7D1]x"),
            QString::fromUcs4(U"[0\uFF11:\U0001D7D0\u0663.45][00:00.00]"),
            u"[99999999999999999999999:00.00]x"_s, u"[153722867280912:55.807]"_s,
            u"[00:01.00]"_s + QChar(0xD835) + u"[00:02.00]"_s,
            QChar(0xD835) + u"[00:02.00]"_s,
            u"[0"_s + QChar(0xD835) + u":00.00]"_s,
            u"[00:0"_s + QChar(0xDFCF) + u".00]"_s,
        };
        for (const QString &line : lines)
            QTest::newRow(qPrintable(line)) << line;
    }
    void leading_tags_agree_with_the_pattern()
    {
        QFETCH(QString, line);
        // The run as the pattern reads it, one anchored match after another;
        // unpaired surrogates are matched as U+FFFD, as the reader does.
        QString subject = line;
        // A proper pair is stepped over as a whole; a lone half is replaced by a single unit. The
        // length does not change, so positions found in the subject are valid in the line too.
        for (qsizetype i = 0; i < subject.size(); ++i) {
            if (subject.at(i).isHighSurrogate() && i + 1 < subject.size() && subject.at(i + 1).isLowSurrogate())
                ++i;
            else if (subject.at(i).isSurrogate())
                subject[i] = QChar::ReplacementCharacter;
        }
        QList<LeadingTag> expected;
        qsizetype pos = 0;
        for (;;) {
            // Anchoring makes the match start exactly at pos. A free search would jump over text
            // and add the third tag of "[00:01.00][00:02.00]x[00:03.00]", which is not part of the
            // leading run.
            const QRegularExpressionMatch m = TIME_TAG_RE.match(subject, pos, QRegularExpression::NormalMatch,
                                                                QRegularExpression::AnchorAtOffsetMatchOption);
            if (!m.hasMatch() || m.capturedStart() != pos)
                break;
            // For that same line this adds start 0 with 1000 ms and start 10 with 2000 ms, each 10
            // long, and leaves pos at 20.
            expected.append({pos, m.capturedLength(), *first_tag_to_ms(m.captured())});
            pos = m.capturedEnd();
        }

        const QList<LeadingTag> tags = leading_tags(line);
        QCOMPARE(tags.size(), expected.size());
        for (qsizetype i = 0; i < tags.size(); ++i) {
            QCOMPARE(tags.at(i).start, expected.at(i).start);
            QCOMPARE(tags.at(i).length, expected.at(i).length);
            QCOMPARE(tags.at(i).ms, expected.at(i).ms);
        }
        // pos stopped at the end of the last match, so it is the length of the whole run, and 0
        // when the line starts with no tag.
        QCOMPARE(leading_tags_length(line), pos);
        // Holds in one direction only: "x[00:01.00]" has a first tag but no leading one, so the
        // comparison is made only when the run is not empty.
        if (!tags.isEmpty())
            QCOMPARE(std::optional<qint64>(tags.first().ms), first_tag_to_ms(line));
    }

    void huge_minutes_saturate()
    {
        const qint64 max = std::numeric_limits<qint64>::max();
        // 153722867280912 min is just representable as ms; one more overflows.
        QCOMPARE(first_tag_to_ms(u"[153722867280912:00.00]"_s), std::optional<qint64>(153722867280912LL * 60000));
        // 153722867280912 minutes and 55.807 seconds are exactly the largest 64-bit value. One
        // millisecond more must stay there instead of turning negative.
        QCOMPARE(first_tag_to_ms(u"[153722867280912:55.807]"_s), std::optional<qint64>(max));
        QCOMPARE(first_tag_to_ms(u"[153722867280912:55.808]"_s), std::optional<qint64>(max));
        QCOMPARE(first_tag_to_ms(u"[153722867280913:00.00]"_s), std::optional<qint64>(max));
        // The minutes still fit in 64 bits here; it is the multiplication by 60000 that would
        // overflow.
        QCOMPARE(first_tag_to_ms(u"[9223372036854775807:00.00]"_s), std::optional<qint64>(max));
        QCOMPARE(first_tag_to_ms(u"[99999999999999999999999999999999999999:00.00]"_s), std::optional<qint64>(max));
        // 2^64 / 60000 + 1 minutes would wrap round to a small time with modular arithmetic.
        QCOMPARE(first_tag_to_ms(u"[307445734561826:00.00]"_s), std::optional<qint64>(max));
        // 2^64 minutes would wrap to zero in 64 bits and leave only the 10 ms of the fraction.
        QCOMPARE(first_tag_to_ms(u"[18446744073709551616:00.01]"_s), std::optional<qint64>(max));
        // The count of minute digits has no limit, so a very long number must saturate too and not
        // be refused.
        const QString long_minutes = QString(100000, u'9') + u":00.00]"_s;
        QCOMPARE(first_tag_to_ms(u'[' + long_minutes), std::optional<qint64>(max));
    }

    // The two flags trim the start and the end of what is left once the leading run is gone. The
    // run ends at the first character that belongs to no tag, even a space.
    void remove_both_trims_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("expected");
        QTest::newRow("ideographic spaces") << u"[00:01.00]　歌詞　"_s << u"歌詞"_s;
        // The space ends the run, so the second tag is text by the time trimming happens and it
        // stays.
        QTest::newRow("second tag after space") << u"[00:01.00] [00:02.00]text"_s << u"[00:02.00]text"_s;
        // Tags are looked for before anything is trimmed, so a space in front of the tag protects
        // it.
        QTest::newRow("tag not at start") << u" [00:01.00]text"_s << u"[00:01.00]text"_s;
        QTest::newRow("tag after text") << u"text[00:01.00]"_s << u"text[00:01.00]"_s;
        QTest::newRow("tag only") << u"[00:01.00]"_s << QString();
        QTest::newRow("unreadable second") << u"[00:01.00][00:02.0]x"_s << u"[00:02.0]x"_s;
        QTest::newRow("no tag") << u"  text  "_s << u"text"_s;
        QTest::newRow("run of tags") << u"[00:01.00][00:02.00]text"_s << u"text"_s;
        QTest::newRow("mixed forms") << u"[1:02:03][00:12.345][０１:２３.４５]x"_s << u"x"_s;
        QTest::newRow("math bold") << QString::fromUcs4(U"[\U0001D7CE\U0001D7CF:\U0001D7D0\U0001D7D1.\U0001D7D2\U0001D7D3] x ")
                                   << u"x"_s;
        QTest::newRow("negative tag stays") << u"[-1:59.99]x"_s << u"[-1:59.99]x"_s;
        QTest::newRow("feff and 200b stay") << u"[00:01.00]\uFEFFx\u200B"_s << u"\uFEFFx\u200B"_s;
        QTest::newRow("other white space") << u"[00:01.00]\u00A0\u2003\u001Fx\u205F\t"_s << u"x"_s;
        QTest::newRow("empty") << QString() << QString();
    }

    void remove_both_trims()
    {
        QFETCH(QString, line);
        QFETCH(QString, expected);
        QCOMPARE(remove_leading_tags(line, true, true), expected);
    }

    // With both flags off only the tags go and the spaces stay as they were; the last two calls
    // switch on one side at a time.
    void remove_trims_off()
    {
        QCOMPARE(remove_leading_tags(u"[00:01.00]  text  "_s, false, false), u"  text  "_s);
        QCOMPARE(remove_leading_tags(u"[00:01.00][00:02.00]  text  "_s, false, false), u"  text  "_s);
        QCOMPARE(remove_leading_tags(u"  text  "_s, false, false), u"  text  "_s);
        QCOMPARE(remove_leading_tags(u"[00:01.00] [00:02.00]text"_s, false, false), u" [00:02.00]text"_s);
        QCOMPARE(remove_leading_tags(u"[00:01.00]　歌詞　"_s, true, false), u"歌詞　"_s);
        QCOMPARE(remove_leading_tags(u"[00:01.00]　歌詞　"_s, false, true), u"　歌詞"_s);
    }
};

QTEST_GUILESS_MAIN(TestTimeTags)
#include "test_time_tags.moc"

/*
 * Pins down which characters count as white space and which ones end a line, the base for
 * trimming, blank checks and line splitting. The two sets differ, so the tests look closely at
 * characters that belong to only one of them or to neither. The trimming and blank tests build on
 * the set checked first, while splitting is driven by a table of texts and their expected lines.
 */
#include "lyrics/text_rules.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace tavrinel;

class TestTextRules : public QObject
{
    Q_OBJECT

private slots:
    void white_space_set()
    {
        // U+001C to U+001F are members here although Unicode's own White_Space property leaves
        // them out, so a library check based on that property alone would not give this set.
        const char32_t members[] = {
            0x0009, 0x000A, 0x000B, 0x000C, 0x000D, 0x001C, 0x001D, 0x001E, 0x001F, 0x0020,
            0x0085, 0x00A0, 0x1680, 0x2000, 0x2001, 0x2002, 0x2003, 0x2004, 0x2005, 0x2006,
            0x2007, 0x2008, 0x2009, 0x200A, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000,
        };
        QCOMPARE(std::size(members), size_t(29));
        for (char32_t c : members)
            QVERIFY2(is_white_space(c), qPrintable(QString::number(uint(c), 16)));

        // The loop above shows that the 29 listed characters are in the set; counting over the
        // whole Unicode range shows that nothing else is.
        int count = 0;
        for (char32_t c = 0; c <= 0x10FFFF; ++c) {
            if (is_white_space(c))
                ++count;
        }
        QCOMPARE(count, 29);

        QVERIFY(is_white_space(0x001F));
        // Zero-width characters and the byte order mark are invisible but not white space, so
        // trimming must leave them in place.
        QVERIFY(!is_white_space(0x200B));
        QVERIFY(!is_white_space(0xFEFF));
        QVERIFY(!is_white_space(0x0008));
        QVERIFY(!is_white_space(0x180E));
        QVERIFY(!is_white_space(0x200C));
        QVERIFY(!is_white_space(U'a'));
        QVERIFY(!is_white_space(0x1D7CE));
    }

    void trims()
    {
        // Mixes wide, no-break, control and plain white space, so a trim that knows only ASCII
        // stops too early.
        const QString ws = u"\u3000\u00A0\u001F \t"_s;
        QCOMPARE(trim_leading_white_space(ws + u"a b"_s + ws), u"a b"_s + ws);
        QCOMPARE(trim_trailing_white_space(ws + u"a b"_s + ws), ws + u"a b"_s);
        QCOMPARE(trim_leading_white_space(u"\uFEFFx"_s), u"\uFEFFx"_s);
        QCOMPARE(trim_leading_white_space(u"\u200Bx"_s), u"\u200Bx"_s);
        QCOMPARE(trim_trailing_white_space(u"x\u200B"_s), u"x\u200B"_s);
        // With nothing but white space, either trim must run to the end of the text and give an
        // empty string without stepping past it.
        QCOMPARE(trim_leading_white_space(ws), QString());
        QCOMPARE(trim_trailing_white_space(ws), QString());
        QCOMPARE(trim_leading_white_space(QString()), QString());
        // A supplementary-plane character at the end is kept whole.
        const QString bold = QString::fromUcs4(U"\U0001D7CE");
        QCOMPARE(trim_trailing_white_space(bold + u"  "_s), bold);
    }

    void blank()
    {
        QVERIFY(is_blank(QString()));
        QVERIFY(is_blank(u" \u3000\u001F\u2028"_s));
        QVERIFY(!is_blank(u"\u200B"_s));
        QVERIFY(!is_blank(u"\uFEFF"_s));
        QVERIFY(!is_blank(u" a "_s));
    }

    // A break ends a line and does not open a new one: "a", LF, "b", LF is two lines, but a second
    // final LF adds an empty one. Empty text has no lines, while a lone break has one empty line.
    void split_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("empty") << QString() << QStringList();
        QTest::newRow("one") << u"a"_s << QStringList{u"a"_s};
        QTest::newRow("lf") << u"a\nb"_s << QStringList{u"a"_s, u"b"_s};
        QTest::newRow("crlf") << u"a\r\nb"_s << QStringList{u"a"_s, u"b"_s};
        QTest::newRow("cr only") << u"a\rb\rc"_s << QStringList{u"a"_s, u"b"_s, u"c"_s};
        // Only CR followed by LF is a single break; in the other order they are two, with an empty
        // line between.
        QTest::newRow("lf cr is two") << u"a\n\rb"_s << QStringList{u"a"_s, QString(), u"b"_s};
        QTest::newRow("final break") << u"a\nb\n"_s << QStringList{u"a"_s, u"b"_s};
        QTest::newRow("final crlf") << u"a\r\n"_s << QStringList{u"a"_s};
        QTest::newRow("two final breaks") << u"a\n\n"_s << QStringList{u"a"_s, QString()};
        QTest::newRow("two final crlf") << u"a\r\n\r\n"_s << QStringList{u"a"_s, QString()};
        QTest::newRow("break only") << u"\n"_s << QStringList{QString()};
        QTest::newRow("empty between") << u"a\n\nb"_s << QStringList{u"a"_s, QString(), u"b"_s};
        QTest::newRow("vt ff") << u"a\u000Bb\u000Cc"_s << QStringList{u"a"_s, u"b"_s, u"c"_s};
        QTest::newRow("1C 1D 1E") << u"a\u001Cb\u001Dc\u001Ed"_s
                                  << QStringList{u"a"_s, u"b"_s, u"c"_s, u"d"_s};
        // U+001F is trimmed as white space but does not end a line, unlike its neighbours U+001C
        // to U+001E.
        QTest::newRow("1F no break") << u"a\u001Fb"_s << QStringList{u"a\u001Fb"_s};
        QTest::newRow("NEL LS PS") << u"a\u0085b\u2028c\u2029d"_s
                                   << QStringList{u"a"_s, u"b"_s, u"c"_s, u"d"_s};
        QTest::newRow("200B FEFF no break") << u"a\u200Bb\uFEFFc"_s << QStringList{u"a\u200Bb\uFEFFc"_s};
        // The first CR stands alone and the second pairs with the LF, so there are two breaks, not
        // three.
        QTest::newRow("cr then crlf") << u"a\r\r\nb"_s << QStringList{u"a"_s, QString(), u"b"_s};
        QTest::newRow("spaces kept") << u"  a  \n b "_s << QStringList{u"  a  "_s, u" b "_s};
    }

    void split()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        QCOMPARE(split_lines(text), lines);
    }
};

QTEST_GUILESS_MAIN(TestTextRules)
#include "test_text_rules.moc"

// The text readers cost in proportion to their input, whatever it holds: a
// reading of an adversarial input four times as long searches at most about
// four times as many characters (a reading that rescans the rest of the line
// at each "<" would search sixteen times as many). Work is counted, never
// timed; each case also checks what the reading gives.

#include "lyrics/read_work.h"
#include "lyrics/subtitle_import.h"
#include "lyrics/word_segments.h"
#include "lyrics/word_tags.h"

#include <QTest>

#include <functional>

using namespace Qt::StringLiterals;
using namespace tavrinel;

namespace {

// Reads an input built for size n and checks its result; false on a wrong result.
using Reading = std::function<bool(int n)>;

const QString SRT_CUE = u"1\n00:00:01,000 --> 00:00:02,000\n"_s;
const QString VTT_CUE = u"WEBVTT\n\n00:00:01.000 --> 00:00:02.000\n"_s;

bool reads_as(const QString &file, SubtitleFormat format, const QString &line)
{
    const ImportedSubtitles imported = parse_subtitles(file, format);
    return imported.skipped.isEmpty() && imported.lines == QStringList{line};
}

qint64 searched_by(const Reading &reading, int n, bool &right)
{
    const qint64 before = read_work::searched();
    right = reading(n);
    return read_work::searched() - before;
}

} // namespace

Q_DECLARE_METATYPE(Reading)

class TestReadingCost : public QObject
{
    Q_OBJECT

private slots:
    void grows_with_the_input_data()
    {
        QTest::addColumn<Reading>("reading");

        QTest::newRow("SubRip line of many < and one >") << Reading([](int n) {
            const QString text = QString(n, u'<') + u'>';
            return reads_as(SRT_CUE + text + u'\n', SubtitleFormat::srt, u"[00:01.00]"_s + text);
        });
        QTest::newRow("SubRip line of many <a and one >") << Reading([](int n) {
            const QString text = u"<a"_s.repeated(n) + u'>';
            return reads_as(SRT_CUE + text + u'\n', SubtitleFormat::srt, u"[00:01.00]"_s + text);
        });
        QTest::newRow("SubRip line of many {\\ and one }") << Reading([](int n) {
            return reads_as(SRT_CUE + u"x"_s + u"{\\"_s.repeated(n) + u"}y\n"_s, SubtitleFormat::srt,
                            u"[00:01.00]xy"_s);
        });
        QTest::newRow("WebVTT line of many & and no ;") << Reading([](int n) {
            const QString text = QString(n, u'&');
            return reads_as(VTT_CUE + text + u'\n', SubtitleFormat::webvtt, u"[00:01.00]"_s + text);
        });
        QTest::newRow("WebVTT line of many & and one ; at its end") << Reading([](int n) {
            const QString text = QString(n, u'&') + u"amp;"_s;
            return reads_as(VTT_CUE + text + u'\n', SubtitleFormat::webvtt,
                            u"[00:01.00]"_s + QString(n, u'&'));
        });
        QTest::newRow("WebVTT line of many < and one >") << Reading([](int n) {
            return reads_as(VTT_CUE + u"a"_s + QString(n, u'<') + u">b\n"_s, SubtitleFormat::webvtt,
                            u"[00:01.00]ab"_s);
        });
        QTest::newRow("word tags nested in one another") << Reading([](int n) {
            // Each tag taken out joins the text around it into the next one.
            const QString line = u"a"_s + u"<00:0"_s.repeated(n) + u"<00:01.00>"_s + u"1.00>"_s.repeated(n) + u"b"_s;
            return remove_word_tags(line) == u"ab"_s
                && line_text_without_tags(u"[00:01.00]"_s + line, true, true) == u"ab"_s;
        });
        QTest::newRow("timed words and one | at the line's end") << Reading([](int n) {
            const LineSegments parts = segment_line(u"<00:01.00>a"_s.repeated(n) + u"|b"_s);
            return parts.segments.size() == n + 1 && !parts.segments.last().ms;
        });
        QTest::newRow("first stamp of a line of many words") << Reading([](int n) {
            const std::optional<WordStamp> stamp = stamp_next_word(u"[00:01.00]"_s + u"ab "_s.repeated(n), 1000);
            return stamp && stamp->line == u"[00:01.00]<00:01.00>ab "_s + u"|ab "_s.repeated(n - 1);
        });
    }

    void grows_with_the_input()
    {
        QFETCH(Reading, reading);
        constexpr int n = 4000;
        bool right_for_n = false;
        bool right_for_4n = false;
        const qint64 for_n = searched_by(reading, n, right_for_n);
        const qint64 for_4n = searched_by(reading, 4 * n, right_for_4n);
        QVERIFY2(right_for_n && right_for_4n, "the reading gave a wrong result");
        QVERIFY2(for_4n <= 6 * for_n + 64 * n,
                 qPrintable(u"searched %1 characters for n and %2 for 4n"_s.arg(for_n).arg(for_4n)));
    }
};

QTEST_GUILESS_MAIN(TestReadingCost)
#include "test_reading_cost.moc"

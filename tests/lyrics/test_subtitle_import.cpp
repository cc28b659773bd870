/*
 * Checks how SubRip and WebVTT subtitles become lyric lines with time tags, and how cues that
 * cannot be used are reported by line and reason. Most slots come in pairs: Qt Test runs the _data
 * slot to fill a table, then calls the slot it is named after once per row. Text rows go straight
 * into parse_subtitles, the round trip first builds export bytes from lyric lines, and the file
 * rows write bytes to disk and read them back with read_subtitle_file. Lines and messages are
 * compared as exact strings, so a change in rounding, spacing or wording fails here.
 */
#include "lyrics/subtitle_export.h"
#include "lyrics/subtitle_import.h"
#include "tests/support/test_support.h"

#include <QDir>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace tavrinel;

// Test tables hold their cells through Qt's meta-type system, so the types used as columns are
// declared to it. The macro specializes a Qt template and has to stand at global scope, which is
// why the names are fully qualified.
Q_DECLARE_METATYPE(tavrinel::SubtitleFormat)
Q_DECLARE_METATYPE(std::optional<tavrinel::SubtitleFormat>)
Q_DECLARE_METATYPE(tavrinel::ExportFormat)

namespace {

// "line:reason" per skipped cue.
QStringList describe(const QList<SkippedCue> &skipped)
{
    QStringList described;
    for (const SkippedCue &cue : skipped)
        described.append(u"%1:%2"_s.arg(cue.line_number).arg(cue.reason == SkipReason::unreadable_time
                                                                  ? u"time"_s
                                                                  : u"no time"_s));
    return described;
}

} // namespace

// The temporary directory is a member, so the file tests share it and it goes away with the
// object. The rows therefore use different file names, and the row for a missing file relies on no
// other row creating gone.srt.
class TestSubtitleImport : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;

private slots:
    // One expected line per usable cue, tagged with the cue's start time in hundredths of a
    // second. The skipped column counts input lines from 1.
    void reads_cues_as_lines_data()
    {
        QTest::addColumn<SubtitleFormat>("format");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("skipped");
        const auto srt = SubtitleFormat::srt;
        const auto vtt = SubtitleFormat::webvtt;
        const QStringList none;

        // The byte order mark sits directly before cue number 1. The empty skipped list shows that
        // this first line is still taken as a number and not as stray text.
        QTest::newRow("SubRip with CR LF and a byte order mark")
            << srt
            << u"\uFEFF1\r\n00:00:12,000 --> 00:00:14,900\r\n夜明けの 歌が\r\n\r\n2\r\n00:00:15,500 --> 00:00:20,000\r\n"
               u"a < b\r\n"_s
            << QStringList{u"[00:12.00]夜明けの 歌が"_s, u"[00:15.50]a < b"_s} << none;
        // The 2 comes right after the text "one" with no blank line between, yet it must count as
        // the next cue's number; otherwise the first line would read "one 2".
        QTest::newRow("SubRip without numbers or blank lines")
            << srt << u"00:00:01,000 --> 00:00:02,000\none\n2\n00:00:03,000 --> 00:00:04,000\ntwo\n"_s
            << QStringList{u"[00:01.00]one"_s, u"[00:03.00]two"_s} << none;
        // Accepted spellings: a point or colon before the fraction, no hours, no fraction, single
        // digits, and more than two hour digits. One fraction digit means tenths, so 1.5 is 1500
        // ms; 100 hours become 6000 minutes, as lyric tags have no hours; 1,234 is cut to
        // hundredths as 01.23.
        QTest::newRow("SubRip time forms")
            << srt
            << u"1\n00:00:01.5 --> 00:00:02,000\na\n\n2\n00:03,250 --> 00:04,000\nb\n\n3\n00:00:05 --> 00:00:06\nc\n\n"
               u"4\n00:00:07:120 --> 00:00:08:000\nd\n\n5\n100:00:00,000 --> 100:00:01,000\ne\n\n"
               u"6\n0:0:1,234 --> 0:0:2,000\nf\n"_s
            << QStringList{u"[00:01.50]a"_s, u"[00:03.25]b"_s, u"[00:05.00]c"_s, u"[00:07.12]d"_s,
                           u"[6000:00.00]e"_s, u"[00:01.23]f"_s}
            << none;
        QTest::newRow("SubRip formatting dropped")
            << srt
            << u"00:00:01,000 --> 00:00:02,000\n<i>a</i> <B>b</B> <font color=\"#ff0000\">c</font> {\\an8}d "
               u"<v Singer>e</v>\n"_s
            << QStringList{u"[00:01.00]a b c d e"_s} << none;
        // Only known formatting names are dropped. An unknown name such as x, an unclosed bracket
        // and a bare ampersand are lyric text in SubRip.
        QTest::newRow("SubRip keeps a \"<\" that starts no tag")
            << srt << u"00:00:01,000 --> 00:00:02,000\na <3 b & <x> <y\n"_s
            << QStringList{u"[00:01.00]a <3 b & <x> <y"_s} << none;
        // Each line is trimmed before joining, and the last one, a lone ideographic space, leaves
        // nothing behind, not even a trailing space.
        QTest::newRow("cue lines joined with a space")
            << srt << u"00:00:01,000 --> 00:00:02,000\n  line one  \nline two\n　\n"_s
            << QStringList{u"[00:01.00]line one line two"_s} << none;
        QTest::newRow("empty cue is an interlude stamp")
            << srt << u"1\n00:00:01,000 --> 00:00:02,000\n\n2\n00:00:03,000 --> 00:00:04,000\nx\n"_s
            << QStringList{u"[00:01.00]"_s, u"[00:03.00]x"_s} << none;
        QTest::newRow("unreadable times skip the cue with its text")
            << srt
            << u"1\n00:00:xx,000 --> 00:00:02,000\nlost\nlost too\n\n2\n00:00:03,000 --> 00:00:04,000\nkept\n\n"
               u"3\n00:00:05,000 --> soon\nlost\n\n4\n00:00:05,000 --> 00:61:00,000\nlost\n"_s
            << QStringList{u"[00:03.00]kept"_s} << QStringList{u"2:time"_s, u"11:time"_s, u"15:time"_s};
        QTest::newRow("text outside any cue is skipped")
            << srt << u"stray words\nmore\n\n1\n00:00:01,000 --> 00:00:02,000\na\n\nleft over\n"_s
            << QStringList{u"[00:01.00]a"_s} << QStringList{u"1:no time"_s, u"8:no time"_s};
        QTest::newRow("SubRip coordinates after the end time")
            << srt << u"00:00:01,000 --> 00:00:02,000 X1:10 X2:20 Y1:5 Y2:6\na\n"_s
            << QStringList{u"[00:01.00]a"_s} << none;
        // The space after the line tag keeps the cue's own text from joining the run of leading
        // tags. Without it, [00:05.00] would be read back as a second time for the line.
        QTest::newRow("text that reads as a line tag stays text")
            << srt << u"00:00:01,000 --> 00:00:02,000\n[00:05.00]x\n"_s << QStringList{u"[00:01.00] [00:05.00]x"_s}
            << none;
        // One millisecond over the limit is refused, while the second cue starts one millisecond
        // below it. Its 5999999 minutes and 59.999 seconds round up to 6000000:00.00, so the
        // written tag may show the limit itself.
        QTest::newRow("a start beyond 100,000 hours is unreadable")
            << srt << u"1\n100000:00:00,001 --> 100000:00:01,000\nfar\n\n2\n99999:59:59,999 --> 100000:00:00,000\nnear\n"_s
            << QStringList{u"[6000000:00.00]near"_s} << QStringList{u"2:time"_s};

        // Header, style, region, note and identifier lines vanish without a skipped entry. A
        // timestamp inside the text turns the cue into stamped words: the first word takes the
        // cue's start, 12.00, and the end tag its end, 14.90. The second cue has no inner
        // timestamp and gets a line tag only.
        QTest::newRow("WebVTT with header, blocks, identifiers and settings")
            << vtt
            << u"WEBVTT - title\nKind: captions\n\nSTYLE\n::cue { color: red }\n\nREGION\nid:fred\n\n"
               u"NOTE a comment\nspanning lines\n\nintro\n00:00:12.000 --> 00:00:14.900 align:center line:80%\n"
               u"夜明けの <00:00:12.840>歌が\n\n00:15.500 --> 00:20.000\n<v Singer>a &lt; b &amp; c</v>\n"_s
            << QStringList{u"[00:12.00]<00:12.00>夜明けの <00:12.84>歌が<00:14.90>"_s, u"[00:15.50]a < b & c"_s}
            << none;
        // Here the first word has its own time, 01.50, while the line tag keeps the cue's start,
        // 01.00.
        QTest::newRow("timestamp before the first word")
            << vtt << u"WEBVTT\n\n00:00:01.000 --> 00:00:03.000\n<00:00:01.500>a <00:00:02.000>b\n"_s
            << QStringList{u"[00:01.00]<00:01.50>a <00:02.00>b<00:03.00>"_s} << none;
        // A timestamp with no text after it becomes the end tag, so 02.50 wins over the cue's end
        // at 03.00.
        QTest::newRow("a last timestamp ends the words")
            << vtt << u"WEBVTT\n\n00:00:01.000 --> 00:00:03.000\na <00:00:02.000>b<00:00:02.500>\n"_s
            << QStringList{u"[00:01.00]<00:01.00>a <00:02.00>b<00:02.50>"_s} << none;
        // The line break turns into a space that stays with the word before the timestamp, so "a "
        // keeps it and "b" starts clean.
        QTest::newRow("timestamps across the cue's lines")
            << vtt << u"WEBVTT\n\n00:00:01.000 --> 00:00:02.000\na\n<00:00:01.500>b\n"_s
            << QStringList{u"[00:01.00]<00:01.00>a <00:01.50>b<00:02.00>"_s} << none;
        // The reading given in the rt element is dropped with its tags, since keeping it would
        // sing the word twice; the text under it stays.
        QTest::newRow("ruby text, classes, languages")
            << vtt
            << u"WEBVTT\n\n00:00:01.000 --> 00:00:02.000\n<ruby>夜明け<rt>よあけ</rt></ruby>の歌 <c.yellow.bg_blue>x</c> "
               u"<lang en>y</lang> <b>z</b> {\\an8}w\n"_s
            << QStringList{u"[00:01.00]夜明けの歌 x y z w"_s} << none;
        // Named and numeric references are decoded: x41 is A and 66 is B. Number 10 is a line feed
        // and comes out as a space, because a lyric line cannot hold a break. Unknown names,
        // number 0 and a bare ampersand stay as typed.
        QTest::newRow("character references")
            << vtt << u"WEBVTT\n\n00:00:01.000 --> 00:00:02.000\na&nbsp;b&#x41;&#66;&bogus;c&#10;d&#0;e & f\n"_s
            << QStringList{u"[00:01.00]a\u00A0bAB&bogus;c d&#0;e & f"_s} << none;
        QTest::newRow("no header") << vtt << u"00:00:01.000 --> 00:00:02.000\nx\n"_s
                                   << QStringList{u"[00:01.00]x"_s} << none;
        // A line with times ends the header even without a blank line, so the first cue is not
        // swallowed by it.
        QTest::newRow("header without the blank line after it")
            << vtt << u"WEBVTT\n00:00:01.000 --> 00:00:02.000\nx\n"_s << QStringList{u"[00:01.00]x"_s} << none;
        QTest::newRow("a \"<\" without \">\" stays text")
            << vtt << u"WEBVTT\n\n00:00:01.000 --> 00:00:02.000\na < b\n"_s << QStringList{u"[00:01.00]a < b"_s}
            << none;
        QTest::newRow("WebVTT bad cue and stray text")
            << vtt
            << u"WEBVTT\n\n00:00:01.000 -> 00:00:02.000\nstray\n\n00:00:0a.000 --> 00:00:02.000\nlost\n\n"
               u"00:00:03.000 --> 00:00:04.000\nkept\n"_s
            << QStringList{u"[00:03.00]kept"_s} << QStringList{u"3:no time"_s, u"6:time"_s};
        // Text without cues gives two empty lists here and no exception; refusing such a file is
        // tested on read_subtitle_file further down.
        QTest::newRow("empty file") << vtt << QString() << none << none;
        QTest::newRow("header alone") << vtt << u"WEBVTT\n\n"_s << none << none;
    }

    void reads_cues_as_lines()
    {
        QFETCH(SubtitleFormat, format);
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        QFETCH(QStringList, skipped);
        const ImportedSubtitles imported = parse_subtitles(text, format);
        QCOMPARE(imported.lines, lines);
        QCOMPARE(describe(imported.skipped), skipped);
    }

    // What the program writes, it reads back as the same lines.
    void round_trip_data()
    {
        QTest::addColumn<ExportFormat>("format");
        QTest::addColumn<QStringList>("lines");
        // What should come back, kept apart from the input because SubRip carries no word times.
        QTest::addColumn<QStringList>("read");
        // Awkward on purpose: brackets, an ampersand and an arrow inside the text, a first word
        // that starts after its line (25.50 against 25.00), and a start past one hour, which
        // subtitles write with an hours field and lyric tags as 61 minutes.
        const QStringList lines{
            u"[00:12.00]<00:12.00>夜明けの <00:12.84>歌が<00:14.90>"_s,
            u"[00:15.50]a < b & c --> d"_s,
            u"[00:20.00]<00:20.00>ラ <00:21.00>ラ<00:22.00>"_s,
            u"[00:25.00]<00:25.50>遅れて<00:26.00>"_s,
            u"[61:02.03]一時間後"_s,
        };
        QTest::newRow("WebVTT keeps the word tags") << ExportFormat::webvtt << lines << lines;
        QTest::newRow("SubRip keeps the line times and texts")
            << ExportFormat::srt << lines
            << QStringList{u"[00:12.00]夜明けの 歌が"_s, u"[00:15.50]a < b & c --> d"_s, u"[00:20.00]ラ ラ"_s,
                           u"[00:25.00]遅れて"_s, u"[61:02.03]一時間後"_s};
    }

    void round_trip()
    {
        QFETCH(ExportFormat, format);
        QFETCH(QStringList, lines);
        QFETCH(QStringList, read);
        CueOptions options;
        // This is 61:40, later than the last line's start at 61:02.03 (3662030 ms), so that line,
        // which has no end tag, still starts inside the song.
        options.song_length_ms = 3700000;
        const QByteArray bytes = build_export_bytes(format, build_cues(lines, options), {}, u"crlf"_s);
        // The bytes are decoded here and not through read_subtitle_file, so this test does not
        // depend on how encodings are detected.
        const ImportedSubtitles imported = parse_subtitles(
            QString::fromUtf8(bytes), format == ExportFormat::srt ? SubtitleFormat::srt : SubtitleFormat::webvtt);
        QCOMPARE(imported.lines, read);
        QCOMPARE(imported.skipped, QList<SkippedCue>());
    }

    void reads_files_in_any_encoding_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        const QString text = u"1\r\n00:00:01,000 --> 00:00:02,000\r\n夜明けの歌\r\n"_s;
        // The encoder writes a byte order mark only when asked to, and the row needs one.
        QStringEncoder utf16(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
        // Shift_JIS is not among Qt's built-in converters, so whether it can be made depends on
        // how Qt was built. The check below stops with a clear failure instead of filling the row
        // with bad bytes.
        QStringEncoder shift_jis("Shift_JIS");
        QVERIFY(shift_jis.isValid());
        QTest::newRow("UTF-8") << u"a.srt"_s << text.toUtf8();
        // The encoder's result is converted at once to a QByteArray, the column's exact type. The
        // capital suffix also checks that the format is found whatever its case.
        QTest::newRow("UTF-16 LE with a mark") << u"b.SRT"_s << QByteArray(utf16.encode(text));
        QTest::newRow("CP932") << u"c.srt"_s << QByteArray(shift_jis.encode(text));
        QTest::newRow("WebVTT, UTF-8 with a mark")
            << u"d.vtt"_s << QByteArray("\xEF\xBB\xBFWEBVTT\r\n\r\n00:01.000 --> 00:02.000\r\n") + u"夜明けの歌"_s.toUtf8();
    }

    void reads_files_in_any_encoding()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QVERIFY(dir.isValid());
        const QString path = QDir(dir.path()).filePath(name);
        QVERIFY(test::write_all(path, bytes));
        const std::optional<SubtitleFormat> format = subtitle_format_of(path);
        // QVERIFY leaves the function on failure, so the dereference below is reached only with a
        // value.
        QVERIFY(format);
        const ImportedSubtitles imported = read_subtitle_file(path, *format);
        QCOMPARE(imported.lines, QStringList{u"[00:01.00]夜明けの歌"_s});
    }

    void refuses_what_it_cannot_read_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes"); // none: the file is not made
        QTest::addColumn<QString>("message");
        QTest::newRow("text with no cue") << u"notes.srt"_s << QByteArray("just some words\nand more\n")
                                          << u"歌詞ファイルを読み込めませんでした: %1 (SubRip の字幕として読める箇所がありません)"_s;
        // The length is given because the bytes contain a zero: without it the array would end
        // after the arrow, at 15 bytes instead of 18.
        QTest::newRow("random bytes") << u"noise.vtt"_s << QByteArray("\x01\xff\xfe\x80garbage -->\x00zz", 18)
                                      << u"歌詞ファイルを読み込めませんでした: %1 (WebVTT の字幕として読める箇所がありません)"_s;
        QTest::newRow("missing file") << u"gone.srt"_s << QByteArray()
                                      << u"歌詞ファイルを読み込めませんでした: %1 (ファイルが存在しません)"_s;
    }

    void refuses_what_it_cannot_read()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        const QString path = QDir(dir.path()).filePath(name);
        // An empty cell means that no file is written, which is how the missing-file row gets its
        // missing file.
        if (!bytes.isEmpty())
            QVERIFY(test::write_all(path, bytes));
        try {
            // Dereferenced without a check, as each name in the table ends in .srt or .vtt; a new
            // row needs one of these too.
            const ImportedSubtitles imported = read_subtitle_file(path, *subtitle_format_of(path));
            // Reached only when nothing was thrown, so a file that is read after all fails the
            // test instead of passing silently.
            QFAIL(qPrintable(u"read %1 lines"_s.arg(imported.lines.size())));
        } catch (const UserFacingError &e) {
            // The message shows the path with the platform's separators, so the expected text is
            // filled in the same way.
            QCOMPARE(e.message(), message.arg(QDir::toNativeSeparators(path)));
        }
    }

    void says_which_cues_were_skipped_data()
    {
        QTest::addColumn<QList<int>>("lines");
        QTest::addColumn<QString>("message");
        QTest::newRow("none") << QList<int>{} << QString();
        QTest::newRow("two") << QList<int>{2, 40} << u"読み取れない字幕を 2 個飛ばしました（2, 40 行目）"_s;
        // At most five line numbers are listed and a word for "others" stands in for the rest,
        // while the count still gives all seven.
        QTest::newRow("more than five") << QList<int>{1, 2, 3, 4, 5, 6, 7}
                                        << u"読み取れない字幕を 7 個飛ばしました（1, 2, 3, 4, 5 ほか 行目）"_s;
    }

    void says_which_cues_were_skipped()
    {
        QFETCH(QList<int>, lines);
        QFETCH(QString, message);
        QList<SkippedCue> skipped;
        // The same reason is used throughout, so these rows pin the count and the line numbers,
        // not any effect of the reason.
        for (const int line : lines)
            skipped.append({line, SkipReason::no_time});
        QCOMPARE(skipped_cues_message(skipped), message);
    }

    void format_by_suffix_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<std::optional<SubtitleFormat>>("format");
        // A cell must have exactly its column's type, so the enum value is wrapped in an optional
        // here.
        QTest::newRow("srt") << u"/a/b.srt"_s << std::optional(SubtitleFormat::srt);
        QTest::newRow("VTT") << u"/a/b.VTT"_s << std::optional(SubtitleFormat::webvtt);
        QTest::newRow("lrc") << u"/a/b.lrc"_s << std::optional<SubtitleFormat>();
        // Only the last suffix decides; .srt earlier in the name does not make the file a
        // subtitle.
        QTest::newRow("srt inside the name") << u"/a/b.srt.txt"_s << std::optional<SubtitleFormat>();
    }

    void format_by_suffix()
    {
        QFETCH(QString, path);
        QFETCH(std::optional<SubtitleFormat>, format);
        QCOMPARE(subtitle_format_of(path), format);
    }
};

// Runs under a QCoreApplication, so no display is needed. The include after it brings in the
// meta-object code, which a Q_OBJECT class declared in a .cpp file needs.
QTEST_GUILESS_MAIN(TestSubtitleImport)
#include "test_subtitle_import.moc"

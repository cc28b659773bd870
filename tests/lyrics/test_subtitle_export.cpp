/*
 * Checks the SubRip, WebVTT, ASS and TTML writers in memory, without writing a file. Lyric lines
 * go through build_cues, the cues through a writer, and the bytes are compared with a literal
 * document or with one payload cut out of them. TTML is also parsed back by read_ttml into a flat
 * summary, which must equal the one expected_paragraphs makes from the same cues. The remaining
 * tests cover how a file name and a filter index choose the format, and what an empty cue list
 * gives. The literals follow from the fixture lines, so the two have to change together.
 */
#include "lyrics/subtitle_export.h"

#include <QTest>
#include <QXmlStreamReader>

using namespace Qt::StringLiterals;
using namespace tavrinel;

// QTest columns and QFETCH handle values through Qt's metatypes, and std::optional of a type is a
// type of its own. The macro has to stand at global scope.
Q_DECLARE_METATYPE(tavrinel::ExportFormat)
Q_DECLARE_METATYPE(std::optional<tavrinel::ExportFormat>)

namespace {

// Word-timed and line-timed lines, an interlude, a pause between words,
// milliseconds, and a line past the first hour.
const QStringList FIXTURE{
    u"[00:12.00]<00:12.00>夜明けの <00:12.84>歌が<00:14.90>"_s,
    u"[00:15.50]a < b & c"_s,
    u"[00:20.00]"_s,
    u"[01:00.00]<01:00.00>ラ<01:00.50> <01:01.00>ラ"_s,
    u"[01:02.345]ミリ秒"_s,
    u"[62:03.00]長い"_s,
};
// 01:02:08.456, the end of the last cue, which has no later line to end it. The 456 ms also show
// the ASS rounding, where 8.456 s is written as 8.46.
constexpr qint64 FIXTURE_SONG_MS = 3728456;
const LyricsMetadata METADATA{u"夜明けの歌"_s, u"歌手 & 仲間"_s, u"アルバム"_s, u"作成者"_s, QString()};

// The six lines give five cues: the bare [00:20.00] makes none, but it ends the cue before it at
// 20 s.
QList<LyricCue> fixture_cues()
{
    CueOptions options;
    options.song_length_ms = FIXTURE_SONG_MS;
    return build_cues(FIXTURE, options);
}

QByteArray with_line_breaks(const char *text, const QString &newline)
{
    // The text must hold bare LF only, since an existing CR LF would turn into CR CR LF. A newline
    // name other than "crlf" leaves the bytes as they are.
    QByteArray bytes(text);
    if (newline == u"crlf"_s)
        bytes.replace("\n", "\r\n");
    return bytes;
}

// Cue 1 ends at its closing word stamp, 14.900, and not at the next line's 15.500. Cue 4 has no
// closing stamp and runs on to the start of cue 5. Word stamps are dropped, and < and & stay
// unescaped.
const char *const SRT = "1\n00:00:12,000 --> 00:00:14,900\n夜明けの 歌が\n\n"
                        "2\n00:00:15,500 --> 00:00:20,000\na < b & c\n\n"
                        "3\n00:01:00,000 --> 00:01:02,345\nラ ラ\n\n"
                        "4\n00:01:02,345 --> 01:02:03,000\nミリ秒\n\n"
                        "5\n01:02:03,000 --> 01:02:08,456\n長い\n\n";

// The first word's stamp equals the cue's start and is left out, so cue 1 holds only 12.840. In
// the third cue the first word's end at 60.500 is lost, because an inner stamp marks only where
// the next text begins.
const char *const WEBVTT = "WEBVTT\n\n"
                           "00:00:12.000 --> 00:00:14.900\n夜明けの <00:00:12.840>歌が\n\n"
                           "00:00:15.500 --> 00:00:20.000\na &lt; b &amp; c\n\n"
                           "00:01:00.000 --> 00:01:02.345\nラ <00:01:01.000>ラ\n\n"
                           "00:01:02.345 --> 01:02:03.000\nミリ秒\n\n"
                           "01:02:03.000 --> 01:02:08.456\n長い\n\n";

// Karaoke lengths are centiseconds: 12.00 to 12.84 gives kf84, 12.84 to 14.90 gives kf206. The
// pause from 60.50 to 61.00 becomes a k50 on empty text; without it the last word would light up
// half a second early. 62.345 is rounded to 62.35 both as that cue's end and as the next one's
// start, and the last word's 135 is counted up to it.
const char *const ASS =
    "[Script Info]\nTitle: 夜明けの歌\nScriptType: v4.00+\nWrapStyle: 0\nScaledBorderAndShadow: yes\n"
    "YCbCr Matrix: None\nPlayResX: 1920\nPlayResY: 1080\n\n"
    "[V4+ Styles]\n"
    "Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, BackColour, Bold, Italic, "
    "Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, BorderStyle, Outline, Shadow, Alignment, MarginL, MarginR, "
    "MarginV, Encoding\n"
    "Style: Default,Noto Sans CJK JP,72,&H00FFFFFF,&H00909090,&H00000000,&H80000000,0,0,0,0,100,100,0,0,1,3,0,2,60,60,"
    "60,1\n\n"
    "[Events]\n"
    "Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n"
    "Dialogue: 0,0:00:12.00,0:00:14.90,Default,,0,0,0,,{\\kf84}夜明けの {\\kf206}歌が\n"
    "Dialogue: 0,0:00:15.50,0:00:20.00,Default,,0,0,0,,a < b & c\n"
    "Dialogue: 0,0:01:00.00,0:01:02.35,Default,,0,0,0,,{\\kf50}ラ {\\k50}{\\kf135}ラ\n"
    "Dialogue: 0,0:01:02.35,1:02:03.00,Default,,0,0,0,,ミリ秒\n"
    "Dialogue: 0,1:02:03.00,1:02:08.46,Default,,0,0,0,,長い\n";

// The body's dur and the div's end both repeat the last cue's end. The space between two words
// stands between their spans, not inside one, and the line without word times has no span.
const char *const TTML_TWO_LINES =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<tt xmlns=\"http://www.w3.org/ns/ttml\" xmlns:ttm=\"http://www.w3.org/ns/ttml#metadata\" "
    "xmlns:itunes=\"http://music.apple.com/lyric-ttml-internal\" itunes:timing=\"Word\">\n"
    "  <head>\n"
    "    <metadata>\n"
    "      <ttm:title>夜明けの歌</ttm:title>\n"
    "      <ttm:agent type=\"person\" xml:id=\"v1\"><ttm:name type=\"full\">歌手 &amp; 仲間</ttm:name></ttm:agent>\n"
    "      <ttm:item name=\"album\">アルバム</ttm:item>\n"
    "    </metadata>\n"
    "  </head>\n"
    "  <body dur=\"00:00:20.000\">\n"
    "    <div begin=\"00:00:12.000\" end=\"00:00:20.000\">\n"
    "      <p begin=\"00:00:12.000\" end=\"00:00:14.900\" itunes:key=\"L1\" ttm:agent=\"v1\">"
    "<span begin=\"00:00:12.000\" end=\"00:00:12.840\">夜明けの</span> "
    "<span begin=\"00:00:12.840\" end=\"00:00:14.900\">歌が</span></p>\n"
    "      <p begin=\"00:00:15.500\" end=\"00:00:20.000\" itunes:key=\"L2\" ttm:agent=\"v1\">a &lt; b &amp; c</p>\n"
    "    </div>\n"
    "  </body>\n"
    "</tt>\n";

// What a strict namespace-aware reading of a TTML document finds: each <p>
// as "begin-end key text", each span inside it as " | begin-end text".
struct TtmlReading {
    // Empty when the document parsed to its end, otherwise the parser's message and line number.
    QString error;
    QString timing;
    QString title;
    QString artist;
    QString album;
    // One entry for each p in document order: times, key, agent, then the text with spans in
    // brackets. The first fixture line reads "00:00:12.000-00:00:14.900 L1 v1
    // [00:00:12.000-00:00:12.840 夜明けの] [00:00:12.840-00:00:14.900 歌が]".
    QStringList paragraphs;
};

// Start tags and prefixed attributes are matched by these URIs, so the prefixes a document picks
// do not matter, but the URIs must equal the writer's to the character.
const QString TT = u"http://www.w3.org/ns/ttml"_s;
const QString TTM = u"http://www.w3.org/ns/ttml#metadata"_s;
const QString ITUNES = u"http://music.apple.com/lyric-ttml-internal"_s;

// Goes through the tokens once, with paragraph and current_meta telling where a run of text
// belongs. An XML error makes atEnd() true, so the loop stops and what was read so far is returned
// with error set.
TtmlReading read_ttml(const QByteArray &bytes)
{
    TtmlReading reading;
    QXmlStreamReader xml(bytes);
    xml.setNamespaceProcessing(true);
    QString *paragraph = nullptr;
    bool in_span = false;
    QString current_meta;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const QXmlStreamAttributes a = xml.attributes();
            if (xml.namespaceUri() == TT && xml.name() == u"tt") {
                reading.timing = a.value(ITUNES, u"timing"_s).toString();
            } else if (xml.namespaceUri() == TT && xml.name() == u"p") {
                reading.paragraphs.append(a.value(u"begin"_s).toString() + u'-' + a.value(u"end"_s).toString() + u' '
                                          + a.value(ITUNES, u"key"_s).toString() + u' '
                                          + a.value(TTM, u"agent"_s).toString() + u' ');
                // This points into the list, and an append may move its elements, so the pointer
                // is taken anew after the append and dropped at the end tag.
                paragraph = &reading.paragraphs.last();
            } else if (xml.namespaceUri() == TT && xml.name() == u"span" && paragraph) {
                *paragraph += u'[' + a.value(u"begin"_s).toString() + u'-' + a.value(u"end"_s).toString() + u' ';
                in_span = true;
            } else if (xml.namespaceUri() == TTM) {
                // For an item the name attribute is added, giving "item:album", so the text of
                // items with other names is ignored.
                current_meta = xml.name().toString();
                if (current_meta == u"item"_s)
                    current_meta += u':' + a.value(u"name"_s).toString();
            }
        } else if (xml.isEndElement()) {
            if (xml.name() == u"p")
                paragraph = nullptr;
            else if (xml.name() == u"span" && paragraph) {
                *paragraph += u']';
                in_span = false;
            }
            // Clearing at each end tag keeps the indentation between elements out of the title,
            // artist and album.
            current_meta.clear();
        } else if (xml.isCharacters()) {
            // The parser may deliver text in several pieces, so it is appended. Text between spans
            // arrives here too, which preserves the spaces between words.
            if (paragraph) {
                *paragraph += xml.text();
            } else if (current_meta == u"title"_s) {
                reading.title += xml.text();
            } else if (current_meta == u"name"_s) {
                reading.artist += xml.text();
            } else if (current_meta == u"item:album"_s) {
                reading.album += xml.text();
            }
        }
    }
    Q_UNUSED(in_span);
    if (xml.hasError())
        reading.error = xml.errorString() + u" at line "_s + QString::number(xml.lineNumber());
    return reading;
}

// Hours are not wrapped, the other units are: 3728456 gives 1 hour, 62 % 60 = 2 minutes, 3728 % 60
// = 8 seconds and 456 ms, so "01:02:08.456".
QString clock(qint64 ms)
{
    return u"%1:%2:%3.%4"_s.arg(ms / 3600000, 2, 10, QLatin1Char('0'))
        .arg(ms / 60000 % 60, 2, 10, QLatin1Char('0'))
        .arg(ms / 1000 % 60, 2, 10, QLatin1Char('0'))
        .arg(ms % 1000, 3, 10, QLatin1Char('0'));
}

// The paragraphs a TTML of these cues should read as, built from the cues.
QStringList expected_paragraphs(const QList<LyricCue> &cues)
{
    QStringList paragraphs;
    // Raised before use, so the first cue has the key L1.
    int key = 0;
    for (const LyricCue &cue : cues) {
        QString p = clock(cue.start_ms) + u'-' + clock(cue.end_ms) + u" L"_s + QString::number(++key) + u" v1 "_s;
        // A cue with words is spelled out from them alone; adding its text as well would double
        // it.
        if (cue.words.isEmpty())
            p += cue.text;
        for (const CueWord &word : cue.words)
            p += u'[' + clock(word.start_ms) + u'-' + clock(word.end_ms) + u' ' + word.text + u']'
                + word.space_after;
        paragraphs.append(p);
    }
    return paragraphs;
}

} // namespace

// QTest runs a slot once for each row its _data partner adds. The slots share only the constants
// above, so they do not depend on their order.
class TestSubtitleExport : public QObject
{
    Q_OBJECT

private slots:
    void writes_exact_bytes_data()
    {
        // QFETCH looks a column up by this name and type, so both must match in the slot that
        // fetches it.
        QTest::addColumn<ExportFormat>("format");
        QTest::addColumn<QString>("newline");
        QTest::addColumn<QByteArray>("expected");
        for (const QString &newline : {u"lf"_s, u"crlf"_s}) {
            const QByteArray n = newline.toLatin1();
            QTest::newRow("SubRip, " + n) << ExportFormat::srt << newline << with_line_breaks(SRT, newline);
            QTest::newRow("WebVTT, " + n) << ExportFormat::webvtt << newline << with_line_breaks(WEBVTT, newline);
            QTest::newRow("ASS, " + n) << ExportFormat::ass << newline << with_line_breaks(ASS, newline);
        }
    }

    void writes_exact_bytes()
    {
        QFETCH(ExportFormat, format);
        QFETCH(QString, newline);
        QFETCH(QByteArray, expected);
        const QByteArray bytes = build_export_bytes(format, fixture_cues(), METADATA, newline);
        // The decoded text makes a failure readable, but decoding can hide a difference, as
        // invalid UTF-8 becomes U+FFFD. The comparison of raw bytes after it closes that gap.
        QCOMPARE(QString::fromUtf8(bytes), QString::fromUtf8(expected));
        QCOMPARE(bytes, expected);
    }

    void writes_exact_ttml_data()
    {
        QTest::addColumn<QString>("newline");
        QTest::newRow("lf") << u"lf"_s;
        QTest::newRow("crlf") << u"crlf"_s;
    }

    void writes_exact_ttml()
    {
        QFETCH(QString, newline);
        // The third line is the bare stamp that ends the second cue at 20 s, so no song length is
        // needed here.
        const QList<LyricCue> cues = build_cues(FIXTURE.first(3), {});
        QCOMPARE(QString::fromUtf8(build_ttml_bytes(cues, METADATA, newline)),
                 QString::fromUtf8(with_line_breaks(TTML_TWO_LINES, newline)));
    }

    void ttml_reads_back_strictly_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<LyricsMetadata>("metadata");
        QTest::addColumn<QString>("timing");
        QTest::newRow("word and line timing, metadata") << FIXTURE << METADATA << u"Word"_s;
        QTest::newRow("line timing alone, no metadata")
            << QStringList{u"[00:01.00]一行目"_s, u"[00:03.00]二行目 <b>&amp;</b>"_s} << LyricsMetadata{}
            << u"Line"_s;
        // XML 1.0 does not allow these control characters, U+FFFE or a lone surrogate, so the text
        // must come back without them. The note at the end is a valid surrogate pair and must
        // survive.
        QTest::newRow("characters XML cannot hold")
            << QStringList{u"[00:01.00]<00:01.00>a\u0001b <00:02.00>\uFFFEc\u001F<00:03.00>"_s,
                           u"[00:04.00]lone \xD800 surrogate \U0001F3B5 ok"_s}
            << LyricsMetadata{u"title\u0008"_s, u"\u0000artist"_s, QString(), QString(), QString()} << u"Word"_s;
        QTest::newRow("markup characters in words, between them and in whole lines")
            << QStringList{u"[00:01.00]<00:01.00>a<b&c\"d <00:02.00>e>f' &amp; <00:03.00>"_s,
                           u"[00:04.00]say \"hi\" > 'yo' & <not a tag> &lt;"_s, u"[00:06.00]\t<&>\t"_s}
            << LyricsMetadata{} << u"Word"_s;
    }

    void ttml_reads_back_strictly()
    {
        QFETCH(QStringList, lines);
        QFETCH(LyricsMetadata, metadata);
        QFETCH(QString, timing);
        CueOptions options;
        options.song_length_ms = FIXTURE_SONG_MS;
        // The same cues feed the writer and the expectation, so a wrong time from build_cues would
        // pass here; the literal documents are what pin the times.
        const QList<LyricCue> cues = build_cues(lines, options);
        const TtmlReading reading = read_ttml(build_ttml_bytes(cues, metadata, u"crlf"_s));
        // Checked first, so a malformed document fails with the parser's message and not with a
        // puzzling mismatch further on.
        QCOMPARE(reading.error, QString());
        QCOMPARE(reading.timing, timing);
        // Removes from the expected text what XML cannot hold; tab, LF and CR stay. Only the
        // single surrogate the rows use is taken out, which leaves the halves of a pair alone.
        const auto xml_text = [](QString text) {
            text.remove(QRegularExpression(u"[\\x00-\\x08\\x0B\\x0C\\x0E-\\x1F\\x{FFFE}]"_s));
            text.remove(QChar(0xD800));
            return text;
        };
        QCOMPARE(reading.title, xml_text(metadata.ti));
        QCOMPARE(reading.artist, xml_text(metadata.ar));
        QCOMPARE(reading.album, metadata.al);
        QStringList expected = expected_paragraphs(cues);
        for (QString &p : expected)
            p = xml_text(p);
        QCOMPARE(reading.paragraphs, expected);
    }

    void webvtt_escapes_and_orders_timestamps_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("payload");
        // An unescaped arrow in the payload could be taken for a timing line.
        QTest::newRow("markup characters") << u"[00:01.00]<i>a</i> & -->"_s << u"&lt;i&gt;a&lt;/i&gt; &amp; --&gt;"_s;
        QTest::newRow("first word at the cue's start has no timestamp")
            << u"[00:01.00]<00:01.00>a<00:02.00>b<00:03.00>"_s << u"a<00:00:02.000>b"_s;
        // WebVTT wants inner stamps to rise strictly and to lie between the cue's start and end,
        // so b and c, both at 2 s, share one stamp.
        QTest::newRow("a word at the same moment as the one before has none")
            << u"[00:01.00]<00:01.00>a<00:02.00>b<00:02.00>c<00:03.00>"_s << u"a<00:00:02.000>bc"_s;
        QTest::newRow("a word at the cue's end has none")
            << u"[00:01.00]<00:01.00>a<00:03.00>b<00:03.00>"_s << u"ab"_s;
        QTest::newRow("untimed text first") << u"[00:01.00]ah <00:01.50>yes<00:03.00>"_s << u"ah <00:00:01.500>yes"_s;
    }

    void webvtt_escapes_and_orders_timestamps()
    {
        QFETCH(QString, line);
        QFETCH(QString, payload);
        const QByteArray bytes = build_webvtt_bytes(build_cues({line}, {}), u"lf"_s);
        const QStringList parts = QString::fromUtf8(bytes).split(u'\n');
        QVERIFY(parts.size() >= 4);
        // Split at LF, the parts are the WEBVTT header, an empty line, the timing line and then
        // the payload.
        QCOMPARE(parts.at(3), payload);
    }

    void ass_keeps_text_from_reading_as_overrides_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("text");
        QTest::newRow("braces") << u"[00:01.00]{\\an8}a{b}"_s << u"\\{\\an8\\}a\\{b\\}"_s;
        // ASS reads \N, \n and \h as breaks or a hard space. The word joiner U+2060, which has no
        // width, parts the backslash from the letter.
        QTest::newRow("line break escapes") << u"[00:01.00]a\\Nb\\nc\\hd"_s
                                            << u"a\\\u2060Nb\\\u2060nc\\\u2060hd"_s;
        QTest::newRow("backslash before a brace stays a backslash") << u"[00:01.00]a\\{b"_s << u"a\\\\{b"_s;
        QTest::newRow("other backslashes as they are") << u"[00:01.00]C:\\path\\x"_s << u"C:\\path\\x"_s;
        // Without the joiner the backslash would meet the opening brace of the next karaoke block
        // and escape it, and the block would show as text.
        QTest::newRow("backslash ending a word before the next override")
            << u"[00:01.00]<00:01.00>a\\<00:02.00>b<00:03.00>"_s << u"{\\kf100}a\\\u2060{\\kf100}b"_s;
        QTest::newRow("backslash ending the line") << u"[00:01.00]a\\"_s << u"a\\\u2060"_s;
        // Each length is the difference of rounded stamps: 1.23, 1.57 and 2.35 give 34 and 78,
        // together the cue's 112. Rounding 333 ms and 778 ms by themselves would give 33 and 78,
        // one short.
        QTest::newRow("syllables add up across rounding")
            << u"[00:01.234]<00:01.234>a<00:01.567>b<00:02.345>"_s << u"{\\kf34}a{\\kf78}b"_s;
        QTest::newRow("pause before the first word")
            << u"[00:01.00]<00:01.50>a<00:02.00>"_s << u"{\\k50}{\\kf50}a"_s;
    }

    void ass_keeps_text_from_reading_as_overrides()
    {
        QFETCH(QString, line);
        QFETCH(QString, text);
        const QString script = QString::fromUtf8(build_ass_bytes(build_cues({line}, {}), {}, u"lf"_s));
        const qsizetype at = script.indexOf(u"Dialogue: "_s);
        QVERIFY(at >= 0);
        const QString dialogue = script.mid(at).section(u'\n', 0, 0);
        // Text is the tenth field and may hold commas itself, so everything from index 9 on is
        // taken.
        QCOMPARE(dialogue.section(u',', 9), text);
    }

    void format_by_name_then_filter_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("filter");
        QTest::addColumn<std::optional<ExportFormat>>("format");
        QTest::addColumn<QString>("path");
        using F = ExportFormat;
        // Filter indexes count from 0 in the order srt, vtt, ass, ttml, the order export_filters
        // lists them in.
        QTest::newRow("suffix wins over the filter") << u"/m/song.vtt"_s << 0 << std::optional(F::webvtt)
                                                      << u"/m/song.vtt"_s;
        QTest::newRow("suffix in capitals") << u"/m/SONG.ASS"_s << 1 << std::optional(F::ass) << u"/m/SONG.ASS"_s;
        QTest::newRow("ttml") << u"song.ttml"_s << -1 << std::optional(F::ttml) << u"song.ttml"_s;
        QTest::newRow("srt") << u"a.b.srt"_s << 3 << std::optional(F::srt) << u"a.b.srt"_s;
        QTest::newRow("no suffix: the filter, suffix added") << u"/m/song"_s << 2 << std::optional(F::ass)
                                                              << u"/m/song.ass"_s;
        // An unknown suffix counts as part of the name, so the new one is added after ".2" and
        // does not replace it.
        QTest::newRow("other suffix: the filter, suffix added") << u"take.2"_s << 0 << std::optional(F::srt)
                                                                 << u"take.2.srt"_s;
        QTest::newRow("a suffix alone is no name") << u".srt"_s << 3 << std::optional(F::ttml) << u".srt.ttml"_s;
        QTest::newRow("vtt filter") << u"x.txt"_s << 1 << std::optional(F::webvtt) << u"x.txt.vtt"_s;
        QTest::newRow("no suffix, no filter") << u"song"_s << -1 << std::optional<F>() << QString();
        QTest::newRow("no suffix, filter out of range") << u"song"_s << 4 << std::optional<F>() << QString();
    }

    void format_by_name_then_filter()
    {
        QFETCH(QString, name);
        QFETCH(int, filter);
        QFETCH(std::optional<ExportFormat>, format);
        QFETCH(QString, path);
        // Without a format there is no path to build, so the path column of those rows is left
        // empty and not compared.
        QCOMPARE(export_format_for(name, filter), format);
        if (format)
            QCOMPARE(export_path_for(name, *format), path);
    }

    void filters_for_the_dialog()
    {
        // Qt separates filters with two semicolons. Moving an entry would shift the indexes that
        // export_format_for expects.
        QCOMPARE(export_filters(), u"SubRip (*.srt);;WebVTT (*.vtt);;ASS カラオケ (*.ass);;TTML (*.ttml)"_s);
    }

    void no_cues_still_make_a_document_data()
    {
        QTest::addColumn<ExportFormat>("format");
        QTest::addColumn<QByteArray>("starts_with");
        QTest::newRow("srt") << ExportFormat::srt << QByteArray();
        QTest::newRow("vtt") << ExportFormat::webvtt << QByteArray("WEBVTT\n\n");
        QTest::newRow("ass") << ExportFormat::ass << QByteArray("[Script Info]\n");
        QTest::newRow("ttml") << ExportFormat::ttml << QByteArray("<?xml");
    }

    void no_cues_still_make_a_document()
    {
        QFETCH(ExportFormat, format);
        QFETCH(QByteArray, starts_with);
        const QByteArray bytes = build_export_bytes(format, {}, {}, u"lf"_s);
        QVERIFY(bytes.startsWith(starts_with));
        // Every array starts with an empty one, so the check above proves nothing for SubRip, and
        // the bytes have to be compared as well.
        if (format == ExportFormat::srt)
            QCOMPARE(bytes, QByteArray());
        if (format == ExportFormat::webvtt)
            QCOMPARE(bytes, starts_with);
        // With no cue there are no word times, so the timing has to be "Line", in a document that
        // still parses.
        if (format == ExportFormat::ttml) {
            const TtmlReading reading = read_ttml(bytes);
            QCOMPARE(reading.error, QString());
            QCOMPARE(reading.timing, u"Line"_s);
            QCOMPARE(reading.paragraphs, QStringList());
        }
    }
};

// Runs the tests under QCoreApplication, so no display is needed. The moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestSubtitleExport)
#include "test_subtitle_export.moc"

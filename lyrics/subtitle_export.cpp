/*
 * Turns timed lyric cues into the bytes of SRT, WebVTT, ASS and TTML files, and matches file names
 * and dialog filters to those formats. Each builder collects the whole document in one QString
 * through the small append helpers, which escape for their format, and encodes it to UTF-8 once at
 * the end. The voiced builders for SRT, WebVTT and ASS hand over to the plain ones when there are
 * no singers, background vocals or layers; otherwise they first flatten lines and background
 * vocals into one list in time order. TTML goes the other way: its plain builder wraps the cues as
 * voiced ones, and a single writer serves both. Times must be at least 0 throughout, as the digit
 * writers have no sign.
 */
#include "lyrics/subtitle_export.h"

#include "lyrics/text_rules.h"

#include <QCoreApplication>
#include <QHash>
#include <QXmlStreamWriter>

#include <algorithm>
#include <array>
#include <iterator>

namespace tavrinel {

using namespace Qt::StringLiterals;

namespace {

// Appends hours (at least min_hour_digits of them), minutes, seconds and a
// fraction of fraction_digits digits (3: milliseconds, 2: centiseconds,
// which the caller has already rounded to). Written by hand: an export
// formats two times per line of documents of a hundred thousand lines.
void append_clock(QString &out, qint64 units, int fraction_digits, QChar separator, int min_hour_digits)
{
    // units counts milliseconds or centiseconds, whichever fraction_digits says. 3723045 with 3
    // digits splits into a fraction of 45 and 3723 seconds, then 1 hour, 2 minutes and 3 seconds:
    // 01:02:03,045 with a comma and two hour digits.
    const qint64 per_second = fraction_digits == 3 ? 1000 : 100;
    const qint64 fraction = units % per_second;
    const qint64 total_seconds = units / per_second;
    const qint64 hours = total_seconds / 3600;
    const qint64 minutes = total_seconds / 60 % 60;
    const qint64 seconds = total_seconds % 60;

    // Filled from the end backwards, as digits come out lowest first. The largest qint64 gives 14
    // hour digits at most, so a clock needs no more than 23 of these places.
    char16_t buffer[40];
    char16_t *const end = buffer + std::size(buffer);
    char16_t *p = end;
    qint64 f = fraction;
    for (int i = 0; i < fraction_digits; ++i) {
        *--p = char16_t(u'0' + f % 10);
        f /= 10;
    }
    *--p = separator.unicode();
    *--p = char16_t(u'0' + seconds % 10);
    *--p = char16_t(u'0' + seconds / 10);
    *--p = u':';
    *--p = char16_t(u'0' + minutes % 10);
    *--p = char16_t(u'0' + minutes / 10);
    *--p = u':';
    // Hours are not wrapped at a day or cut to two digits: 100 hours are written as 100. The loop
    // runs at least once, so 0 hours still give a digit.
    qint64 h = hours;
    int written = 0;
    do {
        *--p = char16_t(u'0' + h % 10);
        h /= 10;
        ++written;
    } while (h > 0);
    // Pads on the left only when the hours came out too short: 1 becomes 01 when two digits are
    // asked for and stays 1 when one is enough.
    for (; written < min_hour_digits; ++written)
        *--p = u'0';
    out.append(QStringView(p, end - p));
}

void append_ms_clock(QString &out, qint64 ms, QChar separator)
{
    append_clock(out, ms, 3, separator, 2);
}

// What a writer's text will come to: fixed per cue, per word, and the
// cue's own text. A buffer that has to grow near the end of a long export
// is copied whole into memory the process has not touched yet.
qsizetype size_estimate(const QList<LyricCue> &cues, qsizetype per_cue, qsizetype per_word)
{
    // Only sets how much is reserved. Characters added by escaping are not counted, so the text
    // may still outgrow it; that costs a copy, not correctness.
    qsizetype size = 1024;
    for (const LyricCue &cue : cues)
        size += per_cue + cue.text.size() + cue.words.size() * per_word;
    return size;
}

// Nearest centisecond, half up; no overflow at the largest time.
qint64 centiseconds(qint64 ms)
{
    // 12345 gives 1234 + 1 = 1235 and 12344 gives 1234. Adding 5 before dividing would overflow
    // near the largest value.
    return ms / 10 + (ms % 10 >= 5 ? 1 : 0);
}

// Appends n in decimal, built backwards in a local buffer so that no temporary string is
// allocated. n must be at least 0; 0 itself is written as one digit, because the loop tests after
// writing. The 19 digits of the largest qint64 fit in the buffer.
void append_number(QString &out, qint64 n)
{
    char16_t buffer[24];
    char16_t *const end = buffer + std::size(buffer);
    char16_t *p = end;
    do {
        *--p = char16_t(u'0' + n % 10);
        n /= 10;
    } while (n > 0);
    out.append(QStringView(p, end - p));
}

// Escapes the characters that would otherwise start a tag or a character reference in a cue.
// Escaping the closing bracket as well keeps an arrow in the lyrics from being read as the one in
// a timing line. Only lyric text may go through here, not the inline timestamps, whose brackets
// must stay.
void append_vtt_text(QString &out, QStringView text)
{
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'&':
            out += u"&amp;";
            break;
        case u'<':
            out += u"&lt;";
            break;
        case u'>':
            out += u"&gt;";
            break;
        default:
            out += c;
        }
    }
}

// libass reads "{" as the start of an override block and "\N", "\n", "\h",
// "\{", "\}" as escapes; a word joiner after a backslash keeps it a
// backslash. A backslash at the end of a piece would join the "{" of the
// next word's override, so it gets one too.
void append_ass_text(QString &out, QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'{' || c == u'}') {
            out += u'\\';
            out += c;
        } else if (c == u'\\') {
            out += c;
            // A null QChar stands for the end of the piece. So a backslash followed by N gets the
            // joiner between the two, while one followed by a brace needs none: the brace brings
            // its own backslash.
            const QChar next = i + 1 < text.size() ? text.at(i + 1) : QChar();
            if (next.isNull() || next == u'N' || next == u'n' || next == u'h')
                out += QChar(0x2060);
        } else {
            out += c;
        }
    }
}

// XML 1.0 holds no C0 control other than tab, LF and CR, no lone
// surrogate and neither U+FFFE nor U+FFFF.
QString xml_safe(const QString &text)
{
    const auto allowed = [](char16_t c) {
        return (c >= 0x20 || c == 0x09 || c == 0x0A || c == 0x0D) && !QChar::isSurrogate(c) && c != 0xFFFE
            && c != 0xFFFF;
    };
    // Surrogates fail this test even in valid pairs, so a text with an emoji takes the slow path
    // below and comes out unchanged.
    if (std::all_of(text.cbegin(), text.cend(), [&allowed](QChar c) { return allowed(c.unicode()); }))
        return text; // the common case: shared, not copied
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        // A valid pair is copied as a unit, with the inner ++i stepping over its second half; a
        // half without its partner falls to the next branch and is dropped.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out += text.at(i);
            out += text.at(++i);
        } else if ((c < 0x20 && c != 0x09 && c != 0x0A && c != 0x0D) || QChar::isSurrogate(c) || c == 0xFFFE
                   || c == 0xFFFF) {
            continue;
        } else {
            out += QChar(c);
        }
    }
    return out;
}

// Text content escaped as QXmlStreamWriter escapes it; the text has been
// through xml_safe().
void append_xml_text(QString &out, const QString &text)
{
    // The quote is escaped too because attribute values, such as a language or a singer's id, are
    // written through here as well as element text.
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'<':
            out += u"&lt;"_s;
            break;
        case u'>':
            out += u"&gt;"_s;
            break;
        case u'&':
            out += u"&amp;"_s;
            break;
        case u'"':
            out += u"&quot;"_s;
            break;
        default:
            out += c;
        }
    }
}

// The clock as a string of its own, for the attributes that go through the stream writer; the
// hand-written lines append theirs directly.
QString ttml_time(qint64 ms)
{
    QString out;
    append_ms_clock(out, ms, u'.');
    return out;
}

// A cue's text for WebVTT: a word-timed cue with an inline timestamp before
// each word that starts after the cue's start and before its end.
void append_vtt_cue_text(QString &out, const LyricCue &cue)
{
    if (cue.words.isEmpty()) {
        append_vtt_text(out, cue.text);
        return;
    }
    // The latest moment already marked, so the inline timestamps strictly rise, as WebVTT
    // requires.
    qint64 last = cue.start_ms;
    for (const CueWord &word : cue.words) {
        // In a cue from 1000 to 3000 with words at 1000, 1500, 1500 and 3000, only the first word
        // at 1500 gets a timestamp. The others are still written, just without one.
        if (word.start_ms > last && word.start_ms < cue.end_ms) {
            out += u'<';
            append_ms_clock(out, word.start_ms, u'.');
            out += u'>';
            last = word.start_ms;
        }
        append_vtt_text(out, word.text);
        append_vtt_text(out, word.space_after);
    }
}

// A cue's text for ASS: karaoke tags before the words of a word-timed cue.
void append_ass_karaoke(QString &out, const LyricCue &cue)
{
    if (cue.words.isEmpty()) {
        append_ass_text(out, cue.text);
        return;
    }
    // Each length is taken between rounded moments, so the syllables add up
    // to the words' times without drifting.
    qint64 at = centiseconds(cue.start_ms);
    for (const CueWord &word : cue.words) {
        // For a cue from 1000 with words 1004 to 1256 and 1256 to 1504, the moments round to 100,
        // 126 and 150. The words get 26 and 24, which add up to the 50 between start and end. A
        // word must not end before it starts, since append_number() takes no negative length.
        const qint64 word_start = centiseconds(word.start_ms);
        const qint64 word_end = centiseconds(word.end_ms);
        // A pause before the word becomes a syllable without text, which only uses up time. With
        // the last word ending at 126 and this one starting at 130 it lasts 4; without it the fill
        // would run early.
        if (word_start > at) {
            out += u"{\\k";
            append_number(out, word_start - at);
            out += u'}';
        }
        // ASS counts karaoke lengths in centiseconds, and kf sweeps the fill across the word
        // instead of switching its colour at once.
        out += u"{\\kf";
        append_number(out, word_end - word_start);
        out += u'}';
        append_ass_text(out, word.text);
        append_ass_text(out, word.space_after);
        at = word_end;
    }
}

} // namespace

// The table holds the source text of the filter and the translation is looked up on each call, so
// it follows the translator installed at that moment.
QString export_filter(const ExportFormatInfo &info)
{
    return QCoreApplication::translate("SubtitleExport", info.filter);
}

// The filters in the order of EXPORT_FORMATS, separated as Qt's file dialogs expect.
// export_format_for() uses a filter's position as an index into the same table, so the order must
// not be changed here.
QString export_filters()
{
    QStringList filters;
    for (const ExportFormatInfo &info : EXPORT_FORMATS)
        filters.append(export_filter(info));
    return filters.join(u";;"_s);
}

// A known suffix on the name wins over the chosen filter, whatever its case. A name made up of the
// suffix alone does not count as having one. Without a suffix the filter index decides, and an
// index outside the table gives nothing.
std::optional<ExportFormat> export_format_for(const QString &file_name, int filter_index)
{
    for (const ExportFormatInfo &info : EXPORT_FORMATS) {
        if (file_name.endsWith(info.suffix, Qt::CaseInsensitive) && file_name.size() > info.suffix.size())
            return info.format;
    }
    if (filter_index >= 0 && filter_index < int(EXPORT_FORMATS.size()))
        return EXPORT_FORMATS[std::size_t(filter_index)].format;
    return std::nullopt;
}

// Keeps a name that already ends in the format's suffix and otherwise appends the suffix. Another
// ending is not replaced but stays in front of the new one. The test is the same as in
// export_format_for(), so a name whose suffix chose the format comes back unchanged.
QString export_path_for(const QString &file_name, ExportFormat format)
{
    for (const ExportFormatInfo &info : EXPORT_FORMATS) {
        if (info.format != format)
            continue;
        if (file_name.endsWith(info.suffix, Qt::CaseInsensitive) && file_name.size() > info.suffix.size())
            return file_name;
        return file_name + info.suffix.toString();
    }
    return file_name;
}

// Writes numbered cues counting from 1, each closed by an empty line. The text goes out as it is,
// without escaping, so it must not contain an empty line, which would end the cue early.
QByteArray build_srt_bytes(const QList<LyricCue> &cues, const QString &newline_setting)
{
    const QString t = line_terminator(newline_setting);
    QString out;
    out.reserve(size_estimate(cues, 56, 0));
    qint64 number = 0;
    for (const LyricCue &cue : cues) {
        append_number(out, ++number);
        out += t;
        append_ms_clock(out, cue.start_ms, u',');
        out += u" --> ";
        append_ms_clock(out, cue.end_ms, u',');
        out += t;
        out += cue.text;
        out += t;
        out += t;
    }
    return out.toUtf8();
}

QByteArray build_webvtt_bytes(const QList<LyricCue> &cues, const QString &newline_setting)
{
    const QString t = line_terminator(newline_setting);
    QString out;
    // An inline timestamp with two hour digits takes 14 characters, which the 16 per word covers.
    out.reserve(size_estimate(cues, 48, 16));
    out += u"WEBVTT";
    out += t;
    // WebVTT needs this empty line between its header and the first cue.
    out += t;
    for (const LyricCue &cue : cues) {
        append_ms_clock(out, cue.start_ms, u'.');
        out += u" --> ";
        append_ms_clock(out, cue.end_ms, u'.');
        out += t;
        append_vtt_cue_text(out, cue);
        out += t;
        out += t;
    }
    return out.toUtf8();
}

// Writes a complete ASS script with one style. build_voiced_ass_bytes() calls this without cues to
// get the head and inserts its own styles after the Default line, so that line's opening words and
// the empty event list at the end must stay.
QByteArray build_ass_bytes(const QList<LyricCue> &cues, const LyricsMetadata &metadata, const QString &newline_setting)
{
    const QString t = line_terminator(newline_setting);
    QString out;
    out.reserve(size_estimate(cues, 72, 12));
    const auto line = [&out, &t](QStringView text) {
        out += text;
        out += t;
    };
    line(u"[Script Info]");
    // A line break in the title would start a new script line, so its lines are joined with
    // spaces.
    if (!metadata.ti.isEmpty())
        line(u"Title: "_s + split_lines(metadata.ti).join(u' '));
    line(u"ScriptType: v4.00+");
    line(u"WrapStyle: 0");
    line(u"ScaledBorderAndShadow: yes");
    line(u"YCbCr Matrix: None");
    // Font sizes, outlines and margins in the styles are measured on this 1920 by 1080 grid and
    // scaled to the real picture.
    line(u"PlayResX: 1920");
    line(u"PlayResY: 1080");
    line(u"");
    line(u"[V4+ Styles]");
    // Names 23 fields. The Default style below and ass_style() fill them by position, so a change
    // here must be made in both.
    line(u"Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, BackColour, Bold, Italic, "
         u"Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, BorderStyle, Outline, Shadow, Alignment, MarginL, "
         u"MarginR, MarginV, Encoding");
    // Colours are &HAABBGGRR: karaoke fills a word from the secondary colour
    // (grey, still to come) to the primary one (white).
    line(u"Style: Default,Noto Sans CJK JP,72,&H00FFFFFF,&H00909090,&H00000000,&H80000000,0,0,0,0,100,100,0,0,1,3,0,2,"
         u"60,60,60,1");
    line(u"");
    line(u"[Events]");
    // Text is the last field, which is why lyrics may contain commas while the fields before it
    // may not.
    line(u"Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text");
    for (const LyricCue &cue : cues) {
        out += u"Dialogue: 0,";
        // Rounded before the clock is split, so the carry reaches the minutes: 59996 becomes 6000
        // centiseconds and is written 0:01:00.00.
        append_clock(out, centiseconds(cue.start_ms), 2, u'.', 1);
        out += u',';
        append_clock(out, centiseconds(cue.end_ms), 2, u'.', 1);
        out += u",Default,,0,0,0,,";
        append_ass_karaoke(out, cue);
        out += t;
    }
    return out.toUtf8();
}

// Wraps each cue as a voiced one with no singer, background or layers and passes an empty singer
// list, which makes the other overload write a single agent for the whole song.
QByteArray build_ttml_bytes(const QList<LyricCue> &cues, const LyricsMetadata &metadata, const QString &newline_setting)
{
    QList<VoicedCue> voiced;
    voiced.reserve(cues.size());
    for (const LyricCue &cue : cues)
        voiced.append(VoicedCue{cue, {}, {}, {}, {}});
    return build_ttml_bytes(voiced, metadata, {}, newline_setting);
}

namespace {

void append_ttml_words(QString &text, const LyricCue &cue)
{
    if (cue.words.isEmpty()) {
        append_xml_text(text, xml_safe(cue.text));
        return;
    }
    for (const CueWord &word : cue.words) {
        text += u"<span begin=\""_s;
        append_ms_clock(text, word.start_ms, u'.');
        text += u"\" end=\""_s;
        append_ms_clock(text, word.end_ms, u'.');
        text += u"\">"_s;
        append_xml_text(text, xml_safe(word.text));
        text += u"</span>"_s;
        // The space goes between the spans, outside any word's time, so players that join the text
        // still see the words apart.
        if (!word.space_after.isEmpty())
            append_xml_text(text, xml_safe(word.space_after));
    }
}

void append_ttml_layers(QString &text, const QList<TextLayer> &layers)
{
    for (const TextLayer &layer : layers) {
        // Anything that is not a translation is written as a reading. The span carries no times of
        // its own and belongs to the line or background span it is written into.
        text += layer.kind == LayerKind::translation ? u"<span ttm:role=\"x-translation\""_s
                                                     : u"<span ttm:role=\"x-roman\""_s;
        if (!layer.language.isEmpty()) {
            text += u" xml:lang=\""_s;
            append_xml_text(text, xml_safe(layer.language));
            text += u'"';
        }
        text += u'>';
        append_xml_text(text, xml_safe(layer.text));
        text += u"</span>"_s;
    }
}

} // namespace

// Writes the head through QXmlStreamWriter and the lines by hand into the same string. The writer
// holds a pointer to that string, so the order of writes is the order in the file, and nothing may
// go through the writer once the first line has been added.
QByteArray build_ttml_bytes(const QList<VoicedCue> &cues, const LyricsMetadata &metadata, const QList<Singer> &singers,
                            const QString &newline_setting)
{
    static const QString TT = u"http://www.w3.org/ns/ttml"_s;
    static const QString TTM = u"http://www.w3.org/ns/ttml#metadata"_s;
    static const QString ITUNES = u"http://music.apple.com/lyric-ttml-internal"_s;

    // The document is written as a string, encoded once at the end. The
    // writer writes its head; a string's declaration would name no encoding,
    // so the document's own comes first.
    QString text = u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>"_s;
    // One pass over the cues gives both the buffer size and word_timed. A single line with words
    // makes the whole document word-timed; words in background vocals alone do not.
    qsizetype estimate = 1024;
    bool word_timed = false;
    for (const VoicedCue &voiced : cues) {
        estimate += 160 + voiced.cue.text.size() + voiced.cue.words.size() * 64;
        for (const TextLayer &layer : voiced.layers)
            estimate += 64 + layer.text.size();
        for (const LyricCue &background : voiced.background)
            estimate += 96 + background.text.size() + background.words.size() * 64;
        word_timed = word_timed || !voiced.cue.words.isEmpty();
    }
    text.reserve(estimate);
    QXmlStreamWriter xml(&text);
    // The line breaks and indents are written explicitly. Automatic ones would not follow the
    // newline setting.
    xml.setAutoFormatting(false);
    const QString t = line_terminator(newline_setting);
    // Each entry starts with the line terminator, so indent() ends the previous line and steps in
    // by two spaces a level. Depth may only be 0 to 3.
    const std::array<QString, 4> indents{t, t + u"  "_s, t + u"    "_s, t + u"      "_s};
    const auto indent = [&xml, &indents](int depth) { xml.writeCharacters(indents[std::size_t(depth)]); };

    indent(0);
    // Declared before the start tag so that they land on the root element. Later names spell out
    // the ttm and itunes prefixes as plain text, so these prefixes must stay as they are.
    xml.writeDefaultNamespace(TT);
    xml.writeNamespace(TTM, u"ttm"_s);
    xml.writeNamespace(ITUNES, u"itunes"_s);
    xml.writeStartElement(TT, u"tt"_s);
    xml.writeAttribute(ITUNES, u"timing"_s, word_timed ? u"Word"_s : u"Line"_s);

    indent(1);
    xml.writeStartElement(u"head"_s);
    indent(2);
    xml.writeStartElement(u"metadata"_s);
    if (!metadata.ti.isEmpty()) {
        indent(3);
        xml.writeTextElement(u"ttm:title"_s, xml_safe(metadata.ti));
    }
    const auto write_agent = [&](const QString &id, const QString &kind, const QString &name) {
        indent(3);
        xml.writeStartElement(u"ttm:agent"_s);
        xml.writeAttribute(u"type"_s, kind);
        xml.writeAttribute(u"xml:id"_s, xml_safe(id));
        // An unknown artist leaves the agent without a name element instead of with an empty one.
        if (!name.isEmpty()) {
            xml.writeStartElement(u"ttm:name"_s);
            xml.writeAttribute(u"type"_s, u"full"_s);
            xml.writeCharacters(xml_safe(name));
            xml.writeEndElement();
        }
        xml.writeEndElement();
    };
    const auto write_item = [&](const QString &name, const QString &value) {
        indent(3);
        xml.writeStartElement(u"ttm:item"_s);
        xml.writeAttribute(u"name"_s, name);
        xml.writeCharacters(xml_safe(value));
        xml.writeEndElement();
    };
    // Without singers of its own the song is sung by one agent named after
    // the artist; with them, they are the agents and the artist is an item.
    if (singers.isEmpty()) {
        // The id must match the one written by hand on every line when there are no singers.
        write_agent(u"v1"_s, u"person"_s, metadata.ar);
    } else {
        // Ids pass through xml_safe() here and again on the lines, so both come out the same and
        // the references hold.
        for (const Singer &singer : singers)
            write_agent(singer.id, singer_kind_name(singer.kind), singer.name);
        if (!metadata.ar.isEmpty())
            write_item(u"artist"_s, metadata.ar);
    }
    if (!metadata.al.isEmpty())
        write_item(u"album"_s, metadata.al);
    indent(2);
    xml.writeEndElement(); // metadata
    indent(1);
    xml.writeEndElement(); // head

    qint64 first = 0;
    qint64 last = 0;
    if (!cues.isEmpty()) {
        // The first cue's start is taken as the beginning, which relies on the cues being in time
        // order. The end has to be searched for, since an earlier line or its background vocals
        // can outlast the last line.
        first = cues.first().cue.start_ms;
        for (const VoicedCue &voiced : cues) {
            last = std::max(last, voiced.cue.end_ms);
            for (const LyricCue &background : voiced.background)
                last = std::max(last, background.end_ms);
        }
    }
    indent(1);
    xml.writeStartElement(u"body"_s);
    if (!cues.isEmpty())
        xml.writeAttribute(u"dur"_s, ttml_time(last));
    indent(2);
    xml.writeStartElement(u"div"_s);
    if (!cues.isEmpty()) {
        xml.writeAttribute(u"begin"_s, ttml_time(first));
        xml.writeAttribute(u"end"_s, ttml_time(last));
    }
    // The lines are written by hand, as the writer would write them: it
    // takes several allocations for each attribute and each piece of text,
    // most of an export's time. Empty characters end the div's start tag.
    xml.writeCharacters(QString());
    // Keys count the lines from L1 up; background vocals share the key of the line they sit in.
    qint64 key = 0;
    for (const VoicedCue &voiced : cues) {
        const LyricCue &cue = voiced.cue;
        text += indents[3];
        text += u"<p begin=\""_s;
        append_ms_clock(text, cue.start_ms, u'.');
        text += u"\" end=\""_s;
        append_ms_clock(text, cue.end_ms, u'.');
        text += u"\" itunes:key=\"L"_s;
        append_number(text, ++key);
        // Each branch also closes the quote of the key attribute left open above. With singers
        // present, a line without one gets no agent at all.
        if (singers.isEmpty()) {
            text += u"\" ttm:agent=\"v1\">"_s;
        } else if (!voiced.singer.isEmpty()) {
            text += u"\" ttm:agent=\""_s;
            append_xml_text(text, xml_safe(voiced.singer));
            text += u"\">"_s;
        } else {
            text += u"\">"_s;
        }
        // From here to the closing tag no line breaks or indents are added, because white space
        // inside the line would count as part of the lyrics.
        append_ttml_words(text, cue);
        for (qsizetype b = 0; b < voiced.background.size(); ++b) {
            const LyricCue &background = voiced.background.at(b);
            text += u"<span ttm:role=\"x-bg\" begin=\""_s;
            append_ms_clock(text, background.start_ms, u'.');
            text += u"\" end=\""_s;
            append_ms_clock(text, background.end_ms, u'.');
            text += u"\">"_s;
            append_ttml_words(text, background);
            // value() gives an empty list when there are fewer layer lists than background cues,
            // so the two need not be equally long.
            append_ttml_layers(text, voiced.background_layers.value(b));
            text += u"</span>"_s;
        }
        append_ttml_layers(text, voiced.layers);
        text += u"</p>"_s;
    }
    // The writer still has these three elements open; they are closed by hand, and asking it to
    // close them as well would write the end tags twice.
    text += indents[2] + u"</div>"_s + indents[1] + u"</body>"_s + indents[0] + u"</tt>"_s;
    // writeEndDocument() would end the file with LF whatever the setting.
    text += t;
    return text.toUtf8();
}

namespace {

// A cue as the subtitle writers show it: a line's, or background vocals of
// its own (their owner gives the singer).
struct ShownCue {
    LyricCue cue;
    // Points into the list given to shown_cues(), which must outlive the result and stay
    // unchanged.
    const VoicedCue *owner = nullptr;
    bool background = false;
    QList<TextLayer> layers;
};

// Every line's cue and every background cue, in time order; background
// vocals in parentheses where no style tells them (as lyric sites print them).
QList<ShownCue> shown_cues(const QList<VoicedCue> &cues, bool parentheses)
{
    QList<ShownCue> shown;
    shown.reserve(cues.size());
    for (const VoicedCue &voiced : cues) {
        shown.append(ShownCue{voiced.cue, &voiced, false, voiced.layers});
        for (qsizetype b = 0; b < voiced.background.size(); ++b) {
            // A copy, since the parentheses are added to it.
            LyricCue background = voiced.background.at(b);
            if (parentheses)
                background.text = u'(' + background.text + u')';
            // The writers use either the text or the words, so both get the parentheses. A single
            // word is first and last at once and gets both.
            if (parentheses && !background.words.isEmpty()) {
                background.words.first().text.prepend(u'(');
                background.words.last().text.append(u')');
            }
            shown.append(ShownCue{background, &voiced, true, voiced.background_layers.value(b)});
        }
    }
    // A background cue can start after the next line: starts of 1000 with background at 4000, then
    // 3000, are shown as 1000, 3000, 4000. At equal starts the stable sort keeps a line ahead of
    // its own background vocals.
    std::stable_sort(shown.begin(), shown.end(),
                     [](const ShownCue &a, const ShownCue &b) { return a.cue.start_ms < b.cue.start_ms; });
    return shown;
}

// A text on one line: its line breaks as spaces. Most texts have none and
// are shared, not copied.
QString one_line(const QString &text)
{
    // This test has to cover each break split_lines() splits at; one left out here would pass
    // through unchanged.
    const bool breaks = std::any_of(text.cbegin(), text.cend(), [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= 0x0A && u <= 0x0D) || (u >= 0x1C && u <= 0x1E) || u == 0x85 || u == 0x2028 || u == 0x2029;
    });
    return breaks ? split_lines(text).join(u' ') : text;
}

// The singers as the subtitles name them, by id: their name, else their id.
QHash<QString, QString> singer_labels(const QList<Singer> &singers)
{
    QHash<QString, QString> labels;
    // Should an id occur twice, the later singer's label replaces the earlier one.
    for (const Singer &singer : singers)
        labels.insert(singer.id, singer.name.isEmpty() ? singer.id : one_line(singer.name));
    return labels;
}

// True when the plain writers can show everything: no singers and no cue with background vocals or
// layers. Each voiced builder asks this first, so such a song gives the same bytes as a plain
// export.
bool simple_cues(const QList<VoicedCue> &cues, const QList<Singer> &singers)
{
    return singers.isEmpty()
        && std::all_of(cues.begin(), cues.end(), [](const VoicedCue &c) { return c.background.isEmpty() && c.layers.isEmpty(); });
}

// Keeps only the lines' own cues. The builders call it once simple_cues() has found no background
// vocals or layers that could be lost.
QList<LyricCue> plain_cues(const QList<VoicedCue> &cues)
{
    QList<LyricCue> plain;
    plain.reserve(cues.size());
    for (const VoicedCue &voiced : cues)
        plain.append(voiced.cue);
    return plain;
}

// An ASS style line: the default's look in another size, colour, place.
QString ass_style(const QString &name, int size, const QString &primary, const QString &secondary, int alignment,
                  int margin_v)
{
    // Fills the fields in the order of the Format line. The name must be free of commas, so ids go
    // through ass_field() first. Alignment follows the number pad, 2 being bottom centre and 8 top
    // centre, and margin_v is the distance from that edge.
    return u"Style: "_s + name + u",Noto Sans CJK JP,"_s + QString::number(size) + u',' + primary + u',' + secondary
        + u",&H00000000,&H80000000,0,0,0,0,100,100,0,0,1,3,0,"_s + QString::number(alignment) + u",60,60,"_s
        + QString::number(margin_v) + u",1"_s;
}

// &HAABBGGRR of a singer's colour.
QString ass_colour(quint32 rgb)
{
    // Swaps red and blue and drops the top byte: 0xFF8000 becomes 0x0080FF, written &H000080FF.
    // The padding restores leading zeros that number() leaves out, and the first 00 means opaque.
    const quint32 bgr = ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
    return u"&H00"_s + QString::number(bgr, 16).toUpper().rightJustified(6, u'0');
}

// A style name or event name: ASS separates its fields with commas.
QString ass_field(const QString &text)
{
    QString field = split_lines(text).join(u' ');
    // Replaced rather than removed, so the parts of a name stay apart: A,B becomes A;B.
    field.replace(u',', u';');
    return field;
}

} // namespace

QByteArray build_voiced_srt_bytes(const QList<VoicedCue> &cues, const QList<Singer> &singers,
                                  const QString &newline_setting)
{
    if (simple_cues(cues, singers))
        return build_srt_bytes(plain_cues(cues), newline_setting);
    const QString t = line_terminator(newline_setting);
    // With one singer there is nobody to tell apart, so the name in front of the line is left out.
    const bool several = singers.size() >= 2;
    const QHash<QString, QString> labels = singer_labels(singers);
    QString out;
    out.reserve(cues.size() * 120);
    qint64 number = 0;
    for (const ShownCue &shown : shown_cues(cues, true)) {
        append_number(out, ++number);
        out += t;
        append_ms_clock(out, shown.cue.start_ms, u',');
        out += u" --> ";
        append_ms_clock(out, shown.cue.end_ms, u',');
        out += t;
        // Background vocals are already marked by their parentheses and get no name. A singer id
        // that is not in the list is shown as the id itself.
        if (several && !shown.background && !shown.owner->singer.isEmpty())
            out += labels.value(shown.owner->singer, shown.owner->singer) + u": "_s;
        out += shown.cue.text;
        out += t;
        for (const TextLayer &layer : shown.layers) {
            // Only translations go below the line here; readings are left out, which
            // voices_left_out_message() tells the user.
            if (layer.kind == LayerKind::translation) {
                out += one_line(layer.text);
                out += t;
            }
        }
        out += t;
    }
    return out.toUtf8();
}

QByteArray build_voiced_webvtt_bytes(const QList<VoicedCue> &cues, const QList<Singer> &singers,
                                     const QString &newline_setting)
{
    if (simple_cues(cues, singers))
        return build_webvtt_bytes(plain_cues(cues), newline_setting);
    const QString t = line_terminator(newline_setting);
    const QHash<QString, QString> labels = singer_labels(singers);
    QString out = u"WEBVTT"_s + t + t;
    out.reserve(cues.size() * 130);
    for (const ShownCue &shown : shown_cues(cues, true)) {
        append_ms_clock(out, shown.cue.start_ms, u'.');
        out += u" --> ";
        append_ms_clock(out, shown.cue.end_ms, u'.');
        out += t;
        // The voice tag is not closed, so it covers the rest of the cue, translations included.
        // The label is escaped, as a bracket in a name would end the tag early.
        if (!shown.owner->singer.isEmpty()) {
            out += u"<v "_s;
            append_vtt_text(out, labels.value(shown.owner->singer, shown.owner->singer));
            out += u'>';
        }
        append_vtt_cue_text(out, shown.cue);
        out += t;
        for (const TextLayer &layer : shown.layers) {
            if (layer.kind == LayerKind::translation) {
                append_vtt_text(out, one_line(layer.text));
                out += t;
            }
        }
        out += t;
    }
    return out.toUtf8();
}

QByteArray build_voiced_ass_bytes(const QList<VoicedCue> &cues, const LyricsMetadata &metadata,
                                  const QList<Singer> &singers, const QString &newline_setting)
{
    if (simple_cues(cues, singers))
        return build_ass_bytes(plain_cues(cues), metadata, newline_setting);
    const QHash<QString, QString> labels = singer_labels(singers);
    // The plain script up to its events, then the voices' styles after the default one.
    QString head = QString::fromUtf8(build_ass_bytes({}, metadata, newline_setting));
    const QString t = line_terminator(newline_setting);
    QStringList styles;
    // Each singer gets a style named after the id, not the label, with the default size and place.
    // The colour follows the position in the list, so reordering the singers changes their
    // colours.
    for (qsizetype i = 0; i < singers.size(); ++i)
        styles.append(ass_style(ass_field(singers.at(i).id), 72, ass_colour(singer_colour_rgb(i)), u"&H00909090"_s, 2, 60));
    // Background vocals go to the top, away from the line they overlap.
    styles.append(ass_style(u"Background"_s, 56, u"&H00D0D0D0"_s, u"&H00707070"_s, 8, 60));
    // The main line sits 60 above the bottom edge and is 72 high, reaching about 132. A margin of
    // 10 puts translations below it, and 150 puts readings above it.
    styles.append(ass_style(u"Translation"_s, 48, u"&H00E0E0E0"_s, u"&H00E0E0E0"_s, 2, 10));
    styles.append(ass_style(u"Roman"_s, 40, u"&H00E0E0E0"_s, u"&H00E0E0E0"_s, 2, 150));
    const qsizetype default_style = head.indexOf(u"Style: Default"_s);
    // The position just past the Default line's terminator, so the new styles stay inside the
    // styles section, ahead of the empty line that ends it.
    const qsizetype after_default = head.indexOf(t, default_style) + t.size();
    head.insert(after_default, styles.join(t) + t);

    // The names are cleaned once per singer instead of once per event. Style names must go through
    // the same ass_field() as the style lines, or an event would refer to a style that does not
    // exist.
    QHash<QString, QString> style_names;
    QHash<QString, QString> event_names;
    for (auto it = labels.cbegin(); it != labels.cend(); ++it) {
        style_names.insert(it.key(), ass_field(it.key()));
        event_names.insert(it.key(), ass_field(it.value()));
    }
    QString out = head;
    out.reserve(head.size() + cues.size() * 220);
    const auto event = [&](const LyricCue &cue, const QString &style, const QString &name, const QString *text) {
        out += u"Dialogue: 0,";
        append_clock(out, centiseconds(cue.start_ms), 2, u'.', 1);
        out += u',';
        append_clock(out, centiseconds(cue.end_ms), 2, u'.', 1);
        out += u',';
        out += style;
        out += u',';
        out += name;
        out += u",0,0,0,,";
        // With a text the event shows that layer, without karaoke; with none it shows the cue
        // itself, words timed.
        if (text)
            append_ass_text(out, one_line(*text));
        else
            append_ass_karaoke(out, cue);
        out += t;
    };
    // No parentheses here, because the Background style already sets these vocals apart.
    for (const ShownCue &shown : shown_cues(cues, false)) {
        const QString &singer = shown.owner->singer;
        const QString name = singer.isEmpty() ? QString() : event_names.value(singer);
        if (shown.background)
            event(shown.cue, u"Background"_s, name, nullptr);
        else
            event(shown.cue, singer.isEmpty() ? u"Default"_s : style_names.value(singer), name, nullptr);
        // Layers become events of their own over the same time as their cue, each in its own
        // style, so they are placed independently of the sung line.
        for (const TextLayer &layer : shown.layers)
            event(shown.cue, layer.kind == LayerKind::translation ? u"Translation"_s : u"Roman"_s, name, &layer.text);
    }
    return out.toUtf8();
}

QByteArray build_voiced_export_bytes(ExportFormat format, const QList<VoicedCue> &cues, const LyricsMetadata &metadata,
                                     const QList<Singer> &singers, const QString &newline_setting)
{
    // There is no default branch, so a compiler can warn when a new format is not handled. A value
    // outside the enum ends in the empty array below.
    switch (format) {
    case ExportFormat::srt:
        return build_voiced_srt_bytes(cues, singers, newline_setting);
    case ExportFormat::webvtt:
        return build_voiced_webvtt_bytes(cues, singers, newline_setting);
    case ExportFormat::ass:
        return build_voiced_ass_bytes(cues, metadata, singers, newline_setting);
    case ExportFormat::ttml:
        return build_ttml_bytes(cues, metadata, singers, newline_setting);
    }
    return QByteArray();
}

QString voices_left_out_message(ExportFormat format, const LyricsVoices &voices)
{
    // Must match what the writers leave out: SRT and WebVTT write only translations, while ASS and
    // TTML write readings too. An empty result means there is nothing to tell.
    if ((format == ExportFormat::srt || format == ExportFormat::webvtt) && voices.has_layer(LayerKind::roman))
        return QCoreApplication::translate("SubtitleExport", "この形式には読みを書き出せません");
    return {};
}

// The same choice for cues without voices. Only ASS and TTML have a place for the metadata, so the
// other two are not given it.
QByteArray build_export_bytes(ExportFormat format, const QList<LyricCue> &cues, const LyricsMetadata &metadata,
                              const QString &newline_setting)
{
    switch (format) {
    case ExportFormat::srt:
        return build_srt_bytes(cues, newline_setting);
    case ExportFormat::webvtt:
        return build_webvtt_bytes(cues, newline_setting);
    case ExportFormat::ass:
        return build_ass_bytes(cues, metadata, newline_setting);
    case ExportFormat::ttml:
        return build_ttml_bytes(cues, metadata, newline_setting);
    }
    return QByteArray();
}

} // namespace tavrinel

/*
 * Turns TTML text into ParsedLyrics in two stages. A single forward pass with QXmlStreamReader
 * gathers the metadata, the agents, the head's layers by line key and one Part for each p element;
 * once the whole document has been read, a second loop turns the parts into tagged lines. The
 * second stage has to wait, because only the full agent list and artist item tell whether the song
 * has one singer. The helpers share the reader's position, so each must leave it at the end of the
 * element it was given. Problems with the text leave as UserFacingError.
 */
#include "lyrics/ttml_import.h"

#include "lyrics/text_rules.h"
#include "lyrics/time_tags.h"
#include "lyrics/word_tags.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>
#include <QXmlStreamReader>

namespace tavrinel {

using namespace Qt::StringLiterals;

namespace {

// Attributes and metadata elements are matched by namespace URI, so a file may bind any prefix to
// it.
const QString TTM_NS = u"http://www.w3.org/ns/ttml#metadata"_s;
const QString XML_NS = u"http://www.w3.org/XML/1998/namespace"_s;
const QString ITUNES_NS = u"http://music.apple.com/lyric-ttml-internal"_s;

// Times are in milliseconds. line_of writes the begin of each word but the end of the last one
// only.
struct Word {
    qint64 begin = 0;
    qint64 end = 0;
    QString text;
    QString after; // the text between it and the next word
};

// What one <p> or background span holds.
struct Part {
    // Empty when the attribute is missing or unreadable; line_of then falls back to the first
    // word.
    std::optional<qint64> begin;
    std::optional<qint64> end;
    QString before; // text before the first word, or the whole text of a line timed as a whole
    QList<Word> words;
    QList<TextLayer> layers;
    QList<Part> background;
    // The agent and the key are filled for a p element only; a background part leaves both empty.
    QString agent;
    QString key;
};

// White space of the file's layout (line breaks, indentation) is one space.
QString collapsed(const QString &text)
{
    // Text on one line stays as it is, so the spaces between word spans survive exactly.
    if (!text.contains(u'\n') && !text.contains(u'\r') && !text.contains(u'\t'))
        return text;
    // Pure indentation gives one space; a line break, "la la" and another break give "la la" with
    // one space on each side.
    return text.simplified().isEmpty() ? u" "_s : u' ' + text.simplified() + u' ';
}

std::optional<qint64> time_attribute(const QXmlStreamAttributes &attributes, const QString &name)
{
    const QStringView value = attributes.value(name);
    return value.isEmpty() ? std::nullopt : ttml_time_ms(value);
}

QString role_of(const QXmlStreamReader &xml)
{
    return xml.attributes().value(TTM_NS, u"role"_s).toString();
}

// All the text inside the current element, whatever it is wrapped in.
QString text_inside(QXmlStreamReader &xml)
{
    return collapsed(xml.readElementText(QXmlStreamReader::IncludeChildElements)).trimmed();
}

// Where the text goes depends on the words read so far, so calls must follow document order: a
// space read between two spans ends up in the first word's after.
void add_text(Part &part, const QString &text)
{
    if (part.words.isEmpty())
        part.before += text;
    else
        part.words.last().after += text;
}

// Reads the content of a <p> or an x-bg span up to its end.
void read_part(QXmlStreamReader &xml, Part &part)
{
    // Each branch below consumes its child up to and including the end tag, so the end element
    // seen here is the part's own. A branch that left a child half read would end the part too
    // early. The atEnd check stops the loop on malformed XML.
    while (xml.readNext() != QXmlStreamReader::EndElement && !xml.atEnd()) {
        if (xml.isCharacters()) {
            add_text(part, collapsed(xml.text().toString()));
            continue;
        }
        if (!xml.isStartElement())
            continue;
        if (xml.name() == u"br"_s) {
            add_text(part, u" "_s);
            xml.skipCurrentElement();
            continue;
        }
        // Roles are tested before begin, so a background or translation span that carries times is
        // not mistaken for a word.
        const QString role = role_of(xml);
        if (role == u"x-bg"_s) {
            Part background;
            background.begin = time_attribute(xml.attributes(), u"begin"_s);
            background.end = time_attribute(xml.attributes(), u"end"_s);
            read_part(xml, background);
            part.background.append(background);
        } else if (role == u"x-translation"_s || role == u"x-roman"_s) {
            // Read before text_inside, which moves the reader off the start tag and its
            // attributes.
            const QString language = xml.attributes().value(XML_NS, u"lang"_s).toString();
            const QString text = text_inside(xml);
            if (!text.isEmpty())
                part.layers.append(TextLayer{role == u"x-roman"_s ? LayerKind::roman : LayerKind::translation, language, text});
        } else if (const std::optional<qint64> begin = time_attribute(xml.attributes(), u"begin"_s)) {
            Word word;
            word.begin = *begin;
            // A word without a readable end gets its own begin as its end.
            word.end = time_attribute(xml.attributes(), u"end"_s).value_or(*begin);
            // Not trimmed: a space inside the span is the gap to the next word.
            word.text = collapsed(xml.readElementText(QXmlStreamReader::IncludeChildElements));
            part.words.append(word);
        } else {
            add_text(part, collapsed(xml.readElementText(QXmlStreamReader::IncludeChildElements)));
        }
    }
}

// The part as a line of the program: stamped at its begin (or its first
// word's), its words tagged, an end tag after the last one.
QString line_of(const Part &part)
{
    const std::optional<qint64> begin = part.begin ? part.begin : (part.words.isEmpty() ? std::nullopt : std::optional(part.words.first().begin));
    QString line = begin ? ms_to_tag(*begin) : QString();
    if (part.words.isEmpty())
        return line + part.before.trimmed();
    line += trim_leading_white_space(part.before);
    for (qsizetype i = 0; i < part.words.size(); ++i) {
        const Word &word = part.words.at(i);
        line += ms_to_word_tag(word.begin);
        // The last word loses its trailing white space so that the end tag stands right after
        // visible text. Words at 12000 to 12300 and 12300 to 12800 ms get the stamps 12.00 and
        // 12.30 and the closing stamp 12.80.
        line += i + 1 < part.words.size() ? word.text + word.after : trim_trailing_white_space(word.text);
    }
    return line + ms_to_word_tag(part.words.last().end);
}

[[noreturn]] void refuse(const QString &reason)
{
    throw UserFacingError(reason);
}

} // namespace

// Adds up the fields from the right: "1:02:03.5" is 3000 + 500 for the seconds, 2 * 60000 for the
// minutes and 1 * 3600000 for the hour, 3723500 in all. Fields are not held below 60, so "90:00"
// is 5400000.
std::optional<qint64> ttml_time_ms(QStringView text)
{
    text = text.trimmed();
    // Must come before the test for "s", which "ms" would pass too.
    if (text.endsWith(u"ms")) {
        bool ok = false;
        const qint64 ms = text.chopped(2).toLongLong(&ok);
        return ok && ms >= 0 ? std::optional(ms) : std::nullopt;
    }
    if (text.endsWith(u's'))
        text.chop(1);
    const QList<QStringView> fields = text.split(u':');
    if (fields.isEmpty() || fields.size() > 3)
        return std::nullopt;
    // toLongLong alone would also take signs and surrounding white space; the check for empty
    // fields refuses "1::2", "5." and ".5".
    const auto digits = [](QStringView field) {
        return !field.isEmpty() && std::all_of(field.begin(), field.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    };
    QStringView seconds = fields.last();
    QStringView fraction;
    if (const qsizetype dot = seconds.indexOf(u'.'); dot >= 0) {
        fraction = seconds.sliced(dot + 1);
        seconds = seconds.left(dot);
        if (!digits(fraction))
            return std::nullopt;
    }
    // Twelve digits times 1000 stay below 10^15, so neither the conversion nor the product can
    // overflow; the limit of eight digits below does the same for minutes and hours.
    if (!digits(seconds) || seconds.size() > 12)
        return std::nullopt;
    qint64 ms = seconds.toLongLong() * 1000;
    // Padded or cut to three digits: "5" becomes 500, "12" becomes 120 and "1239" becomes 123,
    // without rounding.
    if (!fraction.isEmpty())
        ms += (fraction.left(3).toString() + u"00"_s).left(3).toLongLong();
    qint64 unit = 60 * 1000;
    for (qsizetype i = fields.size() - 2; i >= 0; --i, unit *= 60) {
        if (!digits(fields.at(i)) || fields.at(i).size() > 8)
            return std::nullopt;
        ms += fields.at(i).toLongLong() * unit;
    }
    return ms;
}

bool is_ttml_path(const QString &path)
{
    return path.endsWith(u".ttml"_s, Qt::CaseInsensitive);
}

ParsedLyrics parse_ttml(const QString &text)
{
    QXmlStreamReader xml(text);
    ParsedLyrics parsed;
    QList<Singer> agents;
    QString artist_item;
    QList<Part> parts;
    // Head layers by line key: kind, language and text.
    QHash<QString, QList<TextLayer>> head_layers;
    // Set from the start tag to the end tag of that element; text elements outside it are ignored.
    std::optional<TextLayer> head_layer; // the translation or transliteration being read

    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement()) {
            if (xml.isEndElement() && (xml.name() == u"translation"_s || xml.name() == u"transliteration"_s))
                head_layer.reset();
            continue;
        }
        const QStringView name = xml.name();
        // A copy, so it can still be used after text_inside or read_part has moved the reader on.
        const QXmlStreamAttributes attributes = xml.attributes();
        if (name == u"title"_s && xml.namespaceUri() == TTM_NS) {
            parsed.metadata.ti = text_inside(xml);
        } else if (name == u"agent"_s && xml.namespaceUri() == TTM_NS) {
            Singer singer;
            singer.id = attributes.value(XML_NS, u"id"_s).toString();
            singer.kind = singer_kind_from_name(attributes.value(u"type"_s)).value_or(SingerKind::other);
            while (xml.readNextStartElement()) {
                // The first name that is not empty wins; the other children must still be skipped
                // for the loop to reach the agent's end.
                if (xml.name() == u"name"_s && singer.name.isEmpty())
                    singer.name = text_inside(xml);
                else
                    xml.skipCurrentElement();
            }
            // Without an id no line could refer to the agent, and it does not count towards
            // sung_by_one either.
            if (!singer.id.isEmpty())
                agents.append(singer);
        } else if (name == u"item"_s && xml.namespaceUri() == TTM_NS) {
            const QString item = attributes.value(u"name"_s).toString();
            const QString value = text_inside(xml);
            if (item == u"album"_s)
                parsed.metadata.al = value;
            else if (item == u"artist"_s)
                artist_item = value;
        } else if (name == u"translation"_s || name == u"transliteration"_s) {
            head_layer = TextLayer{name == u"translation"_s ? LayerKind::translation : LayerKind::roman,
                                   attributes.value(XML_NS, u"lang"_s).toString(), {}};
        } else if (name == u"text"_s && head_layer && attributes.hasAttribute(u"for"_s)) {
            // Copied, since one head layer serves many text elements, each for its own line key.
            TextLayer layer = *head_layer;
            const QString key = attributes.value(u"for"_s).toString();
            layer.text = text_inside(xml);
            if (!layer.text.isEmpty())
                head_layers[key].append(layer);
        } else if (name == u"p"_s) {
            Part part;
            part.begin = time_attribute(attributes, u"begin"_s);
            part.end = time_attribute(attributes, u"end"_s);
            part.agent = attributes.value(TTM_NS, u"agent"_s).toString();
            part.key = attributes.value(ITUNES_NS, u"key"_s).toString();
            read_part(xml, part);
            parts.append(part);
        }
    }
    // Checked before any line is built, so a document broken halfway gives an error and no partial
    // lyrics.
    if (xml.hasError())
        refuse(QCoreApplication::translate("TtmlImport", "TTML として読めません（%1 行目: %2）")
                   .arg(xml.lineNumber())
                   .arg(xml.errorString()));

    // One agent and no artist of its own: the program's file of a song
    // without singers, the agent's name being the artist.
    const bool sung_by_one = agents.size() == 1 && artist_item.isEmpty();
    parsed.metadata.ar = sung_by_one ? agents.first().name : artist_item;
    LyricsVoices &voices = parsed.voices;
    if (!sung_by_one)
        voices.singers = agents;

    for (Part &part : parts) {
        // A part with background only is kept: its own row has no text, and the background rows
        // follow it.
        if (part.words.isEmpty() && part.before.trimmed().isEmpty() && part.background.isEmpty())
            continue;
        LineVoice voice;
        if (!sung_by_one && !part.agent.isEmpty()) {
            voice.singer = part.agent;
            // An agent the head never declared is added once, without a name, so that the line's
            // singer id can be found in the list.
            if (!voices.singer(part.agent))
                voices.singers.append(Singer{part.agent, {}, SingerKind::person});
        }
        // The line's own spans come before the head's layers and the first of each kind wins, so
        // an inline translation beats one from the head.
        for (const TextLayer &layer : part.layers + head_layers.value(part.key)) {
            if (!voice.layer(layer.kind))
                voice.set_layer(layer.kind, layer.text, layer.language);
        }
        // Lines and voices are appended in pairs, here and for the background below, so that one
        // index names the same row in both lists.
        parsed.lines.append(line_of(part));
        voices.lines.append(voice);
        for (Part &background : part.background) {
            LineVoice background_voice;
            background_voice.background = true;
            for (const TextLayer &layer : background.layers)
                background_voice.set_layer(layer.kind, layer.text, layer.language);
            parsed.lines.append(line_of(background));
            voices.lines.append(background_voice);
        }
    }
    if (parsed.lines.isEmpty())
        refuse(QCoreApplication::translate("TtmlImport", "TTML に歌詞の行がありません"));
    // From here on voices.lines is either empty or as long as parsed.lines.
    if (voices.is_plain())
        voices.lines.clear();
    return parsed;
}

ParsedLyrics read_ttml_file(const QString &path)
{
    try {
        return parse_ttml(read_lyrics_text(path));
    } catch (const UserFacingError &e) {
        // read_lyrics_text names the file; a parse error is named here.
        if (e.message().contains(QFileInfo(path).fileName()))
            throw;
        // The reason gets the file name in front, as in "song.ttml: reason"; the check above keeps
        // the name from appearing twice.
        throw UserFacingError(QStringLiteral("%1: %2").arg(QFileInfo(path).fileName(), e.message()));
    }
}

} // namespace tavrinel

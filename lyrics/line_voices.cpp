/*
 * Converts between the tagged lines of an LRC and bare lines with a LyricsVoices beside them,
 * matched by row number. Reading first decides whether the file speaks of voices at all, then
 * walks it once, turning headers into singers and languages, tags into a row's singer, and
 * same-time lines into layers of the row before. Writing goes the other way and puts the headers
 * ahead of the rows. The lookups on LineVoice and LyricsVoices serve both directions, and the
 * remaining functions choose, name and colour singers and sort out pasted translations.
 */
#include "lyrics/line_voices.h"

#include "lyrics/text_rules.h"
#include "lyrics/time_tags.h"
#include "lyrics/word_tags.h"


#include <algorithm>
#include <array>

namespace tavrinel {

using namespace Qt::StringLiterals;

namespace {

// Returned by reference from LyricsVoices::line for rows without an entry, so it has to outlive
// its callers and stay unchanged.
const LineVoice PLAIN_VOICE;

const QString SINGER_HEADER = u"[singer:"_s;
const QString TRANSLATION_HEADER = u"[translation:"_s;
const QString ROMAN_HEADER = u"[roman:"_s;
const QString BACKGROUND_START = u"[bg:"_s;

// "v1:" after the line's tags, and the spaces after it (ASCII digits only:
// a tag that is no voice stays lyrics).
std::optional<QString> voice_tag_of(QStringView rest, qsizetype *length = nullptr)
{
    // The shortest tag is three characters, as in "v1:".
    if (rest.size() < 3 || rest.front() != u'v')
        return std::nullopt;
    qsizetype end = 1;
    while (end < rest.size() && rest.at(end) >= u'0' && rest.at(end) <= u'9')
        ++end;
    // Turns down "v:" with no digit, "v12" with no colon after it, and words such as "very".
    if (end == 1 || end >= rest.size() || rest.at(end) != u':')
        return std::nullopt;
    qsizetype after = end + 1;
    while (after < rest.size() && (rest.at(after) == u' ' || rest.at(after) == u'\t' || rest.at(after) == QChar(0x3000)))
        ++after;
    // The length takes in the colon and the white space after it, so slicing by it leaves the
    // words alone; the returned id is only "v1".
    if (length)
        *length = after;
    return rest.left(end).toString();
}

// The bracket must be the very last character: header_value and background_row cut exactly one
// character off the end and rely on this check having passed.
bool is_header(const QString &line, const QString &start)
{
    return line.startsWith(start) && line.endsWith(u']');
}

// The value of a "[name:value]" line, without white space at its ends.
QString header_value(const QString &line, const QString &start)
{
    return line.sliced(start.size(), line.size() - start.size() - 1).trimmed();
}

QList<qint64> tag_times(const QString &line)
{
    QList<qint64> times;
    for (const LeadingTag &tag : leading_tags(line))
        times.append(tag.ms);
    return times;
}

// A [bg: line's content as a row: its first word tag, when it starts with
// one, becomes the row's line tag as well (and alone, when no other word is
// timed, as a line timed as a whole is written).
QString background_row(const QString &line)
{
    // "[bg: <00:12.40>ooh <00:12.80>ah]" becomes "[00:12.40]<00:12.40>ooh <00:12.80>ah", while
    // "[bg: <00:12.40>ooh]" becomes "[00:12.40]ooh".
    QString content = trim_leading_white_space(line.sliced(BACKGROUND_START.size(), line.size() - BACKGROUND_START.size() - 1));
    const std::optional<LeadingTag> first = time_tag_at(content, 0, u'<', u'>');
    if (!first)
        return content;
    // The tag as it is written, in line-tag brackets: its digits stay.
    const QString line_tag = u'[' + content.sliced(1, first->length - 2) + u']';
    const bool more_words = word_tags(u"[00:00.00]"_s + content).size() > 1;
    return line_tag + (more_words ? content : content.sliced(first->length));
}

// Splits "v1 person Name" at its spaces. The kind may be left out: in "v2 Two Words" the word
// "Two" is no kind, so the singer stays a person and the whole rest is the name. "v1000 group"
// gives a group with an empty name.
Singer singer_from_header(const QString &value)
{
    Singer singer;
    const qsizetype id_end = value.indexOf(u' ');
    singer.id = id_end < 0 ? value : value.left(id_end);
    QString rest = id_end < 0 ? QString() : value.mid(id_end + 1).trimmed();
    const qsizetype kind_end = rest.indexOf(u' ');
    if (const std::optional<SingerKind> kind = singer_kind_from_name(kind_end < 0 ? QStringView(rest) : QStringView(rest).left(kind_end))) {
        singer.kind = *kind;
        rest = kind_end < 0 ? QString() : rest.mid(kind_end + 1).trimmed();
    }
    singer.name = rest;
    return singer;
}

} // namespace

// The pointer leads into layers, so it holds only until that list is changed.
const TextLayer *LineVoice::layer(LayerKind kind) const
{
    for (const TextLayer &each : layers) {
        if (each.kind == kind)
            return &each;
    }
    return nullptr;
}

// Replaces a layer in place, so a kind never appears twice. Without a language given, an existing
// layer keeps the one it has; taking a layer away loses its language too.
void LineVoice::set_layer(LayerKind kind, const QString &text, const std::optional<QString> &language)
{
    const auto found = std::find_if(layers.begin(), layers.end(), [kind](const TextLayer &l) { return l.kind == kind; });
    if (text.isEmpty()) {
        if (found != layers.end())
            layers.erase(found);
        return;
    }
    if (found != layers.end()) {
        found->text = text;
        if (language)
            found->language = *language;
        return;
    }
    layers.append(TextLayer{kind, language.value_or(QString()), text});
    // Translation before romanisation, whatever order they were given in.
    std::stable_sort(layers.begin(), layers.end(), [](const TextLayer &a, const TextLayer &b) { return a.kind < b.kind; });
}

// Declared singers alone make the voices not plain, even when no line names one, so that their
// headers are still written.
bool LyricsVoices::is_plain() const
{
    return singers.isEmpty() && std::all_of(lines.begin(), lines.end(), [](const LineVoice &v) { return v.is_plain(); });
}

const LineVoice &LyricsVoices::line(qsizetype row) const
{
    return row >= 0 && row < lines.size() ? lines.at(row) : PLAIN_VOICE;
}

const Singer *LyricsVoices::singer(QStringView id) const
{
    for (const Singer &each : singers) {
        if (each.id == id)
            return &each;
    }
    return nullptr;
}

// A row past the end counts as its own owner, because line() gives a plain voice there. Nothing
// comes back for a negative row, or for background rows with no main row above them.
std::optional<qsizetype> LyricsVoices::owner_row(qsizetype row) const
{
    for (qsizetype r = row; r >= 0; --r) {
        if (!line(r).background)
            return r;
    }
    return std::nullopt;
}

bool LyricsVoices::has_background() const
{
    return std::any_of(lines.begin(), lines.end(), [](const LineVoice &v) { return v.background; });
}

bool LyricsVoices::has_layer(LayerKind kind) const
{
    return std::any_of(lines.begin(), lines.end(), [kind](const LineVoice &v) { return v.layer(kind) != nullptr; });
}

// The first layer found decides even when its language is empty; later lines are not asked.
QString LyricsVoices::layer_language(LayerKind kind) const
{
    for (const LineVoice &v : lines) {
        if (const TextLayer *l = v.layer(kind))
            return l->language;
    }
    return {};
}

QString singer_kind_name(SingerKind kind)
{
    switch (kind) {
    case SingerKind::person:
        return u"person"_s;
    case SingerKind::group:
        return u"group"_s;
    case SingerKind::other:
        return u"other"_s;
    }
    return u"person"_s;
}

// Compares against singer_kind_name, so reading and writing share one spelling. The match is
// exact, upper and lower case included.
std::optional<SingerKind> singer_kind_from_name(QStringView name)
{
    for (const SingerKind kind : {SingerKind::person, SingerKind::group, SingerKind::other}) {
        if (name == singer_kind_name(kind))
            return kind;
    }
    return std::nullopt;
}

// With "v1", "v2" and "v1000" in use the next id is "v1001"; gaps are not filled. Ids that are not
// "v" and a number are passed over, and the bound keeps very large numbers from pushing the sum
// past the range of int.
QString next_singer_id(const QList<Singer> &singers)
{
    int largest = 0;
    for (const Singer &singer : singers) {
        if (singer.id.size() > 1 && singer.id.startsWith(u'v')) {
            bool ok = false;
            const int n = singer.id.mid(1).toInt(&ok);
            if (ok && n < 100000)
                largest = std::max(largest, n);
        }
    }
    return u"v"_s + QString::number(largest + 1);
}

QList<Singer> singer_choices(const QList<Singer> &declared, const QString &group_name)
{
    QList<Singer> choices = declared;
    const QList<Singer> defaults{{u"v1"_s, {}, SingerKind::person},
                                 {u"v2"_s, {}, SingerKind::person},
                                 {u"v1000"_s, group_name, SingerKind::group}};
    for (const Singer &singer : defaults) {
        // A declared singer takes the place of the default with the same id, keeping its own name
        // and kind.
        if (std::none_of(declared.begin(), declared.end(), [&singer](const Singer &d) { return d.id == singer.id; }))
            choices.append(singer);
    }
    return choices;
}

// From no singer the choices "v1", "v2", "v1000" are stepped through in turn, then nothing. An id
// that is not among the choices also gives nothing.
std::optional<Singer> next_singer(const QList<Singer> &choices, const QString &current)
{
    if (current.isEmpty())
        return choices.isEmpty() ? std::nullopt : std::optional(choices.first());
    for (qsizetype i = 0; i + 1 < choices.size(); ++i) {
        if (choices.at(i).id == current)
            return choices.at(i + 1);
    }
    return std::nullopt;
}

quint32 singer_colour_rgb(qsizetype index)
{
    // Apart from each other and from the list's own highlight, on light and dark alike.
    static constexpr std::array<quint32, 6> colours{0xE0457B, 0xE08A1E, 0x3DAA5C, 0x8E5CD9, 0x1AA39A, 0x2F9BD6};
    // The colours repeat after six, so index 6 looks like index 0; a negative index takes the
    // first.
    return colours[std::size_t(index < 0 ? 0 : index) % colours.size()];
}

QString singer_short_name(const Singer &singer)
{
    const QString name = singer.name.trimmed();
    if (name.isEmpty())
        return singer.id;
    // Two characters, never half of a surrogate pair.
    qsizetype end = 0;
    // Each pass takes one character, of one or two units. The size check makes a high surrogate at
    // the very end count as one unit, so end cannot run past the name.
    for (int taken = 0; taken < 2 && end < name.size(); ++taken)
        end += name.at(end).isHighSurrogate() && end + 1 < name.size() ? 2 : 1;
    return name.left(end);
}

bool lrc_speaks_of_voices(const QStringList &lines)
{
    QString first_tag;
    qsizetype lines_with_text = 0;
    qsizetype lines_with_tag = 0;
    for (const QString &line : lines) {
        if (is_header(line, SINGER_HEADER) || is_header(line, TRANSLATION_HEADER) || is_header(line, ROMAN_HEADER)
            || is_header(line, BACKGROUND_START))
            return true;
        const QStringView rest = QStringView(line).sliced(leading_tags_length(line));
        // Lines with nothing but tags and white space are left out of both counts, so an empty
        // timed line does not stop a file from speaking of voices.
        if (std::all_of(rest.begin(), rest.end(), [](QChar c) { return is_white_space(c.unicode()); }))
            continue;
        ++lines_with_text;
        const std::optional<QString> tag = voice_tag_of(rest);
        if (!tag)
            continue;
        ++lines_with_tag;
        if (first_tag.isEmpty())
            first_tag = *tag;
        else if (*tag != first_tag)
            return true;
    }
    // With a single voice tag in use, every line with text must carry it, and there must be two or
    // more: one "v1:" line alone stays lyrics.
    return lines_with_tag >= 2 && lines_with_tag == lines_with_text;
}

VoicedLines read_voiced_lrc(const QStringList &lines)
{
    VoicedLines read;
    if (!lrc_speaks_of_voices(lines)) {
        read.lines = lines;
        return read;
    }
    // Grows in step with read.lines, one entry for each row appended, since row numbers are all
    // that ties the two together.
    QList<LineVoice> &voices = read.voices.lines;
    // Indexed by the value of LayerKind, so its size has to match the number of kinds.
    std::array<QString, 2> languages;
    // The order same-time lines come in: the order of the headers, else
    // the translation first.
    QList<LayerKind> layer_order;
    // A repeated header changes the language but not the place in the order. Languages are applied
    // while walking, so a header affects only the lines below it.
    const auto declare_layer = [&](LayerKind kind, const QString &language) {
        languages[std::size_t(kind)] = language;
        if (!layer_order.contains(kind))
            layer_order.append(kind);
    };

    for (const QString &line : lines) {
        if (is_header(line, SINGER_HEADER)) {
            const Singer singer = singer_from_header(header_value(line, SINGER_HEADER));
            // The first declaration of an id wins, and a header without an id is dropped.
            if (!singer.id.isEmpty() && !read.voices.singer(singer.id))
                read.voices.singers.append(singer);
            continue;
        }
        if (is_header(line, TRANSLATION_HEADER)) {
            declare_layer(LayerKind::translation, header_value(line, TRANSLATION_HEADER));
            continue;
        }
        if (is_header(line, ROMAN_HEADER)) {
            declare_layer(LayerKind::roman, header_value(line, ROMAN_HEADER));
            continue;
        }
        if (is_header(line, BACKGROUND_START)) {
            read.lines.append(background_row(line));
            LineVoice voice;
            voice.background = true;
            voices.append(voice);
            continue;
        }

        const qsizetype tags_length = leading_tags_length(line);
        const QString rest = line.sliced(tags_length);
        qsizetype voice_length = 0;
        const std::optional<QString> singer = voice_tag_of(rest, &voice_length);
        // A line is a layer of the row before only if it has text, no voice tag and no word tags,
        // and its whole run of line tags has the same times. The row before may be a background
        // row, which then gets the layer.
        if (!singer && tags_length > 0 && !read.lines.isEmpty() && !is_blank(rest) && word_tags(line).isEmpty()
            && tag_times(read.lines.last()) == tag_times(line)) {
            LineVoice &previous = voices.last();
            const QList<LayerKind> order =
                layer_order.isEmpty() ? QList<LayerKind>{LayerKind::translation, LayerKind::roman} : layer_order;
            // Takes the first kind the row still lacks. When none is free, for example at a third
            // same-time line with both kinds filled, the line falls through and becomes a row of
            // its own.
            const auto free = std::find_if(order.begin(), order.end(),
                                           [&previous](LayerKind kind) { return !previous.layer(kind); });
            if (free != order.end()) {
                previous.set_layer(*free, trim_trailing_white_space(trim_leading_white_space(rest)),
                                   languages[std::size_t(*free)]);
                continue;
            }
        }
        LineVoice voice;
        if (singer) {
            voice.singer = *singer;
            // A singer used without a header is declared here, so the ids on rows can be looked up
            // among the singers.
            if (!read.voices.singer(*singer))
                read.voices.singers.append(Singer{*singer, {}, SingerKind::person});
        }
        read.lines.append(singer ? line.left(tags_length) + rest.sliced(voice_length) : line);
        voices.append(voice);
    }
    // Happens when, say, a [translation:] header was the only sign of voices and no line carried a
    // layer.
    if (read.voices.is_plain())
        voices.clear();
    return read;
}

QStringList write_voiced_lrc(const QStringList &lines, const LyricsVoices &voices)
{
    if (voices.is_plain())
        return lines;
    QStringList out;
    out.reserve(lines.size() + voices.singers.size() + 2);
    for (const Singer &singer : voices.singers) {
        QString header = SINGER_HEADER + singer.id + u' ' + singer_kind_name(singer.kind);
        // A line break inside the name would split the header in two, so its parts are joined with
        // spaces.
        if (!singer.name.isEmpty())
            header += u' ' + split_lines(singer.name).join(u' ');
        out.append(header + u']');
    }
    // The order here matters to the reader, which fills a row's layers in the order of the
    // headers. An empty language still gives a readable header, "[roman:]".
    for (const auto &[kind, start] : {std::pair{LayerKind::translation, TRANSLATION_HEADER}, std::pair{LayerKind::roman, ROMAN_HEADER}}) {
        if (voices.has_layer(kind))
            out.append(start + voices.layer_language(kind) + u']');
    }
    for (qsizetype row = 0; row < lines.size(); ++row) {
        const QString &line = lines.at(row);
        const LineVoice &voice = voices.line(row);
        const qsizetype tags_length = leading_tags_length(line);
        QString tags = line.left(tags_length);
        if (voice.background) {
            // The first line tag goes in as a word tag, as written; any
            // further ones stay in the text.
            QString content = line.sliced(tags_length);
            const QList<LeadingTag> line_tags = leading_tags(line);
            // "[00:12.40]ooh" goes out as "<00:12.40>ooh"; a row that already starts with a word
            // tag keeps it and just loses the line tag. The tags are cut down to the first one
            // because background_row gives the row a single line tag, and its layers must match
            // that to be read back as layers.
            if (!line_tags.isEmpty()) {
                const LeadingTag &first = line_tags.first();
                tags = line.sliced(first.start, first.length);
                content = line.sliced(first.start + first.length);
                if (!time_tag_at(content, 0, u'<', u'>'))
                    content = u'<' + tags.sliced(1, tags.size() - 2) + u'>' + content;
            }
            out.append(BACKGROUND_START + u' ' + content + u']');
        } else if (!voice.singer.isEmpty()) {
            out.append(tags + voice.singer + u": "_s + line.sliced(tags_length));
        } else {
            out.append(line);
        }
        // A layer goes with its line's time; a line without one has no
        // time for it to go with.
        if (tags.isEmpty())
            continue;
        for (const TextLayer &layer : voice.layers)
            out.append(tags + split_lines(layer.text).join(u' '));
    }
    return out;
}

QStringList pasted_layer_texts(const QString &pasted, const QStringList &bare_rows, qsizetype first_row)
{
    QStringList texts;
    for (const QString &line : split_lines(pasted)) {
        if (!is_blank(line))
            texts.append(trim_trailing_white_space(trim_leading_white_space(line)));
    }
    // Alternating: every even pasted line is the words of the next row with text.
    QStringList rows_with_text;
    // Rows without words are skipped, as blank pasted lines are, so that the two lists can be
    // compared by position.
    for (qsizetype row = std::max<qsizetype>(first_row, 0); row < bare_rows.size(); ++row) {
        const QString words = trim_trailing_white_space(trim_leading_white_space(bare_rows.at(row)));
        if (!words.isEmpty())
            rows_with_text.append(words);
    }
    // Pasting "Hello", "Bonjour", "World", "Monde" over the rows "Hello" and "World" compares
    // texts 0 and 2 with rows 0 and 1, and gives "Bonjour" and "Monde". One mismatch, or more
    // pairs than rows, makes every pasted line a translation. A last line without a partner is
    // still compared but adds no translation.
    bool alternating = texts.size() >= 2;
    for (qsizetype i = 0; alternating && i < texts.size(); i += 2)
        alternating = i / 2 < rows_with_text.size() && texts.at(i) == rows_with_text.at(i / 2);
    if (!alternating)
        return texts;
    QStringList translations;
    for (qsizetype i = 1; i < texts.size(); i += 2)
        translations.append(texts.at(i));
    return translations;
}

} // namespace tavrinel

/*
 * Turns the text of an ASS script into tagged lyric lines and a list saying who sings each one. A
 * first pass over the text collects the title, the declared styles and the readable events; a
 * second works on the events alone, because whether styles mean singers is known only once every
 * event's style has been seen. Each event's text is cut into syllables and written again as a line
 * with time tags. The lines and their voices grow together, so one index serves both, until voices
 * that say nothing special are cleared at the end.
 */
#include "lyrics/ass_import.h"

#include "lyrics/text_rules.h"
#include "lyrics/time_tags.h"
#include "lyrics/word_tags.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <optional>

namespace tavrinel {

using namespace Qt::StringLiterals;

namespace {

// h:mm:ss.cc in milliseconds.
std::optional<qint64> ass_time_ms(QStringView text)
{
    const QList<QStringView> fields = text.trimmed().split(u':');
    if (fields.size() != 3)
        return std::nullopt;
    bool ok_h = false;
    bool ok_m = false;
    const qint64 hours = fields.at(0).toLongLong(&ok_h);
    const qint64 minutes = fields.at(1).toLongLong(&ok_m);
    const QList<QStringView> seconds = fields.at(2).split(u'.');
    bool ok_s = false;
    // Starts true because a time without a fraction never reaches the conversion that would set
    // it.
    bool ok_c = true;
    const qint64 whole = seconds.at(0).toLongLong(&ok_s);
    qint64 fraction = 0;
    // Padding before cutting to two digits makes the fraction centiseconds whatever its length:
    // "5" becomes "50" (500 ms), and "123" becomes "12" (120 ms).
    if (seconds.size() == 2)
        fraction = (seconds.at(1).toString() + u"00"_s).left(2).toLongLong(&ok_c);
    if (!ok_h || !ok_m || !ok_s || !ok_c || seconds.size() > 2 || hours < 0 || minutes < 0 || whole < 0)
        return std::nullopt;
    // 0:01:02.50 gives (1 * 60 + 2) * 1000 + 50 * 10 = 62500.
    return ((hours * 60 + minutes) * 60 + whole) * 1000 + fraction * 10;
}

struct Syllable {
    std::optional<qint64> centiseconds; // none for text before any karaoke tag
    QString text;
};

// The event's text cut into syllables at its karaoke tags; the other
// override blocks go.
QList<Syllable> syllables_of(const QString &text)
{
    // The untimed first entry is always there, so last() is valid from the start, and a result of
    // size one means the text had no karaoke tag.
    QList<Syllable> syllables{Syllable{}};
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // Escapes are handled before the brace test below, so an escaped brace is kept as text and
        // does not open an override block.
        if (c == u'\\' && i + 1 < text.size()) {
            const QChar next = text.at(i + 1);
            if (next == u'N' || next == u'n') {
                syllables.last().text += u' ';
                ++i;
                continue;
            }
            if (next == u'h') {
                syllables.last().text += QChar(0x00A0);
                ++i;
                continue;
            }
            if (next == u'{' || next == u'}') {
                syllables.last().text += next;
                ++i;
                continue;
            }
            // The word joiner a writer puts after a backslash to keep it one.
            if (next == QChar(0x2060)) {
                // The backslash stays and the joiner is dropped.
                syllables.last().text += c;
                ++i;
                continue;
            }
            syllables.last().text += c;
            continue;
        }
        if (c != u'{') {
            syllables.last().text += c;
            continue;
        }
        const qsizetype close = text.indexOf(u'}', i + 1);
        // A brace that is never closed is plain text, and so is all that follows it.
        if (close < 0) {
            syllables.last().text += text.mid(i);
            break;
        }
        const QStringView block = QStringView(text).sliced(i + 1, close - i - 1);
        for (const QStringView tag : block.split(u'\\', Qt::SkipEmptyParts)) {
            qsizetype digits = 0;
            // The two-letter forms must be tested first: "kf30" also starts with "k", and cutting
            // one letter would leave "f30", which is no number.
            if (tag.startsWith(u"kf") || tag.startsWith(u"ko"))
                digits = 2;
            else if (tag.startsWith(u'k') || tag.startsWith(u'K'))
                digits = 1;
            else
                continue;
            bool ok = false;
            const qint64 length = tag.sliced(digits).trimmed().toLongLong(&ok);
            // One block may add several syllables: {\k20\k30} gives an empty one of 20 and then
            // one of 30 that takes the text after the block.
            if (ok && length >= 0)
                syllables.append(Syllable{length, {}});
        }
        i = close;
    }
    return syllables;
}

// An event as a line: timed as a whole, or word by word when it has syllables.
QString line_of(qint64 start_ms, const QString &text)
{
    const QList<Syllable> syllables = syllables_of(text);
    QString line = ms_to_tag(start_ms);
    if (syllables.size() == 1)
        return line + syllables.first().text.trimmed();
    line += trim_leading_white_space(syllables.first().text);
    qint64 at = start_ms;
    bool any_word = false;
    for (qsizetype i = 1; i < syllables.size(); ++i) {
        const Syllable &syllable = syllables.at(i);
        if (!syllable.text.isEmpty()) {
            line += ms_to_word_tag(at) + syllable.text;
            any_word = true;
        }
        // Time moves on even when no tag was written, which is how a pause is kept. From 1000 ms,
        // {\k20}a{\k30}{\k50}b puts a at 1000, b at 1500 and the end tag at 2000.
        at += *syllable.centiseconds * 10;
    }
    // No syllable had text, so only what stood before the first karaoke tag is left, and the line
    // is timed as a whole with no end tag.
    if (!any_word)
        return ms_to_tag(start_ms) + remove_word_tags(line.mid(leading_tags_length(line))).trimmed();
    return trim_trailing_white_space(line) + ms_to_word_tag(at);
}

// What the second pass needs of a Dialogue line; the text still holds its override blocks and
// escapes.
struct Event {
    qint64 start_ms = 0;
    QString style;
    QString name;
    QString text;
};

} // namespace

bool is_ass_path(const QString &path)
{
    return path.endsWith(u".ass"_s, Qt::CaseInsensitive) || path.endsWith(u".ssa"_s, Qt::CaseInsensitive);
}

ParsedLyrics parse_ass(const QString &text)
{
    ParsedLyrics parsed;
    QList<Event> events;
    QString section;
    QStringList format;
    QStringList declared_styles;
    for (const QString &raw : split_lines(text)) {
        const QString line = raw.trimmed();
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            // Lower case here lets the section tests below match headers in any case.
            section = line.toLower();
            continue;
        }
        if (section == u"[script info]"_s && line.startsWith(u"Title:"_s)) {
            parsed.metadata.ti = line.mid(6).trimmed();
            continue;
        }
        // The prefix covers both [V4 Styles] and [V4+ Styles].
        if (section.startsWith(u"[v4"_s) && line.startsWith(u"Style:"_s)) {
            declared_styles.append(line.mid(6).section(u',', 0, 0).trimmed());
            continue;
        }
        if (section != u"[events]"_s)
            continue;
        if (line.startsWith(u"Format:"_s)) {
            // A later Format line replaces the field order for the events after it.
            format.clear();
            for (const QString &field : line.mid(7).split(u','))
                format.append(field.trimmed().toLower());
            continue;
        }
        // Without a field order the values cannot be told apart, so events before the first Format
        // line are passed over.
        if (!line.startsWith(u"Dialogue:"_s) || format.isEmpty())
            continue;
        // The text is the last field and may hold commas.
        const QString rest = raw.mid(raw.indexOf(u':') + 1);
        QStringList fields;
        qsizetype at = 0;
        // Cuts at one comma fewer than there are fields: with ten fields, nine commas separate and
        // any further ones belong to the text.
        for (qsizetype i = 0; i + 1 < format.size(); ++i) {
            const qsizetype comma = rest.indexOf(u',', at);
            if (comma < 0)
                break;
            fields.append(rest.mid(at, comma - at).trimmed());
            at = comma + 1;
        }
        if (fields.size() + 1 != format.size())
            continue;
        fields.append(rest.mid(at));
        // A field the Format line does not list reads as empty; without a start field, then, the
        // time fails to parse and the event is skipped.
        const auto field = [&](const QString &name) { return fields.value(format.indexOf(name)); };
        const std::optional<qint64> start = ass_time_ms(field(u"start"_s));
        if (!start || is_blank(remove_word_tags(field(u"text"_s))))
            continue;
        events.append(Event{*start, field(u"style"_s), field(u"name"_s), field(u"text"_s)});
    }
    if (format.isEmpty())
        throw UserFacingError(QCoreApplication::translate("AssImport", "ASS の [Events] がありません"));

    // Singers only where the lines use two styles or more of their own.
    const QStringList own_styles{u"Default"_s, u"Background"_s, u"Translation"_s, u"Roman"_s};
    QStringList singer_styles;
    for (const Event &event : events) {
        if (!own_styles.contains(event.style) && !singer_styles.contains(event.style))
            singer_styles.append(event.style);
    }
    // A script with the program's background style names its singers by
    // style even where one sings; another needs two styles to tell them apart.
    const bool singers = singer_styles.size() >= 2 || (!singer_styles.isEmpty() && declared_styles.contains(u"Background"_s));
    LyricsVoices &voices = parsed.voices;
    for (const Event &event : events) {
        // The first event always becomes a line, whatever its style, since there is none before it
        // to attach to.
        if ((event.style == u"Translation"_s || event.style == u"Roman"_s) && !parsed.lines.isEmpty()) {
            const LayerKind kind = event.style == u"Roman"_s ? LayerKind::roman : LayerKind::translation;
            LineVoice &previous = voices.lines.last();
            // A second event of the same kind does not overwrite the layer; it falls through and
            // becomes a line of its own.
            if (!previous.layer(kind)) {
                const QString bare = line_of(event.start_ms, event.text);
                previous.set_layer(kind, bare.mid(leading_tags_length(bare)));
                continue;
            }
        }
        LineVoice voice;
        voice.background = event.style == u"Background"_s && !parsed.lines.isEmpty();
        if (singers && singer_styles.contains(event.style)) {
            voice.singer = event.style;
            // Each style is registered once, so the name comes from the first of its events to
            // become a line.
            if (!voices.singer(event.style))
                voices.singers.append(Singer{event.style, event.name, SingerKind::person});
        }
        parsed.lines.append(line_of(event.start_ms, event.text));
        voices.lines.append(voice);
    }
    if (parsed.lines.isEmpty())
        throw UserFacingError(QCoreApplication::translate("AssImport", "ASS に読める台詞がありません"));
    // From here on the voices are either empty or exactly as many as the lines.
    if (voices.is_plain())
        voices.lines.clear();
    return parsed;
}

ParsedLyrics read_ass_file(const QString &path)
{
    try {
        return parse_ass(read_lyrics_text(path));
    } catch (const UserFacingError &e) {
        // A message that already names the file is passed on unchanged, so the name does not
        // appear twice.
        if (e.message().contains(QFileInfo(path).fileName()))
            throw;
        throw UserFacingError(QStringLiteral("%1: %2").arg(QFileInfo(path).fileName(), e.message()));
    }
}

} // namespace tavrinel

#include "lyrics/word_tags.h"

#include "lyrics/read_work.h"
#include "lyrics/text_rules.h"

#include <algorithm>

namespace tavrinel {

namespace {

// Each readable word tag from `from` on, in order.
QList<LeadingTag> word_tags_from(const QString &line, qsizetype from)
{
    QList<LeadingTag> tags;
    qsizetype pos = line.indexOf(u'<', from);
    while (pos >= 0) {
        if (const std::optional<LeadingTag> tag = time_tag_at(line, pos, u'<', u'>')) {
            tags.append(*tag);
            pos = line.indexOf(u'<', pos + tag->length);
        } else {
            pos = line.indexOf(u'<', pos + 1);
        }
    }
    return tags;
}

} // namespace

QString ms_to_word_tag(qint64 ms)
{
    return u'<' + format_time(ms) + u'>';
}

QList<LeadingTag> word_tags(const QString &line)
{
    return word_tags_from(line, leading_tags_length(line));
}

WordTaggedLine parse_word_tags(const QString &line)
{
    WordTaggedLine parsed;
    parsed.line_tags = leading_tags(line);
    const qsizetype body_start = parsed.line_tags.isEmpty() ? 0 : parsed.line_tags.last().start + parsed.line_tags.last().length;
    QList<LeadingTag> tags = word_tags_from(line, body_start);

    qsizetype body_end = line.size();
    if (!tags.isEmpty()) {
        const LeadingTag &last = tags.last();
        const qsizetype after = last.start + last.length;
        if (is_blank(line.mid(after))) {
            parsed.end_tag = last;
            body_end = last.start;
            tags.removeLast();
        }
    }

    const qsizetype first_tag_start = tags.isEmpty() ? body_end : tags.first().start;
    if (first_tag_start > body_start)
        parsed.words.append({std::nullopt, body_start, 0, body_start, first_tag_start - body_start});
    for (qsizetype i = 0; i < tags.size(); ++i) {
        const LeadingTag &tag = tags.at(i);
        const qsizetype text_start = tag.start + tag.length;
        const qsizetype text_end = i + 1 < tags.size() ? tags.at(i + 1).start : body_end;
        parsed.words.append({tag.ms, tag.start, tag.length, text_start, text_end - text_start});
    }
    return parsed;
}

QString with_word_time(const QString &line, qsizetype word, qint64 ms)
{
    const WordTaggedLine parsed = parse_word_tags(line);
    if (word < 0 || word >= parsed.words.size())
        return line;
    const TaggedWord &target = parsed.words.at(word);
    // A tag before nothing but white space at the end of a line would read as
    // its end tag, not as a word: there is no word there to time.
    if (target.tag_length == 0 && word + 1 == parsed.words.size() && !parsed.end_tag
        && is_blank(line.sliced(target.text_start, target.text_length)))
        return line;
    QString result = line;
    // A word is never sung before the song starts, and a negative tag reads as no tag.
    result.replace(target.tag_start, target.tag_length, ms_to_word_tag(std::max<qint64>(ms, 0)));
    return result;
}

QString remove_word_tags(const QString &line)
{
    // Taking a tag out can join the text around it into a new one
    // ("<00:0<00:01.00>1.00>"); a line said to be without tags has none left.
    // The text is copied a character at a time and a tag is taken out as soon
    // as its ">" is copied, so what is kept never holds a tag and each tag,
    // old or joined, costs its own length once.
    QString kept;
    kept.reserve(line.size());
    for (const QChar c : line) {
        kept.append(c);
        if (c != u'>')
            continue;
        // A tag holds no bracket but its own two: its "<" is the last one kept.
        qsizetype open = kept.size() - 2;
        while (open >= 0 && kept.at(open) != u'<' && kept.at(open) != u'>')
            --open;
        read_work::add(kept.size() - 1 - open);
        if (open >= 0 && kept.at(open) == u'<' && time_tag_at(kept, open, u'<', u'>'))
            kept.truncate(open);
    }
    return kept;
}

QString line_level_lrc(const QString &line)
{
    const QString without = remove_word_tags(line);
    if (without == line || leading_tags_length(line) > 0)
        return without;
    const WordTaggedLine parsed = parse_word_tags(line);
    for (const TaggedWord &word : parsed.words) {
        if (word.ms)
            return ms_to_tag(*word.ms) + without;
    }
    if (parsed.end_tag)
        return ms_to_tag(parsed.end_tag->ms) + without;
    return without;
}

QString line_text_without_tags(const QString &line, bool trim_leading, bool trim_trailing)
{
    QString text = remove_word_tags(line.mid(leading_tags_length(line)));
    if (trim_leading)
        text = trim_leading_white_space(text);
    if (trim_trailing)
        text = trim_trailing_white_space(text);
    return text;
}

} // namespace tavrinel

/*
 * Turns a line's text into a LineTimes, whose methods then answer from the stored times alone.
 * read_line_times fills it by one of two routes, depending on whether the line holds a '<', and
 * takes the label from line_label on both. A word without a tag keeps an empty entry, which
 * words_begun can count and word_tag_times leaves out.
 */
#include "lyrics/line_times.h"

#include "lyrics/time_tags.h"
#include "lyrics/word_tags.h"

#include <algorithm>

namespace tavrinel {

bool LineTimes::has_word_times() const
{
    return std::any_of(word_starts.cbegin(), word_starts.cend(), [](const auto &start) { return start.has_value(); });
}

int LineTimes::words_begun(qint64 position_ms) const
{
    // Starts of none, 1000 and 2000 at 1500 give 2. Counting stops at the first later start, even
    // if a smaller time follows it.
    int count = 0;
    for (const std::optional<qint64> &start : word_starts) {
        if (start && *start > position_ms)
            break;
        ++count;
    }
    return count;
}

std::vector<qint64> LineTimes::word_tag_times() const
{
    std::vector<qint64> times;
    times.reserve(static_cast<std::size_t>(word_starts.size()) + 1);
    for (const std::optional<qint64> &start : word_starts) {
        if (start)
            times.push_back(*start);
    }
    if (end)
        times.push_back(*end);
    return times;
}

LineTimes read_line_times(const QString &line)
{
    LineTimes times;
    // A line without '<' has no word tags: most lines, read without the parser.
    if (!line.contains(u'<')) {
        const QList<LeadingTag> tags = leading_tags(line);
        times.line_tags.reserve(tags.size());
        for (const LeadingTag &tag : tags)
            times.line_tags.append(tag.ms);
        // A line that starts with a tag has its leftmost tag there.
        times.first_tag = tags.isEmpty() ? first_tag_to_ms(line) : std::optional<qint64>(tags.first().ms);
        // Whatever follows the line tags, even a lone space, is one untimed word; a line of tags
        // alone has no words.
        const qsizetype run = tags.isEmpty() ? 0 : tags.last().start + tags.last().length;
        if (run < line.size())
            times.word_starts.append(std::nullopt);
    } else {
        times.first_tag = first_tag_to_ms(line);
        const WordTaggedLine parsed = parse_word_tags(line);
        for (const LeadingTag &tag : parsed.line_tags)
            times.line_tags.append(tag.ms);
        for (const TaggedWord &word : parsed.words)
            times.word_starts.append(word.ms);
        if (parsed.end_tag)
            times.end = parsed.end_tag->ms;
    }
    times.label = line_label(line);
    return times;
}

QString line_label(const QString &line)
{
    const QString text = line_text_without_tags(line, true, true);
    if (text.size() <= LINE_LABEL_CHARS)
        return text;
    qsizetype cut = LINE_LABEL_CHARS;
    // A high surrogate in the last kept place would lose its low half, so the label ends one unit
    // sooner, at 15.
    if (text.at(cut - 1).isHighSurrogate())
        --cut;
    return text.left(cut);
}

} // namespace tavrinel

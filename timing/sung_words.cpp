#include "timing/sung_words.h"

#include <algorithm>

namespace tavrinel {

int sung_word_count(const WordTaggedLine &line, qint64 position_ms)
{
    int count = 0;
    for (const TaggedWord &word : line.words) {
        if (word.ms && *word.ms > position_ms)
            break;
        ++count;
    }
    return count;
}

bool SungWords::update(const QStringList &lines, std::optional<int> row, qint64 position_ms)
{
    State next;
    if (row && *row >= 0 && *row < lines.size()) {
        const QString &text = lines.at(*row);
        // The held copy shares the line's buffer until the line changes, so an
        // unchanged line costs a pointer test.
        if (parsed_row != *row || text.constData() != parsed_text.constData() || text.size() != parsed_text.size()) {
            parsed_row = *row;
            parsed_text = text;
            parsed = parse_word_tags(text);
            has_word_times = std::any_of(parsed.words.cbegin(), parsed.words.cend(),
                                         [](const TaggedWord &word) { return word.ms.has_value(); });
        }
        if (has_word_times)
            next = {*row, sung_word_count(parsed, position_ms)};
    }
    const bool changed = next != current;
    current = next;
    return changed;
}

bool SungWords::clear()
{
    const bool changed = current != State{};
    current = State{};
    return changed;
}

} // namespace tavrinel

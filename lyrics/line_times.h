#pragma once

// What a lyric line's tags say about time, read once each time the line is
// written: the stamp the follow and the marks go by, the run of line tags it
// starts with, the time of each of its words and its end tag, and the start
// of its words as a label. Readers of the document ask for these instead of
// parsing the text again.

#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>
#include <vector>

namespace tavrinel {

// A label shows at most this many characters of its line.
inline constexpr int LINE_LABEL_CHARS = 16;

struct LineTimes {
    // The time of the leftmost readable line tag anywhere in the line (what
    // the follow and a double-click go by).
    std::optional<qint64> first_tag;
    // The run of line tags the line starts with, in order.
    QList<qint64> line_tags;
    // One entry per word of the line: its word tag's time, or none for text
    // before the first word tag.
    QList<std::optional<qint64>> word_starts;
    // The tag after the last word, once the line is ended.
    std::optional<qint64> end;
    // The words without any tag, trimmed and cut to LINE_LABEL_CHARS.
    QString label;

    friend bool operator==(const LineTimes &, const LineTimes &) = default;

    // The line has at least one timed word.
    [[nodiscard]] bool has_word_times() const;
    // How many words have begun at position_ms, counted from the first; a
    // word without a tag of its own begins with the line.
    [[nodiscard]] int words_begun(qint64 position_ms) const;
    // Every word tag's time and the end tag's, in the line's order.
    [[nodiscard]] std::vector<qint64> word_tag_times() const;
};

[[nodiscard]] LineTimes read_line_times(const QString &line);

// The first LINE_LABEL_CHARS characters of the line's words, without its
// leading tags and word tags, trimmed; never half of a surrogate pair.
[[nodiscard]] QString line_label(const QString &line);

} // namespace tavrinel

#pragma once

// Which words of the line being sung have begun, for the karaoke-style
// lighting of the list while a song plays. Only lines with word tags light up.

#include "lyrics/word_tags.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace tavrinel {

// How many words of line have begun at position_ms, counted from the first;
// a word without its own tag (text before the first word tag) begins with the line.
[[nodiscard]] int sung_word_count(const WordTaggedLine &line, qint64 position_ms);

// The tick's record of the line being sung. A line's tags are read again only
// when its text changed, so a tick costs a comparison and a short count.
class SungWords
{
public:
    struct State {
        int row = -1;  // -1 when no line with word tags is being sung
        int sung = 0;  // the words of that row that have begun
        friend bool operator==(const State &, const State &) = default;
    };

    // row: the line being sung, if any. True when the state changed.
    bool update(const QStringList &lines, std::optional<int> row, qint64 position_ms);
    // Nothing is sung any more; true when something was.
    bool clear();

    [[nodiscard]] State state() const { return current; }

private:
    // The last line read, kept apart from the state so that an unchanged line
    // without word times is not read on every tick either.
    int parsed_row = -1;
    QString parsed_text;
    WordTaggedLine parsed;
    bool has_word_times = false;
    State current;
};

} // namespace tavrinel

#pragma once

// Which words of the line being sung have begun, for the karaoke-style
// lighting of the list while a song plays. Only lines with word tags light
// up; the words' times come from the document, read when each line was
// written, so a tick costs a look-up and a short count.

#include <QtGlobal>

#include <optional>

namespace tavrinel {

class LyricsDocument;

struct SungWords {
    int row = -1; // -1 when no line with word tags is being sung
    int sung = 0; // the words of that row that have begun

    friend bool operator==(const SungWords &, const SungWords &) = default;
};

// row: the line being sung, if any.
[[nodiscard]] SungWords sung_words_at(const LyricsDocument &document, std::optional<int> row, qint64 position_ms);

} // namespace tavrinel

/*
 * Counts the begun words of the sung line; no row, a row out of range or a line without word times
 * gives the default, row -1.
 */
#include "timing/sung_words.h"

#include "lyrics/lyrics_document.h"

namespace tavrinel {

SungWords sung_words_at(const LyricsDocument &document, std::optional<int> row, qint64 position_ms)
{
    if (!row || *row < 0 || *row >= document.line_count())
        return {};
    const LineTimes &times = document.times(*row);
    if (!times.has_word_times())
        return {};
    return {*row, times.words_begun(position_ms)};
}

} // namespace tavrinel

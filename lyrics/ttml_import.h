#pragma once

// Reading TTML lyrics (the shape Apple-Music-style players write and read)
// as the program's lines: each <p> a line stamped with its begin, its word
// spans as word tags closed by an end tag at the last word's end; its
// ttm:agent as the line's singer; a <span ttm:role="x-bg"> as a background
// row after it, with its own words; <span ttm:role="x-translation"> and
// "x-roman" spans, and the head's <iTunesMetadata> translations and
// transliterations (<text for="L1">), as the line's layers. The title is
// ttm:title, the album and the artist <ttm:item name="album"|"artist">; a
// file with one agent and no artist item is sung by that agent alone, whose
// name is the artist (as the program writes such a file). Times are
// hh:mm:ss.fff, mm:ss.fff or ss.fff, each with or without an "s", or a
// number of "ms"; word times round to the tags' centiseconds.

#include "lyrics/lyrics_file.h"

#include <QString>

#include <optional>

namespace tavrinel {

// Throws UserFacingError when the text is no well-formed XML (with its line)
// or holds no line of lyrics.
[[nodiscard]] ParsedLyrics parse_ttml(const QString &text);

// Reads and decodes the file as lyrics files are, then parses it.
[[nodiscard]] ParsedLyrics read_ttml_file(const QString &path);

// A TTML time in milliseconds; nothing for any other text.
[[nodiscard]] std::optional<qint64> ttml_time_ms(QStringView text);

// Whether the path names a TTML file (.ttml, any case).
[[nodiscard]] bool is_ttml_path(const QString &path);

} // namespace tavrinel

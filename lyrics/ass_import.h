#pragma once

// Reading ASS karaoke scripts as the program's lines: each Dialogue event a
// line stamped with its start; its {\k}, {\kf}, {\K} and {\ko} syllables as
// word tags (a syllable without text is a pause), closed by an end tag where
// the last syllable ends; other override blocks dropped, \N and \n read as a
// space, \h as a no-break space, \{ and \} as braces. The program's own
// styles say the rest: an event in "Background" is background vocals of the
// line before it, one in "Translation" or "Roman" that line's translation
// or romanisation; where the lines use two or more other styles (or one, in
// a script that declares "Background"), each style is a singer of that id,
// named by its events' Name field. ASS holds no language of a layer and no
// kind of singer: they read as none and as a person. Comment events and
// events without text are passed over.

#include "lyrics/lyrics_file.h"

#include <QString>

namespace tavrinel {

// Throws UserFacingError when the text has no [Events] with a Format line,
// or not one event could be read.
[[nodiscard]] ParsedLyrics parse_ass(const QString &text);

// Reads and decodes the file as lyrics files are, then parses it.
[[nodiscard]] ParsedLyrics read_ass_file(const QString &path);

// Whether the path names an ASS or SSA script (.ass, .ssa, any case).
[[nodiscard]] bool is_ass_path(const QString &path);

} // namespace tavrinel

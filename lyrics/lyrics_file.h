#pragma once

// Reading lyrics files (LRC or plain text, in UTF-8, UTF-16, CP932 or EUC-JP)
// and building the bytes of the LRC and text layouts the program writes.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include "common/user_facing_error.h"
#include "lyrics/line_voices.h"

namespace tavrinel {

struct LyricsMetadata {
    QString ti;
    QString ar;
    QString al;
    QString by;
    QString offset;
    bool operator==(const LyricsMetadata &) const = default;
};

struct ParsedLyrics {
    LyricsMetadata metadata;
    QStringList lines;
    LyricsVoices voices; // plain unless the file speaks of voices (see line_voices.h)
};

// A byte order mark decides the encoding (UTF-8, UTF-16 LE or BE) and is
// dropped; a file in it that is not well formed loses only its invalid
// sequences. Without a mark: strict UTF-8, strict CP932, strict EUC-JP, then
// UTF-8 dropping invalid sequences.
[[nodiscard]] QString decode_lyrics_bytes(const QByteArray &bytes);

// Splits the text into lines and takes out the five metadata tag lines. A
// tag's value is the rest of the line without its trailing white space and
// then without one closing "]". The singers, background lines and layers of
// a file that speaks of voices are read into voices.
[[nodiscard]] ParsedLyrics parse_lyrics_text(const QString &text);

// The largest lyrics or subtitle file read. A song's lyrics take tens of
// kilobytes, a film's subtitles a few hundred; captions timed word by word
// for a whole day of video stay under 16 MB. A larger file is none of these
// and is refused before it is read, so that no file can hold the window for
// long or take its memory.
inline constexpr qint64 LYRICS_FILE_MAX_BYTES = qint64(32) * 1024 * 1024;

// The places of the lines that parse_lyrics_text takes for metadata. Such a
// lyric ("[ti:…]" typed as a line) is written as it is, but reading the file
// again would take it out of the lyrics and into the metadata.
[[nodiscard]] QList<qsizetype> lines_read_as_metadata(const QStringList &lines);

// The whole of a lyrics file; throws UserFacingError when it cannot be read,
// is no regular file (a folder, a device such as /dev/zero, a pipe that
// would wait for ever) or is larger than LYRICS_FILE_MAX_BYTES.
[[nodiscard]] QByteArray read_lyrics_file_bytes(const QString &path);

// The decoded text of a lyrics file; throws UserFacingError when it cannot
// be read or holds nothing but white space.
[[nodiscard]] QString read_lyrics_text(const QString &path);

// Reads and parses a file; throws UserFacingError when it cannot be read or is empty.
[[nodiscard]] ParsedLyrics parse_lrc_or_txt(const QString &path);

enum class LineBreak { lf, crlf };

// The one reading of the `newline` setting, for the writers and the settings
// dialog alike: LF when the setting is exactly "lf", CR LF for any other text
// (a store edited by hand has always been written with CR LF).
[[nodiscard]] LineBreak line_break_of_setting(const QString &newline_setting);

// "\n" or "\r\n", by line_break_of_setting.
[[nodiscard]] QString line_terminator(const QString &newline_setting);

// Metadata lines for the non-empty fields, then every line; each line ends
// with the terminator. UTF-8 without a byte order mark.
[[nodiscard]] QByteArray build_lrc_bytes(const LyricsMetadata &metadata, const QStringList &lines,
                                         const QString &newline_setting);

// The lines as given (tags already removed by the caller), each ended by the terminator.
[[nodiscard]] QByteArray build_plain_bytes(const QStringList &lines, const QString &newline_setting);

// The audio path with its suffix replaced by new_suffix (".lrc"): a.b.mp3 ->
// a.b.lrc, song -> song.lrc, song. -> song..lrc, .mp3 -> .mp3.lrc.
[[nodiscard]] QString replace_suffix(const QString &audio_path, const QString &new_suffix);

// Writes through a temporary file renamed over the target, so an existing
// file is either kept whole or replaced whole; the new file keeps the old
// one's owner, group and permission bits where the system allows it (the
// owner only as root). Throws UserFacingError.
void write_file_atomically(const QString &path, const QByteArray &bytes);

// Gives the file open at fd, made to replace the file at path, that file's
// owner, group and permission bits where the system allows; nothing when
// there is no file at path yet.
void keep_owner_and_mode(int fd, const QString &path);

} // namespace tavrinel

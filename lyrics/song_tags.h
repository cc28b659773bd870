#pragma once

// Lyrics inside the song file's own tags, through TagLib.
//
// Writing puts the LRC text (metadata lines first, as the LRC save writes
// it) where players look for it: in an MP3 an ID3v2.4 USLT frame, beside a
// SYLT frame (lyrics, times in milliseconds) holding each line stamp with
// its line's text, an interlude stamp with none; in FLAC, Ogg Vorbis and Opus
// the LYRICS comment; in MP4 / M4A the ©lyr item. Earlier lyrics in those
// places are replaced; every other tag stays. Other formats are refused.
//
// The song is never written in place: its bytes are copied to a new file in
// the same folder, the tags are written into the copy and read back from it
// for comparison, and only then is the copy renamed over the song (one
// atomic step on the same file system), with the song's permission bits
// (and, where allowed, its owner). The copy's name is short whatever the
// song's: ".tavrinel-tags-<16 hex digits>.<suffix>". The writer holds an
// exclusive flock on the copy until it is renamed or removed; the kernel lets
// go of it when the writer dies, so a copy nobody holds is one a killed write
// left behind, whatever became of its process id. Killed at any moment, the
// song is the old file or the new one, whole; the next write into that
// folder removes the copies that no process holds. On every failure the copy
// is removed and the song is as it was. A link is followed: the file it
// points to is replaced and the link stays.
//
// Reading takes the SYLT frame's lines when there is one (the USLT text
// instead when it holds exactly those stamps and texts, since it keeps the
// word tags and the metadata), else the LRC text of USLT, LYRICS (or
// UNSYNCEDLYRICS) or ©lyr. ID3v2 tags are read from WAV and AIFF files too.

#include "lyrics/lyrics_file.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

namespace tavrinel {

enum class SongTagAction { write, read };

enum class SongTagErrorKind {
    missing,            // no file there, or it vanished while the tags were written
    not_a_file,         // a folder or another kind of entry
    not_readable,       // reading the song is not permitted
    read_only_song,     // writing the song is not permitted
    read_only_folder,   // its folder does not allow a new file beside it
    unsupported_format, // a format this program does not write lyrics into (details: its suffix)
    unreadable_song,    // TagLib cannot read the file as the audio its suffix names
    too_large,          // more lyrics than the tags can hold (details: the size)
    copy_failed,        // the copy beside the song could not be made (system_error: why)
    write_failed,       // TagLib could not save the tags into the copy (system_error: why, when known)
    verify_failed,      // the tags read back from the copy differ from those written (mismatch: which)
    changed_meanwhile,  // another program changed or replaced the song during the write
    replace_failed,     // the copy could not take the song's place (system_error: why)
};

// What reading the copy back found wrong.
enum class SongTagMismatch {
    none,
    format_lost,    // the copy no longer reads as audio of the song's format
    lyrics_text,    // not exactly one lyrics text, or another text (found_count: how many)
    synced_lyrics,  // not exactly one SYLT frame, or other entries (found_count: how many)
};

// What went wrong, for the caller to put into words (song_tag_error_message
// gives the program's own). Details are values, never words: a suffix, a
// size, an errno value, what the read-back found.
class SongTagError : public std::runtime_error
{
public:
    SongTagError(SongTagAction action, SongTagErrorKind kind, const QString &path, const QString &details = {},
                 int system_error = 0);
    [[nodiscard]] SongTagAction action() const { return m_action; }
    [[nodiscard]] SongTagErrorKind kind() const { return m_kind; }
    [[nodiscard]] QString path() const { return m_path; }
    [[nodiscard]] QString details() const { return m_details; }
    // The errno value of the system call that failed; 0 when there was none.
    [[nodiscard]] int system_error() const { return m_system_error; }
    [[nodiscard]] SongTagMismatch mismatch() const { return m_mismatch; }
    [[nodiscard]] int found_count() const { return m_found_count; }
    SongTagError &with_mismatch(SongTagMismatch mismatch, int found_count = 0);

private:
    SongTagAction m_action;
    SongTagErrorKind m_kind;
    QString m_path;
    QString m_details;
    int m_system_error = 0;
    SongTagMismatch m_mismatch = SongTagMismatch::none;
    int m_found_count = 0;
};

// "歌詞をタグに書き込めませんでした: <path> (<reason>)" and the like.
[[nodiscard]] QString song_tag_error_message(const SongTagError &error);

// The largest LRC text written into tags (FLAC holds a comment block of
// just under 16 MiB; the others are held to the same).
inline constexpr qsizetype MAX_TAG_LYRICS_BYTES = 15 * 1024 * 1024;

// Writes the lyrics into the song's tags as described above. Throws SongTagError.
void write_lyrics_to_song(const QString &song_path, const LyricsMetadata &metadata, const QStringList &lines,
                          const QString &newline_setting);

enum class SongLyricsSource { sylt, uslt, xiph_comment, mp4_item };

struct SongLyrics {
    ParsedLyrics lyrics;
    SongLyricsSource source = SongLyricsSource::uslt;
};

// The lyrics in the song's tags, or nothing when it has none. Throws
// SongTagError when the file cannot be read or is no audio TagLib knows.
[[nodiscard]] std::optional<SongLyrics> read_lyrics_from_song(const QString &song_path);

// The ISO 639-2 code of the lines' language as the ID3v2 lyrics frames carry
// it: "jpn" for text with kana, "eng" for text whose letters are all plain
// Latin ones, "und" for anything else (or no letters at all). A Japanese line
// among English ones makes the lyrics Japanese, as in most Japanese songs.
[[nodiscard]] QByteArray lyrics_language(const QStringList &lines);

// The suffixes of the formats write_lyrics_to_song takes (lower case, with the dot).
[[nodiscard]] QStringList song_tag_suffixes();

} // namespace tavrinel

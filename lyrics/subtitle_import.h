#pragma once

// Reading SubRip and WebVTT files as LRC lines, so that the lyrics open
// dialog takes subtitles too: one line per cue, stamped with its start; a
// WebVTT cue's inline timestamps become word tags, closed by an end tag at
// the cue's end. Formatting (<i>, <b>, <font …>, voice spans <v Name>,
// classes, ruby text, {\an8} and other {\…} blocks) is dropped, WebVTT's
// character references are read, and a cue of several lines becomes one
// line, its lines joined with a space. A cue without text gives an
// interlude stamp.
//
// The reading is forgiving: CR LF, a byte order mark, missing cue numbers or
// identifiers, missing blank lines between cues, "," or "." before the
// milliseconds (or ":" as the fourth field), one to three digits of them or
// none, and hours left out. What cannot be read is skipped, cue by cue, and
// reported with its line number: a "-->" line whose times cannot be read
// (its text goes with it), and text that belongs to no cue. WebVTT's header,
// NOTE, STYLE and REGION blocks are no cues and are passed over.

#include "lyrics/lyrics_file.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace tavrinel {

enum class SubtitleFormat { srt, webvtt };

enum class SkipReason {
    unreadable_time, // a "-->" line whose start or end is no time (or starts beyond MAX_SUBTITLE_MS)
    no_time,         // text before or between cues with no "-->" line of its own
};

struct SkippedCue {
    int line_number = 0; // 1-based, counted as the file's lines
    SkipReason reason = SkipReason::unreadable_time;
    bool operator==(const SkippedCue &) const = default;
};

struct ImportedSubtitles {
    QStringList lines;
    QList<SkippedCue> skipped;
};

// Cue starts beyond 100,000 hours are taken as unreadable.
inline constexpr qint64 MAX_SUBTITLE_MS = qint64(100000) * 3600 * 1000;

// By the name's suffix (.srt, .vtt, any case); nothing for any other file.
[[nodiscard]] std::optional<SubtitleFormat> subtitle_format_of(const QString &path);

[[nodiscard]] ImportedSubtitles parse_subtitles(const QString &text, SubtitleFormat format);

// Reads, decodes (as lyrics files are: UTF-8, UTF-16 with a mark, CP932,
// EUC-JP) and parses a subtitle file. Throws UserFacingError when the file
// cannot be read, is empty, or holds text but not one cue could be read.
[[nodiscard]] ImportedSubtitles read_subtitle_file(const QString &path, SubtitleFormat format);

// A status-bar text telling how many cues were skipped and where, or an
// empty text when none was.
[[nodiscard]] QString skipped_cues_message(const QList<SkippedCue> &skipped);

} // namespace tavrinel

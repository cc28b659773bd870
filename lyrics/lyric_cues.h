#pragma once

// Timed cues made from the program's LRC lines, for the subtitle and karaoke
// writers: one cue per line tag of each line with text, from its stamp to its
// end, with the times of its words when the line has word tags.
//
// The rules, in one place:
// - A line tag gives a cue; "[00:10.00][00:40.00]chorus" gives two. A line
//   without a line tag but with word tags is stamped at its first word (as
//   line_level_lrc writes it). A line with neither makes no cue.
// - A line without text (an interlude stamp) makes no cue; its time ends the
//   cue before it.
// - A cue ends at its line's end word tag when that comes after its start,
//   otherwise at the next later stamp of any line, and the last one at the end
//   of the song. When the song's length is unknown or not after the cue's
//   start, the last cue ends LAST_CUE_FALLBACK_MS after its start or after its
//   last word's start, whichever is later.
// - Cues come in time order; lines stamped at the same moment keep their order.
// - Word tags belong to the stamp they were sung after (the latest line tag
//   not after the first word); the repeats of a line get the same words
//   moved by the distance between the stamps.
// - A word starts no earlier than the word before it and within its cue, and
//   ends where the next word (or a tag with no word after it) starts; the
//   last word at the end tag or the cue's end.
// - offset_ms is taken off every time (as players read [offset:]); no time
//   goes below 0.

#include "lyrics/line_voices.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace tavrinel {

struct CueWord {
    qint64 start_ms = 0;
    qint64 end_ms = 0;
    QString text;        // the word without the white space around it
    QString space_after; // the white space between it and the next word, as the line has it
    bool operator==(const CueWord &) const = default;
};

struct LyricCue {
    qint64 start_ms = 0;
    qint64 end_ms = 0;    // always after start_ms
    QString text;         // the line without any tag, trimmed
    QList<CueWord> words; // empty when the line is timed as a whole
    int line = -1;        // the index of the line it comes from
    bool operator==(const LyricCue &) const = default;
};

struct CueOptions {
    std::optional<qint64> song_length_ms;
    qint64 offset_ms = 0;
};

inline constexpr qint64 LAST_CUE_FALLBACK_MS = 5000;

[[nodiscard]] QList<LyricCue> build_cues(const QStringList &lines, const CueOptions &options = {});

// A cue with its line's voice: the singer's id, the background rows that
// belong to its line (their own cues, timed by their own tags), its layers.
struct VoicedCue {
    LyricCue cue;
    QString singer;
    QList<LyricCue> background;
    QList<QList<TextLayer>> background_layers; // the layers of each background cue
    QList<TextLayer> layers;
    bool operator==(const VoicedCue &) const = default;
};

// The cues of the lines that are no background, each with the background
// cues of its line: a background row neither makes a cue of its own nor
// ends the one before it, and ends at its own end tag or at the next stamp
// of any line. A background cue goes with the latest cue of its line that
// starts at or before it (the first one when none does); one whose line has
// no cue (no line above it, or one without a stamp) is a cue of its own.
[[nodiscard]] QList<VoicedCue> build_voiced_cues(const QStringList &lines, const LyricsVoices &voices,
                                                 const CueOptions &options = {});

// The times a line is stamped at, as the cues read them: its line tags, else
// its first word tag, else its end tag; none for a line with no time.
[[nodiscard]] QList<qint64> line_stamps(const QString &line);

// Whether any cue carries word times (the karaoke and word-timed layouts).
[[nodiscard]] bool has_word_times(const QList<LyricCue> &cues);

} // namespace tavrinel

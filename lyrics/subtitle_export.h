#pragma once

// Writing cues as subtitles and timed lyrics for other programs: SubRip for
// video editors, WebVTT (word times as its inline timestamps), ASS with
// karaoke timing, and TTML in the shape Apple-Music-style players read. All
// are UTF-8 without a byte order mark, each line ended as the program's
// newline setting asks (as the LRC save does).

#include "lyrics/lyric_cues.h"
#include "lyrics/lyrics_file.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <array>
#include <optional>

namespace tavrinel {

enum class ExportFormat { srt, webvtt, ass, ttml };

struct ExportFormatInfo {
    ExportFormat format;
    QStringView suffix; // with its dot, lower case
    const char *filter; // for the save dialog, untranslated: see export_filter()
};

// The save dialog's filters, in the order the dialog lists them: the filter
// index the dialog reports is an index into this table.
inline constexpr std::array<ExportFormatInfo, 4> EXPORT_FORMATS{{
    {ExportFormat::srt, u".srt", QT_TRANSLATE_NOOP("SubtitleExport", "SubRip (*.srt)")},
    {ExportFormat::webvtt, u".vtt", QT_TRANSLATE_NOOP("SubtitleExport", "WebVTT (*.vtt)")},
    {ExportFormat::ass, u".ass", QT_TRANSLATE_NOOP("SubtitleExport", "ASS カラオケ (*.ass)")},
    {ExportFormat::ttml, u".ttml", QT_TRANSLATE_NOOP("SubtitleExport", "TTML (*.ttml)")},
}};

// A format's filter as the save dialog shows it, in the language of the program.
[[nodiscard]] QString export_filter(const ExportFormatInfo &info);

// The filters joined for QFileDialog (";;" between them).
[[nodiscard]] QString export_filters();

// The format a typed file name asks for by its suffix (any case), else the
// one of the chosen filter; nothing when neither tells.
[[nodiscard]] std::optional<ExportFormat> export_format_for(const QString &file_name, int filter_index);

// The path to write: the name as typed when it ends with the format's suffix
// (any case), otherwise with the suffix added ("lyrics" -> "lyrics.srt",
// "take.2" -> "take.2.srt").
[[nodiscard]] QString export_path_for(const QString &file_name, ExportFormat format);

// hh:mm:ss,mmm cues numbered from 1, a blank line after each.
[[nodiscard]] QByteArray build_srt_bytes(const QList<LyricCue> &cues, const QString &newline_setting);

// "WEBVTT", then hh:mm:ss.mmm cues; a word-timed cue carries an inline
// <hh:mm:ss.mmm> before each word that starts after the cue's start (and
// before its end, each later than the one before, as WebVTT requires).
// "&", "<" and ">" are written as character references.
[[nodiscard]] QByteArray build_webvtt_bytes(const QList<LyricCue> &cues, const QString &newline_setting);

// An ASS script at 1920x1080 with one bottom-centred style in Noto Sans CJK JP:
// words not yet sung grey, sung words and lines timed as a whole white. A
// word-timed line has {\kf<cs>} before each word (its length) and {\k<cs>}
// for a pause before it; braces in the text are written \{ \}, and a
// backslash that would read as \N, \n, \h or an escape is followed by a word
// joiner (U+2060). Times are h:mm:ss.cc, rounded to the nearest centisecond.
[[nodiscard]] QByteArray build_ass_bytes(const QList<LyricCue> &cues, const LyricsMetadata &metadata,
                                         const QString &newline_setting);

// TTML with the iTunes lyric namespace: itunes:timing "Word" when any cue
// has word times, otherwise "Line". The head's metadata holds the title as
// ttm:title, the artist as the name of the agent "v1" (ttm:agent with
// ttm:name, the agent every line is sung by), and the album as
// <ttm:item name="album">; empty fields are left out. Each cue is a
// <p begin end itunes:key="L1"…>, its words <span begin end> with the white
// space between them outside the spans. Times are hh:mm:ss.mmm. Characters
// XML cannot hold (control characters, lone surrogates) are dropped.
[[nodiscard]] QByteArray build_ttml_bytes(const QList<LyricCue> &cues, const LyricsMetadata &metadata,
                                          const QString &newline_setting);

// The same with each line's voice: the song's singers as its agents (the
// artist then as <ttm:item name="artist">), each line's singer as its
// ttm:agent (none for a line without one), its background vocals as
// <span ttm:role="x-bg" begin end> holding their own words, and its layers
// as <span ttm:role="x-translation"|"x-roman" xml:lang="…">. Without
// singers the agents are as above.
[[nodiscard]] QByteArray build_ttml_bytes(const QList<VoicedCue> &cues, const LyricsMetadata &metadata,
                                          const QList<Singer> &singers, const QString &newline_setting);

// The subtitle layouts with each line's voice. SubRip: the singer's name
// before the text where the song has several singers, the translation as
// the cue's second line. WebVTT: a <v Name> voice span, the translation as
// the second line. Both show background vocals as cues of their own in
// parentheses. ASS (where the style tells them): a style per singer in its colour (the singer's id as
// the style's name, the name as the event's), "Background" at the top,
// "Translation" smaller below the line, "Roman" above it, each layer an
// event of its own at its line's times. A song without singers, background
// or layers is written exactly as the plain writers write it.
[[nodiscard]] QByteArray build_voiced_srt_bytes(const QList<VoicedCue> &cues, const QList<Singer> &singers,
                                                const QString &newline_setting);
[[nodiscard]] QByteArray build_voiced_webvtt_bytes(const QList<VoicedCue> &cues, const QList<Singer> &singers,
                                                   const QString &newline_setting);
[[nodiscard]] QByteArray build_voiced_ass_bytes(const QList<VoicedCue> &cues, const LyricsMetadata &metadata,
                                                const QList<Singer> &singers, const QString &newline_setting);
[[nodiscard]] QByteArray build_voiced_export_bytes(ExportFormat format, const QList<VoicedCue> &cues,
                                                   const LyricsMetadata &metadata, const QList<Singer> &singers,
                                                   const QString &newline_setting);

// What of the voices the format cannot hold, as the status after an export
// says it; empty when it holds them all.
[[nodiscard]] QString voices_left_out_message(ExportFormat format, const LyricsVoices &voices);

[[nodiscard]] QByteArray build_export_bytes(ExportFormat format, const QList<LyricCue> &cues,
                                            const LyricsMetadata &metadata, const QString &newline_setting);

} // namespace tavrinel

#pragma once

// What every fuzzed input must satisfy, shared by the libFuzzer targets and
// by the normal test that replays the seed corpus and the kept crash inputs.
// Each check returns an empty text when the input passes, otherwise what
// went wrong.

#include <QByteArray>
#include <QString>

#include <vector>

namespace tavrinel::fuzz {

// Lyrics file bytes: decoding, line splitting, the metadata rule, and the
// LRC text written back reading as the same document.
[[nodiscard]] QString check_lyrics_bytes(const QByteArray &bytes);

// Arbitrary text for first_tag_to_ms and remove_leading_tags. Bytes starting
// FF FE are taken as raw UTF-16 (lone surrogates included), anything else as
// UTF-8. The first eight bytes also feed ms_to_tag as a time. The text is
// then read as a line with word tags: parsed, stripped of them, written
// as line-level LRC, timed word by word and segmented for word stamping.
[[nodiscard]] QString check_time_tag_bytes(const QByteArray &bytes);

// Subtitle file bytes read as SubRip (webvtt false) or WebVTT: every line
// it gives starts with a line tag and holds no line break, the skipped cues
// come in order within the file, and a second reading gives the same. The
// lines' cues are then written in every export format: the WebVTT reads back
// as cues of the same starts and texts, the SubRip as blocks of the same
// numbers, times and texts (and through the SubRip reader where the texts
// hold no markup), the ASS as one event a cue of the same centiseconds,
// texts and karaoke lengths, the TTML as well-formed XML.
[[nodiscard]] QString check_subtitle_bytes(const QByteArray &bytes, bool webvtt);

// Audio file bytes, written under work_dir with a suffix chosen by their
// first bytes (RIFF/RF64 .wav, fLaC .flac, OggS .ogg, anything else .mp3),
// then decoded in-process (mono and per channel) and through load_audio_any.
// ffmpeg must be out of reach (PATH without it) so the fallback fails fast.
[[nodiscard]] QString check_audio_bytes(const QByteArray &bytes, const QString &work_dir);

// A mono mix against the channels it came from: every sample is their mean,
// within what rounding allows when the channels are summed in double (the
// mix's sum and this check's) and the mean is stored as a float. A dropped or
// misweighted channel shows unless it is lost in that rounding anyway.
[[nodiscard]] QString check_mono_mix(const std::vector<float> &mixed, const std::vector<std::vector<float>> &channels);

// The suffix check_audio_bytes gives these bytes.
[[nodiscard]] QString audio_suffix_for(const QByteArray &bytes);

} // namespace tavrinel::fuzz

#pragma once

// A draft of the whole song: every lyric line without a stamp gets a
// proposed stamp (and, when asked, its words get proposed word tags), which
// the person then checks. Stamps the person made are never changed: they
// anchor the draft, and the lines between two stamped lines are fitted
// between them.
//
// The listening is done once per song (SongVoice, from the spectrogram and
// the voice onsets the render already made); fitting the lines to it is
// quick, so that a correction can be followed by a fresh draft of the lines
// around it.

#include "lyrics/word_segments.h"
#include "waveform/spectrogram.h"
#include "waveform/voice_onsets.h"

#include <QString>
#include <QtGlobal>

#include <functional>
#include <optional>
#include <span>
#include <stop_token>
#include <vector>

namespace tavrinel {

struct DraftLineInput {
    QString text;                    // the lyric text without tags
    bool blank = false;              // an empty line: a longer rest in the song
    std::optional<qint64> anchor_ms; // a stamp the person made
};

struct DraftedLine {
    int row = 0; // the line's index in the input
    qint64 start_ms = 0;
    double confidence = 0.0; // 0..1: how well the line fits the voice heard there
    // Empty unless words were asked; otherwise one per word segment of the
    // line's text (segment_line with the word split), increasing, the first
    // at start_ms.
    std::vector<qint64> word_starts_ms;
};

struct DraftOptions {
    bool words = false;
    WordSplit word_split = WordSplit::words;
};

struct DraftResult {
    // One per line that is neither blank nor stamped, in row order.
    std::vector<DraftedLine> lines;
    // False when the song holds no voice to fit the lines to (then lines is empty).
    bool voice_found = true;
};

// What the draft listens to, heard once per song: where a voice sounds, how
// much voice has sounded up to each moment, and where voice begins.
class SongVoice
{
public:
    SongVoice() = default;

    // onsets as the voice onsets give them, in time order. Empty once stop
    // is requested. progress (0..1) is called now and then.
    [[nodiscard]] static SongVoice analyse(const Spectrogram &spectrogram, std::span<const VoiceOnset> onsets,
                                           std::stop_token stop = {},
                                           const std::function<void(double)> &progress = {});

    // The same, reading the onsets (with their strengths) from the
    // spectrogram itself, for a caller that kept only the clear onsets' times.
    [[nodiscard]] static SongVoice analyse(const Spectrogram &spectrogram, std::stop_token stop = {},
                                           const std::function<void(double)> &progress = {});

    [[nodiscard]] bool voice_found() const { return found; }
    [[nodiscard]] qint64 duration_ms() const { return song_ms; }
    [[nodiscard]] double frame_ms() const { return step_ms; }
    // Per frame (frame_ms apart, from 0): how surely a voice sounds there, 0..1.
    [[nodiscard]] std::span<const float> voicing() const { return voicing_per_frame; }
    // The voice onsets it was made with.
    [[nodiscard]] std::span<const VoiceOnset> onsets() const { return voice_onsets; }

    // Sung time: the seconds of voice heard from the song's start to ms.
    [[nodiscard]] double sung_before(qint64 ms) const;
    // The moment by which seconds of voice have been heard (the inverse of sung_before).
    [[nodiscard]] qint64 moment_sung(double seconds) const;

private:
    friend class SongVoiceBuilder;
    bool found = false;
    qint64 song_ms = 0;
    double step_ms = 10.0;
    std::vector<float> voicing_per_frame;
    std::vector<double> sung_seconds; // cumulative, one more than frames
    std::vector<VoiceOnset> voice_onsets;
};

// The lines fitted to a song heard before. Quick: call it again after each
// correction, with the new stamps as anchors. Nothing drafted once stop is
// requested.
[[nodiscard]] DraftResult draft_lines(const SongVoice &voice, std::span<const DraftLineInput> lines,
                                      const DraftOptions &options, std::stop_token stop = {});

// Both at once.
[[nodiscard]] DraftResult draft_song(const Spectrogram &spectrogram, std::span<const VoiceOnset> onsets,
                                     std::span<const DraftLineInput> lines, const DraftOptions &options,
                                     std::stop_token stop = {}, const std::function<void(double)> &progress = {});

} // namespace tavrinel

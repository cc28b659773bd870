#pragma once

// The moments a voice begins, read from a song's spectrogram, and the
// snapping of stamps and dragged marks onto them.
//
// A voice holds its partials for a while, a drum hit does not. Within the
// voice band (150 Hz to 4 kHz, so a kick below and hi-hats above weigh
// little anyway) each band's level is taken as its median over 150 ms,
// which keeps the edges of held sounds where they are and lets hits and
// clicks shorter than half of it vanish. A held band counts by how far it
// stands over the median of the half octave on either side: a partial does,
// the smooth skirt of a kick or a broadband hit does not. Where bands come
// to stand out further, and grow louder, than they or their neighbours did
// over the 200 ms before (so that vibrato, or a pad standing out again once
// the voice stops, is no rise), weighed by how loud they are, and add up to
// more than the song's usual rises, a voice begins: clearly where the rise
// is large against a memory of 200 ms, faintly where it is smaller, or seen
// only against 150 ms. A clear onset starts where that shorter memory first
// heard it rise, up to 80 ms before. Partials stand out over a full mix only
// once the word has grown loud, often a syllable after it began; so each
// onset then moves to the nearest large rise, within 80 ms, of the loudness
// of held sound (a median over 110 ms) in 300 Hz to 4 kHz, where the word's
// first voiced sound is heard, staying 160 ms from its neighbours. A word
// sung on the note of the one before, or whose partials rise too little in
// the mix, shows only as such a rise: large ones (read past vibrato) within
// 300 ms after an onset, or twice as large within 800 ms (a word after a
// breath), and 160 ms from every other are faint onsets too. An onset after
// half a second without one is often a line's first vowel: where held sound
// first rose that far within 350 ms before it, and stayed, is a faint onset
// as well (the line begun on a nasal, or sung softly in). In a stereo song,
// an onset with no voice heard from the middle around it (CentreVoice) is an
// instrument spread to the sides, or a drum, and is dropped.

#include "waveform/spectrogram.h"

#include <QtGlobal>

#include <optional>
#include <span>
#include <stop_token>
#include <vector>

namespace tavrinel {

// A dragged mark snaps to an onset this close (Shift held: no snap).
inline constexpr qint64 VOICE_DRAG_SNAP_MS = 80;
// The stamp snapping's window: its default and its range.
inline constexpr qint64 VOICE_SNAP_DEFAULT_MS = 120;
inline constexpr qint64 VOICE_SNAP_MAX_MS = 300;
// A stamp closer than this to an onset is on it already: the onsets are read
// every 10 ms, so moving it by less only moves it off where it was pressed,
// as often away from the voice as towards it. It stays as pressed.
inline constexpr qint64 VOICE_ON_ONSET_MS = 10;

// An onset and how clearly it stands out: its rise against the song's
// larger rises; 1 and more is a clear onset, which stamps and dragged marks
// snap to. Fainter ones are as often an instrument as a word within a line.
struct VoiceOnset {
    qint64 ms = 0;
    float strength = 0.0f;

    friend bool operator==(const VoiceOnset &, const VoiceOnset &) = default;
};

// Onsets of held harmonic sound in the voice band, in ms from the song's
// start, in time order, at least 160 ms apart, each with its strength.
// Empty once stop is requested.
[[nodiscard]] std::vector<VoiceOnset> detect_voice_onsets_with_strength(const Spectrogram &spectrogram,
                                                                        std::stop_token stop = {});

// The times of the clear onsets among them (strength 1 and more).
[[nodiscard]] std::vector<qint64> clear_onset_times(std::span<const VoiceOnset> onsets);

// The clear onsets' times: what stamps and dragged marks snap to.
[[nodiscard]] std::vector<qint64> detect_voice_onsets(const Spectrogram &spectrogram, std::stop_token stop = {});

// What the onsets are read from, one value per frame of the spectrogram:
// by how many dB, summed over the voice band, held harmonic sound has just
// risen there (against the 200 ms before).
[[nodiscard]] std::vector<float> voice_rise(const Spectrogram &spectrogram, std::stop_token stop = {});

// The onset nearest to ms within window_ms (inclusive) of it; of two as
// near, the earlier. onsets in time order.
[[nodiscard]] std::optional<qint64> nearest_onset(std::span<const qint64> onsets, qint64 ms, qint64 window_ms);

// A stamp moved onto the nearest onset within window_ms of it (kept within
// 0..VOICE_SNAP_MAX_MS), else the stamp unchanged; one closer than
// VOICE_ON_ONSET_MS to it stays as it is.
[[nodiscard]] qint64 snap_to_voice(std::span<const qint64> onsets, qint64 stamp_ms,
                                   qint64 window_ms = VOICE_SNAP_DEFAULT_MS);

} // namespace tavrinel

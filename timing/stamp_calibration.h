#pragma once

// The stamp delay: how long after a sound a person's Return reaches the
// playback clock. It folds their reaction, the sound device's delay and the
// lead of libVLC's reports into one figure, measured by pressing Return on
// the clicks of a generated click track and subtracted from every stamp.
// Everything here is plain arithmetic and file writing, without widgets.

#include <QString>
#include <QtGlobal>

#include <optional>
#include <span>
#include <vector>

namespace tavrinel {

// The range the delay is stored in and applied with, in ms.
inline constexpr int MIN_STAMP_DELAY_MS = -500;
inline constexpr int MAX_STAMP_DELAY_MS = 500;

// The click track: silence for the lead-in, then a click every interval.
// Eight clicks are needed, the rest are spare for missed ones.
inline constexpr qint64 CLICK_LEAD_IN_MS = 2000;
inline constexpr qint64 CLICK_INTERVAL_MS = 1200;
inline constexpr int CLICK_COUNT = 12;
// Silence after the last click, so its presses land while the track plays:
// libVLC may end the track about a second before its clock reaches the end.
inline constexpr qint64 CLICK_TAIL_MS = 3000;
inline constexpr int CLICK_TRACK_RATE = 44100;

// Presses paired with a click before a result counts.
inline constexpr int MIN_PAIRED_PRESSES = 8;
// A press farther than this from every click belongs to none. Wider than the
// stored range, so a delay near its ends can be measured (and clamped), and
// under half the interval, so no press is near two clicks.
inline constexpr qint64 MAX_PAIRING_DISTANCE_MS = 550;

// Where the clicks of the click track start, in ms of the track.
[[nodiscard]] std::vector<qint64> click_times_ms();
[[nodiscard]] qint64 click_track_length_ms();

// Writes the click track to path as a 16-bit mono PCM WAV file: a short tone
// burst that starts exactly at each click time, on digital silence. False
// when the file could not be written.
[[nodiscard]] bool write_click_track(const QString &path);

struct StampDelay {
    int delay_ms = 0;  // median of (press - click), clamped to the stored range
    int spread_ms = 0; // median absolute deviation of (press - click) from their median
    bool clamped = false;
};

struct DelayMeasurement {
    int paired = 0;   // presses taken, one per click
    int stray = 0;    // presses farther than MAX_PAIRING_DISTANCE_MS from every click
    int repeated = 0; // later presses on a click that already had one
    // Only with at least MIN_PAIRED_PRESSES paired presses.
    std::optional<StampDelay> result;
};

// Pairs each press with its nearest click (the earlier of two as near) and
// keeps the first press of each click: a second one is a bounce or a
// correction. Presses may come in any order.
[[nodiscard]] DelayMeasurement measure_stamp_delay(std::span<const qint64> click_times,
                                                   std::span<const qint64> press_times);

// "n / 12": the paired presses so far against the clicks.
[[nodiscard]] QString measurement_progress(const DelayMeasurement &measurement);
// The median and the spread, or why there is no result.
[[nodiscard]] QString describe_measurement(const DelayMeasurement &measurement);

// A stored delay outside the range (a store edited by hand) counts as its end.
[[nodiscard]] int clamp_stamp_delay(int delay_ms);

// The stamp for a key press at position_ms on the playback clock: the delay
// is wall time, so at a playback rate it covers rate times as much of the
// song. Never before the start of the song.
[[nodiscard]] qint64 apply_stamp_delay(qint64 position_ms, int delay_ms, double rate);

} // namespace tavrinel

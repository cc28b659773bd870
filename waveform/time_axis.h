#pragma once

// Where a time of the song falls across a view and which time a point of the
// view stands for. A view shows [start_ms, start_ms + span_ms) over width
// pixel columns; column c covers [start + c * span / width, start + (c + 1) * span / width).

#include <QtGlobal>

#include <optional>

namespace tavrinel {

struct TimeAxis {
    qint64 start_ms = 0;
    qint64 span_ms = 0;
    int width = 0;

    // The x of a time, unclamped (a time outside the view lies outside [0, width]);
    // 0 for an empty view.
    [[nodiscard]] double x_of(qint64 ms) const;

    // The time at x, rounded to the millisecond and kept within
    // [start_ms, start_ms + span_ms], so a click past either edge gives that edge.
    [[nodiscard]] qint64 time_at(double x) const;

    // The pixel column that shows ms; nothing when ms lies outside the view.
    // The view's end itself is shown in its last column, so a stamp at the
    // very end of the song is still seen.
    [[nodiscard]] std::optional<int> column_of(qint64 ms) const;
};

} // namespace tavrinel

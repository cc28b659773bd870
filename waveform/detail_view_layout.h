#pragma once

// Where everything of the detail view goes, without a widget: the stretch of
// the song around the playhead that the view shows, the peaks of each pixel
// column, the marks of the stamped lines with their labels (given, not read
// from lyrics), the word ticks,
// the time labels, which mark a point hits and the time a drag ends at. The
// widget paints what these functions give and turns mouse positions into
// times with them.

#include "waveform/peak_data.h"
#include "waveform/time_axis.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>
#include <span>
#include <vector>

namespace tavrinel {

inline constexpr qint64 DETAIL_MIN_SPAN_MS = 2'000;
inline constexpr qint64 DETAIL_MAX_SPAN_MS = 60'000;
inline constexpr qint64 DETAIL_DEFAULT_SPAN_MS = 8'000;
// The playhead stands this far across the view while the view scrolls.
inline constexpr double DETAIL_PLAYHEAD_FRACTION = 1.0 / 3.0;
// A time kept in sight stays this far inside either edge of the view.
inline constexpr double DETAIL_SIGHT_MARGIN_FRACTION = 0.1;
// How far from a mark a press still takes hold of it.
inline constexpr int DETAIL_HIT_TOLERANCE_PX = 4;

// The stretch the view shows. Column c covers the song's global column
// first_column + c of a grid of span / width ms columns laid from the song's
// start, so the columns keep their samples while the view scrolls and the
// waveform moves like a tape instead of shimmering.
struct DetailWindow {
    TimeAxis axis; // start_ms is the first column's start, rounded to the millisecond
    qint64 first_column = 0;

    friend bool operator==(const DetailWindow &a, const DetailWindow &b)
    {
        return a.first_column == b.first_column && a.axis.span_ms == b.axis.span_ms && a.axis.width == b.axis.width &&
               a.axis.start_ms == b.axis.start_ms;
    }
};

// The window that keeps the playhead at DETAIL_PLAYHEAD_FRACTION of the width,
// clamped so that it neither starts before the song nor ends after the
// song's end; a song shorter than the span starts at 0 and leaves the rest empty.
[[nodiscard]] DetailWindow detail_window(qint64 playhead_ms, qint64 span_ms, int width, qint64 song_ms);

// The window that keeps ms in sight: current itself while ms lies inside it,
// clear of the margin at either edge (so a mark nudged a little moves and the
// waveform under it stays), else the window with ms where the playhead goes.
[[nodiscard]] DetailWindow window_keeping_in_sight(const DetailWindow &current, qint64 ms, qint64 span_ms, int width,
                                                   qint64 song_ms);

// The first sample of the window's column (may lie outside the song).
[[nodiscard]] qint64 column_first_sample(const DetailWindow &window, int column, int sample_rate);

// The lowest and highest value of each column's samples, read from the level
// that fits the zoom; columns outside the song get {0, 0}.
void column_extents(const PeakData &peaks, const DetailWindow &window, std::vector<PeakRange> &extents);
// The same for the window's columns [from_column, to_column) only, into
// extents[0, to_column - from_column): a scrolled view reads just the new ones.
void column_extents(const PeakData &peaks, const DetailWindow &window, int from_column, int to_column,
                    std::vector<PeakRange> &extents);

// A span within [DETAIL_MIN_SPAN_MS, DETAIL_MAX_SPAN_MS].
[[nodiscard]] qint64 clamp_span(qint64 span_ms);
// The span after steps of zoom along a ladder of round spans; positive steps
// zoom in (a shorter span), negative ones out. Clamped to the limits.
[[nodiscard]] qint64 span_after_zoom(qint64 span_ms, int steps);

// A stamped line as the view marks it.
struct DetailMarker {
    int row = 0;
    qint64 ms = 0;
    QString label; // the first characters of the line's words
    bool drafted = false; // a stamp the program proposed, not yet confirmed
    std::optional<quint32> singer_rgb = std::nullopt; // the colour of the line's singer, 0xRRGGBB

    friend bool operator==(const DetailMarker &, const DetailMarker &) = default;
};

// A stamped word whose tick can be dragged: its line, its place among the
// line's words, its time, and the times of the stamped words beside it,
// which a drag never passes.
struct DetailWordTick {
    int row = 0;
    int word = 0;
    qint64 ms = 0;
    qint64 low_ms = 0;
    std::optional<qint64> high_ms;

    friend bool operator==(const DetailWordTick &, const DetailWordTick &) = default;
};

// What the view marks of the lyrics: the stamped lines and every word time,
// both in time order, and the ticks of the stamped words that can be dragged.
struct DetailMarks {
    std::vector<DetailMarker> markers;
    std::vector<qint64> word_times;
    std::vector<DetailWordTick> word_ticks;

    friend bool operator==(const DetailMarks &, const DetailMarks &) = default;
};

// The marks in time order: stamped lines at one time keep their list order,
// and the word times are sorted.
[[nodiscard]] DetailMarks marks_in_time_order(std::vector<DetailMarker> markers, std::vector<qint64> word_times);

// A mark where the view draws it.
struct PlacedMarker {
    int row = 0;
    qint64 ms = 0;
    int x = 0;
    bool selected = false;
    bool moving = false; // the mark being dragged
    // Pixels to the next mark to the right (or the view's edge), the room of its label.
    int label_room = 0;
    QString label;
    bool drafted = false;
    std::optional<quint32> singer_rgb = std::nullopt; // the label's colour when not selected

    friend bool operator==(const PlacedMarker &, const PlacedMarker &) = default;
};

// A mark shown at another time than its line's, while it is dragged.
struct MovedMarker {
    int row = 0;
    qint64 ms = 0;
};

// The marks within the window, left to right. moved shows that row's mark at
// its own time instead of the line's.
[[nodiscard]] std::vector<PlacedMarker> place_markers(const std::vector<DetailMarker> &markers,
                                                      const TimeAxis &axis, std::optional<int> selected_row,
                                                      std::optional<MovedMarker> moved = std::nullopt);

// The columns that carry a word tick, each once, left to right.
// The column of the window's waveform that shows ms (the window's start is
// rounded to the millisecond, so the axis's column of a time can lie one
// beside it); nothing outside the window.
[[nodiscard]] std::optional<int> waveform_column_of(const DetailWindow &window, qint64 ms);
// As above, each mark in the column of the waveform that shows its time, so
// that a mark scrolls with the waveform column by column.
[[nodiscard]] std::vector<PlacedMarker> place_markers(const std::vector<DetailMarker> &markers,
                                                      const DetailWindow &window, std::optional<int> selected_row,
                                                      std::optional<MovedMarker> moved = std::nullopt);
[[nodiscard]] std::vector<int> word_tick_columns(const std::vector<qint64> &word_times, const TimeAxis &axis);
// As above, in the columns of the window's waveform, as its marks are.
[[nodiscard]] std::vector<int> word_tick_columns(const std::vector<qint64> &word_times, const DetailWindow &window);

struct TimeLabel {
    int x = 0;
    qint64 ms = 0;
    QString text;

    friend bool operator==(const TimeLabel &, const TimeLabel &) = default;
};

// "m:ss" of the whole seconds.
[[nodiscard]] QString minutes_seconds(qint64 ms);
// The distance of the time labels: the shortest of 1, 2, 5, 10, 15, 30 and
// 60 s that leaves room for a label between two of them.
[[nodiscard]] qint64 label_step_ms(const TimeAxis &axis);
// The labels at whole multiples of the step within the window and the song.
[[nodiscard]] std::vector<TimeLabel> time_labels(const TimeAxis &axis, qint64 song_ms);

// The index of the placed mark nearest to x, within tolerance pixels; ties go
// to the selected mark.
[[nodiscard]] std::optional<std::size_t> marker_at(const std::vector<PlacedMarker> &placed, double x,
                                                   int tolerance = DETAIL_HIT_TOLERANCE_PX);

// The word tick nearest to x within tolerance pixels.
[[nodiscard]] std::optional<std::size_t> word_tick_at(const std::vector<DetailWordTick> &ticks, const TimeAxis &axis,
                                                      double x, int tolerance = DETAIL_HIT_TOLERANCE_PX);

// To the nearest 10 ms, halves away from zero.
[[nodiscard]] qint64 snap_to_10ms(qint64 ms);

// The time of a mark that stood at mark_ms when the pointer took it at
// press_ms and now points at pointer_ms: moved by the pointer's travel,
// snapped to 10 ms, never below 0 nor past the song's end (the last 10 ms
// step within it). No travel gives mark_ms itself.
[[nodiscard]] qint64 dragged_time(qint64 mark_ms, qint64 press_ms, qint64 pointer_ms, qint64 song_ms);

// dragged_time, moved onto the nearest voice onset within window_ms of it
// (to the nearest 10 ms, within the song) when there is one. No travel
// still gives mark_ms itself.
[[nodiscard]] qint64 dragged_time_on_voice(qint64 mark_ms, qint64 press_ms, qint64 pointer_ms, qint64 song_ms,
                                           std::span<const qint64> voice_onsets, qint64 window_ms);

} // namespace tavrinel

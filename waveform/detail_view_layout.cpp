/*
 * Turns a playhead time, a zoom span and a pixel width into a window on a fixed column grid, then
 * maps peaks, marks and labels onto its columns and pointer travel back to song times. The window
 * comes first: the extents and the placed marks are computed from its first column, so they share
 * one grid. Marks and word times have to be in time order before they are placed, because placing
 * finds the first visible one by binary search; hit testing then runs on the placed marks. No
 * state is kept between calls, and times are whole milliseconds throughout.
 */
#include "waveform/detail_view_layout.h"

#include "waveform/voice_onsets.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tavrinel {

namespace {

// Round spans a zoom step moves between.
constexpr std::array<qint64, 11> span_ladder{2'000,  3'000,  4'000,  6'000,  8'000, 12'000,
                                             16'000, 24'000, 32'000, 45'000, 60'000};

// A label needs this much room between two time labels.
constexpr int min_label_distance_px = 60;

// Rounds towards minus infinity where plain division truncates towards zero: -7 / 2 gives -3 with
// a remainder, the signs differ, so the result is -4. b must not be 0.
qint64 floor_div(qint64 a, qint64 b)
{
    const qint64 q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

qint64 ceil_div(qint64 a, qint64 b)
{
    // Negating twice turns floor into ceiling: 7 over 2 becomes -floor(-3.5) = 4.
    return -floor_div(-a, b);
}

} // namespace

DetailWindow detail_window(qint64 playhead_ms, qint64 span_ms, int width, qint64 song_ms)
{
    DetailWindow window;
    window.axis.span_ms = std::max<qint64>(span_ms, 1);
    window.axis.width = std::max(width, 0);
    // Leaves before the divisions by the width below; the caller gets an empty window at column 0.
    if (window.axis.width == 0)
        return window;
    const qint64 span = window.axis.span_ms;
    const qint64 w = window.axis.width;
    const auto wanted_start = playhead_ms - static_cast<qint64>(std::llround(DETAIL_PLAYHEAD_FRACTION * span));
    const qint64 latest_start = std::max<qint64>(song_ms - span, 0);
    // The last column may run past the song's end, so that the end is shown.
    const qint64 last_first_column = ceil_div(latest_start * w, span);
    // Snaps the start to a whole grid column. Playhead 10000, span 8000, width 800: the wanted
    // start is 10000 - 2667 = 7333 ms, which is column 733 of 10 ms columns, so the window starts
    // at 7330 ms.
    window.first_column = std::clamp(floor_div(wanted_start * w, span), qint64{0}, last_first_column);
    // Adding half the divisor rounds to the nearest millisecond, which works because first_column
    // is never negative. The exact start remains first_column; this value is only its rounded
    // time.
    window.axis.start_ms = (window.first_column * span + w / 2) / w;
    return window;
}

DetailWindow window_keeping_in_sight(const DetailWindow &current, qint64 ms, qint64 span_ms, int width,
                                     qint64 song_ms)
{
    // Built before the comparison because it holds the span and width after their lower limits are
    // applied, the form the current window has too.
    const DetailWindow placed = detail_window(ms, span_ms, width, song_ms);
    // Another zoom or width: the current window is no longer one to keep.
    if (current.axis.span_ms != placed.axis.span_ms || current.axis.width != placed.axis.width || placed.axis.width == 0)
        return placed;
    const auto margin = static_cast<qint64>(std::llround(DETAIL_SIGHT_MARGIN_FRACTION * placed.axis.span_ms));
    const qint64 start = current.axis.start_ms;
    // With a span of 8000 the margin is 800, so a window starting at 7330 is kept for times from
    // 8130 to 14530, both included.
    const bool in_sight = ms >= start + margin && ms <= start + current.axis.span_ms - margin;
    return in_sight ? current : placed;
}

qint64 column_first_sample(const DetailWindow &window, int column, int sample_rate)
{
    if (window.axis.width <= 0)
        return 0;
    // Counts from the song's start and not from axis.start_ms, whose rounding would shift the
    // sample borders as the view scrolls. At 44100 Hz, span 8000 and width 800, global column 1
    // starts at sample 441.
    const qint64 global = window.first_column + column;
    // In long double: global * span * rate passes 2^63 only for songs of many days.
    return static_cast<qint64>(std::floor(static_cast<long double>(global) * window.axis.span_ms * sample_rate /
                                          (static_cast<long double>(window.axis.width) * 1000)));
}

void column_extents(const PeakData &peaks, const DetailWindow &window, std::vector<PeakRange> &extents)
{
    column_extents(peaks, window, 0, window.axis.width, extents);
}

void column_extents(const PeakData &peaks, const DetailWindow &window, int from_column, int to_column,
                    std::vector<PeakRange> &extents)
{
    const int width = window.axis.width;
    from_column = std::clamp(from_column, 0, std::max(width, 0));
    to_column = std::clamp(to_column, from_column, std::max(width, 0));
    // Sized and zeroed before the early return, so callers get one entry per requested column even
    // without peaks.
    extents.assign(static_cast<std::size_t>(to_column - from_column), PeakRange{});
    if (width <= 0 || peaks.is_empty() || peaks.sample_rate() <= 0)
        return;
    const double samples_per_pixel =
        static_cast<double>(window.axis.span_ms) * peaks.sample_rate() / (1000.0 * width);
    const PeakLevel &level = peaks.level_for(samples_per_pixel);
    // Borders depend on the global column alone, so a partial read gives the same values as that
    // slice of a full one.
    qint64 first = column_first_sample(window, from_column, peaks.sample_rate());
    for (int column = from_column; column < to_column; ++column) {
        const qint64 end = column_first_sample(window, column + 1, peaks.sample_rate());
        // Zoomed in far enough, a column can span less than one sample and end equals first; it
        // then reads one sample, which its neighbour may read as well, instead of an empty range.
        extents[static_cast<std::size_t>(column - from_column)] = peaks.range_of(level, first, std::max(end, first + 1));
        first = end;
    }
}

qint64 clamp_span(qint64 span_ms)
{
    return std::clamp(span_ms, DETAIL_MIN_SPAN_MS, DETAIL_MAX_SPAN_MS);
}

qint64 span_after_zoom(qint64 span_ms, int steps)
{
    // Clamping first also keeps the ladder lookup in range: the top rung equals
    // DETAIL_MAX_SPAN_MS, so lower_bound finds a rung for every clamped span.
    const qint64 span = clamp_span(span_ms);
    if (steps == 0)
        return span;
    // The first rung at or above the span: a step in from between two rungs
    // reaches the lower one, a step out the upper one.
    const auto upper = static_cast<qint64>(std::lower_bound(span_ladder.begin(), span_ladder.end(), span) -
                                           span_ladder.begin());
    const bool on_rung = span_ladder[static_cast<std::size_t>(upper)] == span;
    // From 5000 the upper rung is 6000 at index 3. One step in gives index 2, 4000; one step out
    // would give index 4, so the extra 1 brings it back to 6000. From 8000, which is a rung, the
    // steps lead to 6000 and 12000.
    const qint64 target = upper - steps - (steps < 0 && !on_rung ? 1 : 0);
    const auto last = static_cast<qint64>(span_ladder.size()) - 1;
    return span_ladder[static_cast<std::size_t>(std::clamp<qint64>(target, 0, last))];
}

DetailMarks marks_in_time_order(std::vector<DetailMarker> markers, std::vector<qint64> word_times)
{
    // Stable: lines at the same time keep their list order.
    const auto by_time = [](const DetailMarker &a, const DetailMarker &b) { return a.ms < b.ms; };
    if (!std::is_sorted(markers.begin(), markers.end(), by_time))
        std::stable_sort(markers.begin(), markers.end(), by_time);
    if (!std::is_sorted(word_times.begin(), word_times.end()))
        std::sort(word_times.begin(), word_times.end());
    // The word ticks stay empty here; the caller fills them in afterwards.
    return {std::move(markers), std::move(word_times), {}};
}

namespace {

// Shared by both place_markers overloads, which differ only in how a time becomes a column.
// markers must be sorted by ms, since the search and the loop's end both rely on it.
template<typename ColumnOf>
std::vector<PlacedMarker> place_markers_in_columns(const std::vector<DetailMarker> &markers, const TimeAxis &axis,
                                                   std::optional<int> selected_row, std::optional<MovedMarker> moved,
                                                   ColumnOf column_of)
{
    std::vector<PlacedMarker> placed;
    if (axis.width <= 0 || axis.span_ms <= 0)
        return placed;
    const auto first = std::lower_bound(markers.begin(), markers.end(), axis.start_ms,
                                        [](const DetailMarker &m, qint64 ms) { return m.ms < ms; });
    const auto place = [&](const DetailMarker &marker, qint64 ms, bool moving) {
        if (const std::optional<int> x = column_of(ms))
            placed.push_back(PlacedMarker{marker.row, ms, *x, selected_row == marker.row, moving, 0, marker.label,
                                          marker.drafted, marker.singer_rgb});
    };
    for (auto it = first; it != markers.end() && it->ms <= axis.start_ms + axis.span_ms; ++it) {
        // The dragged row is left out at its stored time and added below at its moved time, so it
        // never shows twice.
        if (moved && moved->row == it->row)
            continue;
        place(*it, it->ms, false);
    }
    if (moved) {
        // Searches all markers, not just the visible ones: a mark can be dragged into the window
        // while its line's time lies outside it.
        const auto own = std::find_if(markers.begin(), markers.end(),
                                      [&](const DetailMarker &m) { return m.row == moved->row; });
        if (own != markers.end()) {
            place(*own, moved->ms, true);
            // The moved mark was appended last, and the label room below needs the marks from left
            // to right. In a shared column it stays behind the others.
            std::stable_sort(placed.begin(), placed.end(),
                             [](const PlacedMarker &a, const PlacedMarker &b) { return a.x < b.x; });
        }
    }
    for (std::size_t i = 0; i < placed.size(); ++i) {
        // Marks in one column share the room up to the next column that has one.
        std::size_t next = i + 1;
        while (next < placed.size() && placed[next].x == placed[i].x)
            ++next;
        // Marks at x 10, 10 and 50 in a width of 200 get 40, 40 and 150 pixels.
        placed[i].label_room = (next < placed.size() ? placed[next].x : axis.width) - placed[i].x;
    }
    return placed;
}

} // namespace

std::vector<PlacedMarker> place_markers(const std::vector<DetailMarker> &markers, const TimeAxis &axis,
                                        std::optional<int> selected_row, std::optional<MovedMarker> moved)
{
    return place_markers_in_columns(markers, axis, selected_row, moved,
                                    [&axis](qint64 ms) { return axis.column_of(ms); });
}

std::optional<int> waveform_column_of(const DetailWindow &window, qint64 ms)
{
    const TimeAxis &axis = window.axis;
    if (!axis.column_of(ms))
        return std::nullopt;
    const qint64 column = floor_div(ms * axis.width, axis.span_ms) - window.first_column;
    // The rounded start can fall just before its own column. With span 8000 and width 900, column
    // 5 begins at 44.4 ms and start_ms is 44, which lies in column 4; the result of -1 is raised
    // to 0. The upper limit is the width itself, one past the last column.
    return static_cast<int>(std::clamp<qint64>(column, 0, axis.width));
}

std::vector<PlacedMarker> place_markers(const std::vector<DetailMarker> &markers, const DetailWindow &window,
                                        std::optional<int> selected_row, std::optional<MovedMarker> moved)
{
    return place_markers_in_columns(markers, window.axis, selected_row, moved,
                                    [&window](qint64 ms) { return waveform_column_of(window, ms); });
}

namespace {

template<typename ColumnOf>
std::vector<int> tick_columns(const std::vector<qint64> &times, const TimeAxis &axis, ColumnOf column_of)
{
    std::vector<int> columns;
    if (axis.width <= 0 || axis.span_ms <= 0)
        return columns;
    const auto first = std::lower_bound(times.begin(), times.end(), axis.start_ms);
    for (auto it = first; it != times.end() && *it <= axis.start_ms + axis.span_ms; ++it) {
        const std::optional<int> column = column_of(*it);
        // Comparing with the last column is enough to drop duplicates because the times ascend.
        if (column && (columns.empty() || columns.back() != *column))
            columns.push_back(*column);
    }
    return columns;
}

} // namespace

std::vector<int> word_tick_columns(const std::vector<qint64> &word_times, const TimeAxis &axis)
{
    return tick_columns(word_times, axis, [&axis](qint64 ms) { return axis.column_of(ms); });
}

std::vector<int> word_tick_columns(const std::vector<qint64> &word_times, const DetailWindow &window)
{
    return tick_columns(word_times, window.axis, [&window](qint64 ms) { return waveform_column_of(window, ms); });
}

QString minutes_seconds(qint64 ms)
{
    // Drops the fraction and shows negative times as 0:00. Minutes are not split into hours:
    // 125900 gives 2:05, an hour 60:00.
    const qint64 seconds = std::max<qint64>(ms, 0) / 1000;
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

qint64 label_step_ms(const TimeAxis &axis)
{
    constexpr std::array<qint64, 7> steps{1'000, 2'000, 5'000, 10'000, 15'000, 30'000, 60'000};
    if (axis.width <= 0 || axis.span_ms <= 0)
        return steps.back();
    for (const qint64 step : steps) {
        // At width 800, a span of 8000 puts 1 s at 100 pixels and takes it; a span of 60000 gives
        // 2 s only 26.7 pixels, so 5 s with 66.7 is chosen.
        if (static_cast<double>(step) * axis.width / static_cast<double>(axis.span_ms) >= min_label_distance_px)
            return step;
    }
    return steps.back();
}

std::vector<TimeLabel> time_labels(const TimeAxis &axis, qint64 song_ms)
{
    std::vector<TimeLabel> labels;
    if (axis.width <= 0 || axis.span_ms <= 0)
        return labels;
    const qint64 step = label_step_ms(axis);
    const qint64 end = std::min(axis.start_ms + axis.span_ms, song_ms);
    // Starts at the first multiple of the step inside the window: from 7330 with a step of 1000,
    // that is 8000.
    for (qint64 ms = ceil_div(std::max<qint64>(axis.start_ms, 0), step) * step; ms <= end; ms += step) {
        if (const std::optional<int> x = axis.column_of(ms))
            labels.push_back(TimeLabel{*x, ms, minutes_seconds(ms)});
    }
    return labels;
}

std::optional<std::size_t> marker_at(const std::vector<PlacedMarker> &placed, double x, int tolerance)
{
    std::optional<std::size_t> best;
    double best_distance = 0.0;
    for (std::size_t i = 0; i < placed.size(); ++i) {
        // The mark is drawn on its column, whose centre is x + 0.5.
        const double distance = std::abs(x - (placed[i].x + 0.5));
        // The extra half pixel covers the mark's own column: a mark at 100 with tolerance 4 is hit
        // from 96 to 105.
        if (distance > tolerance + 0.5)
            continue;
        // Without a selected mark among equals, the first one found stays.
        if (!best || distance < best_distance || (distance == best_distance && placed[i].selected)) {
            best = i;
            best_distance = distance;
        }
    }
    return best;
}

std::optional<std::size_t> word_tick_at(const std::vector<DetailWordTick> &ticks, const TimeAxis &axis, double x,
                                        int tolerance)
{
    std::optional<std::size_t> best;
    double best_distance = 0.0;
    for (std::size_t i = 0; i < ticks.size(); ++i) {
        // The ticks need no order here, as each is tested; the result indexes ticks itself, not a
        // list of visible ones.
        const std::optional<int> column = axis.column_of(ticks[i].ms);
        if (!column)
            continue;
        const double distance = std::abs(x - (*column + 0.5));
        if (distance <= tolerance + 0.5 && (!best || distance < best_distance)) {
            best = i;
            best_distance = distance;
        }
    }
    return best;
}

qint64 snap_to_10ms(qint64 ms)
{
    // Negative values are mirrored because division truncates towards zero: 1234 gives 1230, 1235
    // gives 1240 and -1235 gives -1240.
    return ms >= 0 ? (ms + 5) / 10 * 10 : -((-ms + 5) / 10 * 10);
}

qint64 dragged_time(qint64 mark_ms, qint64 press_ms, qint64 pointer_ms, qint64 song_ms)
{
    // A plain click must not snap the mark: one at 1234 stays there and does not become 1230.
    if (pointer_ms == press_ms)
        return mark_ms;
    const qint64 last = std::max<qint64>(song_ms, 0) / 10 * 10;
    // Adds the travel to the mark's time, so a press slightly beside the mark doesn't make it
    // jump. Mark 12340, press 12300 and pointer 12557 give 12597, snapped to 12600.
    return std::clamp(snap_to_10ms(mark_ms + (pointer_ms - press_ms)), qint64{0}, last);
}

qint64 dragged_time_on_voice(qint64 mark_ms, qint64 press_ms, qint64 pointer_ms, qint64 song_ms,
                             std::span<const qint64> voice_onsets, qint64 window_ms)
{
    const qint64 dragged = dragged_time(mark_ms, press_ms, pointer_ms, song_ms);
    // Checked again here, since an onset close to the mark would otherwise pull it away on a
    // click.
    if (pointer_ms == press_ms)
        return dragged;
    const std::optional<qint64> onset = nearest_onset(voice_onsets, dragged, window_ms);
    if (!onset)
        return dragged;
    const qint64 last = std::max<qint64>(song_ms, 0) / 10 * 10;
    // Snapping can push an onset past the end: in a song of 60007 ms, an onset at 60006 rounds to
    // 60010 and is held at 60000.
    return std::clamp(snap_to_10ms(*onset), qint64{0}, last);
}

} // namespace tavrinel

/*
 * Maps stamp times to distinct pixel columns in ascending order; the selected line goes through
 * the same column_of, so its column, if any, is also among the marked ones.
 */
#include "waveform/stamp_markers.h"

namespace tavrinel {

StampMarkers stamp_markers(const std::vector<std::optional<qint64>> &line_times, std::optional<int> selected_row,
                           const TimeAxis &axis)
{
    StampMarkers markers;
    // Must come before the cast below, which would turn a negative width into a huge size.
    if (axis.width <= 0)
        return markers;
    // One flag per column keeps this linear in lines + width and sorts for free.
    std::vector<char> marked(static_cast<std::size_t>(axis.width), 0);
    for (const std::optional<qint64> &time : line_times) {
        if (!time)
            continue;
        // column_of caps at width - 1, keeping the index in bounds: with start 0, span 1000 and
        // width 100, time 1000 gives 99.
        if (const std::optional<int> column = axis.column_of(*time))
            marked[static_cast<std::size_t>(*column)] = 1;
    }
    for (int column = 0; column < axis.width; ++column) {
        if (marked[static_cast<std::size_t>(column)])
            markers.columns.push_back(column);
    }
    markers.selected_column = selected_stamp_column(line_times, selected_row, axis);
    return markers;
}

std::optional<int> selected_stamp_column(const std::vector<std::optional<qint64>> &line_times,
                                         std::optional<int> selected_row, const TimeAxis &axis)
{
    if (axis.width <= 0 || !selected_row || *selected_row < 0
        || static_cast<std::size_t>(*selected_row) >= line_times.size())
        return std::nullopt;
    const std::optional<qint64> &time = line_times[static_cast<std::size_t>(*selected_row)];
    // Empty for an unstamped line and for a stamp outside the view alike.
    return time ? axis.column_of(*time) : std::nullopt;
}

} // namespace tavrinel

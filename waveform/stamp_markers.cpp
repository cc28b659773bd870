/*
 * Turns the stamp times of lines into the pixel columns to mark. Each time goes through the axis
 * to a column and raises that column's flag; one sweep over the flags then yields both lists in
 * order, without duplicates. The selected line's column is looked up separately, so it can be
 * refreshed without the sweep.
 */
#include "waveform/stamp_markers.h"

#include <algorithm>

namespace tavrinel {

StampMarkers stamp_markers(const std::vector<std::optional<qint64>> &line_times, std::optional<int> selected_row,
                           const TimeAxis &axis, const std::vector<bool> &drafted)
{
    StampMarkers markers;
    if (axis.width <= 0)
        return markers;
    // One flag per column keeps this linear in lines + width and sorts for free.
    // 1: a drafted stamp only so far, 2: a stamp the person made.
    std::vector<char> marked(static_cast<std::size_t>(axis.width), 0);
    for (std::size_t row = 0; row < line_times.size(); ++row) {
        const std::optional<qint64> &time = line_times[row];
        if (!time)
            continue;
        const bool is_drafted = row < drafted.size() && drafted[row];
        if (const std::optional<int> column = axis.column_of(*time)) {
            char &mark = marked[static_cast<std::size_t>(*column)];
            // The larger flag wins whatever the order of the lines: a drafted stamp (1) and a made
            // one (2) in one column leave 2, so the column isn't listed as drafted.
            mark = std::max<char>(mark, is_drafted ? 1 : 2);
        }
    }
    for (int column = 0; column < axis.width; ++column) {
        const char mark = marked[static_cast<std::size_t>(column)];
        if (mark)
            markers.columns.push_back(column);
        if (mark == 1)
            markers.drafted_columns.push_back(column);
    }
    markers.selected_column = selected_stamp_column(line_times, selected_row, axis);
    return markers;
}

std::optional<int> selected_stamp_column(const std::vector<std::optional<qint64>> &line_times,
                                         std::optional<int> selected_row, const TimeAxis &axis)
{
    // The row may be out of date or out of range; it is checked here before it is used as an
    // index.
    if (axis.width <= 0 || !selected_row || *selected_row < 0
        || static_cast<std::size_t>(*selected_row) >= line_times.size())
        return std::nullopt;
    const std::optional<qint64> &time = line_times[static_cast<std::size_t>(*selected_row)];
    // Empty both for a selected line without a stamp and for a stamp outside the view.
    return time ? axis.column_of(*time) : std::nullopt;
}

} // namespace tavrinel

#pragma once

// Which pixel columns of a view carry a mark for a line's stamp. The widget
// only paints these columns, so the cost of a repaint depends on the view's
// width, not on how many lines are stamped.

#include "waveform/time_axis.h"

#include <QtGlobal>

#include <optional>
#include <vector>

namespace tavrinel {

struct StampMarkers {
    // Left to right, each column once, however many stamps fall into it.
    std::vector<int> columns;
    // Of those, the columns whose stamps are all drafted ones, drawn in the
    // drafted colour; left to right.
    std::vector<int> drafted_columns;
    // The column of the selected line's stamp, drawn in its own colour.
    std::optional<int> selected_column;

    friend bool operator==(const StampMarkers &, const StampMarkers &) = default;
};

// line_times holds each line's stamp time in list order (nothing for a line
// without one); stamps outside the view get no mark. drafted: for each line
// whether its stamp is a drafted one (a shorter list counts the rest as not).
[[nodiscard]] StampMarkers stamp_markers(const std::vector<std::optional<qint64>> &line_times,
                                         std::optional<int> selected_row, const TimeAxis &axis,
                                         const std::vector<bool> &drafted = {});

// The selected line's column alone, for a selection that moves while the
// stamps stay.
[[nodiscard]] std::optional<int> selected_stamp_column(const std::vector<std::optional<qint64>> &line_times,
                                                       std::optional<int> selected_row, const TimeAxis &axis);

} // namespace tavrinel

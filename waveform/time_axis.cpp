#include "waveform/time_axis.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tavrinel {

namespace {

bool is_empty(const TimeAxis &axis)
{
    return axis.span_ms <= 0 || axis.width <= 0;
}

} // namespace

double TimeAxis::x_of(qint64 ms) const
{
    if (is_empty(*this))
        return 0.0;
    return static_cast<double>(ms - start_ms) * width / static_cast<double>(span_ms);
}

qint64 TimeAxis::time_at(double x) const
{
    if (is_empty(*this) || !std::isfinite(x))
        return start_ms;
    // Clamped before rounding: llround of a value beyond qint64 is undefined.
    const double offset = std::clamp(x, 0.0, static_cast<double>(width)) * static_cast<double>(span_ms) / width;
    return start_ms + std::clamp<qint64>(std::llround(offset), 0, span_ms);
}

std::optional<int> TimeAxis::column_of(qint64 ms) const
{
    if (is_empty(*this) || ms < start_ms || ms - start_ms > span_ms)
        return std::nullopt;
    // Integer arithmetic keeps the column exact at every edge; with the offset
    // within the span, the product overflows only for spans of millions of years.
    const qint64 offset = ms - start_ms;
    const qint64 column = span_ms <= std::numeric_limits<qint64>::max() / width
                              ? offset * width / span_ms
                              : static_cast<qint64>(static_cast<long double>(offset) * width / span_ms);
    return static_cast<int>(std::min<qint64>(column, width - 1));
}

} // namespace tavrinel

/*
 * Keeps the rows' stamps as the leaves of a tree of minimums, which reset builds, set repairs
 * along one path and last_row_at_or_before descends; before reset there are no rows, so set does
 * nothing and the lookup gives none.
 */
#include "lyrics/line_time_index.h"

#include <algorithm>
#include <limits>

namespace tavrinel {

namespace {

constexpr qint64 NO_STAMP = std::numeric_limits<qint64>::max();

} // namespace

void LineTimeIndex::reset(const std::vector<std::optional<qint64>> &stamps)
{
    rows = static_cast<int>(stamps.size());
    leaves = 1;
    while (leaves < rows)
        leaves *= 2;
    // Five rows make 8 leaves and 16 slots, with row 0 at slot 8; spare leaves stay NO_STAMP.
    smallest.assign(static_cast<std::size_t>(2 * leaves), NO_STAMP);
    for (int row = 0; row < rows; ++row)
        smallest[static_cast<std::size_t>(leaves + row)] = stamps[static_cast<std::size_t>(row)].value_or(NO_STAMP);
    for (int node = leaves - 1; node >= 1; --node)
        smallest[static_cast<std::size_t>(node)] =
            std::min(smallest[static_cast<std::size_t>(2 * node)], smallest[static_cast<std::size_t>(2 * node + 1)]);
}

void LineTimeIndex::set(int row, std::optional<qint64> stamp)
{
    if (row < 0 || row >= rows)
        return;
    std::size_t node = static_cast<std::size_t>(leaves + row);
    smallest[node] = stamp.value_or(NO_STAMP);
    for (node /= 2; node >= 1; node /= 2)
        smallest[node] = std::min(smallest[2 * node], smallest[2 * node + 1]);
}

std::optional<int> LineTimeIndex::last_row_at_or_before(qint64 position_ms) const
{
    if (rows == 0 || smallest[1] > position_ms)
        return std::nullopt;
    // Down the tree, to the right wherever the right half holds a stamp in time.
    std::size_t node = 1;
    // With stamps 100, none and 300 at 250, the right half (300) is too late, then so is the none,
    // which leaves row 0.
    while (node < static_cast<std::size_t>(leaves))
        node = smallest[2 * node + 1] <= position_ms ? 2 * node + 1 : 2 * node;
    return static_cast<int>(node) - leaves;
}

} // namespace tavrinel

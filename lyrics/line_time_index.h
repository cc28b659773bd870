#pragma once

// Answers "which line is being sung at t" for the 10 ms tick: the last line in
// list order whose stamp is at or before t, lines without a stamp passed
// over. A tree of the smallest stamp under each range of rows gives the answer
// in a walk from the root, and takes a changed stamp in one walk back up, so
// neither the tick nor a stamp costs more with 100,000 lines than with 100.

#include <QtGlobal>

#include <optional>
#include <vector>

namespace tavrinel {

class LineTimeIndex
{
public:
    // Every row's stamp, in list order; none for a row without one.
    void reset(const std::vector<std::optional<qint64>> &stamps);
    // One row's stamp changed.
    void set(int row, std::optional<qint64> stamp);

    // The last row whose stamp is at or before position_ms.
    [[nodiscard]] std::optional<int> last_row_at_or_before(qint64 position_ms) const;

    [[nodiscard]] int size() const { return rows; }

private:
    int rows = 0;
    int leaves = 0;              // a power of two, at least rows
    std::vector<qint64> smallest; // heap order: node i has children 2i and 2i+1, leaves from `leaves`
};

} // namespace tavrinel

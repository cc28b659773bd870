#pragma once

// Which line a stamp goes to. Normally the selected one. But while the song
// plays with the follow on and no row held by hand, the selection is the
// follow's: the line being sung, whose time has already come. A stamp then
// means the line that begins now, the one after it; stamping the selection
// would overwrite a stamp that was right and leave every later stamp a line
// early.

#include <optional>

namespace tavrinel {

struct StampSituation {
    int selected_row = -1;
    int line_count = 0;
    // The song plays, the follow is on and no row is held.
    bool following = false;
    // The line the follow shows: the last one whose time has come.
    std::optional<int> followed_row;
    // That line's words are being stamped one by one and are not finished:
    // word stamps go on with it.
    bool followed_row_unfinished = false;
};

struct StampTarget {
    // The row to stamp; none when no row is selected, or when the followed
    // line is the last one and no line begins after it.
    std::optional<int> row;
    // The row was moved on from the followed line.
    bool after_followed_line = false;
};

[[nodiscard]] StampTarget stamp_target(const StampSituation &situation);

// Where an interlude stamp goes in the same situation: before the selected
// row, or after the followed line (which may be past the last row).
[[nodiscard]] int interlude_row(const StampSituation &situation);

} // namespace tavrinel

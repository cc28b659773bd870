#pragma once

// Which line a stamp goes to. Normally the selected one. But while the song
// plays with the follow on and no row held by hand, the selection is the
// follow's: the line being sung, whose time has already come. On a first
// pass the line after it has no stamp yet and is the one beginning now.
// When both have stamps (the song is being timed again), the press means the
// one whose stamp lies nearer to it: a stamp a little early puts the follow
// on its line before the person presses for it, a stamp a little late
// leaves the follow on the line before.

#include "timing/stamp_snap.h"

#include <QString>
#include <QtGlobal>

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
    // Where the press is in the song, and the stamps of the followed line and
    // of the line after it.
    qint64 press_ms = 0;
    std::optional<qint64> followed_stamp_ms;
    std::optional<qint64> next_stamp_ms;
};

struct StampTarget {
    // The row to stamp; none when no row is selected.
    std::optional<int> row;
    // The row was moved on from the followed line.
    bool after_followed_line = false;
};

[[nodiscard]] StampTarget stamp_target(const StampSituation &situation);

// A stamp by Return, settled before the line or word stamp is written: the
// row it goes to, that row's text before it, and its time.
struct SettledStamp {
    int row = -1;
    QString before;
    StampSnap time;
};

// Where an interlude stamp goes in the same situation: before the selected
// row, or after the followed line (which may be past the last row).
[[nodiscard]] int interlude_row(const StampSituation &situation);

// "N 行目: old → new" when a stamp replaced one that was there (row counts
// from 0), else empty.
[[nodiscard]] QString replaced_stamp_text(int row, const QString &before, const QString &after);

} // namespace tavrinel

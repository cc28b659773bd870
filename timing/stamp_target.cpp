/*
 * Decides which row a stamp or an interlude goes to, both through one test of whether the
 * selection is just the followed line.
 */
#include "timing/stamp_target.h"

namespace tavrinel {

namespace {

bool selection_is_followed_line(const StampSituation &s)
{
    return s.following && s.followed_row && *s.followed_row == s.selected_row && !s.followed_row_unfinished;
}

} // namespace

StampTarget stamp_target(const StampSituation &situation)
{
    if (situation.selected_row < 0 || situation.selected_row >= situation.line_count)
        return {};
    if (!selection_is_followed_line(situation))
        return {situation.selected_row, false};
    const int next = situation.selected_row + 1;
    // On the last of 5 rows, next is 5: no row, but the flag stays true, which tells this case
    // from having no selection.
    if (next >= situation.line_count)
        return {std::nullopt, true};
    return {next, true};
}

int interlude_row(const StampSituation &situation)
{
    if (selection_is_followed_line(situation))
        return situation.selected_row + 1;
    // With nothing selected the interlude goes before the first row.
    return situation.selected_row < 0 ? 0 : situation.selected_row;
}

} // namespace tavrinel

/*
 * Works out which row a press stamps, which row an interlude stamp goes before, and the text shown
 * when a stamp was replaced. Both row decisions begin with the same test: whether the selection is
 * merely the line the follow shows. No state is kept here; the situation passed in decides
 * everything.
 */
#include "timing/stamp_target.h"

#include "lyrics/time_tags.h"

#include <QCoreApplication>

namespace tavrinel {

namespace {

bool selection_is_followed_line(const StampSituation &s)
{
    return s.following && s.followed_row && *s.followed_row == s.selected_row && !s.followed_row_unfinished;
}

qint64 distance(qint64 a, qint64 b)
{
    return a > b ? a - b : b - a;
}

} // namespace

StampTarget stamp_target(const StampSituation &situation)
{
    if (situation.selected_row < 0 || situation.selected_row >= situation.line_count)
        return {};
    if (!selection_is_followed_line(situation))
        return {situation.selected_row, false};
    const int next = situation.selected_row + 1;
    // The last line being sung: no line begins after it, so the press can
    // only mean it.
    if (next >= situation.line_count)
        return {situation.selected_row, false};
    // With either stamp missing there are no two distances to compare, so the press goes to the
    // line after.
    if (!situation.next_stamp_ms || !situation.followed_stamp_ms)
        return {next, true};
    // Strictly nearer, so a tie goes to the next line: with stamps at 10000 and 14000, a press at
    // 11900 stays and one at 12000 moves on.
    const bool sung_line_nearer = distance(situation.press_ms, *situation.followed_stamp_ms)
        < distance(situation.press_ms, *situation.next_stamp_ms);
    if (sung_line_nearer)
        return {situation.selected_row, false};
    return {next, true};
}

// Not held within the list: with five lines and row 4 followed it gives 5, so the caller must
// accept line_count as a place. No selection gives 0.
int interlude_row(const StampSituation &situation)
{
    if (selection_is_followed_line(situation))
        return situation.selected_row + 1;
    return situation.selected_row < 0 ? 0 : situation.selected_row;
}

QString replaced_stamp_text(int row, const QString &before, const QString &after)
{
    const QList<LeadingTag> old_tags = leading_tags(before);
    const QList<LeadingTag> new_tags = leading_tags(after);
    if (old_tags.isEmpty() || new_tags.isEmpty())
        return {};
    // The times as the tags write them, without their brackets.
    const auto shown = [](qint64 ms) { return ms_to_tag(ms).mid(1).chopped(1); };
    // The window's text, translated with its own.
    return QCoreApplication::translate("tavrinel::MainWindow", "%1 行目: %2 → %3")
        .arg(QString::number(row + 1), shown(old_tags.first().ms), shown(new_tags.first().ms));
}

} // namespace tavrinel

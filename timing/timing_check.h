#pragma once

// Finding the lines whose timing needs a look before the lyrics are used:
// a line with words but no stamp, and a stamp earlier than the stamp of the
// stamped line before it. Empty lines need no stamp.

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace tavrinel {

enum class TimingIssue { missing_stamp, goes_backwards };

struct TimingFinding {
    int row = 0;
    TimingIssue issue = TimingIssue::missing_stamp;
    friend bool operator==(const TimingFinding &, const TimingFinding &) = default;
};

// Every finding, in row order.
[[nodiscard]] std::vector<TimingFinding> find_timing_issues(const QStringList &lines);

// The first finding after row, going round to the start; nothing when the
// lines have none.
[[nodiscard]] std::optional<TimingFinding> next_timing_issue(const QStringList &lines, int row);

// A note for the status bar naming how many lines of each kind there are and
// the first of each (rows counted from 1); empty when there is none.
[[nodiscard]] QString timing_issues_note(const QStringList &lines);
// message, followed by that note for lines, if there is one.
[[nodiscard]] QString with_timing_note(const QString &message, const QStringList &lines);

} // namespace tavrinel

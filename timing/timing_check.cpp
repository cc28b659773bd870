/*
 * Finds lines with missing or backward stamps in one pass, then builds both the jump to the next
 * finding and the status bar note from that list. Nothing is kept between calls, so each answer
 * follows the lines as passed in.
 */
#include "timing/timing_check.h"

#include "lyrics/text_rules.h"
#include "lyrics/time_tags.h"

#include <QCoreApplication>

namespace tavrinel {

std::vector<TimingFinding> find_timing_issues(const QStringList &lines)
{
    std::vector<TimingFinding> findings;
    std::optional<qint64> previous;
    for (int row = 0; row < lines.size(); ++row) {
        const QString &line = lines.at(row);
        const std::optional<qint64> time = first_tag_to_ms(line);
        if (!time) {
            // A line without a stamp leaves previous as it was, so the next stamped line is
            // compared across the gap.
            if (!is_blank(line))
                findings.push_back({row, TimingIssue::missing_stamp});
            continue;
        }
        // Equal stamps are no finding; only a strictly earlier one is.
        if (previous && *time < *previous)
            findings.push_back({row, TimingIssue::goes_backwards});
        // Taken even after a finding, so one bad jump is reported once: 10 s, 5 s, 7 s flags only
        // the second line, as 7 is compared with 5.
        previous = time;
    }
    return findings;
}

std::optional<TimingFinding> next_timing_issue(const QStringList &lines, int row)
{
    const std::vector<TimingFinding> findings = find_timing_issues(lines);
    if (findings.empty())
        return std::nullopt;
    for (const TimingFinding &finding : findings) {
        if (finding.row > row)
            return finding;
    }
    // No finding lies after row, so the search starts over. When row itself holds the only
    // finding, that same one comes back.
    return findings.front();
}

QString timing_issues_note(const QStringList &lines)
{
    int missing = 0;
    int backwards = 0;
    std::optional<int> first_missing;
    std::optional<int> first_backwards;
    for (const TimingFinding &finding : find_timing_issues(lines)) {
        if (finding.issue == TimingIssue::missing_stamp) {
            ++missing;
            if (!first_missing)
                first_missing = finding.row;
        } else {
            ++backwards;
            if (!first_backwards)
                first_backwards = finding.row;
        }
    }
    // In both texts translate fills %n with the count and arg fills %1 with the first row, raised
    // by one because findings count from 0.
    QStringList parts;
    if (first_missing)
        parts.append(QCoreApplication::translate("TimingCheck", "タイムスタンプのない行 %n 行 (最初: %1 行目)", nullptr,
                                                 missing)
                         .arg(*first_missing + 1));
    if (first_backwards)
        parts.append(QCoreApplication::translate("TimingCheck", "前の行より早いタイムスタンプ %n 行 (最初: %1 行目)",
                                                 nullptr, backwards)
                         .arg(*first_backwards + 1));
    return parts.join(QStringLiteral(" / "));
}

QString with_timing_note(const QString &message, const QStringList &lines)
{
    const QString note = timing_issues_note(lines);
    return note.isEmpty() ? message : message + QCoreApplication::translate("TimingCheck", " (確認: %1)").arg(note);
}

} // namespace tavrinel

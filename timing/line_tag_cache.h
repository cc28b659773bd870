#pragma once

// The first tag time of each lyric line, kept for the 10 ms tick. Every
// lookup checks the cached text against the current line (a pointer test
// while the line is unchanged), so no edit of the lines can leave it stale.

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace tavrinel {

class LineTagCache
{
public:
    // The first tag time of lines[row].
    [[nodiscard]] std::optional<qint64> time_of(const QStringList &lines, qsizetype row);

    // The last line in list order whose first tag time is at or before
    // position_ms; lines without a tag are passed over.
    [[nodiscard]] std::optional<int> follow_target(const QStringList &lines, qint64 position_ms);

private:
    struct Entry {
        QString text;
        std::optional<qint64> time;
    };
    const Entry &entry(const QStringList &lines, qsizetype row);

    std::vector<Entry> entries;
};

} // namespace tavrinel

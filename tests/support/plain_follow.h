#pragma once

// The follow's line choice written out plainly, reading the first tag of
// every line: what the tests check the cached choice against, and what the
// tick benchmark times it against. Header only, so that a benchmark can use
// it without Qt Test.

#include "lyrics/time_tags.h"

#include <QStringList>

#include <optional>

namespace tavrinel::test {

// The last line in list order whose first tag time is at or before the
// position; -1 when there is none.
[[nodiscard]] inline int plain_target(const QStringList &lines, qint64 position)
{
    int target = -1;
    for (qsizetype row = 0; row < lines.size(); ++row) {
        const std::optional<qint64> t = first_tag_to_ms(lines.at(row));
        if (t && position >= *t)
            target = static_cast<int>(row);
    }
    return target;
}

} // namespace tavrinel::test

#pragma once

// Moving the time tags lines start with: one stamp by a few hundredths (a
// nudge) or to a time (a mark dragged), many stamps by one signed amount (a
// shift), and the [offset:] value turned into real times. A line's word tags
// are sung within it and move with its stamp, by as much as the stamp moved.
// Every moved tag is written in the program's own form, the rest of the line
// is kept as it is, and no time goes below 0.

#include <QString>
#include <QStringList>

#include <optional>

namespace tavrinel {

struct NudgedLine {
    QString line;
    qint64 ms = 0; // the time the new tag stands for, after rounding to centiseconds
    qint64 moved_ms = 0; // that time less the old one: less than asked at 0
};

// Moves the first tag a line starts with by delta_ms, its word tags along;
// nothing when the line does not start with a readable tag.
[[nodiscard]] std::optional<NudgedLine> nudge_leading_tag(const QString &line, qint64 delta_ms);

// The first tag a line starts with set to ms (below 0 counts as 0), its word
// tags moved along; nothing when the line does not start with a readable tag.
[[nodiscard]] std::optional<NudgedLine> retime_leading_tag(const QString &line, qint64 ms);

struct ShiftedLines {
    QStringList lines;
    int moved_lines = 0; // lines with at least one tag rewritten, word tags included
    int clamped_tags = 0; // tags whose time would have gone below 0
};

// Moves every tag of the leading run of each line from first_row on, and
// every word tag of those lines.
[[nodiscard]] ShiftedLines shift_leading_tags(const QStringList &lines, qint64 delta_ms, int first_row = 0);

// A signed whole number of milliseconds, white space around it allowed;
// nothing for any other text (empty, a fraction, letters, too large).
[[nodiscard]] std::optional<qint64> parse_whole_ms(const QString &text);

// Players read a positive offset as showing the lyrics earlier, so each time
// becomes time - offset.
[[nodiscard]] ShiftedLines apply_offset(const QStringList &lines, qint64 offset_ms);

} // namespace tavrinel

#pragma once

// Moving the time tags lines start with: one stamp by a few hundredths (a
// nudge), many stamps by one signed amount (a shift), and the [offset:] value
// turned into real times. Every moved tag is written in the [mm:ss.cc] form,
// the rest of the line is kept as it is, and no time goes below 0.

#include <QString>
#include <QStringList>

#include <optional>

namespace tavrinel {

struct NudgedLine {
    QString line;
    qint64 ms = 0; // the time the new tag stands for, after rounding to centiseconds
};

// Moves the first tag a line starts with by delta_ms; nothing when the line
// does not start with a readable tag.
[[nodiscard]] std::optional<NudgedLine> nudge_leading_tag(const QString &line, qint64 delta_ms);

struct ShiftedLines {
    QStringList lines;
    int moved_lines = 0; // lines with at least one tag rewritten
    int clamped_tags = 0; // tags whose time would have gone below 0
};

// Moves every tag of the leading run of each line from first_row on.
[[nodiscard]] ShiftedLines shift_leading_tags(const QStringList &lines, qint64 delta_ms, int first_row = 0);

// A signed whole number of milliseconds, white space around it allowed;
// nothing for any other text (empty, a fraction, letters, too large).
[[nodiscard]] std::optional<qint64> parse_whole_ms(const QString &text);

// Players read a positive offset as showing the lyrics earlier, so each time
// becomes time - offset.
[[nodiscard]] ShiftedLines apply_offset(const QStringList &lines, qint64 offset_ms);

} // namespace tavrinel

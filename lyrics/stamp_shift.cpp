/*
 * Finds the leading time tags of lyric lines, moves their times by a signed number of milliseconds
 * and writes the tags back. A nudge changes the first tag of one line; a shift rewrites the whole
 * leading run of every line from a given row on and counts the tags stopped at zero. An offset is
 * the same shift with its sign turned.
 */
#include "lyrics/stamp_shift.h"

#include "lyrics/time_tags.h"

#include <limits>

namespace tavrinel {

namespace {

// A tag read at the saturation limit must not overflow when moved.
qint64 moved_time(qint64 ms, qint64 delta_ms, bool &clamped)
{
    qint64 moved = 0;
    if (__builtin_add_overflow(ms, delta_ms, &moved))
        moved = delta_ms > 0 ? std::numeric_limits<qint64>::max() : 0;
    clamped = moved < 0;
    return clamped ? 0 : moved;
}

// The line with each of its leading tags replaced by the moved time.
QString rewrite_tags(const QString &line, const QList<LeadingTag> &tags, qint64 delta_ms, int &clamped_tags)
{
    QString result;
    result.reserve(line.size() + 4 * tags.size());
    for (const LeadingTag &tag : tags) {
        bool clamped = false;
        result += ms_to_tag(moved_time(tag.ms, delta_ms, clamped));
        clamped_tags += clamped ? 1 : 0;
    }
    const LeadingTag &last = tags.last();
    result += QStringView(line).mid(last.start + last.length);
    return result;
}

} // namespace

std::optional<NudgedLine> nudge_leading_tag(const QString &line, qint64 delta_ms)
{
    const QList<LeadingTag> tags = leading_tags(line);
    if (tags.isEmpty())
        return std::nullopt;
    bool clamped = false;
    const qint64 moved = moved_time(tags.first().ms, delta_ms, clamped);
    const QString tag = ms_to_tag(moved);
    // The time is read back from the new tag, so it agrees with what the line now says: a moved
    // time of 12344 ms is written as [00:12.34] and returned as 12340.
    return NudgedLine{tag + line.mid(tags.first().length), *first_tag_to_ms(tag)};
}

ShiftedLines shift_leading_tags(const QStringList &lines, qint64 delta_ms, int first_row)
{
    ShiftedLines shifted{lines, 0, 0};
    // A negative first_row starts at the first line, and one past the end moves nothing. Lines
    // without a tag stay in the copy, so row numbers still match the input.
    for (qsizetype row = std::max(first_row, 0); row < lines.size(); ++row) {
        const QString &line = lines.at(row);
        const QList<LeadingTag> tags = leading_tags(line);
        if (tags.isEmpty())
            continue;
        shifted.lines[row] = rewrite_tags(line, tags, delta_ms, shifted.clamped_tags);
        ++shifted.moved_lines;
    }
    return shifted;
}

std::optional<qint64> parse_whole_ms(const QString &text)
{
    const QString trimmed = text.trimmed();
    QStringView digits(trimmed);
    bool negative = false;
    if (!digits.isEmpty() && (digits.front() == u'+' || digits.front() == u'-')) {
        negative = digits.front() == u'-';
        digits = digits.mid(1);
    }
    if (digits.isEmpty())
        return std::nullopt;
    qint64 value = 0;
    // Code points rather than UTF-16 units, so decimal digits of any script count: full-width １２
    // gives 12. A second sign is no digit, so "+-5" gives nothing.
    for (const char32_t cp : digits.toUcs4()) {
        const int digit = QChar::isDigit(cp) ? QChar::digitValue(cp) : -1;
        if (digit < 0 || __builtin_mul_overflow(value, 10, &value) || __builtin_add_overflow(value, digit, &value))
            return std::nullopt;
    }
    return negative ? -value : value;
}

ShiftedLines apply_offset(const QStringList &lines, qint64 offset_ms)
{
    return shift_leading_tags(lines, -offset_ms);
}

} // namespace tavrinel

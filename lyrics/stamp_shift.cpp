/*
 * Rewrites the time tags inside lyric lines, one stamp at a time or over a run of lines, and reads
 * a signed millisecond value from text. leading_tags() and word_tags() find the tags, moved_time()
 * works out the shifted times, and the text is rebuilt around the new tags. A nudge is a retime to
 * the moved time, and an offset is a shift by its negative. No state is kept between calls.
 */
#include "lyrics/stamp_shift.h"

#include "lyrics/time_tags.h"
#include "lyrics/word_tags.h"

#include <limits>

namespace tavrinel {

namespace {

// A tag read at the saturation limit must not overflow when moved.
qint64 moved_time(qint64 ms, qint64 delta_ms, bool &clamped)
{
    // With ms at least 0 only a positive delta can overflow, and that saturates. 300 moved by -500
    // gives -200, which comes back as 0 with clamped set; landing exactly on 0 does not set it.
    qint64 moved = 0;
    if (__builtin_add_overflow(ms, delta_ms, &moved))
        moved = delta_ms > 0 ? std::numeric_limits<qint64>::max() : 0;
    clamped = moved < 0;
    return clamped ? 0 : moved;
}

// The line with each of its word tags moved by delta_ms; from the last one
// back, so the places of the earlier ones hold.
QString with_word_tags_moved(const QString &line, qint64 delta_ms, int &clamped_tags)
{
    const QList<LeadingTag> tags = word_tags(line);
    QString result = line;
    for (qsizetype i = tags.size() - 1; i >= 0; --i) {
        const LeadingTag &tag = tags.at(i);
        bool clamped = false;
        result.replace(tag.start, tag.length, ms_to_word_tag(moved_time(tag.ms, delta_ms, clamped)));
        clamped_tags += clamped ? 1 : 0;
    }
    return result;
}

// The line with each of its leading tags replaced by the moved time, and its
// word tags moved by the same amount.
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
    result += with_word_tags_moved(line.mid(last.start + last.length), delta_ms, clamped_tags);
    return result;
}

} // namespace

std::optional<NudgedLine> retime_leading_tag(const QString &line, qint64 ms)
{
    const QList<LeadingTag> tags = leading_tags(line);
    if (tags.isEmpty())
        return std::nullopt;
    const QString tag = ms_to_tag(std::max<qint64>(ms, 0));
    // Read back from the tag just written, so new_ms and the word tags' shift include the
    // rounding.
    const qint64 new_ms = *first_tag_to_ms(tag);
    // Both times are at least 0: the difference cannot overflow.
    const qint64 moved = new_ms - tags.first().ms;
    int clamped_words = 0;
    return NudgedLine{tag + with_word_tags_moved(line.mid(tags.first().length), moved, clamped_words), new_ms, moved};
}

std::optional<NudgedLine> nudge_leading_tag(const QString &line, qint64 delta_ms)
{
    const QList<LeadingTag> tags = leading_tags(line);
    if (tags.isEmpty())
        return std::nullopt;
    bool clamped = false;
    // The word tags follow the stamp's real move, not delta_ms: a stamp at 300 nudged by -500
    // lands on 0, and they move by -300.
    return retime_leading_tag(line, moved_time(tags.first().ms, delta_ms, clamped));
}

ShiftedLines shift_leading_tags(const QStringList &lines, qint64 delta_ms, int first_row)
{
    ShiftedLines shifted{lines, 0, 0};
    for (qsizetype row = std::max(first_row, 0); row < lines.size(); ++row) {
        const QString &line = lines.at(row);
        const QList<LeadingTag> tags = leading_tags(line);
        if (tags.isEmpty() && word_tags(line).isEmpty())
            continue;
        // Here each tag moves by the full delta_ms and is clamped by itself, so several tags near
        // 0 can all end at 0.
        shifted.lines[row] = tags.isEmpty() ? with_word_tags_moved(line, delta_ms, shifted.clamped_tags)
                                            : rewrite_tags(line, tags, delta_ms, shifted.clamped_tags);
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
    // Whole code points, so decimal digits outside the basic plane count too; a second sign is no
    // digit and fails here.
    for (const char32_t cp : digits.toUcs4()) {
        const int digit = QChar::isDigit(cp) ? QChar::digitValue(cp) : -1;
        if (digit < 0 || __builtin_mul_overflow(value, 10, &value) || __builtin_add_overflow(value, digit, &value))
            return std::nullopt;
    }
    // The magnitude was built as a positive number, so negating it cannot overflow; the smallest
    // qint64 is refused as too large.
    return negative ? -value : value;
}

ShiftedLines apply_offset(const QStringList &lines, qint64 offset_ms)
{
    // An offset of 500 turns 12000 into 11500. The smallest qint64 has no negative and must not be
    // passed; parse_whole_ms() does not return it.
    return shift_leading_tags(lines, -offset_ms);
}

} // namespace tavrinel

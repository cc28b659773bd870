#include "lyrics/time_tags.h"

#include "lyrics/text_rules.h"

#include <QStringView>

#include <iterator>
#include <limits>

namespace tavrinel {

using namespace Qt::StringLiterals;

// With the Unicode-properties option \d matches every code point of general
// category Nd, including the supplementary-plane digits (surrogate pairs).
const QRegularExpression TIME_TAG_RE(u"\\[(\\d+):(\\d{2})[.:](\\d{2,3})\\]"_s,
                                     QRegularExpression::UseUnicodePropertiesOption);

namespace {

constexpr qint64 MAX_MS = std::numeric_limits<qint64>::max();

// Floor division and the non-negative remainder for a positive divisor.
constexpr qint64 floor_div(qint64 a, qint64 b)
{
    qint64 q = a / b;
    if ((a % b) != 0 && a < 0)
        --q;
    return q;
}

constexpr qint64 floor_mod(qint64 a, qint64 b)
{
    const qint64 r = a % b;
    return r < 0 ? r + b : r;
}

// The decimal value of a run of Unicode decimal digits, saturating at MAX_MS.
qint64 digits_value(QStringView digits)
{
    qint64 value = 0;
    for (const char32_t cp : digits.toUcs4()) {
        const int d = QChar::digitValue(cp);
        const qint64 digit = d < 0 ? 0 : d;
        if (value > (MAX_MS - digit) / 10)
            return MAX_MS;
        value = value * 10 + digit;
    }
    return value;
}

qint64 sat_mul(qint64 a, qint64 b)
{
    qint64 r = 0;
    if (__builtin_mul_overflow(a, b, &r))
        return MAX_MS;
    return r;
}

qint64 sat_add(qint64 a, qint64 b)
{
    qint64 r = 0;
    if (__builtin_add_overflow(a, b, &r))
        return MAX_MS;
    return r;
}

// PCRE refuses text with an unpaired surrogate (which a clipboard can carry)
// and would then find no tag anywhere in the line. Matching such units as
// U+FFFD keeps every position and every tag.
QString matchable(const QString &line)
{
    QString copy;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (c.isHighSurrogate() && i + 1 < line.size() && line.at(i + 1).isLowSurrogate()) {
            ++i;
        } else if (c.isSurrogate()) {
            if (copy.isNull())
                copy = line;
            copy[i] = QChar::ReplacementCharacter;
        }
    }
    return copy.isNull() ? line : copy;
}

// The time a match of TIME_TAG_RE stands for.
qint64 match_to_ms(const QRegularExpressionMatch &m)
{
    const qint64 minutes = digits_value(m.capturedView(1));
    const qint64 seconds = digits_value(m.capturedView(2));
    const QStringView frac_text = m.capturedView(3);
    qint64 frac = digits_value(frac_text);
    // Two digits are centiseconds, three are milliseconds (counted in code points).
    if (frac_text.toUcs4().size() == 2)
        frac *= 10;
    const qint64 total_seconds = sat_add(sat_mul(minutes, 60), seconds);
    return sat_add(sat_mul(total_seconds, 1000), frac);
}

// Reads a run of decimal digits (code points of category Nd, a surrogate pair
// being one) from pos; returns how many code points it holds and moves pos
// past them, adding their value to value (saturating at MAX_MS).
qsizetype read_digits(const QString &line, qsizetype &pos, qint64 &value)
{
    qsizetype count = 0;
    while (pos < line.size()) {
        char32_t cp = line.at(pos).unicode();
        qsizetype width = 1;
        if (QChar::isHighSurrogate(cp) && pos + 1 < line.size() && line.at(pos + 1).isLowSurrogate()) {
            cp = QChar::surrogateToUcs4(line.at(pos), line.at(pos + 1));
            width = 2;
        }
        qint64 digit = 0;
        if (cp >= u'0' && cp <= u'9')
            digit = cp - u'0'; // the common case, without a look-up in the character tables
        else if (cp >= 0x80 && QChar::isDigit(cp))
            digit = QChar::digitValue(cp);
        else
            break;
        value = value > (MAX_MS - digit) / 10 ? MAX_MS : value * 10 + digit;
        pos += width;
        ++count;
    }
    return count;
}

// The tag that stands exactly at start, read as TIME_TAG_RE reads one (with
// the given brackets). Read by hand: the list measures every row by its
// leading tags and a shift reads every line, and the pattern is simple enough
// to follow exactly (the tests hold the two readings together).
std::optional<LeadingTag> tag_at(const QString &line, qsizetype start, QChar open = u'[', QChar close = u']')
{
    qsizetype pos = start;
    const auto take = [&](auto accept) {
        if (pos >= line.size() || !accept(line.at(pos)))
            return false;
        ++pos;
        return true;
    };
    qint64 minutes = 0;
    qint64 seconds = 0;
    qint64 frac = 0;
    if (!take([open](QChar c) { return c == open; }) || read_digits(line, pos, minutes) < 1
        || !take([](QChar c) { return c == u':'; }) || read_digits(line, pos, seconds) != 2
        || !take([](QChar c) { return c == u'.' || c == u':'; }))
        return std::nullopt;
    const qsizetype frac_digits = read_digits(line, pos, frac);
    if (frac_digits < 2 || frac_digits > 3 || !take([close](QChar c) { return c == close; }))
        return std::nullopt;
    // Two digits are centiseconds, three are milliseconds.
    if (frac_digits == 2)
        frac *= 10;
    const qint64 total_seconds = sat_add(sat_mul(minutes, 60), seconds);
    return LeadingTag{start, pos - start, sat_add(sat_mul(total_seconds, 1000), frac)};
}

// mm:ss.cc, in brackets when as_tag.
QString time_text(qint64 ms, bool as_tag)
{
    const qint64 q = floor_div(ms, 10);
    const qint64 r = floor_mod(ms, 10);
    qint64 cs = q;
    if (r > 5 || (r == 5 && (q % 2) != 0))
        cs = q + 1;

    const qint64 minutes = floor_div(cs, 6000);
    const qint64 seconds = floor_mod(cs, 6000) / 100;
    const qint64 centis = floor_mod(cs, 100);

    // Written into one buffer from the right: a shift formats every stamp of
    // a long document, and piecing strings together costs several allocations.
    char16_t buffer[32];
    char16_t *const end = buffer + std::size(buffer);
    char16_t *p = end;
    if (as_tag)
        *--p = u']';
    const auto put_two = [&p](qint64 v) {
        *--p = static_cast<char16_t>(u'0' + v % 10);
        *--p = static_cast<char16_t>(u'0' + v / 10);
    };
    put_two(centis);
    *--p = u'.';
    put_two(seconds);
    *--p = u':';
    qint64 left = minutes < 0 ? -minutes : minutes; // |minutes| is far below the qint64 limit
    int written = 0;
    do {
        *--p = static_cast<char16_t>(u'0' + left % 10);
        left /= 10;
        ++written;
    } while (left > 0);
    if (minutes < 0)
        *--p = u'-';
    else if (written < 2)
        *--p = u'0';
    if (as_tag)
        *--p = u'[';
    return QString(reinterpret_cast<const QChar *>(p), end - p);
}

} // namespace

QString format_time(qint64 ms)
{
    return time_text(ms, false);
}

QString ms_to_tag(qint64 ms)
{
    return time_text(ms, true);
}
std::optional<qint64> first_tag_to_ms(const QString &line)
{
    const QRegularExpressionMatch m = TIME_TAG_RE.match(matchable(line));
    if (!m.hasMatch())
        return std::nullopt;
    return match_to_ms(m);
}

std::optional<LeadingTag> time_tag_at(const QString &line, qsizetype start, QChar open, QChar close)
{
    return tag_at(line, start, open, close);
}

qsizetype leading_tags_length(const QString &line)
{
    qsizetype pos = 0;
    while (const std::optional<LeadingTag> tag = tag_at(line, pos))
        pos += tag->length;
    return pos;
}

QList<LeadingTag> leading_tags(const QString &line)
{
    QList<LeadingTag> tags;
    qsizetype pos = 0;
    while (const std::optional<LeadingTag> tag = tag_at(line, pos)) {
        tags.append(*tag);
        pos += tag->length;
    }
    return tags;
}

QString remove_leading_tags(const QString &line, bool trim_leading, bool trim_trailing)
{
    const qsizetype pos = leading_tags_length(line);
    QString result = pos == 0 ? line : line.mid(pos);
    if (trim_leading)
        result = trim_leading_white_space(result);
    if (trim_trailing)
        result = trim_trailing_white_space(result);
    return result;
}

} // namespace tavrinel

#include "lyrics/time_tags.h"

#include "lyrics/text_rules.h"

#include <QStringView>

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

QString two_digits(qint64 v)
{
    return QString::number(v).rightJustified(2, u'0');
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

} // namespace

QString format_time(qint64 ms)
{
    const qint64 q = floor_div(ms, 10);
    const qint64 r = floor_mod(ms, 10);
    qint64 cs = q;
    if (r > 5 || (r == 5 && (q % 2) != 0))
        cs = q + 1;

    const qint64 minutes = floor_div(cs, 6000);
    const qint64 seconds = floor_mod(cs, 6000) / 100;
    const qint64 centis = floor_mod(cs, 100);

    QString min_text;
    if (minutes < 0)
        min_text = u'-' + QString::number(-minutes); // |minutes| is far below the qint64 limit
    else
        min_text = QString::number(minutes).rightJustified(2, u'0');
    return min_text + u':' + two_digits(seconds) + u'.' + two_digits(centis);
}

QString ms_to_tag(qint64 ms)
{
    return u'[' + format_time(ms) + u']';
}

std::optional<qint64> first_tag_to_ms(const QString &line)
{
    const QRegularExpressionMatch m = TIME_TAG_RE.match(matchable(line));
    if (!m.hasMatch())
        return std::nullopt;
    return match_to_ms(m);
}

qsizetype leading_tags_length(const QString &line)
{
    if (!line.startsWith(u'['))
        return 0;
    const QString subject = matchable(line);
    qsizetype pos = 0;
    for (;;) {
        const QRegularExpressionMatch m =
            TIME_TAG_RE.match(subject, pos, QRegularExpression::NormalMatch,
                              QRegularExpression::AnchorAtOffsetMatchOption);
        if (!m.hasMatch() || m.capturedStart() != pos)
            break;
        pos = m.capturedEnd();
    }
    return pos;
}

QList<LeadingTag> leading_tags(const QString &line)
{
    QList<LeadingTag> tags;
    if (!line.startsWith(u'['))
        return tags;
    const QString subject = matchable(line);
    qsizetype pos = 0;
    for (;;) {
        const QRegularExpressionMatch m =
            TIME_TAG_RE.match(subject, pos, QRegularExpression::NormalMatch,
                              QRegularExpression::AnchorAtOffsetMatchOption);
        if (!m.hasMatch() || m.capturedStart() != pos)
            break;
        tags.append({pos, m.capturedLength(), match_to_ms(m)});
        pos = m.capturedEnd();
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

/*
 * Two fixed character tables, one for white space and a smaller one for line breaks, drive the
 * trims, the blank test and the line splitter. Every break is also white space, so trimming
 * removes breaks at the ends of a text, while splitting leaves other white space in its lines.
 */
#include "lyrics/text_rules.h"

namespace tavrinel {

bool is_white_space(char32_t c)
{
    switch (c) {
    case 0x0009: case 0x000A: case 0x000B: case 0x000C: case 0x000D:
    case 0x001C: case 0x001D: case 0x001E: case 0x001F:
    case 0x0020:
    case 0x0085:
    case 0x00A0:
    case 0x1680:
    case 0x2000: case 0x2001: case 0x2002: case 0x2003: case 0x2004: case 0x2005:
    case 0x2006: case 0x2007: case 0x2008: case 0x2009: case 0x200A:
    case 0x2028: case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
        return true;
    default:
        return false;
    }
}

// Every white-space character lies in the Basic Multilingual Plane, so a
// UTF-16 code unit that is a surrogate is never white space.

QString trim_leading_white_space(const QString &text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && is_white_space(text.at(i).unicode()))
        ++i;
    // An untouched text is returned as it is, sharing its data instead of copying it.
    return i == 0 ? text : text.mid(i);
}

QString trim_trailing_white_space(const QString &text)
{
    qsizetype n = text.size();
    while (n > 0 && is_white_space(text.at(n - 1).unicode()))
        --n;
    return n == text.size() ? text : text.left(n);
}

bool is_blank(const QString &text)
{
    for (const QChar ch : text) {
        if (!is_white_space(ch.unicode()))
            return false;
    }
    return true;
}

namespace {

bool is_line_break(char16_t c)
{
    switch (c) {
    case 0x000A: case 0x000B: case 0x000C: case 0x000D:
    // U+001F is left out here: it is white space but ends no line.
    case 0x001C: case 0x001D: case 0x001E:
    case 0x0085:
    case 0x2028: case 0x2029:
        return true;
    default:
        return false;
    }
}

} // namespace

QStringList split_lines(const QString &text)
{
    QStringList lines;
    const qsizetype n = text.size();
    const QChar *data = text.constData();
    qsizetype start = 0;
    qsizetype i = 0;
    while (i < n) {
        const char16_t c = data[i].unicode();
        if (!is_line_break(c)) {
            ++i;
            continue;
        }
        // Adjacent breaks give an empty line: "a\n\nb" becomes "a", "", "b".
        lines.append(text.mid(start, i - start));
        // CR LF is consumed as one break; otherwise "a\r\nb" would gain an empty line.
        if (c == u'\r' && i + 1 < n && data[i + 1].unicode() == u'\n')
            i += 2;
        else
            i += 1;
        start = i;
    }
    // After a final break start equals n, so nothing is appended.
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}

} // namespace tavrinel

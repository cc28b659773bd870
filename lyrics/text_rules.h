#pragma once

// The program's one notion of white space and of line breaks. QChar::isSpace
// and QString::split disagree with both (U+001C..U+001F, U+200B, U+FEFF), so
// every trim and every split goes through here.

#include <QString>
#include <QStringList>

namespace tavrinel {

[[nodiscard]] bool is_white_space(char32_t c);
[[nodiscard]] QString trim_leading_white_space(const QString &text);
[[nodiscard]] QString trim_trailing_white_space(const QString &text);
// True for the empty text and for text made of white space only.
[[nodiscard]] bool is_blank(const QString &text);

// Splits at CR LF, CR, LF, U+000B, U+000C, U+001C..U+001E, U+0085, U+2028 and
// U+2029. A final break adds no empty line; the empty text has no lines.
[[nodiscard]] QStringList split_lines(const QString &text);

} // namespace tavrinel

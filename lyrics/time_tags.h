#pragma once

// The [mm:ss.cc] time tag: writing it, reading the first one of a line, and
// removing the run of tags a line starts with.

#include <QList>
#include <QRegularExpression>
#include <QString>

#include <optional>

namespace tavrinel {

// "[", minutes, ":", two-digit seconds, "." or ":", a two- or three-digit
// fraction, "]". Any Unicode decimal digit counts as a digit.
extern const QRegularExpression TIME_TAG_RE;

// Centiseconds are rounded half to even; minutes have no upper limit.
[[nodiscard]] QString ms_to_tag(qint64 ms);
[[nodiscard]] QString format_time(qint64 ms);

// The time of the leftmost readable tag, or nothing. A minute count too large
// for the result saturates at the largest representable time.
[[nodiscard]] std::optional<qint64> first_tag_to_ms(const QString &line);

// The length of the run of tags that follow each other from the very first
// character; 0 when the line does not start with a readable tag.
[[nodiscard]] qsizetype leading_tags_length(const QString &line);

// One tag of the run a line starts with: where it stands and its time.
struct LeadingTag {
    qsizetype start = 0;
    qsizetype length = 0;
    qint64 ms = 0;
};

// Each tag of the run that leading_tags_length measures, in order.
[[nodiscard]] QList<LeadingTag> leading_tags(const QString &line);

// The tag that stands exactly at start, with the digits a line tag may have
// but between the given brackets (a word tag is "<mm:ss.cc>").
[[nodiscard]] std::optional<LeadingTag> time_tag_at(const QString &line, qsizetype start, QChar open, QChar close);

// Removes the tags that follow each other from the very first character, then
// the white space the two flags ask for.
[[nodiscard]] QString remove_leading_tags(const QString &line, bool trim_leading, bool trim_trailing);

} // namespace tavrinel

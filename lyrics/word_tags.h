#pragma once

// Word tags of enhanced LRC: "[00:12.00]<00:12.00>夜明けの <00:12.84>歌が<00:14.90>".
// A line keeps its leading line tags; a "<mm:ss.cc>" tag before a word gives
// the time that word is sung, and a last tag with nothing after it ends the
// last word. The tags are part of the line text: these functions read them,
// write one back and remove them, leaving every other character alone.

#include "lyrics/time_tags.h"

#include <QList>
#include <QString>

#include <optional>

namespace tavrinel {

// One word of a line: its tag (if any) and the text up to the next tag.
struct TaggedWord {
    std::optional<qint64> ms;  // none for text before the first word tag
    qsizetype tag_start = 0;   // where the tag stands, or the text when there is none
    qsizetype tag_length = 0;  // 0 when the word has no tag
    qsizetype text_start = 0;
    qsizetype text_length = 0; // 0 for a tag followed at once by another tag
};

struct WordTaggedLine {
    QList<LeadingTag> line_tags;      // the run of "[..]" tags the line starts with
    QList<TaggedWord> words;          // in order; empty when the line has no text after its tags
    std::optional<LeadingTag> end_tag; // the last word tag when only white space follows it
};

// "<mm:ss.cc>", centiseconds rounded as in the line tag.
[[nodiscard]] QString ms_to_word_tag(qint64 ms);

[[nodiscard]] WordTaggedLine parse_word_tags(const QString &line);

// Every readable word tag after the line's leading tags, its end tag
// included, in order.
[[nodiscard]] QList<LeadingTag> word_tags(const QString &line);

// The line with word `word` timed at ms: its tag rewritten in the program's
// own form, or a tag put before its text when it has none; a negative time
// is written as 0. Every other character stays; an index out of range, or
// white space alone at the end of a line (where a tag would end the line),
// leaves the line as it is.
[[nodiscard]] QString with_word_time(const QString &line, qsizetype word, qint64 ms);

// The line without any readable word tag (the end tag included), and
// without one that taking them out would form.
[[nodiscard]] QString remove_word_tags(const QString &line);

// The line as line-level LRC: without its word tags, and with its first
// word's time as the line tag when it had none, so that a player that knows
// line tags only still shows it at the right time.
[[nodiscard]] QString line_level_lrc(const QString &line);

// The words of a line as the plain-text export writes them: without its
// leading tags and its word tags, then trimmed as the two flags ask. A line
// tag that only follows a word tag is text and stays.
[[nodiscard]] QString line_text_without_tags(const QString &line, bool trim_leading, bool trim_trailing);

} // namespace tavrinel

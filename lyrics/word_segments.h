#pragma once

// Word stamping splits a line into segments and times them one Return at a
// time. How a line splits:
//   - A line without word tags splits at '|' when it holds any (the person's
//     own split points, and nowhere else); otherwise at white space when
//     there is white space between its words; otherwise (Japanese and other
//     text written without spaces) where ICU's word break iterator finds
//     words. White space and punctuation join the segment before them; a
//     leading one joins the first segment.
//   - A line with word tags splits at its tags; text not yet timed splits at
//     '|' only. The first word stamp writes the remaining split points of an
//     untimed line as '|', so the plan stays as it was when stamping began
//     (and shows in the line) however the text would split afresh.
// A '|' is removed when the segment after it is stamped: its tag takes the
// '|''s place. Offsets are UTF-16 positions in the line.

#include "lyrics/word_tags.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace tavrinel {

struct WordSegment {
    qsizetype start = 0;       // the first character of its text
    qsizetype length = 0;      // its text, to the next segment's mark
    std::optional<qint64> ms;  // its word tag's time; none while unstamped
    qsizetype mark_start = 0;  // its word tag or the run of '|' before it; start when none
    qsizetype mark_length = 0; // 0 when nothing stands before its text
};

struct LineSegments {
    QList<WordSegment> segments;       // in order
    std::optional<LeadingTag> end_tag; // the tag after the last word, once the line is ended
};

// Where untimed text without '|' splits: the start and length of each piece
// within text, leading and trailing white space left out.
struct TextPiece {
    qsizetype start = 0;
    qsizetype length = 0;
};
enum class WordSplit { words, chars, phrases };

// The stored names of the choices ("words", "chars", "phrases"); nothing for any other text.
[[nodiscard]] std::optional<WordSplit> word_split_from_name(QStringView name);
[[nodiscard]] QString word_split_name(WordSplit split);

// The words that phrases join to the word before them: Japanese particles
// and auxiliaries as ICU's word break iterator cuts them out.
[[nodiscard]] const QStringList &phrase_joined_words();

[[nodiscard]] QList<TextPiece> split_words(QStringView text, WordSplit split = WordSplit::words);

// split: how untimed text without '|' splits.
[[nodiscard]] LineSegments segment_line(const QString &line, WordSplit split = WordSplit::words);

enum class WordStampKind { word, end };

struct WordStamp {
    QString line;
    WordStampKind kind = WordStampKind::word;
    int segment = 0; // the segment stamped, or the last one when ended
};

// The next step of stamping a line's words at ms (a negative time counts as
// 0), or nothing when the line has no text to stamp:
//   - the first unstamped segment after the last stamped one gets its tag;
//     a line without a line tag gets its first stamped word's time as one;
//   - with no segment left, the end tag goes after the last word's text;
//   - an ended line starts again: its word tags become '|' (its first one
//     goes) and its first word is stamped; a line tag that held the first
//     word's time takes the new one.
[[nodiscard]] std::optional<WordStamp> stamp_next_word(const QString &line, qint64 ms,
                                                       WordSplit split = WordSplit::words);

// Ends a line whose words are partly stamped at ms: the end tag goes after
// the line's text, and the words not yet stamped join the last stamped one
// (their '|' removed), and a line without a line tag gets one as when
// stamping. Nothing when no word is stamped or the line is ended.
[[nodiscard]] std::optional<QString> end_words_early(const QString &line, qint64 ms);

struct NudgedWord {
    QString line;
    qint64 ms = 0;
    qint64 moved_ms = 0; // the new time less the old one: what a bound left of the step
};
// The last stamped word's tag moved by delta_ms, never before 0; nothing when
// the line has no stamped word.
[[nodiscard]] std::optional<NudgedWord> nudge_last_word(const QString &line, qint64 delta_ms);

// The places of the planned split points that the line does not hold yet:
// where a '|' would go before each segment but the first that has no mark.
[[nodiscard]] QList<qsizetype> planned_marks(const LineSegments &parts);

// Fixing words. Each gives the new line, or nothing when it would change
// nothing. On a line whose split is only planned, the plan is written down
// first as '|', so a split or a join changes the plan the person sees and
// nothing else.
//
// A new split point at pos, a UTF-16 position strictly inside a segment's
// text (never inside a tag, never beside a mark); the new word after it is
// not yet timed.
[[nodiscard]] std::optional<QString> split_word_at(const QString &line, qsizetype pos, WordSplit split);
// Segment `word` joined with the one after it: the mark between them goes,
// so the joined word keeps the earlier word's time. A line that would be
// left without marks gets a '|' before its first word, so it is not planned
// afresh.
[[nodiscard]] std::optional<QString> join_with_next_word(const QString &line, int word, WordSplit split);
// The stamped segment `word` moved by delta_ms, never before 0 and never
// past the stamped words beside it (or the end tag); a line tag that held
// the first word's time moves with it. Nothing when the word is not stamped
// or cannot move.
[[nodiscard]] std::optional<NudgedWord> nudge_word(const QString &line, int word, qint64 delta_ms);
// The stamped segment `word` retimed to ms, within the same bounds as a nudge.
[[nodiscard]] std::optional<NudgedWord> retime_word(const QString &line, int word, qint64 ms);

} // namespace tavrinel

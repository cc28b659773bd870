/*
 * Keeps the on/off state and the chosen word, and derives from a line's segments what the views
 * show. The choice belongs to one row, so follow_selection has to run before view whenever the row
 * or its words may have changed; choose does this itself.
 */
#include "timing/word_mode.h"

#include "lyrics/text_rules.h"

#include <algorithm>

namespace tavrinel {

namespace {

// The box of a word that nothing follows in time.
constexpr qint64 WORD_BOX_MIN_MS = 300;

} // namespace

void WordMode::follow_selection(int row, qsizetype words)
{
    if (row != m_chosen_row) {
        m_chosen_row = row;
        m_chosen_word = -1;
    }
    // A choice of 4 in a line now of three words becomes 2; with no words it becomes -1, which
    // means no choice.
    m_chosen_word = std::min(m_chosen_word, static_cast<int>(words) - 1);
}

bool WordMode::choose(int row, qsizetype words, int step)
{
    if (words == 0)
        return false;
    follow_selection(row, words);
    const int last = static_cast<int>(words) - 1;
    m_chosen_word = m_chosen_word < 0 ? (step > 0 ? 0 : last) : std::clamp(m_chosen_word + step, 0, last);
    return true;
}

bool WordMode::clear_choice()
{
    const bool had = m_chosen_word >= 0;
    m_chosen_word = -1;
    return had;
}

WordMode::LineView WordMode::view(const QString &line, const LineSegments &parts) const
{
    LineView shown;
    shown.words = parts.segments.size();
    shown.stamped = std::count_if(parts.segments.cbegin(), parts.segments.cend(),
                                  [](const WordSegment &segment) { return segment.ms.has_value(); });
    shown.count_shown = m_on && shown.words > 0;
    if (shown.count_shown)
        shown.plan = planned_marks(parts);
    // A choice outside this line yields no boxes, but the counts and the plan are already filled
    // in.
    if (m_chosen_word < 0 || m_chosen_word >= shown.words)
        return shown;
    const WordSegment &word = parts.segments.at(m_chosen_word);
    shown.text_box = std::pair(word.start, trim_trailing_white_space(line.mid(word.start, word.length)).size());
    if (word.ms) {
        qint64 until = *word.ms + WORD_BOX_MIN_MS;
        // The box ends at the first later word with a stamp, skipping those without. The end tag
        // counts only if the loop gets past the last word without finding one.
        for (qsizetype i = m_chosen_word + 1; i < parts.segments.size(); ++i) {
            if (parts.segments.at(i).ms) {
                until = *parts.segments.at(i).ms;
                break;
            }
            if (i + 1 == parts.segments.size() && parts.end_tag)
                until = parts.end_tag->ms;
        }
        // The loop above doesn't run for the last word, so its end tag is looked up here.
        if (m_chosen_word + 1 == parts.segments.size() && parts.end_tag)
            until = parts.end_tag->ms;
        // A following time earlier than the word's own must not turn the box around: 5000 followed
        // by 4800 gives 5000 to 5000.
        shown.time_box = std::pair(*word.ms, std::max(until, *word.ms));
    }
    return shown;
}

} // namespace tavrinel

#pragma once

// Word mode: Return stamps the selected line one word at a time. This holds
// whether it is on and which word of the selected line Alt+arrows chose, and
// works out what the list, the detail view and the status bar show of that
// line; the window hands it the selected line and shows what it gives back.

#include "lyrics/word_segments.h"

#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>
#include <utility>

namespace tavrinel {

class WordMode
{
public:
    // What word mode shows of the selected line.
    struct LineView {
        // The planned split points the list draws faint; empty while off or for a line without words.
        QList<qsizetype> plan;
        // The chosen word's text in the line (start, length), its trailing white space left out.
        std::optional<std::pair<qsizetype, qsizetype>> text_box;
        // The chosen word in time: from its stamp to the line's next time.
        std::optional<std::pair<qint64, qint64>> time_box;
        qsizetype stamped = 0;     // words with a stamp
        qsizetype words = 0;       // words the line splits into
        bool count_shown = false;  // on, and the line has words
    };

    [[nodiscard]] bool is_on() const { return m_on; }
    void toggle() { m_on = !m_on; }

    // The word chosen on the selected line; -1 for none.
    [[nodiscard]] int chosen_word() const { return m_chosen_word; }

    // The selection is now row, which splits into words: another row drops the
    // choice, and a line that lost words keeps it within those left.
    void follow_selection(int row, qsizetype words);
    // Alt+arrows on row: from no choice the first word (step > 0) or the last,
    // else step words on, held within the line. False for a line without words.
    bool choose(int row, qsizetype words, int step);
    // Esc: no word chosen any more; false when none was.
    bool clear_choice();

    // line (its text) and parts (its words) are the selected line's.
    [[nodiscard]] LineView view(const QString &line, const LineSegments &parts) const;

private:
    bool m_on = false;
    int m_chosen_row = -1;
    int m_chosen_word = -1;
};

} // namespace tavrinel

#pragma once

// What the lyrics list shows of the words beyond their text: it puts the row
// delegate on the list, lights the words of the line being sung that have
// begun, and shows word tags faint or hides them. Only the rows whose
// lighting changes are drawn again, so a tick costs a look-up at most.

#include "timing/sung_words.h"

#include <QtGlobal>

#include <optional>

class QListView;

namespace tavrinel {

class LineListDelegate;
class LyricsDocument;

class LyricsListWords
{
public:
    // The delegate becomes the list's and a child of it.
    LyricsListWords(QListView *list, const LyricsDocument &document);

    [[nodiscard]] LineListDelegate *delegate() const { return m_delegate; }

    // Lights the words of row that have begun at position_ms; nothing lit without a row.
    void show_sung_words(std::optional<int> row, qint64 position_ms);
    // Hidden tags take no room, so the rows are measured again when it changes.
    void show_word_tags_hidden(bool hidden);

private:
    QListView *m_list = nullptr;
    const LyricsDocument &m_document;
    LineListDelegate *m_delegate = nullptr;
    // The words lit in the list: which row, and how many of its words.
    SungWords m_lit;
};

} // namespace tavrinel

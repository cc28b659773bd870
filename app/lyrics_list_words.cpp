/*
 * Passes word lighting and tag visibility to the row delegate as plain state, then tells the list
 * what to redraw, since no model signal announces either.
 */
#include "app/lyrics_list_words.h"

#include "app/line_list_delegate.h"
#include "lyrics/lyrics_document.h"

#include <QListView>

namespace tavrinel {

LyricsListWords::LyricsListWords(QListView *list, const LyricsDocument &document)
    : m_list(list)
    , m_document(document)
    , m_delegate(new LineListDelegate(list))
{
    m_list->setItemDelegate(m_delegate);
}

void LyricsListWords::show_sung_words(std::optional<int> row, qint64 position_ms)
{
    const SungWords now = sung_words_at(m_document, row, position_ms);
    if (now == m_lit)
        return;
    const int before = m_lit.row;
    m_lit = now;
    m_delegate->set_sung_words(now.row, now.sung);
    // Going from row 4 to 5 repaints both, 4 to lose its colour; a negative row means none.
    for (const int changed : {before, now.row}) {
        if (changed >= 0)
            m_list->update(m_document.index(changed));
    }
}

void LyricsListWords::show_word_tags_hidden(bool hidden)
{
    if (hidden == m_delegate->word_tags_hidden())
        return;
    m_delegate->set_word_tags_hidden(hidden);
    // The flag must be set first, because this layout asks the delegate for sizes.
    m_list->doItemsLayout();
    m_list->viewport()->update();
}

} // namespace tavrinel

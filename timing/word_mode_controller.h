#pragma once

// Word mode in the window: WordMode's state and rules shown in the list (the
// planned splits and the chosen word's box), in the detail view (the chosen
// word in time) and in the status bar (ON or OFF, and the word count), and
// the commands that choose, split and join the selected line's words. The
// window hands it the selected row and shows the messages it gives.

#include "timing/word_mode.h"

#include <QObject>
#include <QString>

class QLabel;
class QLineEdit;
class QListView;
class QStatusBar;

namespace tavrinel {

class DetailWaveformWidget;
class LineListDelegate;
class LyricsDocument;

class WordModeController : public QObject
{
    Q_OBJECT

public:
    // edit_line: the field that edits the selected line, whose cursor says
    // where a word is split or joined.
    WordModeController(LyricsDocument &document, QListView *list, LineListDelegate *delegate,
                       DetailWaveformWidget *detail_view, QLineEdit *edit_line, QObject *parent = nullptr);

    [[nodiscard]] const WordMode &state() const { return m_state; }

    // The word mode and word count labels, at the right of the bar.
    void add_labels_to(QStatusBar *bar);

    // On becomes off and off on; the labels and the selected row show it.
    void toggle(int selected_row);
    // What word mode shows of the selected row: its planned split, the
    // chosen word's boxes and the word count.
    void show_line(int selected_row);
    // The labels and the selected row, after the mode.
    void show_mode(int selected_row);

    // Alt+arrows: the previous (step < 0) or next word of the selected row,
    // which the nudge keys then move; a box shows it.
    void select_word(int selected_row, int step);
    // Esc: the word chosen with Alt+arrows is chosen no more.
    void clear_chosen_word(int selected_row);
    // The edit field's commands: a new split point at its cursor, and the
    // word at its cursor joined with the next.
    void split_word_at_cursor(int selected_row);
    void join_word_at_cursor(int selected_row);

signals:
    // A message for the status bar, shown for the usual time.
    void status_message(const QString &text);

private:
    LyricsDocument &m_document;
    QListView *m_list = nullptr;
    LineListDelegate *m_delegate = nullptr;
    DetailWaveformWidget *m_detail_view = nullptr;
    QLineEdit *m_edit_line = nullptr;
    WordMode m_state;
    QLabel *m_mode_label = nullptr;
    // "ワード 0 / 8": the selected line's stamped and planned words in word mode.
    QLabel *m_count_label = nullptr;
};

} // namespace tavrinel

/*
 * Connects the word mode state to the document, the list's delegate, the detail view, the edit
 * field and the status bar labels. The actions change either the state or the document and report
 * through status_message, while show_line is the one place that computes the shown plan, boxes and
 * count and hands them to the views. The caller passes the selected row to each action. Splitting
 * and joining work from the cursor in the edit field, so they first require its text to match the
 * document's line.
 */
#include "timing/word_mode_controller.h"

#include "app/line_list_delegate.h"
#include "lyrics/lyrics_document.h"
#include "lyrics/word_segments.h"
#include "waveform/detail_waveform_widget.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QStatusBar>

#include <algorithm>

namespace tavrinel {

namespace {


// The position in after that follows the same count of characters other than
// '|' as pos does in before, past any '|' there: the cursor's place once
// '|' have been written into the line.
qsizetype same_place(const QString &before, qsizetype pos, const QString &after)
{
    // Splitting "abcd" at 2 into "ab|cd" keeps two characters; the first loop stops at 2 and the
    // second steps over the mark, so the cursor lands at 3, before "c".
    const qsizetype kept = pos - before.left(pos).count(u'|');
    qsizetype seen = 0;
    qsizetype i = 0;
    for (; i < after.size() && seen < kept; ++i) {
        if (after.at(i) != u'|')
            ++seen;
    }
    while (i < after.size() && after.at(i) == u'|')
        ++i;
    return i;
}

// Why the words of row cannot be split or joined from the edit field now;
// empty when they can. The field's text must be the line's, applied.
QString word_edit_refusal(const LyricsDocument &document, int row, const QString &field_text)
{
    // Tested first, because the line look-up below needs a row that exists.
    if (row < 0)
        return QCoreApplication::translate("tavrinel::MainWindow", "行が選択されていません");
    // The cursor position is later used as an index into the document's line, which holds only
    // while both texts are the same.
    if (field_text != document.lines().at(row))
        return QCoreApplication::translate("tavrinel::MainWindow", "編集欄の変更を先に反映してください");
    return {};
}

} // namespace

// The labels are made without a parent; add_labels_to puts them into the status bar, which then
// becomes their parent.
WordModeController::WordModeController(LyricsDocument &document, QListView *list, LineListDelegate *delegate,
                                       DetailWaveformWidget *detail_view, QLineEdit *edit_line, QObject *parent)
    : QObject(parent)
    , m_document(document)
    , m_list(list)
    , m_delegate(delegate)
    , m_detail_view(detail_view)
    , m_edit_line(edit_line)
    , m_mode_label(new QLabel)
    , m_count_label(new QLabel)
{
    m_mode_label->setObjectName(QStringLiteral("word_mode_label"));
    m_count_label->setObjectName(QStringLiteral("word_count_label"));
}

void WordModeController::add_labels_to(QStatusBar *bar)
{
    bar->addPermanentWidget(m_mode_label);
    bar->addPermanentWidget(m_count_label);
}

void WordModeController::toggle(int selected_row)
{
    m_state.toggle();
    show_mode(selected_row);
    emit status_message(m_state.is_on() ? QCoreApplication::translate("tavrinel::MainWindow", "ワード単位のタイムスタンプを ON にしました")
                                        : QCoreApplication::translate("tavrinel::MainWindow", "ワード単位のタイムスタンプを OFF にしました"));
}

void WordModeController::show_line(int selected_row)
{
    const int row = selected_row;
    // The rows drawn until now have to be read before the delegate is given new ones, or the old
    // row would keep its faint splits or box on screen.
    const int plan_before = m_delegate->word_plan_row();
    const int box_before = m_delegate->word_box_row();
    const LineSegments parts = m_document.segments(row);
    // Must come before view, which reads the stored choice: otherwise a word chosen on the
    // previous row would be boxed on this one.
    m_state.follow_selection(row, parts.segments.size());
    const WordMode::LineView shown = m_state.view(row < 0 ? QString() : m_document.lines().at(row), parts);
    m_delegate->set_word_plan(row, shown.plan);
    // Without a chosen word, row -1 takes the box off whichever row had it.
    if (shown.text_box)
        m_delegate->set_word_box(row, shown.text_box->first, shown.text_box->second);
    else
        m_delegate->set_word_box(-1, 0, 0);
    // Passed even when empty, as a chosen word without a stamp has a place in the text but none in
    // time.
    m_detail_view->set_word_box(shown.time_box);
    m_count_label->setText(shown.count_shown ? QCoreApplication::translate("tavrinel::MainWindow", "ワード %1 / %2")
                                                   .arg(shown.stamped)
                                                   .arg(shown.words)
                                             : QString());
    m_count_label->setVisible(shown.count_shown);
    // Only the rows whose planned splits or box came, went or changed are
    // drawn again: the follow moves the selection on every tick.
    for (const int changed : {plan_before, m_delegate->word_plan_row(), box_before, m_delegate->word_box_row()}) {
        // The four rows often repeat. That costs little, since update only schedules a repaint; -1
        // stands for no row and is skipped.
        if (changed >= 0)
            m_list->update(m_document.index(changed));
    }
}

void WordModeController::show_mode(int selected_row)
{
    // The plan and the count depend on whether the mode is on, so the line is shown afresh along
    // with the label.
    show_line(selected_row);
    m_mode_label->setText(m_state.is_on() ? QCoreApplication::translate("tavrinel::MainWindow", "【ワード: ON】")
                                          : QCoreApplication::translate("tavrinel::MainWindow", "【ワード: OFF】"));
    m_mode_label->setStyleSheet(QStringLiteral("color: %1; font-weight: bold; margin-right: 10px;")
                                    .arg(m_state.is_on() ? QStringLiteral("lime") : QStringLiteral("gray")));
}

void WordModeController::select_word(int selected_row, int step)
{
    const int row = selected_row;
    const qsizetype words = m_document.segments(row).segments.size();
    // choose drops a choice left from another row before stepping, so the step starts from this
    // row's own word or from none.
    if (!m_state.choose(row, words, step)) {
        emit status_message(QCoreApplication::translate("tavrinel::MainWindow", "選択行にワードがありません"));
        return;
    }
    // Runs after the choice has changed, so that the boxes move to the new word.
    show_line(row);
    emit status_message(QCoreApplication::translate("tavrinel::MainWindow", "ワード %1 / %2 を選択")
                            .arg(m_state.chosen_word() + 1)
                            .arg(words));
}

void WordModeController::clear_chosen_word(int selected_row)
{
    // With nothing chosen there is neither a redraw nor a message.
    if (!m_state.clear_choice())
        return;
    show_line(selected_row);
    emit status_message(QCoreApplication::translate("tavrinel::MainWindow", "ワードの選択を解除しました"));
}

void WordModeController::split_word_at_cursor(int selected_row)
{
    const int row = selected_row;
    if (const QString refusal = word_edit_refusal(m_document, row, m_edit_line->text()); !refusal.isEmpty()) {
        emit status_message(refusal);
        return;
    }
    // The old text and the cursor are taken together before the split, because same_place needs a
    // position that belongs to the text it counts in.
    const QString before = m_document.lines().at(row);
    const qsizetype pos = m_edit_line->cursorPosition();
    // On refusal the cursor stays where it is and only the message is sent.
    if (!m_document.split_word(row, pos)) {
        emit status_message(QCoreApplication::translate(
            "tavrinel::MainWindow", "ここでは分けられません: ワードの文字の間にカーソルを置いてください"));
        return;
    }
    // The line is read again here, as the marks written into it shift the characters behind them.
    m_edit_line->setCursorPosition(static_cast<int>(same_place(before, pos, m_document.lines().at(row))));
    // The count comes from segments read after the split, so it includes the new word.
    emit status_message(QCoreApplication::translate("tavrinel::MainWindow", "ワードを分けました (ワード %n 個)", nullptr,
                                                    int(m_document.segments(row).segments.size())));
}

void WordModeController::join_word_at_cursor(int selected_row)
{
    const int row = selected_row;
    if (const QString refusal = word_edit_refusal(m_document, row, m_edit_line->text()); !refusal.isEmpty()) {
        emit status_message(refusal);
        return;
    }
    const QString before = m_document.lines().at(row);
    const qsizetype pos = m_edit_line->cursorPosition();
    const LineSegments parts = m_document.segments(row);
    int word = -1;
    // Ends with the last word whose mark_start is at or before the cursor: with starts at 0, 3 and
    // 6, a cursor at 4 picks word 1, to be joined with word 2.
    for (qsizetype i = 0; i < parts.segments.size(); ++i) {
        if (parts.segments.at(i).mark_start <= pos)
            word = static_cast<int>(i);
    }
    // A cursor ahead of the first mark_start leaves word at -1, which is raised to 0 so that the
    // first word is the one joined.
    if (!m_document.join_words(row, std::max(word, 0))) {
        emit status_message(QCoreApplication::translate("tavrinel::MainWindow", "結合する次のワードがありません"));
        return;
    }
    // Marks aren't counted as characters, so the cursor keeps its place in the text even when a
    // mark before it has gone.
    m_edit_line->setCursorPosition(static_cast<int>(same_place(before, pos, m_document.lines().at(row))));
    emit status_message(QCoreApplication::translate("tavrinel::MainWindow",
                                                    "ワードを次のワードと結合しました (ワード %n 個)", nullptr,
                                                    int(m_document.segments(row).segments.size())));
}

} // namespace tavrinel

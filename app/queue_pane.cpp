/*
 * Builds the dock that lists the queue's songs through a filter and turns clicks into signals,
 * leaving the acting to whoever listens. The view's rows are those of the filter, while the
 * signals and the queue speak of the queue's own rows, so each crossing between them maps the
 * index. The count below the list is recomputed from the queue whenever its model reports inserted
 * rows, a reset or changed data. The progress row stays hidden until show_drafting() is called and
 * goes again with hide_drafting().
 */
#include "app/queue_pane.h"

#include "app/song_queue.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QFileInfo>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tavrinel {

QueuePane::QueuePane(SongQueue &queue, QWidget *parent)
    : QDockWidget(tr("曲キュー"), parent)
    , m_queue(queue)
{
    setObjectName(QStringLiteral("queue_pane"));
    // It stays beside the panes: a floating window would be one more to find.
    setFeatures(QDockWidget::DockWidgetClosable);
    setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);

    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(4, 0, 4, 4);

    m_filter = new NotDoneFilter(this);
    m_filter->setSourceModel(&queue);
    m_view = new QTreeView;
    m_view->setObjectName(QStringLiteral("queue_view"));
    m_view->setModel(m_filter);
    m_view->setRootIsDecorated(false);
    // With equal heights the view need not measure each row to lay out a long list.
    m_view->setUniformRowHeights(true);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    // No trigger opens an editor, which leaves the double-click free to choose a song.
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The list keeps the keys off the window's commands only while it is clicked into.
    m_view->setFocusPolicy(Qt::ClickFocus);
    // Otherwise the last column would stretch too and lose its fixed width; the spare room is
    // meant for the name column alone.
    m_view->header()->setStretchLastSection(false);
    m_view->header()->setSectionResizeMode(SongQueue::name_column, QHeaderView::Stretch);
    // Widths from the longest texts, not from the rows: measuring a thousand
    // rows at each change of their states would stall the window.
    m_view->header()->setSectionResizeMode(SongQueue::lyrics_column, QHeaderView::Fixed);
    m_view->header()->setSectionResizeMode(SongQueue::state_column, QHeaderView::Fixed);
    // This has to come after the model is set, because the header has no sections to resize before
    // that.
    size_columns();
    // The view hands over a row of the filter. If the queue's rows 0 and 1 are hidden, a
    // double-click on the first row shown is row 0 here but must be reported as row 2.
    connect(m_view, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex &index) { emit song_chosen(m_filter->mapToSource(index).row()); });
    layout->addWidget(m_view, 1);

    m_not_done = new QCheckBox(tr("未完了の曲だけ表示"));
    m_not_done->setObjectName(QStringLiteral("queue_not_done"));
    // Tab still reaches the box, but a click on it does not take the keyboard focus from where it
    // was. The pane's buttons are set up the same way.
    m_not_done->setFocusPolicy(Qt::TabFocus);
    connect(m_not_done, &QCheckBox::toggled, this, [this](bool on) {
        m_filter->set_only_not_done(on);
        show_count();
    });
    m_count = new QLabel;
    m_count->setObjectName(QStringLiteral("queue_count"));
    auto *filter_row = new QHBoxLayout;
    filter_row->addWidget(m_not_done);
    filter_row->addStretch(1);
    filter_row->addWidget(m_count);
    layout->addLayout(filter_row);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(command_button(CommandId::open_folder, "btn_open_folder"), 1);
    buttons->addWidget(command_button(CommandId::draft_queue, "btn_draft_queue"), 1);
    layout->addLayout(buttons);

    // The queue's drafts: the song under way and the whole run, with a stop.
    m_drafting = new QLabel;
    m_drafting->setObjectName(QStringLiteral("queue_drafting"));
    m_draft_progress = new QProgressBar;
    m_draft_progress->setObjectName(QStringLiteral("queue_draft_progress"));
    m_draft_progress->setRange(0, 100);
    m_stop_drafting = new QPushButton(tr("中止"));
    m_stop_drafting->setObjectName(QStringLiteral("btn_stop_queue_draft"));
    m_stop_drafting->setFocusPolicy(Qt::TabFocus);
    connect(m_stop_drafting, &QPushButton::clicked, this, &QueuePane::stop_drafting);
    auto *drafting_row = new QHBoxLayout;
    drafting_row->addWidget(m_draft_progress, 1);
    drafting_row->addWidget(m_stop_drafting);
    layout->addWidget(m_drafting);
    layout->addLayout(drafting_row);
    // Hidden widgets take no room in the layout, so the list has the space until a run shows its
    // progress.
    hide_drafting();
    setWidget(body);

    connect(&queue, &QAbstractItemModel::rowsInserted, this, &QueuePane::show_count);
    connect(&queue, &QAbstractItemModel::modelReset, this, &QueuePane::show_count);
    connect(&queue, &QAbstractItemModel::dataChanged, this, &QueuePane::show_count);
    // The signals above tell only of later changes, so songs already in the queue are counted
    // here.
    show_count();
}

// Makes a button that only announces its command: the id is captured by value and sent with
// command_requested, so one handler can serve all buttons made here. The object name is set so
// that the button can be looked up.
QPushButton *QueuePane::command_button(CommandId id, const char *object_name)
{
    auto *button = new QPushButton(button_text(command(id)));
    button->setObjectName(QLatin1StringView(object_name));
    mark_command_button(*button, id);
    button->setFocusPolicy(Qt::TabFocus);
    connect(button, &QPushButton::clicked, this, [this, id] { emit command_requested(id); });
    return button;
}

// Reports a close event once the base class has handled it. A plain hide() sends no close event,
// so hiding the pane that way does not emit closed().
void QueuePane::closeEvent(QCloseEvent *event)
{
    QDockWidget::closeEvent(event);
    emit closed();
}

bool QueuePane::only_not_done() const
{
    return m_not_done->isChecked();
}

// Goes through the check box, whose toggled signal then sets the filter, so the box and the list
// cannot disagree. Setting the value it already has emits nothing and leaves the filter alone.
void QueuePane::set_only_not_done(bool on)
{
    m_not_done->setChecked(on);
}

void QueuePane::show_current()
{
    const int row = m_queue.current();
    if (row < 0)
        return;
    // The index is invalid when the filter hides the current song; the selection and the scroll
    // position then stay as they are.
    const QModelIndex shown = m_filter->mapFromSource(m_queue.index(row, 0));
    if (!shown.isValid())
        return;
    m_view->selectionModel()->setCurrentIndex(shown, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_view->scrollTo(shown);
}

// Turns the index counted from 0 into a number for people and the fractions into whole percents:
// index 2 of 10 with song_done 0.456 reads 3 / 10 and 46 %. Fractions outside 0..1 are clamped
// first, which keeps the bar within its range of 0 to 100.
void QueuePane::show_drafting(const QString &song, int index, int count, double song_done, double overall)
{
    m_drafting->setText(tr("下書き中 %1 / %2: %3 (%4 %)")
                            .arg(index + 1)
                            .arg(count)
                            .arg(QFileInfo(song).fileName())
                            .arg(std::lround(std::clamp(song_done, 0.0, 1.0) * 100)));
    m_draft_progress->setValue(int(std::lround(std::clamp(overall, 0.0, 1.0) * 100)));
    m_drafting->show();
    m_draft_progress->show();
    m_stop_drafting->show();
}

void QueuePane::hide_drafting()
{
    m_drafting->hide();
    m_draft_progress->hide();
    m_stop_drafting->hide();
}

// Fixes the widths of the lyrics and state columns from the texts they can show, headings
// included. Each width is the longest text plus the style's margin on both sides and two average
// characters: a text of 60 pixels with a margin of 3 and characters of 7 gives 60 + 6 + 14 = 80.
void QueuePane::size_columns()
{
    const QFontMetrics metrics(m_view->font());
    const int padding = 2 * m_view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + metrics.averageCharWidth() * 2;
    const auto widest = [&](const QStringList &texts) {
        int width = 0;
        for (const QString &text : texts)
            width = std::max(width, metrics.horizontalAdvance(text));
        return width + padding;
    };
    QStringList places{m_queue.headerData(SongQueue::lyrics_column, Qt::Horizontal).toString()};
    for (LyricsPlace place : {LyricsPlace::unknown, LyricsPlace::none, LyricsPlace::lrc, LyricsPlace::txt, LyricsPlace::tags})
        places.append(SongQueue::place_text(place));
    // This text carries numbers, so it is measured with 999 for both to leave room for three
    // digits. A new state or lyrics place has to be added to these lists to be counted in the
    // width.
    QStringList states{m_queue.headerData(SongQueue::state_column, Qt::Horizontal).toString(),
                       SongQueue::state_text(SongState::partly_stamped, 999, 999)};
    for (SongState state : {SongState::reading, SongState::missing, SongState::no_lyrics, SongState::unstamped,
                            SongState::drafted, SongState::done})
        states.append(SongQueue::state_text(state, 0, 0));
    m_view->header()->resizeSection(SongQueue::lyrics_column, widest(places));
    m_view->header()->resizeSection(SongQueue::state_column, widest(states));
}

// Counts over the whole queue, not over the rows the filter lets through: with 4 of 10 songs done
// it shows 4 / 10 even while the list shows only the other 6.
void QueuePane::show_count()
{
    int done = 0;
    for (int row = 0; row < m_queue.size(); ++row) {
        if (m_queue.state(row) == SongState::done)
            ++done;
    }
    m_count->setText(tr("完了 %1 / %2 曲").arg(done).arg(m_queue.size()));
}

} // namespace tavrinel

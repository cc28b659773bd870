#include "app/lyrics_list_view.h"

#include "app/steady_scroll_bar.h"

#include <QAbstractItemDelegate>
#include <QPaintEvent>
#include <QPainter>

namespace tavrinel {

namespace {

constexpr int preferred_height_px = 100;
// More rectangles than this are painted as one: a region of many pieces is a
// repaint of much of the list anyway.
constexpr int most_rects_painted_apart = 8;

} // namespace

LyricsListView::LyricsListView(QWidget *parent)
    : QListView(parent)
{
    setVerticalScrollBar(new SteadyScrollBar(Qt::Vertical, this));
}

void LyricsListView::dataChanged(const QModelIndex &top_left, const QModelIndex &bottom_right, const QList<int> &roles)
{
    if (top_left.isValid() && top_left == bottom_right) {
        const QRect place = visualRect(top_left);
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        const QSize wanted = itemDelegateForIndex(top_left)->sizeHint(option, top_left);
        // The height must match exactly, or the rows below would have to move; the width may
        // shrink: a place 300 px wide takes 250 px but not 310.
        if (place.isValid() && wanted.height() == place.height() && wanted.width() <= place.width()) {
            // Passes over QListView's version on purpose, as that one lays out every row again.
            QAbstractItemView::dataChanged(top_left, bottom_right, roles);
            return;
        }
    }
    QListView::dataChanged(top_left, bottom_right, roles);
}

void LyricsListView::set_empty_hint(const QString &hint)
{
    m_empty_hint = hint;
    viewport()->update();
}

bool LyricsListView::paints_apart(const QRegion &region) const
{
    if (region.rectCount() < 2 || region.rectCount() > most_rects_painted_apart || !model())
        return false;
    const QRect bounds = region.boundingRect();
    const QModelIndex first = indexAt(QPoint(bounds.left(), bounds.top()));
    if (!first.isValid())
        return false;
    for (int row = first.row(); row < model()->rowCount(); ++row) {
        const QRect place = visualRect(model()->index(row, modelColumn()));
        if (place.top() > bounds.bottom())
            break;
        int met = 0;
        for (const QRect &rect : region)
            met += place.intersects(rect) ? 1 : 0;
        if (met > 1)
            return false;
    }
    return true;
}

void LyricsListView::paintEvent(QPaintEvent *event)
{
    // A list view paints every row that meets the bounding rectangle of what
    // changed. While the follow moves the selection and the list scrolls,
    // the rows that changed lie apart and that is most rows in view: each
    // rectangle is painted on its own then, unless a row meets two of them
    // (its text would be drawn twice over).
    if (paints_apart(event->region())) {
        for (const QRect &rect : event->region()) {
            QPaintEvent part(rect);
            QListView::paintEvent(&part);
        }
    } else {
        QListView::paintEvent(event);
    }
    if (m_empty_hint.isEmpty() || (model() && model()->rowCount() > 0))
        return;
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::Disabled, QPalette::Text));
    const QRect area = viewport()->rect().adjusted(16, 16, -16, -16);
    painter.drawText(area, Qt::AlignCenter | Qt::TextWordWrap, m_empty_hint);
}

QSize LyricsListView::sizeHint() const
{
    return {QListView::sizeHint().width(), preferred_height_px};
}

} // namespace tavrinel

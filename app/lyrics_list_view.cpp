#include "app/lyrics_list_view.h"

#include "app/steady_scroll_bar.h"

#include <QAbstractItemDelegate>
#include <QPainter>

namespace tavrinel {

namespace {

constexpr int preferred_height_px = 100;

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
        if (place.isValid() && wanted.height() == place.height() && wanted.width() <= place.width()) {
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

void LyricsListView::paintEvent(QPaintEvent *event)
{
    QListView::paintEvent(event);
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

#include "app/lyrics_list_view.h"

#include <QAbstractItemDelegate>

namespace tavrinel {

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

} // namespace tavrinel

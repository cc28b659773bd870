#pragma once

// The lyrics list. A list view lays out every row again whenever one row's
// data changes, which at 100,000 lines takes a fifth of a second per stamp;
// a changed row that still fits the place it has is only repainted, and rows
// that changed apart from each other are painted without the rows between.
// Its scroll bar repaints only when its handle moves. An empty list shows a
// hint of how to fill it.

#include <QListView>

namespace tavrinel {

class LyricsListView : public QListView
{
    Q_OBJECT

public:
    explicit LyricsListView(QWidget *parent = nullptr);

    void dataChanged(const QModelIndex &top_left, const QModelIndex &bottom_right,
                     const QList<int> &roles = QList<int>()) override;

    // What an empty list shows in its middle: what to do first.
    void set_empty_hint(const QString &hint);
    [[nodiscard]] QString empty_hint() const { return m_empty_hint; }

    // Little: the list takes the room the detail view beside it leaves, so
    // that on a small screen the detail view keeps the height it wants.
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // Whether the region's rectangles can be painted one by one, each row
    // meeting one of them at most.
    [[nodiscard]] bool paints_apart(const QRegion &region) const;

    QString m_empty_hint;
};

} // namespace tavrinel

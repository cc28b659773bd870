// Rows of the lyrics list that changed apart from each other are painted
// without the rows between them, no row is painted twice, and the screen
// shows what a fresh paint of the list shows.

#include "app/lyrics_list_view.h"
#include "tests/support/shown_widget.h"

#include <QImage>
#include <QScreen>
#include <QStringListModel>
#include <QStyledItemDelegate>
#include <QtTest>

#include <map>

using namespace tavrinel;

namespace {

// Counts the rows it paints.
class CountingDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    mutable std::map<int, int> painted;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        ++painted[index.row()];
        QStyledItemDelegate::paint(painter, option, index);
    }
};

QImage shown(QWidget &widget)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    return widget.screen()->grabWindow(widget.winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

class TestLyricsListView : public QObject
{
    Q_OBJECT

private slots:
    void paints_only_the_rows_that_changed_data()
    {
        // Each piece: a row, and which part of its width changed (0 whole,
        // 1 left half, 2 right half).
        QTest::addColumn<QList<QPoint>>("pieces");
        QTest::addColumn<QList<int>>("painted");

        QTest::newRow("two rows far apart") << QList<QPoint>{{2, 0}, {12, 0}} << QList<int>{2, 12};
        QTest::newRow("three rows apart") << QList<QPoint>{{1, 0}, {6, 0}, {14, 0}} << QList<int>{1, 6, 14};
        QTest::newRow("rows next to each other") << QList<QPoint>{{3, 0}, {4, 0}} << QList<int>{3, 4};
        QTest::newRow("a row in two pieces, painted once")
            << QList<QPoint>{{5, 1}, {5, 2}} << QList<int>{5};
        QTest::newRow("a row in two pieces and one far from it")
            << QList<QPoint>{{5, 1}, {5, 2}, {13, 0}} << QList<int>{5, 6, 7, 8, 9, 10, 11, 12, 13};
    }
    void paints_only_the_rows_that_changed()
    {
        QFETCH(QList<QPoint>, pieces);
        QFETCH(QList<int>, painted);

        QStringList lines;
        for (int i = 0; i < 200; ++i)
            lines.append(QStringLiteral("[00:%1.00]line %2 of the song").arg(i % 60, 2, 10, QLatin1Char('0')).arg(i));
        QStringListModel model(lines);
        LyricsListView list;
        CountingDelegate delegate;
        list.setItemDelegate(&delegate);
        list.setModel(&model);
        list.setCurrentIndex(model.index(2, 0));
        QVERIFY(test::show_exposed(list, QSize(400, 400)));
        (void)shown(list);
        QVERIFY(list.indexAt(QPoint(0, list.viewport()->height() - 1)).row() > 14);

        delegate.painted.clear();
        for (const QPoint &piece : pieces) {
            QRect place = list.visualRect(model.index(piece.x(), 0));
            if (piece.y() == 1)
                place.setRight(place.left() + place.width() / 4);
            else if (piece.y() == 2)
                place.setLeft(place.right() - place.width() / 4);
            list.viewport()->update(place);
        }
        const QImage on_screen = shown(list);
        std::map<int, int> expected;
        for (const int row : painted)
            expected[row] = 1;
        QCOMPARE(delegate.painted, expected);
        QCOMPARE(on_screen, list.grab().toImage().convertToFormat(QImage::Format_RGB32));
    }

    // The follow moves the selection a row on while the list scrolls a row:
    // what the screen shows is what a fresh paint shows.
    void a_walk_of_the_selection_shows_as_a_fresh_paint()
    {
        QStringList lines;
        for (int i = 0; i < 300; ++i)
            lines.append(QStringLiteral("line %1").arg(i));
        QStringListModel model(lines);
        LyricsListView list;
        list.setModel(&model);
        QVERIFY(test::show_exposed(list, QSize(300, 300)));
        for (int row = 0; row < 120; ++row) {
            list.setCurrentIndex(model.index(row, 0));
            list.scrollTo(model.index(row, 0), QAbstractItemView::PositionAtCenter);
            (void)shown(list);
        }
        QCOMPARE(shown(list), list.grab().toImage().convertToFormat(QImage::Format_RGB32));
    }
};

QTEST_MAIN(TestLyricsListView)
#include "test_lyrics_list_view.moc"

// The transport bar shows the playing time on every tick without laying out
// anything again, and still gives its label the room a new font needs.

#include "lyrics/time_tags.h"
#include "playback/transport_bar.h"
#include "tests/support/shown_widget.h"

#include <QLabel>
#include <QVBoxLayout>
#include <QtTest>

using namespace tavrinel;

namespace {

// Counts the layout requests any widget receives.
class LayoutRequests final : public QObject
{
public:
    int count = 0;

protected:
    // Returning false lets every event go on to its widget, so counting doesn't change how the
    // layout behaves.
    bool eventFilter(QObject *, QEvent *event) override
    {
        count += event->type() == QEvent::LayoutRequest;
        return false;
    }
};

} // namespace

class TestTransportBar : public QObject
{
    Q_OBJECT

private slots:
    void a_new_time_lays_out_nothing_data()
    {
        QTest::addColumn<qint64>("step_ms");
        QTest::newRow("a tick at a time") << qint64(10);
        // The hundred steps end at 6'101'000 ms. From the sixtieth on (60 * 61'010 = 3'660'600)
        // the position is past the length passed with it, and the label is still expected to show
        // it.
        QTest::newRow("across minutes") << qint64(61'010);
    }
    void a_new_time_lays_out_nothing()
    {
        QFETCH(qint64, step_ms);
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *bar = new TransportBar;
        layout->addWidget(bar);
        QVERIFY(test::show_exposed(window));
        bar->show_position(0, 3'600'000);
        // What showing the window laid out is done first.
        QTRY_VERIFY(!window.layout()->geometry().isEmpty());
        // Delivers requests still queued from the first showing, which would otherwise be counted
        // below.
        QCoreApplication::processEvents();

        LayoutRequests requests;
        // Only requests that reach the window or the bar itself are counted; the bar's children
        // are not watched.
        for (QWidget *widget : std::initializer_list<QWidget *>{&window, bar})
            widget->installEventFilter(&requests);
        auto *time = bar->findChild<QLabel *>(QStringLiteral("time_label"));
        QVERIFY(time);
        for (int i = 1; i <= 100; ++i) {
            bar->show_position(i * step_ms, 3'600'000);
            // Layout requests are posted, so without this they would still be waiting in the queue
            // when the count is compared.
            QCoreApplication::sendPostedEvents();
        }
        QCOMPARE(requests.count, 0);
        // Proves the ticks reached the label, so a count of zero can't come from a bar that
        // ignored them.
        QVERIFY(time->text().startsWith(format_time(100 * step_ms)));
        QCOMPARE(time->geometry().size(), time->parentWidget()->size());
    }

    void a_new_font_gives_the_time_its_room()
    {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *bar = new TransportBar;
        layout->addWidget(bar);
        QVERIFY(test::show_exposed(window));
        bar->show_position(61'230, 3'600'000);
        auto *time = bar->findChild<QLabel *>(QStringLiteral("time_label"));
        // Lets the old font's layout settle first, so that the same comparison below measures the
        // new font.
        QTRY_COMPARE(time->height(), time->sizeHint().height());
        QFont large = time->font();
        large.setPointSize(large.pointSize() * 3);
        bar->set_label_font(large);
        // Retried because the label's height follows its new size hint only once the layout has
        // run.
        QTRY_COMPARE(time->height(), time->sizeHint().height());
        QVERIFY(time->width() >= time->sizeHint().width());
    }
};

// Widgets need the QApplication this main creates.
QTEST_MAIN(TestTransportBar)
#include "test_transport_bar.moc"

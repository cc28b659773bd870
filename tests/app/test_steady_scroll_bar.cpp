// The lyrics list's scroll bar repaints on a change of its value only when
// its handle moves or an end is reached or left, and whatever the walk of
// values the screen shows what a fresh paint of the bar shows.

#include "app/steady_scroll_bar.h"
#include "tests/support/paint_counter.h"
#include "tests/support/shown_widget.h"

#include <QImage>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QtTest>

using namespace tavrinel;

namespace {

// Asks the bar's style where the handle goes for the bar's present values. The result comes from
// public properties alone, so it is a measure of the handle's place apart from what the bar under
// test has painted.
QRect handle_of(const QScrollBar &bar)
{
    QStyleOptionSlider option;
    option.initFrom(&bar);
    option.subControls = QStyle::SC_None;
    option.activeSubControls = QStyle::SC_None;
    option.orientation = bar.orientation();
    option.minimum = bar.minimum();
    option.maximum = bar.maximum();
    option.sliderPosition = bar.sliderPosition();
    option.sliderValue = bar.value();
    option.singleStep = bar.singleStep();
    option.pageStep = bar.pageStep();
    option.upsideDown = bar.invertedAppearance();
    if (bar.orientation() == Qt::Horizontal)
        option.state |= QStyle::State_Horizontal;
    return bar.style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, &bar);
}

// Delivers the update requests still queued, then reads the pixels back from the window on the
// screen. QWidget::grab() would paint anew and so hide a repaint that was left out. Dropping to
// RGB32 lets the result be compared with another image of that format.
QImage shown(QWidget &widget)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    return widget.screen()->grabWindow(widget.winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

class TestSteadyScrollBar : public QObject
{
    Q_OBJECT

private slots:
    void repaints_only_what_a_value_change_shows_data()
    {
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("steps");

        QTest::newRow("12,000 rows, a row a step") << 12'000 << 3'000 << 1 << 300;
        QTest::newRow("12,000 rows, backwards") << 12'000 << 3'000 << -1 << 300;
        // 100 steps reach 12,000; the other 50 are cut back to the maximum by setValue(), change
        // nothing and must cost no paint.
        QTest::newRow("up to the end and on against it") << 12'000 << 11'900 << 1 << 150;
        QTest::newRow("away from the start") << 12'000 << 0 << 1 << 60;
        QTest::newRow("back to the start") << 12'000 << 60 << -1 << 60;
        QTest::newRow("a short list, where every step moves the handle") << 40 << 0 << 1 << 40;
    }
    void repaints_only_what_a_value_change_shows()
    {
        QFETCH(int, maximum);
        QFETCH(int, from);
        QFETCH(int, step);
        QFETCH(int, steps);

        SteadyScrollBar bar(Qt::Vertical);
        bar.setRange(0, maximum);
        bar.setPageStep(40);
        bar.setValue(from);
        QVERIFY(test::show_exposed(bar, QSize(16, 600)));
        (void)shown(bar);

        // Installed after the first paint, so the count starts at zero with the bar already drawn.
        test::PaintCounter counter;
        bar.installEventFilter(&counter);
        int looks = 0;
        for (int i = 0; i < steps; ++i) {
            const QRect handle = handle_of(bar);
            const bool at_end = bar.value() == bar.minimum() || bar.value() == bar.maximum();
            bar.setValue(bar.value() + step);
            const bool at_end_now = bar.value() == bar.minimum() || bar.value() == bar.maximum();
            // Adds one at most, even when a step both moves the handle and reaches an end, as such
            // a step is one paint.
            looks += handle_of(bar) != handle || at_end != at_end_now;
            // Delivered after each step; left queued, the updates of several steps would merge
            // into one paint and the counts would part.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
            QCOMPARE(counter.paints, looks);
        }
        bar.removeEventFilter(&counter);
        QVERIFY(looks > 0);
        // With 12,000 rows on a bar 600 pixels high the handle moves a pixel in 20 rows or more,
        // so 300 steps must stay under 75 paints. The list of 40 is exempt, as each step there
        // moves the handle.
        if (maximum > 1'000)
            QVERIFY2(looks < steps / 4, qPrintable(QStringLiteral("%1 paints for %2 steps").arg(looks).arg(steps)));

        // Pixels left stale by a skipped repaint would show up here.
        const QImage on_screen = shown(bar);
        QCOMPARE(on_screen, bar.grab().toImage().convertToFormat(QImage::Format_RGB32));
    }
};

QTEST_MAIN(TestSteadyScrollBar)
#include "test_steady_scroll_bar.moc"

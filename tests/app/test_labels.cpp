// The waveform view with its playhead, and the scrolling file-name label.

#include "waveform/marquee_label.h"
#include "waveform/waveform_widget.h"

#include <QImage>
#include <QPixmap>
#include <QtTest>

using namespace tavrinel;

namespace {

// Tests the two widgets by what they report and what they paint. The waveform tests set a size, a
// picture and a ratio, grab the view into an image and look for the playhead as red pixels. The
// marquee tests call the label's timeout method directly, one call for one tick, so they need no
// waiting, then read the offset or compare two grabs. Each test builds its own widget, so no state
// passes between them, and the table-driven ones take their rows from the method of the same name
// ending in _data.
bool is_red(QRgb pixel)
{
    return qRed(pixel) > 200 && qGreen(pixel) < 60 && qBlue(pixel) < 60;
}

// The picture has a different width from the views that show it, so it is scaled on the way. With
// a colour that fails is_red, such as black, red in a grab can come only from the playhead.
QPixmap solid_picture(const QColor &color)
{
    QPixmap picture(1000, 220);
    picture.fill(color);
    return picture;
}

} // namespace

class TestLabels : public QObject
{
    Q_OBJECT

private slots:
    void ratio_threshold_data()
    {
        QTest::addColumn<QList<double>>("steps");
        QTest::addColumn<double>("stored");
        QTest::newRow("too small a step is dropped") << QList<double>{0.0003} << 0.0;
        // 0.0006 is measured from the stored 0.0, not from the dropped 0.0003; measured from the
        // latter, the step would be too small as well.
        QTest::newRow("then a larger one is stored") << QList<double>{0.0003, 0.0006} << 0.0006;
        QTest::newRow("exactly the threshold is not enough") << QList<double>{0.0005} << 0.0;
        // Neighbouring steps are only 0.0002 apart, yet the third is 0.0006 from the stored 0.0
        // and gets through. Slow playback therefore cannot leave the playhead stuck.
        QTest::newRow("steps add up against the stored value")
            << QList<double>{0.0002, 0.0004, 0.0006} << 0.0006;
        // 0.4996 is 0.0004 below the stored 0.5 and is dropped; 0.4994 is 0.0006 below it and is
        // kept.
        QTest::newRow("going back counts too") << QList<double>{0.5, 0.4996, 0.4994} << 0.4994;
    }

    void ratio_threshold()
    {
        QFETCH(QList<double>, steps);
        QFETCH(double, stored);
        WaveformWidget view;
        for (double step : steps)
            view.set_ratio(step);
        QCOMPARE(view.ratio(), stored);
    }

    void playhead_position_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<double>("ratio");
        QTest::addColumn<int>("x");
        // x is the ratio times the width, cut to a whole pixel: 0.5 * 801 = 400.5 gives 400, and
        // 0.25 * 801 = 200.25 gives 200. At ratio 1.0 the row names the last column, 800.
        QTest::newRow("middle of 801 px") << 801 << 0.5 << 400;
        QTest::newRow("start") << 801 << 0.0 << 0;
        QTest::newRow("quarter, truncated") << 801 << 0.25 << 200;
        QTest::newRow("right edge") << 801 << 1.0 << 800;
    }

    void playhead_position()
    {
        QFETCH(int, width);
        QFETCH(double, ratio);
        QFETCH(int, x);
        WaveformWidget view;
        view.resize(width, 220);
        // The view paints no playhead until it has a picture, so this has to come before the grab.
        view.set_background(solid_picture(Qt::black));
        view.set_ratio(ratio);
        const QImage image = view.grab().toImage();
        // A grab is sized in device pixels. On a scaled screen it would be wider than the view and
        // the column numbers below would not apply.
        QCOMPARE(image.width(), width);
        // The 2-px line covers the column before x and x itself; the right
        // edge keeps only the half inside the widget.
        QVERIFY(is_red(image.pixel(std::min(x, width - 1), 100)) || is_red(image.pixel(std::max(x - 1, 0), 100)));
        int red_columns = 0;
        for (int column = 0; column < width; ++column)
            red_columns += is_red(image.pixel(column, 100)) ? 1 : 0;
        // One red column is enough because at either edge half of the line can fall outside the
        // widget.
        QVERIFY(red_columns >= 1 && red_columns <= 2);
        for (int column = 0; column < width; ++column) {
            if (std::abs(column - x) > 1)
                QVERIFY2(!is_red(image.pixel(column, 100)), qPrintable(QString::number(column)));
        }
        // Rows 0 and 219 are the first and last of the 220, so the line must run the full height.
        QVERIFY(is_red(image.pixel(std::min(x, width - 1), 0)) || is_red(image.pixel(std::max(x - 1, 0), 0)));
        QVERIFY(is_red(image.pixel(std::min(x, width - 1), 219)) || is_red(image.pixel(std::max(x - 1, 0), 219)));
    }

    void picture_is_stretched_over_the_view()
    {
        WaveformWidget view;
        view.resize(400, 300);
        QPixmap picture(1000, 220);
        picture.fill(Qt::blue);
        view.set_background(picture);
        // This puts the playhead near column 360 of 400, well away from the pixels probed at
        // columns 5 and 100.
        view.set_ratio(0.9);
        const QImage image = view.grab().toImage();
        QCOMPARE(QColor(image.pixel(5, 5)), QColor(Qt::blue));
        // Row 295 lies below the picture's own 220 rows, so it is blue only if the picture was
        // stretched in height.
        QCOMPARE(QColor(image.pixel(100, 295)), QColor(Qt::blue));
    }

    void no_or_empty_picture_paints_nothing_data()
    {
        QTest::addColumn<bool>("give_empty_picture");
        QTest::newRow("no picture") << false;
        QTest::newRow("empty picture") << true;
    }

    void no_or_empty_picture_paints_nothing()
    {
        QFETCH(bool, give_empty_picture);
        WaveformWidget view;
        view.resize(300, 220);
        if (give_empty_picture)
            view.set_background(QPixmap());
        view.set_ratio(0.5);
        const QImage image = view.grab().toImage();
        const QRgb background = image.pixel(0, 0);
        // Rows are sampled but columns are not: a vertical line one pixel wide would still be met
        // in each sampled row.
        for (int y = 0; y < image.height(); y += 7)
            for (int x = 0; x < image.width(); ++x)
                QCOMPARE(image.pixel(x, y), background);
        // A view filled evenly with red would pass the comparison above, so that case is ruled out
        // here.
        QVERIFY(!is_red(background));
    }

    // The offset after each tick: one pixel a tick while the text is wider
    // than the label, back to 0 after a whole cycle (the text's advance plus
    // the gap), and 0 throughout while it fits. The label may then be
    // widened or narrowed and ticked once more.
    void marquee_offset_after_ticks_data()
    {
        const QString long_name = QStringLiteral("A file name long enough to scroll.mp3");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width_beyond_text"); // the label's width less the text's advance
        QTest::addColumn<int>("whole_cycles");      // ticks: this many cycles ...
        QTest::addColumn<int>("ticks");             // ... and this many ticks more
        QTest::addColumn<bool>("scrolls");
        QTest::addColumn<int>("then_width_beyond_text"); // the width for one more tick; 0: none
        QTest::addColumn<int>("then_offset");
        QTest::newRow("a whole cycle, every tick, back to 0") << long_name << -50 << 1 << 0 << true << 0 << 0;
        QTest::newRow("rests when exactly as wide") << QStringLiteral("song.mp3") << 0 << 0 << 20 << false << 0 << 0;
        QTest::newRow("rests in a wider label") << QStringLiteral("song.mp3") << 40 << 0 << 20 << false << 0 << 0;
        // Five ticks bring the offset to 5; the label then becomes 10 px wider than the text, and
        // the next tick puts the offset back to 0.
        QTest::newRow("resets when it stops overflowing") << long_name << -10 << 0 << 5 << true << 10 << 0;
        QTest::newRow("empty text never scrolls") << QString() << 10 << 0 << 5 << false << 0 << 0;
    }

    void marquee_offset_after_ticks()
    {
        QFETCH(QString, text);
        QFETCH(int, width_beyond_text);
        QFETCH(int, whole_cycles);
        QFETCH(int, ticks);
        QFETCH(bool, scrolls);
        QFETCH(int, then_width_beyond_text);
        QFETCH(int, then_offset);
        MarqueeLabel label(text);
        // Measured in the label's own font, so the rows hold whatever font the machine supplies.
        const int tw = text.isEmpty() ? 0 : QFontMetrics(label.font()).horizontalAdvance(text);
        label.resize(tw + width_beyond_text, 30);
        const int cycle = tw + MarqueeLabel::spacing;
        // For a text 200 px wide and a gap of 100 the cycle is 300: tick 299 gives offset 299 and
        // tick 300 gives 0. Checking after every tick catches a skipped or doubled pixel where it
        // happens.
        for (int tick = 1; tick <= whole_cycles * cycle + ticks; ++tick) {
            label._timer_timeout();
            QCOMPARE(label.offset(), scrolls ? tick % cycle : 0);
        }
        if (then_width_beyond_text != 0) {
            label.resize(tw + then_width_beyond_text, 30);
            label._timer_timeout();
            QCOMPARE(label.offset(), then_offset);
        }
    }

    void marquee_keeps_its_offset_for_a_new_text()
    {
        MarqueeLabel label(QStringLiteral("A file name long enough to scroll.mp3"));
        const int tw = QFontMetrics(label.font()).horizontalAdvance(label.text());
        label.resize(tw - 10, 30);
        for (int tick = 0; tick < 7; ++tick)
            label._timer_timeout();
        // No tick follows this call before the check, so the 7 shows that a new text alone leaves
        // the offset as it was.
        label.setText(QStringLiteral("Another file name, also long enough!"));
        QCOMPARE(label.offset(), 7);
        // This text is longer than the first, so the label still overflows and the tick moves on
        // from 7 instead of resetting.
        label.setText(QStringLiteral("Another file name that is quite a bit longer than the label"));
        label._timer_timeout();
        QCOMPARE(label.offset(), 8);
    }

    void marquee_paints_the_second_copy_after_the_gap()
    {
        MarqueeLabel label(QStringLiteral("WWWWWWWWWWWWWWWWWWWW"));
        QPalette palette = label.palette();
        palette.setColor(QPalette::Window, Qt::white);
        palette.setColor(QPalette::WindowText, Qt::black);
        label.setPalette(palette);
        label.setAutoFillBackground(true);
        const int tw = QFontMetrics(label.font()).horizontalAdvance(label.text());
        label.resize(tw / 2, 30);
        // At offset tw + 99 the second copy stands one pixel right of where
        // the first one stands at offset 0, so the loop shows no jump.
        for (int tick = 0; tick < tw + 99; ++tick)
            label._timer_timeout();
        const QImage shifted = label.grab().toImage();
        label._timer_timeout(); // back to 0: the first copy alone, at the left edge
        const QImage rest = label.grab().toImage();
        // Lists, from left to right, the columns holding at least one pixel darker than mid-grey;
        // the break enters a column once only. The first entry is thus the left edge of the
        // visible text.
        const auto dark_columns = [](const QImage &image) {
            QList<int> columns;
            for (int x = 0; x < image.width(); ++x)
                for (int y = 0; y < image.height(); ++y)
                    if (qGray(image.pixel(x, y)) < 128) {
                        columns.append(x);
                        break;
                    }
            return columns;
        };
        const QList<int> at_rest = dark_columns(rest);
        const QList<int> one_before = dark_columns(shifted);
        // first() must not be called on an empty list; a failed QVERIFY leaves the test before
        // that happens.
        QVERIFY(!at_rest.isEmpty());
        QVERIFY(!one_before.isEmpty());
        QCOMPARE(one_before.first(), at_rest.first() + 1);
    }
};

QTEST_MAIN(TestLabels)
#include "test_labels.moc"

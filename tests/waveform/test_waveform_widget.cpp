// The whole-song view as a widget: the time a click asks for, and the marks
// it paints over the picture.

#include "tests/support/paint_counter.h"
#include "tests/support/shown_widget.h"
#include "waveform/waveform_widget.h"

#include <QPixmap>
#include <QScreen>
#include <QSignalSpy>
#include <QtTest>

#include <optional>
#include <vector>

using namespace tavrinel;

using Times = std::vector<std::optional<qint64>>;
// Drives a WaveformWidget from outside and checks what it reports and what it draws. Each test
// builds its own view with a size, a song length, stamp times or a picture, then clicks it or
// changes it. Seeks are read through a signal spy. Colours come either from a grab, which paints
// the view anew, or from the screen, which holds what earlier partial repaints left there. The
// size goes in before the song length.
Q_DECLARE_METATYPE(Times)

namespace {

constexpr qint64 SONG = 240'000; // 240 ms a column over 1000 px

// Paints the widget into an image and reads column x on the middle row. The grab paints afresh, so
// this tells what the view would draw now, not whether it asked for a repaint.
QColor colour_at(QWidget &widget, int x)
{
    return widget.grab().toImage().pixelColor(x, widget.height() / 2);
}

} // namespace

class TestWaveformWidget : public QObject
{
    Q_OBJECT

    static void show_at(WaveformWidget &view, int width, qint64 length)
    {
        view.resize(width, 220); // before the length: the marks are placed by the width
        view.set_song_length(length);
        // A failed check here returns from this helper alone; the calling test is marked as failed
        // but runs on.
        QVERIFY(test::show_exposed(view));
    }

private slots:
    // The expected time is x * length / width: column 750 of 1000 over 240'000 ms gives 180'000.
    void click_asks_for_the_time_under_the_pointer_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<qint64>("length");
        QTest::addColumn<int>("x");
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::addColumn<qint64>("expected"); // -1: no seek asked for

        QTest::newRow("left edge: the start") << 1000 << SONG << 0 << Qt::LeftButton << qint64{0};
        QTest::newRow("middle") << 1000 << SONG << 500 << Qt::LeftButton << SONG / 2;
        QTest::newRow("three quarters") << 1000 << SONG << 750 << Qt::LeftButton << qint64{180'000};
        // A column stands for its own start, 999 * 240, so the last one asks for 240 ms before the
        // song's end.
        QTest::newRow("last pixel") << 1000 << SONG << 999 << Qt::LeftButton << qint64{239'760};
        // A column is 1.5625 ms here and 1440 of them make 2'250. Dividing 3'000 by 1920 in whole
        // numbers first would give 1 ms a column and 1'440.
        QTest::newRow("a wide view of a short song") << 1920 << qint64{3'000} << 1440 << Qt::LeftButton
                                                     << qint64{2'250};
        QTest::newRow("right button asks for nothing") << 1000 << SONG << 500 << Qt::RightButton << qint64{-1};
        QTest::newRow("no song yet: nothing") << 1000 << qint64{0} << 500 << Qt::LeftButton << qint64{-1};
    }
    void click_asks_for_the_time_under_the_pointer()
    {
        QFETCH(int, width);
        QFETCH(qint64, length);
        QFETCH(int, x);
        QFETCH(Qt::MouseButton, button);
        QFETCH(qint64, expected);

        WaveformWidget view;
        show_at(view, width, length);
        QSignalSpy seeks(&view, &WaveformWidget::seek_requested);
        QTest::mouseClick(&view, button, {}, QPoint(x, 100));
        if (expected < 0) {
            QCOMPARE(seeks.size(), 0);
            return;
        }
        // One click is a press and a release; together they must ask for a single seek.
        QCOMPARE(seeks.size(), 1);
        QCOMPARE(seeks.first().first().toLongLong(), expected);
    }

    // Marks sit at their lines' columns over the picture, the selected one in
    // its own colour; elsewhere the picture shows.
    void marks_are_painted_at_their_columns_data()
    {
        QTest::addColumn<Times>("times");
        // An index into times, counting the lines without a stamp too.
        QTest::addColumn<int>("selected");
        QTest::addColumn<QList<int>>("marked");
        QTest::addColumn<int>("selected_x"); // -1: none
        QTest::addColumn<QList<int>>("clear");

        // The line without a stamp draws nothing but keeps its index, so 2 means the stamp at
        // 24'000, column 100. Columns 99, 101, 499 and 501 must show the picture: a mark is one
        // pixel wide.
        QTest::newRow("two marks, the second selected")
            << Times{qint64{120'000}, std::nullopt, qint64{24'000}} << 2 << QList<int>{500} << 100
            << QList<int>{99, 101, 300, 499, 501, 900};
        QTest::newRow("the first selected") << Times{qint64{120'000}, qint64{24'000}} << 0 << QList<int>{100} << 500
                                            << QList<int>{300, 900};
        QTest::newRow("nothing selected") << Times{qint64{120'000}, qint64{216'000}} << -1 << QList<int>{500, 900}
                                          << -1 << QList<int>{100, 700};
        // The selected line has no stamp, so the selection must draw no mark either.
        QTest::newRow("no stamps: the picture alone") << Times{std::nullopt} << 0 << QList<int>{} << -1
                                                      << QList<int>{100, 500, 900};
    }
    void marks_are_painted_at_their_columns()
    {
        QFETCH(Times, times);
        QFETCH(int, selected);
        QFETCH(QList<int>, marked);
        QFETCH(int, selected_x);
        QFETCH(QList<int>, clear);

        WaveformWidget view;
        QPixmap picture(1000, 220);
        picture.fill(Qt::black);
        view.set_background(picture);
        show_at(view, 1000, SONG);
        view.set_stamp_times(times);
        view.set_selected_line(selected >= 0 ? std::optional<int>(selected) : std::nullopt);

        const QImage shown = view.grab().toImage();
        for (const int x : marked)
            QCOMPARE(shown.pixelColor(x, 110), WaveformWidget::marker_colour());
        if (selected_x >= 0)
            QCOMPARE(shown.pixelColor(selected_x, 110), WaveformWidget::selected_marker_colour());
        for (const int x : clear)
            QCOMPARE(shown.pixelColor(x, 110), QColor(Qt::black));
    }

    // The playhead and the selected mark repaint only their columns: after
    // any walk of them the screen shows what a fresh paint shows.
    void the_screen_shows_a_fresh_paint_after_a_walk_data()
    {
        QTest::addColumn<bool>("alpha");
        QTest::addColumn<int>("ratio_steps");
        QTest::addColumn<double>("ratio_step");
        QTest::addColumn<int>("selection_steps");
        // 0.7 of a column a step over 1000 px, so some steps stay within the column they were in.
        QTest::newRow("the playhead creeping on") << false << 400 << 0.0007 << 0;
        QTest::newRow("the playhead leaping on") << false << 40 << 0.013 << 0;
        QTest::newRow("the playhead leaping back") << false << 40 << -0.011 << 0;
        QTest::newRow("the selection moving from mark to mark") << false << 0 << 0.0 << 7;
        // The playhead ends at 0.21, about column 210, so it passes over the marks at columns 50
        // and 125.
        QTest::newRow("both at once") << false << 300 << 0.0007 << 7;
        QTest::newRow("both at once over a see-through picture") << true << 300 << 0.0007 << 7;
    }
    void the_screen_shows_a_fresh_paint_after_a_walk()
    {
        QFETCH(bool, alpha);
        QFETCH(int, ratio_steps);
        QFETCH(double, ratio_step);
        QFETCH(int, selection_steps);
        // A picture with a different colour in every column, so that a
        // column left unmended shows.
        QImage gradient(997, 220, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        // Neighbouring columns differ by 1 in red and 7 in green, modulo 256. At 997 px the
        // picture is also not the view's width, so its columns do not match the view's one to one.
        for (int y = 0; y < gradient.height(); ++y) {
            for (int x = 0; x < gradient.width(); ++x)
                gradient.setPixel(x, y, qRgba(x % 256, (x * 7 + y) % 256, y, alpha ? 200 : 255));
        }
        const QPixmap picture = QPixmap::fromImage(gradient);
        // At 240 ms a column, 30'000 and 30'100 both fall in column 125: moving the selection off
        // one must leave the other drawn rightly.
        const Times times{qint64{12'000}, qint64{30'000}, std::nullopt, qint64{30'100}, qint64{100'000},
                          qint64{101'000}, qint64{200'000}, qint64{239'000}};
        const auto make = [&](WaveformWidget &view) {
            view.resize(1000, 220);
            view.set_background(picture);
            view.set_song_length(SONG);
            view.set_stamp_times(times);
        };
        WaveformWidget view;
        make(view);
        QVERIFY(test::show_exposed(view));
        // The backward walk covers 40 * 0.011 = 0.44, so it starts at 0.9 and ends at 0.46, within
        // the song.
        double ratio = ratio_step < 0 ? 0.9 : 0.0;
        int selected = 0;
        for (int step = 0; step < std::max(ratio_steps, selection_steps); ++step) {
            if (step < ratio_steps) {
                ratio += ratio_step;
                view.set_ratio(ratio);
            }
            if (step < selection_steps) {
                // Steps of 3 among 8 lines visit 3, 6, 1, 4, 7, 2, 5: each line but the first,
                // including the one without a stamp.
                selected = (selected + 3) % static_cast<int>(times.size());
                view.set_selected_line(selected);
            }
            // Delivers the pending repaint after each step. Otherwise the updates would merge into
            // one larger repaint, and a column missed by a single step could be covered by
            // another.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        }
        WaveformWidget fresh;
        make(fresh);
        // Takes the ratio the view holds, so both views draw from the same value whatever
        // set_ratio did with the one passed in.
        fresh.set_ratio(view.ratio());
        if (selection_steps > 0)
            fresh.set_selected_line(selected);
        // Reads back the pixels on the screen. A grab of the view would repaint it whole and hide
        // a stale column.
        const QImage shown = view.screen()->grabWindow(view.winId()).toImage().convertToFormat(QImage::Format_RGB32);
        const QImage expected = fresh.grab().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(shown.size(), expected.size());
        int differing = 0;
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x)
                differing += shown.pixel(x, y) != expected.pixel(x, y) ? 1 : 0;
        }
        QCOMPARE(differing, 0);
    }

    // A change of the lines, the selection or the picture repaints the view
    // at once; the marks follow the view's width.
    void changes_show_at_once_and_marks_follow_the_width()
    {
        WaveformWidget view;
        QPixmap picture(1000, 220);
        picture.fill(Qt::black);
        view.set_background(picture);
        show_at(view, 1000, SONG);
        test::PaintCounter counter;
        view.installEventFilter(&counter);

        view.set_stamp_times({qint64{120'000}});
        // The wait comes before the colour check, because the grab in there paints even if the
        // view never asked for it.
        QTRY_VERIFY(counter.paints >= 1);
        QCOMPARE(colour_at(view, 500), WaveformWidget::marker_colour());

        // Taken after the colour check, whose grab sends a paint event of its own and would raise
        // the count.
        const int before = counter.paints;
        view.set_selected_line(0);
        QTRY_VERIFY(counter.paints > before);
        QCOMPARE(colour_at(view, 500), WaveformWidget::selected_marker_colour());

        view.resize(500, 220);
        // 120'000 of 240'000 ms is half of the new 500 px.
        QTRY_COMPARE(view.stamp_markers().selected_column, std::optional<int>(250));
        QCOMPARE(colour_at(view, 250), WaveformWidget::selected_marker_colour());

        // A new song's picture of the same size replaces the marked one.
        QPixmap next(1000, 220);
        next.fill(Qt::darkBlue);
        view.set_background(next);
        QCOMPARE(colour_at(view, 100), QColor(Qt::darkBlue));
        QCOMPARE(colour_at(view, 250), WaveformWidget::selected_marker_colour());
    }
};

QTEST_MAIN(TestWaveformWidget)
#include "test_waveform_widget.moc"

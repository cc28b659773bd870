// The detail view as the person uses it, with real mouse events on a widget
// given generated peaks: a click seeks, a dragged mark asks to retime its
// line once it is let go, a double-click on a mark selects its line,
// Ctrl+wheel zooms within the limits, and a tick that moves nothing visible
// does not repaint.

#include "tests/support/paint_counter.h"
#include "tests/support/shown_widget.h"
#include "waveform/detail_waveform_widget.h"
#include "waveform/spectrogram_band.h"
#include "waveform/waveform_widget.h"

#include <QApplication>
#include <QPainter>
#include <QSignalSpy>
#include <QWheelEvent>
#include <QtTest>

#include <cmath>
#include <memory>
#include <vector>

using namespace tavrinel;

namespace {

constexpr int RATE = 8'000;
constexpr qint64 SONG_MS = 60'000;
constexpr int WIDTH = 800; // 8 s over 800 px: 10 ms a column

// A minute of silence with a loud 440 Hz stretch from 30.5 to 31.5 s.
std::vector<float> song_samples()
{
    std::vector<float> samples(static_cast<std::size_t>(RATE * SONG_MS / 1000), 0.0f);
    for (qint64 i = RATE * 30'500 / 1000; i < RATE * 31'500 / 1000; ++i)
        samples[static_cast<std::size_t>(i)] = 0.9f * static_cast<float>(std::sin(2 * M_PI * 440.0 * i / RATE));
    return samples;
}

std::shared_ptr<const PeakData> song_peaks()
{
    return std::make_shared<const PeakData>(PeakData::from_samples(song_samples(), RATE));
}

// The rows of the image in colour at column x.
int rows_in(const QImage &image, int x, const QColor &colour)
{
    int rows = 0;
    for (int y = 0; y < image.height(); ++y)
        rows += QColor(image.pixel(x, y)) == colour ? 1 : 0;
    return rows;
}

int magma_rows_in(const QImage &image, int x, int from_index)
{
    int rows = 0;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb pixel = image.pixel(x, y) | 0xff000000u;
        for (int i = from_index; i < 256; ++i) {
            if (pixel == (magma_colours()[static_cast<std::size_t>(i)] | 0xff000000u)) {
                ++rows;
                break;
            }
        }
    }
    return rows;
}

DetailMarks three_marks()
{
    DetailMarks marks;
    marks.markers = {{0, 28'000, QStringLiteral("first")},
                     {1, 31'000, QStringLiteral("second")},
                     {2, 40'000, QStringLiteral("third")}};
    marks.word_times = {31'000, 31'500, 32'000};
    return marks;
}

void send_wheel(QWidget &widget, int delta, Qt::KeyboardModifiers modifiers)
{
    const QPointF at(widget.width() / 2.0, widget.height() / 2.0);
    QWheelEvent event(at, widget.mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(&widget, &event);
}

} // namespace

class TestDetailWaveformWidget : public QObject
{
    Q_OBJECT

    std::shared_ptr<const PeakData> peaks = song_peaks();
    std::unique_ptr<DetailWaveformWidget> view;

    // Playhead at 30 s: the window starts at 27.33 s (column 2733), so
    // x = (ms - 27330) / 10; the marks stand at x 67 and 367, the third is out of view.
    void make_view(qint64 position = 30'000)
    {
        view = std::make_unique<DetailWaveformWidget>();
        view->resize(WIDTH, DetailWaveformWidget::STRIP_HEIGHT);
        view->set_peaks(peaks);
        view->set_song_length(SONG_MS);
        view->set_position(position);
        view->set_marks(three_marks());
        QVERIFY(test::show_exposed(*view));
        QCOMPARE(view->width(), WIDTH);
    }

private slots:
    void cleanup() { view.reset(); }

    void click_and_drag_data()
    {
        QTest::addColumn<qint64>("position");
        QTest::addColumn<QList<int>>("path"); // press x, moves..., release x
        QTest::addColumn<qint64>("seek");     // -1: no seek asked for
        QTest::addColumn<int>("row");         // -1: no retime asked for
        QTest::addColumn<qint64>("retime");

        QTest::newRow("a click away from the marks seeks there")
            << qint64{30'000} << QList<int>{500, 500} << qint64{32'330} << -1 << qint64{0};
        QTest::newRow("a click 13 px beside a mark seeks")
            << qint64{30'000} << QList<int>{380, 380} << qint64{31'130} << -1 << qint64{0};
        QTest::newRow("a mark dragged to the right") << qint64{30'000} << QList<int>{367, 420, 500} << qint64{-1} << 1
                                                     << qint64{32'330};
        QTest::newRow("taken 1 px beside, the mark keeps its distance to the pointer")
            << qint64{30'000} << QList<int>{368, 500} << qint64{-1} << 1 << qint64{32'320};
        QTest::newRow("a mark dragged to the left")
            << qint64{30'000} << QList<int>{67 + 3, 20, 10} << qint64{-1} << 0 << qint64{27'400};
        QTest::newRow("a drag that ends where it started changes nothing")
            << qint64{30'000} << QList<int>{367, 450, 300, 367} << qint64{-1} << -1 << qint64{0};
        QTest::newRow("a press and release on a mark changes nothing")
            << qint64{30'000} << QList<int>{366, 366} << qint64{-1} << -1 << qint64{0};
        // At 27 s the window is 24.33..32.33 s, the first mark at x 367.
        QTest::newRow("dragged before the window's start: the earliest time in view")
            << qint64{27'000} << QList<int>{367, -50} << qint64{-1} << 0 << qint64{24'330};
        // Near the end the window is 52..60 s; a mark at 58 s (row 3) is at x 600.
        QTest::newRow("never past the song's end")
            << qint64{59'000} << QList<int>{600, 900} << qint64{-1} << 3 << qint64{60'000};
    }
    void click_and_drag()
    {
        QFETCH(qint64, position);
        QFETCH(QList<int>, path);
        QFETCH(qint64, seek);
        QFETCH(int, row);
        QFETCH(qint64, retime);

        make_view(position);
        DetailMarks marks = three_marks();
        marks.markers.push_back({3, 58'000, QStringLiteral("last")});
        view->set_marks(marks);
        QSignalSpy seeks(view.get(), &DetailWaveformWidget::seek_requested);
        QSignalSpy retimes(view.get(), &DetailWaveformWidget::retime_requested);
        const int y = view->height() / 2;

        QTest::mousePress(view.get(), Qt::LeftButton, {}, QPoint(path.first(), y));
        for (qsizetype i = 1; i + 1 < path.size(); ++i) {
            QTest::mouseMove(view.get(), QPoint(path[i], y));
            // While dragged the mark moves in the view only; the marks it was given stay.
            QCOMPARE(view->marks(), marks);
        }
        QTest::mouseRelease(view.get(), Qt::LeftButton, {}, QPoint(path.last(), y));

        QCOMPARE(seeks.size(), seek >= 0 ? 1 : 0);
        if (seek >= 0)
            QCOMPARE(seeks.first().first().toLongLong(), seek);
        QCOMPARE(retimes.size(), row >= 0 ? 1 : 0);
        if (row >= 0) {
            QCOMPARE(retimes.first().at(0).toInt(), row);
            QCOMPARE(retimes.first().at(1).toLongLong(), retime);
        }
        // Once let go, no mark is shown away from its line's time.
        for (const PlacedMarker &placed : view->placed_markers())
            QVERIFY(!placed.moving);
    }

    // Word ticks at 29 s (x 167) and 30 s (x 267) of row 1, its line ending at 32 s.
    void word_tick_drags_within_its_neighbours_data()
    {
        QTest::addColumn<QList<int>>("path"); // press x, moves..., release x
        QTest::addColumn<int>("word");        // -1: no retime asked for
        QTest::addColumn<qint64>("retime");

        QTest::newRow("dragged to the right") << QList<int>{267, 290, 300} << 2 << qint64{30'330};
        QTest::newRow("never past the next word") << QList<int>{167, 300} << 1 << qint64{30'000};
        QTest::newRow("never before the word before") << QList<int>{167, 50} << 1 << qint64{28'000};
        QTest::newRow("the last word never past the end tag") << QList<int>{267, 900} << 2 << qint64{32'000};
        QTest::newRow("back where it started: nothing") << QList<int>{167, 200, 167} << -1 << qint64{0};
    }
    void word_tick_drags_within_its_neighbours()
    {
        QFETCH(QList<int>, path);
        QFETCH(int, word);
        QFETCH(qint64, retime);

        make_view();
        DetailMarks marks = three_marks();
        marks.word_times = {28'000, 29'000, 30'000, 32'000};
        marks.word_ticks = {{1, 0, 28'000, 0, 29'000}, {1, 1, 29'000, 28'000, 30'000}, {1, 2, 30'000, 29'000, 32'000}};
        view->set_marks(marks);
        QSignalSpy words(view.get(), &DetailWaveformWidget::word_retime_requested);
        QSignalSpy lines(view.get(), &DetailWaveformWidget::retime_requested);
        QSignalSpy seeks(view.get(), &DetailWaveformWidget::seek_requested);
        const int y = view->height() - 5;

        QTest::mousePress(view.get(), Qt::LeftButton, {}, QPoint(path.first(), y));
        for (qsizetype i = 1; i + 1 < path.size(); ++i)
            QTest::mouseMove(view.get(), QPoint(path[i], y));
        QTest::mouseRelease(view.get(), Qt::LeftButton, {}, QPoint(path.last(), y));

        QCOMPARE(seeks.size(), 0);
        QCOMPARE(lines.size(), 0);
        QCOMPARE(words.size(), word >= 0 ? 1 : 0);
        if (word >= 0) {
            QCOMPARE(words.first().at(0).toInt(), 1);
            QCOMPARE(words.first().at(1).toInt(), word);
            QCOMPARE(words.first().at(2).toLongLong(), retime);
        }
    }

    void dragged_mark_shows_where_it_is_dragged()
    {
        make_view();
        const int y = view->height() / 2;
        QTest::mousePress(view.get(), Qt::LeftButton, {}, QPoint(367, y));
        QTest::mouseMove(view.get(), QPoint(450, y));
        const std::vector<PlacedMarker> placed = view->placed_markers();
        const auto moving = std::find_if(placed.begin(), placed.end(), [](const PlacedMarker &m) { return m.moving; });
        QVERIFY(moving != placed.end());
        QCOMPARE(moving->row, 1);
        QCOMPARE(moving->ms, qint64{31'830});
        QCOMPARE(moving->x, 450);
        QTest::mouseRelease(view.get(), Qt::LeftButton, {}, QPoint(450, y));
    }

    void double_click_on_a_mark_selects_its_line_data()
    {
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("row"); // -1: none
        QTest::newRow("on the second mark") << 367 << 1;
        QTest::newRow("3 px beside the first mark") << 70 << 0;
        QTest::newRow("away from the marks") << 600 << -1;
    }
    void double_click_on_a_mark_selects_its_line()
    {
        QFETCH(int, x);
        QFETCH(int, row);
        make_view();
        QSignalSpy activated(view.get(), &DetailWaveformWidget::line_activated);
        QSignalSpy retimes(view.get(), &DetailWaveformWidget::retime_requested);
        QTest::mouseDClick(view.get(), Qt::LeftButton, {}, QPoint(x, view->height() / 2));
        QCOMPARE(activated.size(), row >= 0 ? 1 : 0);
        if (row >= 0)
            QCOMPARE(activated.first().first().toInt(), row);
        QCOMPARE(retimes.size(), 0);
    }

    void ctrl_wheel_zooms_within_limits_data()
    {
        QTest::addColumn<int>("notches"); // up (in) when positive
        QTest::addColumn<bool>("with_ctrl");
        QTest::addColumn<qint64>("span");
        QTest::newRow("one notch in") << 1 << true << qint64{6'000};
        QTest::newRow("one notch out") << -1 << true << qint64{12'000};
        QTest::newRow("far in stops at 2 s") << 20 << true << qint64{2'000};
        QTest::newRow("far out stops at 60 s") << -20 << true << qint64{60'000};
        QTest::newRow("without Ctrl the wheel does not zoom") << 3 << false << qint64{8'000};
    }
    void ctrl_wheel_zooms_within_limits()
    {
        QFETCH(int, notches);
        QFETCH(bool, with_ctrl);
        QFETCH(qint64, span);
        make_view();
        QCOMPARE(view->span_ms(), DETAIL_DEFAULT_SPAN_MS);
        for (int i = 0; i < std::abs(notches); ++i)
            send_wheel(*view, notches > 0 ? 120 : -120, with_ctrl ? Qt::ControlModifier : Qt::NoModifier);
        QCOMPARE(view->span_ms(), span);
        // The playhead keeps its place a third in unless the song's start holds the window.
        QCOMPARE(view->shown_window().axis.span_ms, span);
        QVERIFY(view->shown_window().axis.column_of(30'000).has_value());
    }

    void half_notches_add_up_to_one_step()
    {
        make_view();
        send_wheel(*view, 60, Qt::ControlModifier);
        QCOMPARE(view->span_ms(), DETAIL_DEFAULT_SPAN_MS);
        send_wheel(*view, 60, Qt::ControlModifier);
        QCOMPARE(view->span_ms(), qint64{6'000});
    }

    void paints_the_waveform_the_marks_and_the_playhead()
    {
        make_view();
        view->set_selected_row(1);
        QImage image(WIDTH, DetailWaveformWidget::STRIP_HEIGHT, QImage::Format_RGB32);
        QPainter painter(&image);
        view->paint(painter, image.width(), image.height());
        painter.end();

        // The waveform's band: find it where the loud stretch (x 317..417) is drawn.
        const auto wave_rows_in = [&](int x) {
            int rows = 0;
            for (int y = 0; y < image.height(); ++y)
                rows += QColor(image.pixel(x, y)) == QColor(0, 255, 0) ? 1 : 0;
            return rows;
        };
        QVERIFY2(wave_rows_in(340) > 30, "the loud stretch is drawn tall");
        QVERIFY2(wave_rows_in(200) <= 1, "silence is a flat line");
        // The playhead a third in: 30 s is column 267.
        QCOMPARE(QColor(image.pixel(267, 5)), QColor(Qt::red));
        // The selected mark in its colour, the other one in the marks' grey.
        QCOMPARE(QColor(image.pixel(367, 50)), WaveformWidget::selected_marker_colour());
        QCOMPARE(QColor(image.pixel(67, 50)), WaveformWidget::marker_colour());
        // Word ticks low in the strip, under the marks.
        QCOMPARE(QColor(image.pixel(417, image.height() - 20)), DetailWaveformWidget::word_tick_colour());
    }

    void shows_the_message_without_peaks()
    {
        make_view();
        view->set_message(QStringLiteral("波形を作成中…"));
        QCOMPARE(view->shown_message(), QString());
        view->set_peaks(nullptr);
        QCOMPARE(view->shown_message(), QStringLiteral("波形を作成中…"));
        QSignalSpy seeks(view.get(), &DetailWaveformWidget::seek_requested);
        QSignalSpy retimes(view.get(), &DetailWaveformWidget::retime_requested);
        QTest::mousePress(view.get(), Qt::LeftButton, {}, QPoint(367, 50));
        QTest::mouseRelease(view.get(), Qt::LeftButton, {}, QPoint(500, 50));
        QCOMPARE(seeks.size(), 0);
        QCOMPARE(retimes.size(), 0);
    }

    void the_spectrogram_band_shows_and_hides()
    {
        make_view();
        view->set_spectrogram(std::make_shared<const Spectrogram>(Spectrogram::from_samples(song_samples(), RATE)));
        QCOMPARE(view->height(), DetailWaveformWidget::STRIP_HEIGHT);
        view->set_spectrogram_shown(true);
        QVERIFY(view->spectrogram_shown());
        QCOMPARE(view->height(), DetailWaveformWidget::STRIP_HEIGHT + DetailWaveformWidget::SPECTROGRAM_HEIGHT);

        QImage image(WIDTH, view->height(), QImage::Format_RGB32);
        QPainter painter(&image);
        view->paint(painter, image.width(), image.height());
        painter.end();
        // The tone lights the upper half of the colour map in its band's
        // rows only (x 340); silence shows the map's darkest (x 200).
        const int lit = magma_rows_in(image, 340, 128);
        QVERIFY2(lit >= 1 && lit <= 4, qPrintable(QString::number(lit)));
        QVERIFY(magma_rows_in(image, 340, 0) >= DetailWaveformWidget::SPECTROGRAM_HEIGHT);
        QCOMPARE(magma_rows_in(image, 200, 1), 0);
        // (The map's darkest is the black of the background.)
        QVERIFY(rows_in(image, 200, QColor(magma_colours()[0])) >= DetailWaveformWidget::SPECTROGRAM_HEIGHT);
        // The waveform keeps its height above the band, and the marks run through it.
        QVERIFY(rows_in(image, 340, QColor(0, 255, 0)) > 30);
        const int mark_rows = rows_in(image, 67, WaveformWidget::marker_colour());
        QVERIFY2(mark_rows > DetailWaveformWidget::SPECTROGRAM_HEIGHT + 40, qPrintable(QString::number(mark_rows)));

        view->set_spectrogram_shown(false);
        QCOMPARE(view->height(), DetailWaveformWidget::STRIP_HEIGHT);
        QImage hidden(WIDTH, view->height(), QImage::Format_RGB32);
        QPainter again(&hidden);
        view->paint(again, hidden.width(), hidden.height());
        again.end();
        QCOMPARE(magma_rows_in(hidden, 340, 128), 0);
    }

    // Read as far as 31 s, halfway through the loud stretch: the wave and
    // the band show up to there, the rest is striped as not ready, and once
    // all is ready the stretch shows whole.
    void what_is_not_read_yet_shows_as_not_ready_data()
    {
        QTest::addColumn<bool>("band");
        QTest::newRow("the waveform alone") << false;
        QTest::newRow("with the spectrogram band") << true;
    }
    void what_is_not_read_yet_shows_as_not_ready()
    {
        QFETCH(bool, band);
        const std::vector<float> samples = song_samples();
        const std::size_t read = RATE * 31;
        PeakData::Builder part_peaks(RATE);
        Spectrogram::Builder part_levels(RATE, static_cast<qint64>(samples.size()));
        part_peaks.add(std::span<const float>(samples.data(), read));
        part_levels.add(std::span<const float>(samples.data(), read));
        make_view();
        view->set_spectrogram_shown(band);
        view->set_spectrogram(std::make_shared<const Spectrogram>(part_levels.snapshot()));
        view->set_peaks(std::make_shared<const PeakData>(part_peaks.snapshot()));
        view->set_ready_until(31'000);
        const auto painted = [&] {
            QImage image(WIDTH, view->height(), QImage::Format_RGB32);
            QPainter painter(&image);
            view->paint(painter, image.width(), image.height());
            return image;
        };
        const QImage partial = painted();
        const QColor stripes = not_ready_brush(QColor(0, 255, 0), QColor(0, 0, 0)).color();
        // 30.8 s is column 347, 31.2 s column 387.
        QVERIFY(rows_in(partial, 347, QColor(0, 255, 0)) > 30);
        QCOMPARE(rows_in(partial, 387, QColor(0, 255, 0)), 0);
        QVERIFY2(rows_in(partial, 387, stripes) >= partial.height() / 16, qPrintable(QString::number(rows_in(partial, 387, stripes))));
        QCOMPARE(rows_in(partial, 347, stripes), 0);
        if (band) {
            QVERIFY(magma_rows_in(partial, 347, 128) >= 1);
            QCOMPARE(magma_rows_in(partial, 387, 128), 0);
        }

        view->set_spectrogram(std::make_shared<const Spectrogram>(Spectrogram::from_samples(samples, RATE)));
        view->set_peaks(peaks);
        view->set_ready_until(std::nullopt);
        const QImage whole = painted();
        QVERIFY(rows_in(whole, 387, QColor(0, 255, 0)) > 30);
        QCOMPARE(rows_in(whole, 387, stripes), 0);
        if (band)
            QVERIFY(magma_rows_in(whole, 387, 128) >= 1);
    }

    void voice_onsets_are_ticked()
    {
        make_view();
        view->set_voice_onsets(std::make_shared<const std::vector<qint64>>(std::vector<qint64>{32'000, 45'000}));
        QImage image(WIDTH, DetailWaveformWidget::STRIP_HEIGHT, QImage::Format_RGB32);
        QPainter painter(&image);
        view->paint(painter, image.width(), image.height());
        painter.end();
        // 32 s is column 467; the other onset is out of view.
        QCOMPARE(rows_in(image, 467, DetailWaveformWidget::voice_tick_colour()), 8);
        int ticked = 0;
        for (int x = 0; x < WIDTH; ++x)
            ticked += rows_in(image, x, DetailWaveformWidget::voice_tick_colour()) > 0 ? 1 : 0;
        QCOMPARE(ticked, 1);
    }

    void a_dragged_mark_lands_on_a_voice_onset_data()
    {
        QTest::addColumn<int>("to_x");
        QTest::addColumn<bool>("shift");
        QTest::addColumn<qint64>("retime");
        // The second mark (31 s) stands at x 367; an onset at 32 s.
        QTest::newRow("let go 40 ms before the onset: on it") << 463 << false << qint64{32'000};
        QTest::newRow("let go 70 ms after it: on it") << 474 << false << qint64{32'000};
        QTest::newRow("with Shift: where let go") << 463 << true << qint64{31'960};
        QTest::newRow("let go 130 ms after it: where let go") << 480 << false << qint64{32'130};
    }
    void a_dragged_mark_lands_on_a_voice_onset()
    {
        QFETCH(int, to_x);
        QFETCH(bool, shift);
        QFETCH(qint64, retime);
        make_view();
        view->set_voice_onsets(std::make_shared<const std::vector<qint64>>(std::vector<qint64>{32'000}));
        QSignalSpy retimes(view.get(), &DetailWaveformWidget::retime_requested);
        const int y = view->height() / 2;
        const Qt::KeyboardModifiers modifiers = shift ? Qt::ShiftModifier : Qt::NoModifier;
        QTest::mousePress(view.get(), Qt::LeftButton, {}, QPoint(367, y));
        QTest::mouseMove(view.get(), QPoint(to_x, y));
        QTest::mouseRelease(view.get(), Qt::LeftButton, modifiers, QPoint(to_x, y));
        QCOMPARE(retimes.size(), 1);
        QCOMPARE(retimes.first().at(0).toInt(), 1);
        QCOMPARE(retimes.first().at(1).toLongLong(), retime);
    }

    void repaints_only_when_something_visible_moved()
    {
        make_view();
        test::PaintCounter counter;
        view->installEventFilter(&counter);
        QApplication::processEvents();
        counter.paints = 0;

        // 30.001..30.006 s: the window starts at the same column and the playhead stays.
        for (qint64 ms = 30'001; ms <= 30'006; ++ms)
            view->set_position(ms);
        QApplication::processEvents();
        QApplication::processEvents();
        QCOMPARE(counter.paints, 0);

        view->set_position(30'020); // two columns on
        QTRY_COMPARE(counter.paints, 1);
        QCOMPARE(view->shown_window().first_column, qint64{2'735});
    }
};

QTEST_MAIN(TestDetailWaveformWidget)
#include "test_detail_waveform_widget.moc"

// The detail view keeps what it drew and draws only what came into view as
// it scrolls (round a ring of columns), and repaints only the playhead's
// strips while the window stands still. Whatever the walk of positions, zooms and changes before, the view
// must look exactly as one drawn from scratch at the same place: drawn into an
// image at one and two device pixels a pixel, and as the screen shows it;
// and its waveform must stand at the song's times (clicks in the song).

#include "tests/support/shown_widget.h"
#include "waveform/detail_waveform_widget.h"

#include <QApplication>
#include <QPainter>
#include <QScreen>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

using namespace tavrinel;

namespace {

constexpr int RATE = 8'000;
constexpr qint64 SONG_MS = 60'000;
constexpr int WIDTH = 640;

constexpr qint64 CLICK_EVERY_MS = 700;

// A minute of a tone whose loudness and pitch wander, so that every column
// of the waveform and of the band differs from its neighbours, under half
// of full scale; a full-scale click of a millisecond every 700 ms marks
// where the waveform must stand.
std::vector<float> song_samples()
{
    std::vector<float> samples(static_cast<std::size_t>(RATE * SONG_MS / 1000));
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const double t = static_cast<double>(i) / RATE;
        const double loudness = 0.25 + 0.2 * std::sin(2 * M_PI * 0.7 * t) * std::sin(2 * M_PI * 0.13 * t);
        samples[i] = static_cast<float>(loudness * std::sin(2 * M_PI * (300.0 + 200.0 * std::sin(t)) * t));
    }
    for (qint64 ms = CLICK_EVERY_MS; ms < SONG_MS; ms += CLICK_EVERY_MS) {
        for (qint64 i = ms * RATE / 1000; i < (ms + 1) * RATE / 1000; ++i)
            samples[static_cast<std::size_t>(i)] = 1.0f;
    }
    return samples;
}

// The highest row of the wave's colour in column x; the image's height for none.
int wave_top(const QImage &image, int x, QRgb wave)
{
    for (int y = 0; y < image.height(); ++y) {
        if ((image.pixel(x, y) | 0xff000000u) == (wave | 0xff000000u))
            return y;
    }
    return image.height();
}

DetailMarks some_marks()
{
    DetailMarks marks;
    for (int row = 0; row < 60; ++row)
        marks.markers.push_back({row, row * 1'000 + 137, QStringLiteral("行 %1 の歌詞").arg(row)});
    for (qint64 ms = 250; ms < SONG_MS; ms += 730)
        marks.word_times.push_back(ms);
    return marks;
}

// A labelled mark every step_ms over the song, as dense lyrics have them.
DetailMarks marks_every(qint64 step_ms)
{
    DetailMarks marks;
    int row = 0;
    for (qint64 ms = 0; ms < SONG_MS; ms += step_ms, ++row)
        marks.markers.push_back({row, ms, QStringLiteral("歌詞の行 %1").arg(row)});
    return marks;
}

// One change of the view between two drawings.
struct Step {
    enum Kind { Position, Span, Colours, Band, Select, Marks } kind = Position;
    qint64 value = 0; // Select: the row; Marks: their step (some_marks() for 0)
};

using Walk = QList<Step>;

// Playing on while the selection follows the mark whose time has come.
Walk following(qint64 from, qint64 to, qint64 step, qint64 marks_step_ms)
{
    Walk walk{{Step::Marks, marks_step_ms}};
    for (qint64 ms = from; step > 0 ? ms <= to : ms >= to; ms += step) {
        walk.append({Step::Position, ms});
        walk.append({Step::Select, ms / marks_step_ms});
    }
    return walk;
}

Walk playing(qint64 from, qint64 to, qint64 step)
{
    Walk walk;
    for (qint64 ms = from; step > 0 ? ms <= to : ms >= to; ms += step)
        walk.append({Step::Position, ms});
    return walk;
}

class Views
{
public:
    std::shared_ptr<const PeakData> peaks =
        std::make_shared<const PeakData>(PeakData::from_samples(song_samples(), RATE));
    std::shared_ptr<const Spectrogram> spectrogram =
        std::make_shared<const Spectrogram>(Spectrogram::from_samples(song_samples(), RATE));
    std::shared_ptr<const std::vector<qint64>> onsets =
        std::make_shared<const std::vector<qint64>>(std::vector<qint64>{20'100, 30'300, 31'900, 44'000, 59'500});

    std::unique_ptr<DetailWaveformWidget> make(bool band) const
    {
        auto view = std::make_unique<DetailWaveformWidget>();
        view->set_spectrogram_shown(band);
        view->resize(WIDTH, view->sizeHint().height() + 40);
        view->set_peaks(peaks);
        view->set_spectrogram(spectrogram);
        view->set_voice_onsets(onsets);
        view->set_song_length(SONG_MS);
        view->set_marks(some_marks());
        view->set_selected_row(30);
        return view;
    }
};

void apply(DetailWaveformWidget &view, const Step &step)
{
    switch (step.kind) {
    case Step::Position:
        view.set_position(step.value);
        break;
    case Step::Span:
        view.set_span(step.value);
        break;
    case Step::Colours:
        view.set_colours(step.value ? QColor(255, 255, 0) : QColor(0, 255, 0),
                         step.value ? QColor(20, 20, 80) : QColor(0, 0, 0));
        break;
    case Step::Band:
        view.set_spectrogram_shown(step.value != 0);
        break;
    case Step::Select:
        view.set_selected_row(static_cast<int>(step.value));
        break;
    case Step::Marks:
        view.set_marks(step.value > 0 ? marks_every(step.value) : some_marks());
        break;
    }
}

QImage drawn(DetailWaveformWidget &view, int pixel_ratio)
{
    QImage image(view.width() * pixel_ratio, view.height() * pixel_ratio, QImage::Format_RGB32);
    image.setDevicePixelRatio(pixel_ratio);
    image.fill(Qt::white);
    QPainter painter(&image);
    view.paint(painter, view.width(), view.height());
    return image;
}

// The number of pixels that differ, and the first of them.
QString differences(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return QStringLiteral("sizes differ");
    int count = 0;
    QPoint first;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (a.pixel(x, y) != b.pixel(x, y) && count++ == 0)
                first = QPoint(x, y);
        }
    }
    return count == 0 ? QString()
                      : QStringLiteral("%1 pixels differ, the first at %2, %3").arg(count).arg(first.x()).arg(first.y());
}

// Each click in view reaches higher than the tone beside it, in its column
// (or the one beside it: a time's column and the waveform's grid of columns
// may round apart by one) unless the playhead or a mark's line covers it.
QString clicks_misplaced(const DetailWaveformWidget &view, const QImage &image, QRgb wave)
{
    const TimeAxis &axis = view.shown_window().axis;
    const std::optional<int> playhead = axis.column_of(view.position_ms());
    const qint64 first = (axis.start_ms / CLICK_EVERY_MS + 1) * CLICK_EVERY_MS;
    for (qint64 ms = first; ms < axis.start_ms + axis.span_ms; ms += CLICK_EVERY_MS) {
        const std::optional<int> column = axis.column_of(ms);
        if (!column || *column < 4 || *column >= view.width() - 4 || (playhead && std::abs(*playhead - *column) <= 3))
            continue;
        const std::vector<PlacedMarker> marks = view.placed_markers();
        if (std::any_of(marks.cbegin(), marks.cend(), [&](const PlacedMarker &mark) { return std::abs(mark.x - *column) <= 3; }))
            continue;
        const int top = std::min({wave_top(image, *column - 1, wave), wave_top(image, *column, wave),
                                  wave_top(image, *column + 1, wave)});
        for (const int beside : {*column - 3, *column + 3}) {
            if (wave_top(image, beside, wave) < top + 5)
                return QStringLiteral("the click at %1 ms does not stand out in column %2 (top %3, %4 beside)")
                    .arg(ms)
                    .arg(*column)
                    .arg(top)
                    .arg(wave_top(image, beside, wave));
        }
    }
    return {};
}

} // namespace

class TestDetailViewScrolling : public QObject
{
    Q_OBJECT

    Views views;

    static void walks()
    {
        QTest::addColumn<Walk>("walk");
        QTest::addColumn<bool>("band");
        QTest::newRow("playing on 10 ms a tick") << playing(30'000, 31'500, 10) << false;
        QTest::newRow("playing on 10 ms a tick with the band") << playing(30'000, 31'500, 10) << true;
        QTest::newRow("playing on in uneven steps") << playing(20'003, 27'000, 97) << true;
        QTest::newRow("playing on for twenty seconds, round the kept picture twice")
            << playing(10'000, 30'000, 10) << true;
        QTest::newRow("playing backwards") << playing(31'000, 29'000, -30) << true;
        QTest::newRow("a seek by half a window")
            << (playing(30'000, 30'200, 10) + playing(34'000, 34'200, 10)) << true;
        QTest::newRow("a seek far away") << (playing(30'000, 30'100, 10) + playing(50'000, 50'100, 10)) << true;
        QTest::newRow("playing from the song's start") << playing(0, 3'500, 10) << true;
        QTest::newRow("playing into the song's end") << playing(54'000, SONG_MS, 20) << true;
        Walk zoomed = playing(30'000, 30'300, 10);
        zoomed.append({Step::Span, 3'000});
        zoomed += playing(30'310, 30'800, 10);
        zoomed.append({Step::Span, 60'000});
        zoomed += playing(30'810, 33'000, 40);
        QTest::newRow("zoomed in and out while playing") << zoomed << true;
        Walk recoloured = playing(30'000, 30'300, 10);
        recoloured.append({Step::Colours, 1});
        recoloured += playing(30'310, 30'600, 10);
        QTest::newRow("colours changed while playing") << recoloured << true;
        Walk band = playing(30'000, 30'300, 10);
        band.append({Step::Band, 0});
        band += playing(30'310, 30'600, 10);
        band.append({Step::Band, 1});
        band += playing(30'610, 30'900, 10);
        QTest::newRow("the band hidden and shown while playing") << band << true;
        QTest::newRow("the selection follows a mark every 10 ms, one a tick")
            << following(30'000, 31'500, 10, 10) << true;
        QTest::newRow("the selection follows labelled marks whose labels the edges cut")
            << following(30'000, 33'000, 10, 250) << true;
        QTest::newRow("the selection follows labelled marks, playing backwards")
            << following(33'000, 30'000, -30, 250) << false;
        Walk zoomed_following = following(30'000, 30'500, 10, 250);
        zoomed_following.append({Step::Span, 3'000});
        zoomed_following += following(30'510, 31'000, 10, 250);
        QTest::newRow("the selection follows labelled marks, zoomed in") << zoomed_following << true;
        Walk remarked = following(30'000, 30'500, 10, 250);
        remarked.append({Step::Marks, 0});
        remarked.append({Step::Select, 31});
        remarked += playing(30'510, 31'000, 10);
        remarked.append({Step::Marks, 400});
        remarked += following(31'010, 31'500, 10, 400);
        QTest::newRow("the marks changed while playing") << remarked << true;
        Walk standing{{Step::Marks, 250}, {Step::Position, 30'000}};
        for (int row = 110; row < 130; ++row)
            standing.append({Step::Select, row});
        QTest::newRow("the selection moved while the window stands") << standing << true;
    }

private slots:
    void drawn_after_a_walk_as_drawn_from_scratch_data()
    {
        walks();
    }
    void drawn_after_a_walk_as_drawn_from_scratch()
    {
        QFETCH(Walk, walk);
        QFETCH(bool, band);
        for (const int pixel_ratio : {1, 2}) {
            const std::unique_ptr<DetailWaveformWidget> view = views.make(band);
            for (const Step &step : walk) {
                apply(*view, step);
                // Drawn at each step, as a paint would.
                (void)drawn(*view, pixel_ratio);
            }
            const QImage walked = drawn(*view, pixel_ratio);
            const std::unique_ptr<DetailWaveformWidget> fresh = views.make(band);
            for (const Step &step : walk) {
                if (step.kind != Step::Position)
                    apply(*fresh, step);
            }
            fresh->set_position(view->position_ms());
            QCOMPARE(fresh->shown_window().first_column, view->shown_window().first_column);
            (void)drawn(*fresh, pixel_ratio);
            const QString differ = differences(walked, drawn(*fresh, pixel_ratio));
            QVERIFY2(differ.isEmpty(), qPrintable(QStringLiteral("at %1 px a pixel: ").arg(pixel_ratio) + differ));
            if (pixel_ratio == 1) {
                const bool recoloured = std::any_of(walk.cbegin(), walk.cend(), [](const Step &step) {
                    return step.kind == Step::Colours && step.value != 0;
                });
                const QString misplaced =
                    clicks_misplaced(*view, walked, recoloured ? qRgb(255, 255, 0) : qRgb(0, 255, 0));
                QVERIFY2(misplaced.isEmpty(), qPrintable(misplaced));
            }
        }
    }

    // The screen shows what a fresh paint shows: a playhead moved over a
    // standing window repaints its old strip as well as its new one.
    void the_screen_shows_a_fresh_paint_after_a_walk_data()
    {
        walks();
    }
    void the_screen_shows_a_fresh_paint_after_a_walk()
    {
        QFETCH(Walk, walk);
        QFETCH(bool, band);
        const std::unique_ptr<DetailWaveformWidget> view = views.make(band);
        QVERIFY(test::show_exposed(*view));
        for (const Step &step : walk) {
            apply(*view, step);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        const QImage shown = view->screen()->grabWindow(view->winId()).toImage().convertToFormat(QImage::Format_RGB32);
        const std::unique_ptr<DetailWaveformWidget> fresh = views.make(band);
        for (const Step &step : walk) {
            if (step.kind != Step::Position)
                apply(*fresh, step);
        }
        fresh->set_position(view->position_ms());
        const QString differ = differences(shown, fresh->grab().toImage().convertToFormat(QImage::Format_RGB32));
        QVERIFY2(differ.isEmpty(), qPrintable(differ));
    }
};

QTEST_MAIN(TestDetailViewScrolling)
#include "test_detail_view_scrolling.moc"

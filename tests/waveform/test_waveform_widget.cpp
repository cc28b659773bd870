// The whole-song view as a widget: the time a click asks for.

#include "waveform/waveform_widget.h"

#include <QSignalSpy>
#include <QtTest>

using namespace tavrinel;

namespace {

constexpr qint64 SONG = 240'000; // 240 ms a column over 1000 px

} // namespace

class TestWaveformWidget : public QObject
{
    Q_OBJECT

    static void show_at(WaveformWidget &view, int width, qint64 length)
    {
        view.resize(width, 220);
        view.set_song_length(length);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
    }

private slots:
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
        QTest::newRow("last pixel") << 1000 << SONG << 999 << Qt::LeftButton << qint64{239'760};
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
        QCOMPARE(seeks.size(), 1);
        QCOMPARE(seeks.first().first().toLongLong(), expected);
    }
};

QTEST_MAIN(TestWaveformWidget)
#include "test_waveform_widget.moc"

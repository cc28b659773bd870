// The window's views use the room they have: at the size the window takes on
// a 1366 x 768 screen (and larger ones) every control shows whole;
// the whole-song waveform takes the left pane's free height and the detail
// view grows with the window; the split between the lyrics list and the
// detail view is remembered. The spectrogram band's key shows and hides it,
// also from a text field, and the setting keeps the choice.

#include "app/main_window.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/shown_widget.h"
#include "tests/support/test_support.h"
#include "waveform/detail_waveform_widget.h"
#include "waveform/waveform_widget.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QListView>
#include <QSlider>
#include <QSplitter>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace tavrinel;
using test::child;

namespace {

// The window's client area on a screen of that size, as fit_to_screen leaves
// room for a title bar and a frame.
QSize client_size_on(QSize screen)
{
    return screen - QSize(32, 64);
}

struct Heights {
    int detail = 0;
    int whole_song = 0;
};

} // namespace

class TestMainWindowLayout : public QObject
{
    Q_OBJECT

    QList<QWidget *> controls(MainWindow &window)
    {
        QList<QWidget *> found;
        const auto add = [&](auto list) {
            for (QWidget *widget : list) {
                if (widget->isVisibleTo(&window) && widget->window() == &window)
                    found.append(widget);
            }
        };
        add(window.findChildren<QAbstractButton *>());
        add(window.findChildren<QLineEdit *>());
        add(window.findChildren<QSlider *>());
        add(window.findChildren<QListView *>());
        add(window.findChildren<DetailWaveformWidget *>());
        add(window.findChildren<WaveformWidget *>());
        return found;
    }

    // Whether widget shows whole within the window and within every scroll area's viewport it lies in.
    static bool shows_whole(QWidget *widget, QWidget *window)
    {
        const QRect rect(widget->mapTo(window, QPoint(0, 0)), widget->size());
        if (!window->rect().contains(rect))
            return false;
        for (QWidget *up = widget->parentWidget(); up && up != window; up = up->parentWidget()) {
            const QRect clip(up->mapTo(window, QPoint(0, 0)), up->size());
            if (!clip.contains(rect))
                return false;
        }
        return true;
    }

    // The views' heights once the window has been laid out at size.
    static Heights heights_at(MainWindow &window, QSize size)
    {
        window.resize(size);
        (void)QTest::qWaitFor([&] { return window.size() == size; });
        QCoreApplication::sendPostedEvents();
        return {child<DetailWaveformWidget>(window, "detail_view")->height(),
                child<WaveformWidget>(window, "wave_label")->height()};
    }

private slots:
    void initTestCase() { test::use_private_settings(); }
    void init() { test::store().clear(); }

    void every_control_is_on_screen_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<bool>("spectrogram");
        QTest::newRow("1366 x 768 with the band") << QSize(1366, 768) << true;
        QTest::newRow("1366 x 768 without the band") << QSize(1366, 768) << false;
        QTest::newRow("1920 x 1080") << QSize(1920, 1080) << true;
        QTest::newRow("2560 x 1440") << QSize(2560, 1440) << true;
    }
    void every_control_is_on_screen()
    {
        QFETCH(QSize, screen);
        QFETCH(bool, spectrogram);
        test::store().setValue(u"show_spectrogram"_s, spectrogram);
        auto t = test::make_window();
        MainWindow &window = *t.window;
        QVERIFY(test::show_exposed(window));
        (void)heights_at(window, client_size_on(screen));
        QCOMPARE(window.size(), client_size_on(screen));
        QVERIFY(window.minimumSizeHint().height() <= client_size_on(QSize(1366, 768)).height());
        const QList<QWidget *> shown = controls(window);
        QVERIFY(shown.size() > 20);
        for (QWidget *widget : shown)
            QVERIFY2(shows_whole(widget, &window), qPrintable(widget->objectName() + u" "_s + QLatin1StringView(widget->metaObject()->className())));
        // The detail view shows its band and its waveform at least as tall as they want to be.
        auto *detail = child<DetailWaveformWidget>(window, "detail_view");
        QCOMPARE(detail->spectrogram_shown(), spectrogram);
        QVERIFY(detail->height() >= detail->sizeHint().height());
        // No band of empty room above the whole-song waveform: only the song's name lies between.
        auto *meta = child<QGroupBox>(window, "meta_box");
        auto *wave = child<WaveformWidget>(window, "wave_label");
        auto *name = child<QWidget>(window, "audio_name_label");
        const int gap = wave->mapTo(&window, QPoint(0, 0)).y() - meta->mapTo(&window, QPoint(0, meta->height())).y();
        QVERIFY2(gap <= name->height() + 30, qPrintable(QString::number(gap)));
    }

    void views_grow_with_the_window()
    {
        auto t = test::make_window();
        MainWindow &window = *t.window;
        QVERIFY(test::show_exposed(window));
        const Heights small = heights_at(window, client_size_on(QSize(1366, 768)));
        const Heights full_hd = heights_at(window, client_size_on(QSize(1920, 1080)));
        const Heights large = heights_at(window, client_size_on(QSize(2560, 1440)));
        QCOMPARE(window.size(), client_size_on(QSize(2560, 1440)));
        QVERIFY2(small.detail < full_hd.detail && full_hd.detail < large.detail,
                 qPrintable(u"%1 %2 %3"_s.arg(small.detail).arg(full_hd.detail).arg(large.detail)));
        QVERIFY2(small.whole_song < full_hd.whole_song && full_hd.whole_song < large.whole_song,
                 qPrintable(u"%1 %2 %3"_s.arg(small.whole_song).arg(full_hd.whole_song).arg(large.whole_song)));
        // The band takes a share of the growth: it is taller than its least height.
        auto *detail = child<DetailWaveformWidget>(window, "detail_view");
        QVERIFY(detail->spectrogram_height(full_hd.detail) > DetailWaveformWidget::SPECTROGRAM_HEIGHT);
    }

    void the_split_is_remembered()
    {
        QList<int> chosen;
        {
            auto first = test::make_window();
            QVERIFY(test::show_exposed(*first.window, client_size_on(QSize(1920, 1080))));
            auto *splitter = child<QSplitter>(*first.window, "detail_splitter");
            QCOMPARE(splitter->widget(0), static_cast<QWidget *>(child<QListView>(*first.window, "list_view")));
            QCOMPARE(splitter->widget(1), static_cast<QWidget *>(child<DetailWaveformWidget>(*first.window, "detail_view")));
            const int total = splitter->sizes().at(0) + splitter->sizes().at(1);
            splitter->setSizes({total - 420, 420});
            chosen = splitter->sizes();
            QCOMPARE(chosen.at(1), 420);
            QVERIFY(first.window->close());
        }
        auto second = test::make_window();
        QVERIFY(test::show_exposed(*second.window, client_size_on(QSize(1920, 1080))));
        QTRY_COMPARE(child<QSplitter>(*second.window, "detail_splitter")->sizes(), chosen);
    }

    void the_band_key_shows_and_hides_it_data()
    {
        QTest::addColumn<QString>("focus"); // the widget with the focus; empty: the list
        QTest::newRow("from the list") << QString();
        QTest::newRow("from the edit field") << u"edit_line"_s;
        QTest::newRow("from a metadata field") << u"ti"_s;
    }
    void the_band_key_shows_and_hides_it()
    {
        QFETCH(QString, focus);
        auto t = test::make_window();
        MainWindow &window = *t.window;
        QVERIFY(test::show_active(window));
        QWidget *target = focus.isEmpty() ? static_cast<QWidget *>(child<QListView>(window, "list_view"))
                                          : window.findChild<QLineEdit *>(focus);
        QVERIFY(target);
        target->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), target);
        auto *detail = child<DetailWaveformWidget>(window, "detail_view");
        // On by default.
        QVERIFY(detail->spectrogram_shown());
        QVERIFY(window.current_settings().show_spectrogram);

        QTest::keyClick(target, Qt::Key_B, Qt::ControlModifier);
        QVERIFY(!detail->spectrogram_shown());
        QCOMPARE(test::status_text(window), u"スペクトログラムを隠しました"_s);
        QCOMPARE(test::store().value(u"show_spectrogram"_s).toBool(), false);
        QVERIFY(test::store().contains(u"show_spectrogram"_s));
        if (auto *field = qobject_cast<QLineEdit *>(target))
            QCOMPARE(field->text(), QString());
        {
            // A new window starts as the key left it.
            auto again = test::make_window();
            QVERIFY(!child<DetailWaveformWidget>(*again.window, "detail_view")->spectrogram_shown());
        }
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        target->setFocus();
        QTest::keyClick(target, Qt::Key_B, Qt::ControlModifier);
        QVERIFY(detail->spectrogram_shown());
        QCOMPARE(test::status_text(window), u"スペクトログラムを表示しました"_s);
        QCOMPARE(test::store().value(u"show_spectrogram"_s).toBool(), true);
    }

    void the_setting_shows_and_hides_the_band()
    {
        auto t = test::make_window();
        auto *detail = child<DetailWaveformWidget>(*t.window, "detail_view");
        test::set_setting(*t.window, u"show_spectrogram"_s, false);
        QVERIFY(!detail->spectrogram_shown());
        QCOMPARE(detail->sizeHint().height(), DetailWaveformWidget::STRIP_HEIGHT);
        test::set_setting(*t.window, u"show_spectrogram"_s, true);
        QVERIFY(detail->spectrogram_shown());
        QCOMPARE(detail->sizeHint().height(),
                 DetailWaveformWidget::STRIP_HEIGHT + DetailWaveformWidget::SPECTROGRAM_HEIGHT);
    }
};

int main(int argc, char *argv[])
{
    // One offscreen screen that holds the largest size looked at.
    QTemporaryDir config_dir;
    const QString config = config_dir.filePath(u"screens.json"_s);
    if (!tavrinel::test::write_all(config, R"({"screens": [{"name": "large", "x": 0, "y": 0, "width": 2560,
        "height": 1440, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})"))
        return 1;
    qputenv("QT_QPA_PLATFORM", (u"offscreen:configfile="_s + config).toUtf8());
    QApplication app(argc, argv);
    TestMainWindowLayout test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_main_window_layout.moc"

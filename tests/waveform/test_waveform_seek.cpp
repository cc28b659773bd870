// The window's position views against real libVLC playing a generated tone:
// a click on the position slider or on the whole-song view seeks there, and
// the view's marks follow the lines and the selection.

#include "app/main_window.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/shown_widget.h"
#include "tests/support/test_support.h"
#include "waveform/time_axis.h"
#include "waveform/waveform_widget.h"

#include <QDir>
#include <QLineEdit>
#include <QSlider>
#include <QStyleOptionSlider>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <optional>

using namespace tavrinel;
using tavrinel::test::child;
using tavrinel::test::position_near;

namespace {

// Where to click so that the slider's handle centres at fraction of its travel.
QPoint slider_point(QSlider &slider, double fraction)
{
    // The option is filled from the slider's public getters because QSlider keeps its own
    // initStyleOption protected. The style needs range, position and orientation to work out the
    // two rectangles below.
    QStyleOptionSlider option;
    option.initFrom(&slider);
    option.orientation = slider.orientation();
    option.minimum = slider.minimum();
    option.maximum = slider.maximum();
    option.sliderPosition = slider.sliderPosition();
    option.sliderValue = slider.value();
    option.subControls = QStyle::SC_All;
    const QRect groove = slider.style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, &slider);
    const QRect handle = slider.style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, &slider);
    // The handle's centre runs from half a handle inside the groove's left end to half a handle
    // inside its right end. With a groove 200 wide and a handle 20 wide the travel is 180, so
    // fraction 0.75 lands 10 + 135 = 145 pixels into the groove.
    const double travel = groove.width() - handle.width();
    return {groove.x() + handle.width() / 2 + static_cast<int>(fraction * travel), slider.height() / 2};
}

// What is done to the three opened lines before the marks are compared. The data function pairs a
// value with the expected marks, and the switch in the test carries it out.
enum class Change { none, stamp_written, stamp_undone, line_inserted_above, unstamped_line_selected, lines_replaced };

} // namespace

// Lets the enum travel through QVariant as a test column. The macro has to stand at global scope,
// hence outside the unnamed namespace.
Q_DECLARE_METATYPE(Change)

class TestWaveformSeek : public QObject
{
    Q_OBJECT

    QTemporaryDir folder;
    QString tone;
    // One window serves the whole class, so a test first puts the position or the lines into a
    // known state. It is set by initTestCase, and the helpers below dereference it, so they hold
    // only until cleanupTestCase.
    test::WindowUnderTest w;

    MainWindow &window() { return *w.window; }
    WaveformWidget &view() { return *child<WaveformWidget>(window(), "wave_label"); }
    // Targets are reckoned from the player's own duration, not from the figure given to make_tone,
    // so they agree with what the player seeks in.
    qint64 length() { return window().song_session().player().get_duration_ms(); }

private slots:
    void initTestCase()
    {
        test::use_private_settings();
        QVERIFY(folder.isValid());
        tone = QDir(folder.path()).filePath(QStringLiteral("tone.wav"));
        test::make_tone(tone, 20.0);
        w = test::make_window();
        // The view must have its real width on screen: clicks and mark columns below are computed
        // from view().width().
        QVERIFY(test::show_exposed(window(), QSize(1200, 800)));
        QVERIFY(test::open_song(w.dialogs, window(), tone));
        // Retried, because the length may reach the view after open_song has returned. The tests
        // below build their time axes on it.
        QTRY_COMPARE(view().song_length(), length());
    }
    // Closes the window while the temporary folder holding its open song still exists.
    void cleanupTestCase() { w.window.reset(); }

    void slider_click_jumps_to_the_clicked_point_data()
    {
        // No row uses one half, where the test starts, so a click without effect cannot pass.
        QTest::addColumn<double>("fraction");
        QTest::newRow("three quarters") << 0.75;
        QTest::newRow("a quarter") << 0.25;
        QTest::newRow("near the end") << 0.95;
    }
    void slider_click_jumps_to_the_clicked_point()
    {
        QFETCH(double, fraction);
        window().song_session().player().set_time_ms(length() / 2);
        QVERIFY(position_near(window(), length() / 2, 100));
        auto *slider = child<QSlider>(window(), "slider");
        // The slider follows the player with a delay. Waiting until it stands near 500, its value
        // at half the song, also puts the handle away from the clicked points, so that the click
        // lands on the groove.
        QTRY_VERIFY(std::abs(slider->value() - 500) <= 5);

        QTest::mouseClick(slider, Qt::LeftButton, {}, slider_point(*slider, fraction));
        const auto target = static_cast<qint64>(fraction * static_cast<double>(length()));
        // A pixel of the slider stands for many milliseconds, so the allowance grows with the
        // song: for 20 000 ms it is 200 + 100 = 300 ms.
        QVERIFY2(position_near(window(), target, length() / 100 + 100),
                 qPrintable(QStringLiteral("at %1 ms, not near %2 ms")
                                .arg(window().song_session().player().get_time_ms())
                                .arg(target)));
    }

    void view_click_seeks_and_releases_a_field_data()
    {
        QTest::addColumn<double>("fraction");
        QTest::addColumn<QString>("field"); // empty: none has the focus
        QTest::newRow("three quarters") << 0.75 << QString();
        QTest::newRow("a quarter, from the line's edit field") << 0.25 << QStringLiteral("edit_line");
        QTest::newRow("near the start, from the title field") << 0.05 << QStringLiteral("ti");
    }
    void view_click_seeks_and_releases_a_field()
    {
        QFETCH(double, fraction);
        QFETCH(QString, field);
        window().song_session().player().set_time_ms(length() / 2);
        QVERIFY(position_near(window(), length() / 2, 100));
        // The temporary from toLatin1 lives until the end of this full expression, so the pointer
        // stays valid while the lookup runs.
        QLineEdit *focused = field.isEmpty() ? nullptr : child<QLineEdit>(window(), field.toLatin1().constData());
        if (focused) {
            // A widget has the focus only while its window is active, and both arrive through
            // events; without the wait the release checked at the end would prove nothing.
            window().activateWindow();
            focused->setFocus();
            QTRY_VERIFY(focused->hasFocus());
        }

        const int x = static_cast<int>(fraction * view().width());
        QTest::mouseClick(&view(), Qt::LeftButton, {}, QPoint(x, view().height() / 2));
        // The target comes from the whole pixel x, not from fraction, so cutting off the decimals
        // costs no accuracy: 0.25 of a width of 1190 is 297.5, and the time expected is that of
        // column 297. That is why 100 ms is enough here.
        const qint64 target = TimeAxis{0, length(), view().width()}.time_at(x);
        QVERIFY2(position_near(window(), target, 100),
                 qPrintable(QStringLiteral("at %1 ms, not near %2 ms")
                                .arg(window().song_session().player().get_time_ms())
                                .arg(target)));
        if (focused)
            QVERIFY(!focused->hasFocus());
    }

    // From three lines, the last selected, one change; the marks then show
    // the lines' stamps and the selected line's own.
    void marks_follow_the_lines_and_the_selection_data()
    {
        QTest::addColumn<Change>("change");
        // Expected marks are given as times, since their columns depend on a width known only once
        // the window is shown.
        QTest::addColumn<QList<qint64>>("stamps");
        QTest::addColumn<qint64>("selected"); // -1: no mark selected

        QTest::newRow("as opened") << Change::none << QList<qint64>{2'000, 15'000} << qint64{15'000};
        QTest::newRow("a stamp written on the middle line")
            << Change::stamp_written << QList<qint64>{2'000, 10'000, 15'000} << qint64{15'000};
        // Undo moves the selection from the last line to the middle one, which has lost its stamp
        // again; so two marks stay and none is selected.
        QTest::newRow("the stamp undone, which selects its line again")
            << Change::stamp_undone << QList<qint64>{2'000, 15'000} << qint64{-1};
        // Inserting at the top moves the selected line from row 2 to row 3. Were the selection
        // kept as the number 2, it would fall on the line without a stamp and no mark would be
        // selected.
        QTest::newRow("a stamped line inserted above the selection")
            << Change::line_inserted_above << QList<qint64>{2'000, 5'000, 15'000} << qint64{15'000};
        QTest::newRow("a line without a stamp selected")
            << Change::unstamped_line_selected << QList<qint64>{2'000, 15'000} << qint64{-1};
        QTest::newRow("all lines replaced") << Change::lines_replaced << QList<qint64>{18'000} << qint64{18'000};
    }
    void marks_follow_the_lines_and_the_selection()
    {
        QFETCH(Change, change);
        QFETCH(QList<qint64>, stamps);
        QFETCH(qint64, selected);

        LyricsDocument &document = window().lyrics_document();
        // Gives each row the same three lines, whatever the row before left in the shared
        // document.
        document.replace_lines({QStringLiteral("[00:02.00]a"), QStringLiteral("b"), QStringLiteral("[00:15.00]c")},
                               QStringLiteral("open"));
        test::set_current_row(window(), 2);
        switch (change) {
        case Change::none:
            break;
        case Change::stamp_written:
            document.set_line(1, QStringLiteral("[00:10.00]b"), QStringLiteral("stamp"));
            break;
        case Change::stamp_undone:
            document.set_line(1, QStringLiteral("[00:10.00]b"), QStringLiteral("stamp"));
            window().undo();
            break;
        case Change::line_inserted_above:
            document.insert_lines(0, {QStringLiteral("[00:05.00]x")}, QStringLiteral("insert"));
            break;
        case Change::unstamped_line_selected:
            test::set_current_row(window(), 1);
            break;
        case Change::lines_replaced:
            document.replace_lines({QStringLiteral("[00:18.00]new")}, QStringLiteral("replace"));
            // Row 2 is gone once a single line is left, so the new line is selected explicitly.
            test::set_current_row(window(), 0);
            break;
        }

        const TimeAxis axis{0, view().song_length(), view().width()};
        std::vector<int> columns;
        // value() throws if the axis has no column for a stamp, so such a stamp fails the test
        // instead of dropping out of the expected list. as_const keeps the loop from detaching the
        // shared QList.
        for (const qint64 stamp : std::as_const(stamps))
            columns.push_back(axis.column_of(stamp).value());
        // The vectors are compared in order, so the view must report ascending columns even where
        // lines are not in time order, as with the 5 s line inserted above the 2 s one.
        std::sort(columns.begin(), columns.end());
        // The marks are placed once the change has run, when the window gets back to its events.
        QTRY_COMPARE(view().stamp_markers().columns, columns);
        const std::optional<int> selected_column =
            selected >= 0 ? axis.column_of(selected) : std::optional<int>();
        // The selected mark is also among the columns compared above; an empty optional here
        // demands that none is selected.
        QTRY_COMPARE(view().stamp_markers().selected_column, selected_column);
    }
};

QTEST_MAIN(TestWaveformSeek)
#include "test_waveform_seek.moc"

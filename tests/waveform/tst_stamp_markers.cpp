// Which columns of the whole-song view carry a stamp's mark, and which one is
// the selected line's.

#include "waveform/stamp_markers.h"

#include <QTest>

#include <optional>
#include <vector>

using namespace tavrinel;

using Times = std::vector<std::optional<qint64>>;
using Columns = std::vector<int>;

// Lays stamps on a time axis and checks which pixel columns stamp_markers marks, which one belongs
// to the selected line and which count as drafted. Two tables feed the two test slots, and many
// rows share one axis of 240 s over 1000 columns. The registrations let vectors and an axis be
// table values.
Q_DECLARE_METATYPE(Times)
Q_DECLARE_METATYPE(Columns)
Q_DECLARE_METATYPE(std::vector<bool>)
Q_DECLARE_METATYPE(tavrinel::TimeAxis)

namespace {

constexpr std::nullopt_t none = std::nullopt;
const TimeAxis SONG_OVER_1000{0, 240'000, 1000}; // 240 ms a column

} // namespace

class TstStampMarkers : public QObject
{
    Q_OBJECT

private slots:
    void marks_data()
    {
        QTest::addColumn<Times>("times");
        QTest::addColumn<int>("selected_row"); // -1: none
        QTest::addColumn<TimeAxis>("axis");
        QTest::addColumn<Columns>("columns");
        QTest::addColumn<int>("selected_column"); // -1: none

        QTest::newRow("no lines") << Times{} << -1 << SONG_OVER_1000 << Columns{} << -1;
        QTest::newRow("lines without stamps get no mark") << Times{none, none} << 1 << SONG_OVER_1000 << Columns{} << -1;
        // A column is time * width / length, rounded down: 120,000 / 240 = 500. The result is
        // sorted by column, while the selected row still counts in line order.
        QTest::newRow("each stamp at its column, left to right")
            << Times{qint64{120'000}, none, qint64{0}, qint64{240}} << 0 << SONG_OVER_1000 << Columns{0, 1, 500} << 500;
        QTest::newRow("stamps in one column are marked once")
            << Times{qint64{1'000}, qint64{1'100}, qint64{1'199}} << 2 << SONG_OVER_1000 << Columns{4} << 4;
        QTest::newRow("neighbouring columns stay apart")
            << Times{qint64{1'199}, qint64{1'200}} << -1 << SONG_OVER_1000 << Columns{4, 5} << -1;
        // 240,000 / 240 gives 1000, one past the last column, so the end itself is put in 999. One
        // millisecond later there is no mark at all.
        QTest::newRow("a stamp at the song's end is in the last column")
            << Times{qint64{240'000}} << 0 << SONG_OVER_1000 << Columns{999} << 999;
        QTest::newRow("a stamp past the song's end has no mark, even selected")
            << Times{qint64{10'000}, qint64{240'001}} << 1 << SONG_OVER_1000 << Columns{41} << -1;
        QTest::newRow("the selected line without a stamp has no mark")
            << Times{qint64{10'000}, none} << 1 << SONG_OVER_1000 << Columns{41} << -1;
        QTest::newRow("a selected row past the lines is ignored")
            << Times{qint64{10'000}} << 5 << SONG_OVER_1000 << Columns{41} << -1;
        // With no length or no width there is no column to work out, so even a stamp at 0 gets no
        // mark.
        QTest::newRow("a zero-length song shows no marks")
            << Times{qint64{0}, qint64{10}} << 0 << TimeAxis{0, 0, 1000} << Columns{} << -1;
        QTest::newRow("a view without width shows no marks")
            << Times{qint64{0}} << 0 << TimeAxis{0, 240'000, 0} << Columns{} << -1;
        // Each column spans 60,000 ms: 0 and 59,999 share column 0, 60,000 opens column 1 and
        // 239,999 falls in 3. Column 2 holds no stamp and isn't listed.
        QTest::newRow("a narrow view: the whole song over 4 columns")
            << Times{qint64{0}, qint64{59'999}, qint64{60'000}, qint64{239'999}} << 3 << TimeAxis{0, 240'000, 4}
            << Columns{0, 1, 3} << 3;
        // A millisecond spans 1.92 columns here, so 1 ms lands in column 1 and 500 ms in 960.
        QTest::newRow("a wide view: 1 s over 1920 columns")
            << Times{qint64{500}, qint64{1}} << 1 << TimeAxis{0, 1'000, 1920} << Columns{1, 960} << 1;
    }
    void marks()
    {
        QFETCH(Times, times);
        QFETCH(int, selected_row);
        QFETCH(TimeAxis, axis);
        QFETCH(Columns, columns);
        QFETCH(int, selected_column);
        // Only a negative row becomes no selection here. Row 5 of a single line is passed on as it
        // is, so stamp_markers has to check the range itself.
        const StampMarkers markers =
            stamp_markers(times, selected_row >= 0 ? std::optional<int>(selected_row) : std::nullopt, axis);
        QCOMPARE(markers.columns, columns);
        QCOMPARE(markers.selected_column.value_or(-1), selected_column);
    }

    // The flags run parallel to the times, one a line. A drafted column is listed in columns as
    // well, so columns alone gives all the marks.
    void drafted_marks_data()
    {
        QTest::addColumn<Times>("times");
        QTest::addColumn<std::vector<bool>>("drafted");
        QTest::addColumn<Columns>("columns");
        QTest::addColumn<Columns>("drafted_columns");

        QTest::newRow("drafted stamps in the drafted colour")
            << Times{qint64{1'000}, qint64{10'000}, qint64{20'000}} << std::vector<bool>{false, true, true}
            << Columns{4, 41, 83} << Columns{41, 83};
        // Both stamps fall in column 4, and a single stamp that isn't drafted takes the column off
        // the drafted list.
        QTest::newRow("a column shared with the person's stamp is the person's")
            << Times{qint64{1'000}, qint64{1'100}} << std::vector<bool>{true, false} << Columns{4} << Columns{};
        QTest::newRow("a shorter list counts the other lines as not drafted")
            << Times{qint64{1'000}, qint64{10'000}} << std::vector<bool>{true} << Columns{4, 41} << Columns{4};
        QTest::newRow("a drafted line without a stamp has no mark")
            << Times{none, qint64{10'000}} << std::vector<bool>{true, false} << Columns{41} << Columns{};
    }
    void drafted_marks()
    {
        QFETCH(Times, times);
        QFETCH(std::vector<bool>, drafted);
        QFETCH(Columns, columns);
        QFETCH(Columns, drafted_columns);
        const StampMarkers markers = stamp_markers(times, std::nullopt, SONG_OVER_1000, drafted);
        QCOMPARE(markers.columns, columns);
        QCOMPARE(markers.drafted_columns, drafted_columns);
    }
};

QTEST_GUILESS_MAIN(TstStampMarkers)
#include "tst_stamp_markers.moc"

// Stamping lines with the playback time, the interlude stamp, the moves with
// Up and Down, the double-click seek and the manual mode they enter. Stamps
// need a song: the cases share one window with a generated tone open in
// libVLC, paused at the position they need; without a song nothing is stamped.

#include "lyrics/time_tags.h"
#include "tests/support/shown_widget.h"
#include "tests/support/stale_position.h"
#include "tests/timing/timing_fixture.h"
#include "timing/key_press_recorder.h"

#include <QElapsedTimer>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>

using namespace tavrinel;
using test::edit_of;
using test::list_rows;
using test::selected_row;

namespace {

// Drives MainWindow's stamp_time(), stamp_blank(), move_line() and on_double_click_seek(), then
// compares the lyric lines, the list, the selection, the hold and the status text. Cases that need
// a position share one window, which song_window_ready() builds on first use and brings back to a
// paused, unheld state; song_window_with() also rewinds it and loads lines. Cases that need no
// song make their own window. Selecting another row switches the follow off, so tests set the row
// first and switch the follow on last.
const QString follow_on_message = QStringLiteral("自動追従を ON にしました");
const QString follow_off_by_selection = QStringLiteral("手動選択を検知したため自動追従を OFF にしました");

// Switches the follow on afresh, so its message is the last one shown.
void switch_follow_on(MainWindow &window)
{
    // If the follow is on already, one toggle would switch it off and leave the wrong message, so
    // it is switched off first.
    if (window.song_session().follows())
        window.toggle_auto_follow();
    window.toggle_auto_follow();
}

// Each text carries its row number, so a test can work out the expected text from a row alone.
QStringList numbered_lines(int count)
{
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines.append(QStringLiteral("line %1").arg(i));
    return lines;
}

} // namespace

class TestStamping : public QObject
{
    Q_OBJECT

private:
    // Declared before the window, so it is destroyed after it and the song file outlives the
    // player that has it open.
    QTemporaryDir dir;
    QString song; // 70 s, long enough for a seek to 01:02.50

    // A window with the song open, shared by the cases that need a position.
    test::WindowUnderTest with_song;

    // Returns false when the song does not open or the player is still playing after 5 s. The
    // window is kept between cases, so whatever a case changes on it, such as the rate, is still
    // there for the next one.
    bool song_window_ready()
    {
        if (!with_song.window) {
            with_song = test::make_window();
            if (!test::open_song(with_song.dialogs, *with_song.window, song))
                return false;
        }
        MainWindow &window = *with_song.window;
        // A hold left by the last case would otherwise show up in this one's checks of holding().
        window.song_session().release_hold();
        // A pause asked for at the end of the last case may not have landed yet.
        if (window.song_session().player().is_play_requested())
            window.song_session().player().play_pause();
        // Pausing takes effect some time after it is asked for, so this runs the event loop until
        // the player says it has stopped.
        return QTest::qWaitFor([&] { return !window.song_session().player().is_playing(); }, 5000);
    }

    // The shared song window, paused at the start, with the given lines.
    MainWindow *song_window_with(const QStringList &lines)
    {
        // The conditions run in this order and stop at the first failure. The caller gets null
        // then and must check it before use.
        if (!song_window_ready() || !test::seek_paused(*with_song.window, 0)
            || !test::load_lines(with_song.dialogs, *with_song.window, lines))
            return nullptr;
        return with_song.window.get();
    }

private slots:
    void initTestCase()
    {
        // Comes before any window is made, so that no window starts with the settings of the
        // person running the tests.
        test::use_private_settings();
        QVERIFY(dir.isValid());
        song = dir.filePath(QStringLiteral("song.wav"));
        test::make_tone(song, 70.0, 22050);
    }

    // Qt Test calls this before each data row too, so a stamp_delay_ms stored by one row is gone
    // from the store for the next.
    void init() { test::store().clear(); }

    // Lets go of the player and the open song while the temporary directory still exists.
    void cleanupTestCase() { with_song = {}; }

    void stamp_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("trim_leading");
        QTest::addColumn<bool>("trim_trailing");
        QTest::addColumn<QStringList>("expected");
        // The row selected after the stamp: the one below, or the same row when the stamped line
        // is the last.
        QTest::addColumn<int>("next_row");

        // Both leading tags give way to the one new tag; the second is not kept as part of the
        // text.
        const QStringList two_tags = {QStringLiteral("[00:01.00][00:02.00]  hello  "), QStringLiteral("next"),
                                      QStringLiteral("end")};
        QTest::newRow("first line, two tags, both trims")
            << two_tags << 0 << true << true
            << QStringList{QStringLiteral("[00:00.00]hello"), QStringLiteral("next"), QStringLiteral("end")} << 1;
        QTest::newRow("first line, two tags, no trims")
            << two_tags << 0 << false << false
            << QStringList{QStringLiteral("[00:00.00]  hello  "), QStringLiteral("next"), QStringLiteral("end")} << 1;

        // The ideographic space U+3000 counts as white space for both trims, alone or mixed with
        // plain spaces.
        const QStringList middle = {QStringLiteral("a"), QStringLiteral("[00:03.00]\u3000mid\u3000 "),
                                    QStringLiteral("c")};
        QTest::newRow("middle line, leading trim only")
            << middle << 1 << true << false
            << QStringList{QStringLiteral("a"), QStringLiteral("[00:00.00]mid\u3000 "), QStringLiteral("c")} << 2;
        QTest::newRow("middle line, trailing trim only")
            << middle << 1 << false << true
            << QStringList{QStringLiteral("a"), QStringLiteral("[00:00.00]\u3000mid"), QStringLiteral("c")} << 2;

        // Only tags at the very start are replaced. The one after x stays and the new tag goes in
        // front of it; the second line is not touched.
        QTest::newRow("tags inside the line stay")
            << QStringList{QStringLiteral("x[00:09.00]"), QStringLiteral("[00:01.00]a [00:05.00]b")} << 0 << true
            << true << QStringList{QStringLiteral("[00:00.00]x[00:09.00]"), QStringLiteral("[00:01.00]a [00:05.00]b")}
            << 1;

        const QStringList with_empty = {QStringLiteral("a"), QString(), QStringLiteral("c")};
        QTest::newRow("empty line, trims on")
            << with_empty << 1 << true << true
            << QStringList{QStringLiteral("a"), QStringLiteral("[00:00.00]"), QStringLiteral("c")} << 2;
        QTest::newRow("empty line, trims off")
            << with_empty << 1 << false << false
            << QStringList{QStringLiteral("a"), QStringLiteral("[00:00.00]"), QStringLiteral("c")} << 2;
        // With trims on nothing but the tag remains; with trims off the white space is kept after
        // it, character for character.
        const QStringList blank = {QStringLiteral("a"), QStringLiteral(" \t\u3000"), QStringLiteral("c")};
        QTest::newRow("white-space line, trims on")
            << blank << 1 << true << true
            << QStringList{QStringLiteral("a"), QStringLiteral("[00:00.00]"), QStringLiteral("c")} << 2;
        QTest::newRow("white-space line, trims off")
            << blank << 1 << false << false
            << QStringList{QStringLiteral("a"), QStringLiteral("[00:00.00] \t\u3000"), QStringLiteral("c")} << 2;

        // A tag after leading white space is not at the start of the line.
        const QStringList last = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral(" [00:07.00]end ")};
        // The old tag survives because leading tags are looked for before the trim. Trimming first
        // would bring [00:07.00] to the start and lose it.
        QTest::newRow("last line, trims on")
            << last << 2 << true << true
            << QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("[00:00.00][00:07.00]end")} << 2;
        QTest::newRow("last line, trims off")
            << last << 2 << false << false
            << QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("[00:00.00] [00:07.00]end ")}
            << 2;
        // U+200B and U+FEFF look blank but are kept on both sides, even with both trims on.
        QTest::newRow("only line, zero-width spaces are not white space")
            << QStringList{QStringLiteral("\u200bx\uFEFF")} << 0 << true << true
            << QStringList{QStringLiteral("[00:00.00]\u200bx\uFEFF")} << 0;
    }

    void stamp()
    {
        QFETCH(QStringList, lines);
        QFETCH(int, row);
        QFETCH(bool, trim_leading);
        QFETCH(bool, trim_trailing);
        QFETCH(QStringList, expected);
        QFETCH(int, next_row);

        MainWindow *window = song_window_with(lines);
        QVERIFY(window);
        test::set_trims(*window, trim_leading, trim_trailing);
        test::set_current_row(*window, row);
        // Must follow the choice of row, since a changed selection switches the follow off. The
        // song is paused, so the selection still decides which line is stamped.
        switch_follow_on(*window);

        window->stamp_time();

        // The document and the rows the list shows are compared separately, so a view that was not
        // told of the change is caught.
        QCOMPARE(window->lyric_lines(), expected);
        QCOMPARE(list_rows(*window), expected);
        QCOMPARE(selected_row(*window), next_row);
        QCOMPARE(test::current_row(*window), next_row);
        // The field shows the next line; only a stamp of the last line leaves the stamped one.
        QCOMPARE(edit_of(*window)->text(), expected.at(next_row));
        QVERIFY(window->song_session().holding());
        // With no held row this compares -1 and fails with a readable message.
        QCOMPARE(window->song_session().held_row().value_or(-1), next_row);
        const bool moved = next_row != row;
        // The follow goes off through the change of selection, not through the stamp itself, so a
        // stamp of the last line leaves it on.
        QCOMPARE(window->song_session().follows(), !moved);
        // A stamp that replaces one says so, old and new; otherwise the
        // follow's own message stands.
        const QList<LeadingTag> replaced = leading_tags(lines.at(row));
        // For the first row of the table this gives "1 行目: 00:01.00 → 00:00.00": mid(1, 8) strips
        // the brackets from [00:01.00], and of two old tags the first is named. It takes
        // precedence over the message that the follow went off.
        const QString expected_status = !replaced.isEmpty()
            ? QStringLiteral("%1 行目: %2 → 00:00.00").arg(row + 1).arg(ms_to_tag(replaced.first().ms).mid(1, 8))
            : moved ? follow_off_by_selection : follow_on_message;
        QCOMPARE(test::status_text(*window), expected_status);
    }

    void stamp_without_selection_does_nothing()
    {
        const QStringList lines = {QStringLiteral("a"), QStringLiteral("b")};
        MainWindow *window = song_window_with(lines);
        QVERIFY(window);
        // After this, a hold seen at the end can only come from the stamp.
        window->song_session().release_hold();
        // clearSelection() leaves the current index alone, so the case shows that a current row
        // without a selection is not enough to stamp.
        test::list_view(*window)->clearSelection();
        const QString status = test::status_text(*window);

        window->stamp_time();

        QCOMPARE(window->lyric_lines(), lines);
        QCOMPARE(list_rows(*window), lines);
        QCOMPARE(selected_row(*window), -1);
        QVERIFY(!window->song_session().holding());
        // Not even a message appears, unlike the case without a song.
        QCOMPARE(test::status_text(*window), status);
    }

    void interlude_stamp_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("row"); // -1: no current row
        QTest::addColumn<bool>("trims");
        QTest::addColumn<QStringList>("expected");
        // The tag goes in at the chosen row and pushes that lyric line down by one, so this is row
        // + 1 wherever there is a lyric line.
        QTest::addColumn<int>("lyric_row"); // selected after the stamp

        const QString tag = QStringLiteral("[00:00.00]");
        const QStringList spaced = {QStringLiteral("  a  "), QStringLiteral("[00:04.00] b "), QStringLiteral("c")};
        // Both settings expect the same lines: an interlude stamp only inserts, so the spaces and
        // the old tag [00:04.00] around it stay as they are.
        for (const bool trims : {true, false}) {
            const char *suffix = trims ? ", trims on" : ", trims off";
            QTest::addRow("first line%s", suffix) << spaced << 0 << trims
                                                  << QStringList{tag, spaced[0], spaced[1], spaced[2]} << 1;
            QTest::addRow("middle line%s", suffix) << spaced << 1 << trims
                                                   << QStringList{spaced[0], tag, spaced[1], spaced[2]} << 2;
            QTest::addRow("last line%s", suffix) << spaced << 2 << trims
                                                 << QStringList{spaced[0], spaced[1], tag, spaced[2]} << 3;
        }
        QTest::newRow("empty line") << QStringList{QStringLiteral("a"), QString(), QStringLiteral("b")} << 1 << true
                                    << QStringList{QStringLiteral("a"), tag, QString(), QStringLiteral("b")} << 2;
        // Without a current row the tag goes to index 0 and the old first line, now at 1, is
        // selected.
        QTest::newRow("no current row inserts at the top")
            << QStringList{QStringLiteral("a"), QStringLiteral("b")} << -1 << true
            << QStringList{tag, QStringLiteral("a"), QStringLiteral("b")} << 1;
        // With no lyric line, the interlude line is all there is to select.
        QTest::newRow("empty list") << QStringList{} << -1 << true << QStringList{tag} << 0;
    }

    void interlude_stamp()
    {
        QFETCH(QStringList, lines);
        QFETCH(int, row);
        QFETCH(bool, trims);
        QFETCH(QStringList, expected);
        QFETCH(int, lyric_row);

        // The empty list needs a window into which nothing was loaded. It is declared outside the
        // branch so that it lives as long as the plain pointer to it is used.
        MainWindow *window = lines.isEmpty() ? nullptr : song_window_with(lines);
        test::WindowUnderTest empty_song_window;
        if (lines.isEmpty()) {
            empty_song_window = test::make_window();
            window = empty_song_window.window.get();
            QVERIFY(test::open_song(empty_song_window.dialogs, *window, song));
        }
        QVERIFY(window);
        test::set_trims(*window, trims, trims);
        QListView *list = test::list_view(*window);
        // clear() drops the current index along with the selection, which clearSelection() would
        // not do; the comparison below confirms the starting state.
        if (row >= 0)
            test::set_current_row(*window, row);
        else
            list->selectionModel()->clear();
        QCOMPARE(list->currentIndex().row(), row);
        switch_follow_on(*window);

        window->stamp_blank();

        QCOMPARE(window->lyric_lines(), expected);
        QCOMPARE(list_rows(*window), expected);
        QCOMPARE(selected_row(*window), lyric_row);
        // The current index must move with the selection, or the next command could start from the
        // interlude line.
        QCOMPARE(list->currentIndex().row(), lyric_row);
        QCOMPARE(edit_of(*window)->text(), expected.at(lyric_row));
        QVERIFY(window->song_session().holding());
        QCOMPARE(window->song_session().held_row().value_or(-1), lyric_row);
        // Holds for the last line and the empty list too, because an interlude stamp changes the
        // selection in every row of this table.
        QVERIFY(!window->song_session().follows());
        QCOMPARE(test::status_text(*window), follow_off_by_selection);
    }

    // After an interlude stamp the next Returns stamp the lyric lines that
    // follow it, one each, as a person timing the song goes on.
    void stamps_after_an_interlude_go_on_with_the_lyrics()
    {
        MainWindow *window =
            song_window_with({QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")});
        QVERIFY(window);
        // The interlude goes in at 1 and moves "two" to 2, which is then selected. The first
        // Return stamps 2 and goes on to 3, the second stamps 3. Had the selection stayed on the
        // interlude line, the first Return would stamp that again.
        test::set_current_row(*window, 1);

        window->stamp_blank();
        window->stamp_time();
        window->stamp_time();

        const QString tag = QStringLiteral("[00:00.00]");
        QCOMPARE(window->lyric_lines(),
                 (QStringList{QStringLiteral("one"), tag, tag + QStringLiteral("two"), tag + QStringLiteral("three")}));
    }

    void no_stamp_without_a_song_data()
    {
        QTest::addColumn<bool>("interlude");
        QTest::newRow("Return") << false;
        QTest::newRow("Shift+Return") << true;
    }

    // Without a song there is no time to stamp: a good stamp must not become
    // [00:00.00], and nothing is inserted.
    void no_stamp_without_a_song()
    {
        QFETCH(bool, interlude);
        auto [dialogs, window] = test::make_window();
        // The first line carries a good tag, so a stamp at time 0 would visibly destroy it.
        const QStringList lines = {QStringLiteral("[00:12.34]stamped"), QStringLiteral("next")};
        QVERIFY(test::load_lines(dialogs, *window, lines));
        test::set_current_row(*window, 0);
        // An unchanged count shows that no undo step was recorded, which comparing the lines alone
        // would miss.
        const int history_before = window->lyrics_document().history().count();

        if (interlude)
            window->stamp_blank();
        else
            window->stamp_time();

        QCOMPARE(window->lyric_lines(), lines);
        QCOMPARE(list_rows(*window), lines);
        QCOMPARE(selected_row(*window), 0);
        QCOMPARE(window->lyrics_document().history().count(), history_before);
        QCOMPARE(test::status_text(*window), QStringLiteral("先に音声ファイルを開いてください"));
    }

    void stamps_take_the_paused_position_data()
    {
        QTest::addColumn<qint64>("position");
        QTest::addColumn<QString>("tag");
        // Tags are rounded to the nearest centisecond: 62346 ms is 6234.6 and becomes 6235, while
        // 994 ms is 99.4 and becomes 99.
        QTest::newRow("centiseconds round up") << qint64(62346) << QStringLiteral("[01:02.35]");
        QTest::newRow("below one second") << qint64(994) << QStringLiteral("[00:00.99]");
        QTest::newRow("whole seconds") << qint64(5000) << QStringLiteral("[00:05.00]");
    }

    void stamps_take_the_paused_position()
    {
        QFETCH(qint64, position);
        QFETCH(QString, tag);
        QVERIFY(song_window_ready());
        auto &[dialogs, window] = with_song;
        // Paused, the clock stands still, so both stamps below must give the very same tag.
        QVERIFY(test::seek_paused(*window, position));
        QVERIFY(test::load_lines(dialogs, *window, {QStringLiteral("[00:00.10] one"), QStringLiteral("two")}));

        // No row is set, so this relies on the first line being selected after a load. The stamp
        // moves on to "two", and the interlude goes in above it.
        window->stamp_time();
        window->stamp_blank();

        QCOMPARE(window->lyric_lines(), (QStringList{tag + QStringLiteral("one"), tag, QStringLiteral("two")}));
    }

    // Every stamp command takes the stamp delay off the key press's time,
    // never going before the start; the delay is wall time, so at a rate it
    // covers rate times as much of the song.
    void stamps_subtract_the_stamp_delay_data()
    {
        QTest::addColumn<qint64>("position");
        // A QVariant, so that one column can hold a number, a text or nothing.
        QTest::addColumn<QVariant>("stored"); // the store's stamp_delay_ms; invalid: none
        QTest::addColumn<double>("rate");
        QTest::addColumn<QString>("tag");
        QTest::newRow("none stored") << qint64(5000) << QVariant() << 1.0 << QStringLiteral("[00:05.00]");
        QTest::newRow("120 ms late") << qint64(5000) << QVariant(120) << 1.0 << QStringLiteral("[00:04.88]");
        // 80 - 120 would be -40, which is held at 0.
        QTest::newRow("a delay beyond the position stamps the start")
            << qint64(80) << QVariant(120) << 1.0 << QStringLiteral("[00:00.00]");
        QTest::newRow("a negative delay stamps later")
            << qint64(5000) << QVariant(-80) << 1.0 << QStringLiteral("[00:05.08]");
        // At rate 2.0 a delay of 120 ms covers 240 ms of the song: 5000 - 240 = 4760.
        QTest::newRow("double speed covers twice the song")
            << qint64(5000) << QVariant(120) << 2.0 << QStringLiteral("[00:04.76]");
        // The text is read as a number and limited to 500: 5000 - 500 = 4500. Without the limit
        // the tag would be [00:04.10].
        QTest::newRow("a store edited beyond the range counts as its end")
            << qint64(5000) << QVariant(QStringLiteral("900")) << 1.0 << QStringLiteral("[00:04.50]");
        QTest::newRow("an unreadable store counts as none")
            << qint64(5000) << QVariant(QStringLiteral("fast")) << 1.0 << QStringLiteral("[00:05.00]");
    }

    void stamps_subtract_the_stamp_delay()
    {
        QFETCH(qint64, position);
        QFETCH(QVariant, stored);
        QFETCH(double, rate);
        QFETCH(QString, tag);
        QVERIFY(song_window_ready());
        auto &[dialogs, window] = with_song;
        // The stored text as the store holds it (a number or a text edited by hand).
        test::set_setting(*window, QStringLiteral("stamp_delay_ms"), stored);
        window->change_rate(rate);
        // A failed QVERIFY returns from the function at once. The guard still puts the rate back
        // then, which matters because later cases use the same window.
        const auto normal_speed = qScopeGuard([&window] { window->change_rate(1.0); });
        QVERIFY(test::seek_paused(*window, position));
        QVERIFY(test::load_lines(dialogs, *window, {QStringLiteral("one"), QStringLiteral("two")}));

        // Both commands are checked with the same tag, so the delay must be taken off once for
        // each of them.
        window->stamp_time();
        window->stamp_blank();

        QCOMPARE(window->lyric_lines(), (QStringList{tag + QStringLiteral("one"), tag, QStringLiteral("two")}));
    }

    void stamp_while_playing_takes_the_interpolated_clock()
    {
        QVERIFY(song_window_ready());
        auto &[dialogs, window] = with_song;
        AudioPlayer &engine = window->song_session().player();
        QVERIFY(test::seek_paused(*window, 1000));
        QVERIFY(test::load_lines(dialogs, *window, test_lines()));
        engine.play_pause();
        // A report beyond the seek position shows that playback has really begun to advance;
        // is_playing() alone may come earlier.
        QTRY_VERIFY_WITH_TIMEOUT(engine.is_playing() && test::reported_ms(*window) > 1000, 5000);

        // Takes a stamp that falls well between two reports of libVLC, where
        // its raw report lags the clock.
        bool measured = false;
        // Each round stamps a line and moves to the next, whether or not the round can be
        // measured. Rounds that fall at a bad moment are dropped, so 200 tries are allowed.
        for (int attempt = 0; attempt < 200 && !measured; ++attempt) {
            const int row = selected_row(*window);
            // Reports are read outside the two clock readings. If they are equal, no new report
            // came in between and the clock was not corrected around the stamp.
            const qint64 report_before = test::reported_ms(*window);
            // The clock is read just before and just after the stamp, so the stamped time has to
            // lie between the two.
            const qint64 before = engine.get_time_ms();
            window->stamp_time();
            const qint64 after = engine.get_time_ms();
            const qint64 report_after = test::reported_ms(*window);
            if (row < 0 || row + 1 >= window->lyric_lines().size())
                QVERIFY(test::load_lines(dialogs, *window, test_lines()));
            // Only a clock at least 40 ms ahead of the last report can tell the two apart: a stamp
            // taken from the raw report would then miss the lower bound by 35 ms or more.
            if (row < 0 || report_before != report_after || before < report_before + 40) {
                // Waiting runs the event loop, so new reports can arrive, and it spreads the tries
                // over the gap between reports.
                QTest::qWait(7);
                continue;
            }
            const std::optional<qint64> stamped = first_tag_to_ms(window->lyric_lines().value(row));
            QVERIFY(stamped);
            // Rounding to centiseconds can move the tag by up to 5 ms either way, hence the
            // margin.
            QVERIFY2(*stamped >= before - 5 && *stamped <= after + 5,
                     qPrintable(QStringLiteral("stamp %1, clock %2..%3").arg(*stamped).arg(before).arg(after)));
            measured = true;
        }
        QVERIFY2(measured, "no stamp fell between two reports of libVLC");
        engine.play_pause();
    }

    // libVLC may report the position from before a seek once more after it;
    // a stamp straight after the seek takes the target, never that report.
    void stamp_straight_after_a_seek_takes_the_target_data()
    {
        QTest::addColumn<bool>("playing");
        QTest::newRow("paused") << false;
        QTest::newRow("playing") << true;
    }

    void stamp_straight_after_a_seek_takes_the_target()
    {
        QFETCH(bool, playing);
        QVERIFY(song_window_ready());
        auto &[dialogs, window] = with_song;
        AudioPlayer &engine = window->song_session().player();
        QVERIFY(test::seek_paused(*window, 1000));
        QVERIFY(test::load_lines(dialogs, *window, {QStringLiteral("[00:30.00]seek here"), QStringLiteral("a")}));
        if (playing) {
            engine.play_pause();
            QTRY_VERIFY_WITH_TIMEOUT(engine.is_playing() && test::reported_ms(*window) > 1000, 5000);
        }
        // This is the stale position that is played back after the seek.
        const qint64 old = test::reported_ms(*window);
        (void)engine.get_time_ms();

        // Taken before the seek is asked for, so the time counted from here is never shorter than
        // the time really played since, and the upper bound below holds.
        const qint64 seek_at = monotonic_ms();
        window->on_double_click_seek(window->lyrics_document().index(0));
        test::set_current_row(*window, 1);
        // libVLC reports the target at once; the clock takes that report.
        QVERIFY(QTest::qWaitFor(
            [&] {
                // The clock is read in each round as well, so that it has seen the report of the
                // target before the old one comes back.
                const qint64 reported = test::reported_ms(*window);
                (void)engine.get_time_ms();
                return reported != old;
            },
            500));
        // Makes the player give the old position again, up to three times. This comes right before
        // the stamp, with no event loop in between.
        test::report_old_position(engine.media_player(), old, 3);
        window->stamp_time();
        const qint64 since_seek = monotonic_ms() - seek_at;
        // Fewer than three left means a stale report was really read. Otherwise the case would
        // pass without having tested anything.
        QVERIFY2(test::old_reports_left() < 3, "the stamp did not read the position");

        const std::optional<qint64> stamped = first_tag_to_ms(window->lyric_lines().value(1));
        QVERIFY2(stamped, qPrintable(window->lyric_lines().join(QLatin1Char('|'))));
        // Paused, the stamp must be exactly 30000. Playing, it may be later by the time since the
        // seek, plus 10 ms for rounding and clock differences.
        const qint64 latest = playing ? 30000 + since_seek + 10 : 30000;
        QVERIFY2(*stamped >= 30000 && *stamped <= latest,
                 qPrintable(QStringLiteral("stamp %1 after the seek from %2 to 30000, %3 ms later")
                                .arg(*stamped)
                                .arg(old)
                                .arg(since_seek)));
        // Ends the stale reports, since the cases after this one use the same player.
        test::report_old_position(engine.media_player(), 0, 0);
        if (playing)
            engine.play_pause();
    }

    // A Return that waits in the queue while the GUI thread is busy stamps
    // the moment it was pressed, by the key event's own time.
    void stamp_takes_the_time_of_the_key_press_data()
    {
        // Kept as a plain int in the table and turned back into Qt::KeyboardModifiers when the
        // event is made.
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Return") << int(Qt::NoModifier);
        QTest::newRow("Shift+Return") << int(Qt::ShiftModifier);
    }

    void stamp_takes_the_time_of_the_key_press()
    {
        QFETCH(int, modifiers);
        QVERIFY(song_window_ready());
        auto &[dialogs, window] = with_song;
        QVERIFY(test::show_active(*window));
        AudioPlayer &engine = window->song_session().player();
        QVERIFY(test::seek_paused(*window, 1000));
        engine.play_pause();
        QTRY_VERIFY_WITH_TIMEOUT(engine.is_playing() && test::reported_ms(*window) > 1000, 5000);

        // A report of libVLC between the press and its handling may move the
        // clock by a few ms; such a round is taken again.
        bool measured = false;
        // A report in between spoils a round, so up to 50 are tried until one is clear.
        for (int attempt = 0; attempt < 50 && !measured; ++attempt) {
            // Loaded anew for each try, because the round before has already stamped or inserted a
            // line.
            QVERIFY(test::load_lines(dialogs, *window, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
            test::set_current_row(*window, 1);
            const qint64 report_before = test::reported_ms(*window);
            const qint64 at_press = engine.get_time_ms();
            // Made on the heap because postEvent() takes ownership of the event and deletes it
            // after delivery.
            auto *press = new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::KeyboardModifiers(modifiers));
            // The event gets its time by hand, from monotonic_ms(), at the moment the clock was
            // read. An event made in code would not carry the time of a real press.
            press->setTimestamp(static_cast<quint64>(monotonic_ms()));
            QCoreApplication::postEvent(test::list_view(*window), press);
            // msleep() blocks without running the event loop, so the press stays in the queue;
            // qWait() would deliver it at once.
            QThread::msleep(60); // the GUI thread busy with something else
            QCoreApplication::processEvents();
            const qint64 after = engine.get_time_ms();
            if (test::reported_ms(*window) != report_before)
                continue;
            const std::optional<qint64> stamped = first_tag_to_ms(window->lyric_lines().value(1));
            QVERIFY2(stamped, qPrintable(window->lyric_lines().join(QLatin1Char('|'))));
            // Proves that the press was handled late. With 55 ms or more between press and
            // handling, a stamp by the time of handling would fail the 10 ms limit below.
            QVERIFY2(after - at_press >= 55, qPrintable(QStringLiteral("handled %1 ms after the press").arg(after - at_press)));
            QVERIFY2(std::abs(*stamped - at_press) <= 10,
                     qPrintable(QStringLiteral("stamp %1, clock %2 at the press, %3 at its handling")
                                    .arg(*stamped)
                                    .arg(at_press)
                                    .arg(after)));
            measured = true;
        }
        QVERIFY2(measured, "every press saw a report of libVLC before its handling");
        engine.play_pause();
    }

    void stamp_scrolls_the_next_line_to_the_centre()
    {
        MainWindow *window = song_window_with(numbered_lines(300));
        QVERIFY(window);
        // The list needs a real size for the row positions and the centre to mean anything.
        QVERIFY(test::show_exposed(*window, QSize(1200, 800)));
        QListView *list = test::list_view(*window);
        test::set_current_row(*window, 150);
        // Puts row 150 at the top edge, so row 151 is in view already. Scrolling only as far as
        // needed would leave it near the top and fail the check below.
        list->scrollToTop();
        list->scrollTo(list->model()->index(150, 0), QAbstractItemView::PositionAtTop);

        window->stamp_time();

        QCOMPARE(list->currentIndex().row(), 151);
        const QRect centred = list->visualRect(list->model()->index(151, 0));
        // Rows do not line up exactly with the middle of the viewport, so being off by one row
        // height is accepted.
        QVERIFY2(std::abs(centred.center().y() - list->viewport()->height() / 2) <= centred.height(),
                 qPrintable(QStringLiteral("row at y=%1 of %2").arg(centred.center().y()).arg(list->viewport()->height())));

        // A move only scrolls as far as needed; the next row is in view already.
        const int scrolled = list->verticalScrollBar()->value();
        // Row 152 lies just below the centred row, so the scroll bar must not move at all.
        window->move_line(+1);
        QCOMPARE(list->currentIndex().row(), 152);
        QCOMPARE(list->verticalScrollBar()->value(), scrolled);
        window->hide();
    }

    void move_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("row");       // -1: no current row
        QTest::addColumn<bool>("selected"); // the current row is also selected
        QTest::addColumn<int>("delta");
        QTest::addColumn<int>("expected");
        // True when the move changes what is selected. This, not the change of row, decides
        // whether the follow goes off.
        QTest::addColumn<bool>("selection_changes");

        // Without a current row both directions go to the first row, so Down does not skip it.
        QTest::newRow("no current row, Up") << 4 << -1 << false << -1 << 0 << true;
        QTest::newRow("no current row, Down") << 4 << -1 << false << +1 << 0 << true;
        // A move stops at the ends and does not wrap; the selection stays the same and so does the
        // follow.
        QTest::newRow("first row, Up") << 4 << 0 << true << -1 << 0 << false;
        QTest::newRow("first row, Down") << 4 << 0 << true << +1 << 1 << true;
        QTest::newRow("middle row, Up") << 4 << 2 << true << -1 << 1 << true;
        QTest::newRow("middle row, Down") << 4 << 2 << true << +1 << 3 << true;
        QTest::newRow("last row, Down") << 4 << 3 << true << +1 << 3 << false;
        QTest::newRow("last row, Up") << 4 << 3 << true << -1 << 2 << true;
        // The row stays 0, but selecting it is a change, so the follow goes off here although
        // nothing moves.
        QTest::newRow("first row current but unselected, Up") << 4 << 0 << false << -1 << 0 << true;
        QTest::newRow("only row, Down") << 1 << 0 << true << +1 << 0 << false;
    }

    void move()
    {
        QFETCH(int, count);
        QFETCH(int, row);
        QFETCH(bool, selected);
        QFETCH(int, delta);
        QFETCH(int, expected);
        QFETCH(bool, selection_changes);

        // Moves need no playback time, so this window has no song.
        auto [dialogs, window] = test::make_window();
        QVERIFY(test::load_lines(dialogs, *window, numbered_lines(count)));
        QListView *list = test::list_view(*window);
        if (row < 0)
            list->selectionModel()->clear();
        else
            test::set_current_row(*window, row);
        // Leaves the current index where it is, which makes the case of a current but unselected
        // row.
        if (!selected)
            list->clearSelection();
        QCOMPARE(list->currentIndex().row(), row);
        switch_follow_on(*window);

        window->move_line(delta);

        QCOMPARE(list->currentIndex().row(), expected);
        QCOMPARE(selected_row(*window), expected);
        QCOMPARE(edit_of(*window)->text(), QStringLiteral("line %1").arg(expected));
        // The hold begins even when the row cannot move, so a press at either end still counts as
        // a manual command.
        QVERIFY(window->song_session().holding());
        QCOMPARE(window->song_session().held_row().value_or(-1), expected);
        QCOMPARE(window->song_session().follows(), !selection_changes);
        QCOMPARE(test::status_text(*window), selection_changes ? follow_off_by_selection : follow_on_message);
        QCOMPARE(window->lyric_lines(), numbered_lines(count));
    }

    void move_in_an_empty_list_does_nothing()
    {
        auto [dialogs, window] = test::make_window();
        // Tried in both directions: neither may begin a hold or make up a row.
        window->move_line(-1);
        window->move_line(+1);
        QVERIFY(!window->song_session().holding());
        QCOMPARE(test::current_row(*window), -1);
        // Relies on a new window having the follow on from the start; the moves must not switch it
        // off.
        QVERIFY(window->song_session().follows());
    }

    void double_click_seek_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("target"); // -1: no seek

        // One minute and 2.50 s make 60000 + 2500 = 62500 ms.
        QTest::newRow("tag and text") << QStringLiteral("[01:02.50]歌詞") << qint64(62500);
        QTest::newRow("two tags, the first counts") << QStringLiteral("[01:02.50][00:10.00]x") << qint64(62500);
        // Three digits after the point are milliseconds, so .500 and .50 give the same target.
        QTest::newRow("milliseconds") << QStringLiteral("[01:02.500] x") << qint64(62500);
        // The tag need not stand at the start, and the first in the text counts, not the earliest
        // time: 62500 rather than 1000.
        QTest::newRow("tag inside the text") << QStringLiteral("intro [01:02.50] later [00:01.00]") << qint64(62500);
        QTest::newRow("no tag") << QStringLiteral("no tag at all") << qint64(-1);
        QTest::newRow("empty line") << QString() << qint64(-1);
    }

    void double_click_seek()
    {
        QFETCH(QString, text);
        QFETCH(qint64, target);
        QVERIFY(song_window_ready());
        auto &[dialogs, window] = with_song;
        QVERIFY(test::seek_paused(*window, 1000));
        QVERIFY(test::load_lines(dialogs, *window, {text, QStringLiteral("[00:30.00]other")}));
        // Row 0 is the top, so this moves nothing and only begins a hold. The hold then shows
        // whether the seek ended it.
        window->move_line(-1);
        QVERIFY(window->song_session().holding());

        // The counter runs on through all cases, so only its change across the double-click says
        // something.
        const int seeks_before = test::seeks_asked();
        window->on_double_click_seek(window->lyrics_document().index(0));

        if (target < 0) {
            // Without a tag the double-click has no effect: the hold goes on for the same row.
            QVERIFY(window->song_session().holding());
            QCOMPARE(window->song_session().held_row().value_or(-1), 0);
            // Nothing is asked of libVLC, so the position stays.
            QCOMPARE(test::seeks_asked(), seeks_before);
            QCOMPARE(window->song_session().player().get_time_ms(), qint64(1000));
        } else {
            // A seek ends the hold at once instead of waiting for its timer.
            QVERIFY(!window->song_session().holding());
            QVERIFY(!window->song_session().held_row());
            // The player reports the new position only after a while, so this waits for it. The
            // clock can then be compared exactly, as playback is paused.
            QTRY_COMPARE_WITH_TIMEOUT(test::reported_ms(*window), target, 5000);
            QCOMPARE(window->song_session().player().get_time_ms(), target);
        }
        QCOMPARE(window->lyric_lines().at(0), text);
    }

    void double_click_on_a_row()
    {
        QVERIFY(song_window_ready());
        auto &[dialogs, window] = with_song;
        // The clicks below are aimed at a place in the list, which needs a window on screen with
        // its rows laid out.
        QVERIFY(test::show_exposed(*window, QSize(1200, 800)));
        QVERIFY(test::seek_paused(*window, 1000));
        QVERIFY(test::load_lines(dialogs, *window, {QStringLiteral("a"), QStringLiteral("[01:02.50]b")}));
        switch_follow_on(*window);
        QListView *list = test::list_view(*window);

        // What a mouse sends: a click, then a second press as a double-click.
        const QPoint at = list->visualRect(list->model()->index(1, 0)).center();
        // The events go to the viewport, since that is the widget that receives the mouse in an
        // item view and whose coordinates visualRect() uses.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, at);

        QTRY_COMPARE_WITH_TIMEOUT(test::reported_ms(*window), 62500, 5000);
        // The first click selected the row, which switched the follow off.
        QCOMPARE(selected_row(*window), 1);
        QVERIFY(!window->song_session().follows());
        QCOMPARE(test::status_text(*window), follow_off_by_selection);
        window->hide();
    }

    void manual_mode_ends_after_2000_ms()
    {
        auto [dialogs, window] = test::make_window();
        QVERIFY(test::load_lines(dialogs, *window, numbered_lines(3)));
        const QTimer &timer = window->song_session().hold_timer();

        // A move at the top row is enough to begin a hold, and no song is needed for it.
        window->move_line(-1);

        QVERIFY(window->song_session().holding());
        QCOMPARE(window->song_session().held_row().value_or(-1), 0);
        QVERIFY(timer.isActive());
        QVERIFY(timer.isSingleShot());
        QCOMPARE(timer.interval(), 2000);
        QElapsedTimer since;
        since.start();
        QTRY_VERIFY_WITH_TIMEOUT(!window->song_session().holding(), 6000);
        // Less than 2000 is accepted because the count starts after the hold does, and Qt's
        // default timers may fire slightly early.
        QVERIFY2(since.elapsed() >= 1800, qPrintable(QString::number(since.elapsed())));
        QVERIFY(!window->song_session().held_row());
    }

    void a_second_command_restarts_the_hold_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("start_row");
        QTest::addColumn<int>("first_hold");
        QTest::addColumn<int>("second_hold");

        QTest::newRow("stamp") << QStringLiteral("stamp") << 0 << 1 << 2;
        QTest::newRow("stamp of the last line") << QStringLiteral("stamp") << 3 << 3 << 3;
        // Inserting at 1 moves the lyric line to 2, which is held; the second interlude goes in at
        // 2 and moves it to 3.
        QTest::newRow("interlude stamp") << QStringLiteral("interlude") << 1 << 2 << 3;
        QTest::newRow("move down") << QStringLiteral("down") << 0 << 1 << 2;
        // The held row stays 0 both times, so only the timer can show that the second command
        // counted.
        QTest::newRow("move up at the top") << QStringLiteral("up") << 0 << 0 << 0;
    }

    void a_second_command_restarts_the_hold()
    {
        QFETCH(QString, command);
        QFETCH(int, start_row);
        QFETCH(int, first_hold);
        QFETCH(int, second_hold);

        MainWindow *window = song_window_with(numbered_lines(4));
        QVERIFY(window);
        test::set_current_row(*window, start_row);
        const QTimer &timer = window->song_session().hold_timer();
        const auto run = [&] {
            if (command == QStringLiteral("stamp"))
                window->stamp_time();
            else if (command == QStringLiteral("interlude"))
                window->stamp_blank();
            else
                window->move_line(command == QStringLiteral("up") ? -1 : +1);
        };

        run();
        QCOMPARE(window->song_session().held_row().value_or(-1), first_hold);
        // Lets at least 700 ms of the hold run out first, so a restarted timer clearly differs
        // from one that ran on. A stopped timer gives -1 and also passes here, so the next check
        // makes sure the hold is still there.
        QTRY_VERIFY_WITH_TIMEOUT(timer.remainingTime() <= 1300, 5000);
        QVERIFY(window->song_session().holding());

        run();
        QElapsedTimer since;
        since.start();
        QCOMPARE(window->song_session().held_row().value_or(-1), second_hold);
        // Without a restart no more than 1300 ms could remain.
        QVERIFY2(timer.remainingTime() > 1800, qPrintable(QString::number(timer.remainingTime())));

        // The hold lasts the full time from the second command.
        QTRY_VERIFY_WITH_TIMEOUT(!window->song_session().holding(), 6000);
        // If the first hold had simply run on, it would have ended after about 1300 ms.
        QVERIFY2(since.elapsed() >= 1800, qPrintable(QString::number(since.elapsed())));
    }

private:
    // With 400 lines, the 200 tries of the case that stamps while playing do not reach the end
    // when they start at the top.
    static QStringList test_lines() { return numbered_lines(400); }
};

// These cases use real widgets and so need a full QApplication, which this macro creates.
QTEST_MAIN(TestStamping)
#include "test_stamping.moc"

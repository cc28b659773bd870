// Word mode through the real keys: Ctrl+K, Return word by word, Shift+Return
// ending a line early, the Ctrl+arrows moving the last stamped word, and each
// stamp one undo step. The cases share one shown window with a generated tone
// open in libVLC, paused at the position each press needs, so every stamp is
// exact.

#include "app/line_list_delegate.h"
#include "tests/support/shown_widget.h"
#include "tests/timing/timing_fixture.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using namespace tavrinel;

namespace {

// Compared with the label's whole text, brackets included, so a change to the window's wording has
// to be made here as well.
const QString WORD_ON = u"【ワード: ON】"_s;
const QString WORD_OFF = u"【ワード: OFF】"_s;
const QString NO_SONG = u"先に音声ファイルを開いてください"_s;

} // namespace

// Drives one shared window by key presses and reads the result back from the lyric lines, the edit
// field, the status text, the selection and the undo history. initTestCase opens the window and
// the song once. Before each case or data row, init makes the window active and turns word mode
// on, then prepare loads the case's own lines, so cases do not depend on the lyrics an earlier one
// left. Times are written in hundredths of a second, so a press at 12840 ms reads 00:12.84.
class TestWordMode : public QObject
{
    Q_OBJECT

private:
    // Holds the song file that the window keeps open, so it has to outlive the window in t.
    QTemporaryDir dir;
    test::WindowUnderTest t;

    MainWindow &window() { return *t.window; }

    // Presses Ctrl+K when the state differs, since the key toggles. The press goes to the window
    // as a real key, so the window has to be active first.
    void set_word_mode(bool on)
    {
        if (window().word_mode().is_on() != on)
            QTest::keyClick(t.window.get(), Qt::Key_K, Qt::ControlModifier);
    }

    // The lines loaded with row selected, the song paused at the start.
    bool prepare(const QStringList &lines, int row)
    {
        MainWindow &w = window();
        // play_pause is a toggle: called on a paused player it would start playback, and the
        // position would run on under the stamps.
        if (w.song_session().player().is_play_requested())
            w.song_session().player().play_pause();
        if (!test::seek_paused(w, 0) || !test::load_lines(t.dialogs, w, lines))
            return false;
        test::set_current_row(w, row);
        w.song_session().release_hold();
        // False here means that the selection did not land on the asked row, and every later press
        // would stamp some other line.
        return test::selected_row(w) == row;
    }

    // Seeks first, then presses Return, so the stamp is taken at exactly ms. False means the seek
    // failed and no key was sent. True says nothing about the stamp itself, which the caller
    // checks.
    bool press_at(qint64 ms, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        if (!test::seek_paused(window(), ms))
            return false;
        QTest::keyClick(t.window.get(), Qt::Key_Return, modifiers);
        return true;
    }

private slots:
    void initTestCase()
    {
        // Comes before make_window so that the window is built on the test's own settings, not on
        // those of the person running it.
        test::use_private_settings();
        QVERIFY(dir.isValid());
        const QString song = dir.filePath(u"song.wav"_s);
        // The tone has to be longer than the latest position pressed in these cases, 14900 ms.
        test::make_tone(song, 30.0, 22050);
        t = test::make_window();
        QVERIFY(test::show_active(*t.window));
        QVERIFY(test::open_song(t.dialogs, *t.window, song));
    }

    // QtTest runs this before each test function and each data row. The window is activated before
    // set_word_mode because that sends a key. Cases that need word mode off turn it off
    // themselves.
    void init()
    {
        t.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(t.window.get()));
        test::store().clear();
        set_word_mode(true);
        QVERIFY(window().word_mode().is_on());
    }

    // Lets go of the window here, before the test object is destroyed and dir deletes the song
    // file with it.
    void cleanupTestCase() { t = {}; }

    void ctrl_k_switches_word_mode()
    {
        // init left word mode on, so it is turned off first to see both changes: off to on, then
        // on to off.
        set_word_mode(false);
        QLabel *label = test::label_of(window(), "word_mode_label");
        QVERIFY(label);
        QCOMPARE(label->text(), WORD_OFF);
        // Remembered before the first press, to be compared after word mode has come on.
        const QString follow = test::label_of(window(), "follow_status_label")->text();

        QTest::keyClick(t.window.get(), Qt::Key_K, Qt::ControlModifier);
        QVERIFY(window().word_mode().is_on());
        QCOMPARE(label->text(), WORD_ON);
        QCOMPARE(test::status_text(window()), u"ワード単位のタイムスタンプを ON にしました"_s);
        // Beside the follow's label, which stays as it was.
        QCOMPARE(test::label_of(window(), "follow_status_label")->text(), follow);

        QTest::keyClick(t.window.get(), Qt::Key_K, Qt::ControlModifier);
        QVERIFY(!window().word_mode().is_on());
        QCOMPARE(label->text(), WORD_OFF);
        QCOMPARE(test::status_text(window()), u"ワード単位のタイムスタンプを OFF にしました"_s);
    }

    void without_word_mode_return_stamps_the_line()
    {
        set_word_mode(false);
        QVERIFY(prepare({u"夜明けの歌"_s, u"next"_s}, 0));
        QVERIFY(press_at(5000));
        CHECK_LINES(window(), (QStringList{u"[00:05.00]夜明けの歌"_s, u"next"_s}));
        // The first Return moved the selection to "next", so Shift+Return puts its line holding
        // just a stamp above that row, between the two lines.
        QVERIFY(press_at(6000, Qt::ShiftModifier));
        CHECK_LINES(window(), (QStringList{u"[00:05.00]夜明けの歌"_s, u"[00:06.00]"_s, u"next"_s}));
    }

    // The selected line after each press; the last press ends it and the
    // selection moves on. Then each stamp is undone by itself.
    void return_stamps_word_by_word_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("row");
        // Runs parallel to expected: expected[i] is the text of the tested row after the press at
        // positions[i], so both lists need the same length.
        QTest::addColumn<QList<qint64>>("positions");
        QTest::addColumn<int>("shift_press"); // the press that is Shift+Return; -1: none
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<int>("row_after");

        const QString next = u"next"_s;
        // Three words take four presses: one for the start of each and one for the end tag. The
        // first press also writes the line tag, because the line has none yet.
        QTest::newRow("Japanese: ICU's words, the plan shown as '|', then the end tag")
            << QStringList{u"夜明けの歌"_s, next} << 0 << QList<qint64>{12000, 12840, 13500, 14900} << -1
            << QStringList{u"[00:12.00]<00:12.00>夜明け|の|歌"_s, u"[00:12.00]<00:12.00>夜明け<00:12.84>の|歌"_s,
                           u"[00:12.00]<00:12.00>夜明け<00:12.84>の<00:13.50>歌"_s,
                           u"[00:12.00]<00:12.00>夜明け<00:12.84>の<00:13.50>歌<00:14.90>"_s}
            << 1;
        // The line tag stays at 00:09.00 although the first word is stamped at 00:10.00. Two words
        // take three presses, and the space after the comma stays with the word before it.
        QTest::newRow("English with a line tag, which stays")
            << QStringList{u"[00:09.00]Hello, world!"_s, next} << 0 << QList<qint64>{10000, 10500, 11230} << -1
            << QStringList{u"[00:09.00]<00:10.00>Hello, |world!"_s, u"[00:09.00]<00:10.00>Hello, <00:10.50>world!"_s,
                           u"[00:09.00]<00:10.00>Hello, <00:10.50>world!<00:11.23>"_s}
            << 1;
        // The '|' already in the line decide the words: 夜, 明け and だ. Each stamp replaces the bar
        // in front of its word.
        QTest::newRow("the person's '|' go as their words are stamped")
            << QStringList{u"夜|明け|だ"_s, next} << 0 << QList<qint64>{1000, 2000, 3000, 4000} << -1
            << QStringList{u"[00:01.00]<00:01.00>夜|明け|だ"_s, u"[00:01.00]<00:01.00>夜<00:02.00>明け|だ"_s,
                           u"[00:01.00]<00:01.00>夜<00:02.00>明け<00:03.00>だ"_s,
                           u"[00:01.00]<00:01.00>夜<00:02.00>明け<00:03.00>だ<00:04.00>"_s}
            << 1;
        // The third press, index 2, is the Shift one. "new" and "world" get no stamps, their bars
        // go, and the end tag follows the whole text.
        QTest::newRow("Shift+Return ends early, the rest joins the last stamped word")
            << QStringList{u"Hello brave new world"_s, next} << 0 << QList<qint64>{1000, 2000, 3000} << 2
            << QStringList{u"[00:01.00]<00:01.00>Hello |brave |new |world"_s,
                           u"[00:01.00]<00:01.00>Hello <00:02.00>brave |new |world"_s,
                           u"[00:01.00]<00:01.00>Hello <00:02.00>brave new world<00:03.00>"_s}
            << 1;
        // Row 1 is the last of two, so there is no row to move on to and row_after equals row.
        QTest::newRow("the last line stays selected when it ends")
            << QStringList{u"first"_s, u"a b"_s} << 1 << QList<qint64>{1000, 2000, 3000} << -1
            << QStringList{u"[00:01.00]<00:01.00>a |b"_s, u"[00:01.00]<00:01.00>a <00:02.00>b"_s,
                           u"[00:01.00]<00:01.00>a <00:02.00>b<00:03.00>"_s}
            << 1;
        // With no word to stamp, one press gives the line tag alone, and that first press is also
        // the last one.
        QTest::newRow("an empty line takes a line stamp and moves on")
            << QStringList{QString(), next} << 0 << QList<qint64>{5000} << -1 << QStringList{u"[00:05.00]"_s} << 1;
    }

    void return_stamps_word_by_word()
    {
        QFETCH(QStringList, lines);
        QFETCH(int, row);
        QFETCH(QList<qint64>, positions);
        QFETCH(int, shift_press);
        QFETCH(QStringList, expected);
        QFETCH(int, row_after);

        QVERIFY(prepare(lines, row));
        MainWindow &w = window();
        const int steps_before = w.lyrics_document().history().count();
        for (qsizetype i = 0; i < positions.size(); ++i) {
            const bool last = i + 1 == positions.size();
            QVERIFY(press_at(positions.at(i), i == shift_press ? Qt::ShiftModifier : Qt::NoModifier));
            // Built from the loaded lines with just the tested row replaced, so a change to any
            // other row fails the comparison too.
            QStringList now = lines;
            now[row] = expected.at(i);
            CHECK_LINES(w, now);
            // After press i the history holds i + 1 more steps. The first press writes a line tag
            // and a word tag in some rows, and still counts as one step.
            QCOMPARE(w.lyrics_document().history().count(), steps_before + i + 1);
            // The selection has to stay on the row until the last press, or the next Return would
            // stamp a different line.
            QCOMPARE(test::selected_row(w), last ? row_after : row);
            QCOMPARE(test::edit_of(w)->text(), now.at(test::selected_row(w)));
        }

        // Undoing press i brings back the text after press i - 1; undoing press 0 brings back the
        // line as loaded. With four presses the row goes through expected[2], [1], [0] and then
        // the original.
        for (qsizetype i = positions.size() - 1; i >= 0; --i) {
            QTest::keySequence(t.window.get(), QKeySequence::Undo);
            QStringList before = lines;
            if (i > 0)
                before[row] = expected.at(i - 1);
            CHECK_LINES(w, before);
        }
        // steps_before came from count(), so this also relies on no undone steps lying ahead when
        // the case begins.
        QCOMPARE(w.lyrics_document().history().index(), steps_before);
    }

    // The stamp delay comes off word stamps as off line stamps, never before 0.
    void word_stamps_subtract_the_stamp_delay_data()
    {
        QTest::addColumn<qint64>("position");
        QTest::addColumn<QString>("expected");
        // 5000 - 120 = 4880 ms, and both the line tag and the word tag take the reduced time.
        QTest::newRow("120 ms late") << qint64(5000) << u"[00:04.88]<00:04.88>a |b"_s;
        // 80 - 120 would be -40 ms, so both tags are held at 0.
        QTest::newRow("a delay beyond the position stamps the start") << qint64(80) << u"[00:00.00]<00:00.00>a |b"_s;
    }

    void word_stamps_subtract_the_stamp_delay()
    {
        QFETCH(qint64, position);
        QFETCH(QString, expected);
        QVERIFY(prepare({u"a b"_s}, 0));
        test::set_setting(window(), u"stamp_delay_ms"_s, 120);
        // A failed QVERIFY returns from the function at once. The guard takes the delay back in
        // that case as well, since later cases expect stamps at the pressed position.
        const auto no_delay = qScopeGuard([this] { test::set_setting(window(), u"stamp_delay_ms"_s, QVariant()); });
        QVERIFY(press_at(position));
        CHECK_LINES(window(), QStringList{expected});
    }

    // Ctrl+arrows move the last stamped word alone in word mode, else the line
    // tag with the line's word tags; the status says how far the last step
    // moved, which 0 may cut short.
    void ctrl_arrows_nudge_the_last_word_data()
    {
        QTest::addColumn<bool>("word_mode");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("nudged");
        QTest::addColumn<QString>("message");

        const QString line = u"[00:01.00]<00:01.00>a <00:02.00>b |c"_s;
        // +10 three times, then -100 twice.
        QTest::newRow("word mode: the last stamped word")
            << true << line << u"[00:01.00]<00:01.00>a <00:01.83>b |c"_s << u"ワードのタイムスタンプ: 00:01.83 (-100ms)"_s;
        // 50 + 30 = 80 ms; the first -100 is cut short at 0, so the second has nothing left to
        // move and reports 0ms.
        QTest::newRow("word mode: never before 0")
            << true << u"<00:00.05>a"_s << u"<00:00.00>a"_s << u"ワードのタイムスタンプ: 00:00.00 (0ms)"_s;
        // 150 + 30 = 180, then 80, then 0: the second -100 can move by just 80 ms.
        QTest::newRow("word mode: the last step cut short at 0")
            << true << u"<00:00.15>a"_s << u"<00:00.00>a"_s << u"ワードのタイムスタンプ: 00:00.00 (-80ms)"_s;
        QTest::newRow("word mode: a line without a stamped word")
            << true << u"[00:01.00]a b"_s << u"[00:01.00]a b"_s << u"選択行にワードのタイムスタンプがありません"_s;
        // The line tag and both word tags move by the same -170 ms, so the gaps between them stay.
        QTest::newRow("word mode off: the line tag, its words along")
            << false << line << u"[00:00.83]<00:00.83>a <00:01.83>b |c"_s << u"タイムスタンプ: 00:00.83 (-100ms)"_s;
        // The line tag goes 150, 180, 80, 0, a total of -150 ms. The word at 400 ms moves by that
        // same total to 250, not by the full -170.
        QTest::newRow("word mode off: the last step cut short at 0, the words along")
            << false << u"[00:00.15]<00:00.15>a <00:00.40>b"_s << u"[00:00.00]<00:00.00>a <00:00.25>b"_s
            << u"タイムスタンプ: 00:00.00 (-80ms)"_s;
    }

    void ctrl_arrows_nudge_the_last_word()
    {
        QFETCH(bool, word_mode);
        QFETCH(QString, line);
        QFETCH(QString, nudged);
        QFETCH(QString, message);
        set_word_mode(word_mode);
        QVERIFY(prepare({line, u"next"_s}, 0));
        MainWindow &w = window();
        const int steps_before = w.lyrics_document().history().count();

        // Ctrl+arrow moves by 10 ms, and with Shift by 100 ms.
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(t.window.get(), Qt::Key_Right, Qt::ControlModifier);
        QTest::keyClick(t.window.get(), Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier);
        QTest::keyClick(t.window.get(), Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier);

        CHECK_LINES(w, (QStringList{nudged, u"next"_s}));
        QCOMPARE(test::edit_of(w)->text(), nudged);
        QCOMPARE(test::status_text(w), message);
        QCOMPARE(test::selected_row(w), 0);
        // The run is one step.
        QCOMPARE(w.lyrics_document().history().count(), steps_before + (nudged == line ? 0 : 1));
        if (nudged != line) {
            QTest::keySequence(t.window.get(), QKeySequence::Undo);
            CHECK_LINES(w, (QStringList{line, u"next"_s}));
        }
    }

    // Word mode is on, but no word of the line is stamped, so there is nothing to end early. The
    // stamp goes into a new line above, and the selection moves to row 1 to stay on "a b".
    void shift_return_on_a_line_without_stamped_words_stamps_an_interlude()
    {
        QVERIFY(prepare({u"a b"_s, u"c"_s}, 0));
        QVERIFY(press_at(2000, Qt::ShiftModifier));
        CHECK_LINES(window(), (QStringList{u"[00:02.00]"_s, u"a b"_s, u"c"_s}));
        QCOMPARE(test::selected_row(window()), 1);
    }

    // A word chosen with Alt+arrows moves alone, never past the stamped
    // words beside it; the status says how far it moved.
    void a_chosen_word_moves_alone_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("nudged");
        QTest::addColumn<QString>("message");
        QTest::newRow("the line tag and the other words stay")
            << u"[00:01.00]<00:01.00>a <00:02.00>b <00:03.00>c"_s << int(Qt::Key_Right)
            << u"[00:01.00]<00:01.00>a <00:02.10>b <00:03.00>c"_s << u"ワード 2 のタイムスタンプ: 00:02.10 (+100ms)"_s;
        // 2000 + 100 would pass the next word at 2060, so b stops there. Equal times are allowed;
        // passing is not.
        QTest::newRow("cut short by the next word: 60 ms, not 100")
            << u"[00:01.00]<00:01.00>a <00:02.00>b <00:02.06>c"_s << int(Qt::Key_Right)
            << u"[00:01.00]<00:01.00>a <00:02.06>b <00:02.06>c"_s << u"ワード 2 のタイムスタンプ: 00:02.06 (+60ms)"_s;
        // 1040 - 100 = 940 would come before a at 1000, so b stops at 1000.
        QTest::newRow("cut short by the word before: 40 ms, not 100")
            << u"[00:01.00]<00:01.00>a <00:01.04>b <00:03.00>c"_s << int(Qt::Key_Left)
            << u"[00:01.00]<00:01.00>a <00:01.00>b <00:03.00>c"_s << u"ワード 2 のタイムスタンプ: 00:01.00 (-40ms)"_s;
    }
    void a_chosen_word_moves_alone()
    {
        QFETCH(QString, line);
        QFETCH(int, key);
        QFETCH(QString, nudged);
        QFETCH(QString, message);
        // A word can be chosen and moved with word mode off, so init's setting is undone here.
        set_word_mode(false);
        QVERIFY(prepare({line, u"next"_s}, 0));
        MainWindow &w = window();
        QTest::keyClick(t.window.get(), Qt::Key_Right, Qt::AltModifier);
        QTest::keyClick(t.window.get(), Qt::Key_Right, Qt::AltModifier);
        // chosen_word counts from 0 and is -1 with nothing chosen, so two presses reach index 1,
        // which the status calls word 2.
        QCOMPARE(w.word_mode().chosen_word(), 1);

        QTest::keyClick(t.window.get(), Qt::Key(key), Qt::ControlModifier | Qt::ShiftModifier);

        CHECK_LINES(w, (QStringList{nudged, u"next"_s}));
        QCOMPARE(test::status_text(w), message);
    }

    // Esc gives up the chosen word: its boxes go, and the Ctrl+arrows move
    // what they move without one (the line's stamp, or in word mode the last
    // stamped word) instead of that word.
    void esc_clears_the_chosen_word_data()
    {
        QTest::addColumn<bool>("word_mode");
        QTest::addColumn<QString>("nudged");
        QTest::addColumn<QString>("message");
        // No word is chosen any more, so the line tag and all three words move by 10 ms together.
        QTest::newRow("word mode off: the line's stamp moves")
            << false << u"[00:01.01]<00:01.01>a <00:02.01>b <00:03.01>c"_s << u"タイムスタンプ: 00:01.01 (+10ms)"_s;
        QTest::newRow("word mode: the last stamped word moves")
            << true << u"[00:01.00]<00:01.00>a <00:02.00>b <00:03.01>c"_s << u"ワードのタイムスタンプ: 00:03.01 (+10ms)"_s;
    }
    void esc_clears_the_chosen_word()
    {
        QFETCH(bool, word_mode);
        QFETCH(QString, nudged);
        QFETCH(QString, message);
        const QString line = u"[00:01.00]<00:01.00>a <00:02.00>b <00:03.00>c"_s;
        set_word_mode(word_mode);
        QVERIFY(prepare({line, u"next"_s}, 0));
        MainWindow &w = window();
        // The delegate tells which row has the word boxes drawn, with -1 for none, so the display
        // is checked along with the word mode's own state.
        auto *delegate = qobject_cast<LineListDelegate *>(test::list_view(w)->itemDelegate());
        QVERIFY(delegate);
        QTest::keyClick(t.window.get(), Qt::Key_Right, Qt::AltModifier);
        QTest::keyClick(t.window.get(), Qt::Key_Right, Qt::AltModifier);
        QCOMPARE(w.word_mode().chosen_word(), 1);
        QCOMPARE(delegate->word_box_row(), 0);

        QTest::keyClick(t.window.get(), Qt::Key_Escape);

        QCOMPARE(w.word_mode().chosen_word(), -1);
        QCOMPARE(delegate->word_box_row(), -1);
        QCOMPARE(test::status_text(w), u"ワードの選択を解除しました"_s);
        // Esc drops the choice alone: word mode keeps its state and the lines stay as loaded.
        QCOMPARE(w.word_mode().is_on(), word_mode);
        CHECK_LINES(w, (QStringList{line, u"next"_s}));

        QTest::keyClick(t.window.get(), Qt::Key_Right, Qt::ControlModifier);
        CHECK_LINES(w, (QStringList{nudged, u"next"_s}));
        QCOMPARE(test::status_text(w), message);

        // With nothing chosen, Esc changes nothing and says nothing.
        QTest::keyClick(t.window.get(), Qt::Key_Escape);
        // The nudge's message is still there, so the second Esc did not repeat the one about
        // giving up the word.
        QCOMPARE(test::status_text(w), message);
        CHECK_LINES(w, (QStringList{nudged, u"next"_s}));
        QCOMPARE(test::selected_row(w), 0);
    }

    void without_a_song_nothing_is_stamped_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Return") << u"a b"_s << int(Qt::NoModifier);
        // With a song open this press would end the line. Without one, the stamp and the bar have
        // to stay as they are.
        QTest::newRow("Shift+Return on a partly stamped line") << u"<00:01.00>a |b"_s << int(Qt::ShiftModifier);
    }

    void without_a_song_nothing_is_stamped()
    {
        QFETCH(QString, line);
        QFETCH(int, modifiers);
        // The keys are the application's: one window at a time holds them.
        t.window->hide();
        // Declared before bare, so it runs after bare is destroyed: the second window is gone
        // before the shared one is shown again, even when a check fails midway.
        const auto show_again = qScopeGuard([this] { t.window->show(); });
        auto bare = test::make_window();
        QVERIFY(test::show_active(*bare.window));
        // The key toggles, so the check below also relies on a new window starting with word mode
        // off.
        QTest::keyClick(bare.window.get(), Qt::Key_K, Qt::ControlModifier);
        QVERIFY(bare.window->word_mode().is_on());
        const QStringList lines{line, u"next"_s};
        QVERIFY(test::load_lines(bare.dialogs, *bare.window, lines));
        test::set_current_row(*bare.window, 0);
        const int steps_before = bare.window->lyrics_document().history().count();

        QTest::keyClick(bare.window.get(), Qt::Key_Return, Qt::KeyboardModifiers(modifiers));

        CHECK_LINES(*bare.window, lines);
        // A refused press must not leave an empty undo step behind, which unchanged lines alone
        // would not show.
        QCOMPARE(bare.window->lyrics_document().history().count(), steps_before);
        QCOMPARE(test::selected_row(*bare.window), 0);
        QCOMPARE(test::status_text(*bare.window), NO_SONG);
    }
};

// The class has Q_OBJECT in a .cpp, so moc's output is included below, after the class definition.
QTEST_MAIN(TestWordMode)
#include "test_word_mode.moc"

// The stamp corrections in the window: the nudge keys and the focus rule,
// shifting many stamps and applying the offset from the further-functions
// dialog, a line's word tags going wherever its stamp goes, replaying a line
// against real libVLC, the timing note on saving and the key that selects the
// next line to check. Each change is one undo step.

#include "timing_fixture.h"

#include "lyrics/lyric_cues.h"
#include "lyrics/time_tags.h"
#include "tests/support/shown_widget.h"
#include "waveform/detail_waveform_widget.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace tavrinel;
using tavrinel::test::child;

namespace {

// The stamps read as 12.34 s, none, 62.03 s and 0 s. Row 2 is in another form and has spaces
// around its text, so an edit has to keep the spaces while it rewrites the stamp. Row 3 serves the
// clamping at 0 and, being earlier than row 2, also the check for stamps going backwards. Many
// expected values in the tests are worked out from these numbers.
const QStringList SONG_LINES{u"[00:12.34]一行目"_s, u"二行目"_s, u"[1:02:03] 三行目 "_s, u"[00:00.00]"_s};


// A shown, active window holding lines with row selected and the follow as asked.
bool prepare(test::WindowUnderTest &t, const QStringList &lines, int row, bool follow)
{
    // QVERIFY leaves a void function and can't be used here, so each step reports failure through
    // the result and the callers wrap the call in QVERIFY. The window comes first because focus
    // and key presses depend on it being active.
    if (!test::show_active(*t.window))
        return false;
    if (!test::load_lines(t.dialogs, *t.window, lines))
        return false;
    // An empty document has no row to select, so row is ignored for it and the callers may pass 0
    // or -1.
    if (!lines.isEmpty())
        test::set_current_row(*t.window, row);
    // Done after the row is selected, so that whatever the selection did to the follow is settled
    // here. The state is read again for the result, which catches a toggle that had no effect.
    if (t.window->song_session().follows() != follow)
        t.window->toggle_auto_follow();
    return t.window->song_session().follows() == follow;
}

// Runs the further-functions dialog with the shift fields filled in and the
// shift button clicked; the dialog is still open afterwards.
void shift_through_dialog(test::WindowUnderTest &t, const QString &ms_text, bool from_selected, bool &open_after)
{
    // The handler holds references to this function's arguments, so it has to be set before the
    // dialog opens and has to run inside open_extra_functions() below.
    t.dialogs->modal_handler = [&](QDialog &d) {
        // isVisible() can tell whether the button closed the dialog only if the dialog was visible
        // before the click.
        d.show();
        child<QLineEdit>(d, "shift_ms_input")->setText(ms_text);
        // The scope is chosen by position: index 0 shifts the whole document, index 1 the selected
        // line and those after it. Reordering the entries would swap the two cases here.
        child<QComboBox>(d, "shift_scope")->setCurrentIndex(from_selected ? 1 : 0);
        test::button_starting_with(d, u"タイムスタンプをずらす"_s)->click();
        open_after = d.isVisible();
        return int(QDialog::Rejected);
    };
    t.window->open_extra_functions();
}

// The ways a line's stamp is moved by hand.
enum class LineMove { shift, offset, nudge, drag };

} // namespace

// Lets LineMove be the type of a test data column. The macro has to stand at global scope, after
// the enum and outside the unnamed namespace.
Q_DECLARE_METATYPE(LineMove)

class TestTimingTools : public QObject
{
    Q_OBJECT

private:
    // The directory and what the tests write into it are removed when the test object is
    // destroyed.
    QTemporaryDir dir;
    QString song; // 20 s

private slots:
    void initTestCase()
    {
        // Called before the store is used or a window is made, so that both start out on the
        // private settings.
        test::use_private_settings();
        QVERIFY(dir.isValid());
        song = dir.filePath(u"song.wav"_s);
        // The tone has to outlast the stamps of the replay test, the latest of which is at 19 s.
        test::make_tone(song, 20.0, 22050);
    }
    // Qt Test calls this before each data row, not just each test function. A lead-in stored by
    // one replay row is therefore gone in the next, which the row for the default lead-in depends
    // on.
    void init() { test::store().clear(); }

    // The modifiers and keys travel as int columns and are cast back to their Qt types in the
    // test. The expected stamps are plain sums, such as 12340 + 10 = 12350 ms, written as
    // 00:12.35.
    void nudge_keys_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("line_after");
        QTest::addColumn<QString>("message");
        const int ctrl = int(Qt::ControlModifier);
        const int ctrl_shift = int(Qt::ControlModifier | Qt::ShiftModifier);
        QTest::newRow("Ctrl+Right 10 ms later")
            << 0 << ctrl << int(Qt::Key_Right) << u"[00:12.35]一行目"_s << u"タイムスタンプ: 00:12.35 (+10ms)"_s;
        QTest::newRow("Ctrl+Left 10 ms earlier")
            << 0 << ctrl << int(Qt::Key_Left) << u"[00:12.33]一行目"_s << u"タイムスタンプ: 00:12.33 (-10ms)"_s;
        QTest::newRow("Ctrl+Shift+Right 100 ms later")
            << 0 << ctrl_shift << int(Qt::Key_Right) << u"[00:12.44]一行目"_s << u"タイムスタンプ: 00:12.44 (+100ms)"_s;
        QTest::newRow("Ctrl+Shift+Left 100 ms earlier")
            << 0 << ctrl_shift << int(Qt::Key_Left) << u"[00:12.24]一行目"_s << u"タイムスタンプ: 00:12.24 (-100ms)"_s;
        // 1:02:03 is read as 62030 ms, so 10 ms more gives 62040 ms, written back as 01:02.04. The
        // space after the bracket and the one at the end of the line stay.
        QTest::newRow("another form gets the own form, the rest kept")
            << 2 << ctrl << int(Qt::Key_Right) << u"[01:02.04] 三行目 "_s << u"タイムスタンプ: 01:02.04 (+10ms)"_s;
        // The message gives the distance really moved, 0 ms, not the 100 ms asked for. The line's
        // text is unchanged as well, so the test expects no undo step.
        QTest::newRow("never below 0")
            << 3 << ctrl_shift << int(Qt::Key_Left) << u"[00:00.00]"_s << u"タイムスタンプ: 00:00.00 (0ms)"_s;
        QTest::newRow("a line without a stamp")
            << 1 << ctrl << int(Qt::Key_Right) << u"二行目"_s << u"選択行の行頭にタイムスタンプがありません"_s;
    }
    void nudge_keys()
    {
        QFETCH(int, row);
        QFETCH(int, modifiers);
        QFETCH(int, key);
        QFETCH(QString, line_after);
        QFETCH(QString, message);
        // Each turn makes a window of its own, so the second one starts again from SONG_LINES and
        // with a fresh history.
        for (const bool follow : {false, true}) {
            auto t = test::make_window();
            QVERIFY(prepare(t, SONG_LINES, row, follow));
            MainWindow &w = *t.window;
            // Counted after the lines are loaded, so that steps made by the preparation don't
            // matter; the comparison below is relative to this.
            const int steps_before = w.lyrics_document().history().count();
            QTest::keyClick(&w, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
            QStringList expected = SONG_LINES;
            expected[row] = line_after;
            CHECK_LINES(w, expected);
            QCOMPARE(test::status_text(w), message);
            // The selection stays, so the follow is left as it is.
            QCOMPARE(test::selected_row(w), row);
            QCOMPARE(w.song_session().follows(), follow);
            QCOMPARE(test::edit_of(w)->text(), line_after);
            // A step is expected only where the text changed. The row clamped at 0 and the row
            // without a stamp must leave the history as it was, or an undo would seem to do
            // nothing.
            QCOMPARE(w.lyrics_document().history().count(), steps_before + (line_after != SONG_LINES.at(row) ? 1 : 0));
        }
    }

    // Nudges of both sizes on the same line are joined: 12.34 s plus three times 10 ms and once
    // 100 ms is 12.47 s, undone in one go.
    void a_run_of_nudges_on_one_line_is_one_step()
    {
        auto t = test::make_window();
        QVERIFY(prepare(t, SONG_LINES, 0, false));
        MainWindow &w = *t.window;
        const int steps_before = w.lyrics_document().history().count();
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(&w, Qt::Key_Right, Qt::ControlModifier);
        QTest::keyClick(&w, Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(w.lyric_lines().first(), u"[00:12.47]一行目"_s);
        // Another line's nudge is a step of its own.
        test::set_current_row(w, 2);
        QTest::keyClick(&w, Qt::Key_Left, Qt::ControlModifier);
        // Five key presses make two steps: the four on row 0 are joined, the one on row 2 stands
        // apart.
        QCOMPARE(w.lyrics_document().history().count(), steps_before + 2);

        // The first undo takes back row 2 alone and leaves the whole run on row 0; the second one
        // removes that run at once.
        QTest::keySequence(&w, QKeySequence::Undo);
        QCOMPARE(w.lyric_lines().at(2), SONG_LINES.at(2));
        QCOMPARE(w.lyric_lines().first(), u"[00:12.47]一行目"_s);
        QTest::keySequence(&w, QKeySequence::Undo);
        CHECK_LINES(w, SONG_LINES);
        QCOMPARE(test::status_text(w), u"元に戻しました: タイムスタンプの微調整"_s);
        // Row 2 was selected before the undos, so this shows that undoing brings the selection
        // back to the line it changed.
        QCOMPARE(test::selected_row(w), 0);
    }

    // The column holds the object name by which the field is looked up in the window.
    void nudge_keys_stay_a_focused_fields_data()
    {
        QTest::addColumn<QString>("field");
        QTest::newRow("edit field") << u"edit_line"_s;
        QTest::newRow("metadata field") << u"ti"_s;
        QTest::newRow("speed input") << u"rate_input"_s;
    }
    void nudge_keys_stay_a_focused_fields()
    {
        QFETCH(QString, field);
        auto t = test::make_window();
        QVERIFY(prepare(t, SONG_LINES, 0, false));
        MainWindow &w = *t.window;
        auto *edit = child<QLineEdit>(w, field.toLatin1().constData());
        // Several words are needed so that a jump by words has somewhere to go.
        edit->setText(u"one two three"_s);
        edit->setFocus();
        // The focus may arrive only after events are processed, so it is waited for rather than
        // checked once.
        QTRY_VERIFY(edit->hasFocus());
        // setText() leaves the cursor at the end, where a jump to the right could not move it.
        edit->setCursorPosition(0);
        // With the usual jumps by words the cursor goes 0, 4, 8, 4, 0, and the last one selects
        // the first word. The cursor can thus end where it began, which is why the check below
        // accepts a selection too.
        QTest::keyClick(edit, Qt::Key_Right, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier);
        QTest::keyClick(edit, Qt::Key_Left, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(w.lyric_lines(), SONG_LINES);
        // The field moved its cursor by words instead.
        QVERIFY(edit->cursorPosition() != 0 || edit->hasSelectedText());

        // With the focus released the same key nudges.
        QTest::mouseClick(child<QLabel>(w, "time_label"), Qt::LeftButton);
        // The click on the time label has to take the focus from the field first; otherwise the
        // next key would still belong to the field.
        QVERIFY(!edit->hasFocus());
        QTest::keyClick(&w, Qt::Key_Right, Qt::ControlModifier);
        QCOMPARE(w.lyric_lines().first(), u"[00:12.35]一行目"_s);
    }

    // Lines without a stamp pass through untouched and are not counted in the message, so a shift
    // of the whole of SONG_LINES reports 3 lines.
    void shift_many_data()
    {
        QTest::addColumn<QString>("ms_text");
        QTest::addColumn<bool>("from_selected");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("message");
        QTest::newRow("all later") << u"250"_s << false
                                   << QStringList{u"[00:12.59]一行目"_s, u"二行目"_s, u"[01:02.28] 三行目 "_s,
                                                  u"[00:00.25]"_s}
                                   << u"3 行のタイムスタンプを +250ms ずらしました"_s;
        // Spaces around the number are accepted. 12340 - 13000 and 0 - 13000 fall below 0 and are
        // held there, while 62030 - 13000 = 49030 ms. The clamped lines still count among the 3
        // shifted ones.
        QTest::newRow("all earlier, two clamped")
            << u" -13000 "_s << false
            << QStringList{u"[00:00.00]一行目"_s, u"二行目"_s, u"[00:49.03] 三行目 "_s, u"[00:00.00]"_s}
            << u"3 行のタイムスタンプを -13000ms ずらしました、2 個のタイムスタンプを 00:00.00 に留めました"_s;
        // A leading plus sign is accepted. Row 2 is selected, so row 0 keeps its stamp, and rows 2
        // and 3 move to 63030 ms and 1000 ms.
        QTest::newRow("the selected line and after")
            << u"+1000"_s << true
            << QStringList{u"[00:12.34]一行目"_s, u"二行目"_s, u"[01:03.03] 三行目 "_s, u"[00:01.00]"_s}
            << u"2 行のタイムスタンプを +1000ms ずらしました"_s;
    }
    void shift_many()
    {
        QFETCH(QString, ms_text);
        QFETCH(bool, from_selected);
        QFETCH(QStringList, expected);
        QFETCH(QString, message);
        auto t = test::make_window();
        // The follow is on, so that a selection lost on the way would switch it off.
        QVERIFY(prepare(t, SONG_LINES, 2, true));
        MainWindow &w = *t.window;
        const int steps_before = w.lyrics_document().history().count();
        bool open_after = false;
        shift_through_dialog(t, ms_text, from_selected, open_after);
        // The shift button leaves the dialog open, unlike the button that goes to the next timing
        // issue.
        QVERIFY(open_after);
        CHECK_LINES(w, expected);
        QCOMPARE(test::status_text(w), message);
        QCOMPARE(test::selected_row(w), 2);
        QCOMPARE(test::edit_of(w)->text(), expected.at(2));
        QVERIFY(w.song_session().follows());
        // However many stamps move, the history grows by one, so a single undo below restores them
        // together.
        QCOMPARE(w.lyrics_document().history().count(), steps_before + 1);

        w.undo();
        CHECK_LINES(w, SONG_LINES);
        QCOMPARE(test::selected_row(w), 2);
        w.redo();
        CHECK_LINES(w, expected);
    }

    void shift_refuses_bad_input_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("row"); // -1: no row selected
        QTest::addColumn<QString>("ms_text");
        QTest::addColumn<bool>("from_selected");
        QTest::addColumn<QString>("message");
        // The placeholder is filled with the text as it was typed, so the message shows the user
        // what was refused.
        const QString not_a_number = u"ずらす量はミリ秒の整数で入力してください (例: -250): 「%1」"_s;
        QTest::newRow("letters") << SONG_LINES << 0 << u"abc"_s << false << not_a_number.arg(u"abc"_s);
        QTest::newRow("fraction") << SONG_LINES << 0 << u"0.5"_s << false << not_a_number.arg(u"0.5"_s);
        // An empty amount is treated as a bad number here, whereas an empty offset has a message
        // of its own in apply_offset_refuses_bad_input.
        QTest::newRow("empty") << SONG_LINES << 0 << u""_s << false << not_a_number.arg(QString());
        QTest::newRow("empty document") << QStringList{} << -1 << u"100"_s << false << u"ずらす歌詞がありません"_s;
        QTest::newRow("no stamps") << QStringList{u"a"_s, u"b"_s} << 0 << u"100"_s << false
                                   << u"ずらすタイムスタンプがありません"_s;
        // This row is accepted, not refused: the selected line need not have a stamp itself, and
        // rows 2 and 3 after it are shifted.
        QTest::newRow("from a line without a stamp, the later ones move") << SONG_LINES << 1 << u"100"_s << true
                                                          << u"2 行のタイムスタンプを +100ms ずらしました"_s;
        QTest::newRow("zero") << SONG_LINES << 0 << u"0"_s << false << u"ずらす量が 0 のため変更はありません"_s;
    }
    void shift_refuses_bad_input()
    {
        QFETCH(QStringList, lines);
        QFETCH(int, row);
        QFETCH(QString, ms_text);
        QFETCH(bool, from_selected);
        QFETCH(QString, message);
        auto t = test::make_window();
        QVERIFY(prepare(t, lines, row, false));
        MainWindow &w = *t.window;
        const int steps_before = w.lyrics_document().history().count();
        bool open_after = false;
        shift_through_dialog(t, ms_text, from_selected, open_after);
        QCOMPARE(test::status_text(w), message);
        // The row that does shift is told apart by its message and skips these checks. The others
        // must leave both the lines and the history alone.
        if (!message.contains(u"ずらしました"_s)) {
            CHECK_LINES(w, lines);
            QCOMPARE(w.lyrics_document().history().count(), steps_before);
        }
    }

    void shift_from_the_selected_line_needs_one()
    {
        auto t = test::make_window();
        QVERIFY(prepare(t, SONG_LINES, 0, false));
        test::deselect_row(*t.window, 0);
        // Called directly, without the dialog, with the second argument asking for the selected
        // line and after. With nothing selected it must not fall back to the whole document.
        t.window->shift_stamps(u"100"_s, true);
        QCOMPARE(test::status_text(*t.window), u"行が選択されていません"_s);
        CHECK_LINES(*t.window, SONG_LINES);
    }

    void apply_offset_data()
    {
        QTest::addColumn<QString>("offset");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("message");
        // A positive offset shows the lyrics earlier: time - offset.
        QTest::newRow("positive") << u"500"_s
                                  << QStringList{u"[00:11.84]一行目"_s, u"二行目"_s, u"[01:01.53] 三行目 "_s,
                                                 u"[00:00.00]"_s}
                                  << u"オフセット +500ms を 3 行のタイムスタンプに反映しました、1 個のタイムスタンプを 00:00.00 に留めました"_s;
        // Subtracting -250 moves the stamps later: 12340 + 250 = 12590 ms.
        QTest::newRow("negative with white space")
            << u" -250"_s
            << QStringList{u"[00:12.59]一行目"_s, u"二行目"_s, u"[01:02.28] 三行目 "_s, u"[00:00.25]"_s}
            << u"オフセット -250ms を 3 行のタイムスタンプに反映しました"_s;
    }
    void apply_offset()
    {
        QFETCH(QString, offset);
        QFETCH(QStringList, expected);
        QFETCH(QString, message);
        auto t = test::make_window();
        QVERIFY(prepare(t, SONG_LINES, 2, true));
        MainWindow &w = *t.window;
        auto *offset_field = child<QLineEdit>(w, "offset");
        // Typed but not yet finished: what the user sees is what is applied.
        offset_field->setText(offset);
        // The handler reads nothing from the dialog but the button; the offset comes from the main
        // window's field.
        t.dialogs->modal_handler = [&](QDialog &d) {
            test::button_starting_with(d, u"オフセットをタイムスタンプに反映"_s)->click();
            return int(QDialog::Rejected);
        };
        w.open_extra_functions();
        CHECK_LINES(w, expected);
        // Once it is in the stamps the offset has to be gone from both the field and the
        // document's metadata, or it would count twice when the lyrics are played.
        QCOMPARE(offset_field->text(), QString());
        QCOMPARE(w.lyrics_document().metadata().offset, QString());
        QCOMPARE(test::status_text(w), message);
        QCOMPARE(test::selected_row(w), 2);
        QVERIFY(w.song_session().follows());

        // One step brings back the times and the offset together.
        w.undo();
        CHECK_LINES(w, SONG_LINES);
        QCOMPARE(offset_field->text(), offset);
        QCOMPARE(test::status_text(w), u"元に戻しました: オフセットの反映"_s);
    }

    // Whichever road moves a line's stamp, its word tags move with it by as
    // much: the words stay in their line, in the file and in every export
    // built from it (the first word still begins with its line), and the
    // move is one undo step.
    void a_line_takes_its_words_along_data()
    {
        QTest::addColumn<LineMove>("move");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("message");
        // The closing tag after the last word moves as well, from 12.70 + 0.30 = 13.00 s, so the
        // length of each word is kept.
        const QString first_moved = u"[00:11.90]<00:11.90>Walking <00:12.10>on<00:12.70>"_s;
        const QString second = u"[00:20.00]<00:20.00>next <00:20.50>line"_s;
        const QString second_moved = u"[00:19.70]<00:19.70>next <00:20.20>line"_s;
        // The shift and the offset work on the whole document and move both lines. The nudge and
        // the drag work on row 0 alone, so their rows expect the second line as it was.
        QTest::newRow("shift the stamps by -300 ms")
            << LineMove::shift << QStringList{first_moved, second_moved}
            << u"2 行のタイムスタンプを -300ms ずらしました"_s;
        QTest::newRow("apply an offset of +300 ms")
            << LineMove::offset << QStringList{first_moved, second_moved}
            << u"オフセット +300ms を 2 行のタイムスタンプに反映しました"_s;
        // The message tells of the last key press, -100 ms, although the line has moved by 300 ms
        // in all.
        QTest::newRow("nudge the line 100 ms earlier three times")
            << LineMove::nudge << QStringList{first_moved, second} << u"タイムスタンプ: 00:11.90 (-100ms)"_s;
        QTest::newRow("drag its mark to 11.90 s")
            << LineMove::drag << QStringList{first_moved, second} << u"タイムスタンプ: 00:11.90"_s;
    }
    void a_line_takes_its_words_along()
    {
        QFETCH(LineMove, move);
        QFETCH(QStringList, expected);
        QFETCH(QString, message);
        const QStringList lines = {u"[00:12.20]<00:12.20>Walking <00:12.40>on<00:13.00>"_s,
                                   u"[00:20.00]<00:20.00>next <00:20.50>line"_s};
        auto t = test::make_window();
        QVERIFY(prepare(t, lines, 0, false));
        MainWindow &w = *t.window;
        // The offset typed and finished is a step of its own.
        if (move == LineMove::offset) {
            // setText() does not emit editingFinished, so it is sent by hand to commit the offset.
            // That happens before steps_before is taken, which keeps this step out of the count.
            auto *offset_field = child<QLineEdit>(w, "offset");
            offset_field->setText(u"300"_s);
            emit offset_field->editingFinished();
        }
        const int steps_before = w.lyrics_document().history().count();
        bool open_after = false;
        switch (move) {
        case LineMove::shift:
            shift_through_dialog(t, u"-300"_s, false, open_after);
            break;
        case LineMove::offset:
            t.dialogs->modal_handler = [&](QDialog &d) {
                test::button_starting_with(d, u"オフセットをタイムスタンプに反映"_s)->click();
                return int(QDialog::Rejected);
            };
            w.open_extra_functions();
            break;
        case LineMove::nudge:
            // Three key presses are still one step, because nudges in a row on the same line are
            // joined.
            for (int i = 0; i < 3; ++i)
                QTest::keyClick(&w, Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier);
            break;
        case LineMove::drag:
            // The widget's signal is emitted directly in place of a mouse drag, with the row and
            // the new time in ms. This covers the window's answer to it, not the widget's own
            // mouse handling.
            emit child<DetailWaveformWidget>(w, "detail_view")->retime_requested(0, 11'900);
            break;
        }
        CHECK_LINES(w, expected);
        QCOMPARE(test::status_text(w), message);
        QCOMPARE(w.lyrics_document().history().count(), steps_before + 1);
        // The cues are built from the moved lines, as a check that does not rest on the expected
        // text: each must still have words, and the first word must start with its line.
        for (const LyricCue &cue : build_cues(w.lyric_lines())) {
            QVERIFY(!cue.words.isEmpty());
            QCOMPARE(cue.words.first().start_ms, cue.start_ms);
        }

        w.undo();
        CHECK_LINES(w, lines);
    }

    // The column warned separates the two kinds of refusal: text that is not a whole number also
    // brings up a warning, while a missing offset or missing lyrics are told in the status line
    // alone.
    void apply_offset_refuses_bad_input_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("offset");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("warned");
        const QString not_a_number = u"オフセットはミリ秒の整数で入力してください (例: 500): 「%1」"_s;
        QTest::newRow("letters") << SONG_LINES << u"abc"_s << not_a_number.arg(u"abc"_s) << true;
        QTest::newRow("fraction") << SONG_LINES << u"0.5"_s << not_a_number.arg(u"0.5"_s) << true;
        QTest::newRow("seconds written") << SONG_LINES << u"1s"_s << not_a_number.arg(u"1s"_s) << true;
        QTest::newRow("empty") << SONG_LINES << u""_s << u"オフセットが入力されていません"_s << false;
        QTest::newRow("empty document") << QStringList{} << u"500"_s << u"オフセットを反映する歌詞がありません"_s << false;
    }
    void apply_offset_refuses_bad_input()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, offset);
        QFETCH(QString, message);
        QFETCH(bool, warned);
        auto t = test::make_window();
        QVERIFY(prepare(t, lines, 0, false));
        MainWindow &w = *t.window;
        LyricsMetadata metadata;
        metadata.offset = offset;
        // The offset is put into the document itself, so the bad text is already there when it is
        // applied. The steps are counted after this, because it is an edit too.
        w.lyrics_document().set_metadata(metadata, u"メタ情報の編集"_s);
        const int steps = w.lyrics_document().history().count();
        w.apply_offset_to_stamps();
        CHECK_LINES(w, lines);
        // A refused offset stays in the field, so that the user can correct it.
        QCOMPARE(child<QLineEdit>(w, "offset")->text(), offset);
        QCOMPARE(test::status_text(w), message);
        QCOMPARE(t.dialogs->count(u"warning"_s), warned ? 1 : 0);
        if (warned)
            QCOMPARE(t.dialogs->asked.last().text, message);
        QCOMPARE(w.lyrics_document().history().count(), steps);
    }

    // The target is the stamp minus the lead-in, with the lead-in held to at most 5000 ms and the
    // result to at least 0. So 13000 ms with 9000 ms stored gives 13000 - 5000 = 8000 ms, and 500
    // ms with 1000 ms gives 0.
    void replay_plays_from_before_the_line_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QVariant>("lead_in"); // invalid: nothing stored
        QTest::addColumn<qint64>("target");
        QTest::newRow("default lead-in of 1 s") << u"[00:08.00]x"_s << QVariant() << qint64(7000);
        QTest::newRow("3 s lead-in") << u"[00:10.00]x"_s << QVariant(3000) << qint64(7000);
        QTest::newRow("no lead-in") << u"[00:06.00]x"_s << QVariant(0) << qint64(6000);
        QTest::newRow("lead-in above 5 s counts as 5 s") << u"[00:13.00]x"_s << QVariant(9000) << qint64(8000);
        QTest::newRow("never before the start") << u"[00:00.50]x"_s << QVariant(1000) << qint64(0);
        // 0:09:500 is read as 9500 ms, and 500 ms before it is 9000 ms.
        QTest::newRow("a stamp in another form") << u"[0:09:500]x"_s << QVariant(500) << qint64(9000);
    }
    void replay_plays_from_before_the_line()
    {
        QFETCH(QString, line);
        QFETCH(QVariant, lead_in);
        QFETCH(qint64, target);
        // Stored before the window is made, so the window finds the setting in place from the
        // start. An invalid QVariant leaves the key absent and so tests the default.
        if (lead_in.isValid())
            test::store().setValue(u"replay_lead_in_ms"_s, lead_in);
        auto t = test::make_window();
        MainWindow &w = *t.window;
        QVERIFY(test::open_song(t.dialogs, w, song));
        QVERIFY(prepare(t, {u"[00:01.00]a"_s, line, u"[00:19.00]c"_s}, 1, false));
        // Played slowly, the song moves little before the first report is seen
        // even on a busy machine, so the start point can be told apart from
        // the stamp (at least 500 ms away in every row).
        w.change_rate(0.25);

        QTest::keyClick(&w, Qt::Key_R, Qt::ControlModifier);
        // The request is known at once, while libVLC starts playing in its own time; that is
        // waited for below.
        QVERIFY(w.song_session().player().is_play_requested());
        QCOMPARE(test::status_text(w), u"2 行目を %1 から再生します"_s.arg(format_time(target)));
        // libVLC's first report after the seek shows where playing started.
        qint64 first_report = -1;
        QVERIFY(QTest::qWaitFor(
            [&] {
                // A report of 0 can't be told from a song that has not moved yet, so it is not
                // taken as the first one. When the target itself is 0, playing is enough to end
                // the wait.
                const qint64 reported = test::reported_ms(w);
                if (first_report < 0 && reported != 0)
                    first_report = reported;
                return first_report >= 0 || (target == 0 && w.song_session().player().is_playing());
            },
            10000));
        QTRY_VERIFY_WITH_TIMEOUT(w.song_session().player().is_playing(), 10000);
        // A target of 0 has no lower side to check and may have produced no report. For 9000 ms
        // the range below runs from 8950 to 9399 ms, which leaves out the line's own stamp at 9500
        // ms.
        if (target > 0) {
            // libVLC lands a seek in a WAV file on a block up to a few ms early.
            QVERIFY2(first_report >= target - 50 && first_report < target + 400,
                     qPrintable(QString::number(first_report)));
        }
        QCOMPARE(test::selected_row(w), 1);
        QVERIFY(!w.song_session().follows());
        w.song_session().player().play_pause();
    }

    void replay_needs_a_song_and_a_stamp_data()
    {
        QTest::addColumn<bool>("with_song");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("message");
        QTest::newRow("no song open") << false << 0 << u"先に音声ファイルを開いてください"_s;
        QTest::newRow("a line without a stamp") << true << 1 << u"選択行にタイムスタンプがありません"_s;
        QTest::newRow("no line selected") << true << -1 << u"行が選択されていません"_s;
    }
    void replay_needs_a_song_and_a_stamp()
    {
        QFETCH(bool, with_song);
        QFETCH(int, row);
        QFETCH(QString, message);
        auto t = test::make_window();
        MainWindow &w = *t.window;
        if (with_song)
            QVERIFY(test::open_song(t.dialogs, w, song));
        // A row of -1 can't be selected, so row 0 is selected first and then deselected below.
        QVERIFY(prepare(t, SONG_LINES, std::max(row, 0), false));
        if (row < 0)
            test::deselect_row(w, 0);
        QTest::keyClick(&w, Qt::Key_R, Qt::ControlModifier);
        QCOMPARE(test::status_text(w), message);
        // A refused replay must not leave a request behind, and with a song open the position has
        // to stay at the start.
        QVERIFY(!w.song_session().player().is_play_requested());
        if (with_song)
            QCOMPARE(test::reported_ms(w), qint64(0));
    }

    void lead_in_setting_in_the_settings_dialog()
    {
        test::store().setValue(u"replay_lead_in_ms"_s, 2500);
        auto t = test::make_window();
        // Carried out of the handler to be compared later: QCOMPARE returns without a value on
        // failure, so it can't stand in a lambda that returns int. The -1 also makes the test fail
        // if the handler does not run.
        double shown = -1;
        t.dialogs->modal_handler = [&](QDialog &d) {
            auto *spin = child<QDoubleSpinBox>(d, "replay_lead_in_spin");
            shown = spin->value();
            // The store holds whole milliseconds and the dialog shows seconds: 2500 appears as
            // 2.5, and 0.3 is stored as 300 once the dialog is accepted.
            spin->setValue(0.3);
            d.accept();
            return d.result();
        };
        t.window->open_settings();
        QCOMPARE(shown, 2.5);
        QCOMPARE(t.window->settings_store().value(u"replay_lead_in_ms"_s).toInt(), 300);
    }

    void saving_notes_the_timing_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("note");
        // An empty line between stamped ones is not reported as lacking a stamp.
        QTest::newRow("in order") << QStringList{u"[00:01.00]a"_s, u""_s, u"[00:02.00]b"_s} << QString();
        // Row 1 has no stamp, and row 3 at 0 s comes after row 2 at 62.03 s. The note counts each
        // kind and names its first line, numbered from 1.
        QTest::newRow("a line without a stamp and one going backwards")
            << SONG_LINES
            << u" (確認: タイムスタンプのない行 1 行 (最初: 2 行目) / 前の行より早いタイムスタンプ 1 行 (最初: 4 行目))"_s;
    }
    void saving_notes_the_timing()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, note);
        auto t = test::make_window();
        MainWindow &w = *t.window;
        QVERIFY(test::open_song(t.dialogs, w, song));
        QVERIFY(prepare(t, lines, 0, false));

        w.copy_to_clipboard();
        QCOMPARE(test::status_text(w), u"歌詞データをクリップボードにコピーしました"_s + note);
        // The last line ends with a line break too, both here and in the saved file.
        QCOMPARE(QGuiApplication::clipboard()->text(), lines.join(u'\n') + u'\n');

        const QString target = dir.filePath(u"song.lrc"_s);
        // The directory is shared by the data rows, so a file left by the row before is removed;
        // what is read below is then surely the work of this save.
        QFile::remove(target);
        w.save_lrc();
        QCOMPARE(test::status_text(w), u"保存しました: %1"_s.arg(QDir::toNativeSeparators(target)) + note);
        // Compared as bytes, which fixes UTF-8 without a byte order mark and a bare line feed on
        // every platform.
        QCOMPARE(test::read_all(target), (lines.join(u'\n') + u'\n').toUtf8());

        const QString text_target = dir.filePath(u"song.txt"_s);
        QFile::remove(text_target);
        w.save_txt();
        QCOMPARE(test::status_text(w), u"保存しました: %1"_s.arg(QDir::toNativeSeparators(text_target)) + note);
    }

    // The search starts after the selected row and goes round at the end. From row 3, itself a
    // finding, it therefore goes on to row 1 and does not stop where it is.
    void next_timing_issue_key_data()
    {
        QTest::addColumn<int>("from_row");
        QTest::addColumn<int>("to_row");
        QTest::addColumn<QString>("message");
        QTest::newRow("to a line without a stamp") << 0 << 1 << u"2 行目: タイムスタンプがありません"_s;
        QTest::newRow("to a stamp going backwards") << 1 << 3 << u"4 行目: 前の行より早いタイムスタンプです"_s;
        QTest::newRow("round to the start") << 3 << 1 << u"2 行目: タイムスタンプがありません"_s;
    }
    void next_timing_issue_key()
    {
        QFETCH(int, from_row);
        QFETCH(int, to_row);
        QFETCH(QString, message);
        auto t = test::make_window();
        QVERIFY(prepare(t, SONG_LINES, from_row, false));
        MainWindow &w = *t.window;
        QTest::keyClick(&w, Qt::Key_G, Qt::ControlModifier);
        QCOMPARE(test::selected_row(w), to_row);
        QCOMPARE(test::status_text(w), message);
        // Looking for an issue moves the selection but must not change the lyrics.
        CHECK_LINES(w, SONG_LINES);
    }

    void next_timing_issue_from_the_dialog_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("to_row");
        QTest::addColumn<QString>("message");
        QTest::newRow("a finding") << SONG_LINES << 1 << u"2 行目: タイムスタンプがありません"_s;
        // With nothing found the selection stays on row 0, where the preparation put it.
        QTest::newRow("none") << QStringList{u"[00:01.00]a"_s, u"[00:02.00]b"_s} << 0
                              << u"タイミングの問題は見つかりませんでした"_s;
        QTest::newRow("empty document") << QStringList{} << -1 << u"確認する歌詞がありません"_s;
    }
    void next_timing_issue_from_the_dialog()
    {
        QFETCH(QStringList, lines);
        QFETCH(int, to_row);
        QFETCH(QString, message);
        auto t = test::make_window();
        QVERIFY(prepare(t, lines, 0, false));
        // Starts as true, so the test fails if the handler does not run or if the button leaves
        // the dialog open.
        bool open_after = true;
        t.dialogs->modal_handler = [&](QDialog &d) {
            d.show();
            test::button_starting_with(d, u"タイミングを確認する次の行を選択"_s)->click();
            open_after = d.isVisible();
            return d.result();
        };
        t.window->open_extra_functions();
        QVERIFY(!open_after);
        QCOMPARE(test::selected_row(*t.window), to_row);
        QCOMPARE(test::status_text(*t.window), message);
    }
};

// Supplies main() with the application object and runs the private slots. The moc output is
// included below because the class with Q_OBJECT is defined in a .cpp file.
QTEST_MAIN(TestTimingTools)
#include "test_timing_tools.moc"

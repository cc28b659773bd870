// Every key of the command table pressed in a real window, as a person
// presses it: the window runs on a private X server (Xvfb) with the xcb
// platform, and xdotool sends the keys through the server (XTEST), so the
// platform's own key lists, focus and shortcut handling decide what happens,
// not the offscreen platform's. Each row prepares a situation (a song paused
// at 10 s and four lines, a dialog open, a text field focused, the follow on
// while playing, a failed song), presses its keys and checks the effect.

#include "app/keys_dialog.h"
#include "app/line_list_delegate.h"
#include "app/main_window.h"
#include "app/user_dialogs.h"
#include "lyrics/lyrics_file.h"
#include "lyrics/time_tags.h"
#include "lyrics/word_tags.h"
#include "playback/audio_player.h"
#include "tests/e2e/key_release_counter.h"
#include "tests/e2e/x_display.h"
#include "tests/e2e/x_test_main.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/test_support.h"
#include "waveform/detail_waveform_widget.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QQueue>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <vlc/vlc.h>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;
using namespace tavrinel;
using tavrinel::test::child;

namespace {

const QStringList LINES = {u"[00:01.00]one"_s, u"[00:05.00]two"_s, u"three"_s, u"four"_s};

using tavrinel::e2e::KeyReleaseCounter;

e2e::XDisplay *x_display = nullptr;

// The window under test with its song, its lines and what a check needs.
struct Session {
    std::unique_ptr<MainWindow> window;
    QString song;
    QString not_audio;

    [[nodiscard]] QStringList lines() const { return window->lyric_lines(); }
    [[nodiscard]] int selected() const { return test::selected_row(*window); }
    [[nodiscard]] QString status() const { return window->statusBar()->currentMessage(); }
    [[nodiscard]] qint64 position() const
    {
        return libvlc_media_player_get_time(window->song_session().player().media_player());
    }
};

using Prepare = std::function<void(Session &)>;
// Empty when the effect is what it should be, else what was seen instead.
using Check = std::function<QString(Session &)>;

QString unless(bool ok, const QString &seen)
{
    return ok ? QString() : seen;
}

Check lines_are(const QStringList &expected, int selected)
{
    return [=](Session &s) {
        return unless(s.lines() == expected && s.selected() == selected,
                      u"lines %1, row %2"_s.arg(s.lines().join(u" | "_s)).arg(s.selected()));
    };
}

Check nothing_changed(int selected = 2)
{
    return lines_are(LINES, selected);
}

QStringList with_line(int row, const QString &text)
{
    QStringList lines = LINES;
    lines[row] = text;
    return lines;
}

Check position_is(qint64 ms)
{
    return [=](Session &s) {
        (void)QTest::qWaitFor([&] { return s.position() == ms; }, 5000);
        return unless(s.position() == ms, u"position %1"_s.arg(s.position()));
    };
}

void select(Session &s, int row)
{
    test::set_current_row(*s.window, row);
}

void focus(QWidget *widget)
{
    widget->activateWindow();
    widget->setFocus(Qt::OtherFocusReason);
    QTRY_VERIFY(widget->hasFocus());
}

// What a window manager does for a window that opens: the X server's
// keyboard focus goes to it.
void give_keyboard_to(QWidget *window)
{
    (void)QTest::qWaitForWindowExposed(window, 10000);
    x_display->xdotool({u"windowfocus"_s, u"--sync"_s, QString::number(window->winId())});
    window->activateWindow();
}

// Sends keys (xdotool's names, in order) and waits until each was handled.
void press(KeyReleaseCounter &counter, const QStringList &keys)
{
    for (const QString &key : keys) {
        const int before = counter.released;
        x_display->xdotool({u"key"_s, key});
        if (!QTest::qWaitFor([&] { return counter.released > before; }, 10000))
            QFAIL(qPrintable(u"the key %1 never arrived"_s.arg(key)));
    }
    QCoreApplication::processEvents();
}

// Runs open (which shows a modal dialog and returns once it has closed),
// presses keys while the dialog is up and records the check's verdict
// then; afterwards closes whatever modal window is left.
QString with_modal_dialog(Session &s, KeyReleaseCounter &counter, const std::function<void()> &open,
                          const QStringList &keys, const Check &check, const QString &type_first = {})
{
    QString verdict = u"the dialog never opened"_s;
    QTimer::singleShot(0, [&] {
        if (!QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }, 10000))
            return;
        QWidget *dialog = QApplication::activeModalWidget();
        // No window manager gives the new window the keyboard: as one would,
        // the test does.
        give_keyboard_to(dialog);
        if (!QTest::qWaitForWindowActive(dialog, 10000)) {
            verdict = u"the dialog never became active"_s;
            dialog->close();
            return;
        }
        if (!type_first.isEmpty()) {
            x_display->xdotool({u"type"_s, u"--delay"_s, u"30"_s, type_first});
            // The file name completer's list pops up over the dialog.
            (void)QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 10000);
            if (!QApplication::activePopupWidget()) {
                verdict = u"the completer never showed"_s;
                dialog->close();
                return;
            }
        }
        press(counter, keys);
        verdict = check(s);
        // Close what is left: a popup, then the dialogs.
        for (int i = 0; i < 5 && (QApplication::activePopupWidget() || QApplication::activeModalWidget()); ++i) {
            if (QWidget *popup = QApplication::activePopupWidget())
                popup->close();
            else if (QWidget *modal = QApplication::activeModalWidget())
                modal->close();
            QCoreApplication::processEvents();
        }
    });
    open();
    return verdict;
}

// The file dialogs' answers come from a script (their native windows are
// not driven here); every message box is Qt's own, answered by real keys
// and clicks.
class ScriptedFileDialogs final : public UserDialogs
{
public:
    QQueue<QString> file_answers;
    QStringList boxes; // the texts of the message boxes shown, in order

    QString open_file_name(QWidget *, const QString &, const QString &, const QString &) override
    {
        return file_answers.isEmpty() ? QString() : file_answers.dequeue();
    }
    QString save_file_name(QWidget *, const QString &, const QString &, const QString &) override
    {
        return file_answers.isEmpty() ? QString() : file_answers.dequeue();
    }
    QString save_file_name_with_filter(QWidget *, const QString &, const QString &, const QString &,
                                       QString &) override
    {
        return file_answers.isEmpty() ? QString() : file_answers.dequeue();
    }
    bool ask_yes_no(QWidget *parent, const QString &title, const QString &text, bool yes_by_default) override
    {
        boxes.append(text);
        return real.ask_yes_no(parent, title, text, yes_by_default);
    }
    SaveChoice ask_save_changes(QWidget *parent, const QString &title, const QString &text) override
    {
        boxes.append(text);
        return real.ask_save_changes(parent, title, text);
    }
    void warn(QWidget *parent, const QString &title, const QString &text) override { real.warn(parent, title, text); }
    void inform(QWidget *parent, const QString &title, const QString &text) override
    {
        real.inform(parent, title, text);
    }
    QColor pick_colour() override { return real.pick_colour(); }
    int run_modal(QDialog &dialog) override { return real.run_modal(dialog); }

private:
    QtUserDialogs real;
};

// A real click in the middle of widget, through the X server.
void click(QWidget *widget)
{
    const QPoint at = widget->mapToGlobal(widget->rect().center());
    // One command: the server takes the move before the click. (--sync waits
    // for a move that does not come when the pointer is there already.)
    x_display->xdotool({u"mousemove"_s, QString::number(at.x()), QString::number(at.y()), u"click"_s, u"1"_s});
}

// Answers each message box as it shows, in order: "key:<xdotool key>" or
// "click:<button text>".
class BoxAnswerer : public QObject
{
public:
    QStringList answers;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *box = qobject_cast<QMessageBox *>(watched);
        if (event->type() == QEvent::Show && box && !answers.isEmpty()) {
            const QString answer = answers.takeFirst();
            // Once the box runs its own loop.
            QTimer::singleShot(0, box, [box, answer] {
                give_keyboard_to(box);
                if (!QTest::qWaitForWindowActive(box, 10000))
                    return;
                if (answer.startsWith(u"key:"_s)) {
                    x_display->xdotool({u"key"_s, answer.mid(4)});
                    return;
                }
                for (QAbstractButton *button : box->buttons()) {
                    if (button->text() == answer.mid(6))
                        click(button);
                }
            });
        }
        return QObject::eventFilter(watched, event);
    }
};

// "name=key;key name=key": the keys the person chose, one per place of each command.
KeyBindings chosen_keys(const QString &text)
{
    KeyBindings bindings;
    for (const QString &entry : text.split(u' ', Qt::SkipEmptyParts)) {
        const Command *row = command_named(entry.section(u'=', 0, 0));
        if (!row)
            qFatal("no command %s", qPrintable(entry));
        QList<QKeySequence> keys;
        for (const QString &key : entry.section(u'=', 1).split(u';'))
            keys.append(QKeySequence::fromString(key, QKeySequence::PortableText));
        bindings.chosen.insert(row->id, keys);
    }
    return bindings;
}

} // namespace

Q_DECLARE_METATYPE(Prepare)
Q_DECLARE_METATYPE(Check)

class TestKeysXcb : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    QString song;
    QString not_audio;
    KeyReleaseCounter counter;

    // A shown, active window with the song paused at 10 s, the four lines
    // (opened from a file, so unmodified), row 2 selected, the follow off
    // and the keyboard focus on the list.
    [[nodiscard]] bool start(Session &s, std::unique_ptr<UserDialogs> dialogs = std::make_unique<QtUserDialogs>())
    {
        s.song = song;
        s.not_audio = not_audio;
        s.window = std::make_unique<MainWindow>(std::move(dialogs));
        MainWindow &w = *s.window;
        w.show();
        w.activateWindow();
        if (!QTest::qWaitForWindowActive(&w, 10000))
            return false;
        const QString lyrics = dir.filePath(u"lines.lrc"_s);
        if (!test::write_all(lyrics, LINES.join(u'\n').toUtf8()) || !w.load_lyrics(lyrics))
            return false;
        w.load_audio(song);
        if (!QTest::qWaitFor([&] { return w.song_session().picture().has_value() && test::song_stands_paused(w); }, 20000))
            return false;
        w.song_session().player().set_time_ms(10000);
        if (!QTest::qWaitFor([&] { return s.position() == 10000; }, 10000))
            return false;
        if (w.song_session().follows())
            w.toggle_auto_follow();
        select(s, 2);
        test::list_view(w)->setFocus();
        return QTest::qWaitFor([&] { return test::list_view(w)->hasFocus(); }, 5000);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        QCOMPARE(QGuiApplication::platformName(), u"xcb"_s);
        song = dir.filePath(u"song.wav"_s);
        test::make_tone(song, 20.0, 8000);
        not_audio = dir.filePath(u"notes.mp3"_s);
        QVERIFY(test::write_all(not_audio, QByteArray("these are notes, not a song\n").repeated(50)));
        qApp->installEventFilter(&counter);
    }

    void keys_data()
    {
        QTest::addColumn<Prepare>("prepare");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<Check>("check");
        const Prepare plain = [](Session &) {};
        const auto on_row = [](int row) { return Prepare([row](Session &s) { select(s, row); }); };

        // Every key of the table, in the plain situation.
        QTest::newRow("Return stamps") << plain << QStringList{u"Return"_s}
                                       << lines_are(with_line(2, u"[00:10.00]three"_s), 3);
        QTest::newRow("Shift+Return stamps an interlude")
            << plain << QStringList{u"shift+Return"_s}
            << lines_are({u"[00:01.00]one"_s, u"[00:05.00]two"_s, u"[00:10.00]"_s, u"three"_s, u"four"_s}, 3);
        QTest::newRow("Up") << plain << QStringList{u"Up"_s} << nothing_changed(1);
        QTest::newRow("Down") << plain << QStringList{u"Down"_s} << nothing_changed(3);
        QTest::newRow("Left") << plain << QStringList{u"Left"_s} << position_is(5000);
        QTest::newRow("Right") << plain << QStringList{u"Right"_s} << position_is(15000);
        QTest::newRow("Space plays") << plain << QStringList{u"space"_s} << Check([](Session &s) {
            return unless(s.window->song_session().player().is_play_requested(), u"not playing"_s);
        });
        QTest::newRow("Ctrl+A follows") << plain << QStringList{u"ctrl+a"_s} << Check([](Session &s) {
            return unless(s.window->song_session().follows(), u"the follow is off"_s);
        });
        QTest::newRow("Ctrl+I inserts") << plain << QStringList{u"ctrl+i"_s}
                                        << lines_are({u"[00:01.00]one"_s, u"[00:05.00]two"_s, QString(), u"three"_s, u"four"_s}, 2);
        QTest::newRow("Backspace deletes") << plain << QStringList{u"BackSpace"_s}
                                           << lines_are({u"[00:01.00]one"_s, u"[00:05.00]two"_s, u"four"_s}, 2);
        const Prepare stamped = [](Session &s) { s.window->run_command(CommandId::stamp); };
        const Prepare stamped_and_undone = [](Session &s) {
            s.window->run_command(CommandId::stamp);
            s.window->undo();
        };
        QTest::newRow("Ctrl+Z undoes") << stamped << QStringList{u"ctrl+z"_s} << nothing_changed(2);
        QTest::newRow("Ctrl+Shift+Z redoes") << stamped_and_undone << QStringList{u"ctrl+shift+z"_s}
                                             << lines_are(with_line(2, u"[00:10.00]three"_s), 3);
        QTest::newRow("Ctrl+Y redoes") << stamped_and_undone << QStringList{u"ctrl+y"_s}
                                       << lines_are(with_line(2, u"[00:10.00]three"_s), 3);
        QTest::newRow("Ctrl+Left nudges") << on_row(1) << QStringList{u"ctrl+Left"_s}
                                          << lines_are(with_line(1, u"[00:04.99]two"_s), 1);
        QTest::newRow("Ctrl+Right nudges") << on_row(1) << QStringList{u"ctrl+Right"_s}
                                           << lines_are(with_line(1, u"[00:05.01]two"_s), 1);
        QTest::newRow("Ctrl+Shift+Left nudges more") << on_row(1) << QStringList{u"ctrl+shift+Left"_s}
                                                     << lines_are(with_line(1, u"[00:04.90]two"_s), 1);
        QTest::newRow("Ctrl+Shift+Right nudges more") << on_row(1) << QStringList{u"ctrl+shift+Right"_s}
                                                      << lines_are(with_line(1, u"[00:05.10]two"_s), 1);
        QTest::newRow("Ctrl+R replays the line") << on_row(1) << QStringList{u"ctrl+r"_s} << Check([](Session &s) {
            return unless(s.window->song_session().player().is_play_requested()
                              && s.status() == u"2 行目を %1 から再生します"_s.arg(format_time(4000)),
                          s.status());
        });
        QTest::newRow("Ctrl+G finds the line to check") << on_row(0) << QStringList{u"ctrl+g"_s} << nothing_changed(2);
        QTest::newRow("Alt+Right chooses the first word") << plain << QStringList{u"alt+Right"_s} << Check([](Session &s) {
            return unless(s.window->word_mode().chosen_word() == 0 && nothing_changed()(s).isEmpty(),
                          u"word %1"_s.arg(s.window->word_mode().chosen_word()));
        });
        QTest::newRow("Alt+Left chooses the last word")
            << Prepare([](Session &s) { s.window->lyrics_document().set_line(2, u"three more"_s, u"test"_s); })
            << QStringList{u"alt+Left"_s} << Check([](Session &s) {
                   return unless(s.window->word_mode().chosen_word() == 1, u"word %1"_s.arg(s.window->word_mode().chosen_word()));
               });
        const auto edit_at = [](int cursor) {
            return Prepare([cursor](Session &s) {
                auto *edit = child<QLineEdit>(*s.window, "edit_line");
                focus(edit);
                edit->setCursorPosition(cursor);
            });
        };
        QTest::newRow("Ctrl+Shift+S splits at the edit field's cursor") << edit_at(2) << QStringList{u"ctrl+shift+s"_s}
                                                                        << lines_are(with_line(2, u"th|ree"_s), 2);
        QTest::newRow("Ctrl+Shift+S outside the edit field does nothing")
            << plain << QStringList{u"ctrl+shift+s"_s} << nothing_changed();
        QTest::newRow("Ctrl+Shift+J joins at the edit field's cursor")
            << Prepare([](Session &s) {
                   s.window->lyrics_document().set_line(2, u"th|r|ee"_s, u"test"_s);
                   auto *edit = child<QLineEdit>(*s.window, "edit_line");
                   focus(edit);
                   edit->setCursorPosition(1);
               })
            << QStringList{u"ctrl+shift+j"_s} << lines_are(with_line(2, u"thr|ee"_s), 2);
        QTest::newRow("Ctrl+K word mode") << plain << QStringList{u"ctrl+k"_s} << Check([](Session &s) {
            return unless(s.window->word_mode().is_on(), u"word mode is off"_s);
        });
        const auto span_is = [](qint64 ms) {
            return Check([ms](Session &s) {
                const qint64 span = child<DetailWaveformWidget>(*s.window, "detail_view")->span_ms();
                return unless(span == ms, u"span %1"_s.arg(span));
            });
        };
        QTest::newRow("Ctrl+= zooms in") << plain << QStringList{u"ctrl+equal"_s} << span_is(6000);
        QTest::newRow("Ctrl++ zooms in") << plain << QStringList{u"ctrl+plus"_s} << span_is(6000);
        QTest::newRow("Ctrl+- zooms out") << plain << QStringList{u"ctrl+minus"_s} << span_is(12000);
        const auto band_shown = [](bool shown) {
            return Prepare([shown](Session &s) {
                Settings settings = s.window->current_settings();
                settings.show_spectrogram = shown;
                s.window->apply_settings(settings);
            });
        };
        const auto band_is = [](bool shown) {
            return Check([shown](Session &s) {
                const bool now = child<DetailWaveformWidget>(*s.window, "detail_view")->spectrogram_shown();
                const QString verdict = nothing_changed()(s);
                return unless(now == shown && s.window->current_settings().show_spectrogram == shown && verdict.isEmpty(),
                              u"band %1, %2"_s.arg(now).arg(verdict));
            });
        };
        QTest::newRow("Ctrl+B hides the band") << band_shown(true) << QStringList{u"ctrl+b"_s} << band_is(false);
        QTest::newRow("Ctrl+B shows the band") << band_shown(false) << QStringList{u"ctrl+b"_s} << band_is(true);

        // A text field keeps the keys it edits with; the window's other keys work.
        const auto title_holds = [](const QString &text, int cursor) {
            return Prepare([=](Session &s) {
                auto *title = child<QLineEdit>(*s.window, "ti");
                title->setText(text);
                focus(title);
                title->setCursorPosition(cursor);
            });
        };
        const auto title_is = [](const QString &text) {
            return Check([=](Session &s) {
                const QString shown = child<QLineEdit>(*s.window, "ti")->text();
                const QString verdict = nothing_changed()(s);
                return unless(shown == text && verdict.isEmpty() && !s.window->word_mode().is_on(),
                              u"title %1, %2, word mode %3"_s.arg(shown, verdict).arg(s.window->word_mode().is_on()));
            });
        };
        QTest::newRow("Ctrl+K in a field deletes to the end") << title_holds(u"abcdef"_s, 3) << QStringList{u"ctrl+k"_s}
                                                              << title_is(u"abc"_s);
        QTest::newRow("Backspace in a field edits it") << title_holds(u"abcdef"_s, 3) << QStringList{u"BackSpace"_s}
                                                       << title_is(u"abdef"_s);
        QTest::newRow("Space in a field types") << title_holds(u"ab"_s, 2) << QStringList{u"space"_s}
                                                << title_is(u"ab "_s);
        const Prepare typed_then_undo_ready = [](Session &s) {
            // The document has a step to redo, which Ctrl+Y in the field must not take.
            s.window->run_command(CommandId::stamp);
            s.window->undo();
            select(s, 2);
            auto *title = child<QLineEdit>(*s.window, "ti");
            focus(title);
            QTest::keyClicks(title, u"xyz"_s);
        };
        QTest::newRow("Ctrl+Z, Ctrl+Y in a field are the field's")
            << typed_then_undo_ready << QStringList{u"ctrl+z"_s, u"ctrl+y"_s} << title_is(u"xyz"_s);
        QTest::newRow("Up in a field moves the selection") << title_holds(u"abc"_s, 1) << QStringList{u"Up"_s}
                                                           << nothing_changed(1);
        QTest::newRow("Return in the edit field stamps") << Prepare([](Session &s) {
            focus(child<QLineEdit>(*s.window, "edit_line"));
        }) << QStringList{u"Return"_s} << lines_are(with_line(2, u"[00:10.00]three"_s), 3);
        QTest::newRow("Return in the edit field applies what was typed there") << Prepare([](Session &s) {
            focus(child<QLineEdit>(*s.window, "edit_line"));
        }) << QStringList{u"End"_s, u"x"_s, u"Return"_s} << Check([](Session &s) {
            const QString verdict = lines_are(with_line(2, u"threex"_s), 2)(s);
            const QString step = s.window->lyrics_document().history().undoText();
            return unless(verdict.isEmpty() && step == u"行の編集"_s, verdict + u" / step "_s + step);
        });

        // Redo, then Return: the stamp goes on to the next line.
        QTest::newRow("redo then Return") << plain
                                          << QStringList{u"Return"_s, u"ctrl+z"_s, u"ctrl+shift+z"_s, u"Return"_s}
                                          << lines_are({u"[00:01.00]one"_s, u"[00:05.00]two"_s, u"[00:10.00]three"_s,
                                                        u"[00:10.00]four"_s},
                                                       3);

        // A file that is no song, chosen while the song is open: the song
        // stays, and the stamps take its time.
        const Prepare refused_file = [](Session &s) {
            s.window->load_audio(s.not_audio);
            QTRY_VERIFY_WITH_TIMEOUT(s.status().startsWith(u"音声ファイルを読めません: notes.mp3"_s), 20000);
            QVERIFY(s.status().endsWith(u"song.wav を開いたままにします"_s));
        };
        QTest::newRow("Return after a refused file") << refused_file << QStringList{u"Return"_s}
                                                     << lines_are(with_line(2, u"[00:10.00]three"_s), 3);
        QTest::newRow("Shift+Return after a refused file")
            << refused_file << QStringList{u"shift+Return"_s}
            << lines_are({u"[00:01.00]one"_s, u"[00:05.00]two"_s, u"[00:10.00]"_s, u"three"_s, u"four"_s}, 3);
    }

    void keys()
    {
        QFETCH(Prepare, prepare);
        QFETCH(QStringList, keys);
        QFETCH(Check, check);
        Session s;
        QVERIFY(start(s));
        prepare(s);
        if (QTest::currentTestFailed())
            return;
        press(counter, keys);
        const QString verdict = check(s);
        QVERIFY2(verdict.isEmpty(), qPrintable(verdict));
    }

    // After any button of the window ran, clicked with the mouse or reached
    // by Tab and pressed with Space, Space plays and pauses: no button keeps
    // the focus, and none is pressed again. The dialogs answer from a script.
    void space_after_a_button_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<bool>("by_tab");
        const CommandId buttons[] = {
            CommandId::open_audio,  CommandId::open_lyrics, CommandId::import_clipboard, CommandId::stamp_interlude,
            CommandId::delete_line, CommandId::clear_all,   CommandId::save_lrc,         CommandId::copy_lrc,
            CommandId::extra_functions, CommandId::settings, CommandId::help,            CommandId::play_pause,
            CommandId::rate_down,   CommandId::rate_reset,  CommandId::rate_up,          CommandId::apply_edit,
            CommandId::stamp,       CommandId::insert_line,
        };
        for (const CommandId id : buttons) {
            const QString name = command(id).name;
            QTest::addRow("%s clicked", qPrintable(name)) << int(id) << false;
        }
        QTest::newRow("open_audio reached by Tab") << int(CommandId::open_audio) << true;
        QTest::newRow("play_pause reached by Tab") << int(CommandId::play_pause) << true;
    }

    // The file dialogs themselves, shown and cancelled with Escape.
    void space_after_a_cancelled_file_dialog_data()
    {
        QTest::addColumn<int>("command");
        QTest::newRow("open_audio") << int(CommandId::open_audio);
        QTest::newRow("open_lyrics") << int(CommandId::open_lyrics);
    }
    void space_after_a_cancelled_file_dialog()
    {
        QFETCH(int, command);
        Session s;
        QVERIFY(start(s));
        const QString text = button_text(tavrinel::command(CommandId(command)));
        QPushButton *button = nullptr;
        for (QPushButton *candidate : s.window->findChildren<QPushButton *>()) {
            if (candidate->text() == text)
                button = candidate;
        }
        QVERIFY2(button, qPrintable(text));
        QSignalSpy clicks(button, &QAbstractButton::clicked);
        int dialogs_shown = 0;
        // Each file dialog that opens is cancelled with Escape, as a person would.
        QTimer watcher;
        watcher.setInterval(20);
        QPointer<QWidget> last_dialog;
        connect(&watcher, &QTimer::timeout, this, [&] {
            QWidget *dialog = QApplication::activeModalWidget();
            if (!dialog || dialog == last_dialog)
                return;
            last_dialog = dialog;
            ++dialogs_shown;
            give_keyboard_to(dialog);
            if (QTest::qWaitForWindowActive(dialog, 10000))
                x_display->xdotool({u"key"_s, u"Escape"_s});
        });
        watcher.start();
        const QPoint centre = button->mapToGlobal(button->rect().center());
        x_display->xdotool({u"mousemove"_s, u"--sync"_s, QString::number(centre.x()), QString::number(centre.y()),
                            u"click"_s, u"1"_s});
        QTRY_COMPARE_WITH_TIMEOUT(clicks.count(), 1, 20000);
        QTRY_VERIFY(!QApplication::activeModalWidget());
        // No window manager runs here: the X server's keyboard goes back to
        // the window under the pointer, whether or not it is active.
        (void)QTest::qWaitFor([&] { return s.window->isActiveWindow(); }, 5000);
        const bool playing = s.window->song_session().player().is_play_requested();
        press(counter, {u"space"_s});
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QCOMPARE(dialogs_shown, 1);
        QCOMPARE(clicks.count(), 1);
        QCOMPARE(s.window->song_session().player().is_play_requested(), !playing);
    }
    void space_after_a_button()
    {
        QFETCH(int, command);
        QFETCH(bool, by_tab);
        // The save button writes beside the song, where a later save must find nothing.
        const QString saved = QFileInfo(song).dir().filePath(u"song.lrc"_s);
        const auto remove_saved = qScopeGuard([&] { QFile::remove(saved); });
        Session s;
        QVERIFY(start(s, std::make_unique<test::ScriptedDialogs>()));
        const QString text = button_text(tavrinel::command(CommandId(command)));
        QPushButton *button = nullptr;
        for (QPushButton *candidate : s.window->findChildren<QPushButton *>()) {
            if (candidate->text() == text)
                button = candidate;
        }
        QVERIFY2(button, qPrintable(text));
        QSignalSpy clicks(button, &QAbstractButton::clicked);
        if (by_tab) {
            // Tab from the list until the button has the focus.
            for (int i = 0; i < 60 && !button->hasFocus(); ++i)
                press(counter, {u"Tab"_s});
            QVERIFY(button->hasFocus());
            press(counter, {u"space"_s});
        } else {
            const QPoint centre = button->mapToGlobal(button->rect().center());
            x_display->xdotool({u"mousemove"_s, u"--sync"_s, QString::number(centre.x()), QString::number(centre.y()),
                                u"click"_s, u"1"_s});
        }
        QTRY_COMPARE_WITH_TIMEOUT(clicks.count(), 1, 10000);
        QTRY_VERIFY(s.window->isActiveWindow());
        const bool playing = s.window->song_session().player().is_play_requested();
        press(counter, {u"space"_s});
        QCOMPARE(clicks.count(), 1);
        QCOMPARE(s.window->song_session().player().is_play_requested(), !playing);
        QVERIFY(QApplication::focusWidget() != button);
        press(counter, {u"space"_s});
        QCOMPARE(s.window->song_session().player().is_play_requested(), playing);
        QCOMPARE(clicks.count(), 1);
    }

    // No command of the window runs while a dialog, a message box or a
    // popup of the program is over it.
    void keys_stay_out_of_dialogs_data()
    {
        QTest::addColumn<int>("dialog");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("keys");
        enum { file_dialog, help_box, settings };
        // The start of a file's name in the dialog's folder (the lyrics'):
        // the completer offers the rest.
        const QString folder = u"li"_s;
        QTest::newRow("the lyrics file dialog with its completer")
            << int(file_dialog) << folder << QStringList{u"Down"_s, u"Return"_s};
        QTest::newRow("the file dialog, keys of the window")
            << int(file_dialog) << QString() << QStringList{u"BackSpace"_s, u"ctrl+i"_s, u"ctrl+z"_s, u"shift+Return"_s};
        QTest::newRow("the help box") << int(help_box) << QString()
                                      << QStringList{u"BackSpace"_s, u"ctrl+i"_s, u"Up"_s, u"Return"_s};
        QTest::newRow("the settings dialog")
            << int(settings) << QString() << QStringList{u"ctrl+i"_s, u"ctrl+z"_s, u"shift+Return"_s, u"Return"_s};
    }
    void keys_stay_out_of_dialogs()
    {
        QFETCH(int, dialog);
        QFETCH(QString, typed);
        QFETCH(QStringList, keys);
        Session s;
        QVERIFY(start(s));
        const std::function<void()> open = [&] {
            switch (dialog) {
            case 0:
                s.window->open_lyrics();
                break;
            case 1:
                s.window->show_help();
                break;
            default:
                s.window->open_settings();
            }
        };
        const QString verdict = with_modal_dialog(s, counter, open, keys, nothing_changed(), typed);
        QVERIFY2(verdict.isEmpty(), qPrintable(verdict));
        QCOMPARE(s.lines(), LINES);
        QVERIFY(!s.window->isWindowModified());
    }

    // The keys the person chose: the new key runs its command, the old one
    // no longer does.
    void rebound_keys_data()
    {
        QTest::addColumn<QString>("bindings");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<Check>("check");
        QTest::newRow("F5 stamps") << u"stamp=F5"_s << QStringList{u"F5"_s}
                                   << lines_are(with_line(2, u"[00:10.00]three"_s), 3);
        QTest::newRow("Return no longer stamps") << u"stamp=F5"_s << QStringList{u"Return"_s} << nothing_changed();
        const Check word_mode_is = [](Session &s) {
            return unless(s.window->word_mode().is_on() && s.lines() == LINES,
                          u"word mode %1, lines %2"_s.arg(s.window->word_mode().is_on()).arg(s.lines().join(u" | "_s)));
        };
        const Check word_mode_off = [](Session &s) {
            return unless(!s.window->word_mode().is_on() && s.lines() == LINES, u"word mode on"_s);
        };
        QTest::newRow("keys swapped: F6 stamps") << u"stamp=F6 toggle_word_mode=Return"_s << QStringList{u"F6"_s}
                                                 << lines_are(with_line(2, u"[00:10.00]three"_s), 3);
        QTest::newRow("keys swapped: Return toggles word mode")
            << u"stamp=F6 toggle_word_mode=Return"_s << QStringList{u"Return"_s} << word_mode_is;
        QTest::newRow("keys swapped: Ctrl+K no longer does")
            << u"stamp=F6 toggle_word_mode=Return"_s << QStringList{u"ctrl+k"_s} << word_mode_off;
        QTest::newRow("F3 inserts") << u"insert_line=F3"_s << QStringList{u"F3"_s}
                                    << lines_are({u"[00:01.00]one"_s, u"[00:05.00]two"_s, QString(), u"three"_s, u"four"_s}, 2);
        QTest::newRow("Ctrl+I no longer inserts") << u"insert_line=F3"_s << QStringList{u"ctrl+i"_s} << nothing_changed();
        QTest::newRow("F8 skips forward") << u"skip=F7;F8"_s << QStringList{u"F8"_s} << position_is(15000);
        QTest::newRow("F7 skips back") << u"skip=F7;F8"_s << QStringList{u"F7"_s} << position_is(5000);
        QTest::newRow("a button's command on a key") << u"rate_up=F10"_s << QStringList{u"F10"_s}
                                                     << Check([](Session &s) {
                                                            const QString rate = child<QLineEdit>(*s.window, "rate_input")->text();
                                                            return unless(rate == u"1.25"_s, u"rate "_s + rate);
                                                        });
    }
    void rebound_keys()
    {
        QFETCH(QString, bindings);
        QFETCH(QStringList, keys);
        QFETCH(Check, check);
        Session s;
        QVERIFY(start(s, std::make_unique<test::ScriptedDialogs>()));
        const auto back_to_defaults = qScopeGuard([&] { s.window->apply_key_bindings({}); });
        const KeyBindings chosen = chosen_keys(bindings);
        // Only keys the keys dialog would take.
        for (auto it = chosen.chosen.cbegin(); it != chosen.chosen.cend(); ++it) {
            for (qsizetype place = 0; place < it->size(); ++place)
                QCOMPARE(key_refusal(chosen, it.key(), place, it->at(place), u"Ctrl"_s), QString());
        }
        s.window->apply_key_bindings(chosen);
        QCOMPARE(s.window->current_settings().keys, chosen);
        press(counter, keys);
        const QString verdict = check(s);
        QVERIFY2(verdict.isEmpty(), qPrintable(verdict));
    }

    // A key the person chose stays out of the dialogs as the defaults do.
    void rebound_keys_stay_out_of_dialogs_data()
    {
        QTest::addColumn<int>("dialog");
        enum { help_box, settings, keys };
        QTest::newRow("the help box") << int(help_box);
        QTest::newRow("the settings dialog") << int(settings);
        QTest::newRow("the keys dialog") << int(keys);
    }
    void rebound_keys_stay_out_of_dialogs()
    {
        QFETCH(int, dialog);
        Session s;
        QVERIFY(start(s));
        const auto back_to_defaults = qScopeGuard([&] { s.window->apply_key_bindings({}); });
        s.window->apply_key_bindings(chosen_keys(u"stamp=F5 insert_line=F3 delete_line=ctrl+d"_s));
        const std::function<void()> open = [&] {
            switch (dialog) {
            case 0:
                s.window->show_help();
                break;
            case 1:
                s.window->open_settings();
                break;
            default:
                s.window->run_command(CommandId::key_settings);
            }
        };
        const QString verdict
            = with_modal_dialog(s, counter, open, {u"F5"_s, u"F3"_s, u"ctrl+d"_s}, nothing_changed());
        QVERIFY2(verdict.isEmpty(), qPrintable(verdict));
        QCOMPARE(s.lines(), LINES);
        QVERIFY(!s.window->isWindowModified());
        // The window takes the keys again once the dialog is gone.
        QTRY_VERIFY(!QApplication::activeModalWidget());
        give_keyboard_to(s.window.get());
        QVERIFY(QTest::qWaitForWindowActive(s.window.get(), 10000));
        press(counter, {u"F5"_s});
        QCOMPARE(s.lines(), with_line(2, u"[00:10.00]three"_s));
    }

    // The keys dialog as a person uses it: a key pressed into its field goes
    // to the chosen command, a key of another command is refused by name,
    // and OK gives the window the new keys.
    void keys_dialog_by_real_keys()
    {
        Session s;
        QVERIFY(start(s));
        const auto back_to_defaults = qScopeGuard([&] { s.window->apply_key_bindings({}); });
        QString refusal;
        QTimer::singleShot(0, [&] {
            if (!QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }, 10000))
                return;
            auto *dialog = qobject_cast<KeysDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            give_keyboard_to(dialog);
            if (!QTest::qWaitForWindowActive(dialog, 10000))
                return;
            auto *field = dialog->findChild<QWidget *>(u"key_field"_s);
            dialog->select_place(CommandId::stamp, 0);
            field->setFocus();
            if (!QTest::qWaitFor([&] { return field->hasFocus(); }, 5000))
                return;
            press(counter, {u"ctrl+k"_s});
            (void)QTest::qWaitFor([&] { return !dialog->refusal_shown().isEmpty(); }, 5000);
            refusal = dialog->refusal_shown();
            field->setFocus();
            press(counter, {u"F5"_s});
            (void)QTest::qWaitFor([&] { return dialog->chosen() == chosen_keys(u"stamp=F5"_s); }, 5000);
            dialog->accept();
        });
        s.window->run_command(CommandId::key_settings);
        QCOMPARE(refusal, u"Ctrl+K は「ワードモード」に使われています"_s);
        QCOMPARE(s.window->current_settings().keys, chosen_keys(u"stamp=F5"_s));
        give_keyboard_to(s.window.get());
        QVERIFY(QTest::qWaitForWindowActive(s.window.get(), 10000));
        test::list_view(*s.window)->setFocus();
        press(counter, {u"F5"_s});
        QCOMPARE(s.lines(), with_line(2, u"[00:10.00]three"_s));
    }

    // While the song plays with the follow on, the selection is the line
    // being sung; Return late in it stamps the line that begins now, the one
    // after it, and says whose stamp it replaced.
    void follow_on_while_playing()
    {
        Session s;
        QVERIFY(start(s));
        MainWindow &w = *s.window;
        const QStringList lines = {u"[00:01.00]one"_s, u"[00:03.00]two"_s, u"[00:05.00]three"_s, u"[00:09.00]four"_s};
        w.lyrics_document().replace_lines(lines, u"test"_s);
        w.song_session().player().set_time_ms(2000);
        QVERIFY(QTest::qWaitFor([&] { return s.position() == 2000; }, 10000));
        w.toggle_auto_follow();
        QVERIFY(w.song_session().follows());
        w.run_command(CommandId::play_pause);
        // Nearer the next line's stamp (5 s) than the sung one's (3 s).
        QVERIFY(QTest::qWaitFor(
            [&] { return s.selected() == 1 && w.song_session().player().get_time_ms() >= 4200; }, 10000));
        press(counter, {u"Return"_s});
        const QStringList after = w.lyric_lines();
        QCOMPARE(after.at(1), lines.at(1));
        const std::optional<qint64> stamp = first_tag_to_ms(after.at(2));
        QVERIFY(stamp);
        QVERIFY2(*stamp >= 3000 && *stamp < 5000, qPrintable(after.at(2)));
        QVERIFY2(s.status().startsWith(u"3 行目: 00:05.00 → 00:0"_s), qPrintable(s.status()));
        QCOMPARE(s.selected(), 3);
    }

    // Timing a song again with the follow on: its stamps are 300 ms early,
    // so the follow reaches each line just before its voice, and Return
    // pressed as each line begins (an interlude among them) puts the stamp
    // on that line, not on the one after it.
    void timing_again_with_the_follow_on()
    {
        Session s;
        QVERIFY(start(s));
        MainWindow &w = *s.window;
        const QList<qint64> starts = {2000, 4500, 7000, 9500, 12000};
        const QStringList texts = {u"one"_s, u"two"_s, QString(), u"three"_s, u"four"_s};
        QStringList early;
        for (qsizetype i = 0; i < starts.size(); ++i)
            early.append(ms_to_tag(starts.at(i) - 300) + texts.at(i));
        w.lyrics_document().replace_lines(early, u"test"_s);
        w.song_session().player().set_time_ms(1000);
        QVERIFY(QTest::qWaitFor([&] { return s.position() == 1000; }, 10000));
        w.toggle_auto_follow();
        QVERIFY(w.song_session().follows());
        w.run_command(CommandId::play_pause);
        for (const qint64 start : starts) {
            QVERIFY(QTest::qWaitFor([&] { return w.song_session().player().get_time_ms() >= start; }, 20000));
            press(counter, {u"Return"_s});
        }
        const QStringList after = w.lyric_lines();
        QCOMPARE(after.size(), starts.size());
        for (qsizetype i = 0; i < starts.size(); ++i) {
            const QList<LeadingTag> tags = leading_tags(after.at(i));
            QVERIFY2(tags.size() == 1, qPrintable(after.join(u" | "_s)));
            QCOMPARE(after.at(i).mid(tags.first().length), texts.at(i));
            // Stamped at the press: at the line's start (the tag rounds to
            // centiseconds, the press's time and the clock differ by a few
            // ms), well before the next line.
            QVERIFY2(tags.first().ms >= starts.at(i) - 20 && tags.first().ms < starts.at(i) + 1000,
                     qPrintable(after.join(u" | "_s)));
        }
    }

    // The same in word mode: the finished line whose early stamp the follow
    // has reached starts over at the first Return, its words and its end
    // follow, and the next line's stamps are left alone.
    void timing_words_again_with_the_follow_on()
    {
        Session s;
        QVERIFY(start(s));
        MainWindow &w = *s.window;
        const QStringList early = {u"[00:01.70]<00:01.70>one <00:02.20>two<00:02.70>"_s,
                                   u"[00:05.70]<00:05.70>three <00:06.20>four<00:06.70>"_s};
        w.lyrics_document().replace_lines(early, u"test"_s);
        w.run_command(CommandId::toggle_word_mode);
        QVERIFY(w.word_mode().is_on());
        w.song_session().player().set_time_ms(1000);
        QVERIFY(QTest::qWaitFor([&] { return s.position() == 1000; }, 10000));
        w.toggle_auto_follow();
        QVERIFY(w.song_session().follows());
        w.run_command(CommandId::play_pause);
        // The first word, the second, the end.
        const QList<qint64> presses = {2000, 2500, 3000};
        for (const qint64 at : presses) {
            QVERIFY(QTest::qWaitFor([&] { return w.song_session().player().get_time_ms() >= at; }, 20000));
            press(counter, {u"Return"_s});
        }
        const QStringList after = w.lyric_lines();
        QCOMPARE(after.at(1), early.at(1));
        const WordTaggedLine line = parse_word_tags(after.at(0));
        QVERIFY2(line.line_tags.size() == 1 && line.words.size() == 2 && line.end_tag, qPrintable(after.at(0)));
        const QList<qint64> stamps = {line.words.at(0).ms.value_or(-1), line.words.at(1).ms.value_or(-1),
                                      line.end_tag->ms};
        QCOMPARE(line.line_tags.first().ms, stamps.first());
        // Each at its press (a busy machine may hand a key on late).
        for (qsizetype i = 0; i < presses.size(); ++i)
            QVERIFY2(stamps.at(i) >= presses.at(i) - 20 && stamps.at(i) < presses.at(i) + 1000, qPrintable(after.at(0)));
        QCOMPARE(remove_word_tags(after.at(0)).mid(line.line_tags.first().length), u"one two"_s);
    }

    // Fixing words with the keys a person presses: the plan and its count
    // show before the first Return, Alt+arrows choose a word, the edit
    // field's keys split and join, Ctrl(+Shift)+arrows move the chosen first
    // word of a stamped line (a run of them one undo step), and the saved
    // file reads back the same in the program's reader and in FFmpeg's.
    void fixes_words_with_real_keys()
    {
        Session s;
        QVERIFY(start(s));
        MainWindow &w = *s.window;
        const QString stamped = u"[00:12.00]<00:12.00>夜明け<00:12.84>の<00:13.50>歌<00:14.90>"_s;
        w.lyrics_document().replace_lines({u"[00:01.00]one"_s, u"君の声を探していた"_s, stamped, u"four"_s}, u"test"_s);
        select(s, 1);
        test::list_view(w)->setFocus();
        QTRY_VERIFY(test::list_view(w)->hasFocus());
        auto *count = child<QLabel>(w, "word_count_label");
        auto *delegate = qobject_cast<LineListDelegate *>(test::list_view(w)->itemDelegate());
        QVERIFY(delegate);
        QVERIFY(!count->isVisible());

        press(counter, {u"ctrl+k"_s});
        QVERIFY(w.word_mode().is_on());
        QCOMPARE(count->text(), u"ワード 0 / 8"_s);
        QVERIFY(count->isVisible());
        QCOMPARE(delegate->word_plan_row(), 1);

        press(counter, {u"alt+Right"_s, u"alt+Right"_s});
        QCOMPARE(w.word_mode().chosen_word(), 1);
        QCOMPARE(delegate->word_box_row(), 1);
        press(counter, {u"alt+Left"_s, u"alt+Left"_s});
        QCOMPARE(w.word_mode().chosen_word(), 0);
        press(counter, {u"Escape"_s});
        QCOMPARE(w.word_mode().chosen_word(), -1);
        QCOMPARE(delegate->word_box_row(), -1);
        press(counter, {u"alt+Left"_s});
        QCOMPARE(w.word_mode().chosen_word(), 7);
        press(counter, {u"Escape"_s});

        // In the edit field: the first word joined with the next, then split again.
        auto *edit = child<QLineEdit>(w, "edit_line");
        focus(edit);
        edit->setCursorPosition(0);
        press(counter, {u"ctrl+shift+j"_s});
        QCOMPARE(s.lines().at(1), u"君の|声|を|探|し|てい|た"_s);
        QCOMPARE(count->text(), u"ワード 0 / 7"_s);
        edit->setCursorPosition(1);
        press(counter, {u"ctrl+shift+s"_s});
        QCOMPARE(s.lines().at(1), u"君|の|声|を|探|し|てい|た"_s);
        QCOMPARE(count->text(), u"ワード 0 / 8"_s);
        QCOMPARE(edit->cursorPosition(), 2);

        // The first word of a stamped line, its line tag along, never past the next word.
        select(s, 2);
        test::list_view(w)->setFocus();
        QTRY_VERIFY(test::list_view(w)->hasFocus());
        QCOMPARE(count->text(), u"ワード 3 / 3"_s);
        const int steps = w.lyrics_document().history().count();
        press(counter, {u"alt+Right"_s, u"ctrl+Right"_s});
        QCOMPARE(s.lines().at(2), u"[00:12.01]<00:12.01>夜明け<00:12.84>の<00:13.50>歌<00:14.90>"_s);
        press(counter, QStringList(10, u"ctrl+shift+Right"_s));
        QCOMPARE(s.lines().at(2), u"[00:12.84]<00:12.84>夜明け<00:12.84>の<00:13.50>歌<00:14.90>"_s);
        QCOMPARE(w.lyrics_document().history().count(), steps + 1);
        press(counter, {u"ctrl+z"_s});
        QCOMPARE(s.lines().at(2), stamped);
        // The undo kept the line and its chosen word.
        QCOMPARE(w.word_mode().chosen_word(), 0);
        press(counter, {u"ctrl+shift+Left"_s, u"ctrl+Left"_s});
        const QString moved = u"[00:11.89]<00:11.89>夜明け<00:12.84>の<00:13.50>歌<00:14.90>"_s;
        QCOMPARE(s.lines().at(2), moved);

        w.save_lrc();
        const QString saved = QFileInfo(s.song).dir().filePath(u"song.lrc"_s);
        QTRY_VERIFY(QFileInfo::exists(saved));
        QCOMPARE(parse_lrc_or_txt(saved).lines, (QStringList{u"[00:01.00]one"_s, u"君|の|声|を|探|し|てい|た"_s, moved, u"four"_s}));
        const QByteArray starts = test::run_tool(test::ffmpeg_tool(u"ffprobe"_s),
                                                 {u"-v"_s, u"error"_s, u"-show_entries"_s, u"packet=pts_time"_s, u"-of"_s,
                                                  u"csv=p=0"_s, saved});
        QCOMPARE(QString::fromUtf8(starts).split(u'\n', Qt::SkipEmptyParts),
                 (QStringList{u"1.000000"_s, u"11.890000"_s}));
        const QString srt = QString::fromUtf8(
            test::run_tool(QStringLiteral(TAVRINEL_FFMPEG), {u"-v"_s, u"error"_s, u"-i"_s, saved, u"-f"_s, u"srt"_s, u"-"_s}));
        QVERIFY2(srt.contains(u"00:00:11,890 --> "_s) && srt.contains(moved.mid(10)), qPrintable(srt));
    }

    // The next song opened by a real click on its button while another song's
    // lyrics are in the list: the message boxes are answered with real keys
    // and clicks, and the lyrics in the list are the new song's, or the
    // person's choice.
    void next_song_with_real_keys_and_clicks_data()
    {
        QTest::addColumn<bool>("stamped");     // a line stamped with Return before
        QTest::addColumn<QString>("next");
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<QString>("song_after");
        QTest::addColumn<QString>("lines");    // "a", "a stamped", "b", "none"
        QTest::newRow("Escape at the unsaved-changes question opens nothing")
            << true << u"b.wav"_s << QStringList{u"key:Escape"_s} << u"a.wav"_s << u"a stamped"_s;
        QTest::newRow("破棄 clicked: the next song's lrc replaces the lyrics")
            << true << u"b.wav"_s << QStringList{u"click:破棄"_s} << u"b.wav"_s << u"b"_s;
        QTest::newRow("Return saves them beside their song first (overwrite: Alt+Y)")
            << true << u"b.wav"_s << QStringList{u"key:Return"_s, u"key:alt+y"_s} << u"b.wav"_s << u"b"_s;
        QTest::newRow("unchanged: the next song's lrc replaces them unasked")
            << false << u"b.wav"_s << QStringList() << u"b.wav"_s << u"b"_s;
        QTest::newRow("none beside the song: Return empties the list")
            << false << u"c.wav"_s << QStringList{u"key:Return"_s} << u"c.wav"_s << u"none"_s;
        QTest::newRow("none beside the song: Alt+Y keeps them, Ctrl+Alt+S saves them under a name")
            << false << u"c.wav"_s << QStringList{u"key:alt+y"_s} << u"c.wav"_s << u"a"_s;
    }
    void next_song_with_real_keys_and_clicks()
    {
        QFETCH(bool, stamped);
        QFETCH(QString, next);
        QFETCH(QStringList, answers);
        QFETCH(QString, song_after);
        QFETCH(QString, lines);
        QTemporaryDir songs;
        const auto at = [&](const QString &name) { return songs.filePath(name); };
        for (const QString &name : {u"a.wav"_s, u"b.wav"_s, u"c.wav"_s})
            QVERIFY(QFile::copy(song, at(name)));
        const QStringList a{u"[00:01.00]a line"_s, u"[00:02.00]a second"_s};
        const QStringList b{u"[00:00.50]b line"_s};
        QVERIFY(test::write_all(at(u"a.lrc"_s), a.join(u'\n').toUtf8()));
        QVERIFY(test::write_all(at(u"b.lrc"_s), b.join(u'\n').toUtf8()));

        auto owned = std::make_unique<ScriptedFileDialogs>();
        ScriptedFileDialogs &dialogs = *owned;
        MainWindow w(std::move(owned));
        w.show();
        give_keyboard_to(&w);
        QVERIFY(QTest::qWaitForWindowActive(&w, 10000));
        QPushButton *open_button = test::button_with_text(w, u"音楽ファイルを開く"_s);
        const auto song_open = [&](const QString &name) {
            const std::optional<QString> path = w.song_session().path();
            return path && QFileInfo(*path).fileName() == name && w.song_session().picture().has_value()
                && test::song_stands_paused(w);
        };
        dialogs.file_answers.enqueue(at(u"a.wav"_s));
        click(open_button);
        QTRY_VERIFY_WITH_TIMEOUT(song_open(u"a.wav"_s), 20000);
        QCOMPARE(w.lyric_lines(), a);
        if (stamped) {
            test::list_view(w)->setFocus();
            QTRY_VERIFY(test::list_view(w)->hasFocus());
            test::set_current_row(w, 1);
            press(counter, {u"Return"_s});
            QVERIFY(w.isWindowModified());
        }
        const QStringList before = w.lyric_lines();

        BoxAnswerer answerer;
        answerer.answers = answers;
        qApp->installEventFilter(&answerer);
        dialogs.file_answers.enqueue(at(next));
        click(open_button);
        QTRY_VERIFY_WITH_TIMEOUT(answerer.answers.isEmpty() && !QApplication::activeModalWidget() && song_open(song_after),
                                 20000);
        qApp->removeEventFilter(&answerer);
        QCOMPARE(dialogs.boxes.size(), answers.size());

        const QStringList expected = lines == u"a"_s ? a : lines == u"a stamped"_s ? before : lines == u"b"_s ? b : QStringList();
        QCOMPARE(w.lyric_lines(), expected);
        QCOMPARE(w.isWindowModified(), lines == u"a stamped"_s);
        if (answers.value(0) == u"key:Return"_s && stamped)
            QCOMPARE(test::read_all(at(u"a.lrc"_s)), build_lrc_bytes({}, before, u"lf"_s));
        if (lines == u"b"_s)
            QCOMPARE(w.statusBar()->currentMessage(), u"同じ名前の歌詞ファイル b.lrc も開きました"_s);
        if (lines != u"a"_s)
            return;
        // The kept lyrics are this song's now; Ctrl+Alt+S writes them where the save dialog says.
        QCOMPARE(w.statusBar()->currentMessage(), u"前の曲の歌詞を c.wav の歌詞として残しました"_s);
        dialogs.file_answers.enqueue(at(u"named.lrc"_s));
        give_keyboard_to(&w);
        test::list_view(w)->setFocus();
        press(counter, {u"ctrl+alt+s"_s});
        QCOMPARE(test::read_all(at(u"named.lrc"_s)), build_lrc_bytes({}, a, u"lf"_s));
        QCOMPARE(w.statusBar()->currentMessage(), u"保存しました: "_s + at(u"named.lrc"_s));
    }

    // The recovery question's default is Yes: a reflexive Return restores.
    void the_recovery_question_takes_return_as_yes()
    {
        QtUserDialogs dialogs;
        QWidget parent;
        parent.show();
        give_keyboard_to(&parent);
        QVERIFY(QTest::qWaitForWindowActive(&parent));
        bool answer = false;
        Session none;
        const QString verdict = with_modal_dialog(
            none, counter,
            [&] { answer = dialogs.ask_yes_no(&parent, u"歌詞の復元"_s, u"復元しますか？"_s, true); },
            {u"Return"_s}, [](Session &) { return QString(); });
        QVERIFY2(verdict.isEmpty(), qPrintable(verdict));
        QVERIFY(answer);
    }
};

int main(int argc, char *argv[])
{
    return e2e::run_on_private_x_server<TestKeysXcb>(argc, argv, x_display, 1280, 1024);
}

#include "test_keys_xcb.moc"

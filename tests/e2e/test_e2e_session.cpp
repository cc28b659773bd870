// The whole road through the installed program, in a private X server, driven
// the way a person drives it: clicks on buttons, a path typed into Qt's file
// dialog, Space and Return while the song plays. The file the program writes
// is the proof; screenshots show the waveform and keep the stamped window.
//
// No window manager runs on the private server, so the test does a window
// manager's two jobs itself: it gives the keyboard focus to the window that
// should have it (xdotool windowfocus), and, as its close button would, it
// sends the window WM_DELETE_WINDOW.

#include "tests/e2e/x_display.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QXmlStreamReader>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>

using namespace tavrinel::e2e;

namespace {

// Xvfb is started at this size, the one the footer's distances below were measured at. Another
// size can change the layout the pixel checks rely on.
constexpr int SCREEN_WIDTH = 1280;
constexpr int SCREEN_HEIGHT = 1024;

// Titles are compared whole, not as parts, so these four must equal the window titles character
// for character.
const QString MAIN_TITLE = QStringLiteral("Tavrinel(Quenby4417)");
const QString AUDIO_DIALOG = QStringLiteral("音声を選択");
const QString LYRICS_DIALOG = QStringLiteral("歌詞ファイルを選択");
const QString OVERWRITE_QUESTION = QStringLiteral("上書き確認");

// U+FF5E and ① exist in CP932 but not in plain Shift_JIS, so a reader that
// took the file for Shift_JIS would give other characters.
const QString TITLE = QStringLiteral("夜明けの歌～第二章～");
const QString ARTIST = QStringLiteral("山田 花子");
// Six lines but only five Return presses: the sixth must come out of the program without a time
// tag, which step 7 checks. Lines two and five carry CP932-only characters, so the lyrics test the
// decoding as well as the title does.
const QStringList LYRICS = {
    QStringLiteral("さくら舞う 朝の道"), QStringLiteral("ひかり①の中で"),       QStringLiteral("そらへ続く坂"),
    QStringLiteral("うみ風が呼ぶ"),      QStringLiteral("かぜの歌～ふたたび～"), QStringLiteral("ほしに願いを"),
};

// When the keys go, in milliseconds after Space. The gaps differ from each
// other, so a stamp that is off by one key cannot pass.
constexpr int RETURN_AT[] = {1300, 2250, 3450, 4350, 5700};
// Counted from Space like RETURN_AT, so Shift+Return goes 900 ms after the last plain Return at
// 5700.
constexpr int INTERLUDE_AT = 6600;
// The second Space, 700 ms after the interlude key, stops the song so that the window can hold
// still for its screenshot.
constexpr int PAUSE_AT = 7300;

// The footer's button grid, measured once under Xvfb at 1280x1024 with the
// Debian 12 fonts: 300-pixel buttons 320 apart, centred; rows 52 apart, the
// first 210 pixels above the window's bottom edge. The footer keeps that
// distance however tall the window grows, since only the panes stretch.
constexpr int FOOTER_COLUMN_PITCH = 320;
// Rows count downwards from zero: row 2 lies 2 * 52 = 104 pixels below row 0, so its centre is 210
// - 104 = 106 pixels above the window's bottom edge.
constexpr int FOOTER_ROW_PITCH = 52;
constexpr int FOOTER_FIRST_ROW_FROM_BOTTOM = 210;
// Half of the 300-pixel button width; footer_button uses it to reach the left edge from the
// centre.
constexpr int BUTTON_HALF_WIDTH = 150;

// Pure lime (0, 255, 0) passes. White and grey fail because their red and blue are as high as
// their green, and faint blended edges fall below the green limit.
bool is_lime(QRgb p)
{
    return qGreen(p) >= 200 && qRed(p) <= 90 && qBlue(p) <= 90;
}

// Black text on a light ground passes. qGray weighs green most, yet pure lime still comes to 127,
// so a lime pixel does not count as dark.
bool is_dark(QRgb p)
{
    return qGray(p) < 110;
}

// The area is cut down to the image first, so a rectangle reaching past the screen reads no pixel
// outside it, and one lying wholly outside gives 0. QRect's bottom() and right() are the last row
// and column inside, hence the <= in both loops.
int count_pixels(const QImage &image, const QRect &area, const std::function<bool(QRgb)> &test)
{
    int n = 0;
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += test(image.pixel(x, y)) ? 1 : 0;
    return n;
}

// Decimal, the form in which xdotool prints window ids, so that its output can be compared as
// text.
QString id_text(WindowId id)
{
    return QString::number(id);
}

// One timed line. Steps 7 and 8 bring both the LRC lines and ffmpeg's SRT events into this form,
// so that they compare field by field.
struct Tagged {
    qint64 ms = 0;
    QString text;
};

// "[mm:ss.cc]text" to milliseconds and text.
std::optional<Tagged> split_tag(const QString &line)
{
    // Anchored at both ends with exactly two digits in each place. Headers such as "[ti:...]" and
    // untimed lyrics do not match. The text group may be empty, which is how an interlude line
    // looks.
    static const QRegularExpression tag(QStringLiteral("^\\[([0-9]{2}):([0-9]{2})\\.([0-9]{2})\\](.*)$"));
    const QRegularExpressionMatch m = tag.match(line);
    if (!m.hasMatch())
        return std::nullopt;
    // The last pair is hundredths of a second: "[01:02.34]" gives 60000 + 2000 + 340 = 62340 ms.
    // Every result is therefore a multiple of 10.
    return Tagged{m.captured(1).toLongLong() * 60000 + m.captured(2).toLongLong() * 1000 + m.captured(3).toLongLong() * 10,
                  m.captured(4)};
}

} // namespace

// Qt Test runs the private slots in the order they are declared, with initTestCase first and
// cleanupTestCase last. The steps are one continuous session that shares the program, its window
// and the files, so moving a slot changes what the later ones find.
class TestE2eSession : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void installs_into_a_prefix();
    void starts_the_installed_program();
    void opens_the_song_through_the_file_dialog();
    void opens_the_cp932_lyrics();
    void stamps_while_the_song_plays();
    void saves_beside_the_song_after_the_overwrite_question();
    void written_file_holds_the_timed_lyrics();
    void ffmpeg_reads_the_same_times();
    void closes_cleanly();
    void answers_on_the_command_line_without_a_window();
    void starts_with_a_song_and_lyrics_on_its_command_line();
    void cleanupTestCase();

private:
    // Runs one step; a Failure ends it with its message and a screenshot for a person to look at.
    void step(int number, const std::function<void()> &body);
    // Turns a name relative to the session's temporary folder into an absolute path, which the
    // program and the tools need because they may run in another working directory.
    QString path(const QString &relative) const { return QDir(work.path()).filePath(relative); }

    QByteArray run(const QString &program, const QStringList &arguments, const QByteArray &input = {},
                   int timeout_ms = 120000);
    // The installed program with the environment of the session, started.
    void start_program(const QStringList &arguments);
    void wait_until(const QString &what, int timeout_ms, const std::function<bool()> &done);
    bool wait_quietly(int timeout_ms, const std::function<bool()> &done);

    std::vector<WindowId> visible_named(const QString &title) const;
    WindowId wait_for_window(const QString &title, int timeout_ms);
    bool is_visible(WindowId window, const QString &title) const;
    bool completion_list_open(WindowId dialog) const;
    void focus(WindowId window);
    void click(QPoint point);
    QPoint footer_button(int row, int column);
    void choose_file(const QString &dialog_title, const QString &file);
    QImage settled_window();
    QRect waveform_area();
    QRect list_area();
    QRect status_area();
    KeyPress send_key(const QString &key, int presses);
    void save_screen(const QString &file_name);

    // Declared before the server and the program, so it is destroyed after them: the folder is
    // still there while they shut down, and is removed with everything in it afterwards.
    QTemporaryDir work;
    XDisplay x;
    // One process object for two runs: step 2 starts the first, which ends in step 9, and step 11
    // starts the second.
    QProcess app;
    // The window that geometry, focus and close requests refer to; 0 until step 2 finds it, and
    // replaced in step 11 by the second run's window.
    WindowId main_window = 0;
    // Lets wait_quietly tell a program that has not been started yet from one that ended too
    // early. It is not reset after step 9, so a wait placed between that step and the next start
    // would report an ended program.
    bool app_started = false;
    // Number of the last step that passed; step() reads it to decide whether the next one may run.
    int steps_done = 0;
    QElapsedTimer clock;

    QString song;
    QString lyrics_file;
    QString lrc;
    std::vector<qint64> key_ms;   // Return x5 then Shift+Return, server time after Space
    // Text the program would not write itself, so any difference from it shows that the file was
    // replaced.
    QByteArray dummy_lrc = QByteArrayLiteral("dummy lyrics that must be replaced\n");
};

// ---------------------------------------------------------------------------
// Helpers

void TestE2eSession::step(int number, const std::function<void()> &body)
{
    // Step n needs step n - 1 to have passed. If step 3 fails, steps_done stays at 2, step 4 sees
    // 2 < 3 and is skipped, and so is every step after it.
    if (steps_done < number - 1)
        QSKIP("an earlier step failed");
    QElapsedTimer timer;
    timer.start();
    // The helpers report trouble by throwing, and Qt Test needs a recorded failure instead, so the
    // exception is turned into QFAIL here. The screenshot has to come first because QFAIL returns
    // from the function.
    try {
        body();
    } catch (const Failure &e) {
        save_screen(QStringLiteral("failure-step-%1.png").arg(number));
        QFAIL(e.what());
    }
    // A failed QVERIFY or QCOMPARE inside the body returns only from that lambda, without an
    // exception, so control arrives here as if all were well. Without this check the failed step
    // would count as done.
    if (QTest::currentTestFailed()) {
        save_screen(QStringLiteral("failure-step-%1.png").arg(number));
        return;
    }
    qInfo("step %d took %lld ms", number, qint64(timer.elapsed()));
    steps_done = number;
}

// Runs a tool to its end and returns its standard output. A failed start, a timeout, a crash and a
// non-zero exit code all become a Failure, so a caller that gets a value back knows the tool
// succeeded.
QByteArray TestE2eSession::run(const QString &program, const QStringList &arguments, const QByteArray &input,
                               int timeout_ms)
{
    QProcess process;
    end_with_parent(process);
    process.start(program, arguments);
    if (!process.waitForStarted(30000))
        throw Failure(QStringLiteral("%1 did not start: %2").arg(program, process.errorString()));
    if (!input.isEmpty())
        process.write(input);
    // Ends the tool's standard input once the pending bytes are written. Without it a filter such
    // as iconv would keep waiting for more and run into the timeout.
    process.closeWriteChannel();
    if (!process.waitForFinished(timeout_ms) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        // Needed for the timeout case, where the process is still running; on one that has already
        // ended it does nothing.
        process.kill();
        throw Failure(QStringLiteral("%1 %2 failed: %3")
                          .arg(program, arguments.join(QLatin1Char(' ')),
                               QString::fromLocal8Bit(process.readAllStandardError())));
    }
    return process.readAllStandardOutput();
}

void TestE2eSession::start_program(const QStringList &arguments)
{
    // Starts from the caller's environment, so that PATH and library paths still work, and then
    // takes out or replaces what could tie the program to the real desktop.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // These could pick another platform plugin, change scaling, fonts or style and so move the
    // buttons and colours the test measures, lead the program to the user's own session, or add
    // debug lines to the error output that step 9 wants empty.
    for (const char *name : {"QT_QPA_PLATFORM", "QT_LOGGING_RULES", "QT_SCALE_FACTOR", "QT_FONT_DPI",
                             "QT_STYLE_OVERRIDE", "QT_DEBUG_PLUGINS", "WAYLAND_DISPLAY", "SESSION_MANAGER",
                             "DBUS_SESSION_BUS_ADDRESS", "XAUTHORITY"})
        env.remove(QLatin1StringView(name));
    // Everything the program may write goes into the test's own folders.
    env.insert(QStringLiteral("DISPLAY"), x.name());
    // The X11 plugin, since xdotool and the screen grabs can only see windows on the X server.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("HOME"), path(QStringLiteral("home")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), path(QStringLiteral("cache")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), path(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_STATE_HOME"), path(QStringLiteral("state")));
    // initTestCase gives this folder owner-only permissions, as a runtime directory must have.
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), path(QStringLiteral("runtime")));
    // Steps 3 and 9 look into this folder to see the program's temporary files come and go.
    env.insert(QStringLiteral("TMPDIR"), path(QStringLiteral("tmp")));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    app.setProcessEnvironment(env);
    app.setWorkingDirectory(path(QStringLiteral("home")));
    // Both outputs go to files, so no pipe has to be drained while the program runs. Each start
    // empties them, which is why step 9 reads them before step 11 starts the program again.
    app.setStandardOutputFile(path(QStringLiteral("program.out")));
    app.setStandardErrorFile(path(QStringLiteral("program.err")));
    end_with_parent(app);
    app.start(path(QStringLiteral("prefix/bin/tavrinel")), arguments);
    if (!app.waitForStarted(30000))
        throw Failure(QStringLiteral("the program did not start: %1").arg(app.errorString()));
    // Set only after a successful start, so a failed start is reported with its own message and
    // not as a program that ended.
    app_started = true;
}

// Polls until done() is true and returns false when time runs out, for callers that have another
// way to go on. It still throws when the program ends meanwhile, since no further waiting could
// help.
bool TestE2eSession::wait_quietly(int timeout_ms, const std::function<bool()> &done)
{
    const QDeadlineTimer deadline(timeout_ms);
    for (;;) {
        // Tested before the program's state and the deadline, so the condition gets at least one
        // try, and one that came true just as the program ended still counts.
        if (done())
            return true;
        // QProcess learns of the child's end through events; without this call, state() would go
        // on saying that the program runs.
        QCoreApplication::processEvents();
        if (app_started && app.state() == QProcess::NotRunning)
            throw Failure(QStringLiteral("the program ended during the step (exit code %1)").arg(app.exitCode()));
        if (deadline.hasExpired())
            return false;
        QThread::msleep(40);
    }
}

// The strict form of wait_quietly: running out of time is a Failure that names what was awaited.
// 20000 ms reads as "20 s" in the message.
void TestE2eSession::wait_until(const QString &what, int timeout_ms, const std::function<bool()> &done)
{
    if (!wait_quietly(timeout_ms, done))
        throw Failure(QStringLiteral("gave up after %1 s waiting for %2").arg(timeout_ms / 1000.0).arg(what));
}

std::vector<WindowId> TestE2eSession::visible_named(const QString &title) const
{
    // The anchors make the whole title count, and the escaping keeps characters such as the
    // parentheses in MAIN_TITLE from acting as pattern signs.
    const QString pattern = QStringLiteral("^%1$").arg(QRegularExpression::escape(title));
    return x.search({QStringLiteral("--onlyvisible"), QStringLiteral("--name"), pattern});
}

// Returns once exactly one visible window has the title. Two or more are treated like none and
// waited out, so clicks and keys cannot go to the wrong one. The result is not 0, because a
// timeout throws.
WindowId TestE2eSession::wait_for_window(const QString &title, int timeout_ms)
{
    WindowId found = 0;
    wait_until(QStringLiteral("the window \"%1\"").arg(title), timeout_ms, [&] {
        const std::vector<WindowId> ids = visible_named(title);
        if (ids.size() == 1)
            found = ids.front();
        return found != 0;
    });
    return found;
}

// Looks the id up among the visible windows of that title, so a window that is hidden or already
// destroyed simply counts as not visible, and another window with the same title does not stand in
// for it.
bool TestE2eSession::is_visible(WindowId window, const QString &title) const
{
    const std::vector<WindowId> ids = visible_named(title);
    return std::find(ids.begin(), ids.end(), window) != ids.end();
}

bool TestE2eSession::completion_list_open(WindowId dialog) const
{
    // The completion list is a window of its own, shown over the dialog.
    const std::vector<WindowId> ids =
        x.search({QStringLiteral("--onlyvisible"), QStringLiteral("--class"), QStringLiteral("^tavrinel$")});
    // Any visible window of the program other than the main window and the dialog is taken for the
    // list, so main_window must be set and no third window may be open.
    return std::any_of(ids.begin(), ids.end(), [&](WindowId id) { return id != main_window && id != dialog; });
}

void TestE2eSession::focus(WindowId window)
{
    // Typed keys are sent without naming a window and go to whichever has the focus. With --sync
    // xdotool returns only when the focus has arrived, so keys sent next cannot get there too
    // early.
    if (x.xdotool({QStringLiteral("getwindowfocus")}) != id_text(window))
        x.xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), id_text(window)});
}

// Takes a point in screen coordinates, not window ones, and presses mouse button 1, the left one.
void TestE2eSession::click(QPoint point)
{
    // One xdotool run: the server takes the move before the click.
    x.xdotool({QStringLiteral("mousemove"), QString::number(point.x()), QString::number(point.y()),
               QStringLiteral("click"), QStringLiteral("1")});
}

// Computes where the button should be, then checks in a screenshot that something of a button's
// shape is there. It throws if not, which keeps a click from landing on empty ground and also lets
// step 2 use it to see whether the footer is painted.
QPoint TestE2eSession::footer_button(int row, int column)
{
    const QRect g = x.geometry(main_window);
    // Column 1 is the middle one. In a window 1280 wide at x = 0, columns 0, 1 and 2 are centred
    // at 320, 640 and 960.
    const int cx = g.x() + g.width() / 2 + (column - 1) * FOOTER_COLUMN_PITCH;
    // In a window 1024 high at y = 0, row 0 is expected at 1024 - 210 = 814 and row 2 at 918.
    const int cy = g.y() + g.height() - FOOTER_FIRST_ROW_FROM_BOTTOM + row * FOOTER_ROW_PITCH;
    // Find the button's top and bottom border near its left edge, away from its text.
    const QImage screen = x.grab();
    // Eight pixels inside the left edge: for the centre 320 this is 320 - 150 + 8 = 178.
    const int sx = cx - BUTTON_HALF_WIDTH + 8;
    auto border = [&](int y) { return qGray(screen.pixel(sx, y)) < 190; };
    int top = -1;
    int bottom = -1;
    // Walks up from the expected centre, and the next loop down, at most 30 pixels each way, and
    // stops at the first border pixel so that the borders of neighbouring rows are not taken.
    for (int y = cy; y > cy - 30 && top < 0; --y)
        if (border(y))
            top = y;
    for (int y = cy; y < cy + 30 && bottom < 0; ++y)
        if (border(y))
            bottom = y;
    // top == cy means the centre itself is dark, so the point is not on a light button face.
    // Borders less than 20 or more than 60 pixels apart do not belong to one button.
    if (top < 0 || bottom < 0 || top == cy || bottom - top < 20 || bottom - top > 60)
        throw Failure(QStringLiteral("no footer button at row %1, column %2 (window %3x%4 at %5,%6)")
                          .arg(row)
                          .arg(column)
                          .arg(g.width())
                          .arg(g.height())
                          .arg(g.x())
                          .arg(g.y()));
    // The height comes from the borders found, not from the grid, so a row a few pixels off is
    // still hit in its middle: borders at 798 and 836 give 817 where the grid says 814.
    return QPoint(cx, (top + bottom) / 2);
}

// Types the path into the dialog and presses Return until the dialog is gone. Returning normally
// means the dialog closed; what the program made of the file is for the caller to check.
void TestE2eSession::choose_file(const QString &dialog_title, const QString &file)
{
    const WindowId dialog = wait_for_window(dialog_title, 20000);
    focus(dialog);
    // The file-name field has the focus when Qt's dialog opens.
    x.xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("15"), file});
    // A Return can still be swallowed by a list that opens late. The dialog then stays, and the
    // next round closes the list and presses Return again, up to five times.
    for (int attempt = 0; attempt < 5; ++attempt) {
        // The field's completion list opens a moment after the typing and takes
        // Return for itself; Escape closes only the list while it is open.
        if (wait_quietly(1500, [&] { return completion_list_open(dialog); })) {
            // Sent only once the list has been seen: with no list open, Escape would cancel the
            // dialog itself.
            x.xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
            wait_until(QStringLiteral("the completion list to close"), 10000,
                       [&] { return !completion_list_open(dialog); });
        }
        // Catches the case where the list vanished by itself just before Escape, which then closed
        // the dialog. Otherwise the missing dialog would pass for an accepted path.
        if (!is_visible(dialog, dialog_title))
            throw Failure(QStringLiteral("the dialog \"%1\" closed before the path was accepted").arg(dialog_title));
        x.xdotool({QStringLiteral("key"), QStringLiteral("Return")});
        if (wait_quietly(5000, [&] { return !is_visible(dialog, dialog_title); }))
            return;
    }
    throw Failure(QStringLiteral("the dialog \"%1\" did not take the path %2").arg(dialog_title, file));
}

QImage TestE2eSession::settled_window()
{
    // The window's picture once two grabs a moment apart agree (paused, nothing animating).
    const QRect g = x.geometry(main_window);
    QImage previous = x.grab().copy(g);
    QImage current;
    wait_until(QStringLiteral("the window's picture to settle"), 15000, [&] {
        // Leaves time for a repaint between the two grabs; pictures taken back to back could agree
        // in the middle of a change.
        QThread::msleep(150);
        current = x.grab().copy(g);
        const bool same = current == previous;
        previous = current;
        return same;
    });
    return current;
}

QRect TestE2eSession::waveform_area()
{
    // The left pane above the footer: only the waveform view can show lime there.
    const QRect g = x.geometry(main_window);
    // For a window of 1280x1024 at the origin this is 409 pixels wide and 1024 - 210 - 40 = 774
    // high. The extra 40 keeps the first row of buttons out, since 210 only reaches its centre.
    return QRect(g.x(), g.y(), g.width() * 32 / 100, g.height() - FOOTER_FIRST_ROW_FROM_BOTTOM - 40);
}

QRect TestE2eSession::list_area()
{
    // The upper part of the lyrics list in the right pane.
    const QRect g = x.geometry(main_window);
    // For a window of 1280x1024 at the origin: from x = 435, 768 wide, from y = 20, 256 high.
    // Starting at 34 percent keeps it clear of the waveform area, which ends at 32.
    return QRect(g.x() + g.width() * 34 / 100, g.y() + 20, g.width() * 60 / 100, g.height() / 4);
}

QRect TestE2eSession::status_area()
{
    // The message side of the status bar, left of the follow display.
    const QRect g = x.geometry(main_window);
    // bottom() is the last row inside the window, so at a height of 1024 the strip covers rows
    // 1001 to 1020.
    return QRect(g.x() + 2, g.bottom() - 22, g.width() * 60 / 100, 20);
}

// Sends a key and waits until the window has really received it, then returns that press with the
// server's time. The window's presses must already be watched, which step 2 sets up.
KeyPress TestE2eSession::send_key(const QString &key, int presses)
{
    // The count before sending is the mark to wait from. A combination such as shift+Return
    // arrives as two presses, so the caller says how many to expect and gets the last one.
    const std::size_t before = x.key_presses().size();
    x.xdotool({QStringLiteral("key"), key});
    wait_until(QStringLiteral("the window to receive %1").arg(key), 5000,
               [&] { return x.key_presses().size() >= before + std::size_t(presses); });
    return x.key_presses().back();
}

// Swallows a Failure because it is also called while a failed step is being reported; a second
// exception there would hide the first message.
void TestE2eSession::save_screen(const QString &file_name)
{
    try {
        x.grab().save(QDir(QStringLiteral(E2E_ARTIFACT_DIR)).filePath(file_name));
    } catch (const Failure &) {
        // No screen to keep.
    }
}

// ---------------------------------------------------------------------------
// Steps

void TestE2eSession::initTestCase()
{
    clock.start();
    QVERIFY2(work.isValid(), "no temporary folder");
    // Checked before anything is started, so that a missing tool is named at once instead of
    // failing some later step. The paths are fixed when the test is built.
    for (const char *tool : {E2E_XVFB, E2E_XDOTOOL, E2E_ICONV, E2E_FFMPEG, E2E_CMAKE, E2E_DESKTOP_FILE_VALIDATE})
        QVERIFY2(QFileInfo(QString::fromLocal8Bit(tool)).isExecutable(),
                 qPrintable(QStringLiteral("missing tool %1; run scripts/install-deps.sh").arg(QLatin1StringView(tool))));
    for (const char *folder : {"prefix", "home", "config", "cache", "data", "state", "runtime", "tmp", "music"})
        QVERIFY(QDir(work.path()).mkpath(QLatin1StringView(folder)));
    // Owner-only access, which XDG_RUNTIME_DIR requires. Qt can warn about looser permissions, and
    // step 9 accepts no such line in the error output.
    QVERIFY(QFile::setPermissions(path(QStringLiteral("runtime")),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // This runs outside step(), so the Failure has to be caught here. When initTestCase fails, Qt
    // Test runs none of the steps.
    try {
        x.start(QStringLiteral(E2E_XVFB), QStringLiteral(E2E_XDOTOOL), path(QStringLiteral("xvfb.log")),
                SCREEN_WIDTH, SCREEN_HEIGHT);
    } catch (const Failure &e) {
        QFAIL(e.what());
    }
    qInfo("X server %s", qPrintable(x.name()));
    // Pictures of an earlier failed run would only mislead.
    QDir artifacts(QStringLiteral(E2E_ARTIFACT_DIR));
    for (const QString &old : artifacts.entryList({QStringLiteral("failure-step-*.png")}, QDir::Files))
        artifacts.remove(old);
}

void TestE2eSession::installs_into_a_prefix()
{
    step(1, [&] {
        // Installs from the build folder into the private prefix, so the later steps test the
        // program as installed, with nothing touched on the system.
        run(QStringLiteral(E2E_CMAKE), {QStringLiteral("--install"), QStringLiteral(TAVRINEL_BUILD_DIR),
                                        QStringLiteral("--prefix"), path(QStringLiteral("prefix"))});
        const QDir prefix(path(QStringLiteral("prefix")));
        QVERIFY(QFileInfo(prefix.filePath(QStringLiteral("bin/tavrinel"))).isExecutable());

        QFile desktop(prefix.filePath(QStringLiteral("share/applications/tavrinel.desktop")));
        QVERIFY2(desktop.open(QIODevice::ReadOnly), "no desktop entry in share/applications");
        const QByteArray raw = desktop.readAll();
        QStringDecoder utf8(QStringDecoder::Utf8);
        // The decoding takes place as the result becomes a QString, so hasError() may be asked
        // only after this line.
        const QString text = utf8(raw);
        QVERIFY2(!utf8.hasError(), "the desktop entry is not UTF-8");
        QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.value(0), QStringLiteral("[Desktop Entry]"));
        QHash<QString, QString> keys;
        for (const QString &line : lines.mid(1)) {
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            // Splits at the first "=", so a value may contain more of them. Comments and lines
            // without a key are passed over.
            if (eq > 0 && !line.startsWith(QLatin1Char('#')))
                keys.insert(line.left(eq), line.mid(eq + 1));
        }
        QCOMPARE(keys.value(QStringLiteral("Type")), QStringLiteral("Application"));
        QCOMPARE(keys.value(QStringLiteral("Name")), QStringLiteral("Tavrinel"));
        QVERIFY(keys.value(QStringLiteral("Name[ja]")).contains(QStringLiteral("歌詞")));
        QVERIFY(!keys.value(QStringLiteral("GenericName")).isEmpty());
        QVERIFY(keys.value(QStringLiteral("GenericName[ja]")).contains(QStringLiteral("歌詞")));
        // File managers hand the chosen files over: "open with Tavrinel".
        QCOMPARE(keys.value(QStringLiteral("Exec")), QStringLiteral("tavrinel %F"));
        const QStringList types = keys.value(QStringLiteral("MimeType")).split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (const char *type : {"audio/mpeg", "audio/flac", "application/x-lrc", "text/plain"})
            QVERIFY2(types.contains(QLatin1StringView(type)), type);
        // The validator's verdict is its exit code, which run() turns into a Failure.
        run(QStringLiteral(E2E_DESKTOP_FILE_VALIDATE), {desktop.fileName()});
        QVERIFY(QFile::exists(prefix.filePath(QStringLiteral("share/mime/packages/tavrinel.xml"))));
        QCOMPARE(keys.value(QStringLiteral("Icon")), QStringLiteral("tavrinel"));
        QCOMPARE(keys.value(QStringLiteral("Terminal")), QStringLiteral("false"));
        const QStringList categories = keys.value(QStringLiteral("Categories")).split(QLatin1Char(';'));
        QVERIFY(categories.contains(QStringLiteral("AudioVideo")));
        QVERIFY(categories.contains(QStringLiteral("Audio")));

        QFile svg(prefix.filePath(QStringLiteral("share/icons/hicolor/scalable/apps/tavrinel.svg")));
        QVERIFY2(svg.open(QIODevice::ReadOnly), "no scalable icon");
        QXmlStreamReader xml(&svg);
        QVERIFY(xml.readNextStartElement());
        QCOMPARE(xml.name(), QStringLiteral("svg"));
        // Reads to the end so that the whole file is proved well formed, not just its first
        // element. An error also ends the loop, and the check after it tells the two apart.
        while (!xml.atEnd())
            xml.readNext();
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
        for (int size : {48, 256}) {
            const QImage png(prefix.filePath(QStringLiteral("share/icons/hicolor/%1x%1/apps/tavrinel.png").arg(size)));
            // The size is taken from the picture itself. A missing or unreadable file gives an
            // empty image, whose size cannot match.
            QCOMPARE(png.size(), QSize(size, size));
        }
    });
}

void TestE2eSession::starts_the_installed_program()
{
    step(2, [&] {
        // A 20-second song whose loudness swells and fades, so that its waveform has a shape.
        song = path(QStringLiteral("music/song.mp3"));
        // The volume expression goes from 0.1 at t = 0 up to 1.0 at t = 1.5 and back to 0.1 at t =
        // 3, over and over. eval=frame makes ffmpeg work it out again as the song runs; step 3
        // looks for this swell in the picture.
        run(QStringLiteral(E2E_FFMPEG),
            {QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"),
             QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
             QStringLiteral("sine=frequency=330:sample_rate=44100:duration=20"), QStringLiteral("-af"),
             QStringLiteral("volume=eval=frame:volume='0.1+0.9*abs(sin(PI*t/3))'"), QStringLiteral("-ac"),
             QStringLiteral("2"), QStringLiteral("-b:a"), QStringLiteral("192k"), song});

        // The lyrics as an old Windows editor leaves them: CP932 with CR LF.
        lyrics_file = path(QStringLiteral("music/yoake-cp932.txt"));
        QString utf8_text = QStringLiteral("[ti:%1]\r\n[ar:%2]\r\n").arg(TITLE, ARTIST);
        for (const QString &line : LYRICS)
            utf8_text += line + QStringLiteral("\r\n");
        // iconv makes the bytes, so the program's decoder is tested against an independent
        // encoder.
        const QByteArray cp932 = run(QStringLiteral(E2E_ICONV), {QStringLiteral("-f"), QStringLiteral("UTF-8"),
                                                                 QStringLiteral("-t"), QStringLiteral("CP932")},
                                     utf8_text.toUtf8());
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString as_utf8 = utf8(cp932);
        // Guards the test itself: if the bytes were valid UTF-8, a program that knew nothing of
        // CP932 might read them too.
        QVERIFY2(utf8.hasError(), "the lyrics bytes must not read as UTF-8");
        QVERIFY(cp932.contains(QByteArrayLiteral("\x81\x60")));   // U+FF5E in CP932
        QVERIFY(cp932.contains(QByteArrayLiteral("\x87\x40")));   // ① in CP932
        QFile out(lyrics_file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        QCOMPARE(out.write(cp932), cp932.size());
        out.close();

        start_program({});

        main_window = wait_for_window(MAIN_TITLE, 60000);
        // Proves that the window belongs to the process just started and not to some other program
        // with the same title.
        QCOMPARE(x.xdotool({QStringLiteral("getwindowpid"), id_text(main_window)}), QString::number(app.processId()));
        const QRect g = x.geometry(main_window);
        QVERIFY2(g.width() >= 1200 && g.height() >= 760,
                 qPrintable(QStringLiteral("window %1x%2").arg(g.width()).arg(g.height())));
        // Has to be in place before step 5, because send_key counts presses the window reports.
        x.watch_key_presses(main_window);
        // Wait until the footer is painted; the waveform view is empty still.
        wait_until(QStringLiteral("the footer buttons"), 30000, [&] {
            try {
                (void)footer_button(0, 0);
                (void)footer_button(2, 0);
                return true;
            } catch (const Failure &) {
                return false;
            }
        });
        const QImage screen = x.grab();
        // The zero base for the later steps: with no lime and no dark pixels now, those counted in
        // steps 3 and 4 must come from the opened song and lyrics.
        QCOMPARE(count_pixels(screen, waveform_area(), is_lime), 0);
        QCOMPARE(count_pixels(screen, list_area(), is_dark), 0);
    });
}

void TestE2eSession::opens_the_song_through_the_file_dialog()
{
    step(3, [&] {
        click(footer_button(0, 0)); // "音楽ファイルを開く"
        choose_file(AUDIO_DIALOG, song);

        // "波形の読み込みが完了しました" comes with the picture; the picture is what can be seen.
        int lime = 0;
        wait_until(QStringLiteral("the waveform to appear"), 90000, [&] {
            lime = count_pixels(x.grab(), waveform_area(), is_lime);
            return lime > 2000;
        });
        const QImage screen = x.grab();
        const QRect area = waveform_area();
        int tallest = 0;
        int shortest = area.height();
        for (int col = area.left(); col <= area.right(); ++col) {
            const int n = count_pixels(screen, QRect(col, area.top(), 1, area.height()), is_lime);
            if (n > 0) {
                tallest = std::max(tallest, n);
                shortest = std::min(shortest, n);
            }
        }
        qInfo("waveform: %d lime pixels, columns from %d to %d high", lime, shortest, tallest);
        QVERIFY2(tallest >= 3 * std::max(shortest, 1), "the waveform has no swell and fade: a flat block");

        // The picture lives in the program's own folder under TMPDIR; the
        // views fill in while the song is read, so the file comes when the
        // render ends.
        const QDir tmp(path(QStringLiteral("tmp")));
        const QStringList folders = tmp.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        QCOMPARE(folders.size(), 1);
        wait_until(QStringLiteral("the picture's file"), 90000, [&] {
            return QFileInfo(tmp.filePath(folders.front() + QStringLiteral("/wave.png"))).isFile();
        });
    });
}

void TestE2eSession::opens_the_cp932_lyrics()
{
    step(4, [&] {
        click(footer_button(0, 1)); // "歌詞ファイルを開く"
        choose_file(LYRICS_DIALOG, lyrics_file);
        // This shows only that text appeared. Whether the characters were decoded correctly comes
        // out in step 7, where the written file is compared with TITLE, ARTIST and LYRICS.
        wait_until(QStringLiteral("the lyrics in the list"), 20000,
                   [&] { return count_pixels(x.grab(), list_area(), is_dark) > 300; });
    });
}

void TestE2eSession::stamps_while_the_song_plays()
{
    step(5, [&] {
        // With no window manager, the closed dialog leaves the keyboard to nobody.
        focus(main_window);
        (void)x.key_presses();

        // Key times are the X server's time stamps of the presses as the window
        // received them, so the start-up of each xdotool run (50 to 100 ms on a
        // busy machine, and never the same twice) does not count.
        const KeyPress space = send_key(QStringLiteral("space"), 1);
        // This local clock only paces the keys. It starts a little after the server's time of
        // Space, which does no harm because the comparison uses the server's stamps.
        QElapsedTimer since_space;
        since_space.start();
        auto at = [&](int ms) {
            // Waits for a point on the clock and not for a span, so delays do not add up: if the
            // clock stands at 1400 when 2250 is asked for, it sleeps 850 ms. A point already past
            // gives no wait.
            const qint64 wait = ms - since_space.elapsed();
            if (wait > 0)
                QThread::msleep(std::uint64_t(wait));
        };
        key_ms.clear();
        for (int ms : RETURN_AT) {
            at(ms);
            // The time actually measured, not the planned one from RETURN_AT, is what step 7 holds
            // the stamps against.
            key_ms.push_back(qint64(send_key(QStringLiteral("Return"), 1).server_ms - space.server_ms));
        }
        at(INTERLUDE_AT);
        // Shift, then Return with Shift held: two presses, the second one counts.
        const KeyPress interlude = send_key(QStringLiteral("shift+Return"), 2);
        QVERIFY(interlude.state & 1); // ShiftMask
        key_ms.push_back(qint64(interlude.server_ms - space.server_ms));
        at(PAUSE_AT);
        (void)send_key(QStringLiteral("space"), 1);

        const QString keys = [&] {
            QStringList s;
            for (qint64 k : key_ms)
                s << QString::number(k);
            return s.join(QStringLiteral(", "));
        }();
        qInfo("keys reached the window at %s ms after Space", qPrintable(keys));

        // Possible only after the pausing Space, since a moving playback position would keep two
        // grabs from agreeing.
        const QImage window = settled_window();
        const QString shot = QDir(QStringLiteral(E2E_ARTIFACT_DIR)).filePath(QStringLiteral("after-stamps.png"));
        QVERIFY2(window.save(shot), qPrintable(shot));
        qInfo("screenshot after the stamps: %s", qPrintable(shot));
    });
}

void TestE2eSession::saves_beside_the_song_after_the_overwrite_question()
{
    step(6, [&] {
        lrc = path(QStringLiteral("music/song.lrc"));
        {
            // Puts a file where the program will save, to provoke the overwrite question. The
            // inner block closes it, so its bytes are on disk before the button is clicked.
            QFile dummy(lrc);
            QVERIFY(dummy.open(QIODevice::WriteOnly));
            dummy.write(dummy_lrc);
        }
        auto lrc_bytes = [&] {
            QFile f(lrc);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };

        // The last message (from opening the lyrics) has run out during the stamping.
        QCOMPARE(count_pixels(x.grab(), status_area(), is_dark), 0);
        click(footer_button(2, 0)); // "lrcファイルを書き出し"
        const WindowId question = wait_for_window(OVERWRITE_QUESTION, 20000);
        // Nothing is written while the question is open.
        QCOMPARE(lrc_bytes(), dummy_lrc);
        // With no window manager, the question does not get the keyboard by itself, and alt+y
        // would go elsewhere.
        focus(question);
        x.xdotool({QStringLiteral("key"), QStringLiteral("alt+y")}); // the "&Yes" button
        wait_until(QStringLiteral("the question to close"), 10000,
                   [&] { return !is_visible(question, OVERWRITE_QUESTION); });
        wait_until(QStringLiteral("song.lrc to be rewritten"), 10000, [&] { return lrc_bytes() != dummy_lrc; });
        // "保存しました: …" shows in the status bar.
        wait_until(QStringLiteral("a message in the status bar"), 5000,
                   [&] { return count_pixels(x.grab(), status_area(), is_dark) > 100; });

        // Beside the song, and nothing else left behind.
        const QStringList files = QDir(path(QStringLiteral("music"))).entryList(QDir::Files | QDir::Hidden, QDir::Name);
        QCOMPARE(files, QStringList({QStringLiteral("song.lrc"), QStringLiteral("song.mp3"),
                                     QStringLiteral("yoake-cp932.txt")}));
    });
}

void TestE2eSession::written_file_holds_the_timed_lyrics()
{
    step(7, [&] {
        QFile file(lrc);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        qInfo("song.lrc:\n%s", bytes.constData());
        QVERIFY2(!bytes.startsWith("\xEF\xBB\xBF"), "the file starts with a byte order mark");
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString text = utf8(bytes);
        QVERIFY2(!utf8.hasError(), "the file is not UTF-8");
        QVERIFY2(!bytes.contains('\r'), "CR in a file written with LF line ends");
        QVERIFY(bytes.endsWith('\n'));

        QStringList lines = text.split(QLatin1Char('\n'));
        // The text ends with LF, so the split leaves an empty last item that is not a line of the
        // file.
        lines.removeLast();
        // Two headers, five stamped lines, one interlude and one line without a stamp make nine.
        QCOMPARE(lines.size(), 9);
        QCOMPARE(lines[0], QStringLiteral("[ti:%1]").arg(TITLE));
        QCOMPARE(lines[1], QStringLiteral("[ar:%1]").arg(ARTIST));

        std::vector<qint64> stamps;
        for (int i = 0; i < 5; ++i) {
            const std::optional<Tagged> t = split_tag(lines[2 + i]);
            QVERIFY2(t, qPrintable(QStringLiteral("line %1 has no time tag: %2").arg(3 + i).arg(lines[2 + i])));
            QCOMPARE(t->text, LYRICS[i]);
            stamps.push_back(t->ms);
        }
        // Shift+Return must have written a tag with no text after it, placed between the fifth and
        // the sixth lyric line.
        const std::optional<Tagged> interlude = split_tag(lines[7]);
        QVERIFY2(interlude && interlude->text.isEmpty(), qPrintable(QStringLiteral("not an interlude: ") + lines[7]));
        stamps.push_back(interlude->ms);
        QCOMPARE(lines[8], LYRICS[5]);

        // Both lists hold six entries, five Returns and the interlude. Equal sizes are needed
        // before the loops below index them together.
        QCOMPARE(key_ms.size(), stamps.size());
        for (std::size_t i = 0; i < stamps.size(); ++i)
            qInfo("key %zu: pressed %6lld ms after Space, stamped %6lld ms (%+lld)", i + 1, key_ms[i], stamps[i],
                  stamps[i] - key_ms[i]);
        // The figures of timing fidelity: how far the gaps between stamps
        // stray from the gaps between their key presses, and how far the first
        // stamp lies from its press after Space (which adds libVLC's start).
        qint64 worst_gap_error = 0;
        // Comparing gaps cancels any delay common to all stamps. Keys at 1310 and 2262 with stamps
        // at 1390 and 2340 have gaps of 952 and 950, an error of 2 ms, although the first stamp is
        // 80 ms late.
        for (std::size_t i = 1; i < stamps.size(); ++i)
            worst_gap_error = std::max(worst_gap_error, std::abs((stamps[i] - stamps[i - 1]) - (key_ms[i] - key_ms[i - 1])));
        qInfo("timing fidelity: key spacing vs stamp spacing, worst error %lld ms; first stamp error %+lld ms "
              "(goal on a quiet machine: 10 ms)",
              worst_gap_error, stamps[0] - key_ms[0]);
        for (std::size_t i = 1; i < stamps.size(); ++i)
            QVERIFY2(stamps[i] > stamps[i - 1], "stamps out of order");
#ifndef E2E_START_ALLOWANCE_MS
// The default, in milliseconds; a build for a slower machine can define another value.
#define E2E_START_ALLOWANCE_MS 300
#endif
        QVERIFY2(std::abs(stamps[0] - key_ms[0]) <= E2E_START_ALLOWANCE_MS,
                 qPrintable(QStringLiteral("first stamp %1 ms for a key %2 ms after Space").arg(stamps[0]).arg(key_ms[0])));
        for (std::size_t i = 1; i < stamps.size(); ++i) {
            const qint64 stamp_gap = stamps[i] - stamps[i - 1];
            const qint64 key_gap = key_ms[i] - key_ms[i - 1];
            // The file holds hundredths of a second, so rounding alone can shift a gap by up to 10
            // ms; the limit of 30 leaves room for that and some delay in handling the keys.
            QVERIFY2(std::abs(stamp_gap - key_gap) <= 30,
                     qPrintable(QStringLiteral("stamps %1 and %2 are %3 ms apart, their keys %4 ms")
                                    .arg(i)
                                    .arg(i + 1)
                                    .arg(stamp_gap)
                                    .arg(key_gap)));
        }
    });
}

void TestE2eSession::ffmpeg_reads_the_same_times()
{
    step(8, [&] {
        QFile file(lrc);
        QVERIFY(file.open(QIODevice::ReadOnly));
        std::vector<Tagged> expected;
        // Headers and the untimed last line give no Tagged and drop out, which leaves the six
        // timed entries.
        for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n')))
            if (const std::optional<Tagged> t = split_tag(line))
                expected.push_back(*t);

        const QString srt = QString::fromUtf8(
            run(QStringLiteral(E2E_FFMPEG), {QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"),
                                             QStringLiteral("-i"), lrc, QStringLiteral("-f"), QStringLiteral("srt"),
                                             QStringLiteral("-")}));
        qInfo("ffmpeg's reading:\n%s", qPrintable(srt));
        // Blocks of: number, "hh:mm:ss,mmm --> ...", text lines, an empty line.
        static const QRegularExpression times(
            QStringLiteral("^([0-9]{2}):([0-9]{2}):([0-9]{2}),([0-9]{3}) --> "));
        std::vector<Tagged> events;
        const QStringList lines = srt.split(QLatin1Char('\n'));
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QRegularExpressionMatch m = times.match(lines[i]);
            if (!m.hasMatch())
                continue;
            Tagged event;
            // "00:00:02,250" gives 2 * 1000 + 250 = 2250 ms. SRT has whole milliseconds, so the
            // hundredths of the LRC file must come back exactly.
            event.ms = m.captured(1).toLongLong() * 3600000 + m.captured(2).toLongLong() * 60000
                + m.captured(3).toLongLong() * 1000 + m.captured(4).toLongLong();
            QStringList text;
            // Moves i over the text lines as it takes them, so the outer loop goes on after the
            // block. For the interlude there are none, and its text stays empty.
            while (i + 1 < lines.size() && !lines[i + 1].isEmpty())
                text << lines[++i];
            event.text = text.join(QLatin1Char('\n'));
            events.push_back(event);
        }
        QCOMPARE(events.size(), expected.size());
        for (std::size_t i = 0; i < events.size(); ++i) {
            QCOMPARE(events[i].ms, expected[i].ms);
            QCOMPARE(events[i].text, expected[i].text);
        }
    });
}

void TestE2eSession::closes_cleanly()
{
    step(9, [&] {
        x.request_close(main_window);
        // The stamps were saved in step 6, so the program should end without asking anything; a
        // question left open would use up this time.
        QVERIFY2(app.waitForFinished(30000), "the program did not end after the close request");
        // Checked before the exit code, which has a meaning only if the process ended by itself
        // and did not crash.
        QCOMPARE(app.exitStatus(), QProcess::NormalExit);
        QCOMPARE(app.exitCode(), 0);

        // alsa-lib prints its own complaints when libVLC's ALSA output looks for a
        // sound card that this machine does not have; they come from the audio
        // stack, not from Qt or the program, and are the only lines let through.
        QFile err(path(QStringLiteral("program.err")));
        QVERIFY(err.open(QIODevice::ReadOnly));
        QStringList other;
        int alsa = 0;
        for (const QByteArray &line : err.readAll().split('\n')) {
            if (line.startsWith("ALSA lib "))
                ++alsa;
            else if (!line.isEmpty())
                other << QString::fromLocal8Bit(line);
        }
        qInfo("error output: %d alsa-lib lines left out", alsa);
        QVERIFY2(other.isEmpty(), qPrintable(QStringLiteral("error output:\n") + other.join(QLatin1Char('\n'))));
        QFile out(path(QStringLiteral("program.out")));
        QVERIFY(out.open(QIODevice::ReadOnly));
        QCOMPARE(out.readAll(), QByteArray());

        // The program's temporary folder went with it.
        const QStringList left =
            QDir(path(QStringLiteral("tmp"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        QVERIFY2(left.isEmpty(), qPrintable(QStringLiteral("left in TMPDIR: ") + left.join(QStringLiteral(", "))));
        // And its settings stayed in the private configuration folder.
        QVERIFY(QFileInfo(path(QStringLiteral("config/Quenby4417/Tavrinel.conf"))).isFile());
    });
}

void TestE2eSession::answers_on_the_command_line_without_a_window()
{
    step(10, [&] {
        const QString program = path(QStringLiteral("prefix/bin/tavrinel"));
        QVERIFY(run(program, {QStringLiteral("--version")}).startsWith("tavrinel "));
        QVERIFY(run(program, {QStringLiteral("--help")}).contains("--version"));

        struct Refused {
            QStringList arguments;
            const char *said;
        };
        const Refused refused[] = {
            {{QStringLiteral("--no-such-option")}, "no-such-option"},
            {{path(QStringLiteral("music/missing.mp3"))}, "missing.mp3"},
            // A folder of songs goes into the song queue; one without songs is refused.
            {{path(QStringLiteral("no-songs"))}, "no-songs"},
        };
        QVERIFY(QDir().mkpath(path(QStringLiteral("no-songs"))));
        for (const Refused &r : refused) {
            QProcess process;
            end_with_parent(process);
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.remove(QStringLiteral("DISPLAY")); // no window may open, so none is needed
            process.setProcessEnvironment(env);
            process.start(program, r.arguments);
            QVERIFY(process.waitForFinished(30000));
            QCOMPARE(process.exitStatus(), QProcess::NormalExit);
            QVERIFY2(process.exitCode() != 0, qPrintable(r.arguments.join(QLatin1Char(' '))));
            const QByteArray err = process.readAllStandardError();
            QVERIFY2(err.contains(r.said), err.constData());
            QCOMPARE(process.readAllStandardOutput(), QByteArray());
        }
    });
}

void TestE2eSession::starts_with_a_song_and_lyrics_on_its_command_line()
{
    step(11, [&] {
        // The lyrics first: the order does not matter.
        start_program({lyrics_file, song});
        // The title names the song being timed.
        main_window = wait_for_window(QFileInfo(song).fileName() + QStringLiteral(" — ") + MAIN_TITLE, 60000);
        wait_until(QStringLiteral("the waveform and the lyrics"), 90000, [&] {
            const QImage screen = x.grab();
            return count_pixels(screen, waveform_area(), is_lime) > 2000
                && count_pixels(screen, list_area(), is_dark) > 300;
        });
        save_screen(QStringLiteral("command-line-start.png"));
        // Nothing was changed, so the close asks nothing.
        x.request_close(main_window);
        QVERIFY2(app.waitForFinished(30000), "the program did not end after the close request");
        QCOMPARE(app.exitCode(), 0);
    });
}

void TestE2eSession::cleanupTestCase()
{
    // Still running only when a step failed or stopped halfway. It is killed before the server
    // stops, so that it does not lose its display first.
    if (app.state() != QProcess::NotRunning) {
        app.kill();
        app.waitForFinished(10000);
    }
    x.stop();
    qInfo("whole session: %lld ms", qint64(clock.elapsed()));
}

// The test opens no window of its own, so a QCoreApplication is enough, and it can run on a
// machine without a display.
QTEST_GUILESS_MAIN(TestE2eSession)
#include "test_e2e_session.moc"

#pragma once

// Helpers shared by the tests: a private settings folder and audio files
// generated with ffmpeg.

#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QProcess>
#include <QSettings>
#include <QString>
#include <QStringList>

#include <atomic>
#include <thread>
#include <vector>

namespace tavrinel::test {

// Points QSettings' user scope and the user's data folder (XDG_DATA_HOME)
// at a fresh temporary folder for this process.
void use_private_settings();

// Runs ffmpeg with the given arguments (after "-v error -y"); fails the test
// binary with a clear message when ffmpeg fails.
void run_ffmpeg(const QStringList &arguments);

// The whole content of a file, or "<unreadable>" when it cannot be opened.
[[nodiscard]] QByteArray read_all(const QString &path);

// A tool beside the ffmpeg the suite was configured with ("ffprobe").
[[nodiscard]] QString ffmpeg_tool(const QString &name);

// What the program writes to its output; "failed: " and its error output when
// it does not finish well within two minutes.
[[nodiscard]] QByteArray run_tool(const QString &program, const QStringList &arguments);

// Every tag ffprobe shows, of the container and of its streams, by lower-case name.
[[nodiscard]] QMap<QString, QString> ffprobe_tags(const QString &path);

// Writes bytes as the whole content of a file; false when any of it failed.
[[nodiscard]] bool write_all(const QString &path, const QByteArray &bytes);

// A sine tone of the given length written by ffmpeg to path (format by suffix).
void make_tone(const QString &path, double seconds, int rate = 44100, int channels = 1, double frequency = 440.0);

// Root reads and writes through every permission bit, so a test of a refused
// file calls this when it runs as root and then returns: the current test
// function (with its current row) runs again in a child of this program as
// the ordinary user nobody, and passes only when it passed there.
void rerun_as_unprivileged_user();

// Starts program with arguments and returns once it has written the line
// "ready" (a child about to write, for a kill to land mid-write); false when
// it does not start or says something else.
[[nodiscard]] bool start_until_ready(QProcess &child, const QString &program, const QStringList &arguments);

// The next line a child prints, without its line end; empty when it ends or
// says nothing for a minute.
[[nodiscard]] QByteArray next_line(QProcess &child);

// Threads that keep every core busy while they live, the way builds beside
// the program do: two per core, as one per core seldom delays libVLC's
// threads enough to show its races.
class BusyCores
{
public:
    BusyCores();
    ~BusyCores();
    BusyCores(const BusyCores &) = delete;
    BusyCores &operator=(const BusyCores &) = delete;

private:
    std::atomic<bool> stop = false;
    std::vector<std::thread> threads;
};

} // namespace tavrinel::test

#include <memory>

class QListView;
class QPushButton;
class QRect;
class QWidget;

namespace tavrinel {
class MainWindow;
}

namespace tavrinel::test {

class ScriptedDialogs;

// A main window whose dialogs answer from the returned script. Call
// use_private_settings() first (once per process).
struct WindowUnderTest {
    ScriptedDialogs *dialogs = nullptr; // owned by the window
    std::unique_ptr<MainWindow> window;
};
[[nodiscard]] WindowUnderTest make_window();

// Writes value under key in the program's store (an invalid value removes
// the key) and gives the window the store's settings, as the settings
// dialog's OK gives it new ones.
void set_setting(MainWindow &window, const QString &key, const QVariant &value);

// The status bar's current message.
[[nodiscard]] QString status_text(MainWindow &window);

// The program's own settings store (in the private folder of the tests).
[[nodiscard]] QSettings store();

// The texts of the lyrics list's rows, to compare with the window's lines.
[[nodiscard]] QStringList list_rows(MainWindow &window);

// The selected row of the lyrics list, or -1.
[[nodiscard]] int selected_row(MainWindow &window);

// The lyrics list view and its current row (-1 when none).
[[nodiscard]] QListView *list_view(MainWindow &window);
[[nodiscard]] int current_row(MainWindow &window);
// Makes row current and the only selected row, as a click on it does; a row
// that does not exist leaves none current and none selected.
void set_current_row(MainWindow &window, int row);
// Takes the selection off row and leaves it current, as a modifier-click does.
void deselect_row(MainWindow &window, int row);
// Where row is drawn in the list's viewport.
[[nodiscard]] QRect row_rect(MainWindow &window, int row);

// Whether the song opened in the window stands paused, as opening leaves it
// once libVLC has opened the file.
[[nodiscard]] bool song_stands_paused(MainWindow &window);

// Whether the song's clock comes within tolerance of target within five
// seconds (the paused engine reports a seek a moment after it was asked for).
[[nodiscard]] bool position_near(MainWindow &window, qint64 target, qint64 tolerance);

// Opens path as the song through the scripted dialog and waits for its
// picture, its length and the pause that opening asks for.
[[nodiscard]] bool open_song(ScriptedDialogs *dialogs, MainWindow &window, const QString &path);

// The button under parent whose text is text, or whose text starts with it;
// a missing one ends the test run.
[[nodiscard]] QPushButton *button_with_text(QWidget &parent, const QString &text);
[[nodiscard]] QPushButton *button_starting_with(QWidget &parent, const QString &text);

// A widget of the window by its member name; a missing one ends the test run.
template<typename W>
W *child(QObject &window, const char *name)
{
    W *widget = window.findChild<W *>(QLatin1StringView(name));
    if (!widget)
        qFatal("no widget named %s", name);
    return widget;
}

} // namespace tavrinel::test

// The window's lines and the list view in step, and equal to the expected list.
#define CHECK_LINES(w, expected)                                                                                      \
    do {                                                                                                               \
        QCOMPARE((w).lyric_lines(), QStringList(expected));                                                            \
        QCOMPARE(tavrinel::test::list_rows(w), QStringList(expected));                                                 \
    } while (false)

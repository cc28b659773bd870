#pragma once

// Helpers shared by the tests: a private settings folder and audio files
// generated with ffmpeg.

#include <QString>
#include <QStringList>

namespace tavrinel::test {

// Points QSettings' user scope at a fresh temporary folder for this process.
void use_private_settings();

// Runs ffmpeg with the given arguments (after "-v error -y"); fails the test
// binary with a clear message when ffmpeg fails.
void run_ffmpeg(const QStringList &arguments);

// A sine tone of the given length written by ffmpeg to path (format by suffix).
void make_tone(const QString &path, double seconds, int rate = 44100, int channels = 1, double frequency = 440.0);

} // namespace tavrinel::test

#include <memory>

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

// The status bar's current message.
[[nodiscard]] QString status_text(MainWindow &window);

} // namespace tavrinel::test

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

#pragma once

// What the benchmarks on real songs share: reading a folder of songs with
// human timing (mp3/NAME.mp3, lines/NAME.csv with start,end,text one row per
// line, words/NAME.csv with start,end,line_end one row per word), processor
// time, and the figures they print.

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>
#include <utility>
#include <optional>
#include <vector>

namespace tavrinel::bench {

// This process's processor time, in seconds.
[[nodiscard]] double cpu_seconds();
[[nodiscard]] double cpu_of(const std::function<void()> &work);

// The first column of each row after the header, in ms, sorted; exits the
// program with a message when the file cannot be read.
[[nodiscard]] std::vector<qint64> first_column_ms(const QString &path);

struct HumanLine {
    qint64 start_ms = 0;
    QString text;
    std::vector<qint64> word_starts_ms; // empty when the words file does not share out to it
};

// The lines of a song in the order sung, their words given to them by the
// words file's line ends; exits the program with a message when a file
// cannot be read.
[[nodiscard]] std::vector<HumanLine> read_human_lines(const QString &folder, const QString &name);

// Every word's start and end, in ms.
[[nodiscard]] std::vector<std::pair<qint64, qint64>> sung_words(const QString &folder, const QString &name);

// The songs named, or every mp3/NAME.mp3 of the folder when none is.
[[nodiscard]] QStringList song_names(const QString &folder, const QStringList &named);

[[nodiscard]] double median(std::vector<double> values);
[[nodiscard]] double mean(const std::vector<double> &values);
[[nodiscard]] double percent(double part, double whole);

} // namespace tavrinel::bench

// The lyrics in a long song's tags, read on the GUI thread when the song
// opens into an empty list and written when the user asks: an hour of MP3
// and of FLAC made by FFmpeg, 2,000 lyric lines written into each, then read
// back. Reading should cost well under a frame (16 ms) whatever the song's
// length, since only the tag area is read; it is set against reading the
// whole file. Writing copies the whole song, so it is set against a plain copy.

#include "lyrics/song_tags.h"
#include "lyrics/time_tags.h"
#include "tests/support/test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int LINES = 2000;
constexpr int RUNS = 15;
constexpr double FRAME_MS = 16.0;

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double ms_since(const QElapsedTimer &clock)
{
    return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

QStringList make_lines()
{
    QStringList lines;
    for (int i = 0; i < LINES; ++i)
        lines.append(tavrinel::ms_to_tag(qint64(i) * 1800) + u"歌詞の行 %1 some words of the song"_s.arg(i));
    return lines;
}

void measure(const QString &path, const QStringList &lines)
{
    const double size_mb = static_cast<double>(QFileInfo(path).size()) / (1024.0 * 1024.0);

    std::vector<double> writes;
    std::vector<double> copies;
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer clock;
        clock.start();
        tavrinel::write_lyrics_to_song(path, {u"題名"_s, {}, {}, {}, {}}, lines, u"lf"_s);
        writes.push_back(ms_since(clock));
        const QString copy = path + u".copy"_s;
        QFile::remove(copy);
        clock.restart();
        if (!QFile::copy(path, copy))
            qFatal("cannot copy %s", qPrintable(path));
        copies.push_back(ms_since(clock));
        QFile::remove(copy);
    }

    std::vector<double> reads;
    qsizetype read_lines = 0;
    for (int run = 0; run < RUNS; ++run) {
        QElapsedTimer clock;
        clock.start();
        const std::optional<tavrinel::SongLyrics> found = tavrinel::read_lyrics_from_song(path);
        reads.push_back(ms_since(clock));
        read_lines = found ? found->lyrics.lines.size() : 0;
    }
    if (read_lines != LINES)
        qFatal("read %lld lines back, not %d", static_cast<long long>(read_lines), LINES);

    std::vector<double> whole;
    for (int run = 0; run < RUNS; ++run) {
        QElapsedTimer clock;
        clock.start();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            qFatal("cannot read %s", qPrintable(path));
        volatile qsizetype n = file.readAll().size();
        (void)n;
        whole.push_back(ms_since(clock));
    }

    const double read_ms = median(reads);
    std::printf("%s (%.1f MB, %d lines in its tags)\n", qPrintable(QFileInfo(path).fileName()), size_mb, LINES);
    std::printf("  read the lyrics from the tags:  %8.2f ms (median of %d)  = %.2f x a frame (%.0f ms)\n", read_ms,
                RUNS, read_ms / FRAME_MS, FRAME_MS);
    std::printf("  read the whole file:            %8.2f ms (median of %d)  tags / whole = %.3f\n", median(whole), RUNS,
                read_ms / median(whole));
    std::printf("  write the lyrics into the song: %8.2f ms (median of 3)   against a plain copy %.2f ms = %.2f x\n",
                median(writes), median(copies), median(writes) / median(copies));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    const QStringList lines = make_lines();
    const QString mp3 = dir.filePath(u"hour.mp3"_s);
    const QString flac = dir.filePath(u"hour.flac"_s);
    std::printf("making an hour of MP3 and of FLAC with ffmpeg...\n");
    tavrinel::test::run_ffmpeg({u"-f"_s, u"lavfi"_s, u"-i"_s, u"anoisesrc=duration=3600:amplitude=0.3"_s, u"-ac"_s,
                                u"2"_s, u"-b:a"_s, u"192k"_s, mp3});
    tavrinel::test::run_ffmpeg({u"-f"_s, u"lavfi"_s, u"-i"_s, u"sine=frequency=440:duration=3600"_s, u"-ac"_s, u"2"_s,
                                flac});
    measure(mp3, lines);
    measure(flac, lines);
    return 0;
}

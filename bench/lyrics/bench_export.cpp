// Exporting 100,000 stamped lines (one in four timed word by word, one in
// fifty an interlude stamp) in each subtitle format: the cues made from the
// lines, the bytes of the format, and the file written beside them, against
// the 300 ms an export may take; and each format's first export in a fresh
// process (run as a child of this one), against the 200 ms the GUI thread may
// be held.

#include "lyrics/lyric_cues.h"
#include "lyrics/lyrics_file.h"
#include "lyrics/subtitle_export.h"
#include "lyrics/time_tags.h"
#include "lyrics/word_tags.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int LINES = 100000;
constexpr double TARGET_MS = 300.0;
constexpr double FIRST_TARGET_MS = 200.0;
constexpr int RUNS = 7;

QStringList make_lines()
{
    QStringList lines;
    lines.reserve(LINES);
    for (int i = 0; i < LINES; ++i) {
        const qint64 ms = qint64(i) * 2000;
        if (i % 50 == 49) {
            lines.append(tavrinel::ms_to_tag(ms));
        } else if (i % 4 == 0) {
            lines.append(tavrinel::ms_to_tag(ms) + tavrinel::ms_to_word_tag(ms) + u"夜明けの "_s
                         + tavrinel::ms_to_word_tag(ms + 400) + u"歌が "_s + tavrinel::ms_to_word_tag(ms + 900)
                         + u"聴こえる %1"_s.arg(i) + tavrinel::ms_to_word_tag(ms + 1700));
        } else {
            lines.append(tavrinel::ms_to_tag(ms) + u"歌詞の行 %1 some words of the song"_s.arg(i));
        }
    }
    return lines;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double ms_since(const QElapsedTimer &clock)
{
    return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

// This thread's processor time: other work on the machine lengthens the
// wall-clock figures, hardly this one.
double cpu_ms()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// One format, RUNS times from the lines: the cues and the bytes, then the
// file written as the program writes files.
void measure_format(const tavrinel::ExportFormatInfo &info, const QStringList &lines,
                    const tavrinel::LyricsMetadata &metadata, const tavrinel::CueOptions &options, const QString &path)
{
    using namespace tavrinel;
    std::vector<double> bytes_ms;
    std::vector<double> bytes_cpu;
    std::vector<double> file_ms;
    std::vector<double> file_cpu;
    qsizetype size = 0;
    for (int run = 0; run < RUNS; ++run) {
        QElapsedTimer clock;
        clock.start();
        const double cpu = cpu_ms();
        const QByteArray bytes = build_export_bytes(info.format, build_cues(lines, options), metadata, u"crlf"_s);
        bytes_ms.push_back(ms_since(clock));
        bytes_cpu.push_back(cpu_ms() - cpu);
        write_file_atomically(path, bytes);
        file_ms.push_back(ms_since(clock));
        file_cpu.push_back(cpu_ms() - cpu);
        size = bytes.size();
    }
    std::printf("  %-8s %6.1f MB %12.1f ms (%5.1f) %7.1f ms %8.2f %9.1f ms %8.2f\n",
                info.suffix.toString().toUtf8().constData(), static_cast<double>(size) / (1024.0 * 1024.0),
                median(bytes_ms), median(bytes_cpu), median(file_ms), median(file_ms) / TARGET_MS, median(file_cpu),
                median(file_cpu) / TARGET_MS);
}

const tavrinel::ExportFormatInfo *format_with_suffix(QStringView suffix)
{
    for (const tavrinel::ExportFormatInfo &info : tavrinel::EXPORT_FORMATS)
        if (info.suffix == suffix)
            return &info;
    return nullptr;
}

// The child's part: one export of one format, the first of this process,
// printed as its wall-clock milliseconds.
int export_once(const tavrinel::ExportFormatInfo &info, const QStringList &lines,
                const tavrinel::LyricsMetadata &metadata, const tavrinel::CueOptions &options, const QString &path)
{
    using namespace tavrinel;
    QElapsedTimer clock;
    clock.start();
    write_file_atomically(path, build_export_bytes(info.format, build_cues(lines, options), metadata, u"crlf"_s));
    std::printf("%.1f\n", ms_since(clock));
    return 0;
}

// Each format's first export, each in a fresh process, RUNS times.
void measure_first_exports()
{
    std::printf("first export in a fresh process, median of %d processes, against %.0f ms:\n", RUNS,
                FIRST_TARGET_MS);
    for (const tavrinel::ExportFormatInfo &info : tavrinel::EXPORT_FORMATS) {
        std::vector<double> first_ms;
        for (int run = 0; run < RUNS; ++run) {
            QProcess child;
            child.start(QCoreApplication::applicationFilePath(), {u"--first"_s, info.suffix.toString()});
            if (!child.waitForFinished(60000) || child.exitCode() != 0) {
                std::fprintf(stderr, "the child for %s failed\n", qPrintable(info.suffix.toString()));
                return;
            }
            first_ms.push_back(child.readAllStandardOutput().trimmed().toDouble());
        }
        std::printf("  %-8s %9.1f ms, worst %7.1f ms, ratio %.2f\n", info.suffix.toString().toUtf8().constData(),
                    median(first_ms), *std::max_element(first_ms.begin(), first_ms.end()),
                    median(first_ms) / FIRST_TARGET_MS);
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    using namespace tavrinel;

    const QStringList lines = make_lines();
    const LyricsMetadata metadata{u"題名"_s, u"歌手"_s, u"アルバム"_s, {}, {}};
    CueOptions options;
    options.song_length_ms = qint64(LINES) * 2000 + 5000;
    QTemporaryDir dir;
    const QStringList args = QCoreApplication::arguments();
    if (args.size() == 3 && args[1] == u"--first"_s) {
        const ExportFormatInfo *info = format_with_suffix(args[2]);
        if (!info)
            return 1;
        return export_once(*info, lines, metadata, options, QDir(dir.path()).filePath(u"first"_s + args[2]));
    }

    std::vector<double> cue_ms;
    std::vector<double> cue_cpu;
    qsizetype cue_count = 0;
    for (int run = 0; run < RUNS; ++run) {
        QElapsedTimer clock;
        clock.start();
        const double cpu = cpu_ms();
        const QList<LyricCue> cues = build_cues(lines, options);
        cue_cpu.push_back(cpu_ms() - cpu);
        cue_ms.push_back(ms_since(clock));
        cue_count = cues.size();
    }
    std::printf("%d lines, %lld cues; median of %d runs (wall clock, and this thread's processor time), "
                "target %.0f ms\n",
                LINES, static_cast<long long>(cue_count), RUNS, TARGET_MS);
    std::printf("  cues alone: %.1f ms (cpu %.1f ms)\n", median(cue_ms), median(cue_cpu));
    // The first pass runs while the process's heap grows to hold the largest
    // export (page faults on fresh memory are a good part of its time, as in
    // the program's first export of a long document); the second, once it has.
    for (int pass = 1; pass <= 2; ++pass) {
        std::printf("pass %d:\n", pass);
        std::printf("  %-8s %9s %22s %10s %8s %12s %8s\n", "", "size", "cues + bytes (cpu)", "+ file", "ratio",
                    "cpu + file", "ratio");
        for (const ExportFormatInfo &info : EXPORT_FORMATS)
            measure_format(info, lines, metadata, options, QDir(dir.path()).filePath(u"lyrics"_s + info.suffix.toString()));
    }
    measure_first_exports();
    return 0;
}

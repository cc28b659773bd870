// The worst inputs a lyrics or subtitle reader meets, each chosen in the open
// dialog of the real window over lyrics already open: timed from the command
// to the list's first paint, with what the person then sees. Every one must
// be read or refused within a second (the budget printed beside it), and a
// refused one must leave the open lyrics as they were.

#include "app/main_window.h"
#include "lyrics/lyrics_file.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/test_support.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

namespace {

// Decimal megabytes, not 1024 * 1024: an input of 10 * MB holds 10,000,000 bytes, and the report
// divides by the same unit.
constexpr qint64 MB = 1000 * 1000;
constexpr double BUDGET_MS = 1000.0;

// The bytes come from a function so that each input is built only when its turn comes and an input
// filtered out costs nothing. The name serves both as the file name in the temporary folder and as
// the text the command line argument is matched against.
struct Input {
    const char *what;
    const char *name;
    std::function<QByteArray()> bytes;
};

// Only whole pieces are added, so the result may pass size by up to one piece less a byte. The
// 7-byte "歌詞 " asked for 10,000,000 bytes gives 1,428,572 pieces, or 10,000,004 bytes. The piece
// must not be empty, or the loop would never end.
QByteArray repeated(const QByteArray &piece, qint64 size)
{
    QByteArray bytes;
    bytes.reserve(size + piece.size());
    while (bytes.size() < size)
        bytes += piece;
    return bytes;
}

QByteArray random_bytes(qint64 size)
{
    // The fixed seed gives the same bytes on every run, and the same bytes under each of the three
    // file names, so their times can be compared.
    std::mt19937_64 generator(20270103);
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; i += 8) {
        const quint64 value = generator();
        // The last step copies only what is left: for a size of 10, i = 8 copies 2 bytes. The
        // array starts uninitialized, so every byte has to be covered here.
        std::memcpy(bytes.data() + i, &value, std::min<qint64>(8, size - i));
    }
    return bytes;
}

QByteArray lrc_of(qint64 size)
{
    QByteArray bytes = "[ti:長い歌]\n[ar:歌手]\n";
    // The line number counts hundredths of a second: i = 6150 gives minute 1, second 61 % 60 = 1
    // and hundredth 50, so [01:01.50]. Minutes wrap to 00 after 600,000 lines, which the 100 MB
    // input passes. Each %1 and %2 is filled at all its places by a single arg call.
    for (int i = 0; bytes.size() < size; ++i)
        bytes += QStringLiteral("[%1:%2.%3]<%1:%2.%3>歌詞の行 <%1:%2.50>%4 some words of the song\n")
                     .arg(i / 6000 % 100, 2, 10, QLatin1Char('0'))
                     .arg(i / 100 % 60, 2, 10, QLatin1Char('0'))
                     .arg(i % 100, 2, 10, QLatin1Char('0'))
                     .arg(i)
                     .toUtf8();
    return bytes;
}

// A cue's number and times with no text yet. The inputs append their long line, so it stands as
// the text of a well-formed cue.
const QByteArray SRT_CUE = "1\n00:00:01,000 --> 00:00:02,000\n";
const QByteArray VTT_CUE = "WEBVTT\n\n00:00:01.000 --> 00:00:02.000\n";

} // namespace

int main(int argc, char *argv[])
{
    // Offscreen unless a platform is asked for (QT_QPA_PLATFORM=xcb for a real window).
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform plugin is picked while the application is constructed, so the variable above
    // has to be set first.
    QApplication app(argc, argv);
    tavrinel::test::use_private_settings();

    // Most single-line inputs aim at repeated scanning. If a reader searched from each '<' to the
    // lone '>' at the end, 200,000 of them would cost about 20 billion steps, and 10 million about
    // 50 trillion. In the nested input, taking out the inner <00:01.00> joins "<00:0" and "1.00>"
    // into another whole tag, a million times over.
    const std::vector<Input> inputs{
        {"SubRip line of 200,000 '<' and one '>'", "angles.srt",
         [] { return SRT_CUE + QByteArray(200000, '<') + ">\n"; }},
        {"WebVTT line of 400,000 '&'", "ampersands.vtt", [] { return VTT_CUE + QByteArray(400000, '&') + "\n"; }},
        {"SubRip line of 10 MB of '<' and one '>'", "angles-10mb.srt",
         [] { return SRT_CUE + QByteArray(10 * MB, '<') + ">\n"; }},
        {"SubRip line of 10 MB of '<a' and one '>'", "angle-a-10mb.srt",
         [] { return SRT_CUE + repeated("<a", 10 * MB) + ">\n"; }},
        {"WebVTT line of 10 MB of '&'", "ampersands-10mb.vtt", [] { return VTT_CUE + QByteArray(10 * MB, '&') + "\n"; }},
        {"WebVTT line of 10 MB of '<' and one '>'", "angles-10mb.vtt",
         [] { return VTT_CUE + "a" + QByteArray(10 * MB, '<') + ">b\n"; }},
        {"10 MB of random bytes named .lrc", "random.lrc", [] { return random_bytes(10 * MB); }},
        {"10 MB of random bytes named .srt", "random.srt", [] { return random_bytes(10 * MB); }},
        {"10 MB of random bytes named .vtt", "random.vtt", [] { return random_bytes(10 * MB); }},
        {"10 MB LRC of timed lines with word tags", "long.lrc", [] { return lrc_of(10 * MB); }},
        {"10 MB LRC line of word tags nested in one another", "nested.lrc",
         [] { return "[00:01.00]a" + repeated("<00:0", 5 * MB) + "<00:01.00>" + repeated("1.00>", 5 * MB) + "b\n"; }},
        {"10 MB LRC line of timed words and one '|'", "words.lrc",
         [] { return "[00:01.00]" + repeated("<00:01.00>a", 10 * MB) + "|b\n"; }},
        {"10 MB text of one line without tags", "one-line.txt", [] { return repeated("歌詞 ", 10 * MB) + "\n"; }},
        {"30 MB LRC, just under the size cap", "under-cap.lrc", [] { return lrc_of(30 * MB); }},
        {"100 MB LRC", "huge.lrc", [] { return lrc_of(100 * MB); }},
    };

    QTemporaryDir folder;
    const QString small = folder.filePath(QStringLiteral("open.lrc"));
    {
        // The block ends the file's life, which flushes and closes it before any window reads it.
        QFile file(small);
        if (!file.open(QIODevice::WriteOnly) || file.write("[ti:T]\n[00:01.00]one\n[00:02.00]two\n") < 0)
            return 1;
    }
    std::printf("size cap: %lld bytes; budget per input: %.0f ms\n",
                static_cast<long long>(tavrinel::LYRICS_FILE_MAX_BYTES), BUDGET_MS);

    // An argument runs only the inputs whose file name holds it.
    const QString only = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    double worst = 0;
    for (const Input &input : inputs) {
        if (!QString::fromLatin1(input.name).contains(only))
            continue;
        const QString path = folder.filePath(QString::fromLatin1(input.name));
        qint64 size = 0;
        {
            // These bytes are freed at the end of the block, so the largest input is not held in
            // memory twice while the window reads it.
            const QByteArray bytes = input.bytes();
            size = bytes.size();
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
                return 1;
        }
        // A new window for each input keeps the state left by one file from changing the time or
        // the result of the next.
        auto [dialogs, window] = tavrinel::test::make_window();
        window->show();
        // The answer has to be queued before open_lyrics asks for a file.
        dialogs->file_answers.enqueue(small);
        window->open_lyrics();
        QApplication::processEvents();
        // Taken after the small file has been opened, as the state a refused input has to leave
        // unchanged.
        const QStringList before = window->lyric_lines();

        dialogs->file_answers.enqueue(path);
        QElapsedTimer timer;
        timer.start();
        window->open_lyrics();
        QApplication::processEvents(); // the list's layout and first paint
        const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        worst = std::max(worst, ms);

        // A refusal is judged by the lines alone: if they equal those from before, the input is
        // reported as kept, whatever the status text says.
        const bool kept = window->lyric_lines() == before;
        const QString status = tavrinel::test::status_text(*window);
        std::printf("%-52s %6.1f MB  %7.1f ms  (%.2f of the budget)  %s: %s\n", input.what,
                    static_cast<double>(size) / MB, ms, ms / BUDGET_MS,
                    kept ? "kept the open lyrics" : qPrintable(QStringLiteral("opened %1 lines").arg(window->lyric_lines().size())),
                    status.isEmpty() ? "(no message)" : qPrintable(status.left(110)));
        // Removed at once, so the folder holds at most the small file and one input.
        QFile::remove(path);
    }
    std::printf("worst: %.1f ms (%.2f of the budget)\n", worst, worst / BUDGET_MS);
    // Going over the budget shows only in the printed figures. The exit code is 1 just for a file
    // that could not be written.
    return 0;
}

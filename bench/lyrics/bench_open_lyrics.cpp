// Opening a large lyrics file in the real window: a 5 MB file of 100,000
// lines, timed from the command to the list showing its first row selected.

#include "app/main_window.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/test_support.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char *argv[])
{
    // Qt picks its platform plugin while QApplication is constructed, so the variable has to be
    // set before that.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    tavrinel::test::use_private_settings();

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("large.lrc"));
    {
        // The enclosing block ends the file's life before the window opens it: the destructor
        // flushes and closes it, so the reader sees all the bytes.
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        QByteArray bytes;
        for (int i = 0; i < 100000; ++i) {
            const QString line = QStringLiteral("[%1:%2.00]歌詞の行 %3 some words of the song\r\n")
                                     .arg(i / 60 % 100, 2, 10, QLatin1Char('0'))
                                     .arg(i % 60, 2, 10, QLatin1Char('0'))
                                     .arg(i);
            bytes += line.toUtf8();
        }
        file.write(bytes);
        std::printf("file: %.1f MB, 100000 lines\n", static_cast<double>(bytes.size()) / 1e6);
    }

    std::vector<double> runs;
    for (int run = 0; run < 3; ++run) {
        auto [dialogs, window] = tavrinel::test::make_window();
        window->show();
        QApplication::processEvents();
        // The answer has to be queued before open_lyrics() runs, since the scripted dialogs stand
        // in for the file question it asks.
        dialogs->file_answers.enqueue(path);
        QElapsedTimer timer;
        timer.start();
        window->open_lyrics();
        QApplication::processEvents(); // includes the first layout and paint of the list
        runs.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        std::printf("open_lyrics + first paint: %.0f ms (%lld lines)\n", runs.back(),
                    static_cast<long long>(window->lyric_lines().size()));
    }
    std::sort(runs.begin(), runs.end());
    // With three sorted runs, index 1 is the middle one; changing the number of runs means
    // changing this index too.
    std::printf("median: %.0f ms (target: under 2000 ms)\n", runs[1]);
    return 0;
}

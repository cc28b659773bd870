// Helper process of the long-audio test: renders one waveform picture the
// way the program does and prints its peak resident memory (VmHWM, kB).
// Without arguments it prints the peak of a process that renders nothing.
//
//   render_peak [AUDIO PNG]

#include "waveform/waveform_render.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3) {
        try {
            tavrinel::render_waveform_background(args[1], args[2], 1000, 220);
        } catch (const std::exception &e) {
            std::fprintf(stderr, "render failed: %s\n", e.what());
            return 1;
        }
    }
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:")) {
            std::printf("%s\n", line.mid(6).trimmed().split(' ').front().constData());
            return 0;
        }
    }
    return 1;
}

// Helper process of the kill test: builds a large LRC document, says
// "ready" on standard output, then saves it over the target with the
// program's own save routine. The test kills it at a random moment.
//
//   save_child TARGET VARIANT

#include "lyrics/lyrics_file.h"
#include "tests/hardening/large_document.h"

#include <QCoreApplication>
#include <QString>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: save_child TARGET VARIANT\n");
        return 2;
    }
    const QByteArray bytes = tavrinel::test::large_lrc(args[2].toInt());
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    try {
        tavrinel::write_file_atomically(args[1], bytes);
    } catch (const tavrinel::LyricsFileError &e) {
        std::fprintf(stderr, "%s\n", e.message().toUtf8().constData());
        return 1;
    }
    return 0;
}

// Helper process of the kill test: reads the bytes of a large LRC document,
// says "ready" on standard output, then saves them over the target with the
// program's own save routine. The test kills it at a random moment.
//
//   save_child TARGET DOCUMENT

#include "lyrics/lyrics_file.h"

#include <QCoreApplication>
#include <QFile>
#include <QString>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: save_child TARGET DOCUMENT\n");
        return 2;
    }
    QFile document(args[2]);
    if (!document.open(QIODevice::ReadOnly))
        return 2;
    const QByteArray bytes = document.readAll();
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    try {
        tavrinel::write_file_atomically(args[1], bytes);
    } catch (const tavrinel::UserFacingError &e) {
        std::fprintf(stderr, "%s\n", e.message().toUtf8().constData());
        return 1;
    }
    return 0;
}

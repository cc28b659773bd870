// Helper process of the recovery kill test: the program's autosave writes a
// document of 100,000 lines to FOLDER and, once it is on disk, prints
// "ready"; then it writes the other version over it, and again, one write
// straight after the other, printing "writing" as each is asked for, until
// it is killed.
//
//   recovery_write_child FOLDER

#include "lyrics/recovery_autosave.h"
#include "tests/hardening/large_recovery.h"

#include <QCoreApplication>

#include <cstdio>

using namespace tavrinel;

namespace {

void say(const char *line)
{
    std::fputs(line, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (app.arguments().size() != 2) {
        std::fprintf(stderr, "usage: recovery_write_child FOLDER\n");
        return 2;
    }
    const QStringList versions[] = {test::large_recovery_lines(0), test::large_recovery_lines(1)};
    int version = 0;
    RecoveryAutosave autosave(app.arguments().at(1), [&]() -> std::optional<RecoverySnapshot> {
        return RecoverySnapshot{versions[version], {}, std::nullopt, QDateTime::currentDateTimeUtc()};
    });
    autosave.set_delay_ms(0);
    QObject::connect(&autosave, &RecoveryAutosave::write_failed, [](const QString &message) {
        std::fprintf(stderr, "write failed: %s\n", qPrintable(message));
        QCoreApplication::exit(1);
    });
    QObject::connect(&autosave, &RecoveryAutosave::written, [&] {
        if (autosave.writes_done() == 1)
            say("ready");
        version = 1 - version;
        autosave.schedule();
        say("writing");
    });
    autosave.schedule();
    return app.exec();
}

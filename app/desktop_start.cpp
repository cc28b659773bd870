#include "app/desktop_start.h"

#include "app/app_constants.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <cstdio>

namespace tavrinel {

bool install_qt_translations(QCoreApplication &app)
{
    auto *translator = new QTranslator(&app);
    if (!translator->load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

StartDecision read_command_line(int &argc, char **argv)
{
    // A core application of its own: the window's needs a display.
    QCoreApplication core(argc, argv);
    (void)install_qt_translations(core);
    const CommandLine command_line = parse_command_line(QCoreApplication::arguments(), VERSION_INFO);
    switch (command_line.action) {
    case CommandLine::Action::Run:
        return {command_line.request, 0};
    case CommandLine::Action::Print:
        std::fputs(qPrintable(command_line.text), stdout);
        return {std::nullopt, command_line.exit_code};
    case CommandLine::Action::Fail:
        std::fprintf(stderr, "tavrinel: %s\n", qPrintable(command_line.text));
        std::fputs(qPrintable(QStringLiteral("使い方は tavrinel --help を見てください\n")), stderr);
        return {std::nullopt, command_line.exit_code};
    }
    return {std::nullopt, 1};
}

} // namespace tavrinel

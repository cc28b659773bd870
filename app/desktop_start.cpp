/*
 * Starts the program in two stages. A short-lived core application serves the command line and is
 * gone when read_command_line returns, since Qt allows one application object at a time; only then
 * does run_program build the QApplication. Each of the two gets its own translators, because those
 * belong to the application they were installed into.
 */
#include "app/desktop_start.h"

#include "app/app_constants.h"
#include "app/display_language.h"
#include "app/draft_command.h"
#include "app/main_window.h"
#include "app/user_dialogs.h"

#include <QApplication>
#include <QCoreApplication>

#include <cstdio>
#include <exception>

namespace tavrinel {

bool install_saved_language(QCoreApplication &app)
{
    return install_translations(app, saved_ui_language());
}

StartDecision read_command_line(int &argc, char **argv)
{
    // A core application of its own: the window's needs a display.
    QCoreApplication core(argc, argv);
    // Before the parser, so that --help and the errors speak the chosen language.
    (void)install_saved_language(core);
    const CommandLine command_line = parse_command_line(QCoreApplication::arguments(), VERSION_INFO);
    switch (command_line.action) {
    case CommandLine::Action::Run:
        return {command_line.request, 0};
    case CommandLine::Action::Draft:
        // The draft runs to its end in here, under the core application, and its exit status
        // becomes the program's.
        return {std::nullopt, run_draft_command(command_line.draft, stdout, stderr)};
    case CommandLine::Action::Print:
        std::fputs(qPrintable(command_line.text), stdout);
        return {std::nullopt, command_line.exit_code};
    case CommandLine::Action::Fail:
        std::fprintf(stderr, "tavrinel: %s\n", qPrintable(command_line.text));
        const QString usage = QCoreApplication::translate("DesktopStart", "使い方は tavrinel --help を見てください\n");
        std::fputs(qPrintable(usage), stderr);
        return {std::nullopt, command_line.exit_code};
    }
    return {std::nullopt, 1};
}

int run_program(int argc, char **argv, std::unique_ptr<UserDialogs> dialogs)
{
    // An empty open means the command line has already done its work.
    const StartDecision start = read_command_line(argc, argv);
    if (!start.open)
        return start.exit_code;

    QApplication app(argc, argv);
    (void)install_saved_language(app);
    try {
        // Made after app and inside the try, so the window is destroyed before the application it
        // needs.
        MainWindow window(std::move(dialogs));
        window.fit_to_screen();
        window.show();
        window.offer_recovery();
        // A request with neither file leaves the window as the recovery offer left it.
        if (start.open->song || start.open->lyrics)
            window.open_files(*start.open);
        return app.exec();
    } catch (const std::exception &e) {
        // Without a playback engine there is no window to show.
        std::fprintf(stderr, "Tavrinel could not start: %s\n", e.what());
        return 1;
    }
}

} // namespace tavrinel

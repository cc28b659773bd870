/*
 * Turns the command line into an exit code or a running window, and a standard exception from the
 * window into exit code 1.
 */
#include "app/desktop_start.h"
#include "app/main_window.h"

#include <QApplication>

#include <cstdio>
#include <exception>

int main(int argc, char *argv[])
{
    // Comes before QApplication, so a start without a window needs no display.
    const tavrinel::StartDecision start = tavrinel::read_command_line(argc, argv);
    if (!start.open)
        return start.exit_code;

    QApplication app(argc, argv);
    (void)tavrinel::install_saved_language(app);
    try {
        // Declared after app, so it is destroyed first, as widgets must be.
        tavrinel::MainWindow window;
        window.fit_to_screen();
        window.show();
        window.offer_recovery();
        if (start.open->song || start.open->lyrics)
            window.open_files(*start.open);
        return app.exec();
    } catch (const std::exception &e) {
        // Without a playback engine there is no window to show.
        std::fprintf(stderr, "Tavrinel could not start: %s\n", e.what());
        return 1;
    }
}

#include "app/main_window.h"

#include <QApplication>

#include <cstdio>
#include <exception>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    try {
        tavrinel::MainWindow window;
        window.show();
        window.offer_recovery();
        return app.exec();
    } catch (const std::exception &e) {
        // Without a playback engine there is no window to show.
        std::fprintf(stderr, "Tavrinel could not start: %s\n", e.what());
        return 1;
    }
}

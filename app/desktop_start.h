#pragma once

// What main() does before the window: Qt's own texts in Japanese, and the
// command line, read without a display so that --help, --version and a bad
// argument work in any terminal.

#include "app/open_arguments.h"

#include <optional>

class QCoreApplication;

namespace tavrinel {

// Loads Qt's Japanese translation (the buttons of its message boxes, the file
// and colour dialogs) into app; false when it is not installed.
bool install_qt_translations(QCoreApplication &app);

// The files to open when the program goes on, or the exit status when the
// command line ends it here (after printing help, the version or an error).
struct StartDecision {
    std::optional<OpenRequest> open;
    int exit_code = 0;
};
[[nodiscard]] StartDecision read_command_line(int &argc, char **argv);

} // namespace tavrinel

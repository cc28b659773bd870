#pragma once

// What main() does before the window: the translations of the language the
// settings ask for, and the command line, read without a display so that
// --help, --version and a bad argument work in any terminal.

#include "app/open_arguments.h"
#include "app/user_dialogs.h"

#include <memory>
#include <optional>

class QCoreApplication;

namespace tavrinel {

// Installs into app the translations of the language the saved setting asks
// for (see display_language.h); false when one could not be loaded.
bool install_saved_language(QCoreApplication &app);

// The files to open when the program goes on, or the exit status when the
// command line ends it here (after printing help, the version or an error).
struct StartDecision {
    std::optional<OpenRequest> open;
    int exit_code = 0;
};
[[nodiscard]] StartDecision read_command_line(int &argc, char **argv);

// The whole program: the command line, the window with the recovery offer
// and the files asked for, until the window closes. The window asks its
// questions through dialogs (Qt's own when null). Returns the exit status.
int run_program(int argc, char **argv, std::unique_ptr<UserDialogs> dialogs = nullptr);

} // namespace tavrinel

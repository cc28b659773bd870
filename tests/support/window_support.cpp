#include "tests/support/scripted_dialogs.h"
#include "tests/support/test_support.h"

#include "app/main_window.h"

#include <QStatusBar>

namespace tavrinel::test {

WindowUnderTest make_window()
{
    auto dialogs = std::make_unique<ScriptedDialogs>();
    ScriptedDialogs *script = dialogs.get();
    return {script, std::make_unique<MainWindow>(std::move(dialogs))};
}

QString status_text(MainWindow &window)
{
    return window.statusBar()->currentMessage();
}

} // namespace tavrinel::test

#include "tests/support/scripted_dialogs.h"
#include "tests/support/test_support.h"

#include "app/main_window.h"
#include "playback/audio_player.h"

#include <QListWidget>
#include <QStatusBar>
#include <QTest>

#include <vlc/vlc.h>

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

QSettings store()
{
    return QSettings(QStringLiteral("Quenby4417"), QStringLiteral("Tavrinel"));
}

QStringList list_rows(MainWindow &window)
{
    QStringList rows;
    const auto *list = child<QListWidget>(window, "list_widget");
    for (int i = 0; i < list->count(); ++i)
        rows.append(list->item(i)->text());
    return rows;
}

int selected_row(MainWindow &window)
{
    const auto *list = child<QListWidget>(window, "list_widget");
    const QList<QListWidgetItem *> selected = list->selectedItems();
    return selected.isEmpty() ? -1 : list->row(selected.first());
}

bool song_stands_paused(MainWindow &window)
{
    return libvlc_media_player_get_state(window.audio_player().media_player()) == libvlc_Paused;
}

bool open_song(ScriptedDialogs *dialogs, MainWindow &window, const QString &path)
{
    dialogs->file_answers.enqueue(path);
    window.open_audio();
    return QTest::qWaitFor(
        [&] {
            return window.has_wave_picture() && window.audio_player().get_duration_ms() > 0
                && song_stands_paused(window);
        },
        20000);
}

} // namespace tavrinel::test

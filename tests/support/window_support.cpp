/*
 * Drives a main window from the tests and reads back what it shows. make_window builds it around
 * scripted dialogs, open_song queues an answer and waits for the song, and the row helpers go
 * through the list view's model and selection model. Widgets are looked up by object name, so
 * renaming list_view in the window breaks these helpers. The waiting helpers poll through
 * QTest::qWaitFor, which keeps events running.
 */
#include "tests/support/scripted_dialogs.h"
#include "tests/support/test_support.h"

#include "app/main_window.h"
#include "app/settings_store.h"
#include "playback/audio_player.h"

#include <QItemSelectionModel>
#include <QPushButton>
#include <QListView>
#include <QStatusBar>
#include <QTest>

#include <cstdlib>

#include <vlc/vlc.h>

namespace tavrinel::test {

WindowUnderTest make_window()
{
    auto dialogs = std::make_unique<ScriptedDialogs>();
    // Taken before the move below, which empties dialogs; the pointer is good for as long as the
    // window keeps the object.
    ScriptedDialogs *script = dialogs.get();
    return {script, std::make_unique<MainWindow>(std::move(dialogs))};
}

void set_setting(MainWindow &window, const QString &key, const QVariant &value)
{
    QSettings stored = store();
    if (value.isValid())
        stored.setValue(key, value);
    else
        stored.remove(key);
    // Read back through the same QSettings object, so the window gets the change just made along
    // with the rest of the store.
    window.apply_settings(read_settings(stored));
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
    const QAbstractItemModel *model = child<QListView>(window, "list_view")->model();
    for (int i = 0; i < model->rowCount(); ++i)
        rows.append(model->index(i, 0).data().toString());
    return rows;
}

int selected_row(MainWindow &window)
{
    // The selection can differ from the current row, as after deselect_row. With several rows
    // selected this gives the first in the selection model's order.
    const QModelIndexList selected = child<QListView>(window, "list_view")->selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.first().row();
}

QListView *list_view(MainWindow &window)
{
    return child<QListView>(window, "list_view");
}

int current_row(MainWindow &window)
{
    // An invalid index has row -1, which serves as the answer for no current row.
    return list_view(window)->currentIndex().row();
}

void set_current_row(MainWindow &window, int row)
{
    QListView *view = list_view(window);
    view->selectionModel()->setCurrentIndex(view->model()->index(row, 0), QItemSelectionModel::ClearAndSelect);
}

void deselect_row(MainWindow &window, int row)
{
    QListView *view = list_view(window);
    view->selectionModel()->select(view->model()->index(row, 0), QItemSelectionModel::Deselect);
}

QRect row_rect(MainWindow &window, int row)
{
    QListView *view = list_view(window);
    return view->visualRect(view->model()->index(row, 0));
}

bool song_stands_paused(MainWindow &window)
{
    // Asks libVLC itself for the state, not the window.
    return libvlc_media_player_get_state(window.song_session().player().media_player()) == libvlc_Paused;
}

bool open_song(ScriptedDialogs *dialogs, MainWindow &window, const QString &path)
{
    // Queued before open_audio, so that the answer is there when the dialog is asked.
    dialogs->file_answers.enqueue(path);
    window.open_audio();
    return QTest::qWaitFor(
        [&] {
            // Picture, length and pause can come at different moments, so all three are tested
            // again on each poll, for up to 20 seconds.
            return window.song_session().picture().has_value() && window.song_session().player().get_duration_ms() > 0
                && song_stands_paused(window);
        },
        20000);
}

bool position_near(MainWindow &window, qint64 target, qint64 tolerance)
{
    return QTest::qWaitFor(
        [&] { return std::abs(window.song_session().player().get_time_ms() - target) <= tolerance; }, 5000);
}

QPushButton *button_with_text(QWidget &parent, const QString &text)
{
    for (QPushButton *button : parent.findChildren<QPushButton *>()) {
        if (button->text() == text)
            return button;
    }
    // qFatal does not return, so a pointer handed back is never null.
    qFatal("no button %s", qPrintable(text));
}

QPushButton *button_starting_with(QWidget &parent, const QString &text)
{
    for (QPushButton *button : parent.findChildren<QPushButton *>()) {
        if (button->text().startsWith(text))
            return button;
    }
    qFatal("no button starting with %s", qPrintable(text));
}

} // namespace tavrinel::test

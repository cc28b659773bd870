// The 10 ms tick that moves the transport's slider and time, the playhead
// with playback, lets the lyrics list follow the song and lights the words
// of the line being sung.

#include "app/app_constants.h"
#include "app/lyrics_list_words.h"
#include "app/main_window.h"
#include "waveform/detail_view_controller.h"
#include "app/settings_store.h"
#include "lyrics/time_tags.h"
#include "waveform/waveform_widget.h"

#include <QLabel>
#include <QListView>
#include <QSignalBlocker>
#include <QSlider>

namespace tavrinel {

void MainWindow::on_tick()
{
    // Only the playhead needs the picture; the slider, the time and the follow
    // run while it is drawn, and when it cannot be drawn.
    if (!session->is_open())
        return;
    const qint64 d = session->player().get_duration_ms();
    if (d <= 0)
        return;
    const qint64 p = session->player().get_time_ms();
    const double ratio = std::clamp(static_cast<double>(p) / static_cast<double>(d), 0.0, 1.0);
    transport->show_position(p, d);
    if (session->picture())
        wave_label->set_ratio(ratio);
    wave_label->set_song_length(d);
    detail->follow(p, d);

    // The line whose time has come: the follow's choice and the sung line.
    list_words->show_sung_words(document.line_at(p), p);

    if (session->player().is_playing() && session->follows()) {
        const std::optional<int> target = session->follow_row(document, p);
        if (target && (current_row() != *target || selected_row() < 0)) {
            _is_programmatic_selection = true;
            set_current_row(*target);
            scroll_to_row(*target, true);
            _is_programmatic_selection = false;
        }
    }
}

void MainWindow::toggle_auto_follow()
{
    session->set_follows(!session->follows());
    config.auto_follow_lyrics = session->follows();
    write_settings(settings, config, {settings_keys::auto_follow_lyrics});
    update_follow_status_display();
    show_status(session->follows() ? tr("自動追従を ON にしました")
                                   : tr("自動追従を OFF にしました"),
                STATUS_TOAST_SHOWTIME);
}

} // namespace tavrinel

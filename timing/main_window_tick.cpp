// The 10 ms tick that moves the slider, the playhead and the time display
// with playback, lets the lyrics list follow the song and lights the words
// of the line being sung.

#include "app/app_constants.h"
#include "app/line_list_delegate.h"
#include "app/main_window.h"
#include "app/settings_store.h"
#include "lyrics/time_tags.h"
#include "timing/sung_words.h"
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
    if (!audio_path)
        return;
    const qint64 d = player->get_duration_ms();
    if (d <= 0)
        return;
    const qint64 p = player->get_time_ms();
    const double ratio = std::clamp(static_cast<double>(p) / static_cast<double>(d), 0.0, 1.0);
    {
        const QSignalBlocker blocker(slider);
        slider->setValue(static_cast<int>(ratio * 1000));
    }
    if (wave_bg_pix)
        wave_label->set_ratio(ratio);
    wave_label->set_song_length(d);
    follow_in_detail_view(p, d);

    // The line whose time has come: the follow's choice and the sung line.
    const std::optional<int> due_line = document.line_at(p);
    show_sung_words(due_line, p);

    if (player->is_playing() && auto_follow_lyrics) {
        std::optional<int> target;
        if (manual_select && manual_index) {
            const int h = *manual_index;
            target = h;
            if (h + 1 >= 0 && h + 1 < document.lines().size()) {
                const std::optional<qint64> next = document.line_time(h + 1);
                if (next && p >= *next) {
                    manual_select = false;
                    manual_index.reset();
                }
            }
        } else {
            target = due_line;
        }
        if (target && (current_row() != *target || selected_row() < 0)) {
            _is_programmatic_selection = true;
            set_current_row(*target);
            scroll_to_row(*target, true);
            _is_programmatic_selection = false;
        }
    }

    const qint64 length = std::max<qint64>(player->get_duration_ms(), 0);
    time_label->setText(format_time(player->get_time_ms()) + QStringLiteral(" / ") + format_time(length));
}

void MainWindow::show_sung_words(std::optional<int> row, qint64 position_ms)
{
    const SungWords now = sung_words_at(document, row, position_ms);
    if (now == lit_words)
        return;
    const int before = lit_words.row;
    lit_words = now;
    line_delegate->set_sung_words(now.row, now.sung);
    for (const int changed : {before, now.row}) {
        if (changed >= 0)
            list_view->update(document.index(changed));
    }
}

void MainWindow::toggle_auto_follow()
{
    auto_follow_lyrics = !auto_follow_lyrics;
    settings.setValue(settings_keys::auto_follow_lyrics, auto_follow_lyrics);
    update_follow_status_display();
    show_status(auto_follow_lyrics ? QStringLiteral("自動追従を ON にしました")
                                   : QStringLiteral("自動追従を OFF にしました"),
                STATUS_TOAST_SHOWTIME);
}

} // namespace tavrinel

// The detail view's spectrogram band, shown or hidden by a command; the
// setting remembers it. The view's wiring is DetailViewController's.

#include "app/app_constants.h"
#include "app/main_window.h"
#include "app/settings_store.h"
#include "waveform/detail_view_controller.h"
#include "waveform/detail_waveform_widget.h"

namespace tavrinel {

void MainWindow::toggle_spectrogram()
{
    config.show_spectrogram = !config.show_spectrogram;
    write_settings(settings, config, {settings_keys::show_spectrogram});
    detail->view()->set_spectrogram_shown(config.show_spectrogram);
    show_status(config.show_spectrogram ? tr("スペクトログラムを表示しました")
                                        : tr("スペクトログラムを隠しました"),
                STATUS_TOAST_SHOWTIME);
}

} // namespace tavrinel

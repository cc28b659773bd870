// The stamp delay: subtracted from every stamp, and measured with the
// calibration dialog.

#include "app/app_constants.h"
#include "app/main_window.h"
#include "app/settings_store.h"
#include "timing/calibration_dialog.h"
#include "timing/key_press_recorder.h"
#include "timing/stamp_calibration.h"

namespace tavrinel {

int MainWindow::stamp_delay_ms() const
{
    // The stored delay is limited at each read, so a value out of range in the settings does not
    // reach a stamp.
    return clamp_stamp_delay(config.stamp_delay_ms);
}

qint64 MainWindow::stamp_position_ms()
{
    // The rate goes along because the delay is real time and the position is song time: at half
    // speed, 100 ms of delay cover only 50 ms of song.
    return apply_stamp_delay(key_press_position_ms(session->player(), *key_presses), stamp_delay_ms(), session->player().get_rate());
}

void MainWindow::open_stamp_calibration()
{
    // The clicks must be heard alone.
    session->player().pause();
    const QString track = tmpdir.filePath(QStringLiteral("click_track.wav"));
    if (!write_click_track(track)) {
        show_error(tr("クリック音を作成できませんでした: %1").arg(track), STATUS_TOAST_SHOWTIME);
        return;
    }
    CalibrationDialog dialog(track, this);
    if (dialogs->run_modal(dialog) != QDialog::Accepted)
        return;
    // Accepting the dialog does not mean that a delay was measured: with too few presses this is
    // empty, and the stored delay stays as it was.
    const std::optional<int> delay = dialog.measured_delay_ms();
    if (!delay) {
        show_status(tr("Enter が足りないため、スタンプ遅延は変更していません"), STATUS_TOAST_SHOWTIME);
        return;
    }
    config.stamp_delay_ms = *delay;
    write_settings(settings, config, {settings_keys::stamp_delay_ms});
    show_status(tr("スタンプ遅延を %1 ms にしました").arg(*delay), STATUS_TOAST_SHOWTIME);
}

} // namespace tavrinel

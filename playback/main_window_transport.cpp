// Opening an audio file and the transport: slider, skips, rate and volume.

#include "app/app_constants.h"
#include "app/open_arguments.h"
#include "app/main_window.h"
#include "app/settings_store.h"
#include "waveform/path_rules.h"
#include "waveform/marquee_label.h"
#include "waveform/waveform_widget.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QSignalBlocker>
#include <QSlider>

#include <cmath>
#include <cstdio>

namespace tavrinel {


// Everything after the dialog works on one native-separator path, so the stored folder, the song
// and the lyrics lookup agree on the file.
void MainWindow::open_audio()
{
    const QString start_dir = config.last_audio_dir;
    const QString chosen = dialogs->open_file_name(this, tr("音声を選択"), start_dir,
                                                   audio_dialog_filter());
    if (chosen.isEmpty())
        return;
    QString path = QDir::toNativeSeparators(chosen);
#ifndef Q_OS_WIN
    path = _resolve_path_fuzzy(path);
#endif
    // The folder is stored before the lyrics step, so the next dialog starts there even when that
    // step returns false and no song is loaded.
    config.last_audio_dir = QFileInfo(path).absolutePath();
    write_settings(settings, config, {settings_keys::last_audio_dir});
    if (!settle_lyrics_before_song(path))
        return;
    load_audio(path);
    open_matching_lyrics(path);
}

void MainWindow::load_audio(const QString &path)
{
    // The name shows once the file has opened as the song (song_opened).
    session->open(path, picture_style());
}

void MainWindow::on_slider_changed(int v)
{
    if (!session->is_open())
        return;
    session->release_hold();
    const qint64 d = session->player().get_duration_ms();
    // v counts thousandths of the song: 250 of a 200000 ms song seeks to 50000. Without a known
    // length there is no place to work out, so no seek is made.
    if (d > 0)
        session->player().set_time_ms(static_cast<qint64>(static_cast<double>(d) * (v / 1000.0)));
}

void MainWindow::skip_seconds(int sec)
{
    qint64 t = session->player().get_time_ms() + static_cast<qint64>(sec) * 1000;
    if (t < 0)
        t = 0;
    const qint64 d = session->player().get_duration_ms();
    // A skip past the end stops at the last millisecond: at 178000 of 180000, five seconds on
    // gives 179999. With no known length only the lower bound holds.
    if (d > 0 && t > d - 1)
        t = d - 1;
    session->player().set_time_ms(t);
}

void MainWindow::change_rate(double rate)
{
    session->player().set_rate(rate);
    transport->show_rate(rate);
    show_status(tr("再生速度を %1x に変更しました").arg(rate_text(rate)), STATUS_TOAST_SHOWTIME);
}

void MainWindow::adjust_rate(double delta)
{
    // change_rate takes its rate as given, so the step is clamped here: 4.95 plus 0.1 becomes 5.0.
    change_rate(std::clamp(session->player().get_rate() + delta, MIN_RATE, MAX_RATE));
}

void MainWindow::refuse_rate(TypedRate::Verdict why)
{
    // Only an out-of-range number puts the player's rate back into the field; text that is not a
    // number stays there to be corrected.
    if (why == TypedRate::Verdict::out_of_range) {
        dialogs->warn(this, tr("範囲外"), tr("再生速度は 0.5x ～ 5.0x の範囲で指定してください。"));
        transport->show_rate(session->player().get_rate());
        return;
    }
    show_status(tr("無効な値です。0.5〜5.0の範囲の数値で指定してください。"), STATUS_TOAST_SHOWTIME);
}

void MainWindow::on_volume_changed(int value)
{
    session->player().set_volume(value);
    config.volume = value;
    write_settings(settings, config, {settings_keys::volume});
}

} // namespace tavrinel

// Starting the waveform render of an opened file and taking its picture;
// seeking by a click on the whole-song view or the position slider, and the
// view's marks of the stamped lines.

#include "app/app_constants.h"
#include "app/main_window.h"
#include "app/settings_store.h"
#include "waveform/detail_waveform_widget.h"
#include "waveform/position_slider_style.h"
#include "waveform/waveform_widget.h"
#include "waveform/waveform_worker.h"

#include <QDir>
#include <QImageReader>
#include <QItemSelectionModel>
#include <QListView>
#include <QSlider>
#include <QStatusBar>
#include <QTimer>

namespace tavrinel {

void MainWindow::start_waveform_render(const QString &path)
{
    show_status(QStringLiteral("波形を描画中..."), 0);
    show_detail_render_started();
    const QString wave_color = read_text_setting(settings, settings_keys::wave_color, SettingsDefaults::wave_color());
    const QString bg_color = read_text_setting(settings, settings_keys::wave_bg_color, SettingsDefaults::wave_bg_color());

    // A superseded render is told to stop; whatever it still reports is ignored.
    retire_current_render();
    auto *render = new WaveformWorker(path, wave_png_path(), WAVE_PICTURE_WIDTH, WAVE_PICTURE_HEIGHT, wave_color,
                                      bg_color);
    worker = render;
    connect(render, &WaveformWorker::peaks_ready, this, [this, render](std::shared_ptr<const PeakData> peaks) {
        if (render == worker)
            set_song_peaks(std::move(peaks));
    });
    connect(render, &WaveformWorker::finished, this, [this, render](const QString &png_path) {
        if (render == worker)
            on_waveform_finished(png_path);
    });
    connect(render, &WaveformWorker::error, this, [this, render](const QString &message) {
        if (render == worker)
            handle_render_error(message);
    });
    // The thread object goes only once its thread has ended.
    connect(render, &QThread::finished, render, &QObject::deleteLater);
    render->start();
}

void MainWindow::connect_position_views()
{
    PositionSliderStyle::apply_to(slider);
    connect(wave_label, &WaveformWidget::seek_requested, this, &MainWindow::seek_from_view);

    // Marks follow the lines and the selection; the tick never touches them.
    // Reading every line's time takes most of a millisecond at 100,000 lines,
    // so the marks are placed once the command has run, once for a burst of
    // changes, and never inside a stamp.
    auto *marker_refresh = new QTimer(this);
    marker_refresh->setSingleShot(true);
    marker_refresh->setInterval(0);
    connect(marker_refresh, &QTimer::timeout, this, &MainWindow::show_stamp_markers);
    connect(&document, &LyricsDocument::changed, marker_refresh, qOverload<>(&QTimer::start));
    connect(list_view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &MainWindow::show_selected_marker);
}

void MainWindow::show_selected_marker()
{
    const int row = selected_row();
    const std::optional<int> selected = row >= 0 ? std::optional<int>(row) : std::nullopt;
    wave_label->set_selected_line(selected);
    detail_view->set_selected_row(selected);
}

void MainWindow::seek_from_view(qint64 ms)
{
    if (!audio_path)
        return;
    const qint64 d = player->get_duration_ms();
    if (d <= 0)
        return;
    // As with the slider, a seek ends a manual hold on a line.
    manual_select = false;
    manual_index.reset();
    // The very end would end the media; the last millisecond stays playable.
    player->set_time_ms(std::clamp<qint64>(ms, 0, d - 1));
}

void MainWindow::show_stamp_markers()
{
    show_detail_marks();
    wave_label->set_stamp_times(document.line_times());
    // Rows inserted or removed above the selection move it without a
    // selection signal.
    show_selected_marker();
}

void MainWindow::on_waveform_finished(const QString &png_path)
{
    if (!show_wave_picture(png_path))
        return;
    song_decodes = true;
    show_status(QStringLiteral("波形の読み込みが完了しました"), STATUS_TOAST_SHOWTIME);
}

void MainWindow::handle_render_error(const QString &message, bool decoded)
{
    set_song_peaks(nullptr);
    show_detail_render_error(message);
    if (decoded || song_decodes.has_value()) {
        // The song was read (now or by an earlier render, before new colours).
        if (decoded)
            song_decodes = true;
        show_status(QStringLiteral("描画エラー: %1").arg(message), STATUS_TOAST_SHOWTIME);
        return;
    }
    song_decodes = false;
    song_render_error = message;
    // Whether libVLC plays the song decides what to say; it may know already.
    player->settle_open_from_state();
    judge_song();
}

void MainWindow::set_song_peaks(std::shared_ptr<const PeakData> peaks)
{
    if (peaks == current_song_peaks)
        return;
    current_song_peaks = std::move(peaks);
    emit song_peaks_changed();
}

QString MainWindow::wave_png_path() const
{
    return QDir(tmpdir.path()).filePath(QStringLiteral("wave.png"));
}

bool MainWindow::show_wave_picture(const QString &png_path)
{
    // Through QImage: QPixmap's cache knows a file only by name, size and
    // modification second, and could hand back the picture just replaced.
    QImageReader reader(png_path);
    const QImage picture = reader.read();
    if (picture.isNull()) {
        handle_render_error(QStringLiteral("波形画像を読み込めません: %1\n%2").arg(png_path, reader.errorString()), true);
        return false;
    }
    wave_bg_pix = QPixmap::fromImage(picture);
    wave_label->set_background(*wave_bg_pix);
    return true;
}

void MainWindow::retire_current_render()
{
    if (!worker)
        return;
    worker->cancel();
    retired_workers.removeIf([](const QPointer<WaveformWorker> &old) { return old.isNull(); });
    retired_workers.append(worker);
    worker.clear();
}

void MainWindow::stop_all_renders()
{
    retired_workers.append(worker);
    for (const QPointer<WaveformWorker> &render : std::as_const(retired_workers)) {
        if (!render)
            continue;
        render->cancel();
        disconnect(render, nullptr, this, nullptr);
    }
    for (const QPointer<WaveformWorker> &render : std::as_const(retired_workers)) {
        // A render blocked beyond reach is left to the end of the process
        // rather than destroyed while it runs.
        if (render && render->wait(3000))
            delete render.data();
    }
    retired_workers.clear();
}

} // namespace tavrinel

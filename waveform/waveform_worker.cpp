#include "waveform/waveform_worker.h"

#include "waveform/audio_decode.h"
#include "waveform/waveform_render.h"

#include <exception>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <mutex>
#include <utility>

namespace tavrinel {

WaveformWorker::WaveformWorker(QString audio_path_, QString out_png_, int width_, int height_, QString wave_color_,
                               QString bg_color_, QObject *parent)
    : QThread(parent)
    , audio_path(std::move(audio_path_))
    , out_png(std::move(out_png_))
    , width(width_)
    , height(height_)
    , wave_color(std::move(wave_color_))
    , bg_color(std::move(bg_color_))
{
    // For the queued connection that carries the peaks to the GUI thread.
    qRegisterMetaType<std::shared_ptr<const PeakData>>();
    qRegisterMetaType<RenderedSong>();
    qRegisterMetaType<PartialSong>();
}

// Members initialise in declaration order, so width and height are read from the picture before
// recolour_ is moved from; audio_path stays empty.
WaveformWorker::WaveformWorker(Recolour recolour_, QString out_png_, QString wave_color_, QString bg_color_,
                               QObject *parent)
    : QThread(parent)
    , out_png(std::move(out_png_))
    , width(recolour_.picture.width())
    , height(recolour_.picture.height())
    , wave_color(std::move(wave_color_))
    , bg_color(std::move(bg_color_))
    , recolour(std::move(recolour_))
{
}

void WaveformWorker::cancel()
{
    // Requested before the lock is taken: the other way round, the worker could pass its check and
    // replace the file after this returned. The caller must not already hold png_commit_mutex().
    stop_source.request_stop();
    // The render checks for the stop under the commit lock, so once a
    // replacement already under way has ended, no other can follow.
    std::scoped_lock lock(png_commit_mutex());
}

bool WaveformWorker::cancel_requested() const
{
    return stop_source.stop_requested();
}

void WaveformWorker::run()
{
    render();
#if defined(__GLIBC__)
    // The render's blocks were many and short-lived; what they leave free in
    // this thread's heap goes back to the system rather than staying resident.
    malloc_trim(0);
#endif
}

void WaveformWorker::render()
{
    QString failure;
    try {
        if (recolour) {
            const QImage picture =
                recolour_picture(recolour->picture, parse_colour_text(recolour->from_wave_color),
                                 parse_colour_text(recolour->from_bg_color), parse_colour_text(wave_color),
                                 parse_colour_text(bg_color));
            write_waveform_png(picture, out_png, stop_source.get_token());
            if (stop_source.stop_requested())
                return;
            emit finished(out_png);
            return;
        }
        // Made on the analysis thread, sent from this object's own thread;
        // one report at most waits there, so that a busy receiver never has
        // a pile of copies of the song's levels queued up for it.
        const auto report = [this](const PartialSong &part) {
            if (stop_source.stop_requested() || progress_waiting.exchange(true))
                return;
            QMetaObject::invokeMethod(
                this,
                [this, part] {
                    progress_waiting = false;
                    if (!stop_source.stop_requested())
                        emit song_progress(part);
                },
                Qt::QueuedConnection);
        };
        RenderedSong song = render_waveform_background(audio_path, out_png, width, height, wave_color, bg_color,
                                                       stop_source.get_token(), report);
        if (stop_source.stop_requested())
            return;
        emit song_ready(song);
        emit peaks_ready(std::move(song.peaks));
        emit finished(out_png);
        return;
    } catch (const RenderCancelled &) {
        return;
    } catch (const UserFacingError &e) {
        failure = e.message();
    } catch (const std::exception &e) {
        failure = QString::fromLocal8Bit(e.what());
    } catch (...) {
        failure = tr("波形の描画中に不明なエラーが発生しました。");
    }
    if (!stop_source.stop_requested())
        emit error(failure);
}

} // namespace tavrinel

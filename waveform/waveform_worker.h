#pragma once

// Renders one file's waveform on its own thread and reports by queued signal:
// the song's peaks, spectrogram and voice onsets, then the written picture. A superseded worker is told to
// stop; its owner deletes it once its thread has ended, never while it runs.

#include "waveform/peak_data.h"
#include "waveform/waveform_render.h"

#include <QImage>
#include <QMetaType>
#include <QString>
#include <QThread>

#include <atomic>
#include <memory>
#include <optional>
#include <stop_token>

namespace tavrinel {

class WaveformWorker : public QThread
{
    Q_OBJECT

public:
    WaveformWorker(QString audio_path, QString out_png, int width, int height, QString wave_color,
                   QString bg_color, QObject *parent = nullptr);

    // A picture already drawn, to be drawn in new colours without a decode.
    struct Recolour {
        QImage picture;
        QString from_wave_color;
        QString from_bg_color;
    };
    // Recolours instead of rendering: sends finished() or error(), no peaks.
    WaveformWorker(Recolour recolour, QString out_png, QString wave_color, QString bg_color,
                   QObject *parent = nullptr);

    // Asks the render to stop at its next check; no signal follows then.
    // Once this returns, the render no longer replaces the picture file.
    void cancel();
    [[nodiscard]] bool cancel_requested() const;

signals:
    // The peaks, the spectrogram and the voice onsets of the samples the
    // picture was drawn from, together; comes first, before peaks_ready().
    void song_ready(const tavrinel::RenderedSong &song);
    // What is ready while the song is read, now and then, before song_ready();
    // sent from the thread this object lives in.
    void song_progress(const tavrinel::PartialSong &part);
    // The same peaks alone; comes just before finished().
    void peaks_ready(std::shared_ptr<const tavrinel::PeakData> peaks);
    // Distinct from QThread::finished(), the end-of-run notification.
    void finished(const QString &png_path);
    void error(const QString &message);

protected:
    void run() override;

private:
    void render();
    const QString audio_path;
    const QString out_png;
    const int width;
    const int height;
    const QString wave_color;
    const QString bg_color;
    std::optional<Recolour> recolour;
    std::stop_source stop_source;
    std::atomic<bool> progress_waiting{false};
};

} // namespace tavrinel

Q_DECLARE_METATYPE(std::shared_ptr<const tavrinel::PeakData>)
Q_DECLARE_METATYPE(tavrinel::RenderedSong)
Q_DECLARE_METATYPE(tavrinel::PartialSong)

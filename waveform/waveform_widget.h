#pragma once

// The waveform picture stretched over the whole view, with a red playhead
// drawn over it at paint time. A left click asks to seek to the time under
// the pointer.

#include "waveform/time_axis.h"

#include <QLabel>
#include <QPixmap>

#include <optional>

namespace tavrinel {

class WaveformWidget : public QLabel
{
    Q_OBJECT

public:
    explicit WaveformWidget(QWidget *parent = nullptr);

    void set_background(const QPixmap &pixmap);
    // Repaints only when the playhead moved by more than 0.0005 of the width.
    void set_ratio(double r);
    // The song's length, which places the clicked times.
    void set_song_length(qint64 ms);

    [[nodiscard]] double ratio() const { return m_ratio; }
    [[nodiscard]] bool has_background() const { return bg_pixmap.has_value(); }
    [[nodiscard]] qint64 song_length() const { return length_ms; }

signals:
    // A left click at a time of the song (within [0, length]).
    void seek_requested(qint64 ms);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    [[nodiscard]] TimeAxis axis() const { return {0, length_ms, width()}; }

    std::optional<QPixmap> bg_pixmap;
    double m_ratio = 0.0;
    qint64 length_ms = 0;
};

} // namespace tavrinel

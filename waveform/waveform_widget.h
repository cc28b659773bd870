#pragma once

// The waveform picture stretched over the whole view, with a red playhead
// drawn over it at paint time and a thin mark at each stamped line's time,
// the selected line's mark in its own colour. A left click asks to seek to
// the time under the pointer.

#include "waveform/stamp_markers.h"

#include <QColor>
#include <QImage>
#include <QLabel>
#include <QPixmap>

#include <optional>
#include <vector>

namespace tavrinel {

class WaveformWidget : public QLabel
{
    Q_OBJECT

public:
    explicit WaveformWidget(QWidget *parent = nullptr);

    void set_background(const QPixmap &pixmap);
    // No picture any more: the view shows its text again.
    void clear_background();
    // Repaints only when the playhead moved by more than 0.0005 of the width.
    void set_ratio(double r);
    // The song's length, which places the marks and the clicked times.
    void set_song_length(qint64 ms);
    // Each line's stamp time in list order; nothing for a line without one.
    void set_stamp_times(std::vector<std::optional<qint64>> times);
    void set_selected_line(std::optional<int> row);
    // For each line in list order whether its stamp is a drafted one.
    void set_drafted_lines(std::vector<bool> drafted);

    [[nodiscard]] double ratio() const { return m_ratio; }
    [[nodiscard]] bool has_background() const { return bg_pixmap.has_value(); }
    [[nodiscard]] qint64 song_length() const { return length_ms; }
    [[nodiscard]] const StampMarkers &stamp_markers() const { return markers; }

    // Grey and sky blue read on the default black and lime, and on light colours.
    [[nodiscard]] static QColor marker_colour() { return {160, 160, 160}; }
    [[nodiscard]] static QColor selected_marker_colour() { return {0, 176, 255}; }
    // Amber: a stamp the program proposed and the person has not confirmed.
    [[nodiscard]] static QColor drafted_marker_colour() { return {255, 160, 0}; }

signals:
    // A left click at a time of the song (within [0, length]).
    void seek_requested(qint64 ms);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    [[nodiscard]] TimeAxis axis() const { return {0, length_ms, width()}; }
    // Recomputes the marked columns; repaints only when they changed.
    void place_markers();
    // The picture scaled to the view with the marks written over it.
    void compose();
    // Writes one column of the composed image again: its mark, or the picture.
    void write_column(int column);
    [[nodiscard]] int playhead_x() const;
    [[nodiscard]] QRect playhead_strip(int x) const;

    std::optional<QPixmap> bg_pixmap;
    double m_ratio = 0.0;
    qint64 length_ms = 0;
    std::vector<std::optional<qint64>> stamp_times;
    std::optional<int> selected_line;
    std::vector<bool> drafted_lines;
    StampMarkers markers;
    // Emptied by every change but the selected mark's, made again by the next paint.
    QImage composed;
    // The picture scaled to the view, without the marks.
    QImage scaled;
};

} // namespace tavrinel

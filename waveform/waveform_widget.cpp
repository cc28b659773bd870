#include "waveform/waveform_widget.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPen>

#include <cmath>
#include <utility>

namespace tavrinel {

WaveformWidget::WaveformWidget(QWidget *parent)
    : QLabel(parent)
{
    setMinimumHeight(220);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void WaveformWidget::set_background(const QPixmap &pixmap)
{
    bg_pixmap = pixmap;
    composed = QImage();
    update();
}

void WaveformWidget::clear_background()
{
    bg_pixmap.reset();
    m_ratio = 0.0;
    composed = QImage();
    update();
}

void WaveformWidget::set_ratio(double r)
{
    // Compared with the stored value, so small steps add up until they show.
    if (std::abs(m_ratio - r) > 0.0005) {
        m_ratio = r;
        update();
    }
}

void WaveformWidget::set_song_length(qint64 ms)
{
    if (ms == length_ms)
        return;
    length_ms = ms;
    place_markers();
}

void WaveformWidget::set_stamp_times(std::vector<std::optional<qint64>> times)
{
    stamp_times = std::move(times);
    place_markers();
}

void WaveformWidget::set_selected_line(std::optional<int> row)
{
    if (row == selected_line)
        return;
    selected_line = row;
    // Only the selected column moves: the other marks stay where they are,
    // so a stamp on 100,000 lines does not place them all again.
    const std::optional<int> column = selected_stamp_column(stamp_times, selected_line, axis());
    if (column == markers.selected_column)
        return;
    markers.selected_column = column;
    composed = QImage();
    update();
}

void WaveformWidget::place_markers()
{
    StampMarkers placed = tavrinel::stamp_markers(stamp_times, selected_line, axis());
    if (placed == markers)
        return;
    markers = std::move(placed);
    composed = QImage();
    update();
}

void WaveformWidget::compose()
{
    composed = QImage(size(), bg_pixmap->hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                            : QImage::Format_RGB32);
    composed.fill(Qt::transparent);
    {
        QPainter painter(&composed);
        painter.drawPixmap(composed.rect(), *bg_pixmap);
    }
    // Written pixel by pixel: with thousands of stamps nearly every column
    // holds one, and a painter call per column would cost milliseconds.
    const QRgb marker = marker_colour().rgba();
    const QRgb selected = selected_marker_colour().rgba();
    const int columns = composed.width();
    for (int y = 0; y < composed.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(composed.scanLine(y));
        for (const int column : markers.columns) {
            if (column < columns)
                row[column] = marker;
        }
        if (markers.selected_column && *markers.selected_column < columns)
            row[*markers.selected_column] = selected;
    }
}

void WaveformWidget::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    composed = QImage();
    place_markers();
}

void WaveformWidget::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && length_ms > 0)
        emit seek_requested(axis().time_at(event->position().x()));
    // The press travels on as it did before clicks seeked, so that a click
    // here still takes the focus from a text field.
    event->ignore();
}

void WaveformWidget::paintEvent(QPaintEvent *event)
{
    if (!bg_pixmap || bg_pixmap->isNull()) {
        QLabel::paintEvent(event);
        return;
    }
    // The picture and its marks change seldom; the playhead moves on every
    // tick, so it alone is drawn over the composed image each time.
    if (composed.size() != size())
        compose();
    QPainter painter(this);
    painter.drawImage(0, 0, composed);

    const int x = static_cast<int>(m_ratio * width());
    painter.setPen(QPen(Qt::red, 2));
    painter.drawLine(x, 0, x, height());
}

} // namespace tavrinel

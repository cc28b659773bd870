#include "waveform/waveform_widget.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPen>

#include <algorithm>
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
    // An opaque picture covers the whole view: nothing under it need be drawn.
    setAttribute(Qt::WA_OpaquePaintEvent, !pixmap.isNull() && !pixmap.hasAlphaChannel());
    update();
}

void WaveformWidget::clear_background()
{
    bg_pixmap.reset();
    m_ratio = 0.0;
    composed = QImage();
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    update();
}

void WaveformWidget::set_ratio(double r)
{
    // Compared with the stored value, so small steps add up until they show.
    if (std::abs(m_ratio - r) <= 0.0005)
        return;
    const int before = playhead_x();
    m_ratio = r;
    if (!bg_pixmap || bg_pixmap->isNull()) {
        update();
        return;
    }
    // Only the playhead moved: its old and new strips (the pen is 2 px wide).
    if (playhead_x() != before) {
        update(playhead_strip(before));
        update(playhead_strip(playhead_x()));
    }
}

int WaveformWidget::playhead_x() const
{
    return static_cast<int>(m_ratio * width());
}

QRect WaveformWidget::playhead_strip(int x) const
{
    return {x - 2, 0, 5, height()};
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

void WaveformWidget::set_drafted_lines(std::vector<bool> drafted)
{
    if (drafted == drafted_lines)
        return;
    drafted_lines = std::move(drafted);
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
    const std::optional<int> before = markers.selected_column;
    markers.selected_column = column;
    // The composed image is mended in the two columns alone: the old one
    // gets back the picture or its ordinary mark.
    if (composed.isNull())
        return;
    if (before) {
        write_column(*before);
        update(QRect(*before, 0, 1, height()));
    }
    if (column) {
        write_column(*column);
        update(QRect(*column, 0, 1, height()));
    }
}

void WaveformWidget::write_column(int column)
{
    if (column < 0 || column >= composed.width())
        return;
    std::optional<QRgb> colour;
    if (column == markers.selected_column)
        colour = selected_marker_colour().rgba();
    else if (std::binary_search(markers.drafted_columns.begin(), markers.drafted_columns.end(), column))
        colour = drafted_marker_colour().rgba();
    else if (std::binary_search(markers.columns.begin(), markers.columns.end(), column))
        colour = marker_colour().rgba();
    for (int y = 0; y < composed.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(composed.scanLine(y));
        row[column] = colour ? *colour : reinterpret_cast<const QRgb *>(scaled.constScanLine(y))[column];
    }
}

void WaveformWidget::place_markers()
{
    StampMarkers placed = tavrinel::stamp_markers(stamp_times, selected_line, axis(), drafted_lines);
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
    // Kept without the marks, for a selected mark that moves on.
    scaled = composed.copy();
    // Written pixel by pixel: with thousands of stamps nearly every column
    // holds one, and a painter call per column would cost milliseconds.
    const QRgb marker = marker_colour().rgba();
    const QRgb selected = selected_marker_colour().rgba();
    const QRgb drafted = drafted_marker_colour().rgba();
    const int columns = composed.width();
    for (int y = 0; y < composed.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(composed.scanLine(y));
        for (const int column : markers.columns) {
            if (column < columns)
                row[column] = marker;
        }
        for (const int column : markers.drafted_columns) {
            if (column < columns)
                row[column] = drafted;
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
    const QRect area = event->rect();
    painter.drawImage(area.topLeft(), composed, area);

    const int x = playhead_x();
    painter.setPen(QPen(Qt::red, 2));
    painter.drawLine(x, 0, x, height());
}

} // namespace tavrinel

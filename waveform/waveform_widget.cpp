#include "waveform/waveform_widget.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPen>

#include <cmath>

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
    QPainter painter(this);
    painter.drawPixmap(rect(), *bg_pixmap);

    const int x = static_cast<int>(m_ratio * width());
    painter.setPen(QPen(Qt::red, 2));
    painter.drawLine(x, 0, x, height());
}

} // namespace tavrinel

#include "waveform/waveform_widget.h"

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

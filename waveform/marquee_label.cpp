/*
 * Advances an offset on a timer and paints the text shifted left by it, with a second copy
 * following after a gap. Text that fits is left to QLabel and holds the offset at zero, so
 * scrolling starts afresh once it no longer fits.
 */
#include "waveform/marquee_label.h"

#include <QFontMetrics>
#include <QPainter>

namespace tavrinel {

MarqueeLabel::MarqueeLabel(const QString &text, QWidget *parent)
    : QLabel(text, parent)
{
    _timer.setInterval(30);
    connect(&_timer, &QTimer::timeout, this, &MarqueeLabel::_timer_timeout);
    _timer.start();
}

int MarqueeLabel::text_advance() const
{
    return QFontMetrics(font()).horizontalAdvance(text());
}

void MarqueeLabel::_timer_timeout()
{
    if (text().isEmpty())
        return;
    const int tw = text_advance();
    if (tw <= width()) {
        if (_offset != 0) {
            _offset = 0;
            update();
        }
        return;
    }
    ++_offset;
    // With text 300 wide and a gap of 100, the offset runs from 0 to 399.
    if (_offset >= tw + _spacing)
        _offset = 0;
    update();
}

void MarqueeLabel::paintEvent(QPaintEvent *event)
{
    const int tw = text().isEmpty() ? 0 : text_advance();
    if (text().isEmpty() || tw <= width()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(palette().color(foregroundRole()));
    const QRect r = contentsRect();
    const QFontMetrics metrics(font());
    // Centres the ascent-to-descent box vertically.
    const int baseline = r.top() + (r.height() + metrics.ascent() - metrics.descent()) / 2;
    painter.setClipRect(r);
    const int x = r.left() - _offset;
    painter.drawText(x, baseline, text());
    // As the offset wraps, this copy has just reached the left edge, so the jump back is unseen.
    painter.drawText(x + tw + _spacing, baseline, text());
}

} // namespace tavrinel

#include "app/steady_scroll_bar.h"

#include <QStyle>
#include <QStyleOptionSlider>

namespace tavrinel {

SteadyScrollBar::SteadyScrollBar(Qt::Orientation orientation, QWidget *parent)
    : QScrollBar(orientation, parent)
{
}

SteadyScrollBar::Look SteadyScrollBar::look() const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    return {style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this),
            value() == minimum(), value() == maximum()};
}

void SteadyScrollBar::sliderChange(SliderChange change)
{
    // The bar as last painted (or a paint still to come) already shows this value.
    if (change == SliderValueChange && m_has_painted && !isSliderDown() && look() == m_painted)
        return;
    QScrollBar::sliderChange(change);
}

void SteadyScrollBar::paintEvent(QPaintEvent *event)
{
    m_painted = look();
    m_has_painted = true;
    QScrollBar::paintEvent(event);
}

} // namespace tavrinel

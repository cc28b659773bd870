#include "waveform/position_slider_style.h"

#include <QSlider>

namespace tavrinel {

int PositionSliderStyle::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                                   QStyleHintReturn *return_data) const
{
    if (hint == QStyle::SH_Slider_AbsoluteSetButtons)
        return Qt::LeftButton;
    return QProxyStyle::styleHint(hint, option, widget, return_data);
}

void PositionSliderStyle::apply_to(QSlider *slider)
{
    // Without a base the proxy makes its own instance of the application's
    // style; a widget does not own the style it is given, so the slider keeps it.
    auto *style = new PositionSliderStyle;
    style->setParent(slider);
    slider->setStyle(style);
}

} // namespace tavrinel

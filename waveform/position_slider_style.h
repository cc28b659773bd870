#pragma once

// The style of a position bar: a left click on the groove moves the handle
// straight to the clicked point, as media players' position bars do, instead
// of a page step towards it. Everything else is the application's style.

#include <QProxyStyle>

class QSlider;

namespace tavrinel {

class PositionSliderStyle : public QProxyStyle
{
    Q_OBJECT

public:
    using QProxyStyle::QProxyStyle;

    int styleHint(StyleHint hint, const QStyleOption *option = nullptr, const QWidget *widget = nullptr,
                  QStyleHintReturn *return_data = nullptr) const override;

    // Gives slider this style, owned by the slider.
    static void apply_to(QSlider *slider);
};

} // namespace tavrinel

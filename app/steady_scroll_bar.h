#pragma once

// A scroll bar that repaints on a change of its value only when what it
// shows changes: the handle's place, or an end reached or left. A list that
// follows the song scrolls by a row on every tick; over thousands of rows
// the handle mostly stays on the same pixels, and repainting the whole bar
// each time costs the window's thread as much as the rows it scrolls.

#include <QRect>
#include <QScrollBar>

namespace tavrinel {

class SteadyScrollBar : public QScrollBar
{
    Q_OBJECT

public:
    explicit SteadyScrollBar(Qt::Orientation orientation, QWidget *parent = nullptr);

protected:
    void sliderChange(SliderChange change) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // What the bar draws that a value change can alter.
    struct Look
    {
        QRect handle;
        bool at_minimum = false;
        bool at_maximum = false;
        friend bool operator==(const Look &, const Look &) = default;
    };
    [[nodiscard]] Look look() const;

    Look m_painted;
    bool m_has_painted = false;
};

} // namespace tavrinel

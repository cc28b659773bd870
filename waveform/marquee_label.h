#pragma once

// A label whose text scrolls left in an endless loop while it is wider than
// the label, one pixel every 30 ms.

#include <QLabel>
#include <QTimer>

namespace tavrinel {

class MarqueeLabel : public QLabel
{
    Q_OBJECT

public:
    explicit MarqueeLabel(const QString &text = QString(), QWidget *parent = nullptr);

    [[nodiscard]] int offset() const { return _offset; }
    static constexpr int spacing = 100;

    // The timer's handler; public so that a cycle can be stepped through.
    void _timer_timeout();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    [[nodiscard]] int text_advance() const;

    int _offset = 0;
    const int _spacing = spacing;
    QTimer _timer;
};

} // namespace tavrinel

#pragma once

// The waveform picture stretched over the whole view, with a red playhead
// drawn over it at paint time.

#include <QLabel>
#include <QPixmap>

#include <optional>

namespace tavrinel {

class WaveformWidget : public QLabel
{
    Q_OBJECT

public:
    explicit WaveformWidget(QWidget *parent = nullptr);

    void set_background(const QPixmap &pixmap);
    // Repaints only when the playhead moved by more than 0.0005 of the width.
    void set_ratio(double r);

    [[nodiscard]] double ratio() const { return m_ratio; }
    [[nodiscard]] bool has_background() const { return bg_pixmap.has_value(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::optional<QPixmap> bg_pixmap;
    double m_ratio = 0.0;
};

} // namespace tavrinel

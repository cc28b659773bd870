#pragma once

// The transport controls under the whole-song waveform, in the shape of Qt's
// PlayerControls: the window tells the bar where the song is, its rate and
// volume; the bar tells the window what the person asked for (a seek, a
// command of the table, a typed rate, a volume). It checks a typed rate
// itself and plays nothing.

#include "app/command_table.h"

#include <QString>
#include <QWidget>

class QFont;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;

namespace tavrinel {

inline constexpr double MIN_RATE = 0.5;
inline constexpr double MAX_RATE = 5.0;

// A typed playback rate: "." as the decimal point, an optional sign and
// exponent, white space around it; no grouping.
struct TypedRate {
    enum class Verdict { accepted, not_a_number, out_of_range };
    Verdict verdict = Verdict::not_a_number;
    double rate = 0.0;
};
[[nodiscard]] TypedRate read_typed_rate(const QString &text);

// A rate as the field shows it, with two decimals.
[[nodiscard]] QString rate_text(double rate);

class TransportBar : public QWidget
{
    Q_OBJECT

public:
    explicit TransportBar(QWidget *parent = nullptr);

    // The slider and the time display at position_ms of a song length_ms long;
    // nothing is signalled.
    void show_position(qint64 position_ms, qint64 length_ms);
    // Neither a position nor a length: "00:00 / 00:00", the slider at 0.
    void show_no_song();
    void show_rate(double rate);
    // The volume slider at percent, without a volume_changed().
    void show_volume(int percent);
    // The position and volume labels and the time display take the font;
    // the buttons and the rate field keep the application's.
    void set_label_font(const QFont &font);

    [[nodiscard]] QSlider *position_slider() const { return m_slider; }
    [[nodiscard]] QLineEdit *rate_field() const { return m_rate_input; }

signals:
    // The slider was moved to a thousandth of the song.
    void seek_requested(int permille);
    // A button of the bar: play/pause and the rate steps.
    void command_requested(tavrinel::CommandId id);
    void rate_entered(double rate);
    // A typed rate that cannot be taken, and why.
    void rate_refused(tavrinel::TypedRate::Verdict why);
    void volume_changed(int percent);

private:
    QPushButton *command_button(CommandId id, const char *object_name);
    void read_rate_field();

    QLabel *m_position_label = nullptr;
    QSlider *m_slider = nullptr;
    QLabel *m_time_label = nullptr;
    QWidget *m_time_holder = nullptr;
    QLineEdit *m_rate_input = nullptr;
    QSlider *m_volume_slider = nullptr;
    QLabel *m_volume_label = nullptr;
};

} // namespace tavrinel

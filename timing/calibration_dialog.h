#pragma once

// The measurement of the stamp delay: plays the click track through its own
// AudioPlayer, the road songs take, and takes each Return at the time of the
// key press on that player's clock, as a stamp does. It shows the presses
// paired so far, the median and the spread from the eighth on, and after
// the last click why there is no result; OK is open only with a result. The
// caller stores the result when the dialog is accepted.

#include "timing/stamp_calibration.h"

#include <QDialog>
#include <QTimer>

#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;

namespace tavrinel {

class AudioPlayer;
class KeyPressRecorder;

class CalibrationDialog : public QDialog
{
    Q_OBJECT

public:
    // track_path: a click track written by write_click_track.
    explicit CalibrationDialog(const QString &track_path, QWidget *parent = nullptr);
    ~CalibrationDialog() override;

    // Plays the track from its start and forgets earlier presses.
    void start();
    // Whether the clock has passed the last click's reach, so the figures stand.
    [[nodiscard]] bool is_finished() const { return finished; }
    [[nodiscard]] const DelayMeasurement &measurement() const { return current; }
    // The delay OK stores; nothing without enough presses.
    [[nodiscard]] std::optional<int> measured_delay_ms() const;
    // The player of the click track, for the tests that drive it.
    [[nodiscard]] AudioPlayer &audio_player() { return *player; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void done(int result) override;

private:
    void on_tick();
    void show_measurement();
    // Tall enough for every line of the texts at the present width.
    void fit_to_text();

    const std::vector<qint64> clicks = click_times_ms();
    std::unique_ptr<AudioPlayer> player;
    KeyPressRecorder *presses = nullptr; // owned as a child
    std::vector<qint64> press_times;
    DelayMeasurement current;
    bool running = false;
    bool finished = false;
    QTimer tick;

    QPushButton *btn_start = nullptr;
    QPushButton *btn_ok = nullptr;
    QLabel *progress_label = nullptr;
    QLabel *result_label = nullptr;
};

} // namespace tavrinel

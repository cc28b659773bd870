#pragma once

// A Return pressed while the GUI thread is busy waits in the event queue, and
// a stamp taken when the window gets to it would be late by that wait. Key
// events carry the window system's time of the press: on X11 (xcb) and
// Wayland milliseconds of the monotonic clock, cut to 32 bits. The recorder
// watches the application's input and remembers the time of the last key
// press, so a command bound to a key can be stamped at the press.

#include <QObject>
#include <QtGlobal>

#include <optional>

namespace tavrinel {

class AudioPlayer;

class KeyPressRecorder : public QObject
{
public:
    // Watches every event of the application while it lives.
    explicit KeyPressRecorder(QObject *parent = nullptr);

    // How long ago the last key press happened, in ms; nullopt when the last
    // input was no key press or its time is missing or implausible.
    [[nodiscard]] std::optional<qint64> age_of_last_press_ms() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    quint64 last_press_timestamp = 0; // 0: none, or a mouse button came after it
};

// A press older than this is no press of the command being handled (a
// stalled machine, or the clock of the event is not the monotonic one).
inline constexpr qint64 MAX_KEY_PRESS_AGE_MS = 250;

// The monotonic clock in ms, the clock of the window system's key events.
[[nodiscard]] qint64 monotonic_ms();

// How long before now a key event with the given time stamp was pressed, or
// nullopt for a missing (0) stamp, one in the future or one older than
// MAX_KEY_PRESS_AGE_MS. Both sides are compared in the 32 bits the window
// system sends, so the wrap every 49.7 days does not matter.
[[nodiscard]] std::optional<qint64> key_press_age_ms(quint64 event_timestamp, qint64 monotonic_now_ms);

// The playback time of the key press that triggered the command being
// handled, or the clock now when there is no usable press.
[[nodiscard]] qint64 key_press_position_ms(AudioPlayer &player, const KeyPressRecorder &presses);

} // namespace tavrinel

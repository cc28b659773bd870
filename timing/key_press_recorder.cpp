/*
 * Turns the time of the latest key press into a playback position, so that a stamp lands where the
 * song was at the press and not where it is once the command runs. An application-wide event
 * filter stores the time stamp of each key press, and a mouse press clears it. When a command asks
 * for its position, the stored stamp becomes an age on the monotonic clock, and the player is
 * asked for its time that long ago.
 */
#include "timing/key_press_recorder.h"

#include "playback/audio_player.h"

#include <QCoreApplication>
#include <QKeyEvent>

#include <chrono>

namespace tavrinel {

KeyPressRecorder::KeyPressRecorder(QObject *parent)
    : QObject(parent)
{
    // Without an application object no filter is installed: the stamp stays 0 and
    // key_press_position_ms falls back to the clock now.
    if (QCoreApplication *app = QCoreApplication::instance())
        app->installEventFilter(this);
}

std::optional<qint64> KeyPressRecorder::age_of_last_press_ms() const
{
    return key_press_age_ms(last_press_timestamp, monotonic_ms());
}

bool KeyPressRecorder::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    // A key bound to a shortcut arrives only as ShortcutOverride: Qt fires
    // the shortcut instead of delivering the press.
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress:
        last_press_timestamp = static_cast<QKeyEvent *>(event)->timestamp();
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // A command started with the mouse must not be dated by an earlier key; 0 yields no age.
        last_press_timestamp = 0;
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

qint64 monotonic_ms()
{
    // steady_clock is CLOCK_MONOTONIC on Linux, the clock of X11's and
    // Wayland's event times.
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::optional<qint64> key_press_age_ms(quint64 event_timestamp, qint64 monotonic_now_ms)
{
    if (event_timestamp == 0)
        return std::nullopt;
    const auto now32 = static_cast<quint32>(monotonic_now_ms);
    // The unsigned subtraction wraps, and the signed reading tells past from future: a stamp of
    // 4294967290 with now32 at 4 gives 10, a stamp 5 ms ahead gives -5 and is refused.
    const auto age = static_cast<qint32>(now32 - static_cast<quint32>(event_timestamp));
    if (age < 0 || age > MAX_KEY_PRESS_AGE_MS)
        return std::nullopt;
    return age;
}

qint64 key_press_position_ms(AudioPlayer &player, const KeyPressRecorder &presses)
{
    const std::optional<qint64> age = presses.age_of_last_press_ms();
    return age ? player.get_time_ms_before(*age) : player.get_time_ms();
}

} // namespace tavrinel

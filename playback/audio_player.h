#pragma once

// The playback engine: one libVLC media player, opened paused at the start of
// a file, with an interpolated clock that is finer than libVLC's own reports.
// Used from the GUI thread only.

#include "playback/interpolated_clock.h"

#include <QString>

#include <optional>

struct libvlc_instance_t;
struct libvlc_media_player_t;

namespace tavrinel {

class AudioPlayer
{
public:
    AudioPlayer();
    ~AudioPlayer();
    AudioPlayer(const AudioPlayer &) = delete;
    AudioPlayer &operator=(const AudioPlayer &) = delete;

    void load(const QString &path);
    void play_pause();
    [[nodiscard]] bool is_playing() const;
    [[nodiscard]] qint64 get_time_ms();
    void set_time_ms(qint64 ms);
    [[nodiscard]] qint64 get_duration_ms() const;
    void set_rate(double rate);
    [[nodiscard]] double get_rate() const { return playback_late; }

    // Percent; values outside 0..100 are clamped, so what plays matches what a
    // volume control can show.
    void set_volume(int percent);

    // libVLC's own player, for the engine's tests that listen to what it plays.
    [[nodiscard]] libvlc_media_player_t *media_player() const { return player; }

private:
    void set_media_from_path(const QString &path);
    [[nodiscard]] static double monotonic_seconds();

    libvlc_instance_t *instance = nullptr;
    libvlc_media_player_t *player = nullptr;
    double playback_late = 1.0;
    std::optional<QString> audio_path;
    InterpolatedClock clock;
};

} // namespace tavrinel

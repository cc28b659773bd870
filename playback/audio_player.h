#pragma once

// The playback engine: one libVLC media player, opened paused at the start of
// a file, with an interpolated clock that is finer than libVLC's own reports.
// Play and pause follow what was last asked for, not libVLC's state, which
// lags a request by a few milliseconds. Used from the GUI thread only.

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
    // Whether play was asked for last; libVLC follows a moment later.
    [[nodiscard]] bool is_play_requested() const { return wants_playing; }
    // Whether the song has played to its end (a play starts it again).
    [[nodiscard]] bool has_ended() const;
    [[nodiscard]] qint64 get_time_ms();
    // The position age_ms ago while playing (the clock now, less the time
    // played since); the clock itself while paused.
    [[nodiscard]] qint64 get_time_ms_before(qint64 age_ms);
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
    enum class Start { paused, playing };
    void set_media_from_path(const QString &path, Start start);
    [[nodiscard]] static double monotonic_seconds();

    libvlc_instance_t *instance = nullptr;
    libvlc_media_player_t *player = nullptr;
    double playback_late = 1.0;
    bool wants_playing = false;
    std::optional<QString> audio_path;
    InterpolatedClock clock;
};

} // namespace tavrinel

#pragma once

// The playback engine: one libVLC media player, opened paused at the start of
// a file, with an interpolated clock that is finer than libVLC's own reports.
// Play and pause follow what was last asked for, not libVLC's state, which
// lags a request by a few milliseconds. Used from the GUI thread only.
//
// libVLC reports what its input does by events on its own threads; they are
// handed to the GUI thread, where an open counts as settled once the input
// has made its start-paused pause (or has failed). A play asked for before
// then is kept and given once the open has settled, so it cannot be lost to
// the pause that is still to come.

#include "playback/interpolated_clock.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <optional>

struct libvlc_event_t;
struct libvlc_instance_t;
struct libvlc_media_player_t;

namespace tavrinel {

class AudioPlayer : public QObject
{
    Q_OBJECT

public:
    AudioPlayer();
    ~AudioPlayer() override;
    AudioPlayer(const AudioPlayer &) = delete;
    AudioPlayer &operator=(const AudioPlayer &) = delete;

    void load(const QString &path);
    // No song any more: the media is let go and play does nothing.
    void unload();
    // libVLC has opened the loaded file and stands paused at its start, or
    // has given up on it.
    [[nodiscard]] bool open_settled() const { return open_state != OpenState::opening; }
    // Settles an open whose outcome libVLC already shows (its input stands
    // paused, or failed) before that event has reached this thread; emits
    // opened() then. For a caller that decides now rather than on the event.
    void settle_open_from_state();
    void play_pause();
    // Pauses a song that plays; a paused or ended one stays as it is.
    void pause();
    [[nodiscard]] bool is_playing() const;
    // Whether play was asked for last; libVLC follows a moment later.
    [[nodiscard]] bool is_play_requested() const { return wants_playing; }
    // Whether the song has played to its end (a play starts it again, a
    // seek opens it again at the new place).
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

signals:
    // The loaded file has opened (playable: libVLC knows its length) or
    // libVLC could not open it (playable false); again after each new open
    // of the same file (a play after the end or after a failure).
    void opened(bool playable);

private:
    enum class Start { paused, playing };
    enum class OpenState { none, opening, open, failed };
    void set_media_from_path(const QString &path, Start start);
    // Starts libVLC's input and waits for the event that says it settled.
    void start_opening(Start start);
    // A seek asked for while the input opened, made once it stands paused.
    void apply_pending_seek();
    // Lets a standing input play on; the clock learns how long it takes.
    void resume();
    void settle(bool playable);
    // On libVLC's thread: passes the event on to the GUI thread.
    static void on_vlc_event(const libvlc_event_t *event, void *engine);
    void handle_vlc_event(int type, int generation);
    [[nodiscard]] static double monotonic_seconds();

    libvlc_instance_t *instance = nullptr;
    libvlc_media_player_t *player = nullptr;
    double playback_late = 1.0;
    bool wants_playing = false;
    std::optional<QString> audio_path;
    InterpolatedClock clock;
    OpenState open_state = OpenState::none;
    std::optional<qint64> pending_seek_ms;
    // The event that ends an open: the start-paused pause, or the start of play.
    int settling_event = 0;
    // Counts the media set on the player; an event of an earlier one is dropped.
    std::atomic<int> media_generation = 0;
};

} // namespace tavrinel

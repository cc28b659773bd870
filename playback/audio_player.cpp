#include "playback/audio_player.h"

#include <vlc/vlc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <utility>

namespace tavrinel {

namespace {

// libVLC's own MP3 demuxer seeks by average bitrate and lands seconds away
// from the target on VBR files; avformat seeks by the real frame positions.
constexpr const char *MEDIA_DEMUX_OPTION = ":demux=avformat";
// The input pauses itself before it plays a sample, so opening never plays a
// moment of the song. libVLC may still show "playing" briefly while it opens.
constexpr const char *MEDIA_START_PAUSED_OPTION = ":start-paused";

constexpr libvlc_event_e WATCHED_EVENTS[] = {
    libvlc_MediaPlayerPlaying, libvlc_MediaPlayerPaused, libvlc_MediaPlayerEncounteredError,
    libvlc_MediaPlayerEndReached, libvlc_MediaPlayerStopped,
};

// libVLC unloads its plugins when its last instance is released. Its TagLib
// plugin leaves its file type resolvers registered in TagLib, which this
// program links too (the lyrics in the song's tags): once the plugin is gone
// they point into unmapped memory, and the next song libVLC opens, or the
// next tag read, crashes. The first instance is kept for the life of the
// process (in a global, so that leak checks see it held), which keeps the
// plugins loaded.
libvlc_instance_t *instance_kept_for_plugins = nullptr;

void keep_plugins_loaded(libvlc_instance_t *instance)
{
    if (instance_kept_for_plugins)
        return;
    libvlc_retain(instance);
    instance_kept_for_plugins = instance;
}

} // namespace

AudioPlayer::AudioPlayer()
{
    const char *const args[] = {"--quiet"};
    instance = libvlc_new(1, args);
    if (!instance)
        throw std::runtime_error("libVLC could not be initialised");
    keep_plugins_loaded(instance);
    player = libvlc_media_player_new(instance);
    if (!player) {
        libvlc_release(instance);
        instance = nullptr;
        throw std::runtime_error("libVLC could not create a media player");
    }
    libvlc_event_manager_t *events = libvlc_media_player_event_manager(player);
    for (const libvlc_event_e type : WATCHED_EVENTS)
        libvlc_event_attach(events, type, &AudioPlayer::on_vlc_event, this);
}

AudioPlayer::~AudioPlayer()
{
    if (player) {
        // libVLC calls back under the event manager's lock, so once detached
        // no callback can still be running into this object.
        libvlc_event_manager_t *events = libvlc_media_player_event_manager(player);
        for (const libvlc_event_e type : WATCHED_EVENTS)
            libvlc_event_detach(events, type, &AudioPlayer::on_vlc_event, this);
        libvlc_media_player_stop(player);
        libvlc_media_player_release(player);
    }
    if (instance)
        libvlc_release(instance);
}

void AudioPlayer::set_media_from_path(const QString &path, Start start)
{
    // libVLC takes UTF-8 paths on every platform.
    libvlc_media_t *media = libvlc_media_new_path(instance, path.toUtf8().constData());
    if (media) {
        libvlc_media_add_option(media, MEDIA_DEMUX_OPTION);
        if (start == Start::paused)
            libvlc_media_add_option(media, MEDIA_START_PAUSED_OPTION);
    }
    // A null media detaches the old one; the player keeps its own reference.
    // The old input has ended once this returns, so every event after the
    // count goes up belongs to the new media.
    libvlc_media_player_set_media(player, media);
    if (media)
        libvlc_media_release(media);
    ++media_generation;
}

void AudioPlayer::start_opening(Start start)
{
    open_state = OpenState::opening;
    settling_event = start == Start::paused ? libvlc_MediaPlayerPaused : libvlc_MediaPlayerPlaying;
    libvlc_media_player_play(player);
}

void AudioPlayer::load(const QString &path)
{
    audio_path = path;
    wants_playing = false;
    clock.reset();
    set_media_from_path(path, Start::paused);
    start_opening(Start::paused);
}

void AudioPlayer::unload()
{
    audio_path.reset();
    wants_playing = false;
    clock.reset();
    libvlc_media_player_stop(player);
    libvlc_media_player_set_media(player, nullptr);
    ++media_generation;
    open_state = OpenState::none;
}

void AudioPlayer::play_pause()
{
    if (!audio_path)
        return;
    // A song that has played to its end starts again from the beginning.
    if (libvlc_media_player_get_state(player) == libvlc_Ended) {
        libvlc_media_player_stop(player);
        set_media_from_path(*audio_path, Start::playing);
        wants_playing = true;
        start_opening(Start::playing);
        clock.seek(0, monotonic_seconds());
        libvlc_media_player_set_time(player, 0);
        return;
    }
    clock.reset();
    settle_open_from_state();
    // An input still opening has its start-paused pause to come, which would
    // swallow a play given now: the request waits for the open to settle.
    if (open_state == OpenState::opening) {
        wants_playing = !wants_playing;
        return;
    }
    // Without an input (stopped, failed) play opens the media again, paused,
    // and the request is given once it has.
    const libvlc_state_t state = libvlc_media_player_get_state(player);
    const bool has_input = state == libvlc_Playing || state == libvlc_Paused;
    if (wants_playing)
        libvlc_media_player_set_pause(player, 1);
    else if (has_input)
        resume();
    else
        start_opening(Start::paused);
    wants_playing = !wants_playing;
}

void AudioPlayer::resume()
{
    clock.play(libvlc_media_player_get_time(player), monotonic_seconds());
    libvlc_media_player_set_pause(player, 0);
}

void AudioPlayer::on_vlc_event(const libvlc_event_t *event, void *engine)
{
    auto *self = static_cast<AudioPlayer *>(engine);
    const int type = event->type;
    const int generation = self->media_generation.load();
    // Queued to the GUI thread; dropped there if this object is gone by then.
    QMetaObject::invokeMethod(
        self, [self, type, generation] { self->handle_vlc_event(type, generation); }, Qt::QueuedConnection);
}

void AudioPlayer::handle_vlc_event(int type, int generation)
{
    if (generation != media_generation.load())
        return;
    if (type == libvlc_MediaPlayerEncounteredError) {
        wants_playing = false;
        if (open_state == OpenState::opening)
            settle(false);
        return;
    }
    if (open_state != OpenState::opening) {
        // Played to the end: nothing plays now, so nothing asks for a pause.
        if (type == libvlc_MediaPlayerEndReached)
            wants_playing = false;
        return;
    }
    if (type == settling_event) {
        apply_pending_seek();
        if (wants_playing && type == libvlc_MediaPlayerPaused)
            resume();
        settle(libvlc_media_player_get_length(player) > 0);
    } else if (type == libvlc_MediaPlayerEndReached || type == libvlc_MediaPlayerStopped) {
        wants_playing = false;
        settle(false);
    }
}

void AudioPlayer::settle_open_from_state()
{
    if (open_state != OpenState::opening)
        return;
    // Paused comes only with the start-paused pause (the input shows
    // "playing" for a moment before it), so it means the pause has landed.
    const libvlc_state_t state = libvlc_media_player_get_state(player);
    if (state == libvlc_Paused && settling_event == libvlc_MediaPlayerPaused) {
        apply_pending_seek();
        settle(libvlc_media_player_get_length(player) > 0);
    }
    else if (state == libvlc_Error) {
        wants_playing = false;
        settle(false);
    }
}

void AudioPlayer::apply_pending_seek()
{
    if (const std::optional<qint64> target = std::exchange(pending_seek_ms, std::nullopt))
        libvlc_media_player_set_time(player, static_cast<libvlc_time_t>(*target));
}

void AudioPlayer::settle(bool playable)
{
    pending_seek_ms.reset();
    open_state = playable ? OpenState::open : OpenState::failed;
    emit opened(playable);
}

bool AudioPlayer::is_playing() const
{
    return libvlc_media_player_is_playing(player) != 0;
}

bool AudioPlayer::has_ended() const
{
    return libvlc_media_player_get_state(player) == libvlc_Ended;
}

qint64 AudioPlayer::get_time_ms()
{
    // libVLC's last report at the end lies up to a second before it (the
    // input stops reporting once it has read the file, while the output
    // still holds the song's last second): the song stands at its end.
    if (has_ended() && get_duration_ms() > 0)
        return get_duration_ms();
    const qint64 reported = libvlc_media_player_get_time(player);
    return clock.read(reported, monotonic_seconds(), playback_late,
                      [this] { return libvlc_media_player_is_playing(player) != 0; });
}

qint64 AudioPlayer::get_time_ms_before(qint64 age_ms)
{
    const qint64 now_ms = get_time_ms();
    if (age_ms <= 0 || now_ms < 0 || !is_playing())
        return now_ms;
    return clock.position_before(now_ms, static_cast<double>(age_ms) / 1000.0, monotonic_seconds(), playback_late);
}

void AudioPlayer::pause()
{
    if (wants_playing && !has_ended())
        play_pause();
}

void AudioPlayer::set_time_ms(qint64 ms)
{
    // An ended input takes no seek: the song opens again, paused, and goes
    // there once it stands; a play asked for meanwhile starts from there.
    if (audio_path && has_ended()) {
        wants_playing = false;
        set_media_from_path(*audio_path, Start::paused);
        start_opening(Start::paused);
    }
    clock.seek(ms, monotonic_seconds());
    settle_open_from_state();
    // An input still opening may drop the seek: it is made again once the
    // input stands paused.
    if (open_state == OpenState::opening)
        pending_seek_ms = ms;
    libvlc_media_player_set_time(player, static_cast<libvlc_time_t>(ms));
}

qint64 AudioPlayer::get_duration_ms() const
{
    return libvlc_media_player_get_length(player);
}

void AudioPlayer::set_rate(double rate)
{
    if (libvlc_media_player_set_rate(player, static_cast<float>(rate)) == 0) {
        playback_late = rate;
        return;
    }
    std::fputs("再生速度の変更に失敗しました\n", stdout);
    std::fflush(stdout);
}

double AudioPlayer::monotonic_seconds()
{
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    // 0 marks an unanchored clock, so a reading of exactly 0 must not anchor it.
    return s > 0.0 ? s : 1e-9;
}

void AudioPlayer::set_volume(int percent)
{
    libvlc_audio_set_volume(player, std::clamp(percent, 0, 100));
}

} // namespace tavrinel

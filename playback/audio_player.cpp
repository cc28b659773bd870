#include "playback/audio_player.h"

#include <vlc/vlc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <stdexcept>

namespace tavrinel {

namespace {

// libVLC's own MP3 demuxer seeks by average bitrate and lands seconds away
// from the target on VBR files; avformat seeks by the real frame positions.
constexpr const char *MEDIA_DEMUX_OPTION = ":demux=avformat";
// The input pauses itself before it plays a sample, so opening never plays a
// moment of the song. libVLC may still show "playing" briefly while it opens.
constexpr const char *MEDIA_START_PAUSED_OPTION = ":start-paused";

} // namespace

AudioPlayer::AudioPlayer()
{
    const char *const args[] = {"--quiet"};
    instance = libvlc_new(1, args);
    if (!instance)
        throw std::runtime_error("libVLC could not be initialised");
    player = libvlc_media_player_new(instance);
    if (!player) {
        libvlc_release(instance);
        instance = nullptr;
        throw std::runtime_error("libVLC could not create a media player");
    }
}

AudioPlayer::~AudioPlayer()
{
    if (player) {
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
    libvlc_media_player_set_media(player, media);
    if (media)
        libvlc_media_release(media);
}

void AudioPlayer::load(const QString &path)
{
    audio_path = path;
    set_media_from_path(path, Start::paused);
    libvlc_media_player_play(player);
    wants_playing = false;
    clock.reset();
}

void AudioPlayer::play_pause()
{
    // A song that has played to its end starts again from the beginning.
    if (libvlc_media_player_get_state(player) == libvlc_Ended) {
        libvlc_media_player_stop(player);
        if (audio_path) {
            set_media_from_path(*audio_path, Start::playing);
            libvlc_media_player_play(player);
            wants_playing = true;
            set_time_ms(0);
        }
        return;
    }
    clock.reset();
    // libVLC's play resumes only an input that has already paused: one still
    // opening, whose start-paused pause is yet to come, is told to play
    // explicitly, which it does after that pause. Without an input (stopped,
    // failed) play opens the media again.
    const libvlc_state_t state = libvlc_media_player_get_state(player);
    const bool has_input = state == libvlc_Opening || state == libvlc_Buffering || state == libvlc_Playing
        || state == libvlc_Paused;
    if (wants_playing)
        libvlc_media_player_set_pause(player, 1);
    else if (has_input)
        libvlc_media_player_set_pause(player, 0);
    else
        libvlc_media_player_play(player);
    wants_playing = !wants_playing;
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

void AudioPlayer::set_time_ms(qint64 ms)
{
    clock.seek(ms, monotonic_seconds());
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

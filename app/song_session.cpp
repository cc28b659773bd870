/*
 * Carries one song at a time from a file path to a playing, drawn song. open() either goes
 * straight to open_now() or first lets a silent second player, then a trial render, vouch for the
 * file. open_now() starts the player and a background worker, whose answers land in m_plays and
 * m_decodes for judge() to combine in whichever order they come. Worker reports count only while
 * their sender is still m_render or m_trial_render; cancelled workers wait in m_retired_renders
 * until their threads end.
 */
#include "app/song_session.h"

#include "lyrics/lyrics_document.h"
#include "waveform/audio_probe.h"
#include "waveform/peak_data.h"
#include "waveform/spectrogram.h"
#include "waveform/waveform_render.h"
#include "waveform/waveform_worker.h"

#include <QFileInfo>
#include <QImageReader>

#include <algorithm>
#include <utility>

namespace tavrinel {

namespace {

// Why a file is no song, in the user's words.
QString unreadable_song_reason(const QString &path)
{
    // The order of the tests matters: a missing file is also unreadable and has size 0, so asking
    // in another order would name the wrong cause. The last reason is what remains when the tests
    // find nothing.
    const QFileInfo file(path);
    if (!file.exists())
        return SongSession::tr("ファイルが存在しません");
    if (file.isDir())
        return SongSession::tr("フォルダーです");
    if (!file.isReadable())
        return SongSession::tr("読み取りが許可されていません");
    if (file.size() == 0)
        return SongSession::tr("空のファイルです");
    return SongSession::tr("音声として読み取れない形式です");
}

} // namespace

SongSession::SongSession(QObject *parent)
    : QObject(parent)
    , m_player(std::make_unique<AudioPlayer>())
{
    m_hold_timer.setSingleShot(true);
    connect(&m_hold_timer, &QTimer::timeout, this, &SongSession::release_hold);
    connect(m_player.get(), &AudioPlayer::opened, this, [this](bool playable) {
        m_plays = playable;
        judge();
    });
}

SongSession::~SongSession()
{
    end_trial();
    m_retired_renders.append(m_render);
    for (const QPointer<WaveformWorker> &render : std::as_const(m_retired_renders)) {
        if (!render)
            continue;
        // All renders are told to stop before the first wait, so they wind down side by side. The
        // disconnect stops further reports to a session being destroyed.
        render->cancel();
        disconnect(render, nullptr, this, nullptr);
    }
    // The limit is 3000 ms for each render, so two stuck ones take about 6 seconds. The delete is
    // direct because deleteLater needs an event loop, which may no longer run here.
    for (const QPointer<WaveformWorker> &render : std::as_const(m_retired_renders)) {
        // A render blocked beyond reach is left to the end of the process
        // rather than destroyed while it runs.
        if (render && render->wait(3000))
            delete render.data();
    }
}

void SongSession::open(const QString &path, const PictureStyle &style)
{
    end_trial();
    if (m_path && !in_process_decoder_reads_start(path)) {
        start_trial(path, style);
        return;
    }
    open_now(path, style);
}

void SongSession::start_trial(const QString &path, const PictureStyle &style)
{
    m_trial_path = path;
    m_trial_style = style;
    if (!m_trial_player) {
        m_trial_player = std::make_unique<AudioPlayer>();
        m_trial_player->set_volume(0);
        connect(m_trial_player.get(), &AudioPlayer::opened, this, &SongSession::on_trial_opened);
    }
    m_trial_player->load(path);
}

void SongSession::on_trial_opened(bool playable)
{
    // An answer counts only while the trial waits for libVLC: without a path the trial is over,
    // and with a render the decision has passed to that render.
    if (!m_trial_path || m_trial_render)
        return;
    m_trial_player->unload();
    if (playable) {
        const QString path = *std::exchange(m_trial_path, std::nullopt);
        open_now(path, m_trial_style);
        return;
    }
    // libVLC cannot play it; the song may still be one the render reads.
    PictureStyle style = m_trial_style;
    // A file of its own keeps the trial from writing over a picture at style.path: wave.png
    // becomes wave.png.trial.png.
    style.path += QStringLiteral(".trial.png");
    auto *render = new WaveformWorker(*m_trial_path, style.path, style.width, style.height, style.wave_color,
                                      style.background_color);
    m_trial_render = render;
    connect(render, &WaveformWorker::finished, this, [this, render] {
        if (render != m_trial_render)
            return;
        // Copied first, as end_trial() clears m_trial_path; m_trial_style survives it and still
        // serves open_now().
        const QString path = *m_trial_path;
        end_trial();
        open_now(path, m_trial_style);
    });
    connect(render, &WaveformWorker::error, this, [this, render](const QString &message) {
        if (render != m_trial_render)
            return;
        const QString path = *m_trial_path;
        end_trial();
        emit refused(QFileInfo(path).fileName(), unreadable_song_reason(path), message);
    });
    connect(render, &QThread::finished, render, &QObject::deleteLater);
    render->start();
}

void SongSession::end_trial()
{
    // The path goes before unload(), so an answer the player might give while unloading is ignored
    // by on_trial_opened().
    m_trial_path.reset();
    if (m_trial_player)
        m_trial_player->unload();
    if (m_trial_render) {
        m_trial_render->cancel();
        m_retired_renders.removeIf([](const QPointer<WaveformWorker> &old) { return old.isNull(); });
        m_retired_renders.append(m_trial_render);
        m_trial_render.clear();
    }
}

void SongSession::open_now(const QString &path, const PictureStyle &style)
{
    // What was known of the old song is cleared before load(), so an answer from the new load is
    // not wiped afterwards.
    m_picture.reset();
    clear_song_views();
    m_decodes.reset();
    m_plays.reset();
    m_render_error.clear();
    m_player->load(path);
    m_path = path;
    emit song_opened();
    start_render(style);
}

void SongSession::redraw(const PictureStyle &style)
{
    if (!m_path)
        return;
    // A picture drawn in two colours of its own is drawn again from itself,
    // without a decode; else the song is rendered afresh.
    const std::optional<QColor> old_wave = colour_of_text(m_style.wave_color);
    const std::optional<QColor> old_background = colour_of_text(m_style.background_color);
    // An empty m_decodes does not equal true, so a song no render has read yet is rendered afresh.
    // So is a change of size, say from 800 to 900 wide.
    const bool recolourable = m_picture && m_decodes == true && old_wave && old_background
        && can_recolour(*old_wave, *old_background) && m_style.width == style.width && m_style.height == style.height;
    if (!recolourable) {
        start_render(style);
        return;
    }
    start_worker(new WaveformWorker(WaveformWorker::Recolour{m_picture->toImage(), m_style.wave_color,
                                                             m_style.background_color},
                                    style.path, style.wave_color, style.background_color),
                 style);
}

void SongSession::start_render(const PictureStyle &style)
{
    start_worker(new WaveformWorker(*m_path, style.path, style.width, style.height, style.wave_color,
                                    style.background_color),
                 style);
}

void SongSession::start_worker(WaveformWorker *render, const PictureStyle &style)
{
    emit render_started();
    m_style = style;
    // A superseded render is told to stop; whatever it still reports is ignored.
    retire_render();
    m_render = render;
    connect(render, &WaveformWorker::song_ready, this, [this, render](const RenderedSong &song) {
        if (render == m_render)
            set_voice(song.spectrogram, song.voice_onsets);
    });
    connect(render, &WaveformWorker::song_progress, this, [this, render](const PartialSong &part) {
        if (render == m_render)
            emit render_progress(part);
    });
    connect(render, &WaveformWorker::peaks_ready, this, [this, render](std::shared_ptr<const PeakData> peaks) {
        if (render == m_render)
            set_peaks(std::move(peaks));
    });
    connect(render, &WaveformWorker::finished, this, [this, render](const QString &png_path) {
        if (render == m_render)
            (void)take_picture(png_path);
    });
    connect(render, &WaveformWorker::error, this, [this, render](const QString &message) {
        if (render == m_render)
            on_render_error(message);
    });
    // The thread object goes only once its thread has ended.
    connect(render, &QThread::finished, render, &QObject::deleteLater);
    render->start();
}

bool SongSession::take_picture(const QString &png_path)
{
    // Through QImage: QPixmap's cache knows a file only by name, size and
    // modification second, and could hand back the picture just replaced.
    QImageReader reader(png_path);
    const QImage image = reader.read();
    // The render read the song either way; only the picture failed.
    m_decodes = true;
    // On failure m_picture keeps what it had, which after a redraw is the earlier picture; the
    // peaks and voice are gone.
    if (image.isNull()) {
        clear_song_views();
        emit render_failed(tr("波形画像を読み込めません: %1\n%2").arg(png_path, reader.errorString()));
        return false;
    }
    m_picture = QPixmap::fromImage(image);
    emit picture_ready();
    return true;
}

void SongSession::on_render_error(const QString &message)
{
    clear_song_views();
    if (m_decodes) {
        // A redraw of a song that was read before (new colours).
        emit render_failed(message);
        return;
    }
    // Both are set before the player is asked, since its opened signal runs judge(), which reads
    // them. If that already closes the song, the judge() below finds no path and returns.
    m_decodes = false;
    m_render_error = message;
    // Whether libVLC plays the song decides what to say; it may know already.
    m_player->settle_open_from_state();
    judge();
}

// Acts only once both answers are in. With m_decodes false and m_plays empty, neither branch is
// taken and the error waits; false and false closes the song; false and true reports the error,
// and the exchange empties it so that a repeated opened signal does not report it twice.
void SongSession::judge()
{
    if (!m_path)
        return;
    if (m_decodes == false && m_plays == false) {
        // Copied before close(), which empties m_path and m_render_error. The signal comes last,
        // so listeners find the song already closed.
        const QString name = QFileInfo(*m_path).fileName();
        const QString reason = unreadable_song_reason(*m_path);
        const QString details = m_render_error;
        close();
        emit unreadable(name, reason, details);
        return;
    }
    // The render's error is the song's news only once libVLC plays it.
    if (m_decodes == false && m_plays == true && !m_render_error.isEmpty())
        emit render_failed(std::exchange(m_render_error, QString()));
}

void SongSession::close()
{
    retire_render();
    m_player->unload();
    m_path.reset();
    m_picture.reset();
    m_render_error.clear();
    clear_song_views();
}

void SongSession::set_peaks(std::shared_ptr<const PeakData> peaks)
{
    // Compares pointers, not contents; clearing what is already null sends no signal.
    if (peaks == m_peaks)
        return;
    m_peaks = std::move(peaks);
    emit peaks_changed();
}

int SongSession::renders_alive() const
{
    const auto retired = std::count_if(m_retired_renders.cbegin(), m_retired_renders.cend(),
                                       [](const QPointer<WaveformWorker> &render) { return !render.isNull(); });
    return static_cast<int>(retired) + (m_render.isNull() ? 0 : 1);
}

void SongSession::set_voice(std::shared_ptr<const Spectrogram> spectrogram,
                            std::shared_ptr<const std::vector<qint64>> onsets)
{
    if (spectrogram == m_spectrogram && onsets == m_voice_onsets)
        return;
    m_spectrogram = std::move(spectrogram);
    m_voice_onsets = std::move(onsets);
    emit voice_changed();
}

void SongSession::clear_song_views()
{
    set_voice(nullptr, nullptr);
    set_peaks(nullptr);
}

void SongSession::retire_render()
{
    if (!m_render)
        return;
    // cancel() only asks; the worker stays listed until its finished signal has led to its
    // deletion and the QPointer turns null. Clearing m_render makes late reports fail the
    // comparison in start_worker().
    m_render->cancel();
    m_retired_renders.removeIf([](const QPointer<WaveformWorker> &old) { return old.isNull(); });
    m_retired_renders.append(m_render);
    m_render.clear();
}

void SongSession::set_follows(bool on)
{
    m_follows = on;
}

void SongSession::hold(int row, int ms)
{
    m_held_row = row;
    // start() restarts a running timer, so a second 2000 ms hold begun 1500 ms into the first ends
    // at 3500 ms, and a timer left from a released hold cannot cut this one short.
    m_hold_timer.start(ms);
}

void SongSession::release_hold()
{
    m_held_row.reset();
}

std::optional<int> SongSession::follow_row(const LyricsDocument &document, qint64 position_ms)
{
    if (!m_held_row)
        return document.line_at(position_ms);
    const int held = *m_held_row;
    const std::optional<qint64> next = document.line_time(held + 1);
    if (next && position_ms >= *next)
        release_hold();
    return held;
}

bool SongSession::selection_is_followed() const
{
    return m_follows && m_player->is_play_requested() && !holding();
}

} // namespace tavrinel

#pragma once

// Everything that belongs to the open song, apart from the window that shows
// it: the song's path, the playback engine, the render that draws its picture
// and makes its peaks, what is known of whether it can be drawn and played,
// the follow with the row held against it (manual mode), and whether stamps
// go by words. The window shows what the session says; the rules of opening,
// of giving up on a song that is no song, and of the hold live here.

#include "playback/audio_player.h"
#include "waveform/waveform_render.h"

#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <memory>
#include <optional>
#include <vector>

namespace tavrinel {

class LyricsDocument;
class PeakData;
class Spectrogram;
class WaveformWorker;

// How the song's picture is drawn.
struct PictureStyle {
    QString path; // where the picture is written
    int width = 0;
    int height = 0;
    QString wave_color;
    QString background_color;
};

class SongSession : public QObject
{
    Q_OBJECT

public:
    // The hold of a row after a stamp or a move lasts this long.
    static constexpr int HOLD_MS = 2000;

    explicit SongSession(QObject *parent = nullptr);
    // Stops every render still running and waits for it.
    ~SongSession() override;

    [[nodiscard]] AudioPlayer &player() { return *m_player; }
    [[nodiscard]] const AudioPlayer &player() const { return *m_player; }

    // ---- the song
    [[nodiscard]] const std::optional<QString> &path() const { return m_path; }
    [[nodiscard]] bool is_open() const { return m_path.has_value(); }
    // Loads path paused at its start and draws it in the background; the
    // old song's picture and peaks go at once. While a song is open, a file
    // the in-process decoders cannot read is tried first (libVLC opens it,
    // or the render reads it) and replaces the song only once it has shown
    // to be a song; one that is none leaves the song as it was (refused()).
    void open(const QString &path, const PictureStyle &style);
    // A file being tried before it replaces the open song.
    [[nodiscard]] const std::optional<QString> &trial_path() const { return m_trial_path; }
    // Draws the open song again (new colours), off the GUI thread; the old
    // picture stays until the new one is there.
    void redraw(const PictureStyle &style);
    [[nodiscard]] const std::optional<QPixmap> &picture() const { return m_picture; }
    // The song's peaks from its render; null without a song, while it
    // renders and after a failed render.
    [[nodiscard]] std::shared_ptr<const PeakData> peaks() const { return m_peaks; }
    // The song's spectrogram and where its voice begins (ms, in time order),
    // from the same render as the peaks; null as the peaks are.
    [[nodiscard]] std::shared_ptr<const Spectrogram> spectrogram() const { return m_spectrogram; }
    [[nodiscard]] std::shared_ptr<const std::vector<qint64>> voice_onsets() const { return m_voice_onsets; }
    [[nodiscard]] QPointer<WaveformWorker> current_render() const { return m_render; }
    // Renders not yet ended and deleted, superseded ones included.
    [[nodiscard]] int renders_alive() const;
    // A finished render's picture file, as the worker reports it: false when
    // it holds no picture (reported as a render error).
    bool take_picture(const QString &png_path);

    // ---- the follow and the hold (manual mode)
    [[nodiscard]] bool follows() const { return m_follows; }
    void set_follows(bool on);
    // Keeps row selected against the follow for ms, or until the song
    // reaches the line after it.
    void hold(int row, int ms = HOLD_MS);
    // The hold ends (a seek, the timer); the timer runs on and changes
    // nothing when it ends.
    void release_hold();
    [[nodiscard]] bool holding() const { return m_held_row.has_value(); }
    [[nodiscard]] std::optional<int> held_row() const { return m_held_row; }
    [[nodiscard]] const QTimer &hold_timer() const { return m_hold_timer; }
    // The row the follow selects at position_ms: the held row until the
    // line after it begins (which ends the hold), else the line being sung.
    [[nodiscard]] std::optional<int> follow_row(const LyricsDocument &document, qint64 position_ms);
    // The song plays, the follow is on and no row is held: the selection is
    // the follow's.
    [[nodiscard]] bool selection_is_followed() const;

signals:
    void render_started();
    // picture() holds the new picture.
    void picture_ready();
    // peaks() was set or cleared.
    void peaks_changed();
    // spectrogram() and voice_onsets() were set or cleared; comes before the
    // peaks of the same render.
    void voice_changed();
    // What the current render has ready while it reads the song, for the
    // views to fill in; the session keeps none of it.
    void render_progress(const tavrinel::PartialSong &part);
    // The render failed for a song that plays (or a redraw failed).
    void render_failed(const QString &message);
    // The song can be neither drawn nor played: it is closed; reason in words,
    // details what the decoder said.
    void unreadable(const QString &name, const QString &reason, const QString &details);
    // path() is the song just opened.
    void song_opened();
    // A file tried while a song was open is no song: the open song stays.
    void refused(const QString &name, const QString &reason, const QString &details);

private:
    // The song becomes path at once.
    void open_now(const QString &path, const PictureStyle &style);
    void start_trial(const QString &path, const PictureStyle &style);
    void on_trial_opened(bool playable);
    // The trial is over; its render, if any, is told to stop.
    void end_trial();
    void start_render(const PictureStyle &style);
    void start_worker(WaveformWorker *render, const PictureStyle &style);
    void on_render_error(const QString &message);
    void set_peaks(std::shared_ptr<const PeakData> peaks);
    void set_voice(std::shared_ptr<const Spectrogram> spectrogram, std::shared_ptr<const std::vector<qint64>> onsets);
    // No peaks, no spectrogram, no onsets.
    void clear_song_views();
    // A song that can be neither drawn nor played is closed.
    void judge();
    void close();
    // Tells the current render to stop and keeps it until its thread ends.
    void retire_render();

    std::unique_ptr<AudioPlayer> m_player;
    std::optional<QString> m_path;
    std::optional<QPixmap> m_picture;
    // How the picture being drawn, or shown, was drawn.
    PictureStyle m_style;
    std::shared_ptr<const PeakData> m_peaks;
    std::shared_ptr<const Spectrogram> m_spectrogram;
    std::shared_ptr<const std::vector<qint64>> m_voice_onsets;
    QPointer<WaveformWorker> m_render;
    // Superseded renders still running; stopped and waited for at the end.
    QList<QPointer<WaveformWorker>> m_retired_renders;
    // What is known of the song: whether its render read it and whether
    // libVLC opened it; the render's error waits for libVLC's answer.
    std::optional<bool> m_decodes;
    std::optional<bool> m_plays;
    QString m_render_error;

    // The file being tried, its libVLC player and, once libVLC refused it,
    // the render that decides.
    std::optional<QString> m_trial_path;
    PictureStyle m_trial_style;
    std::unique_ptr<AudioPlayer> m_trial_player;
    QPointer<WaveformWorker> m_trial_render;

    bool m_follows = true;
    std::optional<int> m_held_row;
    QTimer m_hold_timer;
};

} // namespace tavrinel

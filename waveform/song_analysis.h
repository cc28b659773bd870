#pragma once

// What a render makes of a song while it is decoded, never holding the
// song's samples: each block's mono mix goes to the peaks, the spectrogram
// and the picture's line, and a stereo block's first two channels to the
// voice heard from the middle (which the finished spectrogram carries), on
// a thread of their own, so the decode seldom waits for them. What is ready so far is reported now and then, for views
// that fill in as the song is read. The voice onsets are left to the caller,
// to be found in the finished spectrogram.

#include "waveform/decoded_audio.h"
#include "waveform/waveform_render.h"

#include <QColor>
#include <QtGlobal>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>
#include <vector>

namespace tavrinel {

class SongAnalysis : public AudioBlockSink
{
public:
    // width_px: the picture's width, which the line's picks depend on.
    // With first_sample, the blocks are the song's from there on (the second
    // half of a song decoded in two halves at once).
    explicit SongAnalysis(int width_px, qint64 first_sample = 0);
    ~SongAnalysis() override;
    SongAnalysis(const SongAnalysis &) = delete;
    SongAnalysis &operator=(const SongAnalysis &) = delete;

    // Called on the analysis thread with what is ready, first after the
    // first block, then about every `interval` (more seldom for a long
    // song, so that taking the parts stays a small share of the work), and
    // never after finish() returns; never for a short song.
    void on_progress(std::function<void(const PartialSong &)> report,
                     std::chrono::milliseconds interval = std::chrono::milliseconds(100));
    // The reports carry the whole-song picture so far, drawn so.
    void draw_progress(int height_px, const QColor &wave_color, const QColor &bg_color);

    void start(int rate, int channels, qint64 expected_frames) override;
    void add(const float *interleaved, std::size_t frames) override;
    void add_owned(std::vector<float> &interleaved, std::size_t frames) override;

    struct Result {
        RenderedSong song; // all but the voice onsets
        // The picks the picture is drawn from, and the song's length.
        std::vector<LinePoint> line;
        qint64 samples = 0;
        int rate = 0;
    };
    // What an analysis of the rest of the same song, which started where
    // this one is now, was given; once both decodes have ended.
    void append(SongAnalysis &later);

    // Once the decode has ended: the rest of the frames.
    // Throws RenderCancelled once stop is requested.
    [[nodiscard]] Result finish(const std::stop_token &stop);

    // Songs shorter than this (in frames, as their decoder expects them)
    // get no reports: they are read whole in a few blocks.
    static constexpr qint64 SHORT_SONG_FRAMES = qint64(8) << 16;

    // The blocks the analysis thread may hold before add() waits.
    static constexpr std::size_t QUEUE_BLOCKS = 4;

private:
    struct Builders;
    void analyse();
    void wait_idle(std::unique_lock<std::mutex> &lock);
    void report_progress();
    [[nodiscard]] std::vector<float> take_spare();
    void hand_over(std::vector<float> block);

    const int width;
    const qint64 lane_start;
    int channels = 1;
    // The analysis thread's mono mix of the block at hand.
    std::vector<std::vector<float>> mixed{1};

    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::vector<float>> queue;
    std::vector<std::vector<float>> spare;
    bool busy = false;
    bool closing = false;
    std::exception_ptr failure;
    // Touched by the analysis thread only while it holds no block of the
    // queue's, and by start() and finish() only while it is idle.
    std::unique_ptr<Builders> builders;

    std::function<void(const PartialSong &)> progress;
    bool progress_pictures = false;
    int picture_height = 0;
    QColor picture_wave;
    QColor picture_background;
    std::chrono::milliseconds progress_interval{100};
    std::chrono::steady_clock::time_point last_report{};
    std::chrono::steady_clock::duration report_cost{};

    std::thread worker;
};

} // namespace tavrinel

#pragma once

// A song's spectrogram kept small enough to draw any stretch of it live and
// to look for the voice in: short-time spectra of 2048 samples (at 44.1 and
// 48 kHz; about as long in time at other rates) every 10 ms or so, on a
// logarithmic frequency axis from 60 Hz to 8 kHz, each band's level in dB
// stored in one byte. It takes under 5 % of the memory of the song's float
// samples, and is made from the same samples as the peaks. From 44.1 kHz up
// the song is first filtered to half its rate (the axis ends well below a
// quarter of the rate), and each window's 2048 samples become a transform of
// 1024 points with the same bins: half the work for the same levels.

#include <QtGlobal>

#include <cstddef>
#include <memory>
#include <span>
#include <stop_token>
#include <vector>

namespace tavrinel {

class CentreVoice;

class Spectrogram
{
public:
    // The window at 44.1 and 48 kHz; lower rates take the power of two that
    // keeps it 32 to 64 ms long, so that the voice's onsets read alike.
    static constexpr int FFT_SIZE = 2048;
    static constexpr double LOW_HZ = 60.0;
    static constexpr double HIGH_HZ = 8'000.0;
    // Bands over LOW_HZ..HIGH_HZ; those that start above half the sample
    // rate are not kept.
    static constexpr int BANDS = 64;
    // Level 0 stands for FLOOR_DB and below, 255 for 0 dB: a sine of
    // amplitude 1 that fills a band alone.
    static constexpr double FLOOR_DB = -100.0;
    static constexpr double DB_PER_LEVEL = -FLOOR_DB / 255.0;

    Spectrogram() = default;

    // Makes the spectrogram of a song fed in order, block by block, without
    // its samples: each frame is made as soon as its samples are in, and
    // only the stretch the next frames read is kept. The levels are those
    // from_samples() gives for the whole song.
    class Builder
    {
    public:
        // expected_samples (0 when unknown) only sizes the first allocation.
        // With first_sample, the samples fed are the song's from there on,
        // and the builder makes the frames that read none before it.
        explicit Builder(int sample_rate, qint64 expected_samples = 0, qint64 first_sample = 0);
        ~Builder();
        Builder(Builder &&) noexcept;
        Builder &operator=(Builder &&) noexcept;

        void add(std::span<const float> samples);
        // The frames made so far, in order from the first.
        [[nodiscard]] qint64 frames_done() const;
        // Those frames as a spectrogram of their own (frame_count() of them),
        // sharing the builder's levels rather than copying them.
        [[nodiscard]] Spectrogram snapshot() const;
        // The frames of a builder of the same song that started where this
        // one is now, as if its samples came here (the frames across the
        // seam are made from the first samples it kept); later is spent.
        void append(Builder &&later);
        // The rest of the frames, with silence after the last sample; the
        // builder is spent then. Empty once stop is requested.
        [[nodiscard]] Spectrogram finish(const std::stop_token &stop = {});

    private:
        struct State;
        std::unique_ptr<State> state;
    };

    // Frame f is centred on sample f * hop (the signal is taken as silent
    // outside the song; at half rate, a frame that would start on an odd
    // sample starts one earlier). Samples that are not finite are taken as
    // silence.
    // Returns an empty spectrogram once stop is requested.
    [[nodiscard]] static Spectrogram from_samples(std::span<const float> samples, int sample_rate,
                                                  std::stop_token stop = {});
    // The same for samples nothing reads afterwards: their memory goes back
    // to the system as the frames pass it (they read as 0 then), so the
    // levels grow in memory the samples give up. The render's last reader
    // of a song's samples uses this.
    [[nodiscard]] static Spectrogram from_samples_released(std::span<float> samples, int sample_rate,
                                                           std::stop_token stop = {});

    [[nodiscard]] static int fft_size_for(int sample_rate);
    // 10 ms at 44.1 kHz and above (3.6 % of the samples' memory); below
    // 40 kHz at least 8 samples per kept band, so that a long song at a low
    // rate keeps its levels within 3.2 % of its samples too.
    [[nodiscard]] static int hop_for(int sample_rate);
    // The bands kept at that sample rate.
    [[nodiscard]] static int bands_for(int sample_rate);
    // The edges of band b over the whole axis: band b covers
    // [band_edge_hz(b), band_edge_hz(b + 1)).
    [[nodiscard]] static double band_edge_hz(int band);
    [[nodiscard]] static double level_to_db(quint8 level) { return FLOOR_DB + level * DB_PER_LEVEL; }

    [[nodiscard]] int sample_rate() const { return rate; }
    [[nodiscard]] int hop() const { return hop_samples; }
    [[nodiscard]] int fft_size() const { return window_size; }
    [[nodiscard]] int band_count() const { return bands; }
    [[nodiscard]] qint64 frame_count() const { return frames; }
    [[nodiscard]] qint64 sample_count() const { return samples; }
    [[nodiscard]] bool is_empty() const { return frames == 0; }
    // The time at the centre of frame f.
    [[nodiscard]] double frame_ms(double frame) const;
    // The frame whose centre is nearest to ms, within [0, frame_count() - 1].
    [[nodiscard]] qint64 frame_at(double ms) const;

    // The levels of frame f, lowest band first.
    [[nodiscard]] std::span<const quint8> frame(qint64 f) const
    {
        return {level_data.get() + f * bands, static_cast<std::size_t>(bands)};
    }
    [[nodiscard]] quint8 level(qint64 f, int band) const { return level_data[static_cast<std::size_t>(f * bands + band)]; }
    // The highest level anywhere in the song (0 for silence).
    [[nodiscard]] quint8 loudest() const { return loudest_level; }

    // The voice heard from the middle of a stereo song, one level per
    // frame; null for a mono song.
    [[nodiscard]] const CentreVoice *centre_voice() const { return centre.get(); }
    // Kept when it has a level for every frame.
    void set_centre_voice(CentreVoice voice);

    // The heap memory the levels hold.
    [[nodiscard]] std::size_t memory_bytes() const;

private:
    [[nodiscard]] static Spectrogram make(std::span<const float> samples, int sample_rate, std::stop_token stop,
                                          bool release);

    int rate = 0;
    int hop_samples = 0;
    int window_size = 0;
    int bands = 0;
    qint64 frames = 0;
    qint64 samples = 0;
    quint8 loudest_level = 0;
    // Frame-major. Allocated untouched, so that the pages are taken only as
    // the frames are written (while the samples give theirs back). Shared
    // by a builder and its snapshots, which read only the frames already
    // written while the builder writes those after them.
    std::shared_ptr<quint8[]> level_data;
    std::size_t level_bytes = 0;
    std::shared_ptr<const CentreVoice> centre;
};

} // namespace tavrinel

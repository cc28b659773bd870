#pragma once

// How loud the voice sounds from the middle of a stereo song. A lead voice
// is nearly always mixed to the centre, where the left and right channels
// carry it alike, while the instruments are spread between them; so the
// share of the mid (L + R) / 2 that the side (L - R) / 2 does not match
// hears the voice more apart from the band than the mono mix can. Per frame
// of the song's spectrogram (the same hop, frame f centred on sample
// f * hop), the power over 200 Hz to 4 kHz by which each bin of the mid
// exceeds twice that of the side, as a level in the spectrogram's dB steps;
// heard on every second frame (about 23 ms long, at half the song's rate),
// the frame between keeping the level before it. A mono song has none.

#include <QtGlobal>

#include <cstddef>
#include <memory>
#include <span>
#include <stop_token>
#include <vector>

namespace tavrinel {

class CentreVoice
{
public:
    static constexpr double LOW_HZ = 200.0;
    static constexpr double HIGH_HZ = 4'000.0;
    // A bin is the centre's by what its mid power holds beyond this many
    // times its side power: a sound panned a little off the middle still
    // counts a little, an instrument spread wide not at all.
    static constexpr float SIDE_WEIGHT = 2.0f;

    CentreVoice() = default;

    // Made from the song's first two channels fed in order, block by block,
    // keeping only the stretch the next frames read. The levels are those
    // from_channels() gives for the whole song.
    class Builder
    {
    public:
        // expected_frames (0 when unknown) only sizes the first allocation.
        // With first_sample, the blocks are the song's from there on, and
        // the builder makes the frames that read nothing before it.
        explicit Builder(int sample_rate, qint64 expected_frames = 0, qint64 first_sample = 0);
        ~Builder();
        Builder(Builder &&) noexcept;
        Builder &operator=(Builder &&) noexcept;

        // frames of interleaved samples, channels (2 or more) each.
        void add(const float *interleaved, std::size_t frames, int channels);
        // The frames of a builder of the same song that started where this
        // one is now, as if its samples came here; later is spent.
        void append(Builder &&later);
        // The rest of the frames, with silence after the last sample; the
        // builder is spent then. Empty once stop is requested.
        [[nodiscard]] CentreVoice finish(const std::stop_token &stop = {});

    private:
        friend class CentreVoice;
        struct State;
        std::unique_ptr<State> state;
    };

    // Samples that are not finite are taken as silence, as is everything
    // outside the song. Empty once stop is requested.
    [[nodiscard]] static CentreVoice from_channels(std::span<const float> left, std::span<const float> right,
                                                   int sample_rate, std::stop_token stop = {});

    // The transform's length: about 23 ms at any rate.
    [[nodiscard]] static int fft_size_for(int sample_rate);

    [[nodiscard]] qint64 frame_count() const { return static_cast<qint64>(levels.size()); }
    [[nodiscard]] bool is_empty() const { return levels.empty(); }
    // Frame f's level: 0 for FLOOR_DB and below, as the spectrogram's.
    [[nodiscard]] quint8 level(qint64 f) const { return levels[static_cast<std::size_t>(f)]; }
    [[nodiscard]] std::span<const quint8> frame_levels() const { return levels; }
    [[nodiscard]] std::size_t memory_bytes() const { return levels.capacity(); }

    // How surely a voice sounds from the middle per frame (frame_ms apart),
    // 0..1: the level over a syllable against the level the song's loudest
    // tenth of frames reach, none VOICELESS_DB under it, sure from
    // VOICED_DB under it on.
    [[nodiscard]] std::vector<float> voicing(double frame_ms) const;
    static constexpr double SMOOTH_MS = 150.0;
    static constexpr float VOICELESS_DB = 20.0f;
    static constexpr float VOICED_DB = 3.0f;

    friend bool operator==(const CentreVoice &, const CentreVoice &) = default;

private:
    std::vector<quint8> levels;
};

} // namespace tavrinel

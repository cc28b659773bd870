#pragma once

// A song's waveform kept small enough to draw any stretch of it live: the
// minimum and maximum of each block of samples at a few fixed block sizes,
// the way dedicated waveform editors keep their peak files. Values are
// 8-bit, relative to the song's absolute peak, so all levels together take
// about 1 % of the decoded samples' memory.

#include <QtGlobal>

#include <array>
#include <span>
#include <vector>

namespace tavrinel {

// Entry i covers samples [i * samples_per_peak, (i + 1) * samples_per_peak);
// lows[i] <= highs[i], both in [-127, 127], where 127 stands for the peak.
// The stored range always contains the true one (lows round down, highs up).
struct PeakLevel {
    int samples_per_peak = 0;
    std::vector<qint8> lows;
    std::vector<qint8> highs;

    [[nodiscard]] qint64 size() const { return static_cast<qint64>(lows.size()); }
};

// The lowest and highest value over a stretch, in [-1, 1] of the peak.
struct PeakRange {
    float low = 0.0f;
    float high = 0.0f;
};

class PeakData
{
public:
    static constexpr std::array<int, 5> block_sizes{64, 256, 1024, 4096, 16384};

    PeakData() = default;

    // Makes the levels of a song fed in order, block by block, without its
    // samples: the finest level's extremes are kept as floats until the
    // song's peak is known (3 % of the samples' memory), then quantised as
    // from_samples() would, to the same values.
    class Builder
    {
    public:
        explicit Builder(int sample_rate);
        void add(std::span<const float> samples);
        [[nodiscard]] qint64 sample_count() const { return samples; }
        // The levels of what came so far, quantised by its peak so far; the
        // part not yet read is absent.
        [[nodiscard]] PeakData snapshot() const;
        // The same, handing the extremes' memory back while it quantises
        // them, so that the two never stand in memory in full; the builder
        // is spent then.
        [[nodiscard]] PeakData finish();
        // The samples another builder was fed, as if they came after these;
        // these must fill whole blocks of the finest level.
        void append(Builder &&later);

    private:
        // Spends a builder that is not const.
        template<typename Self>
        [[nodiscard]] static PeakData quantised(Self &self);

        int rate;
        qint64 samples = 0;
        float absolute_peak = 0.0f;
        // The finest level's blocks, the last one perhaps still filling, in
        // pieces: they grow without copying, and join another builder's as
        // they are.
        static constexpr std::size_t PIECE_BLOCKS = 16384;
        std::vector<std::vector<PeakRange>> pieces;
        std::size_t block_count = 0;
    };

    // Samples that are NaN are left out; an all-zero (or empty) signal gives
    // all-zero levels.
    [[nodiscard]] static PeakData from_samples(std::span<const float> samples, int sample_rate);

    [[nodiscard]] int sample_rate() const { return rate; }
    [[nodiscard]] qint64 sample_count() const { return samples; }
    [[nodiscard]] qint64 duration_ms() const;
    // The largest absolute sample value; the levels are scaled by it.
    [[nodiscard]] float peak() const { return absolute_peak; }
    [[nodiscard]] bool is_empty() const { return samples == 0; }

    [[nodiscard]] std::span<const PeakLevel> levels() const { return level_list; }

    // The coarsest level that still has at least one entry per pixel column
    // when a column covers samples_per_pixel samples; the finest for closer zooms.
    [[nodiscard]] const PeakLevel &level_for(double samples_per_pixel) const;

    // The extremes of samples [first_sample, end_sample) read from level,
    // widened to whole entries; an empty or out-of-song stretch gives {0, 0}.
    [[nodiscard]] PeakRange range_of(const PeakLevel &level, qint64 first_sample, qint64 end_sample) const;

    // The heap memory the levels hold.
    [[nodiscard]] std::size_t memory_bytes() const;

private:
    int rate = 0;
    qint64 samples = 0;
    float absolute_peak = 0.0f;
    std::vector<PeakLevel> level_list;
};

} // namespace tavrinel

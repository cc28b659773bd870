#include "waveform/peak_data.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace tavrinel {

namespace {

// Min and max of one block; NaN never wins a comparison, so it is skipped.
PeakRange block_extremes(const float *data, qint64 count)
{
    float low = std::numeric_limits<float>::infinity();
    float high = -std::numeric_limits<float>::infinity();
    qint64 i = 0;
    if (count >= 8) {
        __m128 lo = _mm_set1_ps(low);
        __m128 hi = _mm_set1_ps(high);
        for (; i + 4 <= count; i += 4) {
            const __m128 v = _mm_loadu_ps(data + i);
            // minps/maxps return their second operand when the first is NaN.
            lo = _mm_min_ps(v, lo);
            hi = _mm_max_ps(v, hi);
        }
        alignas(16) float lo_v[4];
        alignas(16) float hi_v[4];
        _mm_store_ps(lo_v, lo);
        _mm_store_ps(hi_v, hi);
        for (int k = 0; k < 4; ++k) {
            low = std::min(low, lo_v[k]);
            high = std::max(high, hi_v[k]);
        }
    }
    for (; i < count; ++i) {
        const float v = data[i];
        low = v < low ? v : low;
        high = v > high ? v : high;
    }
    return {low, high};
}

qint8 quantise_down(float value, float scale)
{
    return static_cast<qint8>(std::clamp(std::floor(value * scale), -127.0f, 127.0f));
}

qint8 quantise_up(float value, float scale)
{
    return static_cast<qint8>(std::clamp(std::ceil(value * scale), -127.0f, 127.0f));
}

std::vector<PeakLevel> empty_levels()
{
    std::vector<PeakLevel> levels;
    for (const int size : PeakData::block_sizes)
        levels.push_back(PeakLevel{size, {}, {}});
    return levels;
}

} // namespace

PeakData PeakData::from_samples(std::span<const float> input, int sample_rate)
{
    PeakData data;
    data.rate = sample_rate;
    data.samples = static_cast<qint64>(input.size());
    data.level_list = empty_levels();
    if (input.empty())
        return data;

    // The finest blocks in full precision first; every coarser level is
    // made from the one below it, so the samples are read once.
    const qint64 finest = block_sizes.front();
    const qint64 finest_count = (data.samples + finest - 1) / finest;
    std::vector<PeakRange> ranges(static_cast<std::size_t>(finest_count));
    float peak = 0.0f;
    for (qint64 b = 0; b < finest_count; ++b) {
        const qint64 first = b * finest;
        PeakRange r = block_extremes(input.data() + first, std::min(finest, data.samples - first));
        if (r.low > r.high) // all NaN
            r = {0.0f, 0.0f};
        ranges[static_cast<std::size_t>(b)] = r;
        peak = std::max({peak, std::abs(r.low), std::abs(r.high)});
    }
    if (!std::isfinite(peak))
        peak = std::numeric_limits<float>::max();
    data.absolute_peak = peak;
    const float scale = peak > 0.0f ? 127.0f / peak : 0.0f;

    for (std::size_t level_index = 0; level_index < data.level_list.size(); ++level_index) {
        PeakLevel &level = data.level_list[level_index];
        if (level_index > 0) {
            const qint64 factor = level.samples_per_peak / data.level_list[level_index - 1].samples_per_peak;
            const auto count = static_cast<qint64>(ranges.size());
            std::vector<PeakRange> coarser(static_cast<std::size_t>((count + factor - 1) / factor));
            for (qint64 b = 0; b < count; ++b) {
                PeakRange &into = coarser[static_cast<std::size_t>(b / factor)];
                const PeakRange &from = ranges[static_cast<std::size_t>(b)];
                if (b % factor == 0) {
                    into = from;
                } else {
                    into.low = std::min(into.low, from.low);
                    into.high = std::max(into.high, from.high);
                }
            }
            ranges = std::move(coarser);
        }
        level.lows.resize(ranges.size());
        level.highs.resize(ranges.size());
        for (std::size_t b = 0; b < ranges.size(); ++b) {
            level.lows[b] = quantise_down(ranges[b].low, scale);
            level.highs[b] = quantise_up(ranges[b].high, scale);
        }
    }
    return data;
}

qint64 PeakData::duration_ms() const
{
    return rate > 0 ? samples * 1000 / rate : 0;
}

const PeakLevel &PeakData::level_for(double samples_per_pixel) const
{
    static const PeakLevel nothing{block_sizes.front(), {}, {}};
    if (level_list.empty())
        return nothing;
    const PeakLevel *chosen = &level_list.front();
    for (const PeakLevel &level : level_list) {
        if (level.samples_per_peak <= samples_per_pixel)
            chosen = &level;
    }
    return *chosen;
}

PeakRange PeakData::range_of(const PeakLevel &level, qint64 first_sample, qint64 end_sample) const
{
    first_sample = std::max<qint64>(first_sample, 0);
    end_sample = std::min(end_sample, samples);
    if (level.samples_per_peak <= 0 || first_sample >= end_sample || level.lows.empty())
        return {};
    const qint64 first = first_sample / level.samples_per_peak;
    const qint64 end = std::min((end_sample + level.samples_per_peak - 1) / level.samples_per_peak, level.size());
    int low = 127;
    int high = -127;
    for (qint64 i = first; i < end; ++i) {
        low = std::min<int>(low, level.lows[static_cast<std::size_t>(i)]);
        high = std::max<int>(high, level.highs[static_cast<std::size_t>(i)]);
    }
    if (low > high)
        return {};
    return {static_cast<float>(low) / 127.0f, static_cast<float>(high) / 127.0f};
}

std::size_t PeakData::memory_bytes() const
{
    std::size_t bytes = level_list.capacity() * sizeof(PeakLevel);
    for (const PeakLevel &level : level_list)
        bytes += level.lows.capacity() + level.highs.capacity();
    return bytes;
}

} // namespace tavrinel

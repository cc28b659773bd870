/*
 * Reduces samples to the minimum and maximum of each block, scaled to 8 bits by the absolute peak,
 * and reads ranges back. With all samples in memory, from_samples finds the peak first and
 * quantises straight away; Builder takes them in feeds and holds float extremes until snapshot or
 * finish quantises them. Both ways fill only the finest level from the signal and leave the others
 * to make_coarser_levels. For reading, level_for picks a level and range_of takes the extremes
 * from it.
 */
#include "waveform/peak_data.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

namespace tavrinel {

namespace {

// Min and max of one block; NaN never wins a comparison, so it is skipped.
PeakRange block_extremes(const float *data, qint64 count)
{
    // The range starts inside out, so a block of nothing but NaN comes back with low above high;
    // the quantising loops recognise it by that.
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
        // A lane that met only NaN still holds its starting infinity, which changes nothing when
        // folded in.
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

// The largest absolute value; NaN is skipped.
float absolute_peak_of(std::span<const float> samples)
{
    const auto count = static_cast<qint64>(samples.size());
    const float *data = samples.data();
    float peak = 0.0f;
    qint64 i = 0;
    if (count >= 8) {
        // The mask clears the sign bit, which gives four absolute values at once. The running
        // maximum is the second operand below, so a NaN sample leaves it as it was.
        const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
        __m128 most = _mm_setzero_ps();
        for (; i + 4 <= count; i += 4)
            most = _mm_max_ps(_mm_and_ps(_mm_loadu_ps(data + i), magnitude), most);
        alignas(16) float most_v[4];
        _mm_store_ps(most_v, most);
        for (const float v : most_v)
            peak = std::max(peak, v);
    }
    for (; i < count; ++i) {
        const float v = std::abs(data[i]);
        peak = v > peak ? v : peak;
    }
    return peak;
}

qint8 quantise_down(float value, float scale)
{
    return static_cast<qint8>(std::clamp(std::floor(value * scale), -127.0f, 127.0f));
}

// The counterpart for highs rounds towards plus infinity: the same 25.4 is stored as 26.
qint8 quantise_up(float value, float scale)
{
    return static_cast<qint8>(std::clamp(std::ceil(value * scale), -127.0f, 127.0f));
}

// Even an empty song gets one entry per block size, finest first; make_coarser_levels and
// level_for depend on that order.
std::vector<PeakLevel> empty_levels()
{
    std::vector<PeakLevel> levels;
    for (const int size : PeakData::block_sizes)
        levels.push_back(PeakLevel{size, {}, {}});
    return levels;
}

// Each coarser level made from the one below it; rounding is monotonic, so
// that gives the same values as quantising the samples.
void make_coarser_levels(std::vector<PeakLevel> &level_list)
{
    // Level 0 must be filled before the call, and the levels must be made in ascending order,
    // since each reads the one just finished.
    for (std::size_t level_index = 1; level_index < level_list.size(); ++level_index) {
        const PeakLevel &finer = level_list[level_index - 1];
        PeakLevel &level = level_list[level_index];
        const auto factor = static_cast<std::size_t>(level.samples_per_peak / finer.samples_per_peak);
        // Rounded up so that an incomplete last group gets an entry too: 9 finer entries with
        // factor 4 give 3, the last made from a single one.
        const std::size_t count = (finer.lows.size() + factor - 1) / factor;
        level.lows.resize(count);
        level.highs.resize(count);
        for (std::size_t b = 0; b < count; ++b) {
            const std::size_t from = b * factor;
            const std::size_t to = std::min(from + factor, finer.lows.size());
            level.lows[b] = *std::min_element(finer.lows.begin() + static_cast<std::ptrdiff_t>(from),
                                              finer.lows.begin() + static_cast<std::ptrdiff_t>(to));
            level.highs[b] = *std::max_element(finer.highs.begin() + static_cast<std::ptrdiff_t>(from),
                                               finer.highs.begin() + static_cast<std::ptrdiff_t>(to));
        }
    }
}

// An infinite sample makes the peak infinite, which would turn the scale into 0 and infinity times
// 0 into NaN. With the largest finite float instead, infinite samples end up clamped to 127 or
// -127.
float usable_peak(float peak)
{
    return std::isfinite(peak) ? peak : std::numeric_limits<float>::max();
}

} // namespace

PeakData::Builder::Builder(int sample_rate)
    : rate(sample_rate)
{
}

void PeakData::Builder::add(std::span<const float> input)
{
    if (input.empty())
        return;
    absolute_peak = std::max(absolute_peak, absolute_peak_of(input));
    const qint64 block = block_sizes.front();
    const auto count = static_cast<qint64>(input.size());
    qint64 at = 0;
    const qint64 filled = samples % block;
    // A remainder means the last stored block is still open. After 100 samples filled is 36, so
    // the next 28 samples complete that block before new ones are started. This keeps the result
    // independent of how the song is cut into feeds.
    if (filled != 0) {
        // The last block of the previous feed takes the first samples.
        const qint64 taken = std::min(block - filled, count);
        const PeakRange r = block_extremes(input.data(), taken);
        PeakRange &last = pieces.back().back();
        last.low = std::min(last.low, r.low);
        last.high = std::max(last.high, r.high);
        at = taken;
    }
    for (; at < count; at += block) {
        // A piece is reserved in full and never grows past that, so stored extremes are not copied
        // as the song gets longer. A full piece covers 16384 * 64 = 1048576 samples.
        if (pieces.empty() || pieces.back().size() == PIECE_BLOCKS) {
            pieces.emplace_back();
            pieces.back().reserve(PIECE_BLOCKS);
        }
        pieces.back().push_back(block_extremes(input.data() + at, std::min(block, count - at)));
        ++block_count;
    }
    samples += count;
}

void PeakData::Builder::append(Builder &&later)
{
    // The pieces are moved over whole, so a short one may end up in the middle; readers must walk
    // them in order and not compute a position from PIECE_BLOCKS. If this builder ended in a
    // partly filled block, every later block would sit at the wrong sample position. The other
    // builder loses its blocks but keeps its counts, so it must not be used again.
    for (std::vector<PeakRange> &piece : later.pieces)
        pieces.push_back(std::move(piece));
    later.pieces.clear();
    block_count += later.block_count;
    samples += later.samples;
    absolute_peak = std::max(absolute_peak, later.absolute_peak);
}

template<typename Self>
PeakData PeakData::Builder::quantised(Self &self)
{
    // The constness of Self picks the behaviour: snapshot passes a const builder, which is only
    // read, while finish passes a mutable one, which is emptied on the way.
    constexpr bool spend = !std::is_const_v<Self>;
    PeakData data;
    data.rate = self.rate;
    data.samples = self.samples;
    data.level_list = empty_levels();
    if (self.samples == 0)
        return data;
    const float peak = usable_peak(self.absolute_peak);
    data.absolute_peak = peak;
    // A silent song has peak 0; scale 0 avoids dividing by it and makes every entry 0.
    const float scale = peak > 0.0f ? 127.0f / peak : 0.0f;
    PeakLevel &finest = data.level_list.front();
    finest.lows.resize(self.block_count);
    finest.highs.resize(self.block_count);
    std::size_t b = 0;
    for (auto &piece : self.pieces) {
        for (const PeakRange &r : piece) {
            // Without this test an all-NaN block would be stored as low 127 and high -127,
            // breaking the rule that lows do not exceed highs.
            const bool all_nan = r.low > r.high;
            finest.lows[b] = all_nan ? qint8(0) : quantise_down(r.low, scale);
            finest.highs[b] = all_nan ? qint8(0) : quantise_up(r.high, scale);
            ++b;
        }
        // Swapping with an empty vector releases the piece's memory at once; clear() would keep
        // its capacity.
        if constexpr (spend)
            std::vector<PeakRange>().swap(piece);
    }
    if constexpr (spend) {
        self.pieces.clear();
        self.block_count = 0;
        self.samples = 0;
    }
    make_coarser_levels(data.level_list);
    return data;
}

PeakData PeakData::Builder::snapshot() const
{
    return quantised(*this);
}

PeakData PeakData::Builder::finish()
{
    return quantised(*this);
}

PeakData PeakData::from_samples(std::span<const float> input, int sample_rate)
{
    PeakData data;
    data.rate = sample_rate;
    data.samples = static_cast<qint64>(input.size());
    data.level_list = empty_levels();
    if (input.empty())
        return data;

    // Two reads of the samples and nothing held beside them but the levels
    // themselves: the peak first, then the finest level quantised at once.
    // Every coarser level is made from the one below it; rounding is
    // monotonic, so that gives the same values as quantising the samples.
    const float peak = usable_peak(absolute_peak_of(input));
    data.absolute_peak = peak;
    const float scale = peak > 0.0f ? 127.0f / peak : 0.0f;

    PeakLevel &finest = data.level_list.front();
    const qint64 block = finest.samples_per_peak;
    // Rounded up for a short last block: 100 samples give 2 entries, the second covering 36
    // samples, which is why the length passed to block_extremes is limited below.
    const auto finest_count = static_cast<std::size_t>((data.samples + block - 1) / block);
    finest.lows.resize(finest_count);
    finest.highs.resize(finest_count);
    for (std::size_t b = 0; b < finest_count; ++b) {
        const qint64 first = static_cast<qint64>(b) * block;
        const PeakRange r = block_extremes(input.data() + first, std::min(block, data.samples - first));
        const bool all_nan = r.low > r.high;
        finest.lows[b] = all_nan ? qint8(0) : quantise_down(r.low, scale);
        finest.highs[b] = all_nan ? qint8(0) : quantise_up(r.high, scale);
    }

    make_coarser_levels(data.level_list);
    return data;
}

// Multiplies before dividing to keep the milliseconds, then rounds down: 100000 samples at 44100
// Hz give 2267. A rate that is not positive gives 0.
qint64 PeakData::duration_ms() const
{
    return rate > 0 ? samples * 1000 / rate : 0;
}

const PeakLevel &PeakData::level_for(double samples_per_pixel) const
{
    // Static, so that the returned reference stays valid for a default-constructed PeakData, which
    // has no levels.
    static const PeakLevel nothing{block_sizes.front(), {}, {}};
    if (level_list.empty())
        return nothing;
    const PeakLevel *chosen = &level_list.front();
    // The last level that fits wins, as sizes ascend: at 1000 samples per pixel 64 and 256 fit and
    // 1024 does not, so 256 is chosen. Below 64 the finest stays.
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
    // The start rounds down and the end up: samples 100 to 300 at 64 per entry read entries 1 to
    // 4, which cover 64 to 320.
    const qint64 end = std::min((end_sample + level.samples_per_peak - 1) / level.samples_per_peak, level.size());
    int low = 127;
    int high = -127;
    for (qint64 i = first; i < end; ++i) {
        low = std::min<int>(low, level.lows[static_cast<std::size_t>(i)]);
        high = std::max<int>(high, level.highs[static_cast<std::size_t>(i)]);
    }
    // The bounds are still crossed only if no entry was read.
    if (low > high)
        return {};
    return {static_cast<float>(low) / 127.0f, static_cast<float>(high) / 127.0f};
}

std::size_t PeakData::memory_bytes() const
{
    // Counts capacity, not size, since that is what is allocated; an entry is one byte, so the
    // capacities of lows and highs are already bytes.
    std::size_t bytes = level_list.capacity() * sizeof(PeakLevel);
    for (const PeakLevel &level : level_list)
        bytes += level.lows.capacity() + level.highs.capacity();
    return bytes;
}

} // namespace tavrinel

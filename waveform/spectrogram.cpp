#include "waveform/spectrogram.h"

#include "waveform/centre_voice.h"
#include "waveform/fft_plans.h"

#include <fftw3.h>

#ifdef __linux__
#include <sys/mman.h>
#endif
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <exception>
#include <limits>
#include <cmath>
#include <memory>
#include <mutex>
#include <optional>
#include <numbers>
#include <thread>

namespace tavrinel {

namespace {

// How a band is read from the bins: the mean power of the bins whose centres
// lie in it, or, for a band narrower than a bin, the power interpolated
// between the two bins around its centre.
struct BandBins {
    int first = 0;
    int count = 0;      // bins averaged; 0: interpolated
    float fraction = 0; // the weight of bin first + 1 when interpolated
};

// The transform's bins are sample_rate / fft_size apart, last_bin the highest.
std::vector<BandBins> band_bins(int sample_rate, int fft_size, int last_bin, int bands)
{
    const double bin_hz = static_cast<double>(sample_rate) / fft_size;
    std::vector<BandBins> out(static_cast<std::size_t>(bands));
    for (int b = 0; b < bands; ++b) {
        const double low = Spectrogram::band_edge_hz(b);
        const double high = Spectrogram::band_edge_hz(b + 1);
        const int first = static_cast<int>(std::ceil(low / bin_hz));
        const int end = std::min(static_cast<int>(std::ceil(high / bin_hz)), last_bin + 1);
        BandBins &entry = out[static_cast<std::size_t>(b)];
        if (end > first) {
            entry.first = first;
            entry.count = end - first;
        } else {
            const double centre = std::sqrt(low * high) / bin_hz;
            entry.first = std::min(static_cast<int>(std::floor(centre)), last_bin - 1);
            entry.fraction = static_cast<float>(std::clamp(centre - entry.first, 0.0, 1.0));
        }
    }
    return out;
}

// The half-band filter that takes a song at 44.1 kHz and above to half its
// rate before the transform: everything the spectrogram reads lies under
// 8 kHz, below a quarter of the rate, so a transform of half the points over
// the same stretch of time sees the same spectrum at half the cost. Its taps
// at odd distances from the centre (the even ones are 0 but the centre's
// 1/2): a Kaiser-windowed sinc whose stopband, from half the rate less 8 kHz
// up, lies 100 dB down, so that nothing above the axis folds onto it.
constexpr int HALF_BAND_TAPS = 13;
constexpr int HALF_BAND_REACH = 2 * HALF_BAND_TAPS - 1;
constexpr int LOWEST_HALVED_RATE = 44'100;

double bessel_i0(double x)
{
    double sum = 1.0;
    double term = 1.0;
    for (int k = 1; k < 50; ++k) {
        term *= (x / (2.0 * k)) * (x / (2.0 * k));
        sum += term;
        if (term < sum * 1e-17)
            break;
    }
    return sum;
}

const std::array<float, HALF_BAND_TAPS> &half_band_taps()
{
    static const std::array<float, HALF_BAND_TAPS> taps = [] {
        std::array<float, HALF_BAND_TAPS> out{};
        constexpr double beta = 10.06; // 0.1102 (100 - 8.7)
        for (int t = 0; t < HALF_BAND_TAPS; ++t) {
            const int j = 2 * t + 1;
            const double ratio = static_cast<double>(j) / (HALF_BAND_REACH + 1);
            const double kaiser = bessel_i0(beta * std::sqrt(1.0 - ratio * ratio)) / bessel_i0(beta);
            out[static_cast<std::size_t>(t)] =
                static_cast<float>(std::sin(std::numbers::pi * j / 2.0) / (std::numbers::pi * j) * kaiser);
        }
        return out;
    }();
    return taps;
}

// A finite sample as it is, anything else as silence.
inline float finite_or_zero(float v)
{
    return std::isfinite(v) ? v : 0.0f;
}

// out[m] = in[2 m] for m < count, as silence where it is not finite.
void every_other(const float *in, int count, float *out)
{
    int m = 0;
#ifdef __SSE2__
    const __m128i exponent = _mm_set1_epi32(0x7f800000);
    for (; m + 4 <= count; m += 4) {
        const __m128 pairs_low = _mm_loadu_ps(in + 2 * m);
        const __m128 pairs_high = _mm_loadu_ps(in + 2 * m + 4);
        const __m128 picked = _mm_shuffle_ps(pairs_low, pairs_high, _MM_SHUFFLE(2, 0, 2, 0));
        // Not finite: every exponent bit set.
        const __m128i bits = _mm_and_si128(_mm_castps_si128(picked), exponent);
        const __m128 finite = _mm_castsi128_ps(_mm_xor_si128(_mm_cmpeq_epi32(bits, exponent), _mm_set1_epi32(-1)));
        _mm_storeu_ps(out + m, _mm_and_ps(picked, finite));
    }
#endif
    for (; m < count; ++m)
        out[m] = finite_or_zero(in[2 * m]);
}

// out[m], m < length: the half-band filter around even[m], the song at an
// even position, whose odd neighbours are odd[m .. m + 2 TAPS - 1).
void half_band_filter(const float *even, const float *odd, int length, float *out)
{
    const std::array<float, HALF_BAND_TAPS> &taps = half_band_taps();
    // The song at 2 (first + m) -+ (2 t + 1) is odd[m + TAPS - 1 -+ t]...
    const float *centre = odd + HALF_BAND_TAPS - 1;
    int m = 0;
#ifdef __SSE2__
    const __m128 half = _mm_set1_ps(0.5f);
    __m128 tap[HALF_BAND_TAPS];
    for (int t = 0; t < HALF_BAND_TAPS; ++t)
        tap[t] = _mm_set1_ps(taps[static_cast<std::size_t>(t)]);
    for (; m + 4 <= length; m += 4) {
        __m128 sum = _mm_mul_ps(half, _mm_loadu_ps(even + m));
        for (int t = 0; t < HALF_BAND_TAPS; ++t) {
            const __m128 pair = _mm_add_ps(_mm_loadu_ps(centre + m - t), _mm_loadu_ps(centre + m + t + 1));
            sum = _mm_add_ps(sum, _mm_mul_ps(tap[t], pair));
        }
        _mm_storeu_ps(out + m, sum);
    }
#endif
    for (; m < length; ++m) {
        float sum = 0.5f * even[m];
        for (int t = 0; t < HALF_BAND_TAPS; ++t)
            sum += taps[static_cast<std::size_t>(t)] * (centre[m - t] + centre[m + t + 1]);
        out[m] = sum;
    }
}

// The song at half its rate, made as the frames move along it: a sliding
// stretch of the filtered samples at the song's even positions. Samples
// outside the song, and samples that are not finite, are taken as silence.
class HalfRate
{
public:
    // Only the half-rate samples before end are ever made, so that the
    // samples read stay within what the frames of one part need.
    HalfRate(const float *data, qint64 count, qint64 begin, qint64 end)
        : song(data)
        , song_length(count)
        , limit(end)
        , base(begin)
        , stretch(static_cast<std::size_t>(CAPACITY))
        , even(static_cast<std::size_t>(BLOCK))
        , odd(static_cast<std::size_t>(BLOCK + 2 * HALF_BAND_TAPS))
    {
    }

    // The half-rate samples [from, from + length); from never goes back.
    const float *samples(qint64 from, int length)
    {
        if (from + length > base + made) {
            if (from - base + length > CAPACITY) {
                const qint64 kept = std::max<qint64>(0, base + made - from);
                std::memmove(stretch.data(), stretch.data() + (from - base), static_cast<std::size_t>(kept) * sizeof(float));
                base = from;
                made = kept;
            }
            const qint64 target = std::min(base + CAPACITY, limit);
            while (base + made < target) {
                const qint64 block = std::min(BLOCK, target - (base + made));
                make_block(base + made, static_cast<int>(block), stretch.data() + made);
                made += block;
            }
        }
        return stretch.data() + (from - base);
    }

private:
    static constexpr qint64 BLOCK = 4096;
    static constexpr qint64 CAPACITY = 16 * 1024;

    float sample(qint64 i) const { return i >= 0 && i < song_length ? finite_or_zero(song[i]) : 0.0f; }

    // Half-rate samples [first, first + length): out[m] is the filtered song
    // at position 2 (first + m).
    void make_block(qint64 first, int length, float *out)
    {
        // even[m]: the song at 2 (first + m); odd[m]: at 2 (first + m - TAPS) + 1.
        const qint64 odd_from = 2 * (first - HALF_BAND_TAPS) + 1;
        const int odd_length = length + 2 * HALF_BAND_TAPS - 1;
        if (odd_from >= 0 && 2 * (first + length) <= song_length && odd_from + 2 * odd_length <= song_length) {
            every_other(song + 2 * first, length, even.data());
            every_other(song + odd_from, odd_length, odd.data());
        } else {
            for (int m = 0; m < length; ++m)
                even[static_cast<std::size_t>(m)] = sample(2 * (first + m));
            for (int m = 0; m < odd_length; ++m)
                odd[static_cast<std::size_t>(m)] = sample(odd_from + 2 * m);
        }
        half_band_filter(even.data(), odd.data(), length, out);
    }

    const float *song;
    qint64 song_length;
    qint64 limit;
    qint64 base;
    std::vector<float> stretch;
    qint64 made = 0;
    std::vector<float> even;
    std::vector<float> odd;
};

// Hands back the whole 64 kB stretches within [data, data + bytes); they read
// as zeros afterwards. Returns where the memory handed back ends (data when
// there was none).
const void *hand_back_pages([[maybe_unused]] const void *data, [[maybe_unused]] std::size_t bytes)
{
#ifdef __linux__
    constexpr std::uintptr_t stretch = std::uintptr_t(64) << 10;
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t begin = (start + stretch - 1) & ~(stretch - 1);
    const std::uintptr_t end = (start + bytes) & ~(stretch - 1);
    if (end > begin) {
        madvise(reinterpret_cast<void *>(begin), end - begin, MADV_DONTNEED);
        return reinterpret_cast<const void *>(end);
    }
#endif
    return data;
}

// Hands the whole 64 kB stretches of samples [from, to) back to the system
// (they read as zeros afterwards); returns where the memory handed back
// ends, or from when there was none.
qint64 release_pages(const float *data, qint64 from, qint64 to)
{
    const void *end = hand_back_pages(data + from, static_cast<std::size_t>(to - from) * sizeof(float));
    if (end == data + from)
        return from;
    return static_cast<qint64>((static_cast<const char *>(end) - reinterpret_cast<const char *>(data)) / sizeof(float));
}

// Copies bytes from source to target; where release is set, the source goes
// back to the system as it is copied, so that the two never both stand in
// memory in full.
void copy_releasing_source(quint8 *target, quint8 *source, std::size_t bytes, bool release)
{
    constexpr std::size_t stretch = std::size_t(1) << 20;
    for (std::size_t at = 0; at < bytes; at += stretch) {
        const std::size_t count = std::min(stretch, bytes - at);
        std::memcpy(target + at, source + at, count);
        if (release)
            (void)hand_back_pages(source + at, count);
    }
}

// log2 of a positive, finite x to within 3e-6 (0.00001 dB, against steps of
// 0.39 dB): the exponent from the bits and a polynomial of the mantissa, at
// a fraction of std::log10's cost.
inline float fast_log2(float x)
{
    std::uint32_t bits = 0;
    std::memcpy(&bits, &x, sizeof bits);
    const auto exponent = static_cast<int>((bits >> 23) & 0xffu) - 127;
    bits = (bits & 0x7fffffu) | 0x3f800000u;
    float m = 0.0f;
    std::memcpy(&m, &bits, sizeof m);
    const float t = m - 1.0f; // [0, 1)
    const float p = t * (1.4425449f + t * (-0.7181452f + t * (0.4575485f + t * (-0.2779042f + t * (0.1217970f + t * -0.0258411f)))));
    return static_cast<float>(exponent) + p;
}

// reference_log2 is log2 of a full-scale sine's power in its bin.
inline quint8 level_of(float power, float reference_log2)
{
    // Below the smallest normal float (and NaN) reads as silence.
    if (!(power >= 1.2e-38f))
        return 0;
    if (!(power <= 3.4e38f))
        return 255;
    // 10 log10(x) = 10 log10(2) log2(x)
    const float db = 3.0102999566f * (fast_log2(power) - reference_log2);
    const float level = (db - static_cast<float>(Spectrogram::FLOOR_DB)) / static_cast<float>(Spectrogram::DB_PER_LEVEL) + 0.5f;
    if (!(level >= 1.0f))
        return 0;
    return level >= 255.0f ? quint8{255} : static_cast<quint8>(level);
}

// out[i] = in[i] * window[i] for i < count.
void apply_window(const float *in, const float *window, int count, float *out)
{
    int i = 0;
#ifdef __SSE2__
    for (; i + 4 <= count; i += 4)
        _mm_storeu_ps(out + i, _mm_mul_ps(_mm_loadu_ps(in + i), _mm_loadu_ps(window + i)));
#endif
    for (; i < count; ++i)
        out[i] = in[i] * window[i];
}

std::vector<float> hann_window(int points)
{
    std::vector<float> window(static_cast<std::size_t>(points));
    for (int i = 0; i < points; ++i)
        window[static_cast<std::size_t>(i)] = static_cast<float>(0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / points));
    return window;
}

void read_powers(const fftwf_complex *spectrum, std::vector<float> &power)
{
    for (std::size_t k = 0; k < power.size(); ++k)
        power[k] = spectrum[k][0] * spectrum[k][0] + spectrum[k][1] * spectrum[k][1];
}

// Whether a sample that is not finite has spoilt the powers. Four sums side
// by side: one running sum waits on each add.
bool spoilt(const std::vector<float> &power)
{
    const auto used = static_cast<int>(power.size());
    float sums[4] = {};
    int k = 0;
    for (; k + 4 <= used; k += 4) {
        for (int lane = 0; lane < 4; ++lane)
            sums[lane] += power[static_cast<std::size_t>(k + lane)];
    }
    for (; k < used; ++k)
        sums[0] += power[static_cast<std::size_t>(k)];
    return !std::isfinite(sums[0] + sums[1] + sums[2] + sums[3]);
}

// The levels of one frame's bands from its powers; returns the loudest.
quint8 band_levels(const std::vector<float> &power, const std::vector<BandBins> &reading, float reference,
                   quint8 *levels)
{
    quint8 loudest = 0;
    for (std::size_t b = 0; b < reading.size(); ++b) {
        const BandBins &bins = reading[b];
        float p = 0.0f;
        if (bins.count > 0) {
            for (int k = bins.first; k < bins.first + bins.count; ++k)
                p += power[static_cast<std::size_t>(k)];
            p /= static_cast<float>(bins.count);
        } else {
            p = power[static_cast<std::size_t>(bins.first)] * (1.0f - bins.fraction) +
                power[static_cast<std::size_t>(bins.first + 1)] * bins.fraction;
        }
        levels[b] = level_of(p, reference);
        loudest = std::max(loudest, levels[b]);
    }
    return loudest;
}

// What every frame of one spectrogram is read with.
struct FrameReading {
    const float *data = nullptr;
    qint64 samples = 0;
    int hop = 0;
    int window_size = 0; // N: the song's samples a frame spans
    // At half the rate, a transform of half the points spans the same N
    // samples of the song, its bins as far apart.
    bool halved = false;
    int points = 0;
    // The filter reads this far on each side of a half-rate sample.
    int reach = 0;
    std::vector<float> window;
    std::vector<BandBins> bands;
    int bins_used = 0;
    float reference = 0.0f;

    FrameReading(std::span<const float> input, int sample_rate, int hop_samples, int fft_size, int kept_bands)
        : data(input.data())
        , samples(static_cast<qint64>(input.size()))
        , hop(hop_samples)
        , window_size(fft_size)
        , halved(sample_rate >= LOWEST_HALVED_RATE)
        , points(halved ? fft_size / 2 : fft_size)
        , reach(halved ? HALF_BAND_REACH + 1 : 0)
        , window(hann_window(points))
        , bands(band_bins(sample_rate, fft_size, points / 2, kept_bands))
    {
        const BandBins &top = bands.back();
        bins_used = std::min(points / 2 + 1, top.first + std::max(top.count, 2));
        // A Hann-windowed sine of amplitude 1 peaks at points / 4 in its bin.
        reference = static_cast<float>(std::log2(static_cast<double>(points) * points / 16.0));
    }

    // The first of the song's samples frame f spans.
    [[nodiscard]] qint64 first_sample(qint64 f) const { return f * hop - window_size / 2; }

    // The half-rate sample a frame starts at: an odd start, one sample earlier.
    [[nodiscard]] qint64 half_rate_start(qint64 f) const
    {
        const qint64 first = first_sample(f);
        return first >= 0 ? first / 2 : -((1 - first) / 2);
    }

    // Frame f's windowed samples into frame_in, silence outside the song.
    void window_frame(qint64 f, HalfRate *half_rate, float *frame_in) const
    {
        const qint64 first = first_sample(f);
        const qint64 from = std::max<qint64>(first, 0);
        const qint64 to = std::min<qint64>(first + window_size, samples);
        const float *w = window.data();
        if (half_rate) {
            // Taken as silence already where it is not finite.
            apply_window(half_rate->samples(half_rate_start(f), points), w, points, frame_in);
        } else if (from > first || to < first + window_size) {
            std::fill(frame_in, frame_in + window_size, 0.0f);
            for (qint64 i = from; i < to; ++i)
                frame_in[i - first] = data[i] * w[i - first];
        } else {
            apply_window(data + first, w, window_size, frame_in);
        }
    }

    // Rare: a sample that is not finite spoils the whole frame, so it is
    // taken again without such samples.
    void window_frame_finite(qint64 f, float *frame_in) const
    {
        const qint64 first = first_sample(f);
        const qint64 from = std::max<qint64>(first, 0);
        const qint64 to = std::min<qint64>(first + window_size, samples);
        for (qint64 i = from; i < to; ++i) {
            const float v = std::isfinite(data[i]) ? data[i] : 0.0f;
            frame_in[i - first] = v * window[static_cast<std::size_t>(i - first)];
        }
    }
};

// Frames [begin, end) into levels (frame-major, bands.size() a frame);
// returns the loudest level, 0 once stop is requested. With release, the
// samples from release_from on that no later frame of the part reads go
// back to the system.
quint8 read_frames(const FrameReading &reading, qint64 begin, qint64 end, bool release, qint64 release_from,
                   quint8 *level_out, const std::stop_token &stop)
{
    RealFft fft(reading.points);
    float *frame_in = fft.in();
    std::vector<float> power(static_cast<std::size_t>(reading.bins_used));
    std::optional<HalfRate> half_rate;
    if (reading.halved)
        half_rate.emplace(reading.data, reading.samples, reading.half_rate_start(begin),
                          reading.half_rate_start(end - 1) + reading.points);
    const auto bands = static_cast<qint64>(reading.bands.size());
    quint8 loudest = 0;
    qint64 released = release_from;
    for (qint64 f = begin; f < end; ++f) {
        if (((f - begin) & 1023) == 0 && stop.stop_requested())
            return 0;
        if (release && ((f - begin) & 63) == 0) {
            const qint64 done = std::min(reading.first_sample(f) - reading.reach, reading.samples);
            if (done > released)
                released = release_pages(reading.data, released, done);
        }
        reading.window_frame(f, half_rate ? &*half_rate : nullptr, frame_in);
        fft.run();
        read_powers(fft.out(), power);
        if (!half_rate && spoilt(power)) {
            reading.window_frame_finite(f, frame_in);
            fft.run();
            read_powers(fft.out(), power);
        }
        loudest = std::max(loudest, band_levels(power, reading.bands, reading.reference, level_out + f * bands));
    }
    return loudest;
}

// read_frames over all frames; a song of more than a few seconds in two
// halves at once, as its decode.
quint8 read_all_frames(const FrameReading &reading, qint64 frames, bool release, quint8 *level_out,
                       const std::stop_token &stop)
{
    const qint64 middle = frames >= 2'000 ? frames / 2 : frames;
    // The second half hands back only what the first never reads.
    const qint64 first_unread =
        std::min(middle * reading.hop + reading.window_size / 2 + reading.reach, reading.samples);
    quint8 second_loudest = 0;
    std::exception_ptr second_failure;
    std::thread second;
    if (middle < frames) {
        second = std::thread([&] {
            try {
                second_loudest = read_frames(reading, middle, frames, release, first_unread, level_out, stop);
            } catch (...) {
                second_failure = std::current_exception();
            }
        });
    }
    quint8 first_loudest = 0;
    try {
        first_loudest = read_frames(reading, 0, middle, release, 0, level_out, stop);
    } catch (...) {
        if (second.joinable())
            second.join();
        throw;
    }
    if (second.joinable())
        second.join();
    if (second_failure)
        std::rethrow_exception(second_failure);
    return std::max(first_loudest, second_loudest);
}

} // namespace

double Spectrogram::band_edge_hz(int band)
{
    return LOW_HZ * std::pow(HIGH_HZ / LOW_HZ, static_cast<double>(band) / BANDS);
}

int Spectrogram::bands_for(int sample_rate)
{
    int kept = 0;
    while (kept < BANDS && band_edge_hz(kept) < sample_rate / 2.0)
        ++kept;
    return kept;
}

int Spectrogram::fft_size_for(int sample_rate)
{
    int size = FFT_SIZE;
    while (size > 256 && size > sample_rate * 0.05)
        size /= 2;
    return size;
}

int Spectrogram::hop_for(int sample_rate)
{
    const int ten_ms = std::max(1, static_cast<int>(std::lround(sample_rate / 100.0)));
    return sample_rate >= 40'000 ? ten_ms : std::max(ten_ms, 8 * bands_for(sample_rate));
}

void Spectrogram::set_centre_voice(CentreVoice voice)
{
    if (voice.frame_count() == frames && frames > 0)
        centre = std::make_shared<const CentreVoice>(std::move(voice));
}

std::size_t Spectrogram::memory_bytes() const
{
    return level_bytes + (centre ? centre->memory_bytes() : 0);
}

double Spectrogram::frame_ms(double frame) const
{
    return rate > 0 ? frame * hop_samples * 1000.0 / rate : 0.0;
}

qint64 Spectrogram::frame_at(double ms) const
{
    if (frames == 0 || rate <= 0 || !std::isfinite(ms))
        return 0;
    const double f = std::round(ms * rate / (1000.0 * hop_samples));
    return static_cast<qint64>(std::clamp(f, 0.0, static_cast<double>(frames - 1)));
}

Spectrogram Spectrogram::from_samples(std::span<const float> samples, int sample_rate, std::stop_token stop)
{
    return make(samples, sample_rate, stop, false);
}

Spectrogram Spectrogram::from_samples_released(std::span<float> samples, int sample_rate, std::stop_token stop)
{
    return make(samples, sample_rate, stop, true);
}

Spectrogram Spectrogram::make(std::span<const float> input, int sample_rate, std::stop_token stop, bool release)
{
    Spectrogram out;
    if (input.empty() || sample_rate <= 0)
        return out;
    const int kept_bands = bands_for(sample_rate);
    if (kept_bands == 0)
        return out;
    out.rate = sample_rate;
    out.hop_samples = hop_for(sample_rate);
    out.window_size = fft_size_for(sample_rate);
    out.bands = kept_bands;
    out.samples = static_cast<qint64>(input.size());
    out.frames = (out.samples - 1) / out.hop_samples + 1;
    out.level_bytes = static_cast<std::size_t>(out.frames * out.bands);
    out.level_data.reset(new quint8[out.level_bytes]);

    const FrameReading reading(input, sample_rate, out.hop_samples, out.window_size, kept_bands);
    const quint8 loudest = read_all_frames(reading, out.frames, release, out.level_data.get(), stop);
    if (stop.stop_requested())
        return {};
    out.loudest_level = loudest;
    return out;
}

// The builder's own copy of what the whole-song reading does, over the
// stretch of the song it still holds: the same steps in the same order, so
// every frame comes out as from the whole song.
struct Spectrogram::Builder::State {
    int rate = 0;
    int hop = 0;
    int window_size = 0;
    int bands = 0;
    FrameReading reading;
    RealFft fft;
    std::vector<float> power;

    // The song's samples [song_base, received).
    std::vector<float> song;
    qint64 song_base = 0;
    qint64 received = 0;
    bool ended = false;
    // At half the rate: the filtered samples [half_base, half_end).
    std::vector<float> half;
    qint64 half_base = 0;
    qint64 half_end = 0;
    std::vector<float> even;
    std::vector<float> odd;

    qint64 next_frame = 0;
    // A builder that started midway: its first frame, and its first samples,
    // kept for the builder before it to make the frames across the seam.
    qint64 first_frame = 0;
    std::vector<float> seam;
    std::size_t seam_wanted = 0;
    // Shared with the snapshots; replaced, never written over, when it grows.
    std::shared_ptr<quint8[]> levels;
    qint64 frame_capacity = 0;
    quint8 loudest = 0;

    State(int sample_rate, int kept_bands, qint64 expected_samples, qint64 first_sample)
        : rate(sample_rate)
        , hop(hop_for(sample_rate))
        , window_size(fft_size_for(sample_rate))
        , bands(kept_bands)
        , reading({}, sample_rate, hop, window_size, kept_bands)
        , fft(reading.points)
        , power(static_cast<std::size_t>(reading.bins_used))
    {
        half_base = half_end = reading.half_rate_start(0);
        if (first_sample > 0) {
            song_base = received = first_sample;
            // The first half-rate sample and the first frame that read
            // nothing before first_sample.
            half_base = half_end = floor_half(first_sample + 2 * HALF_BAND_TAPS);
            while (2 * half_base - 2 * HALF_BAND_TAPS + 1 < first_sample)
                half_base = ++half_end;
            qint64 f = std::max<qint64>(0, (first_sample + window_size / 2) / hop - 1);
            while (reading.halved ? reading.half_rate_start(f) < half_base : reading.first_sample(f) < first_sample)
                ++f;
            next_frame = first_frame = f;
            seam_wanted = static_cast<std::size_t>(window_size + 4 * HALF_BAND_REACH + 2 * hop);
        }
        if (expected_samples > 0)
            reserve_frames((expected_samples - 1) / hop + 1);
    }

    void reserve_frames(qint64 wanted)
    {
        if (wanted <= frame_capacity)
            return;
        // Untouched until written, as the whole-song levels.
        std::shared_ptr<quint8[]> grown(new quint8[static_cast<std::size_t>(wanted * bands)]);
        if (next_frame > first_frame)
            std::memcpy(grown.get() + first_frame * bands, levels.get() + first_frame * bands,
                        static_cast<std::size_t>((next_frame - first_frame) * bands));
        levels = std::move(grown);
        frame_capacity = wanted;
    }

    // The song's sample i as the half-rate filter reads it.
    [[nodiscard]] float sample(qint64 i) const
    {
        return i >= 0 && i < received ? finite_or_zero(song[static_cast<std::size_t>(i - song_base)]) : 0.0f;
    }

    // Half-rate samples [first, first + length) into out.
    void make_half_block(qint64 first, int length, float *out)
    {
        const qint64 odd_from = 2 * (first - HALF_BAND_TAPS) + 1;
        const int odd_length = length + 2 * HALF_BAND_TAPS - 1;
        even.resize(static_cast<std::size_t>(length));
        odd.resize(static_cast<std::size_t>(odd_length));
        if (odd_from >= song_base && 2 * (first + length) <= received && odd_from + 2 * odd_length <= received) {
            every_other(song.data() + (2 * first - song_base), length, even.data());
            every_other(song.data() + (odd_from - song_base), odd_length, odd.data());
        } else {
            for (int m = 0; m < length; ++m)
                even[static_cast<std::size_t>(m)] = sample(2 * (first + m));
            for (int m = 0; m < odd_length; ++m)
                odd[static_cast<std::size_t>(m)] = sample(odd_from + 2 * m);
        }
        half_band_filter(even.data(), odd.data(), length, out);
    }

    // Every half-rate sample whose song samples are all in (all up to
    // `until` once the song has ended).
    void make_half(qint64 until)
    {
        // Half-rate sample m reads the song up to 2 m + 2 TAPS - 1.
        const qint64 ready = ended ? until : floor_half(received - 2 * HALF_BAND_TAPS) + 1;
        if (ready <= half_end)
            return;
        half.resize(static_cast<std::size_t>(ready - half_base));
        for (qint64 m = half_end; m < ready;) {
            const int length = static_cast<int>(std::min<qint64>(4096, ready - m));
            make_half_block(m, length, half.data() + (m - half_base));
            m += length;
        }
        half_end = ready;
    }

    static qint64 floor_half(qint64 v) { return v >= 0 ? v / 2 : -((1 - v) / 2); }

    [[nodiscard]] bool frame_ready(qint64 f) const
    {
        if (ended)
            return true; // silence from here on
        if (reading.halved)
            return reading.half_rate_start(f) + reading.points <= half_end;
        return reading.first_sample(f) + window_size <= received;
    }

    void window_frame(qint64 f, float *frame_in) const
    {
        const float *w = reading.window.data();
        if (reading.halved) {
            apply_window(half.data() + (reading.half_rate_start(f) - half_base), w, reading.points, frame_in);
            return;
        }
        const qint64 first = reading.first_sample(f);
        const qint64 from = std::max<qint64>(first, 0);
        const qint64 to = std::min<qint64>(first + window_size, received);
        const float *data = song.data() - song_base;
        if (from > first || to < first + window_size) {
            std::fill(frame_in, frame_in + window_size, 0.0f);
            for (qint64 i = from; i < to; ++i)
                frame_in[i - first] = data[i] * w[i - first];
        } else {
            apply_window(data + first, w, window_size, frame_in);
        }
    }

    void window_frame_finite(qint64 f, float *frame_in) const
    {
        const qint64 first = reading.first_sample(f);
        const qint64 from = std::max<qint64>(first, 0);
        const qint64 to = std::min<qint64>(first + window_size, received);
        for (qint64 i = from; i < to; ++i) {
            const float v = song[static_cast<std::size_t>(i - song_base)];
            frame_in[i - first] = (std::isfinite(v) ? v : 0.0f) * reading.window[static_cast<std::size_t>(i - first)];
        }
    }

    void make_frames(qint64 end)
    {
        float *frame_in = fft.in();
        for (; next_frame < end && frame_ready(next_frame); ++next_frame) {
            if (next_frame >= frame_capacity)
                reserve_frames(std::max<qint64>(2 * frame_capacity, 1024));
            window_frame(next_frame, frame_in);
            fft.run();
            read_powers(fft.out(), power);
            if (!reading.halved && spoilt(power)) {
                window_frame_finite(next_frame, frame_in);
                fft.run();
                read_powers(fft.out(), power);
            }
            loudest = std::max(loudest, band_levels(power, reading.bands, reading.reference,
                                                    levels.get() + next_frame * bands));
        }
    }

    // Lets go of the samples no later frame reads.
    void drop_read()
    {
        constexpr qint64 slack = qint64(1) << 16;
        const qint64 song_needed = reading.halved ? 2 * (half_end - HALF_BAND_TAPS) + 1
                                                  : reading.first_sample(next_frame);
        const qint64 song_drop = std::min(song_needed, received) - song_base;
        if (song_drop > slack) {
            song.erase(song.begin(), song.begin() + static_cast<std::ptrdiff_t>(song_drop));
            song_base += song_drop;
        }
        if (reading.halved) {
            const qint64 half_drop = std::min(reading.half_rate_start(next_frame), half_end) - half_base;
            if (half_drop > slack) {
                half.erase(half.begin(), half.begin() + static_cast<std::ptrdiff_t>(half_drop));
                half_base += half_drop;
            }
        }
    }

    void add(std::span<const float> block)
    {
        if (seam.size() < seam_wanted) {
            const std::size_t taken = std::min(seam_wanted - seam.size(), block.size());
            seam.insert(seam.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(taken));
        }
        song.insert(song.end(), block.begin(), block.end());
        received += static_cast<qint64>(block.size());
        if (reading.halved)
            make_half(0);
        make_frames(std::numeric_limits<qint64>::max());
        drop_read();
    }
};

Spectrogram::Builder::Builder(int sample_rate, qint64 expected_samples, qint64 first_sample)
{
    if (sample_rate <= 0)
        return;
    const int kept_bands = bands_for(sample_rate);
    if (kept_bands > 0)
        state = std::make_unique<State>(sample_rate, kept_bands, expected_samples, first_sample);
}

void Spectrogram::Builder::append(Builder &&later)
{
    if (!state || !later.state)
        return;
    State &next = *later.state;
    // The frames across the seam, from the first samples after it.
    add(next.seam);
    if (state->frame_capacity >= next.next_frame) {
        // The later frames move into this builder's levels, which the
        // snapshots may share: only frames beyond the ones made here are
        // written (those across the seam are the same either way).
        const qint64 from = std::max(state->next_frame, next.first_frame);
        if (next.next_frame > from) {
            const auto offset = static_cast<std::size_t>(from * state->bands);
            copy_releasing_source(state->levels.get() + offset, next.levels.get() + offset,
                                  static_cast<std::size_t>((next.next_frame - from) * state->bands),
                                  next.levels.use_count() == 1);
        }
        next.levels = std::move(state->levels);
        next.frame_capacity = state->frame_capacity;
    } else {
        const qint64 seam_frames = std::min(state->next_frame, next.first_frame);
        next.reserve_frames(seam_frames);
        std::memcpy(next.levels.get(), state->levels.get(), static_cast<std::size_t>(seam_frames * state->bands));
    }
    next.first_frame = 0;
    next.loudest = std::max(next.loudest, state->loudest);
    next.seam = {};
    next.seam_wanted = 0;
    state = std::move(later.state);
}

Spectrogram::Builder::~Builder() = default;
Spectrogram::Builder::Builder(Builder &&) noexcept = default;
Spectrogram::Builder &Spectrogram::Builder::operator=(Builder &&) noexcept = default;

void Spectrogram::Builder::add(std::span<const float> block)
{
    if (state && !state->ended && !block.empty())
        state->add(block);
}

qint64 Spectrogram::Builder::frames_done() const
{
    return state ? state->next_frame : 0;
}

Spectrogram Spectrogram::Builder::snapshot() const
{
    Spectrogram out;
    if (!state || state->next_frame == 0)
        return out;
    out.rate = state->rate;
    out.hop_samples = state->hop;
    out.window_size = state->window_size;
    out.bands = state->bands;
    out.frames = state->next_frame;
    out.samples = std::min(state->received, out.frames * out.hop_samples);
    out.level_bytes = static_cast<std::size_t>(out.frames * out.bands);
    out.level_data = state->levels;
    out.loudest_level = state->loudest;
    return out;
}

Spectrogram Spectrogram::Builder::finish(const std::stop_token &stop)
{
    Spectrogram out;
    if (!state || state->received == 0 || stop.stop_requested())
        return out;
    State &st = *state;
    st.ended = true;
    const qint64 frame_count = (st.received - 1) / st.hop + 1;
    st.reserve_frames(frame_count);
    if (st.reading.halved)
        st.make_half(st.reading.half_rate_start(frame_count - 1) + st.reading.points);
    st.make_frames(frame_count);
    if (stop.stop_requested())
        return out;
    out.rate = st.rate;
    out.hop_samples = st.hop;
    out.window_size = st.window_size;
    out.bands = st.bands;
    out.samples = st.received;
    out.frames = frame_count;
    out.level_bytes = static_cast<std::size_t>(frame_count * st.bands);
    out.loudest_level = st.loudest;
    if (st.frame_capacity > frame_count + frame_count / 4) {
        // Grown blindly: the slack goes back.
        out.level_data.reset(new quint8[out.level_bytes]);
        std::memcpy(out.level_data.get(), st.levels.get(), out.level_bytes);
    } else {
        out.level_data = std::move(st.levels);
    }
    state.reset();
    return out;
}

} // namespace tavrinel

#include "waveform/spectrogram.h"

#include <fftw3.h>

#ifdef __linux__
#include <sys/mman.h>
#endif

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <numbers>

namespace tavrinel {

namespace {

// FFTW's planner is not thread-safe; executing a plan is. Two renders may
// run at once (one of them superseded), so plans are made and destroyed
// under this lock.
std::mutex &planner_mutex()
{
    static std::mutex mutex;
    return mutex;
}

struct FftwFree {
    void operator()(void *p) const { fftwf_free(p); }
};

class RealFft
{
public:
    explicit RealFft(int size)
        : input(static_cast<float *>(fftwf_malloc(sizeof(float) * static_cast<std::size_t>(size))))
        , output(static_cast<fftwf_complex *>(fftwf_malloc(sizeof(fftwf_complex) * static_cast<std::size_t>(size / 2 + 1))))
    {
        if (!input || !output)
            throw std::bad_alloc();
        std::scoped_lock lock(planner_mutex());
        plan = fftwf_plan_dft_r2c_1d(size, input.get(), output.get(), FFTW_ESTIMATE);
        if (!plan)
            throw std::bad_alloc();
    }
    ~RealFft()
    {
        std::scoped_lock lock(planner_mutex());
        fftwf_destroy_plan(plan);
    }
    RealFft(const RealFft &) = delete;
    RealFft &operator=(const RealFft &) = delete;

    [[nodiscard]] float *in() { return input.get(); }
    [[nodiscard]] const fftwf_complex *out() const { return output.get(); }
    void run() { fftwf_execute(plan); }

private:
    std::unique_ptr<float, FftwFree> input;
    std::unique_ptr<fftwf_complex, FftwFree> output;
    fftwf_plan plan = nullptr;
};

// How a band is read from the bins: the mean power of the bins whose centres
// lie in it, or, for a band narrower than a bin, the power interpolated
// between the two bins around its centre.
struct BandBins {
    int first = 0;
    int count = 0;      // bins averaged; 0: interpolated
    float fraction = 0; // the weight of bin first + 1 when interpolated
};

std::vector<BandBins> band_bins(int sample_rate, int fft_size, int bands)
{
    const double bin_hz = static_cast<double>(sample_rate) / fft_size;
    const int last_bin = fft_size / 2;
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

// Hands the whole 2 MB pages of [data, data + bytes) back to the system;
// they read as zeros afterwards.
void release_pages([[maybe_unused]] const float *data, [[maybe_unused]] std::size_t bytes)
{
#ifdef __linux__
    constexpr std::uintptr_t chunk = std::uintptr_t(2) << 20;
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t begin = (start + chunk - 1) & ~(chunk - 1);
    const std::uintptr_t end = (start + bytes) & ~(chunk - 1);
    if (end > begin)
        madvise(reinterpret_cast<void *>(begin), end - begin, MADV_DONTNEED);
#endif
}

quint8 level_of(float power, float reference)
{
    const float db = 10.0f * std::log10(power / reference);
    const float level = std::round((db - static_cast<float>(Spectrogram::FLOOR_DB)) /
                                   static_cast<float>(Spectrogram::DB_PER_LEVEL));
    // NaN fails both comparisons and reads as silence.
    if (!(level > 0.0f))
        return 0;
    return level >= 255.0f ? quint8{255} : static_cast<quint8>(level);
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
    // Reserved, not filled: the pages are touched only as the frames come.
    out.level_data.reserve(static_cast<std::size_t>(out.frames * out.bands));

    const int N = out.window_size;
    std::vector<float> window(N);
    for (int i = 0; i < N; ++i)
        window[static_cast<std::size_t>(i)] = static_cast<float>(0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / N));
    const std::vector<BandBins> reading = band_bins(sample_rate, N, kept_bands);
    const BandBins &top = reading.back();
    const int bins_used = std::min(N / 2 + 1, top.first + std::max(top.count, 2));
    std::vector<float> power(static_cast<std::size_t>(bins_used));
    // A Hann-windowed sine of amplitude 1 peaks at N / 4 in its bin.
    const float reference = static_cast<float>(N) * N / 16.0f;

    RealFft fft(N);
    float *frame_in = fft.in();
    const float *data = input.data();
    const qint64 n = out.samples;
    quint8 loudest = 0;
    std::size_t released = 0;
    std::vector<quint8> levels(static_cast<std::size_t>(out.bands));
    for (qint64 f = 0; f < out.frames; ++f) {
        if ((f & 1023) == 0 && stop.stop_requested())
            return {};
        if (release && (f & 255) == 0) {
            // Samples before this frame's window are read for the last time.
            const auto done = static_cast<std::size_t>(std::max<qint64>(0, f * out.hop_samples - N / 2));
            if (done > released) {
                release_pages(data, done * sizeof(float));
                released = done;
            }
        }
        const qint64 first = f * out.hop_samples - N / 2;
        const qint64 from = std::max<qint64>(first, 0);
        const qint64 to = std::min<qint64>(first + N, n);
        if (from > first || to < first + N)
            std::fill(frame_in, frame_in + N, 0.0f);
        for (qint64 i = from; i < to; ++i)
            frame_in[i - first] = data[i] * window[static_cast<std::size_t>(i - first)];
        fft.run();
        const fftwf_complex *spectrum = fft.out();
        float total = 0.0f;
        for (int k = 0; k < bins_used; ++k) {
            const float p = spectrum[k][0] * spectrum[k][0] + spectrum[k][1] * spectrum[k][1];
            power[static_cast<std::size_t>(k)] = p;
            total += p;
        }
        if (!std::isfinite(total)) {
            // Rare: a sample that is not finite spoils the whole frame, so it
            // is taken again without such samples.
            for (qint64 i = from; i < to; ++i) {
                const float v = std::isfinite(data[i]) ? data[i] : 0.0f;
                frame_in[i - first] = v * window[static_cast<std::size_t>(i - first)];
            }
            fft.run();
            for (int k = 0; k < bins_used; ++k)
                power[static_cast<std::size_t>(k)] = spectrum[k][0] * spectrum[k][0] + spectrum[k][1] * spectrum[k][1];
        }
        for (int b = 0; b < out.bands; ++b) {
            const BandBins &bins = reading[static_cast<std::size_t>(b)];
            float p = 0.0f;
            if (bins.count > 0) {
                for (int k = bins.first; k < bins.first + bins.count; ++k)
                    p += power[static_cast<std::size_t>(k)];
                p /= static_cast<float>(bins.count);
            } else {
                p = power[static_cast<std::size_t>(bins.first)] * (1.0f - bins.fraction) +
                    power[static_cast<std::size_t>(bins.first + 1)] * bins.fraction;
            }
            levels[static_cast<std::size_t>(b)] = level_of(p, reference);
            loudest = std::max(loudest, levels[static_cast<std::size_t>(b)]);
        }
        out.level_data.insert(out.level_data.end(), levels.begin(), levels.end());
    }
    out.loudest_level = loudest;
    return out;
}

} // namespace tavrinel

#include "waveform/centre_voice.h"

#include "waveform/fft_plans.h"
#include "waveform/spectrogram.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace tavrinel {

namespace {

inline float finite_or_zero(float v)
{
    return std::isfinite(v) ? v : 0.0f;
}

} // namespace

int CentreVoice::fft_size_for(int sample_rate)
{
    int size = 1024;
    while (size > 64 && size > sample_rate * 0.025)
        size /= 2;
    return size;
}

// The mid and side of the song's samples [base, received), and the frames
// made from them so far.
struct CentreVoice::Builder::State {
    int hop = 0;
    int size = 0;
    int first_bin = 0;
    int end_bin = 0;
    double reference_db = 0.0;
    std::vector<float> window;
    RealFft mid_fft;
    RealFft side_fft;

    std::vector<float> mid;
    std::vector<float> side;
    qint64 base = 0;
    qint64 received = 0;
    bool ended = false;

    qint64 first_frame = 0;
    qint64 next_frame = 0;
    std::vector<quint8> levels; // frames [first_frame, next_frame)
    // A builder that started midway keeps its first samples for the one
    // before it, which makes the frames across the seam from them.
    std::vector<float> seam_mid;
    std::vector<float> seam_side;
    std::size_t seam_wanted = 0;

    State(int sample_rate, qint64 expected_frames, qint64 first_sample)
        : hop(Spectrogram::hop_for(sample_rate))
        , size(fft_size_for(sample_rate))
        , window(static_cast<std::size_t>(size))
        , mid_fft(size)
        , side_fft(size)
    {
        const double bin_hz = static_cast<double>(sample_rate) / size;
        first_bin = static_cast<int>(std::ceil(LOW_HZ / bin_hz));
        end_bin = std::min(size / 2 + 1, static_cast<int>(std::ceil(HIGH_HZ / bin_hz)));
        // A Hann-windowed sine of amplitude 1 peaks at size / 4 in its bin.
        reference_db = 20.0 * std::log10(size / 4.0);
        for (int i = 0; i < size; ++i)
            window[static_cast<std::size_t>(i)] = static_cast<float>(0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / size));
        if (first_sample > 0) {
            base = received = first_sample;
            qint64 f = std::max<qint64>(0, (first_sample + size / 2) / hop - 1);
            while (f * hop - size / 2 < first_sample)
                ++f;
            first_frame = next_frame = f;
            seam_wanted = static_cast<std::size_t>(size + hop);
        }
        if (expected_frames > 0)
            levels.reserve(static_cast<std::size_t>((expected_frames - 1) / hop + 1));
    }

    [[nodiscard]] bool frame_ready(qint64 f) const { return ended || f * hop + size / 2 <= received; }

    [[nodiscard]] quint8 frame_level(qint64 f)
    {
        const qint64 first = f * hop - size / 2;
        float *m = mid_fft.in();
        float *s = side_fft.in();
        for (int i = 0; i < size; ++i) {
            const qint64 at = first + i;
            const bool inside = at >= base && at < received;
            const float w = window[static_cast<std::size_t>(i)];
            m[i] = inside ? mid[static_cast<std::size_t>(at - base)] * w : 0.0f;
            s[i] = inside ? side[static_cast<std::size_t>(at - base)] * w : 0.0f;
        }
        mid_fft.run();
        side_fft.run();
        const fftwf_complex *mo = mid_fft.out();
        const fftwf_complex *so = side_fft.out();
        double centre = 0.0;
        for (int k = first_bin; k < end_bin; ++k) {
            const float mid_power = mo[k][0] * mo[k][0] + mo[k][1] * mo[k][1];
            const float side_power = so[k][0] * so[k][0] + so[k][1] * so[k][1];
            centre += std::max(0.0f, mid_power - SIDE_WEIGHT * side_power);
        }
        if (!(centre > 0.0))
            return 0;
        const double db = 10.0 * std::log10(centre) - reference_db;
        const double level = (db - Spectrogram::FLOOR_DB) / Spectrogram::DB_PER_LEVEL + 0.5;
        return static_cast<quint8>(std::clamp(level, 0.0, 255.0));
    }

    void make_frames(qint64 end)
    {
        for (; next_frame < end && frame_ready(next_frame); ++next_frame)
            levels.push_back(frame_level(next_frame));
    }

    void drop_read()
    {
        constexpr qint64 slack = qint64(1) << 16;
        const qint64 drop = std::min(next_frame * hop - size / 2, received) - base;
        if (drop > slack) {
            mid.erase(mid.begin(), mid.begin() + static_cast<std::ptrdiff_t>(drop));
            side.erase(side.begin(), side.begin() + static_cast<std::ptrdiff_t>(drop));
            base += drop;
        }
    }

    void add_mid_side(std::span<const float> block_mid, std::span<const float> block_side)
    {
        if (seam_mid.size() < seam_wanted) {
            const std::size_t taken = std::min(seam_wanted - seam_mid.size(), block_mid.size());
            seam_mid.insert(seam_mid.end(), block_mid.begin(), block_mid.begin() + static_cast<std::ptrdiff_t>(taken));
            seam_side.insert(seam_side.end(), block_side.begin(), block_side.begin() + static_cast<std::ptrdiff_t>(taken));
        }
        mid.insert(mid.end(), block_mid.begin(), block_mid.end());
        side.insert(side.end(), block_side.begin(), block_side.end());
        received += static_cast<qint64>(block_mid.size());
        make_frames(std::numeric_limits<qint64>::max());
        drop_read();
    }
};

CentreVoice::Builder::Builder(int sample_rate, qint64 expected_frames, qint64 first_sample)
{
    if (sample_rate > 0)
        state = std::make_unique<State>(sample_rate, expected_frames, first_sample);
}

CentreVoice::Builder::~Builder() = default;
CentreVoice::Builder::Builder(Builder &&) noexcept = default;
CentreVoice::Builder &CentreVoice::Builder::operator=(Builder &&) noexcept = default;

void CentreVoice::Builder::add(const float *interleaved, std::size_t frames, int channels)
{
    if (!state || state->ended || frames == 0 || channels < 2)
        return;
    std::vector<float> block_mid(frames);
    std::vector<float> block_side(frames);
    const auto step = static_cast<std::size_t>(channels);
    for (std::size_t i = 0; i < frames; ++i) {
        const float left = finite_or_zero(interleaved[i * step]);
        const float right = finite_or_zero(interleaved[i * step + 1]);
        block_mid[i] = 0.5f * (left + right);
        block_side[i] = 0.5f * (left - right);
    }
    state->add_mid_side(block_mid, block_side);
}

void CentreVoice::Builder::append(Builder &&later)
{
    if (!state || !later.state)
        return;
    State &next = *later.state;
    state->add_mid_side(next.seam_mid, next.seam_side);
    state->make_frames(next.first_frame);
    // Frames the seam could not complete (a part shorter than a frame) read as silence.
    state->levels.resize(static_cast<std::size_t>(next.first_frame - state->first_frame), 0);
    state->levels.insert(state->levels.end(), next.levels.begin(), next.levels.end());
    next.levels = std::move(state->levels);
    next.first_frame = state->first_frame;
    next.seam_mid = {};
    next.seam_side = {};
    next.seam_wanted = 0;
    state = std::move(later.state);
}

CentreVoice CentreVoice::Builder::finish(const std::stop_token &stop)
{
    CentreVoice out;
    if (!state || state->received == 0 || stop.stop_requested())
        return out;
    State &st = *state;
    st.ended = true;
    st.make_frames((st.received - 1) / st.hop + 1);
    if (stop.stop_requested())
        return out;
    out.levels = std::move(st.levels);
    out.levels.shrink_to_fit();
    state.reset();
    return out;
}

CentreVoice CentreVoice::from_channels(std::span<const float> left, std::span<const float> right, int sample_rate,
                                       std::stop_token stop)
{
    const std::size_t frames = std::min(left.size(), right.size());
    Builder builder(sample_rate, static_cast<qint64>(frames));
    constexpr std::size_t block = 1 << 16;
    std::vector<float> interleaved;
    for (std::size_t at = 0; at < frames; at += block) {
        if (stop.stop_requested())
            return {};
        const std::size_t count = std::min(block, frames - at);
        interleaved.resize(2 * count);
        for (std::size_t i = 0; i < count; ++i) {
            interleaved[2 * i] = left[at + i];
            interleaved[2 * i + 1] = right[at + i];
        }
        builder.add(interleaved.data(), count, 2);
    }
    return builder.finish(stop);
}

} // namespace tavrinel

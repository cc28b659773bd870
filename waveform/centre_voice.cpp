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

// The mid and side at half the song's rate (each pair of samples averaged:
// the band read ends far below a quarter of the rate, and what folds onto
// it from above three quarters of it is weak and 10 dB down), so that a
// transform of half the points spans the same stretch with the same bins.
// A frame reads its half-rate samples from the pair its window starts in.
struct CentreVoice::Builder::State {
    int hop = 0;
    int span = 0;   // the song's samples a frame spans
    int points = 0; // at half the rate
    int first_bin = 0;
    int end_bin = 0;
    double reference_db = 0.0;
    std::vector<float> window;
    RealFft mid_fft;
    RealFft side_fft;

    // Half-rate samples [base, made); sample j averages the song's 2 j and 2 j + 1.
    std::vector<float> mid;
    std::vector<float> side;
    qint64 base = 0;
    qint64 made = 0;
    // The song's next sample to pair: its index, and the first of a pair waiting for its second.
    qint64 next_sample = 0;
    bool waiting = false;
    float waiting_left = 0.0f;
    float waiting_right = 0.0f;
    bool ended = false;

    qint64 first_frame = 0;
    qint64 next_frame = 0;
    std::vector<quint8> levels; // frames [first_frame, next_frame)
    // A builder that started midway keeps its first samples for the one
    // before it, which makes the frames across the seam from them.
    std::vector<float> seam_left;
    std::vector<float> seam_right;
    std::size_t seam_wanted = 0;

    static qint64 floor_half(qint64 v) { return v >= 0 ? v / 2 : -((1 - v) / 2); }

    State(int sample_rate, qint64 expected_frames, qint64 first_sample)
        : hop(Spectrogram::hop_for(sample_rate))
        , span(2 * fft_size_for(sample_rate))
        , points(fft_size_for(sample_rate))
        , window(static_cast<std::size_t>(points))
        , mid_fft(points)
        , side_fft(points)
    {
        const double bin_hz = static_cast<double>(sample_rate) / span;
        first_bin = static_cast<int>(std::ceil(LOW_HZ / bin_hz));
        end_bin = std::min(points / 2 + 1, static_cast<int>(std::ceil(HIGH_HZ / bin_hz)));
        // A Hann-windowed sine of amplitude 1 peaks at points / 4 in its bin.
        reference_db = 20.0 * std::log10(points / 4.0);
        for (int i = 0; i < points; ++i)
            window[static_cast<std::size_t>(i)] = static_cast<float>(0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / points));
        if (first_sample > 0) {
            next_sample = first_sample;
            // An odd first sample is the second of a pair the builder before pairs.
            base = made = (first_sample + 1) / 2;
            qint64 f = std::max<qint64>(0, (first_sample + span / 2) / hop - 1);
            while (half_start(f) < base || f % 2 != 0)
                ++f;
            first_frame = next_frame = f;
            seam_wanted = static_cast<std::size_t>(span + 2 * hop + 2);
        }
        if (expected_frames > 0)
            levels.reserve(static_cast<std::size_t>((expected_frames - 1) / hop + 1));
    }

    [[nodiscard]] qint64 half_start(qint64 f) const { return floor_half(f * hop - span / 2); }

    [[nodiscard]] bool frame_ready(qint64 f) const { return ended || half_start(f) + points <= made; }

    [[nodiscard]] quint8 frame_level(qint64 f)
    {
        const qint64 first = half_start(f);
        float *m = mid_fft.in();
        float *s = side_fft.in();
        const qint64 from = std::clamp<qint64>(base - first, 0, points);
        const qint64 to = std::clamp<qint64>(made - first, from, points);
        std::fill(m, m + from, 0.0f);
        std::fill(s, s + from, 0.0f);
        const float *w = window.data();
        for (qint64 i = from; i < to; ++i) {
            const auto at = static_cast<std::size_t>(first + i - base);
            m[i] = mid[at] * w[i];
            s[i] = side[at] * w[i];
        }
        std::fill(m + to, m + points, 0.0f);
        std::fill(s + to, s + points, 0.0f);
        mid_fft.run();
        side_fft.run();
        const fftwf_complex *mo = mid_fft.out();
        const fftwf_complex *so = side_fft.out();
        float centre = 0.0f;
        for (int k = first_bin; k < end_bin; ++k) {
            const float mid_power = mo[k][0] * mo[k][0] + mo[k][1] * mo[k][1];
            const float side_power = so[k][0] * so[k][0] + so[k][1] * so[k][1];
            centre += std::max(0.0f, mid_power - SIDE_WEIGHT * side_power);
        }
        if (!(centre > 0.0f) || !std::isfinite(centre))
            return 0;
        const double db = 10.0 * std::log10(static_cast<double>(centre)) - reference_db;
        const double level = (db - Spectrogram::FLOOR_DB) / Spectrogram::DB_PER_LEVEL + 0.5;
        return static_cast<quint8>(std::clamp(level, 0.0, 255.0));
    }

    // Even frames are heard, odd ones keep the level before them: the
    // middle is read over a syllable, and this halves its work.
    void make_frames(qint64 end)
    {
        for (; next_frame < end && frame_ready(next_frame); ++next_frame) {
            const bool held = next_frame % 2 != 0 && next_frame > first_frame;
            levels.push_back(held ? levels.back() : frame_level(next_frame));
        }
    }

    void drop_read()
    {
        constexpr qint64 slack = qint64(1) << 15;
        const qint64 drop = std::min(half_start(next_frame), made) - base;
        if (drop > slack) {
            mid.erase(mid.begin(), mid.begin() + static_cast<std::ptrdiff_t>(drop));
            side.erase(side.begin(), side.begin() + static_cast<std::ptrdiff_t>(drop));
            base += drop;
        }
    }

    // Frames of the song's first two channels, `step` samples apart.
    void add_channels(const float *left, const float *right, std::size_t step, std::size_t frames)
    {
        if (seam_left.size() < seam_wanted) {
            const std::size_t taken = std::min(seam_wanted - seam_left.size(), frames);
            for (std::size_t i = 0; i < taken; ++i) {
                seam_left.push_back(left[i * step]);
                seam_right.push_back(right[i * step]);
            }
        }
        std::size_t i = 0;
        // An odd first sample is the second of a pair: taken with the one
        // waiting, or left to the builder before.
        if (next_sample % 2 == 1 && frames > 0) {
            if (waiting)
                push_pair(waiting_left, waiting_right, finite_or_zero(left[0]), finite_or_zero(right[0]));
            waiting = false;
            i = 1;
        }
        const std::size_t pairs = (frames - i) / 2;
        mid.reserve(mid.size() + pairs);
        side.reserve(side.size() + pairs);
        for (std::size_t p = 0; p < pairs; ++p, i += 2)
            push_pair(finite_or_zero(left[i * step]), finite_or_zero(right[i * step]),
                      finite_or_zero(left[(i + 1) * step]), finite_or_zero(right[(i + 1) * step]));
        if (i < frames) {
            waiting = true;
            waiting_left = finite_or_zero(left[i * step]);
            waiting_right = finite_or_zero(right[i * step]);
        }
        next_sample += static_cast<qint64>(frames);
        make_frames(std::numeric_limits<qint64>::max());
        drop_read();
    }

    void push_pair(float left_a, float right_a, float left_b, float right_b)
    {
        mid.push_back(0.25f * (left_a + right_a + left_b + right_b));
        side.push_back(0.25f * (left_a - right_a + left_b - right_b));
        ++made;
    }

    void end()
    {
        if (waiting)
            push_pair(waiting_left, waiting_right, 0.0f, 0.0f); // silence after the song
        waiting = false;
        ended = true;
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
    if (state && !state->ended && frames > 0 && channels >= 2)
        state->add_channels(interleaved, interleaved + 1, static_cast<std::size_t>(channels), frames);
}

void CentreVoice::Builder::append(Builder &&later)
{
    if (!state || !later.state)
        return;
    State &next = *later.state;
    state->add_channels(next.seam_left.data(), next.seam_right.data(), 1, next.seam_left.size());
    state->make_frames(next.first_frame);
    // Frames the seam could not complete (a part shorter than a frame) read as silence.
    state->levels.resize(static_cast<std::size_t>(next.first_frame - state->first_frame), 0);
    state->levels.insert(state->levels.end(), next.levels.begin(), next.levels.end());
    next.levels = std::move(state->levels);
    next.first_frame = state->first_frame;
    next.seam_left = {};
    next.seam_right = {};
    next.seam_wanted = 0;
    state = std::move(later.state);
}

CentreVoice CentreVoice::Builder::finish(const std::stop_token &stop)
{
    CentreVoice out;
    if (!state || state->next_sample == 0 || stop.stop_requested())
        return out;
    State &st = *state;
    const qint64 received = st.next_sample;
    st.end();
    st.make_frames((received - 1) / st.hop + 1);
    if (stop.stop_requested())
        return out;
    out.levels = std::move(st.levels);
    out.levels.shrink_to_fit();
    state.reset();
    return out;
}

std::vector<float> CentreVoice::voicing(double frame_ms) const
{
    const qint64 frames = frame_count();
    if (frames == 0 || !(frame_ms > 0.0))
        return {};
    const int half = std::max(1, static_cast<int>(std::lround(SMOOTH_MS / frame_ms / 2.0)));
    std::vector<double> prefix(static_cast<std::size_t>(frames + 1), 0.0);
    for (qint64 f = 0; f < frames; ++f)
        prefix[static_cast<std::size_t>(f + 1)] = prefix[static_cast<std::size_t>(f)] + level(f) * Spectrogram::DB_PER_LEVEL;
    std::vector<float> db(static_cast<std::size_t>(frames));
    for (qint64 f = 0; f < frames; ++f) {
        const qint64 from = std::max<qint64>(0, f - half);
        const qint64 to = std::min<qint64>(frames, f + half + 1);
        db[static_cast<std::size_t>(f)] = static_cast<float>(
            (prefix[static_cast<std::size_t>(to)] - prefix[static_cast<std::size_t>(from)]) / static_cast<double>(to - from));
    }
    std::vector<float> sorted = db;
    const auto top_at = sorted.begin() + static_cast<std::ptrdiff_t>(0.9 * static_cast<double>(sorted.size() - 1));
    std::nth_element(sorted.begin(), top_at, sorted.end());
    const float top = *top_at;
    for (float &v : db)
        v = std::clamp((v - (top - VOICELESS_DB)) / (VOICELESS_DB - VOICED_DB), 0.0f, 1.0f);
    return db;
}

CentreVoice CentreVoice::from_channels(std::span<const float> left, std::span<const float> right, int sample_rate,
                                       std::stop_token stop)
{
    const std::size_t frames = std::min(left.size(), right.size());
    Builder builder(sample_rate, static_cast<qint64>(frames));
    if (!builder.state)
        return {};
    constexpr std::size_t block = 1 << 16;
    for (std::size_t at = 0; at < frames; at += block) {
        if (stop.stop_requested())
            return {};
        builder.state->add_channels(left.data() + at, right.data() + at, 1, std::min(block, frames - at));
    }
    return builder.finish(stop);
}

} // namespace tavrinel

#pragma once

// Where the in-process decoders put their interleaved blocks: one averaged
// channel or one sequence per channel, with damaged values taken as silence.

#include "waveform/decoded_audio.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <vector>

namespace tavrinel {

// Frames read per call by the in-process decoders.
inline constexpr qint64 BLOCK_FRAMES = 65536;

// A float file can hold infinities and NaNs. Taken as samples they would
// swamp the peak and leave the picture empty, so they count as silence.
inline float finite_or_silence(float value)
{
    return std::isfinite(value) ? value : 0.0f;
}

// Asks for huge pages under a large buffer that is about to be filled:
// faulting in tens of megabytes page by page costs more than decoding them.
void advise_huge_pages(void *data, std::size_t bytes);

// Writes frames of interleaved samples into out from frame `at` on: as their
// mean when mono, otherwise one channel each.
void store_frames(std::vector<std::vector<float>> &out, std::size_t at, const float *interleaved, std::size_t frames,
                  std::size_t channels, bool mono);

// Collects decoded interleaved blocks either as one averaged channel or as
// one sequence per channel, so the interleaved file is never held whole.
class ChannelSink
{
public:
    ChannelSink(int channels, bool mono, qint64 expected_frames)
        : m_channels(std::max(1, channels))
        , m_mono(mono)
    {
        m_out.resize(mono ? 1 : static_cast<std::size_t>(m_channels));
        if (expected_frames > 0) {
            for (auto &channel : m_out) {
                channel.reserve(static_cast<std::size_t>(expected_frames));
                advise_huge_pages(channel.data(), channel.capacity() * sizeof(float));
            }
        }
    }

    [[nodiscard]] int channels() const { return m_channels; }

    void add(const float *interleaved, std::size_t frames)
    {
        const std::size_t at = m_out.front().size();
        for (auto &channel : m_out)
            channel.resize(at + frames);
        store_frames(m_out, at, interleaved, frames, static_cast<std::size_t>(m_channels), m_mono);
    }

    [[nodiscard]] qint64 frames() const { return static_cast<qint64>(m_out.front().size()); }

    [[nodiscard]] std::vector<std::vector<float>> take() { return std::move(m_out); }

private:
    int m_channels;
    bool m_mono;
    std::vector<std::vector<float>> m_out;
};

// A streamed decode gathered whole again, for the callers that want every
// sample of the song at once.
class CollectingSink : public AudioBlockSink
{
public:
    explicit CollectingSink(bool mono)
        : m_mono(mono)
    {
    }

    void start(int rate, int channels, qint64 expected_frames) override
    {
        m_rate = rate;
        m_sink.reset();
        m_sink.emplace(channels, m_mono, expected_frames);
    }
    void add(const float *interleaved, std::size_t frames) override { m_sink->add(interleaved, frames); }

    [[nodiscard]] qint64 frames() const { return m_sink ? m_sink->frames() : 0; }
    [[nodiscard]] DecodedAudio take() { return DecodedAudio{m_sink ? m_sink->take() : std::vector<std::vector<float>>{}, m_rate}; }

private:
    bool m_mono;
    int m_rate = 0;
    std::optional<ChannelSink> m_sink;
};

} // namespace tavrinel

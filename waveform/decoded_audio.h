#pragma once

// What every decoder gives back, and the stop a render can be cancelled by.

#include <QtGlobal>

#include <cstddef>
#include <exception>
#include <stop_token>
#include <vector>

namespace tavrinel {

// Thrown when a stop was requested; carries no message for the user.
class RenderCancelled : public std::exception
{
public:
    [[nodiscard]] const char *what() const noexcept override { return "render cancelled"; }
};

struct DecodedAudio {
    // One sequence for mono, otherwise one per channel, first channel first.
    std::vector<std::vector<float>> channels;
    int rate = 0;
};

// Where a decoder streams a song: told its layout, then fed its samples in
// order, block by block, so that nothing needs the whole song at once.
class AudioBlockSink
{
public:
    virtual ~AudioBlockSink() = default;
    // Before the first block, and again whenever the decode starts over
    // (another decoder after a failed one): what came before is void then.
    // expected_frames is 0 when the decoder cannot tell.
    virtual void start(int rate, int channels, qint64 expected_frames) = 0;
    // Frames of interleaved samples, channels() each, after start().
    virtual void add(const float *interleaved, std::size_t frames) = 0;
    // The same from the decoder's own buffer, which the sink may keep:
    // it may give back another one of the same size instead.
    virtual void add_owned(std::vector<float> &interleaved, std::size_t frames) { add(interleaved.data(), frames); }
};

inline void check_stop(const std::stop_token &stop)
{
    if (stop.stop_requested())
        throw RenderCancelled();
}

} // namespace tavrinel

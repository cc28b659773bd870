/*
 * Spreads interleaved blocks into per-channel buffers or one averaged buffer, replacing non-finite
 * samples with silence, and hints to Linux that large buffers should use huge pages.
 */
#include "waveform/channel_sink.h"

#include <cstdint>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace tavrinel {

void advise_huge_pages([[maybe_unused]] void *data, [[maybe_unused]] std::size_t bytes)
{
#ifdef __linux__
    constexpr std::uintptr_t huge = std::uintptr_t(2) << 20;
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    // The start is rounded up and the end down to 2 MiB, so the advice stays inside the buffer: 6
    // MiB starting at 3 MiB gives the range 4 to 8 MiB.
    const std::uintptr_t begin = (start + huge - 1) & ~(huge - 1);
    const std::uintptr_t end = (start + bytes) & ~(huge - 1);
    // A small buffer may hold no whole huge page; the unsigned difference would then be zero or
    // wrap round.
    if (end > begin)
        madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE);
#endif
}

void store_frames(std::vector<std::vector<float>> &out, std::size_t at, const float *interleaved, std::size_t frames,
                  std::size_t channels, bool mono)
{
    if (mono) {
        // Writes through raw pointers, so out must already hold at + frames values per channel;
        // ChannelSink::add resizes before calling.
        float *mixed = out.front().data() + at;
        if (channels == 1) {
            for (std::size_t f = 0; f < frames; ++f)
                mixed[f] = finite_or_silence(interleaved[f]);
        } else if (channels == 2) {
            // Halving before adding keeps two huge finite samples from overflowing to infinity.
            for (std::size_t f = 0; f < frames; ++f)
                mixed[f] = 0.5f * finite_or_silence(interleaved[2 * f]) + 0.5f * finite_or_silence(interleaved[2 * f + 1]);
        } else {
            // Summed in double: in single precision, loud channels of both
            // signs cancel and leave an error far above the mean's own rounding.
            const double count = static_cast<double>(channels);
            for (std::size_t f = 0; f < frames; ++f) {
                const float *frame = interleaved + f * channels;
                double sum = 0.0;
                for (std::size_t c = 0; c < channels; ++c)
                    sum += finite_or_silence(frame[c]);
                mixed[f] = static_cast<float>(sum / count);
            }
        }
        return;
    }
    // Each channel is picked out with a stride: in stereo, channel 1 reads samples 1, 3, 5 and so
    // on.
    for (std::size_t c = 0; c < channels; ++c) {
        float *own = out[c].data() + at;
        for (std::size_t f = 0; f < frames; ++f)
            own[f] = finite_or_silence(interleaved[f * channels + c]);
    }
}

} // namespace tavrinel

/*
 * Changes the sample rate by placing each output sample at its position in the input and blending
 * the two neighbours.
 */
#include "waveform/resample.h"

#include <algorithm>
#include <cstddef>

namespace tavrinel {

std::vector<float> resample_linear(const std::vector<float> &in, int from, int to)
{
    if (in.empty() || from == to)
        return in;
    const auto out_len = static_cast<std::size_t>(static_cast<double>(in.size()) * to / from);
    std::vector<float> out(out_len);
    const double step = static_cast<double>(from) / to;
    for (std::size_t i = 0; i < out_len; ++i) {
        const double pos = static_cast<double>(i) * step;
        const auto j = static_cast<std::size_t>(pos);
        const double frac = pos - static_cast<double>(j);
        // Positions can pass the last sample: three samples doubled in rate end at 2.5, where both
        // neighbours clamp to index 2.
        const float a = in[std::min(j, in.size() - 1)];
        const float b = in[std::min(j + 1, in.size() - 1)];
        out[i] = static_cast<float>(a + (b - a) * frac);
    }
    return out;
}

} // namespace tavrinel

#pragma once

#include <vector>

namespace tavrinel {

// Linear interpolation from one rate to another; only used when a caller
// asks for a rate other than the song's.
[[nodiscard]] std::vector<float> resample_linear(const std::vector<float> &in, int from, int to);

} // namespace tavrinel

#pragma once

// What every decoder gives back, and the stop a render can be cancelled by.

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

inline void check_stop(const std::stop_token &stop)
{
    if (stop.stop_requested())
        throw RenderCancelled();
}

} // namespace tavrinel

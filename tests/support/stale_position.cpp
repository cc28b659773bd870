/*
 * Answers a position query with an old value for a set number of calls, and counts seeks. The two
 * extern "C" functions carry libVLC's own names, so the program's calls bind to them, and they
 * reach the real ones through dlsym with RTLD_NEXT. The state is atomic because the calls may come
 * from other threads than the test's.
 */
#include "tests/support/stale_position.h"

#include <vlc/vlc.h>

#include <dlfcn.h>

#include <atomic>

namespace {

std::atomic<libvlc_media_player_t *> stale_player = nullptr;
std::atomic<qint64> stale_ms = 0;
std::atomic<int> stale_left = 0;
std::atomic<int> seek_count = 0;

} // namespace

extern "C" libvlc_time_t libvlc_media_player_get_time(libvlc_media_player_t *player)
{
    if (player == stale_player.load()) {
        int left = stale_left.load();
        while (left > 0) {
            // A failed exchange reloads left, so concurrent calls cannot take more old reports
            // than were asked for.
            if (stale_left.compare_exchange_weak(left, left - 1))
                return stale_ms.load();
        }
    }
    using GetTime = libvlc_time_t (*)(libvlc_media_player_t *);
    static const auto real = reinterpret_cast<GetTime>(dlsym(RTLD_NEXT, "libvlc_media_player_get_time"));
    return real(player);
}

extern "C" void libvlc_media_player_set_time(libvlc_media_player_t *player, libvlc_time_t time)
{
    ++seek_count;
    using SetTime = void (*)(libvlc_media_player_t *, libvlc_time_t);
    static const auto real = reinterpret_cast<SetTime>(dlsym(RTLD_NEXT, "libvlc_media_player_set_time"));
    real(player, time);
}

namespace tavrinel::test {

void report_old_position(libvlc_media_player_t *player, qint64 old_ms, int count)
{
    // Zeroed first and set last, so a call that sees the new count finds the new player and
    // position in place.
    stale_left = 0;
    stale_ms = old_ms;
    stale_player = player;
    stale_left = count;
}

int old_reports_left()
{
    return stale_left.load();
}

int seeks_asked()
{
    return seek_count.load();
}

} // namespace tavrinel::test

#pragma once

// libVLC under load reports the old position once more after a seek, before
// its input thread has handled it. That moment is too short to meet on
// purpose, so a test that links stale_position.cpp has libVLC's
// libvlc_media_player_get_time stood in for: it hands every call to the real
// libVLC, except the next few after report_old_position(), which report the
// old position as libVLC would. libvlc_media_player_set_time is stood in for
// too, to count the seeks asked of libVLC.

#include <QtGlobal>

struct libvlc_media_player_t;

namespace tavrinel::test {

// The next count reports of player's position read old_ms.
void report_old_position(libvlc_media_player_t *player, qint64 old_ms, int count = 1);

// How many of those old reports have not been read yet.
[[nodiscard]] int old_reports_left();

// How many seeks have been asked of libVLC so far.
[[nodiscard]] int seeks_asked();

} // namespace tavrinel::test

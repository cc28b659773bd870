#pragma once

// Whether a window rectangle remembered from an earlier run still fits one of
// today's screens (a monitor may be gone or smaller).

#include <QList>
#include <QRect>

namespace tavrinel {

// A window frame may stick out of its screen by this much (window managers
// place frames partly outside the work area).
inline constexpr int placement_tolerance_px = 16;

// True when some screen, grown by the tolerance, holds the whole rectangle.
[[nodiscard]] bool fits_some_screen(const QRect &window, const QList<QRect> &screens);

} // namespace tavrinel

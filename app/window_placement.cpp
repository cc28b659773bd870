/*
 * Tests the remembered rectangle whole against one screen at a time, so a window straddling two
 * monitors by more than the tolerance is refused.
 */
#include "app/window_placement.h"

namespace tavrinel {

bool fits_some_screen(const QRect &window, const QList<QRect> &screens)
{
    if (!window.isValid())
        return false;
    const QMargins tolerance(placement_tolerance_px, placement_tolerance_px, placement_tolerance_px,
                             placement_tolerance_px);
    for (const QRect &screen : screens) {
        if (screen.marginsAdded(tolerance).contains(window))
            return true;
    }
    return false;
}

} // namespace tavrinel

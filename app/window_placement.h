#pragma once

// Whether a window rectangle remembered from an earlier run still fits one of
// today's screens (a monitor may be gone or smaller).

#include <QList>
#include <QRect>

class QSettings;
class QSplitter;
class QWidget;

namespace tavrinel {

// A window frame may stick out of its screen by this much (window managers
// place frames partly outside the work area).
inline constexpr int placement_tolerance_px = 16;

// True when some screen, grown by the tolerance, holds the whole rectangle.
[[nodiscard]] bool fits_some_screen(const QRect &window, const QList<QRect> &screens);

struct Settings;

// The size, place and splitter sizes of the last run, when they still fit a screen.
void restore_window_layout(QWidget &window, QSplitter &panes, QSplitter &detail_panes, const Settings &config);
// The window's size and place and the splitters' sizes, into config and the store.
void remember_window_layout(const QWidget &window, const QSplitter &panes, const QSplitter &detail_panes,
                            Settings &config, QSettings &store);

} // namespace tavrinel

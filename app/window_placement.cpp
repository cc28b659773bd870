/*
 * Carries the window's rectangle and two splitter states between runs by way of Settings.
 * Remembering fills config and then writes those three keys to the store; restoring reads config
 * alone, and only the rectangle has to pass the screen check.
 */
#include "app/window_placement.h"

#include "app/settings_store.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QSplitter>
#include <QWidget>

namespace tavrinel {

bool fits_some_screen(const QRect &window, const QList<QRect> &screens)
{
    if (!window.isValid())
        return false;
    const QMargins tolerance(placement_tolerance_px, placement_tolerance_px, placement_tolerance_px,
                             placement_tolerance_px);
    // Each screen is tested alone, so a window spanning two monitors fails. With a tolerance of
    // 16, a screen starting at x = 0 accepts a left edge of -16 but not -17.
    for (const QRect &screen : screens) {
        if (screen.marginsAdded(tolerance).contains(window))
            return true;
    }
    return false;
}

void restore_window_layout(QWidget &window, QSplitter &panes, QSplitter &detail_panes, const Settings &config)
{
    QList<QRect> screens;
    for (const QScreen *screen : QGuiApplication::screens())
        screens.append(screen->availableGeometry());
    const QRect saved = config.window_geometry;
    // Otherwise the window keeps the geometry it already has.
    if (fits_some_screen(saved, screens)) {
        window.setGeometry(saved);
    }
    const QByteArray splitter = config.splitter_state;
    if (!splitter.isEmpty())
        (void)panes.restoreState(splitter);
    if (!config.detail_splitter_state.isEmpty())
        (void)detail_panes.restoreState(config.detail_splitter_state);
}

void remember_window_layout(const QWidget &window, const QSplitter &panes, const QSplitter &detail_panes,
                            Settings &config, QSettings &store)
{
    // For a maximised or full-screen window this is its ordinary rectangle, not the enlarged one.
    config.window_geometry = window.normalGeometry();
    config.splitter_state = panes.saveState();
    config.detail_splitter_state = detail_panes.saveState();
    write_settings(store, config,
                   {settings_keys::window_geometry, settings_keys::splitter_state, settings_keys::detail_splitter_state});
}

} // namespace tavrinel

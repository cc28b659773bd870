#pragma once

#include <QString>

namespace tavrinel {

#ifdef Q_OS_MACOS
inline constexpr int MAC_WIN_FLG = 2;
#else
inline constexpr int MAC_WIN_FLG = 1;
#endif

// The primary modifier as the user sees it named.
inline QString modifier_name_for(int mac_win_flg)
{
    return mac_win_flg == 2 ? QStringLiteral("command") : QStringLiteral("Ctrl");
}
inline const QString CTRL_CMD_STRING = modifier_name_for(MAC_WIN_FLG);

inline const QString VERSION_INFO = QStringLiteral("v1.1.2");
inline constexpr int STATUS_TOAST_SHOWTIME = 5000;

// The size of the rendered waveform picture, in pixels.
inline constexpr int WAVE_PICTURE_WIDTH = 1000;
inline constexpr int WAVE_PICTURE_HEIGHT = 220;

} // namespace tavrinel

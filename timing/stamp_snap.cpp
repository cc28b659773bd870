#include "timing/stamp_snap.h"

#include "waveform/voice_onsets.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdlib>

namespace tavrinel {

StampSnap snap_stamp(std::span<const qint64> onsets, qint64 key_ms, bool on, qint64 window_ms)
{
    if (!on)
        return {key_ms, std::nullopt};
    const std::optional<qint64> onset =
        nearest_onset(onsets, key_ms, std::clamp<qint64>(window_ms, 0, VOICE_SNAP_MAX_MS));
    if (!onset)
        return {key_ms, std::nullopt};
    if (std::abs(*onset - key_ms) < VOICE_ON_ONSET_MS)
        return {key_ms, 0};
    return {*onset, *onset - key_ms};
}

QString snap_status_text(qint64 moved_ms)
{
    const QString sign = moved_ms > 0 ? QStringLiteral("+") : QString();
    return QCoreApplication::translate("StampSnap", "%1%2 ms: 声の立ち上がりに合わせました")
        .arg(sign, QString::number(moved_ms));
}

} // namespace tavrinel

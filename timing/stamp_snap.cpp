#include "timing/stamp_snap.h"

#include "waveform/voice_onsets.h"

#include <QCoreApplication>

#include <algorithm>

namespace tavrinel {

StampSnap snap_stamp(std::span<const qint64> onsets, qint64 key_ms, bool on, qint64 window_ms)
{
    if (!on)
        return {key_ms, std::nullopt};
    // The rule is the voice analysis's own; this only says whether it moved
    // the stamp, and a press right on an onset snapped by 0 ms.
    const qint64 ms = snap_to_voice(onsets, key_ms, window_ms);
    if (ms == key_ms && !std::binary_search(onsets.begin(), onsets.end(), key_ms))
        return {key_ms, std::nullopt};
    return {ms, ms - key_ms};
}

QString snap_status_text(qint64 moved_ms)
{
    const QString sign = moved_ms > 0 ? QStringLiteral("+") : QString();
    return QCoreApplication::translate("StampSnap", "%1%2 ms: 声の立ち上がりに合わせました")
        .arg(sign, QString::number(moved_ms));
}

} // namespace tavrinel

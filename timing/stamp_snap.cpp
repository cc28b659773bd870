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
    // The rule is the voice analysis's own; this only says whether it moved
    // the stamp, and a press already on an onset (within VOICE_ON_ONSET_MS)
    // snapped by 0 ms.
    const qint64 ms = snap_to_voice(onsets, key_ms, window_ms);
    if (ms != key_ms)
        return {ms, ms - key_ms};
    const std::optional<qint64> onset =
        nearest_onset(onsets, key_ms, std::clamp<qint64>(window_ms, 0, VOICE_SNAP_MAX_MS));
    if (onset && std::abs(*onset - key_ms) < VOICE_ON_ONSET_MS)
        return {key_ms, 0};
    return {key_ms, std::nullopt};
}

QString snap_status_text(qint64 moved_ms)
{
    // QString::number writes the minus itself, so only the plus is added; zero has no sign.
    const QString sign = moved_ms > 0 ? QStringLiteral("+") : QString();
    return QCoreApplication::translate("StampSnap", "%1%2 ms: 声の立ち上がりに合わせました")
        .arg(sign, QString::number(moved_ms));
}

} // namespace tavrinel

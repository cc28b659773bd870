#pragma once

// A stamp by Return moved onto the voice onset near it. A person hears a
// line begin and presses 50-150 ms around it; where the song shows a voice
// beginning within the chosen window, that moment is what the stamp meant.

#include <QString>
#include <QtGlobal>

#include <optional>
#include <span>

namespace tavrinel {

struct StampSnap {
    qint64 ms = 0;                  // where the stamp goes
    std::optional<qint64> moved_ms; // onset less the key's time, when it snapped (0: on one already)
};

// key_ms (the stamp delay already taken off) moved as snap_to_voice moves a
// stamp (onto the nearest onset within window_ms, kept within 0..300 ms) when
// on; else key_ms as it is. A key closer than VOICE_ON_ONSET_MS to the onset
// is on it already and stays, moved by 0. onsets in time order.
[[nodiscard]] StampSnap snap_stamp(std::span<const qint64> onsets, qint64 key_ms, bool on, qint64 window_ms);

// "+34 ms: 声の立ち上がりに合わせました", the signed distance moved.
[[nodiscard]] QString snap_status_text(qint64 moved_ms);

} // namespace tavrinel

#pragma once

// libVLC reports the position in steps of about 250 ms, so between two
// reports the clock extrapolates from the last one with a monotonic clock,
// scaled by the playback rate.

#include <QtGlobal>

namespace tavrinel {

class InterpolatedClock
{
public:
    // reported: libVLC's position; now_s: monotonic seconds; is_playing is
    // asked only when the report has not changed since the last reading.
    template<typename IsPlaying>
    [[nodiscard]] qint64 read(qint64 reported, double now_s, double rate, IsPlaying &&is_playing)
    {
        if (reported != m_last_vlc_ms) {
            m_last_vlc_ms = reported;
            m_last_perf_time = now_s;
            return reported;
        }
        if (!is_playing() || m_last_perf_time == 0.0)
            return reported;
        const double elapsed = (now_s - m_last_perf_time) * 1000.0 * rate;
        return reported + static_cast<qint64>(elapsed);
    }

    void reset()
    {
        m_last_vlc_ms = 0;
        m_last_perf_time = 0.0;
    }

    [[nodiscard]] qint64 last_reported_ms() const { return m_last_vlc_ms; }
    [[nodiscard]] bool is_anchored() const { return m_last_perf_time != 0.0; }

private:
    qint64 m_last_vlc_ms = 0;
    double m_last_perf_time = 0.0;
};

} // namespace tavrinel

#pragma once

// libVLC reports the position in steps of about 250 ms, so between two
// reports the clock extrapolates from the last one with a monotonic clock,
// scaled by the playback rate.
//
// After a seek the clock starts from the target at once. libVLC reports the
// target at once too, but until its input thread has handled the seek it may
// report the old position once more; for a short while after a seek the clock
// therefore takes only reports that can belong to the time after it.

#include <QtGlobal>

#include <algorithm>
#include <limits>
#include <optional>

namespace tavrinel {

class InterpolatedClock
{
public:
    // How long after a seek a report must agree with the seek to be taken.
    // After that any report counts, so a seek that landed elsewhere shows.
    static constexpr double SEEK_SETTLE_S = 1.0;
    // How far a report may run ahead of where the clock can have got since
    // the seek (libVLC's reports lag the sound, they never lead it).
    static constexpr qint64 SEEK_AHEAD_TOLERANCE_MS = 50;

    // reported: libVLC's position; now_s: monotonic seconds; is_playing is
    // asked only when the clock extrapolates, never for a report it takes.
    template<typename IsPlaying>
    [[nodiscard]] qint64 read(qint64 reported, double now_s, double rate, IsPlaying &&is_playing)
    {
        if (m_seek && now_s - m_seek->at_s >= SEEK_SETTLE_S)
            end_seek_guard();
        if (m_seek)
            return read_after_seek(reported, now_s, rate, is_playing);
        if (reported != m_last_vlc_ms) {
            m_last_vlc_ms = reported;
            anchor(reported, now_s);
            return reported;
        }
        if (!is_playing() || m_anchor_s == 0.0)
            return reported;
        return m_anchor_ms + elapsed_ms(now_s, rate);
    }

    // A play or pause: the next reading anchors afresh. During a seek the
    // clock keeps its position and only restarts its time from there.
    void reset()
    {
        m_anchor_s = 0.0;
        if (m_seek)
            return;
        m_last_vlc_ms = 0;
        m_anchor_ms = 0;
    }

    // A seek to target_ms asked for at now_s.
    void seek(qint64 target_ms, double now_s)
    {
        m_seek = SeekGuard{target_ms, now_s};
        m_anchor_s = 0.0;
        anchor(target_ms, now_s);
    }

    // The position the clock showed age_s before now_s, when it read clock_ms
    // at now_s and ran at rate: never before the latest seek or start, where
    // the clock began to run.
    [[nodiscard]] qint64 position_before(qint64 clock_ms, double age_s, double now_s, double rate) const
    {
        const qint64 back = clock_ms - static_cast<qint64>(age_s * 1000.0 * rate);
        if (m_run_start_s == 0.0 || now_s - age_s >= m_run_start_s)
            return back;
        return std::max(back, m_run_start_ms);
    }

    [[nodiscard]] qint64 last_reported_ms() const { return m_last_vlc_ms; }
    [[nodiscard]] bool is_anchored() const { return m_anchor_s != 0.0; }
    [[nodiscard]] bool is_settling_after_seek() const { return m_seek.has_value(); }

private:
    struct SeekGuard
    {
        qint64 target_ms;
        double at_s;
    };

    template<typename IsPlaying>
    qint64 read_after_seek(qint64 reported, double now_s, double rate, IsPlaying &&is_playing)
    {
        if (m_anchor_s == 0.0)
            anchor(m_anchor_ms, now_s);
        if (reported != m_last_vlc_ms) {
            m_last_vlc_ms = reported;
            // Running from the last anchor at full speed is as far as the song
            // can have got; a report behind the target or beyond that reach
            // belongs to the time before the seek. A missing position counts.
            const qint64 reach = m_anchor_ms + elapsed_ms(now_s, rate) + SEEK_AHEAD_TOLERANCE_MS;
            if (reported < 0 || (reported >= m_seek->target_ms && reported <= reach)) {
                anchor(reported, now_s);
                return reported;
            }
        }
        if (!is_playing())
            return m_anchor_ms;
        return m_anchor_ms + elapsed_ms(now_s, rate);
    }

    void end_seek_guard()
    {
        m_seek.reset();
        // A report the guard left out is taken at the next reading.
        if (m_last_vlc_ms != m_anchor_ms)
            m_last_vlc_ms = std::numeric_limits<qint64>::min();
    }

    void anchor(qint64 position_ms, double now_s)
    {
        if (m_anchor_s == 0.0) {
            m_run_start_ms = position_ms;
            m_run_start_s = now_s;
        }
        m_anchor_ms = position_ms;
        m_anchor_s = now_s;
    }

    [[nodiscard]] qint64 elapsed_ms(double now_s, double rate) const
    {
        return static_cast<qint64>((now_s - m_anchor_s) * 1000.0 * rate);
    }

    qint64 m_last_vlc_ms = 0;
    qint64 m_anchor_ms = 0;
    double m_anchor_s = 0.0; // 0: not anchored
    qint64 m_run_start_ms = 0;
    double m_run_start_s = 0.0;
    std::optional<SeekGuard> m_seek;
};

} // namespace tavrinel

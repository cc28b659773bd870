#pragma once

// libVLC reports the position in steps of about 250 ms, so between two
// reports the clock extrapolates from the last one with a monotonic clock,
// scaled by the playback rate.
//
// After a seek the clock starts from the target at once. libVLC reports the
// target at once too, but until its input thread has handled the seek it may
// report the old position once more; for a short while after a seek the clock
// therefore takes only reports that can belong to the time after it.
//
// The song also starts again a little after the seek is asked for (libVLC
// flushes and refills its buffers). The clock learns that delay from the
// first report that moves on after each seek, and after the next seek holds
// the target for as long before it runs. Until a seek has shown it, a play's
// start (libVLC's output starts as it does after a seek) gives the guess, so
// that the first seek does not run ahead of the song.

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
    // The learned restart delay stays within this; more is a stall, not a seek.
    static constexpr double MAX_SEEK_RESTART_S = 0.1;

    // reported: libVLC's position; now_s: monotonic seconds; is_playing is
    // asked only when the clock extrapolates, never for a report it takes.
    template<typename IsPlaying>
    [[nodiscard]] qint64 read(qint64 reported, double now_s, double rate, IsPlaying &&is_playing)
    {
        if (m_seek.active && now_s - m_seek.at_s >= SEEK_SETTLE_S)
            end_seek_guard();
        if (m_seek.active)
            return read_after_seek(reported, now_s, rate, is_playing);
        if (reported != m_last_vlc_ms) {
            m_last_vlc_ms = reported;
            if (m_start)
                learn_start(reported, now_s, rate);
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
        m_start.reset();
        if (m_seek.active)
            return;
        m_last_vlc_ms = 0;
        m_anchor_ms = 0;
    }

    // A play asked for at now_s, after the reset, while libVLC reports the
    // song standing at standing_ms.
    void play(qint64 standing_ms, double now_s)
    {
        if (!m_seek.active)
            m_start = Start{standing_ms, now_s};
    }

    // A seek to target_ms asked for at now_s.
    void seek(qint64 target_ms, double now_s)
    {
        m_start.reset();
        m_seek = SeekGuard{true, target_ms, now_s, false};
        m_anchor_s = 0.0;
        anchor(target_ms, now_s + m_seek_restart_s);
    }

    // How long the song takes to go on after a seek, as learned so far.
    [[nodiscard]] double seek_restart_s() const { return m_seek_restart_s; }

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
    [[nodiscard]] bool is_settling_after_seek() const { return m_seek.active; }

private:
    struct SeekGuard
    {
        bool active = false; // until the reports have settled after a seek
        qint64 target_ms = 0;
        double at_s = 0.0;
        bool restart_learned = false;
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
            if (reported < 0 || (reported >= m_seek.target_ms && reported <= reach)) {
                if (reported > m_seek.target_ms && !m_seek.restart_learned)
                    learn_restart(reported, now_s, rate);
                // The target reported at once must not start the clock
                // before the song restarts.
                anchor(reported, reported == m_anchor_ms ? std::max(now_s, m_anchor_s) : now_s);
                return m_anchor_ms + elapsed_ms(now_s, rate);
            }
        }
        if (!is_playing())
            return m_anchor_ms;
        return m_anchor_ms + elapsed_ms(now_s, rate);
    }

    // The first report that moves on from the target is exact when it comes;
    // the clock's lead over it is how much later the song went on than the
    // clock assumed. The first seek's is taken whole, later ones half, so one
    // odd seek does not swing it.
    void learn_restart(qint64 reported, double now_s, double rate)
    {
        m_seek.restart_learned = true;
        const double lead_s = static_cast<double>(m_anchor_ms + elapsed_ms(now_s, rate) - reported) / 1000.0 / rate;
        const double weight = m_seeks_learned++ == 0 ? 1.0 : 0.5;
        m_seek_restart_s = std::clamp(m_seek_restart_s + lead_s * weight, 0.0, MAX_SEEK_RESTART_S);
    }

    // The first report that moves on after a play is exact when it comes: the
    // song went on as long before as it has moved. A stall or a report from
    // elsewhere (a jump, a missing position) teaches nothing.
    void learn_start(qint64 reported, double now_s, double rate)
    {
        const Start start = *m_start;
        if (reported == start.standing_ms)
            return;
        m_start.reset();
        if (m_seeks_learned > 0 || reported < start.standing_ms)
            return;
        const double delay_s = now_s - start.at_s - static_cast<double>(reported - start.standing_ms) / 1000.0 / rate;
        if (delay_s >= 0.0 && delay_s <= MAX_SEEK_RESTART_S)
            m_seek_restart_s = delay_s;
    }

    void end_seek_guard()
    {
        m_seek = SeekGuard{};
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

    // Never negative: after a seek the anchor may lie ahead, while the song restarts.
    [[nodiscard]] qint64 elapsed_ms(double now_s, double rate) const
    {
        return static_cast<qint64>(std::max(0.0, now_s - m_anchor_s) * 1000.0 * rate);
    }

    qint64 m_last_vlc_ms = 0;
    qint64 m_anchor_ms = 0;
    double m_anchor_s = 0.0; // 0: not anchored
    qint64 m_run_start_ms = 0;
    double m_run_start_s = 0.0;
    struct Start
    {
        qint64 standing_ms = 0;
        double at_s = 0.0;
    };

    SeekGuard m_seek;
    std::optional<Start> m_start; // a play whose first move is still to come
    double m_seek_restart_s = 0.0;
    int m_seeks_learned = 0;
};

} // namespace tavrinel

/*
 * Synthesises a track of evenly spaced clicks, and turns the times at which Return was pressed on
 * them into one delay and its spread. Click times and audio samples come from the same constants,
 * so a press can be compared directly with the click it answers. Measuring pairs presses with
 * clicks, takes the median difference and clamps it; the text functions only read that finished
 * measurement. A stamp is later shifted by the delay scaled with the playback rate.
 */
#include "timing/stamp_calibration.h"

#include <QCoreApplication>
#include <QFile>

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tavrinel {

namespace {

constexpr double CLICK_FREQUENCY_HZ = 1500.0;
// At 44100 Hz this is 1764 frames, or 60 full periods of the tone, far shorter than the click
// interval, so bursts never overlap.
constexpr qint64 CLICK_LENGTH_MS = 40;
constexpr qint64 CLICK_FADE_OUT_MS = 10;
constexpr double CLICK_AMPLITUDE = 0.7;

qint64 ms_to_frames(qint64 ms)
{
    // Multiplying before dividing keeps the fraction until the end: 40 ms gives 1764 frames, where
    // 44100 / 1000 taken first would give 1760.
    return ms * CLICK_TRACK_RATE / 1000;
}

// The middle value; for an even count the mean of the two middle values,
// rounded half away from zero. values must not be empty.
int median_of(std::vector<qint64> values)
{
    // Sorts the by-value copy, so the caller's order stays as it was.
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    if (n % 2 == 1)
        return static_cast<int>(values[n / 2]);
    // Differences can be negative, and lround treats both signs alike: 3 and 4 give 4, -3 and -4
    // give -4.
    return static_cast<int>(std::lround(static_cast<double>(values[n / 2 - 1] + values[n / 2]) / 2.0));
}

} // namespace

std::vector<qint64> click_times_ms()
{
    std::vector<qint64> times;
    // The starts run 2000, 3200 and so on up to 15200 ms.
    for (int i = 0; i < CLICK_COUNT; ++i)
        times.push_back(CLICK_LEAD_IN_MS + i * CLICK_INTERVAL_MS);
    return times;
}

qint64 click_track_length_ms()
{
    // Twelve clicks have eleven intervals between them, so the length is 2000 + 13200 + 3000 =
    // 18200 ms. The tail counts from the start of the last click and must stay longer than a
    // burst, or the sample loop would write past the buffer.
    return CLICK_LEAD_IN_MS + (CLICK_COUNT - 1) * CLICK_INTERVAL_MS + CLICK_TAIL_MS;
}

namespace {

std::vector<qint16> click_track_samples()
{
    const qint64 frames = ms_to_frames(click_track_length_ms());
    // Zero-filled, so whatever no burst overwrites is silence.
    std::vector<qint16> samples(static_cast<std::size_t>(frames), 0);
    const qint64 burst = ms_to_frames(CLICK_LENGTH_MS);
    const qint64 fade = ms_to_frames(CLICK_FADE_OUT_MS);
    for (const qint64 click : click_times_ms()) {
        const qint64 first = ms_to_frames(click);
        // With 1764 burst frames and 441 fade frames, the envelope is 1 up to i = 1323, then falls
        // in a straight line to 1/441 on the last frame.
        for (qint64 i = 0; i < burst; ++i) {
            // Full loudness from the first period, so the click is heard where it starts;
            // a short fade at the end keeps its end from clicking too.
            const double envelope = std::min(1.0, static_cast<double>(burst - i) / static_cast<double>(fade));
            // The phase counts from the start of the burst, not of the track, so every click has
            // the same waveform.
            const double phase = 2.0 * std::numbers::pi * CLICK_FREQUENCY_HZ * static_cast<double>(i) / CLICK_TRACK_RATE;
            // A cosine starts at its peak, so the first sample is loud.
            samples[static_cast<std::size_t>(first + i)] =
                static_cast<qint16>(std::lround(32767.0 * CLICK_AMPLITUDE * envelope * std::cos(phase)));
        }
    }

    return samples;
}

} // namespace

bool write_click_track(const QString &path)
{
    const std::vector<qint16> samples = click_track_samples();
    SF_INFO format{};
    format.samplerate = CLICK_TRACK_RATE;
    format.channels = 1;
    format.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE *file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &format);
    if (!file)
        return false;
    const auto frames = static_cast<sf_count_t>(samples.size());
    // With one channel a frame is a single sample, so the vector's size is the frame count; a
    // shorter count returned means a partial write.
    const bool written = sf_writef_short(file, samples.data(), frames) == frames;
    // sf_close stands first so that the file is closed even after a failed write; the other order
    // would skip it. A failing close also counts as failure.
    return sf_close(file) == 0 && written;
}

DelayMeasurement measure_stamp_delay(std::span<const qint64> click_times, std::span<const qint64> press_times)
{
    DelayMeasurement m;
    std::vector<qint64> presses(press_times.begin(), press_times.end());
    // In time order, the first press met for a click is also the earliest one, which the taken
    // flags below rely on.
    std::sort(presses.begin(), presses.end());
    std::vector<bool> click_taken(click_times.size(), false);
    std::vector<qint64> differences;

    for (const qint64 press : presses) {
        std::optional<std::size_t> nearest;
        for (std::size_t c = 0; c < click_times.size(); ++c) {
            const qint64 distance = std::abs(press - click_times[c]);
            // The last condition settles a tie by click time, so the result doesn't depend on the
            // order of click_times.
            if (distance <= MAX_PAIRING_DISTANCE_MS
                && (!nearest || distance < std::abs(press - click_times[*nearest])
                    || (distance == std::abs(press - click_times[*nearest]) && click_times[c] < click_times[*nearest])))
                nearest = c;
        }
        if (!nearest) {
            ++m.stray;
        } else if (click_taken[*nearest]) {
            ++m.repeated;
        } else {
            click_taken[*nearest] = true;
            differences.push_back(press - click_times[*nearest]);
        }
    }

    m.paired = static_cast<int>(differences.size());
    // The counts are still returned, so the caller can say why there is no result. This also keeps
    // an empty list away from median_of.
    if (m.paired < MIN_PAIRED_PRESSES)
        return m;
    // A single wild press hardly matters: differences 100, 100, 120, 140, 160, 160, 180, 400 have
    // the median 150, and their deviations have the median 30.
    const int median = median_of(differences);
    std::vector<qint64> deviations;
    for (const qint64 d : differences)
        deviations.push_back(std::abs(d - median));
    StampDelay result;
    result.delay_ms = clamp_stamp_delay(median);
    // A median of 530 is stored as 500 and flagged. The spread is still measured around 530, the
    // unclamped value.
    result.clamped = result.delay_ms != median;
    result.spread_ms = median_of(deviations);
    m.result = result;
    return m;
}

QString measurement_progress(const DelayMeasurement &measurement)
{
    // Each click takes one press, so the count never passes the clicks.
    return QStringLiteral("%1 / %2").arg(measurement.paired).arg(CLICK_COUNT);
}

QString describe_measurement(const DelayMeasurement &measurement)
{
    QString text;
    if (const std::optional<StampDelay> &r = measurement.result) {
        text = QCoreApplication::translate("StampCalibration", "遅延 (中央値): %1 ms / ばらつき (中央絶対偏差): %2 ms")
                   .arg(r->delay_ms)
                   .arg(r->spread_ms);
        if (r->clamped)
            text += u'\n'
                + QCoreApplication::translate("StampCalibration", "測定値が範囲外のため %1 ms にしました").arg(r->delay_ms);
    } else {
        // translate fills in %n from the paired count, leaving %1 for arg.
        text = QCoreApplication::translate("StampCalibration",
                                           "クリックに合った Enter が %n 回しかありません。%1 回以上必要です。保存できません。",
                                           nullptr, measurement.paired)
                   .arg(MIN_PAIRED_PRESSES);
    }
    // Added with or without a result, since uncounted presses may explain a missing one.
    if (measurement.stray + measurement.repeated > 0)
        text += u'\n'
            + QCoreApplication::translate("StampCalibration",
                                          "クリックから離れた Enter %1 回と、同じクリックへの 2 回目以降の Enter %2 回は数えていません")
                  .arg(measurement.stray)
                  .arg(measurement.repeated);
    return text;
}

int clamp_stamp_delay(int delay_ms)
{
    return std::clamp(delay_ms, MIN_STAMP_DELAY_MS, MAX_STAMP_DELAY_MS);
}

qint64 apply_stamp_delay(qint64 position_ms, int delay_ms, double rate)
{
    // The delay is scaled before rounding: 200 ms at rate 1.5 takes 300 ms off the position. A
    // negative delay moves the stamp later.
    const auto shift = static_cast<qint64>(std::lround(static_cast<double>(delay_ms) * rate));
    return std::max<qint64>(0, position_ms - shift);
}

} // namespace tavrinel

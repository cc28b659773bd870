/*
 * Builds a song's peaks, spectrogram, picture line and centre voice on a worker thread while the
 * decoder is still delivering blocks. The decoding side calls start(), then add() or add_owned()
 * per block, append() if the song was read in halves, and finish(). Blocks pass through a bounded
 * queue and their buffers return through a spare list. The worker uses the builders and the
 * progress settings without the mutex while it is busy, so the other methods change them only
 * after wait_idle(). An exception on the worker is kept and rethrown from a later call that waits.
 */
#include "waveform/song_analysis.h"

#include "waveform/centre_voice.h"
#include "waveform/channel_sink.h"
#include "waveform/peak_data.h"
#include "waveform/spectrogram.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace tavrinel {

// Everything one block feeds, kept together so that start() replaces it and finish() takes it away
// as a whole.
struct SongAnalysis::Builders {
    Builders(int sample_rate, int channel_count, qint64 expected_samples, int width_px, qint64 first_sample)
        : rate(sample_rate)
        , expected(expected_samples)
        , peaks(sample_rate)
        , spectrogram(sample_rate, expected_samples, first_sample)
        , line(width_px, expected_samples)
    {
        if (first_sample > 0)
            line.start_at(first_sample);
        if (channel_count >= 2)
            centre.emplace(sample_rate, expected_samples, first_sample);
    }

    // block is the mono mix of the same frames as interleaved, so its size counts frames, and
    // interleaved must hold block.size() * channel_count floats.
    void add(std::span<const float> block, const float *interleaved, int channel_count)
    {
        peaks.add(block);
        spectrogram.add(block);
        line.add(block);
        if (centre)
            centre->add(interleaved, block.size(), channel_count);
    }

    int rate;
    qint64 expected;
    PeakData::Builder peaks;
    Spectrogram::Builder spectrogram;
    LinePicker line;
    // Stereo songs only: the voice heard from the middle.
    std::optional<CentreVoice::Builder> centre;
};

SongAnalysis::SongAnalysis(int width_px, qint64 first_sample)
    : width(width_px)
    , lane_start(first_sample)
{
    worker = std::thread([this] { analyse(); });
}

SongAnalysis::~SongAnalysis()
{
    {
        // Set under the mutex, or the worker could test the condition, miss the notification and
        // sleep on, leaving join() waiting.
        std::scoped_lock lock(mutex);
        closing = true;
    }
    changed.notify_all();
    worker.join();
}

void SongAnalysis::on_progress(std::function<void(const PartialSong &)> report, std::chrono::milliseconds interval)
{
    std::unique_lock lock(mutex);
    wait_idle(lock);
    progress = std::move(report);
    progress_interval = interval;
}

void SongAnalysis::draw_progress(int height_px, const QColor &wave_color, const QColor &bg_color)
{
    std::unique_lock lock(mutex);
    wait_idle(lock);
    progress_pictures = true;
    picture_height = height_px;
    picture_wave = wave_color;
    picture_background = bg_color;
}

void SongAnalysis::wait_idle(std::unique_lock<std::mutex> &lock)
{
    // An empty queue is not enough: the last block may still be in the worker's hands, which busy
    // tells. A failure is taken out as it is thrown, so it surfaces once.
    changed.wait(lock, [this] { return (queue.empty() && !busy) || failure; });
    if (failure)
        std::rethrow_exception(std::exchange(failure, nullptr));
}

void SongAnalysis::start(int rate, int channel_count, qint64 expected_frames)
{
    std::unique_lock lock(mutex);
    wait_idle(lock);
    builders.reset(); // the last attempt's memory goes first
    channels = std::max(1, channel_count);
    builders = std::make_unique<Builders>(rate, channels, std::max<qint64>(expected_frames, 0), width, lane_start);
    // The epoch value marks that nothing was reported yet, which lets the first block report at
    // once.
    last_report = {};
}

std::vector<float> SongAnalysis::take_spare()
{
    std::scoped_lock lock(mutex);
    if (spare.empty())
        return {};
    std::vector<float> block = std::move(spare.back());
    spare.pop_back();
    return block;
}

void SongAnalysis::hand_over(std::vector<float> block)
{
    std::unique_lock lock(mutex);
    // Holds the decoder back: with four blocks queued, the next waits until analyse() takes one
    // out. A failure ends the wait too.
    changed.wait(lock, [this] { return queue.size() < QUEUE_BLOCKS || failure; });
    if (failure)
        std::rethrow_exception(std::exchange(failure, nullptr));
    queue.push_back(std::move(block));
    lock.unlock();
    changed.notify_all();
}

void SongAnalysis::add(const float *interleaved, std::size_t frames)
{
    if (frames == 0)
        return;
    std::vector<float> block = take_spare();
    block.assign(interleaved, interleaved + frames * static_cast<std::size_t>(channels));
    hand_over(std::move(block));
}

// The decoder's buffer goes to the queue as it is and a spare takes its
// place: the decode, the slower side, copies nothing.
void SongAnalysis::add_owned(std::vector<float> &interleaved, std::size_t frames)
{
    if (frames == 0)
        return;
    std::vector<float> block = take_spare();
    // The caller gets back a buffer as long as the one it gave, since stream_sndfile() reads its
    // next block into it without resizing. The contents are whatever the spare held.
    block.resize(interleaved.size());
    std::swap(block, interleaved);
    // A short read leaves old samples at the tail: 1000 stereo frames keep 2000 floats, and
    // analyse() derives the frame count from this size.
    block.resize(frames * static_cast<std::size_t>(channels));
    hand_over(std::move(block));
}

void SongAnalysis::analyse()
{
    std::unique_lock lock(mutex);
    for (;;) {
        changed.wait(lock, [this] { return closing || !queue.empty(); });
        // Tested before the queue, so blocks still waiting at destruction are dropped.
        if (closing)
            return;
        std::vector<float> block = std::move(queue.front());
        queue.erase(queue.begin());
        // Set before the mutex is released; otherwise wait_idle() would see an empty queue and let
        // others at the builders during this block.
        busy = true;
        lock.unlock();
        changed.notify_all(); // room in the queue
        std::exception_ptr failed;
        try {
            const std::size_t frames = block.size() / static_cast<std::size_t>(channels);
            mixed.front().resize(frames);
            store_frames(mixed, 0, block.data(), frames, static_cast<std::size_t>(channels), true);
            builders->add(mixed.front(), block.data(), channels);
            // Inside the try, so an exception from the caller's report function also becomes a
            // failure.
            report_progress();
        } catch (...) {
            failed = std::current_exception();
        }
        lock.lock();
        busy = false;
        if (failed) {
            failure = failed;
            // The builders have missed a block, so those queued behind it are of no use.
            queue.clear();
        }
        // Kept at its size: a block handed out again is not filled first.
        spare.push_back(std::move(block));
        lock.unlock();
        changed.notify_all();
        lock.lock();
    }
}

void SongAnalysis::report_progress()
{
    // A song read in a few blocks is drawn whole before a report would show.
    if (!progress || (builders->expected > 0 && builders->expected < SHORT_SONG_FRAMES))
        return;
    const auto now = std::chrono::steady_clock::now();
    // Taking the parts copies what is ready, which grows with the song: the
    // reports thin out so that they stay a tenth of the work at most.
    const auto wait = std::max<std::chrono::steady_clock::duration>(progress_interval, 10 * report_cost);
    // With a 100 ms interval, a report that cost 30 ms puts the next one off to 300 ms.
    if (last_report != std::chrono::steady_clock::time_point{} && now - last_report < wait)
        return;
    PartialSong part;
    part.peaks = std::make_shared<const PeakData>(builders->peaks.snapshot());
    part.spectrogram = std::make_shared<const Spectrogram>(builders->spectrogram.snapshot());
    part.expected_samples = builders->expected;
    const qint64 read = builders->peaks.sample_count();
    // Without a known length there is no scale to draw on, and a song longer than announced would
    // run past the right edge.
    if (progress_pictures && part.expected_samples > 1 && read > 0 && read <= part.expected_samples) {
        const std::vector<LinePoint> line = builders->line.points_so_far();
        part.picture = draw_line_points(line, part.expected_samples, width, picture_height, picture_wave,
                                        picture_background);
        // The column of the last sample read: at width 1000 with 1001 samples expected and 501
        // read, it is 500, and columns 501 to 999 are painted as not ready.
        const int read_x = static_cast<int>(std::ceil(static_cast<double>(read - 1) * width
                                                      / static_cast<double>(part.expected_samples - 1)));
        if (read_x + 1 < width) {
            QPainter painter(&part.picture);
            painter.fillRect(read_x + 1, 0, width - read_x - 1, picture_height, picture_background);
            painter.fillRect(read_x + 1, 0, width - read_x - 1, picture_height,
                             not_ready_brush(picture_wave, picture_background));
        }
    }
    progress(part);
    last_report = std::chrono::steady_clock::now();
    // Includes the time spent in the report function, not just the copying.
    report_cost = last_report - now;
}

// later must hold the samples that follow this one's. It is left without builders, so its own
// finish() would give an empty result.
void SongAnalysis::append(SongAnalysis &later)
{
    std::unique_lock lock(mutex);
    wait_idle(lock);
    std::unique_lock later_lock(later.mutex);
    later.wait_idle(later_lock);
    if (!builders || !later.builders)
        return;
    builders->peaks.append(std::move(later.builders->peaks));
    builders->spectrogram.append(std::move(later.builders->spectrogram));
    builders->line.append(later.builders->line);
    // A voice covering only one half is dropped.
    if (builders->centre && later.builders->centre)
        builders->centre->append(std::move(*later.builders->centre));
    else
        builders->centre.reset();
    later.builders.reset();
}

SongAnalysis::Result SongAnalysis::finish(const std::stop_token &stop)
{
    std::unique_ptr<Builders> done;
    {
        std::unique_lock lock(mutex);
        wait_idle(lock);
        // Moved out so that the long work below runs without the mutex.
        done = std::move(builders);
    }
    check_stop(stop);
    Result result;
    if (!done) {
        result.song.peaks = std::make_shared<const PeakData>();
        result.song.spectrogram = std::make_shared<const Spectrogram>();
        return result;
    }
    result.rate = done->rate;
    result.samples = done->peaks.sample_count();
    result.line = done->line.points();
    Spectrogram levels = done->spectrogram.finish(stop);
    // A stopped spectrogram finish() returns an empty result, so this check must come before
    // levels is used.
    check_stop(stop);
    if (done->centre) {
        // Must precede the move into a const spectrogram; a voice whose frame count differs from
        // the spectrogram's is ignored.
        levels.set_centre_voice(done->centre->finish(stop));
        check_stop(stop);
    }
    auto spectrogram = std::make_shared<const Spectrogram>(std::move(levels));
    result.song.peaks = std::make_shared<const PeakData>(done->peaks.finish());
    result.song.spectrogram = std::move(spectrogram);
    return result;
}

} // namespace tavrinel

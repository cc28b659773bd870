#include "waveform/mpeg_decode.h"

#include "waveform/channel_sink.h"

#include <QFile>
#include <QFileInfo>

#include <mpg123.h>

#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace tavrinel {

namespace {

struct Mpg123Deleter {
    void operator()(mpg123_handle *handle) const
    {
        mpg123_close(handle);
        mpg123_delete(handle);
    }
};

mpg123_ssize_t read_qfile(void *handle, void *buffer, std::size_t count)
{
    const qint64 got = static_cast<QFile *>(handle)->read(static_cast<char *>(buffer), static_cast<qint64>(count));
    return got < 0 ? -1 : static_cast<mpg123_ssize_t>(got);
}

off_t seek_qfile(void *handle, off_t offset, int whence)
{
    auto *file = static_cast<QFile *>(handle);
    qint64 target = offset;
    if (whence == SEEK_CUR)
        target += file->pos();
    else if (whence == SEEK_END)
        target += file->size();
    else if (whence != SEEK_SET)
        return -1;
    if (target < 0 || !file->seek(target))
        return -1;
    return static_cast<off_t>(target);
}

// One MPEG stream opened through libmpg123 and scanned to its end, so its
// length is counted from the frames themselves and a seek lands on the sample.
struct MpegStream {
    std::unique_ptr<QFile> file; // read by the handle, so it outlives it
    std::unique_ptr<mpg123_handle, Mpg123Deleter> handle;
    long rate = 0;
    int channels = 0;
    qint64 length = 0; // frames per channel; 0 when unknown
};

std::optional<MpegStream> open_mpeg(const QString &path)
{
    static std::once_flag init_once;
    std::call_once(init_once, [] { mpg123_init(); });

    MpegStream stream;
    int err = MPG123_OK;
    stream.handle.reset(mpg123_new(nullptr, &err));
    if (!stream.handle || err != MPG123_OK)
        return std::nullopt;
    mpg123_handle *mh = stream.handle.get();
    mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_FORCE_FLOAT | MPG123_QUIET, 0.0);
    // A seek decodes this many frames before its target and drops them, so
    // the bit reservoir and the filter banks are filled as in a decode from
    // the start (511 bytes of reservoir span at most 22 of the smallest
    // frames). What follows a seek then matches that decode to the last bit
    // or two: the synthesis may add its terms in another order.
    mpg123_param(mh, MPG123_PREFRAMES, 32, 0.0);
    mpg123_format_none(mh);
    const long *rates = nullptr;
    std::size_t rate_count = 0;
    mpg123_rates(&rates, &rate_count);
    for (std::size_t i = 0; i < rate_count; ++i)
        mpg123_format(mh, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);

    // Read through QFile: its buffer spares a system call per frame, and
    // QFile opens any file name on every system.
    stream.file = std::make_unique<QFile>(path);
    if (!stream.file->open(QIODevice::ReadOnly))
        return std::nullopt;
    if (mpg123_replace_reader_handle(mh, &read_qfile, &seek_qfile, nullptr) != MPG123_OK
        || mpg123_open_handle(mh, stream.file.get()) != MPG123_OK)
        return std::nullopt;
    if (mpg123_scan(mh) != MPG123_OK)
        return std::nullopt;
    int encoding = 0;
    if (mpg123_getformat(mh, &stream.rate, &stream.channels, &encoding) != MPG123_OK || stream.rate <= 0
        || stream.channels <= 0 || encoding != MPG123_ENC_FLOAT_32)
        return std::nullopt;
    const off_t length = mpg123_length(mh);
    stream.length = length > 0 ? static_cast<qint64>(length) : 0;
    return stream;
}

// The whole stream from its start into sink, decoded until the stream says
// it is done; false when it fails or holds no MPEG audio after all.
bool stream_mpeg_whole(MpegStream &stream, AudioBlockSink &sink, const std::stop_token &stop)
{
    mpg123_handle *mh = stream.handle.get();
    int channels = stream.channels;
    sink.start(static_cast<int>(stream.rate), channels, stream.length);
    qint64 frames = 0;
    std::vector<float> block(static_cast<std::size_t>(BLOCK_FRAMES) * 2);
    for (;;) {
        check_stop(stop);
        std::size_t done = 0;
        const int rc = mpg123_read(mh, reinterpret_cast<unsigned char *>(block.data()), block.size() * sizeof(float),
                                   &done);
        if (done > 0) {
            const std::size_t got = done / sizeof(float) / static_cast<std::size_t>(channels);
            sink.add_owned(block, got);
            frames += static_cast<qint64>(got);
        }
        if (rc == MPG123_DONE)
            break;
        if (rc == MPG123_NEW_FORMAT) {
            long new_rate = 0;
            int new_channels = 0;
            int encoding = 0;
            if (mpg123_getformat(mh, &new_rate, &new_channels, &encoding) != MPG123_OK)
                return false;
            // A stream that changes its layout midway is left to ffmpeg.
            if (frames > 0 && (new_rate != stream.rate || new_channels != channels))
                return false;
            if (new_channels != channels || new_rate != stream.rate) {
                channels = new_channels;
                sink.start(static_cast<int>(new_rate), channels, stream.length);
            }
            stream.rate = new_rate;
            continue;
        }
        if (rc != MPG123_OK)
            return false;
    }
    // Nothing decoded means this was no MPEG audio after all.
    return frames > 0;
}

std::optional<DecodedAudio> decode_mpeg_whole(MpegStream &stream, bool mono, const std::stop_token &stop)
{
    CollectingSink sink(mono);
    if (!stream_mpeg_whole(stream, sink, stop))
        return std::nullopt;
    return sink.take();
}

enum class PartResult { complete, failed, cancelled };

// Where the second half starts: on a whole block of the coarsest peaks, so
// that the halves' peaks join, and the same for every decode in halves, so
// that they all give the same samples.
qint64 halves_middle(qint64 length)
{
    constexpr qint64 block = 16384;
    return length >= 4 * block ? length / 2 / block * block : length / 2;
}

// Reads from the stream's position up to frame `to`, handing each block of
// frames to take(block, frames, at). A last part must end exactly at `to`; an
// earlier one stops there.
template<typename TakeFrames>
PartResult read_part(MpegStream &stream, qint64 from, qint64 to, bool last, const std::stop_token &stop,
                     TakeFrames take)
{
    mpg123_handle *mh = stream.handle.get();
    const auto channels = static_cast<std::size_t>(stream.channels);
    std::vector<float> block(static_cast<std::size_t>(BLOCK_FRAMES) * channels);
    qint64 at = from;
    for (;;) {
        if (stop.stop_requested())
            return PartResult::cancelled;
        std::size_t done = 0;
        const int rc = mpg123_read(mh, reinterpret_cast<unsigned char *>(block.data()), block.size() * sizeof(float),
                                   &done);
        auto frames = static_cast<qint64>(done / sizeof(float) / channels);
        if (frames > 0) {
            if (at + frames > to) {
                if (last)
                    return PartResult::failed; // more than the scan counted
                frames = to - at;
            }
            take(block, static_cast<std::size_t>(frames), at);
            at += frames;
            if (!last && at == to)
                return PartResult::complete;
        }
        if (rc == MPG123_DONE)
            return last && at == to ? PartResult::complete : PartResult::failed;
        if (rc == MPG123_NEW_FORMAT) {
            long rate = 0;
            int new_channels = 0;
            int encoding = 0;
            if (mpg123_getformat(mh, &rate, &new_channels, &encoding) != MPG123_OK || rate != stream.rate
                || new_channels != stream.channels)
                return PartResult::failed;
            continue;
        }
        if (rc != MPG123_OK)
            return PartResult::failed;
    }
}

// Decodes from the stream's position into frames [from, to) of out.
PartResult decode_part(MpegStream &stream, bool mono, std::vector<std::vector<float>> &out, std::size_t from,
                       std::size_t to, bool last, const std::stop_token &stop)
{
    const auto channels = static_cast<std::size_t>(stream.channels);
    return read_part(stream, static_cast<qint64>(from), static_cast<qint64>(to), last, stop,
                     [&](const std::vector<float> &block, std::size_t frames, qint64 at) {
                         store_frames(out, static_cast<std::size_t>(at), block.data(), frames, channels, mono);
                     });
}

// The two halves of the stream at once, each on its own thread and its own
// handle, written straight into their places.
std::optional<DecodedAudio> decode_mpeg_halves(MpegStream &first, const QString &path, bool mono,
                                               const std::stop_token &stop)
{
    std::optional<MpegStream> second = open_mpeg(path);
    if (!second || second->rate != first.rate || second->channels != first.channels
        || second->length != first.length || first.length < 2)
        return std::nullopt;
    const auto length = static_cast<std::size_t>(first.length);
    const auto middle = static_cast<std::size_t>(halves_middle(first.length));
    if (mpg123_seek(second->handle.get(), static_cast<off_t>(middle), SEEK_SET) != static_cast<off_t>(middle))
        return std::nullopt;

    std::vector<std::vector<float>> out(mono ? 1 : static_cast<std::size_t>(first.channels));
    for (auto &channel : out) {
        channel.reserve(length);
        advise_huge_pages(channel.data(), channel.capacity() * sizeof(float));
        channel.resize(length);
    }
    PartResult second_result = PartResult::failed;
    {
        std::jthread other([&] {
            try {
                second_result = decode_part(*second, mono, out, middle, length, true, stop);
            } catch (...) {
                second_result = PartResult::failed; // only a block that could not be allocated
            }
        });
        const PartResult first_result = decode_part(first, mono, out, 0, middle, false, stop);
        other.join();
        if (first_result == PartResult::cancelled || second_result == PartResult::cancelled)
            throw RenderCancelled();
        if (first_result != PartResult::complete || second_result != PartResult::complete)
            return std::nullopt;
    }
    return DecodedAudio{std::move(out), static_cast<int>(first.rate)};
}

// Songs this long are decoded in two halves at once; below it a second
// thread costs more than it saves.
constexpr qint64 MPEG_HALVES_MIN_FRAMES = qint64(1) << 20;

// As decode_part, into a sink that has been started.
PartResult stream_part(MpegStream &stream, AudioBlockSink &sink, qint64 from, qint64 to, bool last,
                       const std::stop_token &stop)
{
    const auto block_size = static_cast<std::size_t>(BLOCK_FRAMES) * static_cast<std::size_t>(stream.channels);
    return read_part(stream, from, to, last, stop, [&](std::vector<float> &block, std::size_t frames, qint64) {
        sink.add_owned(block, frames);
        block.resize(block_size);
    });
}

} // namespace

bool stream_mpeg_halves(const QString &path, AudioBlockSink &first_sink,
                        const std::function<AudioBlockSink &(qint64 middle)> &second_sink, const std::stop_token &stop)
{
    check_stop(stop);
    if (std::thread::hardware_concurrency() < 2)
        return false;
    std::optional<MpegStream> first = open_mpeg(path);
    if (!first || first->length < MPEG_HALVES_MIN_FRAMES)
        return false;
    std::optional<MpegStream> second = open_mpeg(path);
    check_stop(stop);
    if (!second || second->rate != first->rate || second->channels != first->channels
        || second->length != first->length)
        return false;
    const qint64 middle = halves_middle(first->length);
    if (mpg123_seek(second->handle.get(), static_cast<off_t>(middle), SEEK_SET) != static_cast<off_t>(middle))
        return false;
    first_sink.start(static_cast<int>(first->rate), first->channels, first->length);
    AudioBlockSink &later = second_sink(middle);
    later.start(static_cast<int>(first->rate), first->channels, first->length);
    PartResult second_result = PartResult::failed;
    std::exception_ptr second_failure;
    PartResult first_result = PartResult::failed;
    {
        std::jthread other([&] {
            try {
                second_result = stream_part(*second, later, middle, second->length, true, stop);
            } catch (...) {
                second_failure = std::current_exception();
            }
        });
        try {
            first_result = stream_part(*first, first_sink, 0, middle, false, stop);
        } catch (...) {
            other.join();
            throw;
        }
    }
    if (second_failure)
        std::rethrow_exception(second_failure);
    if (first_result == PartResult::cancelled || second_result == PartResult::cancelled)
        throw RenderCancelled();
    return first_result == PartResult::complete && second_result == PartResult::complete;
}

bool has_mpeg_suffix(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == QLatin1String("mp3") || suffix == QLatin1String("mp2") || suffix == QLatin1String("mp1")
        || suffix == QLatin1String("mpga");
}

std::optional<DecodedAudio> decode_mpeg_any_way(const QString &path, bool mono, const std::stop_token &stop)
{
    check_stop(stop);
    std::optional<MpegStream> stream = open_mpeg(path);
    check_stop(stop);
    if (!stream)
        return std::nullopt;
    if (stream->length >= MPEG_HALVES_MIN_FRAMES && std::thread::hardware_concurrency() >= 2) {
        if (auto decoded = decode_mpeg_halves(*stream, path, mono, stop))
            return decoded;
        stream = open_mpeg(path); // the first half moved the stream on
        if (!stream)
            return std::nullopt;
    }
    return decode_mpeg_whole(*stream, mono, stop);
}

bool stream_mpeg(const QString &path, AudioBlockSink &sink, const std::stop_token &stop)
{
    check_stop(stop);
    std::optional<MpegStream> stream = open_mpeg(path);
    check_stop(stop);
    return stream && stream_mpeg_whole(*stream, sink, stop);
}

std::optional<DecodedAudio> decode_mpeg(const QString &path, bool mono, int parts, std::stop_token stop)
{
    check_stop(stop);
    std::optional<MpegStream> stream = open_mpeg(path);
    check_stop(stop);
    if (!stream)
        return std::nullopt;
    if (parts >= 2)
        return decode_mpeg_halves(*stream, path, mono, stop);
    return decode_mpeg_whole(*stream, mono, stop);
}

} // namespace tavrinel

#include "waveform/sndfile_decode.h"

#include "waveform/channel_sink.h"

#include <QFile>
#include <QFileInfo>

#include <sndfile.h>

#include <algorithm>
#include <exception>
#include <functional>
#include <thread>
#include <memory>

namespace tavrinel {

namespace {

// The most samples any codec packs into a byte of the file.
constexpr qint64 MAX_SAMPLES_PER_BYTE = 8192;

SNDFILE *open_sndfile(const QString &path, SF_INFO *info)
{
#ifdef Q_OS_WIN
    return sf_wchar_open(reinterpret_cast<const wchar_t *>(path.utf16()), SFM_READ, info);
#else
    return sf_open(QFile::encodeName(path).constData(), SFM_READ, info);
#endif
}

struct SndfileCloser {
    void operator()(SNDFILE *file) const { sf_close(file); }
};

} // namespace

bool stream_sndfile(const QString &path, AudioBlockSink &sink, const std::stop_token &stop, bool *is_mpeg)
{
    SF_INFO info{};
    std::unique_ptr<SNDFILE, SndfileCloser> file(open_sndfile(path, &info));
    if (!file || info.channels <= 0 || info.samplerate <= 0)
        return false;
    if ((info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_MPEG) {
        *is_mpeg = true;
        return false;
    }
    // The header's frame count only sizes the first allocations, and a
    // damaged header can claim terabytes. No codec packs more than a few
    // thousand samples into a byte (FLAC's blocks of silence come closest),
    // so the file's size caps the claim.
    const qint64 plausible_samples = QFileInfo(path).size() * MAX_SAMPLES_PER_BYTE;
    const qint64 claimed = info.frames < SF_COUNT_MAX ? info.frames : 0;
    const qint64 expected = std::min<qint64>(claimed, plausible_samples / info.channels);
    sink.start(info.samplerate, info.channels, std::max<qint64>(expected, 0));
    std::vector<float> block(static_cast<std::size_t>(BLOCK_FRAMES) * static_cast<std::size_t>(info.channels));
    for (;;) {
        check_stop(stop);
        const sf_count_t got = sf_readf_float(file.get(), block.data(), BLOCK_FRAMES);
        if (got <= 0)
            break;
        sink.add_owned(block, static_cast<std::size_t>(got));
    }
    return sf_error(file.get()) == SF_ERR_NO_ERROR;
}

namespace {

// Formats whose seek lands on the sample and whose decode is exact, so that
// a song read from its middle gives the samples a read from its start does.
bool seeks_exactly(int format)
{
    switch (format & SF_FORMAT_TYPEMASK) {
    case SF_FORMAT_WAV:
    case SF_FORMAT_WAVEX:
    case SF_FORMAT_AIFF:
    case SF_FORMAT_W64:
    case SF_FORMAT_RF64:
    case SF_FORMAT_CAF:
    case SF_FORMAT_FLAC:
        break;
    default:
        return false;
    }
    switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_PCM_16:
    case SF_FORMAT_PCM_24:
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_FLOAT:
    case SF_FORMAT_DOUBLE:
        return true;
    default:
        return false;
    }
}

// Frames [from, to) into sink; a last part must end at the file's end exactly.
bool read_part(SNDFILE *file, int channels, AudioBlockSink &sink, qint64 from, qint64 to, bool last,
               const std::stop_token &stop)
{
    std::vector<float> block(static_cast<std::size_t>(BLOCK_FRAMES) * static_cast<std::size_t>(channels));
    qint64 at = from;
    while (at < to) {
        check_stop(stop);
        const sf_count_t got = sf_readf_float(file, block.data(), std::min<qint64>(BLOCK_FRAMES, to - at));
        if (got <= 0)
            return false;
        sink.add_owned(block, static_cast<std::size_t>(got));
        block.resize(static_cast<std::size_t>(BLOCK_FRAMES) * static_cast<std::size_t>(channels));
        at += got;
    }
    if (last && sf_readf_float(file, block.data(), 1) != 0)
        return false; // more than the header said
    return sf_error(file) == SF_ERR_NO_ERROR;
}

// Songs this long are read in two halves at once.
constexpr qint64 HALVES_MIN_FRAMES = qint64(1) << 20;

} // namespace

bool stream_sndfile_halves(const QString &path, AudioBlockSink &first_sink,
                           const std::function<AudioBlockSink &(qint64 middle)> &second_sink,
                           const std::stop_token &stop)
{
    check_stop(stop);
    if (std::thread::hardware_concurrency() < 2)
        return false;
    SF_INFO info{};
    std::unique_ptr<SNDFILE, SndfileCloser> first(open_sndfile(path, &info));
    if (!first || info.channels <= 0 || info.samplerate <= 0 || !info.seekable || !seeks_exactly(info.format)
        || info.frames < HALVES_MIN_FRAMES || info.frames >= SF_COUNT_MAX
        || info.frames > QFileInfo(path).size() * MAX_SAMPLES_PER_BYTE / info.channels)
        return false;
    SF_INFO second_info{};
    std::unique_ptr<SNDFILE, SndfileCloser> second(open_sndfile(path, &second_info));
    if (!second || second_info.frames != info.frames || second_info.channels != info.channels)
        return false;
    const qint64 length = info.frames;
    // On a whole block of the coarsest peaks, so that the halves' peaks join.
    const qint64 middle = length / 2 / 16384 * 16384;
    if (sf_seek(second.get(), middle, SEEK_SET) != middle)
        return false;
    first_sink.start(info.samplerate, info.channels, length);
    AudioBlockSink &later = second_sink(middle);
    later.start(info.samplerate, info.channels, length);
    bool second_done = false;
    std::exception_ptr second_failure;
    bool first_done = false;
    {
        std::jthread other([&] {
            try {
                second_done = read_part(second.get(), info.channels, later, middle, length, true, stop);
            } catch (...) {
                second_failure = std::current_exception();
            }
        });
        try {
            first_done = read_part(first.get(), info.channels, first_sink, 0, middle, false, stop);
        } catch (...) {
            other.join();
            if (second_failure)
                std::rethrow_exception(second_failure);
            throw;
        }
    }
    if (second_failure)
        std::rethrow_exception(second_failure);
    return first_done && second_done;
}

std::optional<DecodedAudio> decode_sndfile(const QString &path, bool mono, const std::stop_token &stop,
                                           bool *is_mpeg)
{
    CollectingSink sink(mono);
    if (!stream_sndfile(path, sink, stop, is_mpeg))
        return std::nullopt;
    return sink.take();
}

} // namespace tavrinel

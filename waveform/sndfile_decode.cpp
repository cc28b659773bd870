#include "waveform/sndfile_decode.h"

#include "waveform/channel_sink.h"

#include <QFile>
#include <QFileInfo>

#include <sndfile.h>

#include <algorithm>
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

std::optional<DecodedAudio> decode_sndfile(const QString &path, bool mono, const std::stop_token &stop,
                                           bool *is_mpeg)
{
    CollectingSink sink(mono);
    if (!stream_sndfile(path, sink, stop, is_mpeg))
        return std::nullopt;
    return sink.take();
}

} // namespace tavrinel

/*
 * Tells whether libsndfile or libmpg123 can get samples from the start of a file. Cheap file
 * checks come first, then one small block through libsndfile, then a longer run through libmpg123;
 * the first success settles it. Each attempt opens and closes its own handle.
 */
#include "waveform/audio_probe.h"


#include <QFile>
#include <QFileInfo>

#include <mpg123.h>
#include <sndfile.h>

#include <array>
#include <memory>
#include <mutex>

namespace tavrinel {

namespace {

bool sndfile_reads_start(const QString &path)
{
    SF_INFO info{};
    SNDFILE *file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (!file)
        return false;
    bool reads = false;
    // At most 64 channels, so that the 64 frames read below fit the block's 4096 floats; stereo
    // fills 128 of them.
    if (info.frames > 0 && info.channels > 0 && info.samplerate > 0 && info.channels <= 64) {
        std::array<float, 64 * 64> block{};
        reads = sf_readf_float(file, block.data(), 64) > 0;
    }
    sf_close(file);
    return reads;
}

bool mpeg_reads_start(const QString &path)
{
    static std::once_flag init_once;
    std::call_once(init_once, [] { mpg123_init(); });
    int err = MPG123_OK;
    const std::unique_ptr<mpg123_handle, void (*)(mpg123_handle *)> handle(mpg123_new(nullptr, &err),
                                                                           [](mpg123_handle *h) {
                                                                               mpg123_close(h);
                                                                               mpg123_delete(h);
                                                                           });
    if (!handle)
        return false;
    mpg123_handle *mh = handle.get();
    mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    // Garbage may hold a byte pattern that looks like one frame header; a
    // song goes on with frame after frame.
    mpg123_param(mh, MPG123_RESYNC_LIMIT, 4096, 0.0);
    if (mpg123_open(mh, QFile::encodeName(path).constData()) != MPG123_OK)
        return false;
    // 36864 bytes: 8 frames of 1152 samples in 16-bit stereo, or 16 such frames in mono.
    constexpr std::size_t WANTED_BYTES = 8 * 1152 * 2 * 2;
    std::array<unsigned char, 16384> block{};
    std::size_t decoded = 0;
    for (int attempt = 0; attempt < 64 && decoded < WANTED_BYTES; ++attempt) {
        std::size_t done = 0;
        const int rc = mpg123_read(mh, block.data(), block.size(), &done);
        // Added before the result is checked, since the read that reaches the end may still
        // deliver bytes. MPG123_NEW_FORMAT only announces the format, so the loop goes on.
        decoded += done;
        if (rc != MPG123_OK && rc != MPG123_NEW_FORMAT)
            break;
    }
    return decoded >= WANTED_BYTES;
}

} // namespace

bool in_process_decoder_reads_start(const QString &path)
{
    const QFileInfo info(path);
    // A missing path or a directory fails isFile, so neither decoder is asked to open it.
    if (!info.isFile() || !info.isReadable() || info.size() == 0)
        return false;
    if (sndfile_reads_start(path))
        return true;
    return mpeg_reads_start(path);
}

} // namespace tavrinel

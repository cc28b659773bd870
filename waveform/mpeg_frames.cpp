/*
 * Tells MPEG audio from other bytes by its frame headers. One function turns a four-byte header
 * into a frame length and a key. The other skips a leading ID3v2 tag, tries the offsets after it
 * one by one, and hops from header to header by those lengths while the key stays the same. No
 * state is kept between calls.
 */
#include "waveform/mpeg_frames.h"

#include <QByteArray>
#include <QFile>

#include <algorithm>

namespace tavrinel {

std::optional<MpegFrame> mpeg_frame_at(const unsigned char *p)
{
    // The sync is eleven set bits: byte 0 and the top three of byte 1. The caller must have four
    // readable bytes at p.
    if (p[0] != 0xFF || (p[1] & 0xE0) != 0xE0)
        return std::nullopt;
    const int version = (p[1] >> 3) & 3; // 0: 2.5, 1: reserved, 2: 2, 3: 1
    const int layer = (p[1] >> 1) & 3;   // 0: reserved, 1: III, 2: II, 3: I
    const int bitrate_index = p[2] >> 4;
    const int rate_index = (p[2] >> 2) & 3;
    const int padding = (p[2] >> 1) & 1;
    if (version == 1 || layer == 0 || bitrate_index == 0 || bitrate_index == 15 || rate_index == 3 || (p[3] & 3) == 2)
        return std::nullopt;
    static constexpr int bitrates[5][14] = {
        {32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448}, // MPEG 1, layer I
        {32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},    // MPEG 1, layer II
        {32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},     // MPEG 1, layer III
        {32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},    // MPEG 2 and 2.5, layer I
        {8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},         // MPEG 2 and 2.5, layers II and III
    };
    static constexpr int rates[3][3] = {{11025, 12000, 8000}, {22050, 24000, 16000}, {44100, 48000, 32000}};
    const bool mpeg1 = version == 3;
    // The layer bits count backwards, so in MPEG 1 layer III (bits 1) gets row 2 and layer I (bits
    // 3) row 0.
    const int table = mpeg1 ? 3 - layer : (layer == 3 ? 3 : 4);
    const int bitrate = bitrates[table][bitrate_index - 1] * 1000;
    const int rate = rates[version == 0 ? 0 : version - 1][rate_index];
    int length = 0;
    if (layer == 3)
        length = (12 * bitrate / rate + padding) * 4;
    else if (layer == 1 && !mpeg1)
        length = 72 * bitrate / rate + padding;
    else
        length = 144 * bitrate / rate + padding;
    // Bit rate and padding stay out of the key, so a stream of variable bit rate still matches
    // itself.
    return MpegFrame{length, (version << 4) | (layer << 2) | rate_index};
}

bool has_mpeg_audio_frames(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    qint64 start = 0;
    const QByteArray head = file.read(10);
    if (head.size() == 10 && head.startsWith("ID3")) {
        const auto b = [&head](int i) { return qint64(static_cast<unsigned char>(head[i]) & 0x7F); };
        // The tag size holds seven bits per byte and leaves out the ten-byte header and the
        // optional footer: size bytes 0, 0, 2, 1 mean 257, so the search starts at 267.
        start = 10 + ((b(6) << 21) | (b(7) << 14) | (b(8) << 7) | b(9)) + ((head[5] & 0x10) ? 10 : 0);
    }
    constexpr qint64 search = 64 * 1024;
    constexpr qint64 chain = 4;
    if (!file.seek(start))
        return false;
    // The extra 8192 bytes let a chain that starts near the end of the search window be followed
    // past it.
    const QByteArray bytes = file.read(search + chain * 2048);
    const bool reaches_end = file.atEnd();
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qint64 size = bytes.size();
    for (qint64 i = 0; i + 4 <= std::min(size, search); ++i) {
        const std::optional<MpegFrame> first = mpeg_frame_at(p + i);
        if (!first)
            continue;
        qint64 at = i;
        qint64 frames = 0;
        // A hop may land beyond the bytes read; the bound is checked before the next header is
        // touched.
        while (frames < chain && at + 4 <= size) {
            const std::optional<MpegFrame> frame = mpeg_frame_at(p + at);
            if (!frame || frame->key != first->key)
                break;
            at += frame->length;
            ++frames;
        }
        // Fewer than four frames count only if the last one ends exactly at the end of the file;
        // reaches_end tells that from the end of the buffer.
        if (frames == chain || (frames >= 1 && reaches_end && at == size))
            return true;
    }
    return false;
}

} // namespace tavrinel

#pragma once

// Where MPEG audio (MP1, MP2, MP3) really is in a file: its frame headers,
// and the rule that tells an MP3 from other bytes that happen to hold two
// headers in a row.

#include <QString>

#include <optional>

namespace tavrinel {

// The length in bytes of the MPEG audio frame whose header starts at p (four
// bytes), with its version, layer and rate as a key that the frames of one
// stream share; nothing for bytes that are no frame header (a reserved
// version, layer, rate or emphasis, a free or bad bit rate).
struct MpegFrame {
    int length = 0;
    int key = 0;
};
[[nodiscard]] std::optional<MpegFrame> mpeg_frame_at(const unsigned char *p);

// Whether the file holds MPEG audio where an MP3 has it. A reader that takes
// a file for MPEG audio once two frame headers anywhere in it follow each
// other (TagLib does) takes random bytes of a few kilobytes for it often. An
// MP3 has its first frame within 64 KiB after its ID3v2 tag, and four frames
// of one stream in a row there (or as many as reach the end of a short file).
[[nodiscard]] bool has_mpeg_audio_frames(const QString &path);

} // namespace tavrinel

#pragma once

// The last resort for a song the in-process decoders cannot read: an ffmpeg
// child process that writes raw float samples to a pipe.

#include "waveform/decoded_audio.h"

#include <QString>

#include <optional>
#include <stop_token>

namespace tavrinel {

// The ffmpeg stage alone, with the given executable. Throws UserFacingError
// when ffmpeg fails or gives no samples, RenderCancelled once stop is requested.
[[nodiscard]] DecodedAudio decode_with_ffmpeg(const QString &exe, const QString &path, std::optional<int> sr,
                                              bool mono, std::stop_token stop = {});

// The same, streamed into sink block by block (mono: one channel, else two).
void stream_with_ffmpeg(const QString &exe, const QString &path, std::optional<int> sr, bool mono,
                        AudioBlockSink &sink, const std::stop_token &stop);

// ffmpeg on the search path, else an ffmpeg beside the application's executable.
[[nodiscard]] std::optional<QString> _get_ffmpeg_cmd();

} // namespace tavrinel

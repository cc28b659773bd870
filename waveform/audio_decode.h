#pragma once

// Decoding audio files into 32-bit float samples: in-process first (libmpg123
// for MPEG audio, libsndfile for the rest), an ffmpeg child process when that
// fails. Each stage has its own file; this one chooses between them.

#include "common/user_facing_error.h"
#include "waveform/decoded_audio.h"

#include <QString>

#include <optional>
#include <stop_token>

namespace tavrinel {

// sr: resample to this rate; mono: mix all channels by their average.
// Throws UserFacingError, or RenderCancelled once stop is requested.
[[nodiscard]] DecodedAudio load_audio_any(const QString &audio_path, std::optional<int> sr = std::nullopt,
                                          bool mono = true, std::stop_token stop = {});

// The in-process stage alone; nothing when it cannot read the file.
[[nodiscard]] std::optional<DecodedAudio> decode_in_process(const QString &path, bool mono, std::stop_token stop = {});

// The path the decoders read for audio_path (a name that differs only in
// its Unicode normalisation found as the file that is there).
[[nodiscard]] QString resolved_audio_path(const QString &audio_path);

// The song streamed into sink block by block, in process when it can be,
// from an ffmpeg child (mono, at 44.1 kHz) otherwise; the sink is
// started over when one decoder gives up midway. Throws UserFacingError, or
// RenderCancelled once stop is requested.
void stream_audio_any(const QString &audio_path, AudioBlockSink &sink, const std::stop_token &stop = {});

} // namespace tavrinel

#pragma once

// WAV, FLAC, Ogg Vorbis, Opus and the other formats libsndfile reads, in process.

#include "waveform/decoded_audio.h"

#include <QString>

#include <optional>
#include <stop_token>

namespace tavrinel {

// Nothing when libsndfile cannot read the file; *is_mpeg tells that it found
// MPEG audio, which libmpg123 decodes better.
[[nodiscard]] std::optional<DecodedAudio> decode_sndfile(const QString &path, bool mono, const std::stop_token &stop,
                                                         bool *is_mpeg);

// The same, streamed into sink block by block; false when libsndfile cannot
// read the file (the sink may have had blocks by then).
[[nodiscard]] bool stream_sndfile(const QString &path, AudioBlockSink &sink, const std::stop_token &stop,
                                  bool *is_mpeg);

} // namespace tavrinel

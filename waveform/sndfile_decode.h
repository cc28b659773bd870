#pragma once

// WAV, FLAC, Ogg Vorbis, Opus and the other formats libsndfile reads, in process.

#include "waveform/decoded_audio.h"

#include <QString>

#include <functional>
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

// A long uncompressed or FLAC song's two halves at once, each on its own
// thread, in order into its own sink, as stream_mpeg_halves; false when the
// file is short, compressed otherwise, not seekable, or there is no second core.
[[nodiscard]] bool stream_sndfile_halves(const QString &path, AudioBlockSink &first,
                                         const std::function<AudioBlockSink &(qint64 middle)> &second,
                                         const std::stop_token &stop);

} // namespace tavrinel

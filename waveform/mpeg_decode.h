#pragma once

// MPEG audio (MP1, MP2, MP3) through libmpg123, in process.

#include "waveform/decoded_audio.h"

#include <QString>

#include <functional>
#include <optional>
#include <stop_token>

namespace tavrinel {

// Whether the file's suffix names MPEG audio.
[[nodiscard]] bool has_mpeg_suffix(const QString &path);

// libmpg123 alone; nothing when it cannot read the file. parts 2 decodes the
// two halves at once on two threads and gives nothing when they do not join
// up exactly; the in-process stage does that for long songs on its own.
[[nodiscard]] std::optional<DecodedAudio> decode_mpeg(const QString &path, bool mono, int parts,
                                                      std::stop_token stop = {});

// A long song in two halves at once when there is a second core; the whole
// stream in one go otherwise, or when the halves do not join up. Nothing when
// libmpg123 cannot read the file.
[[nodiscard]] std::optional<DecodedAudio> decode_mpeg_any_way(const QString &path, bool mono,
                                                              const std::stop_token &stop);

// The whole stream in order into sink, block by block, on this thread; false
// when libmpg123 cannot read the file (the sink may have had blocks by then).
[[nodiscard]] bool stream_mpeg(const QString &path, AudioBlockSink &sink, const std::stop_token &stop);

// A long stream's two halves at once, each on its own thread, in order
// into its own sink: the first half into first, the rest into the sink
// second gives for the sample the rest starts at (a whole number of 16384
// samples). False, and the sinks perhaps half fed, when the song is short,
// there is no second core, or the halves do not join up.
[[nodiscard]] bool stream_mpeg_halves(const QString &path, AudioBlockSink &first,
                                      const std::function<AudioBlockSink &(qint64 middle)> &second,
                                      const std::stop_token &stop);

} // namespace tavrinel

#pragma once

// A quick look at a file before it replaces the open song: whether the
// in-process decoders (libsndfile, libmpg123) read its first samples. It
// reads a few kilobytes, not the song, so it may run on the GUI thread.

#include <QString>

namespace tavrinel {

[[nodiscard]] bool in_process_decoder_reads_start(const QString &path);

} // namespace tavrinel

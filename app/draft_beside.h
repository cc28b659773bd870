#pragma once

// A draft written beside its song: the song's lyrics found as the queue
// finds them (the .lrc or .txt with its name, else its tags), the song heard
// and drafted, and the draft written as <song>.lrc, only where no LRC is
// yet. A song with an LRC beside it, with no lyrics or with lyrics already
// stamped is passed over, so a second run writes nothing over the first.
// No window: the command line and the queue's drafts both use it.

#include "lyrics/lyrics_file.h"
#include "timing/song_draft.h"
#include "waveform/spectrogram.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <stop_token>
#include <vector>

namespace tavrinel {

// The song decoded and heard as the render does. Throws UserFacingError (in one line) naming the song
// when it is missing or cannot be read as audio.
[[nodiscard]] Spectrogram song_spectrogram(const QString &song);

// The lyrics with their drafted stamps, as the bytes of an LRC.
[[nodiscard]] QByteArray drafted_lrc_bytes(const ParsedLyrics &lyrics, const DraftResult &draft,
                                           const DraftOptions &options);

// Writes bytes to path only when nothing is there: the whole file appears at
// once, and a file made there meanwhile (by anyone) is never replaced.
// Throws UserFacingError when path exists or cannot be written.
void write_new_file(const QString &path, const QByteArray &bytes);

// Where a draft beside song goes: <song>.lrc.
[[nodiscard]] QString lrc_beside(const QString &song);

struct SongDraftOutcome {
    enum class Kind { drafted, skipped, failed, stopped };
    Kind kind = Kind::failed;
    QString reason;  // why skipped or failed, in one line
    QString written; // the LRC written, when drafted
    // The drafted lines (rows of the written LRC's lyric lines, and how sure
    // the draft was of each), when drafted.
    std::vector<DraftedLine> lines;
};

// Drafts song beside itself. progress (0..1) is called now and then; a stop
// requested before the file is written writes nothing.
[[nodiscard]] SongDraftOutcome draft_beside_song(const QString &song, const DraftOptions &options,
                                                 std::stop_token stop = {},
                                                 const std::function<void(double)> &progress = {});

} // namespace tavrinel

#pragma once

// Drafts the song on a thread of its own, so that the window keeps its tick
// while the draft listens: one run at a time, its progress and its result
// reported by queued signal. What the draft heard of a song is kept for the
// next run on the same song, so a refit after a correction only fits lines. A request carries what the run reads (taken
// before it starts) and what the window needs to take the result: the rows
// whose drafted stamps it takes and the lines as they were, so that a line
// changed while the draft ran keeps the person's change.

#include "lyrics/lyrics_document.h"
#include "timing/draft_review.h"
#include "timing/song_draft.h"

#include <QObject>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace tavrinel {

class Spectrogram;

struct DraftRequest {
    // A whole-song draft, or the lines after a correction fitted anew.
    enum class Kind { whole_song, refit };
    Kind kind = Kind::whole_song;
    std::shared_ptr<const Spectrogram> spectrogram;
    std::vector<DraftLineInput> lines; // one per row of the document
    DraftOptions options;
    std::vector<int> rows;      // the rows whose drafted stamps are taken, in list order
    QStringList lines_at_start; // the document's lines when the request was made
    int corrected_row = -1;     // for a refit: the line whose correction asked for it
};

// The drafted stamps of a finished run that may still be taken: those of the
// request's rows whose line is as it was when the draft began (nothing at
// all once the line count changed). The stamps for the document and the
// entries for the review, in list order.
struct TakenDraft {
    std::vector<LineStamp> stamps;
    std::vector<DraftedStamp> drafted;
    int passed_over = 0; // rows of the request whose line changed meanwhile
};
[[nodiscard]] TakenDraft draft_to_take(const DraftRequest &request, const DraftResult &result,
                                       const QStringList &lines_now);

// The lines as the draft reads them: each line's text without its tags,
// whether it is blank, and its stamp as an anchor unless its row is free
// (to be drafted).
[[nodiscard]] std::vector<DraftLineInput> draft_inputs(const LyricsDocument &document, const std::vector<bool> &free_rows);

class DraftThread;

class DraftRunner : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~DraftRunner() override;

    // Starts the request; a run still going is cancelled and its result dropped.
    void start(DraftRequest request);
    // The run stops at its next check and reports cancelled().
    void cancel();
    [[nodiscard]] bool is_running() const { return running != nullptr; }
    [[nodiscard]] std::optional<DraftRequest::Kind> running_kind() const;

signals:
    void progress(double fraction);
    void finished(const tavrinel::DraftRequest &request, const tavrinel::DraftResult &result);
    void cancelled(const tavrinel::DraftRequest &request);

private:
    DraftThread *running = nullptr;
    // What was heard of the song whose spectrogram this is.
    std::weak_ptr<const Spectrogram> heard_song;
    std::shared_ptr<const SongVoice> heard;
};

} // namespace tavrinel

#pragma once

// The songs of the queue drafted on a worker thread, one after another, each
// beside itself (draft_beside_song): the window stays free meanwhile. Each
// song's start, progress and outcome are reported by queued signal, and a
// stop ends the run at the next check of the song being drafted, writing
// nothing for it.

#include "app/draft_beside.h"

#include <QObject>
#include <QStringList>

#include <stop_token>

class QThread;

namespace tavrinel {

class QueueDrafts : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    // Stops a run still going and waits for it.
    ~QueueDrafts() override;

    // Drafts songs in order; refused (false) while a run goes on.
    bool start(const QStringList &songs, const DraftOptions &options = {});
    // The run stops at its next check and reports finished(true).
    void stop();
    [[nodiscard]] bool is_running() const { return worker != nullptr; }
    // How far the whole run is, 0..1.
    [[nodiscard]] double overall() const;
    // The song under way, counted from 0, among how many the run drafts.
    [[nodiscard]] int song_index() const { return songs_done; }
    [[nodiscard]] int run_length() const { return song_count; }

    // How the songs of the run (or the last one) ended so far.
    struct Tally {
        int drafted = 0;
        int skipped = 0;
        int failed = 0;
    };
    [[nodiscard]] Tally tally() const { return m_tally; }

signals:
    // index counts from 0 among count songs.
    void song_started(const QString &song, int index, int count);
    void song_progress(const QString &song, double fraction);
    void song_finished(const QString &song, const tavrinel::SongDraftOutcome &outcome);
    void finished(bool stopped);

private:
    void count_outcome(SongDraftOutcome::Kind kind);

    QThread *worker = nullptr;
    std::stop_source stopping;
    int song_count = 0;
    int songs_done = 0;
    double song_fraction = 0.0;
    Tally m_tally;
};

} // namespace tavrinel

/*
 * Drafts a list of songs one after another on a single worker thread. The worker never touches the
 * counters itself: it posts each start, fraction and outcome as a queued call, so they change only
 * in start() and in the thread this object lives in. A stop is only a request that the worker
 * notices between songs or inside a draft, and the next run is refused until the worker's end has
 * been handled.
 */
#include "app/queue_drafts.h"

#include <QThread>

namespace tavrinel {

QueueDrafts::~QueueDrafts()
{
    if (worker) {
        stopping.request_stop();
        worker->wait();
        delete worker;
    }
}

bool QueueDrafts::start(const QStringList &songs, const DraftOptions &options)
{
    if (worker)
        return false;
    // A stop source that was asked to stop stays that way, so each run takes a fresh one.
    stopping = std::stop_source();
    song_count = int(songs.size());
    songs_done = 0;
    song_fraction = 0.0;
    m_tally = {};
    worker = QThread::create([this, songs, options, stop = stopping.get_token()] {
        const int count = int(songs.size());
        for (int index = 0; index < count && !stop.stop_requested(); ++index) {
            const QString &song = songs.at(index);
            QMetaObject::invokeMethod(this, [this, song, index, count] {
                songs_done = index;
                song_fraction = 0.0;
                emit song_started(song, index, count);
            }, Qt::QueuedConnection);
            const SongDraftOutcome outcome = draft_beside_song(song, options, stop, [this, &song](double fraction) {
                QMetaObject::invokeMethod(this, [this, song, fraction] {
                    song_fraction = fraction;
                    emit song_progress(song, fraction);
                }, Qt::QueuedConnection);
            });
            // A stopped song posts no outcome, so it is neither tallied nor counted as done.
            if (outcome.kind == SongDraftOutcome::Kind::stopped)
                break;
            QMetaObject::invokeMethod(this, [this, song, outcome, index] {
                songs_done = index + 1;
                song_fraction = 0.0;
                count_outcome(outcome.kind);
                emit song_finished(song, outcome);
            }, Qt::QueuedConnection);
        }
    });
    // The thread's finished signal is queued behind the calls the worker posted, so the last
    // outcome is tallied before this runs. The pointer is cleared before the signal goes out, so a
    // listener may start the next run at once.
    connect(worker, &QThread::finished, this, [this] {
        worker->deleteLater();
        worker = nullptr;
        emit finished(stopping.stop_requested());
    });
    worker->start(QThread::LowPriority);
    return true;
}

void QueueDrafts::stop()
{
    if (worker)
        stopping.request_stop();
}

void QueueDrafts::count_outcome(SongDraftOutcome::Kind kind)
{
    switch (kind) {
    case SongDraftOutcome::Kind::drafted:
        ++m_tally.drafted;
        return;
    case SongDraftOutcome::Kind::skipped:
        ++m_tally.skipped;
        return;
    case SongDraftOutcome::Kind::failed:
        ++m_tally.failed;
        return;
    case SongDraftOutcome::Kind::stopped:
        return;
    }
}

double QueueDrafts::overall() const
{
    // With 2 of 4 songs done and the third half way, this gives (2 + 0.5) / 4 = 0.625; an empty
    // run gives 0.
    return song_count > 0 ? (songs_done + song_fraction) / song_count : 0.0;
}

} // namespace tavrinel

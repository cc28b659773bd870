#pragma once

// Keeps one running instance's recovery file in step with its unsaved lyrics.
// A change schedules one write at most delay_ms() later: the first change
// starts the wait and later ones join it, so that steady typing is still
// written every two seconds and an idle document is never written. The write
// runs on a worker thread of its own, in order with the removals, so that a
// removal is never overtaken by an older write. The file sits beside a lock
// file that tells other instances this one is alive; a recovery file whose
// lock nobody holds belongs to an instance that died.

#include "lyrics/recovery_file.h"

#include <QDateTime>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

namespace tavrinel {

class RecoveryAutosave : public QObject
{
    Q_OBJECT

public:
    // What to write now; nothing when the document needs no recovery file.
    using SnapshotSource = std::function<std::optional<RecoverySnapshot>()>;

    static constexpr int DEFAULT_DELAY_MS = 2000;

    RecoveryAutosave(QString folder, SnapshotSource source, QObject *parent = nullptr);
    // Waits for the worker and lets the lock go; the file itself stays
    // unless discard() came first.
    ~RecoveryAutosave() override;

    void set_delay_ms(int delay_ms);
    [[nodiscard]] int delay_ms() const { return m_timer.interval(); }

    // The document changed.
    void schedule();
    // The document was saved or thrown away: no write is pending, the file goes.
    void discard();
    // Takes over a dead instance's recovery file as this instance's own, so
    // that restored work is never without a file on disk; false when it
    // could not be moved.
    [[nodiscard]] bool adopt(const QString &dead_file);
    // Returns once every write and removal asked for so far is done.
    void wait_for_worker();

    [[nodiscard]] QString folder() const { return m_folder; }
    [[nodiscard]] QString file_path() const { return m_file_path; }
    [[nodiscard]] bool is_write_pending() const { return m_timer.isActive(); }
    // Writes finished since construction, for the tests and benchmarks.
    [[nodiscard]] int writes_done() const { return m_writes_done; }

signals:
    void written(const QString &path);
    void removed(const QString &path);
    void write_failed(const QString &message);

private:
    void write_now();
    [[nodiscard]] bool hold_lock();

    QString m_folder;
    QString m_file_path;
    SnapshotSource m_source;
    QTimer m_timer;
    std::unique_ptr<QLockFile> m_lock;
    int m_writes_done = 0;
    bool m_reported_failure = false;
    // One thread, so writes and removals run in the order they were asked for.
    QThreadPool m_worker;
};

// The recovery folder's file names: "autosave-<id>.json" beside
// "autosave-<id>.json.lock"; files moved aside keep the id and gain a label
// and a time, "autosave-<id>.recovered-20240131-235959.json".
[[nodiscard]] bool is_recovery_file_name(const QString &file_name);
[[nodiscard]] QString lock_path_of(const QString &recovery_file);

// A dead instance's recovery file, held under its lock while it is dealt
// with so that no other starting instance offers it too.
struct ClaimedRecoveryFile {
    QString path;
    QDateTime modified;
    std::unique_ptr<QLockFile> lock;
};

// The newest recovery file whose instance no longer runs; the others stay for
// a later start. Lock files left by dead instances without a recovery file
// are cleared on the way.
[[nodiscard]] std::optional<ClaimedRecoveryFile> claim_newest_dead_recovery_file(const QString &folder);

// Renames the file in its folder to "<name>.<label>-<local time>.json", a
// name no instance reads at start; the new path, or nothing when it could not
// be renamed.
[[nodiscard]] std::optional<QString> move_recovery_file_aside(const QString &path, const QString &label,
                                                              const QDateTime &when);

} // namespace tavrinel

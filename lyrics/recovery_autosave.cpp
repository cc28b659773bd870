/*
 * Turns document changes into delayed writes of this instance's recovery file, and finds the files
 * that ended instances left. A change starts a single-shot timer; when it fires, the snapshot is
 * taken before the job goes to a one-thread pool, and the outcome returns through a queued call
 * that updates the counters and emits the signals. The lock is taken before the first write and
 * kept from then on. The search at start tries those same locks to tell a dead owner from a living
 * one.
 */
#include "lyrics/recovery_autosave.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>

#include <utility>

namespace tavrinel {

namespace {

const QString FILE_PREFIX = QStringLiteral("autosave-");
const QString FILE_SUFFIX = QStringLiteral(".json");
const QString LOCK_SUFFIX = QStringLiteral(".lock");

// A lock that no age makes stale: only a dead owner frees it.
std::unique_ptr<QLockFile> lock_for(const QString &recovery_file)
{
    auto lock = std::make_unique<QLockFile>(lock_path_of(recovery_file));
    // QLockFile otherwise treats a lock as stale after 30 seconds, which a running instance easily
    // outlives.
    lock->setStaleLockTime(0);
    return lock;
}

} // namespace

// The random id gives each instance a path of its own; neither file nor lock is created yet.
// m_file_path reads m_folder, not the moved-from parameter, which relies on m_folder being
// declared first.
RecoveryAutosave::RecoveryAutosave(QString folder, SnapshotSource source, QObject *parent)
    : QObject(parent)
    , m_folder(std::move(folder))
    , m_file_path(QDir(m_folder).filePath(FILE_PREFIX + QUuid::createUuid().toString(QUuid::WithoutBraces)
                                          + FILE_SUFFIX))
    , m_source(std::move(source))
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(DEFAULT_DELAY_MS);
    connect(&m_timer, &QTimer::timeout, this, &RecoveryAutosave::write_now);
    m_worker.setMaxThreadCount(1);
    // The worker thread stays for the life of the instance, so a write never
    // pays for starting a thread.
    m_worker.setExpiryTimeout(-1);
}

RecoveryAutosave::~RecoveryAutosave()
{
    // Jobs capture this, so they must end before the members go. A write still waiting on the
    // timer is dropped.
    m_timer.stop();
    m_worker.waitForDone();
}

void RecoveryAutosave::set_delay_ms(int delay_ms)
{
    m_timer.setInterval(delay_ms);
}

void RecoveryAutosave::schedule()
{
    // Changes at 0, 500 and 1900 ms share the write at 2000 ms; restarting the timer would
    // postpone it with each change.
    if (!m_timer.isActive())
        m_timer.start();
}

void RecoveryAutosave::discard()
{
    m_timer.stop();
    if (!m_lock)
        return; // nothing was ever written
    const QString path = m_file_path;
    // remove() fails for a file that is already gone, so removed() means one was really deleted.
    // The lock stays held for later writes.
    m_worker.start([this, path] {
        if (QFile::remove(path))
            QMetaObject::invokeMethod(this, [this, path] { emit removed(path); }, Qt::QueuedConnection);
    });
}

bool RecoveryAutosave::adopt(const QString &dead_file)
{
    // Our lock comes first, so that the file is never under our name without a living owner.
    if (!hold_lock())
        return false;
    wait_for_worker();
    // QFile::rename() does not overwrite, so a file of our own has to make way.
    if (QFileInfo::exists(m_file_path) && !QFile::remove(m_file_path))
        return false;
    return QFile::rename(dead_file, m_file_path);
}

void RecoveryAutosave::wait_for_worker()
{
    m_worker.waitForDone();
}

void RecoveryAutosave::write_now()
{
    // The source runs here and not in the job, so the worker never reads the live document.
    std::optional<RecoverySnapshot> snapshot = m_source();
    if (!snapshot) {
        discard();
        return;
    }
    if (!hold_lock())
        return;
    const QString path = m_file_path;
    m_worker.start([this, path, snapshot = std::move(*snapshot)]() mutable {
        QString error;
        try {
            write_recovery_file(path, snapshot);
        } catch (const UserFacingError &e) {
            error = e.message();
        }
        // Let go of the document's lines now, so that its next edit copies nothing.
        snapshot = RecoverySnapshot{};
        QMetaObject::invokeMethod(
            this,
            [this, path, error] {
                // An empty error text stands for success.
                if (error.isEmpty()) {
                    ++m_writes_done;
                    m_reported_failure = false;
                    emit written(path);
                } else if (!m_reported_failure) {
                    // Told once until a write succeeds again, not every two seconds.
                    m_reported_failure = true;
                    emit write_failed(error);
                }
            },
            Qt::QueuedConnection);
    });
}

bool RecoveryAutosave::hold_lock()
{
    if (m_lock)
        return true;
    // The lock reaches m_lock only once it is held, so a non-null m_lock means ownership. The
    // folder must exist before the lock file can be created in it.
    auto lock = lock_for(m_file_path);
    if (!QDir().mkpath(m_folder) || !lock->tryLock(0)) {
        if (!m_reported_failure) {
            m_reported_failure = true;
            emit write_failed(tr("自動保存のロックファイルを作れません: %1")
                                  .arg(QDir::toNativeSeparators(lock_path_of(m_file_path))));
        }
        return false;
    }
    m_lock = std::move(lock);
    return true;
}

bool is_recovery_file_name(const QString &file_name)
{
    // The anchors keep out lock files, which go on after ".json", and files moved aside, which
    // carry a label before it.
    static const QRegularExpression pattern(
        QStringLiteral("^autosave-[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\\.json$"));
    return pattern.match(file_name).hasMatch();
}

QString lock_path_of(const QString &recovery_file)
{
    return recovery_file + LOCK_SUFFIX;
}

std::optional<ClaimedRecoveryFile> claim_newest_dead_recovery_file(const QString &folder)
{
    const QDir dir(folder);
    if (!dir.exists())
        return std::nullopt;
    // One listing, newest first, serves both loops.
    const QFileInfoList entries =
        dir.entryInfoList({FILE_PREFIX + QLatin1Char('*')}, QDir::Files | QDir::Hidden, QDir::Time);

    for (const QFileInfo &entry : entries) {
        const QString name = entry.fileName();
        if (!name.endsWith(FILE_SUFFIX + LOCK_SUFFIX))
            continue;
        const QString recovery_file = entry.filePath().chopped(LOCK_SUFFIX.size());
        if (QFileInfo::exists(recovery_file))
            continue;
        // Taking a dead owner's lock removes its stale file; letting it go removes ours.
        auto orphan = lock_for(recovery_file);
        if (orphan->tryLock(0))
            orphan->unlock();
    }

    for (const QFileInfo &entry : entries) {
        if (!is_recovery_file_name(entry.fileName()))
            continue;
        auto lock = lock_for(entry.filePath());
        if (!lock->tryLock(0))
            continue; // its instance is alive
        // Its instance may have ended and removed it since the listing.
        if (!QFileInfo::exists(entry.filePath()))
            continue;
        return ClaimedRecoveryFile{entry.filePath(), entry.lastModified(), std::move(lock)};
    }
    return std::nullopt;
}

std::optional<QString> move_recovery_file_aside(const QString &path, const QString &label, const QDateTime &when)
{
    // With the label "damaged", "autosave-<id>.json" becomes
    // "autosave-<id>.damaged-20240131-235959.json"; if that name is taken, "-2" follows the time.
    const QString base = path.endsWith(FILE_SUFFIX) ? path.chopped(FILE_SUFFIX.size()) : path;
    const QString stem = base + QLatin1Char('.') + label + QLatin1Char('-')
        + when.toLocalTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    for (int n = 1; n <= 100; ++n) {
        const QString target = stem + (n == 1 ? QString() : QStringLiteral("-%1").arg(n)) + FILE_SUFFIX;
        if (QFileInfo::exists(target))
            continue;
        if (QFile::rename(path, target))
            return target;
        // Only a taken name leads to another number; a failed rename ends the search.
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace tavrinel

// The autosave's timing and the recovery folder's bookkeeping: one write a
// short while after a burst of changes, writes that keep coming while the
// changes do, none while nothing changes, a removal never overtaken by an
// older write, one file per instance, and dead instances' files told from
// live ones by their lock.

#include "lyrics/recovery_autosave.h"
#include "tests/support/test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace tavrinel;

namespace {

constexpr int DELAY_MS = 100;

// A document stand-in: its lines, and how often the autosave asked for them.
struct Source {
    QStringList lines{u"[00:01.00]a"_s};
    bool modified = true;
    int asked = 0;

    RecoveryAutosave::SnapshotSource function()
    {
        return [this]() -> std::optional<RecoverySnapshot> {
            ++asked;
            if (!modified)
                return std::nullopt;
            return RecoverySnapshot{lines, {}, std::nullopt, QDateTime::currentDateTimeUtc()};
        };
    }
};

QStringList json_files(const QString &folder)
{
    return QDir(folder).entryList({u"*.json"_s}, QDir::Files, QDir::Name);
}

// Waits for count periods of the autosave's delay, on a timer of that period.
void wait_periods(int count)
{
    QTimer period;
    period.setInterval(DELAY_MS);
    QSignalSpy ticks(&period, &QTimer::timeout);
    period.start();
    while (ticks.size() < count)
        QVERIFY(ticks.wait(10 * DELAY_MS));
}

} // namespace

class TestRecoveryAutosave : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;

    [[nodiscard]] QString folder() const { return m_dir->filePath(u"recovery"_s); }

    // A dead instance's file: a recovery file with no lock beside it.
    void leave_dead_file(const QString &name, const QStringList &lines, int minutes_ago)
    {
        const QString path = QDir(folder()).filePath(name);
        write_recovery_file(path, RecoverySnapshot{lines, {}, std::nullopt, QDateTime::currentDateTimeUtc()});
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-60 * minutes_ago),
                                 QFileDevice::FileModificationTime));
    }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }

    void a_burst_of_changes_is_written_once_and_then_left_alone()
    {
        Source source;
        RecoveryAutosave autosave(folder(), source.function());
        autosave.set_delay_ms(DELAY_MS);
        QSignalSpy written(&autosave, &RecoveryAutosave::written);
        for (int i = 0; i < 20; ++i) {
            source.lines.append(u"line %1"_s.arg(i));
            autosave.schedule();
        }
        QVERIFY(written.wait());
        QCOMPARE(autosave.writes_done(), 1);
        QCOMPARE(source.asked, 1);
        QCOMPARE(read_recovery_file(autosave.file_path()).lines, source.lines);
        const QByteArray bytes = test::read_all(autosave.file_path());
        const QDateTime modified = QFileInfo(autosave.file_path()).lastModified();

        wait_periods(6);
        QVERIFY(!autosave.is_write_pending());
        QCOMPARE(source.asked, 1);
        QCOMPARE(autosave.writes_done(), 1);
        QCOMPARE(QFileInfo(autosave.file_path()).lastModified(), modified);
        QCOMPARE(test::read_all(autosave.file_path()), bytes);
        QCOMPARE(written.size(), 1);
        QCOMPARE(json_files(folder()), QStringList{QFileInfo(autosave.file_path()).fileName()});
    }

    void steady_changes_are_written_while_they_go_on()
    {
        // A change every fifth of the delay for ten delays: waiting for a
        // pause in the changes would write nothing at all.
        Source source;
        RecoveryAutosave autosave(folder(), source.function());
        autosave.set_delay_ms(DELAY_MS);
        QTimer typing;
        typing.setInterval(DELAY_MS / 5);
        int typed = 0;
        connect(&typing, &QTimer::timeout, this, [&] {
            source.lines.append(u"typed %1"_s.arg(++typed));
            autosave.schedule();
        });
        typing.start();
        QTRY_VERIFY_WITH_TIMEOUT(typed >= 50, 30000);
        typing.stop();
        const int writes_while_typing = autosave.writes_done();
        QVERIFY2(writes_while_typing >= 3, qPrintable(u"%1 writes in %2 changes"_s.arg(writes_while_typing).arg(typed)));
        // And the last change is on disk a delay later.
        QTRY_COMPARE(read_recovery_file(autosave.file_path()).lines, source.lines);
    }

    void a_document_that_needs_no_file_removes_it()
    {
        Source source;
        RecoveryAutosave autosave(folder(), source.function());
        autosave.set_delay_ms(DELAY_MS);
        QSignalSpy written(&autosave, &RecoveryAutosave::written);
        autosave.schedule();
        QVERIFY(written.wait());
        QVERIFY(QFileInfo::exists(autosave.file_path()));

        // Undone back to the saved state: the next write finds nothing to keep.
        source.modified = false;
        QSignalSpy removed(&autosave, &RecoveryAutosave::removed);
        autosave.schedule();
        QVERIFY(removed.wait());
        QVERIFY(!QFileInfo::exists(autosave.file_path()));
        QCOMPARE(autosave.writes_done(), 1);
    }

    void a_removal_is_never_overtaken_by_an_older_write()
    {
        // A write big enough to be under way when the document is saved.
        Source source;
        source.lines.clear();
        for (int i = 0; i < 200000; ++i)
            source.lines.append(u"[%1:00.00]とても長い歌詞の行 %2"_s.arg(i % 60).arg(i));
        RecoveryAutosave autosave(folder(), source.function());
        autosave.set_delay_ms(0);
        autosave.schedule();
        QTRY_COMPARE(source.asked, 1);
        autosave.discard();
        autosave.wait_for_worker();
        QCoreApplication::processEvents();
        QCOMPARE(json_files(folder()), QStringList());
        QVERIFY(!autosave.is_write_pending());
    }

    void each_instance_has_its_own_file_and_live_ones_are_never_claimed()
    {
        Source first_source;
        Source second_source;
        second_source.lines = QStringList{u"second"_s};
        auto first = std::make_unique<RecoveryAutosave>(folder(), first_source.function());
        RecoveryAutosave second(folder(), second_source.function());
        QVERIFY(first->file_path() != second.file_path());
        for (RecoveryAutosave *autosave : {first.get(), &second}) {
            autosave->set_delay_ms(DELAY_MS);
            QSignalSpy written(autosave, &RecoveryAutosave::written);
            autosave->schedule();
            QVERIFY(written.wait());
        }
        QCOMPARE(read_recovery_file(first->file_path()).lines, first_source.lines);
        QCOMPARE(read_recovery_file(second.file_path()).lines, second_source.lines);
        QVERIFY(!claim_newest_dead_recovery_file(folder()));

        // Ended without discarding, as a crash would: its file is now a dead one.
        const QString left = first->file_path();
        first.reset();
        std::optional<ClaimedRecoveryFile> claimed = claim_newest_dead_recovery_file(folder());
        QVERIFY(claimed);
        QCOMPARE(claimed->path, left);
        // Held while it is dealt with: a second starting instance does not get it too.
        QVERIFY(!claim_newest_dead_recovery_file(folder()));
    }

    void the_newest_dead_file_is_claimed_and_the_others_stay()
    {
        QVERIFY(QDir().mkpath(folder()));
        const QString older = u"autosave-00000000-0000-4000-8000-000000000001.json"_s;
        const QString newest = u"autosave-00000000-0000-4000-8000-000000000002.json"_s;
        const QString middle = u"autosave-00000000-0000-4000-8000-000000000003.json"_s;
        leave_dead_file(older, {u"older"_s}, 30);
        leave_dead_file(newest, {u"newest"_s}, 1);
        leave_dead_file(middle, {u"middle"_s}, 10);
        // Files moved aside earlier are not offered again, however new.
        leave_dead_file(u"autosave-00000000-0000-4000-8000-000000000004.recovered-20240101-000000.json"_s, {}, 0);
        // A lock of a dead instance whose file is gone is cleared.
        const QString orphan_lock = QDir(folder()).filePath(u"autosave-00000000-0000-4000-8000-000000000005.json.lock"_s);
        QFile orphan(orphan_lock);
        QVERIFY(orphan.open(QIODevice::WriteOnly));
        // Beyond any pid_max: a process that is not running.
        QVERIFY(orphan.write("2147483000\nrecovery_test\n\n") > 0);
        orphan.close();

        std::optional<ClaimedRecoveryFile> claimed = claim_newest_dead_recovery_file(folder());
        QVERIFY(claimed);
        QCOMPARE(QFileInfo(claimed->path).fileName(), newest);
        QVERIFY(!QFileInfo::exists(orphan_lock));

        const std::optional<QString> aside = move_recovery_file_aside(
            claimed->path, u"recovered"_s, QDateTime(QDate(2024, 2, 3), QTime(4, 5, 6)));
        QVERIFY(aside);
        QCOMPARE(QFileInfo(*aside).fileName(),
                 u"autosave-00000000-0000-4000-8000-000000000002.recovered-20240203-040506.json"_s);
        QCOMPARE(read_recovery_file(*aside).lines, QStringList{u"newest"_s});
        claimed.reset();

        claimed = claim_newest_dead_recovery_file(folder());
        QVERIFY(claimed);
        QCOMPARE(QFileInfo(claimed->path).fileName(), middle);
        QCOMPARE(read_recovery_file(QDir(folder()).filePath(older)).lines, QStringList{u"older"_s});
    }
};

QTEST_GUILESS_MAIN(TestRecoveryAutosave)
#include "test_recovery_autosave.moc"

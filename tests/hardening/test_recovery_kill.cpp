// A crash loses at most the last two seconds: a child process runs the real
// window, works on lyrics until the recovery file holds that work, makes one
// more change and is killed with SIGKILL before the autosave's next write. A
// new window then offers the work and restores exactly what the child had
// before its last change, with its song. And a kill in the middle of writing
// a large recovery file leaves the one before it whole.

#include "app/main_window.h"
#include "lyrics/recovery_autosave.h"
#include "lyrics/recovery_file.h"
#include "tests/hardening/large_recovery.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/test_support.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <signal.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace tavrinel;
using tavrinel::test::next_line;

namespace {

// Whether process pid has a file open in folder other than its lock: the
// recovery file being written (QSaveFile's temporary, with or without a name).
bool writing_in(qint64 pid, const QString &folder)
{
    const QDir fds(u"/proc/%1/fd"_s.arg(pid));
    for (const QString &fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        char target[4096];
        const ssize_t size = ::readlink(QFile::encodeName(fds.filePath(fd)).constData(), target, sizeof target - 1);
        if (size <= 0)
            continue;
        const QString path = QFile::decodeName(QByteArray(target, size));
        if (path.startsWith(folder + u'/') && !path.endsWith(u".lock"_s))
            return true;
    }
    return false;
}

} // namespace

class TestRecoveryKill : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_song;
    QString m_lyrics;

private slots:
    void initTestCase()
    {
        test::use_private_settings();
        QVERIFY(m_dir.isValid());
        m_song = m_dir.filePath(u"killed song.wav"_s);
        test::make_tone(m_song, 5.0);
        m_lyrics = m_dir.filePath(u"lyrics.txt"_s);
        QVERIFY(test::write_all(m_lyrics, "一行目\n二行目\n三行目\n四行目\n"));
    }

    // The child writes two versions of 100,000 lines in turn without a
    // pause; each round kills it while it has the file of a write open
    // (watched in /proc: Qt writes to an unnamed temporary file where it
    // can, so the folder shows nothing). After every kill the recovery file
    // is one of the two versions, whole.
    void a_kill_during_a_large_write_leaves_the_previous_file_whole()
    {
        const QStringList versions[] = {test::large_recovery_lines(0), test::large_recovery_lines(1)};
        for (int round = 1; round <= 5; ++round) {
            QTemporaryDir folder_dir;
            QVERIFY(folder_dir.isValid());
            const QDir folder(folder_dir.path());
            QProcess child;
            QVERIFY(test::start_until_ready(child, QStringLiteral(RECOVERY_WRITE_CHILD), {folder.path()}));

            QElapsedTimer waited;
            waited.start();
            bool ended = false;
            bool writing = false;
            while (!writing && !ended && waited.elapsed() < 60000) {
                writing = writing_in(child.processId(), folder.absolutePath());
                ended = !writing && child.waitForFinished(0);
            }
            if (writing)
                ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
            QVERIFY2(!ended, "the child ended by itself");
            QVERIFY2(writing, "no write began within a minute");
            QVERIFY(child.waitForFinished(30000));
            QCOMPARE(child.exitStatus(), QProcess::CrashExit);

            const QStringList files = folder.entryList({u"autosave-*.json"_s}, QDir::Files);
            QCOMPARE(files.size(), 1);
            RecoverySnapshot left;
            try {
                left = read_recovery_file(folder.filePath(files.first()));
            } catch (const UserFacingError &e) {
                QFAIL(qPrintable(u"round %1: the recovery file cannot be read: %2"_s.arg(round).arg(e.message())));
            }
            QVERIFY2(left.lines == versions[0] || left.lines == versions[1],
                     qPrintable(u"round %1: %2 lines, not one whole version"_s.arg(round).arg(left.lines.size())));
        }
    }

    void killed_work_is_restored_by_the_next_start()
    {
        QProcess child;
        child.setProgram(QStringLiteral(RECOVERY_CHILD));
        child.setArguments({m_song, m_lyrics});
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start();
        QVERIFY(child.waitForStarted(30000));

        const QByteArray state = next_line(child);
        QVERIFY2(state.startsWith("state "), state.constData());
        RecoverySnapshot expected = decode_recovery(QByteArray::fromBase64(state.mid(6)));
        QCOMPARE(expected.lines.size(), 4);
        // Two stamped lines, then the two the child did not reach.
        QVERIFY(expected.lines.at(0).startsWith(u'['));
        QVERIFY(expected.lines.at(1).startsWith(u'['));
        QCOMPARE(expected.lines.mid(2), QStringList({u"三行目"_s, u"四行目"_s}));
        QCOMPARE(expected.metadata.ti, u"消えない題名"_s);
        QVERIFY(expected.audio_path);
        QCOMPARE(QFileInfo(*expected.audio_path).canonicalFilePath(), QFileInfo(m_song).canonicalFilePath());

        QCOMPARE(next_line(child), QByteArray("unsaved"));
        ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
        QVERIFY(child.waitForFinished(30000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);

        test::WindowUnderTest t = test::make_window();
        MainWindow &window = *t.window;
        // The child's file and its lock are still there; only the lock's owner is gone.
        const QString folder = window.recovery_autosave().folder();
        const QStringList left = QDir(folder).entryList({u"autosave-*.json"_s}, QDir::Files);
        QCOMPARE(left.size(), 1);
        QVERIFY(QFileInfo::exists(lock_path_of(QDir(folder).filePath(left.first()))));
        RecoverySnapshot on_disk = read_recovery_file(QDir(folder).filePath(left.first()));
        expected.saved_at = on_disk.saved_at;
        QCOMPARE(on_disk, expected);

        t.dialogs->yes_no_answers.enqueue(true);
        window.offer_recovery();
        QCOMPARE(t.dialogs->count(u"question"_s), 1);
        QVERIFY(t.dialogs->asked.first().text.contains(u"（4 行、曲: killed song.wav）"_s));
        CHECK_LINES(window, expected.lines);
        QCOMPARE(window.lyrics_document().metadata(), expected.metadata);
        QCOMPARE(test::child<QLineEdit>(window, "ti")->text(), u"消えない題名"_s);
        QCOMPARE(window.song_session().path(), expected.audio_path);
        QTRY_VERIFY_WITH_TIMEOUT(window.song_session().picture().has_value(), 20000);
        QVERIFY(window.lyrics_document().is_modified());
        // The dead instance's lock went with its file.
        QTRY_VERIFY(!window.recovery_autosave().is_write_pending());
        window.recovery_autosave().wait_for_worker();
        QCOMPARE(QDir(folder).entryList({u"autosave-*"_s}, QDir::Files | QDir::Hidden),
                 QStringList({QFileInfo(window.recovery_autosave().file_path()).fileName(),
                              QFileInfo(lock_path_of(window.recovery_autosave().file_path())).fileName()}));
    }
};

QTEST_MAIN(TestRecoveryKill)
#include "test_recovery_kill.moc"

// The program as it really starts after a killed instance: a child process
// runs the real window on lyrics until the recovery file holds that work and
// is killed; then the program is started (offscreen) and its question
// answered from outside (TAVRINEL_ANSWER_QUESTIONS, honoured by the tests'
// own build of the program, which answers its yes/no questions alone). Yes:
// the program takes the killed work into its window, which its own next
// write shows. No: the file is moved aside, whole. The installed program
// ignores the variable: on a private X server it shows the question and
// waits for a person, the killed work untouched.

#include "lyrics/recovery_autosave.h"
#include "lyrics/recovery_file.h"
#include "tests/e2e/x_display.h"
#include "tests/support/test_support.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <signal.h>

using namespace Qt::StringLiterals;
using namespace tavrinel;
using tavrinel::test::next_line;

namespace {

// The recovery files of instances, not the ones moved aside.
QStringList live_names(const QDir &folder)
{
    QStringList names = folder.entryList({u"autosave-*.json"_s}, QDir::Files);
    names.removeIf([](const QString &name) { return name.contains(u".recovered-"_s); });
    return names;
}

// The pid written in a lock file, or 0.
qint64 lock_owner(const QString &lock_path)
{
    QLockFile lock(lock_path);
    qint64 pid = 0;
    QString host;
    QString application;
    return lock.getLockInfo(&pid, &host, &application) ? pid : 0;
}

} // namespace

class TestRecoveryStart : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_song;
    QString m_lyrics;
    QDir m_folder;

    // What a killed instance leaves: its recovery file, and what it held.
    RecoverySnapshot kill_an_instance()
    {
        QProcess child;
        child.setProgram(QStringLiteral(RECOVERY_CHILD));
        child.setArguments({m_song, m_lyrics});
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start();
        if (!child.waitForStarted(30000))
            return {};
        const QByteArray state = next_line(child);
        if (!state.startsWith("state ") || next_line(child) != "unsaved")
            return {};
        ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
        child.waitForFinished(30000);
        return decode_recovery(QByteArray::fromBase64(state.mid(6)));
    }

private slots:
    void initTestCase()
    {
        test::use_private_settings();
        QVERIFY(m_dir.isValid());
        m_song = m_dir.filePath(u"killed song.wav"_s);
        test::make_tone(m_song, 5.0);
        m_lyrics = m_dir.filePath(u"lyrics.txt"_s);
        QVERIFY(test::write_all(m_lyrics, "一行目\n二行目\n三行目\n四行目\n"));
        m_folder.setPath(QDir(QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME")))
                             .filePath(u"Quenby4417/Tavrinel/recovery"_s));
    }

    void cleanup()
    {
        for (const QString &name : m_folder.entryList(QDir::Files | QDir::Hidden))
            QVERIFY(m_folder.remove(name));
    }

    void the_started_program_offers_the_killed_work_data()
    {
        QTest::addColumn<bool>("restore");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }

    void the_started_program_offers_the_killed_work()
    {
        QFETCH(bool, restore);
        const RecoverySnapshot killed = kill_an_instance();
        QCOMPARE(killed.lines.size(), 4);
        const QStringList dead = live_names(m_folder);
        QCOMPARE(dead.size(), 1);
        const RecoverySnapshot dead_file = read_recovery_file(m_folder.filePath(dead.first()));

        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        env.insert(u"TAVRINEL_ANSWER_QUESTIONS"_s, restore ? u"yes"_s : u"no"_s);
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(ANSWERING_PROGRAM), {});
        QVERIFY(program.waitForStarted(30000));
        const auto end_program = qScopeGuard([&program] {
            program.kill();
            program.waitForFinished(30000);
        });

        QByteArray said;
        QTRY_VERIFY2_WITH_TIMEOUT((said += program.readAllStandardError()).contains("\nanswer: "), said.constData(),
                                  30000);
        const QString question = QString::fromUtf8(said);
        QVERIFY2(question.contains(u"question: 歌詞の復元\n"_s), qPrintable(question));
        QVERIFY2(question.contains(u"（4 行、曲: killed song.wav）"_s), qPrintable(question));

        if (!restore) {
            // Nothing is taken over; the file waits, whole, under another name.
            QTRY_COMPARE_WITH_TIMEOUT(live_names(m_folder), QStringList(), 10000);
            const QStringList aside = m_folder.entryList({u"*.recovered-*.json"_s}, QDir::Files);
            QCOMPARE(aside.size(), 1);
            QCOMPARE(read_recovery_file(m_folder.filePath(aside.first())), dead_file);
            QCOMPARE(program.state(), QProcess::Running);
            return;
        }

        // The program took the file over under its own lock, and two seconds
        // after the restore wrote it again from its window: the killed
        // instance's lines, title and song.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                const QStringList names = live_names(m_folder);
                if (names.size() != 1 || names.first() == dead.first())
                    return false;
                const QString path = m_folder.filePath(names.first());
                try {
                    return lock_owner(lock_path_of(path)) == program.processId()
                        && read_recovery_file(path).saved_at > dead_file.saved_at;
                } catch (const UserFacingError &) {
                    return false; // between two writes
                }
            }(),
            30000);
        RecoverySnapshot written = read_recovery_file(m_folder.filePath(live_names(m_folder).first()));
        QCOMPARE(written.lines, killed.lines);
        QCOMPARE(written.metadata, killed.metadata);
        QCOMPARE(written.metadata.ti, u"消えない題名"_s);
        QVERIFY(written.audio_path);
        QCOMPARE(QFileInfo(*written.audio_path).canonicalFilePath(), QFileInfo(m_song).canonicalFilePath());
        QCOMPARE(program.state(), QProcess::Running);
    }

    void the_installed_program_asks_a_person_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::newRow("yes") << u"yes"_s;
        QTest::newRow("no") << u"no"_s;
    }

    void the_installed_program_asks_a_person()
    {
        QFETCH(QString, answer);
        const RecoverySnapshot killed = kill_an_instance();
        QCOMPARE(killed.lines.size(), 4);
        const QStringList dead = live_names(m_folder);
        QCOMPARE(dead.size(), 1);
        const QString dead_path = m_folder.filePath(dead.first());
        const QByteArray dead_bytes = test::read_all(dead_path);

        QTemporaryDir logs;
        e2e::XDisplay display;
        display.start(QStringLiteral(E2E_XVFB), QStringLiteral(E2E_XDOTOOL), logs.filePath(u"xvfb.log"_s), 1280, 1024);
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
        env.insert(u"DISPLAY"_s, display.name());
        env.insert(u"TAVRINEL_ANSWER_QUESTIONS"_s, answer);
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(TAVRINEL_PROGRAM), {});
        QVERIFY(program.waitForStarted(30000));
        const auto end_program = qScopeGuard([&program] {
            program.kill();
            program.waitForFinished(30000);
        });

        // The question is on the screen, waiting for a person.
        QTRY_VERIFY_WITH_TIMEOUT(
            !display.search({u"--onlyvisible"_s, u"--name"_s, u"^歌詞の復元$"_s}).empty(), 60000);
        QCOMPARE(program.state(), QProcess::Running);
        const QByteArray said = program.readAllStandardError();
        QVERIFY2(!said.contains("answer:"), said.constData());
        // Claimed by the waiting program, neither taken over nor moved aside.
        QCOMPARE(live_names(m_folder), dead);
        QCOMPARE(m_folder.entryList({u"*.recovered-*.json"_s}, QDir::Files), QStringList());
        QVERIFY(test::read_all(dead_path) == dead_bytes);
        QCOMPARE(lock_owner(lock_path_of(dead_path)), program.processId());
    }
};

QTEST_GUILESS_MAIN(TestRecoveryStart)
#include "test_recovery_start.moc"

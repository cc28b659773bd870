// Saving is never lossy: a child process saving a large LRC document over
// an existing file is killed with SIGKILL at random moments, and the file
// must then hold the old document or the new one, byte for byte.

#include "lyrics/lyrics_file.h"
#include "lyrics/time_tags.h"
#include "tests/hardening/random_kills.h"
#include "tests/support/test_support.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace tavrinel;

namespace {

// LRC bytes of some megabytes; each variant has its own length and content,
// so a file holding a mix of two, or a cut one, equals neither.
QByteArray large_lrc(int variant)
{
    const QString text = u"歌詞の行 %1 / 変種 %2 — 夜明けの歌をいつまでも"_s;
    QStringList body;
    for (int i = 0; i < 120000 + variant * 997; ++i)
        body.append(ms_to_tag(qint64(i) * 1234 + variant) + text.arg(i).arg(variant));
    const LyricsMetadata metadata{u"題名 %1"_s.arg(variant), u"歌手"_s, QString(), QString(), QString()};
    return build_lrc_bytes(metadata, body, u"lf"_s);
}

QString describe(const QByteArray &got, const QByteArray &a, const QByteArray &b)
{
    auto first_difference = [&](const QByteArray &want) {
        const qsizetype n = std::min(got.size(), want.size());
        qsizetype i = 0;
        while (i < n && got[i] == want[i])
            ++i;
        return i;
    };
    return QStringLiteral("file of %1 bytes; old document %2 bytes (differs from byte %3), new %4 bytes (from byte %5)")
        .arg(got.size())
        .arg(a.size())
        .arg(first_difference(a))
        .arg(b.size())
        .arg(first_difference(b));
}

} // namespace

class TestSaveKill : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    QByteArray docs[2];
    QString sources[2]; // the documents' bytes, for the child to read
    QString target;

    // Starts a child saving docs[variant] and returns once it is about to write.
    bool start_saving(QProcess &child, int variant)
    {
        return test::start_until_ready(child, QStringLiteral(SAVE_CHILD), {target, sources[variant]});
    }

    int held_variant() const
    {
        const QByteArray now = test::read_all(target);
        return now == docs[0] ? 0 : now == docs[1] ? 1 : -1;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        docs[0] = large_lrc(0);
        docs[1] = large_lrc(1);
        QVERIFY(docs[0].size() > 5 * 1024 * 1024);
        QVERIFY(docs[1].size() > docs[0].size());
        for (int variant : {0, 1}) {
            sources[variant] = QDir(dir.path()).filePath(u"document-%1"_s.arg(variant));
            QVERIFY(test::write_all(sources[variant], docs[variant]));
        }
        target = QDir(dir.path()).filePath(QStringLiteral("song.lrc"));
        write_file_atomically(target, docs[0]);
        QCOMPARE(test::read_all(target), docs[0]);
    }

    void uncut_save_replaces_the_file()
    {
        QProcess child;
        QVERIFY(start_saving(child, 1));
        QVERIFY(child.waitForFinished(60000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        QCOMPARE(held_variant(), 1);
        QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("song.lrc*")}, QDir::Files),
                 QStringList{QStringLiteral("song.lrc")});
    }

    void killed_saves_keep_old_or_new_file()
    {
        int before = -1;
        int next = -1;
        test::RandomKills kills;
        kills.start_write = [&](QProcess &child) {
            before = held_variant();
            QVERIFY(before >= 0);
            next = 1 - before;
            QVERIFY(start_saving(child, next));
        };
        kills.check_killed = [&](int round, QProcess &, bool &got_new) {
            const QByteArray now = test::read_all(target);
            QVERIFY2(now == docs[0] || now == docs[1],
                     qPrintable(QStringLiteral("round %1: ").arg(round) + describe(now, docs[before], docs[next])));
            got_new = now == docs[next];
        };
        kills.rounds = 100;
        const test::KillTally tally = test::kill_at_random_moments(kills, "save");
        if (QTest::currentTestFailed())
            return;
        // QSaveFile's temporary files stay behind a killed save; they are
        // never the target itself.
        const QStringList leftovers = QDir(dir.path()).entryList({QStringLiteral("song.lrc.*")}, QDir::Files);
        qInfo("100 kills: old file kept %d times, new file complete %d times, child done before the kill %d times; "
              "%lld temporary files left beside the target",
              tally.kept_old, tally.got_new, tally.finished_first, static_cast<long long>(leftovers.size()));
        // Both outcomes occurred, so kills landed before and after the replacement.
        QVERIFY(tally.kept_old > 0);
        QVERIFY(tally.got_new > 0);
    }
};

QTEST_GUILESS_MAIN(TestSaveKill)
#include "test_save_kill.moc"

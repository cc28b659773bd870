// Writing lyrics into a song never damages it: a child process writing a
// document into an MP3's tags is killed with SIGKILL at random moments, and
// the song must then be the old file or the new one, byte for byte (the new
// one being what the same write gives on a copy of the song), and decode.
// Each child either ends by the kill or finishes its write with success. The
// hidden copies killed writes leave are gone after the next write there.

#include "lyrics/lyrics_file.h"
#include "lyrics/song_tags.h"
#include "lyrics/time_tags.h"
#include "tests/hardening/random_kills.h"
#include "tests/support/test_support.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>


using namespace Qt::StringLiterals;
using namespace tavrinel;

namespace {

// Two documents of a few hundred kilobytes, each with its own length and content.
QByteArray document(int variant)
{
    QStringList lines;
    for (int i = 0; i < 3000 + variant * 577; ++i)
        lines.append(ms_to_tag(qint64(i) * 800 + variant * 10) + u"<"_s + format_time(qint64(i) * 800 + variant * 10)
                     + u">歌詞の行 %1 <"_s.arg(i) + format_time(qint64(i) * 800 + 400) + u">変種 %1"_s.arg(variant));
    return build_lrc_bytes({u"題名 %1"_s.arg(variant), u"歌手"_s, {}, {}, {}}, lines, u"lf"_s);
}

bool decodes(const QString &path)
{
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral(TAVRINEL_FFMPEG), {u"-v"_s, u"error"_s, u"-i"_s, path, u"-f"_s, u"null"_s, u"-"_s});
    return ffmpeg.waitForFinished(60000) && ffmpeg.exitStatus() == QProcess::NormalExit && ffmpeg.exitCode() == 0
        && ffmpeg.readAllStandardError().isEmpty();
}

} // namespace

class TestSongTagsKill : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    QString song;
    QString scratch;
    QString documents[2];
    int held = 0; // the document the song holds now

    bool start_writing(QProcess &child, int variant)
    {
        return test::start_until_ready(child, QStringLiteral(SONG_TAGS_CHILD), {song, documents[variant]});
    }

    // What the song becomes when the document is written into it: the same
    // write, done here on a copy of its bytes.
    QByteArray after_writing(const QByteArray &song_bytes, int variant)
    {
        if (!test::write_all(scratch, song_bytes))
            return QByteArray();
        const ParsedLyrics parsed = parse_lrc_or_txt(documents[variant]);
        write_lyrics_to_song(scratch, parsed.metadata, parsed.lines, u"lf"_s);
        return test::read_all(scratch);
    }

    // Whatever is in the song's folder beside it.
    QStringList leftovers() const
    {
        QStringList names = QDir(QFileInfo(song).absolutePath())
                                .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        names.removeOne(QFileInfo(song).fileName());
        return names;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        QVERIFY(QDir(dir.path()).mkpath(u"music"_s));
        QVERIFY(QDir(dir.path()).mkpath(u"scratch"_s));
        song = QDir(dir.path()).filePath(u"music/song.mp3"_s);
        scratch = QDir(dir.path()).filePath(u"scratch/song.mp3"_s);
        test::make_tone(song, 90.0, 44100, 2);
        for (int variant : {0, 1}) {
            documents[variant] = QDir(dir.path()).filePath(u"document-%1.lrc"_s.arg(variant));
            QVERIFY(test::write_all(documents[variant], document(variant)));
        }
        const QByteArray first = after_writing(test::read_all(song), 0);
        QVERIFY(test::write_all(song, first));
        held = 0;
    }

    void uncut_write_gives_the_expected_song()
    {
        const QByteArray before = test::read_all(song);
        const QByteArray expected = after_writing(before, 1 - held);
        QVERIFY(expected != before);
        QProcess child;
        QVERIFY(start_writing(child, 1 - held));
        QVERIFY(child.waitForFinished(60000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        QVERIFY(test::read_all(song) == expected);
        held = 1 - held;
        QVERIFY(decodes(song));
        QCOMPARE(leftovers(), QStringList());
    }

    void killed_writes_keep_old_or_new_song()
    {
        QByteArray before;
        QByteArray expected;
        int next = -1;
        test::RandomKills kills;
        kills.start_write = [&](QProcess &child) {
            next = 1 - held;
            before = test::read_all(song);
            expected = after_writing(before, next);
            QVERIFY(start_writing(child, next));
        };
        // The timed writes run to their end and flip the song each time.
        kills.check_uncut = [&](QProcess &child) {
            QCOMPARE(child.exitStatus(), QProcess::NormalExit);
            QCOMPARE(child.exitCode(), 0);
            held = next;
        };
        kills.check_killed = [&](int round, QProcess &child, bool &got_new) {
            const QByteArray now = test::read_all(song);
            QVERIFY2(now == before || now == expected,
                     qPrintable(u"round %1: a song of %2 bytes, neither the old (%3) nor the new (%4)"_s.arg(round)
                                    .arg(now.size())
                                    .arg(before.size())
                                    .arg(expected.size())));
            if (now == expected) {
                got_new = true;
                held = next;
                QVERIFY2(decodes(song), qPrintable(u"round %1: the new song does not decode"_s.arg(round)));
            }
            // A child the kill missed wrote the new song and said so.
            if (child.exitStatus() == QProcess::NormalExit) {
                QCOMPARE(child.exitCode(), 0);
                QVERIFY2(now == expected, qPrintable(u"round %1: the child finished, the song is the old one"_s.arg(round)));
            }
        };
        kills.rounds = 50;
        const test::KillTally tally = test::kill_at_random_moments(kills, "write");
        if (QTest::currentTestFailed())
            return;
        qInfo("50 kills: old song kept %d times, new song complete %d times, child done before the kill %d times; "
              "%lld copies left beside the song by killed writes",
              tally.kept_old, tally.got_new, tally.finished_first, static_cast<long long>(leftovers().size()));
        QVERIFY(decodes(song));
        // Both outcomes occurred, so kills landed before and after the replacement.
        QVERIFY(tally.kept_old > 0);
        QVERIFY(tally.got_new > 0);

        // The next write into the folder removes what the killed ones left.
        before = test::read_all(song);
        expected = after_writing(before, 1 - held);
        QProcess child;
        QVERIFY(start_writing(child, 1 - held));
        QVERIFY(child.waitForFinished(60000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        held = 1 - held;
        QVERIFY(test::read_all(song) == expected);
        QCOMPARE(leftovers(), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestSongTagsKill)
#include "test_song_tags_kill.moc"

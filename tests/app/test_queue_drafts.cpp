// The queue's drafts without a window: songs drafted one after another on the
// worker, each reported with its outcome, the progress of the run, and a stop.

#include "app/queue_drafts.h"
#include "lyrics/lyrics_file.h"
#include "lyrics/time_tags.h"
#include "tests/support/test_support.h"
#include "tests/support/voice_material.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace tavrinel;

namespace {

// Each inner list is one lyric line split into words. The static local is built once, so the
// returned reference stays valid for the whole program.
const std::vector<QStringList> &phrases()
{
    static const std::vector<QStringList> lines = {
        {u"morning"_s, u"light"_s}, {u"over"_s, u"the"_s, u"river"_s}, {u"silver"_s, u"water"_s},
        {u"calling"_s, u"me"_s},    {u"paper"_s, u"boats"_s},
    };
    return lines;
}

// Joins words with spaces and lines with newlines, giving "morning light", "over the river" and so
// on, five lines with no time tag.
QByteArray unstamped_lyrics()
{
    QStringList lines;
    for (const QStringList &phrase : phrases())
        lines << phrase.join(u' ');
    return (lines.join(u'\n') + u'\n').toUtf8();
}

} // namespace

class TestQueueDrafts : public QObject
{
    Q_OBJECT

    QTemporaryDir work;
    // The one recording, made in initTestCase() and copied for each song.
    QString voice;

    [[nodiscard]] QString path(const QString &name) const { return QDir(work.path()).filePath(name); }

    // Songs in a folder of their own: "+" a song with its lyrics, "-" one without.
    [[nodiscard]] QStringList songs(const QString &folder, const QString &kinds) const
    {
        QStringList made;
        QDir().mkpath(path(folder));
        for (qsizetype i = 0; i < kinds.size(); ++i) {
            const QString song = path(u"%1/%2.wav"_s.arg(folder).arg(i));
            if (!QFile::copy(voice, song))
                return {};
            if (kinds.at(i) == u'+' && !test::write_all(path(u"%1/%2.txt"_s.arg(folder).arg(i)), unstamped_lyrics()))
                return {};
            made << song;
        }
        return made;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(work.isValid());
        voice = path(u"voice.wav"_s);
        // The spoken words are the same phrases that go into the lyrics files, so the drafts have
        // matching sound to work on.
        test::write_wav(test::spoken_lines(44'100, phrases(), u"en"_s, 5, work.path()).material, voice);
    }

    void drafts_the_songs_in_order_data()
    {
        QTest::addColumn<QString>("kinds");
        QTest::newRow("three with lyrics") << u"+++"_s;
        QTest::newRow("one without lyrics between") << u"+-+"_s;
    }
    void drafts_the_songs_in_order()
    {
        QFETCH(QString, kinds);
        // The row's tag names the folder, which keeps the LRC files of one row out of the next.
        const QStringList given = songs(QString::fromLatin1(QTest::currentDataTag()), kinds);
        QCOMPARE(given.size(), kinds.size());
        QueueDrafts drafts;
        QSignalSpy started(&drafts, &QueueDrafts::song_started);
        QSignalSpy finished_songs(&drafts, &QueueDrafts::song_finished);
        QSignalSpy finished(&drafts, &QueueDrafts::finished);
        QList<double> overall;
        connect(&drafts, &QueueDrafts::song_progress, this, [&] { overall << drafts.overall(); });
        QVERIFY(drafts.start(given));
        QVERIFY(!drafts.start(given)); // one run at a time
        // The spy's wait() counts only signals that arrive while it waits, so the run has to
        // report its end through the event loop, after start() has returned.
        QVERIFY(finished.wait(120'000));
        // False means the run went to its end; a stopped run gives true.
        QCOMPARE(finished.at(0).at(0).toBool(), false);
        QVERIFY(!drafts.is_running());
        QCOMPARE(drafts.overall(), 1.0);

        QCOMPARE(started.size(), given.size());
        QCOMPARE(finished_songs.size(), given.size());
        for (qsizetype i = 0; i < given.size(); ++i) {
            QCOMPARE(started.at(i).at(0).toString(), given.at(i));
            // The position counts from 0, and the argument after it is the number of songs in the
            // run.
            QCOMPARE(started.at(i).at(1).toInt(), int(i));
            QCOMPARE(started.at(i).at(2).toInt(), int(given.size()));
            QCOMPARE(finished_songs.at(i).at(0).toString(), given.at(i));
            const auto outcome = finished_songs.at(i).at(1).value<SongDraftOutcome>();
            const QString lrc = lrc_beside(given.at(i));
            // A skipped song still has its started and finished signals, but no LRC appears beside
            // it.
            if (kinds.at(i) == u'-') {
                QCOMPARE(outcome.kind, SongDraftOutcome::Kind::skipped);
                QVERIFY(!QFile::exists(lrc));
                continue;
            }
            QCOMPARE(outcome.kind, SongDraftOutcome::Kind::drafted);
            QCOMPARE(outcome.written, lrc);
            const QStringList written = parse_lrc_or_txt(lrc).lines;
            QCOMPARE(outcome.lines.size(), phrases().size());
            for (const DraftedLine &line : outcome.lines) {
                // The file keeps hundredths of a second.
                const std::optional<qint64> stamp = first_tag_to_ms(written.at(line.row));
                // A start of 1234 ms may be written as 1230 or 1240, 4 or 6 ms away, so any
                // correct stamp lies within 10.
                QVERIFY(stamp && std::abs(*stamp - line.start_ms) < 10);
                QVERIFY(line.confidence >= 0.0 && line.confidence <= 1.0);
            }
        }
        // The run's tally counts each ending once.
        QCOMPARE(drafts.tally().drafted, int(kinds.count(u'+')));
        // For "+-+" the tally is 2 drafted, 1 skipped and 0 failed.
        QCOMPARE(drafts.tally().skipped, int(kinds.count(u'-')));
        QCOMPARE(drafts.tally().failed, 0);
        // The whole run's progress only goes forward.
        QVERIFY(!overall.isEmpty());
        // Equal neighbours pass; only a step backwards fails.
        QVERIFY(std::is_sorted(overall.cbegin(), overall.cend()));
        QVERIFY(overall.last() <= 1.0);
    }

    void a_stop_ends_the_run_data()
    {
        QTest::addColumn<bool>("at_once"); // else after the first song
        QTest::newRow("at once") << true;
        QTest::newRow("after the first song") << false;
    }
    void a_stop_ends_the_run()
    {
        QFETCH(bool, at_once);
        // The flag is part of the folder name, so the two rows do not share files.
        const QStringList given = songs(u"stop-%1"_s.arg(at_once), u"+++"_s);
        QCOMPARE(given.size(), 3);
        QueueDrafts drafts;
        QSignalSpy finished_songs(&drafts, &QueueDrafts::song_finished);
        QSignalSpy finished(&drafts, &QueueDrafts::finished);
        // Connected in both rows, though in the first one stop() has been called before any song
        // can finish.
        connect(&drafts, &QueueDrafts::song_finished, &drafts, &QueueDrafts::stop);
        QVERIFY(drafts.start(given));
        if (at_once)
            drafts.stop();
        QVERIFY(finished.wait(120'000));
        QCOMPARE(finished.at(0).at(0).toBool(), true);
        if (at_once) {
            QCOMPARE(finished_songs.size(), 0);
            QVERIFY(!QFile::exists(lrc_beside(given.at(0))));
        } else {
            QVERIFY(QFile::exists(lrc_beside(given.at(0))));
            // The second song may be reported too, as the stop is asked for only when the first
            // one finishes.
            QVERIFY(finished_songs.size() <= 2);
        }
        // The last song is never reached, and a song stopped midway leaves nothing.
        QVERIFY(!QFile::exists(lrc_beside(given.at(2))));
        // Names starting with a dot are left out of a listing by default on Unix; without the
        // Hidden filter, leftover files would go unnoticed there.
        QCOMPARE(QDir(path(u"stop-%1"_s.arg(at_once))).entryList({u".tavrinel-draft-*"_s}, QDir::Files | QDir::Hidden),
                 QStringList());
        // Another run may start after a stop.
        QSignalSpy again(&drafts, &QueueDrafts::finished);
        // The stop connection is still in place, so it fires again when this song finishes. With a
        // single song its LRC is already written by then, and the run's stopped flag is not
        // checked.
        QVERIFY(drafts.start({given.at(2)}));
        QVERIFY(again.wait(120'000));
        QVERIFY(QFile::exists(lrc_beside(given.at(2))));
    }
};

// No widgets are used, so a core application is enough; it still has the event loop that the waits
// depend on.
QTEST_GUILESS_MAIN(TestQueueDrafts)
#include "test_queue_drafts.moc"

// The song queue without a window: where each song's lyrics are and how far
// they are timed, the next and the previous song, files that change or vanish,
// and the queue kept over a restart.

#include "app/open_arguments.h"
#include "app/song_queue.h"
#include "lyrics/lyrics_file.h"
#include "lyrics/song_tags.h"
#include "tests/support/test_support.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace tavrinel;
using namespace Qt::StringLiterals;

// Both enums are column types in the data tables below, so addColumn and QFETCH need them known to
// Qt's metatype system. The macro specialises a Qt template and so stands at global scope, with
// the names written in full.
Q_DECLARE_METATYPE(tavrinel::SongState)
Q_DECLARE_METATYPE(tavrinel::LyricsPlace)

namespace {

// Waits until every song added or rechecked has been read.
[[nodiscard]] bool read_all_songs(SongQueue &queue)
{
    // Needed before the spy: a spy sees only signals emitted after it was made, so a queue that
    // had already finished would use up the whole timeout and fail.
    if (queue.all_read())
        return true;
    QSignalSpy done(&queue, &SongQueue::all_read_now);
    // wait() runs the event loop for up to 30 seconds. Asking all_read() again makes sure the
    // signal and the queue's own answer agree.
    return done.wait(30000) && queue.all_read();
}

} // namespace

// The cases share one temporary folder and one tone file. Each case that needs files works in a
// folder from new_folder(), because lyrics are found beside the song and many cases use the same
// file names.
class TestSongQueue : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_tone;
    // Raised before use, so the first folder is case-1. Data rows run on the same object, so the
    // count goes on from row to row and no row finds lyrics left by another.
    int m_made = 0;

    // A folder of its own for one case.
    QString new_folder()
    {
        const QString folder = m_dir.filePath(u"case-%1"_s.arg(++m_made));
        if (!QDir().mkpath(folder))
            qFatal("cannot make %s", qPrintable(folder));
        return folder;
    }
    // A song (a copy of a short tone) in folder.
    QString song(const QString &folder, const QString &name)
    {
        // QFile::copy does not overwrite, so asking for the same name twice in one folder ends the
        // run. The helper returns a value, which rules out QVERIFY here because that macro returns
        // without one.
        const QString path = QDir(folder).filePath(name);
        if (!QFile::copy(m_tone, path))
            qFatal("cannot copy the tone to %s", qPrintable(path));
        return path;
    }
    static void write(const QString &path, const QByteArray &bytes)
    {
        // qFatal ends the whole run. A QVERIFY would return from this helper alone, and the case
        // would go on without its file.
        if (!test::write_all(path, bytes))
            qFatal("cannot write %s", qPrintable(path));
    }

private slots:
    void initTestCase()
    {
        // When a check fails here the test functions are not run, so they can count on the folder
        // and the tone.
        QVERIFY(m_dir.isValid());
        m_tone = m_dir.filePath(u"tone.wav"_s);
        test::make_tone(m_tone, 0.2);
    }

    void counts_lyric_lines_and_stamps_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("lyric_lines");
        QTest::addColumn<int>("stamped");
        QTest::newRow("plain lines") << QStringList{u"one"_s, u"two"_s} << 2 << 0;
        QTest::newRow("stamped and not") << QStringList{u"[00:01.00]one"_s, u"two"_s, u"[00:03.00]three"_s} << 3 << 2;
        // One of the five lines has text left once its stamp and the spaces are taken away,
        // \"one\", and it has a stamp: 1 line, 1 stamped. The bare stamps raise neither count.
        QTest::newRow("blank lines and bare stamps are no lyric lines")
            << QStringList{u""_s, u"[00:01.00]one"_s, u"   "_s, u"[00:05.00]"_s, u"[00:06.00]  "_s} << 1 << 1;
        // A word tag in angle brackets does not count as the line's stamp, so the second line is a
        // lyric line without one: 2 lines, 1 stamped.
        QTest::newRow("word tags after the line stamp")
            << QStringList{u"[00:01.00]<00:01.00>a <00:01.50>b"_s, u"<00:02.00>c"_s} << 2 << 1;
        // Brackets that hold no time are ordinary text: the line counts as lyrics and as
        // unstamped.
        QTest::newRow("a bracket that is no stamp") << QStringList{u"[chorus] la"_s} << 1 << 0;
    }
    void counts_lyric_lines_and_stamps()
    {
        QFETCH(QStringList, lines);
        QFETCH(int, lyric_lines);
        QFETCH(int, stamped);
        const LyricsProgress progress = count_stamped_lines(lines);
        QCOMPARE(progress.lines, lyric_lines);
        QCOMPARE(progress.stamped, stamped);
    }

    void states_from_the_files_beside_data()
    {
        QTest::addColumn<QByteArray>("lrc");
        QTest::addColumn<QByteArray>("txt");
        QTest::addColumn<LyricsPlace>("place");
        QTest::addColumn<SongState>("state");
        QTest::addColumn<QString>("text");
        // A null QByteArray means the file is not made at all, while QByteArray(\"\") is empty but
        // not null and gives a file of no bytes. The last row depends on that difference.
        QTest::newRow("no lyrics") << QByteArray() << QByteArray() << LyricsPlace::none << SongState::no_lyrics
                                   << u"歌詞なし"_s;
        QTest::newRow("text without stamps") << QByteArray() << QByteArray("one\ntwo\n") << LyricsPlace::txt
                                             << SongState::unstamped << u"タイムタグなし"_s;
        // The [ti:T] line is a tag and no lyric line, so the count is 1 of 3 and not 1 of 4.
        QTest::newRow("some lines stamped")
            << QByteArray("[ti:T]\n[00:01.00]one\ntwo\nthree\n") << QByteArray() << LyricsPlace::lrc
            << SongState::partly_stamped << u"1 / 3 行"_s;
        // The blank line and the bare stamp are left out, which leaves two lyric lines, both
        // stamped. Counting either as an unstamped lyric line would keep the song from being done.
        QTest::newRow("every line stamped") << QByteArray("[00:01.00]one\n\n[00:02.00]\n[00:03.00]two\n")
                                            << QByteArray() << LyricsPlace::lrc << SongState::done << u"完了"_s;
        // The .txt has two unstamped lines, so reading it, or adding the two files together, could
        // not give done.
        QTest::newRow("the .lrc before the .txt") << QByteArray("[00:01.00]one\n") << QByteArray("one\ntwo\n")
                                                  << LyricsPlace::lrc << SongState::done << u"完了"_s;
        // An .lrc that is there takes the place even with nothing in it: the \"one\" in the .txt
        // is not used instead.
        QTest::newRow("an empty .lrc") << QByteArray("") << QByteArray("one\n") << LyricsPlace::lrc
                                       << SongState::no_lyrics << u"歌詞なし"_s;
    }
    void states_from_the_files_beside()
    {
        QFETCH(QByteArray, lrc);
        QFETCH(QByteArray, txt);
        QFETCH(LyricsPlace, place);
        QFETCH(SongState, state);
        QFETCH(QString, text);
        const QString folder = new_folder();
        const QString path = song(folder, u"song.wav"_s);
        // isNull and not isEmpty, so that the row with the empty .lrc still gets its file.
        if (!lrc.isNull())
            write(QDir(folder).filePath(u"song.lrc"_s), lrc);
        if (!txt.isNull())
            write(QDir(folder).filePath(u"song.txt"_s), txt);

        SongQueue queue;
        QCOMPARE(queue.add_songs({path}), 1);
        // Shown at once, read after.
        QCOMPARE(queue.rowCount(), 1);
        QVERIFY(read_all_songs(queue));
        QCOMPARE(queue.facts(0).place, place);
        QCOMPARE(queue.state(0), state);
        // Read through the model's data, as a view does, so the cell text is checked along with
        // the state behind it.
        QCOMPARE(queue.index(0, SongQueue::state_column).data().toString(), text);
        QCOMPARE(queue.index(0, SongQueue::name_column).data().toString(), u"song.wav"_s);
    }

    void lyrics_in_the_songs_tags()
    {
        const QString folder = new_folder();
        const QString path = QDir(folder).filePath(u"tagged.mp3"_s);
        test::make_tone(path, 0.3);
        // No .lrc or .txt is written beside this song, so the tags are the one place its lyrics
        // can come from. One of the two lines has a stamp, hence 1 / 2 below.
        write_lyrics_to_song(path, {}, {u"[00:00.10]one"_s, u"two"_s}, u"lf"_s);
        SongQueue queue;
        (void)queue.add_songs({path});
        QVERIFY(read_all_songs(queue));
        QCOMPARE(queue.facts(0).place, LyricsPlace::tags);
        QCOMPARE(queue.index(0, SongQueue::lyrics_column).data().toString(), u"タグ"_s);
        QCOMPARE(queue.state_text(0), u"1 / 2 行"_s);
    }

    void unreadable_lyrics_say_why()
    {
        const QString folder = new_folder();
        const QString path = song(folder, u"song.wav"_s);
        const QString lrc = QDir(folder).filePath(u"song.lrc"_s);
        // The file begins with a good stamped line and is then stretched past the limit. A reader
        // that ignored the size would find lyrics here, so no_lyrics below shows the refusal.
        write(lrc, "[00:01.00]one\n");
        // Past what a lyrics file may hold: refused before it is read.
        QVERIFY(QFile::resize(lrc, LYRICS_FILE_MAX_BYTES + 1));
        SongQueue queue;
        (void)queue.add_songs({path});
        QVERIFY(read_all_songs(queue));
        // The place still names the .lrc although it could not be read. The state alone looks like
        // a song without lyrics; the reason is in read_error, which the lyrics column gives as its
        // tooltip.
        QCOMPARE(queue.facts(0).place, LyricsPlace::lrc);
        QCOMPARE(queue.state(0), SongState::no_lyrics);
        QVERIFY2(queue.facts(0).read_error.contains(u"大きすぎます"_s), qPrintable(queue.facts(0).read_error));
        QCOMPARE(queue.index(0, SongQueue::lyrics_column).data(Qt::ToolTipRole).toString(), queue.facts(0).read_error);
    }

    void a_folder_gives_its_songs_by_name()
    {
        const QString folder = new_folder();
        // Comparing character by character would put \"10 ten\" before \"2 two\"; the expected
        // order 1, 2, 10 compares the numbers. The .WAV shows that the case of the ending does not
        // matter.
        for (const QString &name : {u"10 ten.wav"_s, u"2 two.WAV"_s, u"1 one.flac"_s})
            (void)song(folder, name);
        write(QDir(folder).filePath(u"notes.txt"_s), "not a song\n");
        // A folder named like a song, with a real song inside. Neither is in the expected list:
        // folders are not taken for songs, and inner folders are not searched.
        QVERIFY(QDir(folder).mkdir(u"inner.mp3"_s));
        (void)song(QDir(folder).filePath(u"inner.mp3"_s), u"deep.wav"_s);
        const QString alone = song(new_folder(), u"alone.wav"_s);
        const QDir in(folder);
        // Sorting stays within a folder: \"alone\" follows the folder's songs as in the arguments,
        // although by name it would not stand after \"10 ten\" by chance alone. A file that is no
        // song and one that does not exist are dropped even when named directly.
        QCOMPARE(songs_of_paths({folder, alone, in.filePath(u"notes.txt"_s), in.filePath(u"gone.wav"_s)}),
                 (QStringList{in.filePath(u"1 one.flac"_s), in.filePath(u"2 two.WAV"_s), in.filePath(u"10 ten.wav"_s),
                              alone}));
    }

    void a_song_is_added_once()
    {
        const QString folder = new_folder();
        const QString a = song(folder, u"a.wav"_s);
        const QString b = song(folder, u"b.wav"_s);
        SongQueue queue;
        // The result counts the rows added, not the paths given: a appears twice in the same call
        // and counts once.
        QCOMPARE(queue.add_songs({a, b, a}), 2);
        // The same file by another spelling.
        QCOMPARE(queue.add_songs({QDir(folder).filePath(u"../"_s + QFileInfo(folder).fileName() + u"/b.wav"_s)}), 0);
        QCOMPARE(queue.size(), 2);
        QCOMPARE(queue.path(1), b);
    }

    // Rows: a done, b missing, c partly stamped, d done, e without lyrics.
    void next_and_previous_data()
    {
        // A start of -1 stands before row 0, so a step forward can reach the first song.
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("direction");
        QTest::addColumn<bool>("only_not_done");
        QTest::addColumn<int>("expected"); // -1: none
        QTest::newRow("next from before the first") << -1 << 1 << false << 0;
        // From row 0 the step meets row 1, which is missing, and goes on to row 2.
        QTest::newRow("next passes over a missing song") << 0 << 1 << false << 2;
        QTest::newRow("next takes a done song") << 2 << 1 << false << 3;
        // Row 3 is done and is passed over, so the step from 2 ends at 4. A song without lyrics
        // counts as not done.
        QTest::newRow("next passes over a done song when only the rest") << 2 << 1 << true << 4;
        QTest::newRow("next from before the first, only the rest") << -1 << 1 << true << 2;
        QTest::newRow("none after the last") << 4 << 1 << false << -1;
        QTest::newRow("previous passes over a missing song") << 2 << -1 << false << 0;
        QTest::newRow("previous, only the rest") << 4 << -1 << true << 2;
        QTest::newRow("none before the first") << 0 << -1 << false << -1;
        // Going back from row 2 there is row 1, missing, and row 0, done. Nothing is left, and the
        // step does not wrap round to the end.
        QTest::newRow("none before the first not done") << 2 << -1 << true << -1;
    }
    void next_and_previous()
    {
        QFETCH(int, from);
        QFETCH(int, direction);
        QFETCH(bool, only_not_done);
        QFETCH(int, expected);
        const QString folder = new_folder();
        const QDir in(folder);
        QStringList songs;
        for (const QString &name : {u"a.wav"_s, u"b.wav"_s, u"c.wav"_s, u"d.wav"_s, u"e.wav"_s})
            songs.append(song(folder, name));
        write(in.filePath(u"a.lrc"_s), "[00:01.00]a\n");
        write(in.filePath(u"c.lrc"_s), "[00:01.00]c\nc two\n");
        write(in.filePath(u"d.lrc"_s), "[00:01.00]d\n");
        // Removed before the songs are added. The missing song still gets its row, which keeps the
        // row numbers in the table right.
        QVERIFY(QFile::remove(songs.at(1)));
        SongQueue queue;
        (void)queue.add_songs(songs);
        QVERIFY(read_all_songs(queue));
        const QList<SongState> states{SongState::done, SongState::missing, SongState::partly_stamped, SongState::done,
                                      SongState::no_lyrics};
        // The states are checked first, so that a wrong step is not mistaken for a song read
        // wrongly.
        for (int row = 0; row < states.size(); ++row)
            QCOMPARE(queue.state(row), states.at(row));
        // step() gives an empty optional when there is no song to go to; -1 stands for that
        // because no row has that number.
        QCOMPARE(queue.step(from, direction, only_not_done).value_or(-1), expected);
    }

    // Kept facts are used only while the files are as they were.
    void kept_facts_are_checked_against_the_files_data()
    {
        QTest::addColumn<QString>("change"); // what happens to the files after the first read
        QTest::addColumn<SongState>("state");
        QTest::addColumn<QString>("text");
        // The counts 7 and 9 come from the altered facts, not from the file, so this text can
        // appear only if the kept facts were used.
        QTest::newRow("nothing changed: the kept count") << u"none"_s << SongState::partly_stamped << u"7 / 9 行"_s;
        QTest::newRow("lyrics rewritten") << u"lyrics"_s << SongState::done << u"完了"_s;
        // The bytes are as before, yet the file is counted again: a changed modification time is
        // enough to drop the kept counts.
        QTest::newRow("lyrics touched, same bytes") << u"touch lyrics"_s << SongState::partly_stamped << u"1 / 2 行"_s;
        // The change here is to the song's modification time, with the lyrics left alone. That too
        // drops the kept lyrics counts.
        QTest::newRow("song replaced") << u"song"_s << SongState::partly_stamped << u"1 / 2 行"_s;
        QTest::newRow("song vanished") << u"remove song"_s << SongState::missing << u"見つかりません"_s;
        QTest::newRow("lyrics vanished") << u"remove lyrics"_s << SongState::no_lyrics << u"歌詞なし"_s;
        // The .txt that was counted is unchanged, but a new .lrc goes before it. Checking just the
        // file used last time would miss this.
        QTest::newRow("a .lrc came beside a .txt") << u"add lrc"_s << SongState::done << u"完了"_s;
    }
    void kept_facts_are_checked_against_the_files()
    {
        QFETCH(QString, change);
        QFETCH(SongState, state);
        QFETCH(QString, text);
        const QString folder = new_folder();
        const QString path = song(folder, u"song.wav"_s);
        const bool txt = change == u"add lrc"_s;
        const QString lyrics = QDir(folder).filePath(txt ? u"song.txt"_s : u"song.lrc"_s);
        write(lyrics, "[00:01.00]one\ntwo\n");
        SongFacts known = read_song_facts(path);
        QCOMPARE(known.lines, 2);
        // Counts no reading gives show whether the kept facts were taken.
        known.lines = 9;
        known.stamped = 7;

        // A minute ahead, so the time differs from the one first read even where the file system
        // keeps coarse times.
        const QDateTime later = QDateTime::currentDateTimeUtc().addSecs(60);
        auto touch = [&](const QString &file) {
            QFile f(file);
            // ReadWrite opens the file without emptying it, so the bytes stay the same and only
            // the time moves.
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(later, QFileDevice::FileModificationTime));
        };
        if (change == u"lyrics"_s)
            write(lyrics, "[00:01.00]one\n[00:02.00]two\n");
        else if (change == u"touch lyrics"_s)
            touch(lyrics);
        else if (change == u"song"_s)
            touch(path);
        else if (change == u"remove song"_s)
            QVERIFY(QFile::remove(path));
        else if (change == u"remove lyrics"_s)
            QVERIFY(QFile::remove(lyrics));
        else if (change == u"add lrc"_s)
            write(QDir(folder).filePath(u"song.lrc"_s), "[00:01.00]one\n");

        const SongFacts now = read_song_facts(path, known);
        QCOMPARE(now.path, path);
        // In the partly stamped rows the text carries the counts: 7 / 9 when the kept facts were
        // taken, 1 / 2 when the files were read again.
        QCOMPARE(SongQueue::state_text(state, now.lines, now.stamped), text);
        QCOMPARE(now.present, state != SongState::missing);
    }

    void recheck_follows_a_save()
    {
        const QString folder = new_folder();
        const QString path = song(folder, u"song.wav"_s);
        const QString lrc = QDir(folder).filePath(u"song.lrc"_s);
        write(lrc, "one\ntwo\n");
        SongQueue queue;
        (void)queue.add_songs({path});
        QVERIFY(read_all_songs(queue));
        QCOMPARE(queue.state(0), SongState::unstamped);

        // Stamped in the window, not yet saved: the count shows, never done.
        queue.note_progress(path, {2, 2, false});
        // All lines are stamped, 2 of 2, but the last field of the noted progress is false, so the
        // state stops at partly stamped. With true, below, the file's own state comes back.
        QCOMPARE(queue.state(0), SongState::partly_stamped);
        QCOMPARE(queue.state_text(0), u"2 / 2 行"_s);
        // Given up: the file's state again.
        queue.note_progress(path, {2, 2, true});
        QCOMPARE(queue.state(0), SongState::unstamped);

        write(lrc, "[00:01.00]one\n[00:02.00]two\n");
        // Made after the progress notes, so the signals it holds come from the recheck and not
        // from them.
        QSignalSpy changed(&queue, &QAbstractItemModel::dataChanged);
        queue.recheck(0);
        QVERIFY(read_all_songs(queue));
        QCOMPARE(queue.state(0), SongState::done);
        QVERIFY(!changed.isEmpty());
    }

    void drafted_until_checked()
    {
        const QString folder = new_folder();
        const QString path = song(folder, u"song.wav"_s);
        write(QDir(folder).filePath(u"song.lrc"_s), "[00:01.00]one\n[00:02.00]two\n");
        SongQueue queue;
        (void)queue.add_songs({path});
        QVERIFY(read_all_songs(queue));
        QCOMPARE(queue.state(0), SongState::done);
        // The mark goes over the state from the counts, which stay 2 of 2. Once it is taken away
        // done shows again, with no new reading of the file.
        queue.mark_drafted(path);
        QCOMPARE(queue.state(0), SongState::drafted);
        QCOMPARE(queue.state_text(0), u"下書き（未確認）"_s);
        queue.mark_checked(path);
        QCOMPARE(queue.state(0), SongState::done);
    }

    void a_kept_draft_lasts_while_its_lrc_is_unchanged_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<bool>("kept");
        QTest::newRow("nothing") << u"nothing"_s << true;
        QTest::newRow("the LRC edited") << u"edited"_s << false;
        QTest::newRow("the LRC removed") << u"removed"_s << false;
        QTest::newRow("the song checked") << u"checked"_s << false;
    }
    void a_kept_draft_lasts_while_its_lrc_is_unchanged()
    {
        QFETCH(QString, meanwhile);
        QFETCH(bool, kept);
        const QString folder = new_folder();
        const QString file = QDir(folder).filePath(u"queue.json"_s);
        const QString path = song(folder, u"song.wav"_s);
        const QString lrc = QDir(folder).filePath(u"song.lrc"_s);
        write(lrc, "[00:01.00]one\n\n[00:02.50]two\n");
        // The first numbers are 0 and 2 because the .lrc has a blank line between the two lyric
        // lines. 1000 and 2500 are its stamps in milliseconds. 0.75 and 0.25 are exact in binary,
        // so they can be compared for equality after being saved and loaded.
        const QList<KeptDraftLine> lines{{0, 1000, 0.75}, {2, 2500, 0.25}};
        {
            // The first queue lives in this block so that it is gone before the .lrc changes and a
            // second queue loads the file, as over a restart.
            SongQueue queue(file);
            (void)queue.add_songs({path});
            QVERIFY(read_all_songs(queue));
            queue.mark_drafted(path, lines, lrc);
            QCOMPARE(queue.state(0), SongState::drafted);
            QCOMPARE(queue.kept_draft(path), lines);
            if (meanwhile == u"checked"_s)
                queue.mark_checked(path);
            QCOMPARE(queue.save(), QString());
        }
        if (meanwhile == u"edited"_s) {
            // Same size, another time: the person's own edit.
            write(lrc, "[00:01.00]uno\n\n[00:02.50]two\n");
            QFile edited(lrc);
            QVERIFY(edited.open(QIODevice::ReadWrite));
            // Without a set time, a rewrite this soon after the first could leave the same
            // modification time, and the size is the same too.
            QVERIFY(edited.setFileTime(QDateTime::currentDateTimeUtc().addSecs(60), QFileDevice::FileModificationTime));
        } else if (meanwhile == u"removed"_s) {
            QVERIFY(QFile::remove(lrc));
        }
        SongQueue again(file);
        QCOMPARE(again.load(), QString());
        // Checked straight after load(), without waiting for the songs to be read.
        QCOMPARE(again.kept_draft(path), kept ? lines : QList<KeptDraftLine>());
        // The kept lines and the drafted mark end separately: an edited or removed .lrc drops the
        // lines but leaves the mark, while checking the song ends both.
        QCOMPARE(again.drafted(0), meanwhile != u"checked"_s);
    }

    void the_filter_shows_the_songs_not_done()
    {
        const QString folder = new_folder();
        const QString a = song(folder, u"a.wav"_s);
        const QString b = song(folder, u"b.wav"_s);
        const QString b_lrc = QDir(folder).filePath(u"b.lrc"_s);
        write(QDir(folder).filePath(u"a.lrc"_s), "[00:01.00]a\n");
        write(b_lrc, "b\n");
        SongQueue queue;
        (void)queue.add_songs({a, b});
        QVERIFY(read_all_songs(queue));
        NotDoneFilter filter;
        filter.setSourceModel(&queue);
        QCOMPARE(filter.rowCount(), 2);
        filter.set_only_not_done(true);
        QCOMPARE(filter.rowCount(), 1);
        QCOMPARE(filter.index(0, 0).data().toString(), u"b.wav"_s);
        // b becomes done: the filter follows its state.
        write(b_lrc, "[00:01.00]b\n");
        // Row 1 is b's row in the queue. In the filter b stands at row 0, since a is hidden.
        queue.recheck(1);
        QVERIFY(read_all_songs(queue));
        QCOMPARE(filter.rowCount(), 0);
        filter.set_only_not_done(false);
        QCOMPARE(filter.rowCount(), 2);
    }

    void kept_over_a_restart()
    {
        const QString folder = new_folder();
        const QDir in(folder);
        // Nothing here makes the data folder, so the queue has to make it for the save to succeed.
        const QString file = in.filePath(u"data/queue.json"_s);
        QStringList songs;
        for (const QString &name : {u"a.wav"_s, u"b.wav"_s, u"c.wav"_s, u"d.wav"_s})
            songs.append(song(folder, name));
        write(in.filePath(u"a.lrc"_s), "[00:01.00]a\n");
        write(in.filePath(u"b.lrc"_s), "[00:01.00]b\nb two\n");
        write(in.filePath(u"c.txt"_s), "c\n");
        {
            SongQueue queue(file);
            (void)queue.add_songs(songs);
            QVERIFY(read_all_songs(queue));
            queue.set_current(1);
            // Marked without draft lines or an .lrc path: the mark alone must last over the
            // restart.
            queue.mark_drafted(songs.at(2));
            QCOMPARE(queue.save(), QString());
        }
        // Between the two runs: b is timed by another program, d vanishes.
        write(in.filePath(u"b.lrc"_s), "[00:01.00]b\n[00:02.00]b two\n");
        QVERIFY(QFile::remove(songs.at(3)));

        SongQueue again(file);
        QCOMPARE(again.load(), QString());
        QCOMPARE(again.size(), 4);
        for (int row = 0; row < 4; ++row)
            QCOMPARE(again.path(row), songs.at(row));
        // current is a row number, so it still means b only because the songs come back in their
        // old order.
        QCOMPARE(again.current(), 1);
        // At once, what was kept; the files are looked at after.
        QCOMPARE(again.state(0), SongState::done);
        QCOMPARE(again.state(2), SongState::drafted);
        QVERIFY(read_all_songs(again));
        QCOMPARE(again.state(0), SongState::done);
        QCOMPARE(again.state(1), SongState::done);
        // Reading c again finds unstamped text in its .txt, and the drafted mark still stands over
        // it.
        QCOMPARE(again.state(2), SongState::drafted);
        QCOMPARE(again.facts(2).place, LyricsPlace::txt);
        QCOMPARE(again.state(3), SongState::missing);
        // The current song is shown in bold. Other rows give no font at all, which leaves the view
        // its own.
        QCOMPARE(again.index(1, 0).data(Qt::FontRole).value<QFont>().bold(), true);
        QCOMPARE(again.index(0, 0).data(Qt::FontRole).isValid(), false);
    }

    void written_a_moment_after_a_change()
    {
        const QString folder = new_folder();
        const QString file = QDir(folder).filePath(u"queue.json"_s);
        const QString a = song(folder, u"a.wav"_s);
        SongQueue queue(file);
        (void)queue.add_songs({a});
        // save() is not called in this case. The macro runs the event loop while it waits, which
        // lets the queue write by itself.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(file), 10000);
        QVERIFY(read_all_songs(queue));
        // The read of the song is written too.
        QTRY_VERIFY_WITH_TIMEOUT(test::read_all(file).contains("\"none\""), 10000);
        SongQueue again(file);
        QCOMPARE(again.load(), QString());
        QCOMPARE(again.size(), 1);
        QCOMPARE(again.state(0), SongState::no_lyrics);
    }

    void a_file_not_its_own_is_set_aside_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("why");
        QTest::newRow("not JSON") << QByteArray("{ songs: [") << u"JSON"_s;
        QTest::newRow("another format") << QByteArray("{\"format\":\"x\",\"version\":1,\"songs\":[]}")
                                        << u"曲キューのファイルではありません"_s;
        QTest::newRow("a newer version")
            << QByteArray("{\"format\":\"tavrinel-song-queue\",\"version\":7,\"songs\":[]}") << u"（7）"_s;
        // One song entry that cannot be read refuses the whole file: the queue stays empty and the
        // file is set aside, as with a wrong format or version.
        QTest::newRow("a song without a path")
            << QByteArray("{\"format\":\"tavrinel-song-queue\",\"version\":1,\"songs\":[{\"lines\":3}]}")
            << u"曲の項目が読めません"_s;
    }
    void a_file_not_its_own_is_set_aside()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, why);
        const QString folder = new_folder();
        const QString file = QDir(folder).filePath(u"queue.json"_s);
        write(file, bytes);
        SongQueue queue(file);
        const QString message = queue.load();
        QVERIFY2(message.contains(why), qPrintable(message));
        QCOMPARE(queue.size(), 0);
        QVERIFY(!QFileInfo::exists(file));
        // The end of the new name varies, so it is matched by pattern. Exactly one such file must
        // be there, the message must name it, and its bytes must be those written, so nothing of
        // the user's is lost.
        const QStringList aside = QDir(folder).entryList({u"queue.json.unreadable-*"_s});
        QCOMPARE(aside.size(), 1);
        QVERIFY2(message.contains(aside.first()), qPrintable(message));
        QCOMPARE(test::read_all(QDir(folder).filePath(aside.first())), bytes);
    }

    void kept_facts_that_are_odd_are_read_again()
    {
        const QString folder = new_folder();
        const QString file = QDir(folder).filePath(u"queue.json"_s);
        const QString a = song(folder, u"a.wav"_s);
        write(QDir(folder).filePath(u"a.lrc"_s), "[00:01.00]a\n");
        // 5 stamped of 2 lines cannot be. Such counts do not refuse the file, as a song without a
        // path does: load() succeeds, the song starts as reading, and the .lrc then gives 1 of 1,
        // done.
        const QByteArray kept = "{\"format\":\"tavrinel-song-queue\",\"version\":1,\"current\":null,\"songs\":[{\"path\":\""
            + a.toUtf8() + "\",\"lyrics\":\"lrc\",\"lines\":2,\"stamped\":5}]}";
        write(file, kept);
        SongQueue queue(file);
        QCOMPARE(queue.load(), QString());
        QCOMPARE(queue.state(0), SongState::reading);
        QVERIFY(read_all_songs(queue));
        QCOMPARE(queue.state(0), SongState::done);
    }
};

QTEST_MAIN(TestSongQueue)
#include "test_song_queue.moc"

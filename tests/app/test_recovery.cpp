// The window's autosave and its offer at start: every kind of change reaches
// the recovery file, saving or giving the changes up removes it, an unchanged
// document is never written even while the song plays and the list follows,
// two windows keep two files, and a dead instance's file is offered through
// the dialog seam: Yes restores it as one undoable step, No and a damaged
// file move it aside and say where.

#include "app/main_window.h"
#include "lyrics/recovery_autosave.h"
#include "lyrics/recovery_file.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/test_support.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace tavrinel;
using tavrinel::test::child;

namespace {

// Short, so that a test waits a fraction of a second for each write; it also serves as the unit of
// time in nothing_is_written_while_nothing_changes().
constexpr int DELAY_MS = 150;

// The stamps are 0.6 s apart and the last, at 2.10 s, lies inside the 4 s tone, so a playing song
// passes from row to row within a short wait.
const QStringList START{u"[00:00.30]一行目"_s, u"[00:00.90]二行目"_s, u"[00:01.50]三行目"_s, u"[00:02.10]四行目"_s};

// The window's messages show paths with the platform's separators; the expected texts must be
// built the same way.
QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

// The tests share one song, one lyrics file and one recovery folder. Each test makes its own
// windows, and cleanup() empties the folder afterwards, because a file left over from one test
// would be offered to the next window that calls offer_recovery().
class TestRecovery : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_song;
    QString m_lyrics;
    // Taken from a window's autosave rather than spelled out here, so the tests look where the
    // windows write.
    QString m_folder;

    // Opens the lyrics through the window's own command. The file dialog's answer has to be queued
    // before open_lyrics(), which asks for it, and the delay is set before any change can start
    // the timer.
    [[nodiscard]] test::WindowUnderTest window_with_lyrics(const QString &lyrics)
    {
        test::WindowUnderTest t = test::make_window();
        t.window->recovery_autosave().set_delay_ms(DELAY_MS);
        t.dialogs->file_answers.enqueue(lyrics);
        t.window->open_lyrics();
        return t;
    }

    [[nodiscard]] QStringList files_in_folder() const
    {
        return QDir(m_folder).entryList(QDir::Files, QDir::Name);
    }

    // What a dead instance leaves: a recovery file without a lock.
    QString leave_dead_file(const RecoverySnapshot &snapshot)
    {
        // A new UUID for each call keeps several dead files apart in one folder, which the test
        // with an older and a newer one needs.
        const QString path = QDir(m_folder).filePath(u"autosave-%1.json"_s.arg(QUuid::createUuid().toString(QUuid::WithoutBraces)));
        write_recovery_file(path, snapshot);
        return path;
    }

    // Goes through the real reader, so the checks built on it cover writing and reading back
    // together.
    [[nodiscard]] static RecoverySnapshot on_disk(MainWindow &window)
    {
        return read_recovery_file(window.recovery_autosave().file_path());
    }

    // A failed QCOMPARE returns from this helper only: the test is marked as failed, but its
    // caller runs on. Call it last or where going on does no harm.
    static void check_file_holds_document(MainWindow &window)
    {
        const RecoverySnapshot written = on_disk(window);
        QCOMPARE(written.lines, window.lyric_lines());
        QCOMPARE(written.metadata, window.lyrics_document().metadata());
        QCOMPARE(written.audio_path, window.song_session().path());
        QCOMPARE(written.voices.singers, window.lyrics_document().singers());
        for (int row = 0; row < window.lyrics_document().line_count(); ++row)
            QCOMPARE(written.voices.line(row), window.lyrics_document().voice(row));
    }

private slots:
    // The private settings come first, before the first window is made, as the window takes its
    // folders from them.
    void initTestCase()
    {
        test::use_private_settings();
        QVERIFY(m_dir.isValid());
        m_song = m_dir.filePath(u"song.wav"_s);
        test::make_tone(m_song, 4.0);
        m_lyrics = m_dir.filePath(u"start.lrc"_s);
        QVERIFY(test::write_all(m_lyrics, (u"[ti:題名]\n"_s + START.join(u'\n')).toUtf8()));
        // The window lives only for this statement; just the name of its folder is kept.
        m_folder = test::make_window().window->recovery_autosave().folder();
        // cleanup() deletes every file in this folder, so it must lie under the test's own data
        // directory. When this fails, QtTest skips the test functions and nothing is deleted.
        QVERIFY(m_folder.startsWith(QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME"))));
    }

    // QtTest calls this after each test function and after each data row, when the windows local
    // to the test are already gone. Hidden files are asked for because entryList() leaves them out
    // otherwise.
    void cleanup()
    {
        QDir folder(m_folder);
        for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden))
            QVERIFY(folder.remove(name));
    }

    // Each string picks a branch in the test below. A row without a matching branch would change
    // nothing and fail there at is_modified().
    void every_change_reaches_the_recovery_file_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("stamp") << u"stamp"_s;
        QTest::newRow("interlude stamp") << u"interlude"_s;
        QTest::newRow("edited line") << u"apply"_s;
        QTest::newRow("inserted line") << u"insert"_s;
        QTest::newRow("deleted line") << u"delete"_s;
        QTest::newRow("all lines cleared") << u"clear"_s;
        QTest::newRow("metadata field") << u"metadata"_s;
        QTest::newRow("undo of one of two changes") << u"undo"_s;
        QTest::newRow("song opened after a change") << u"song"_s;
        QTest::newRow("singer") << u"singer"_s;
        QTest::newRow("singers named in their dialog") << u"singers"_s;
        QTest::newRow("background vocals") << u"background"_s;
        QTest::newRow("translation") << u"translation"_s;
        QTest::newRow("reading typed") << u"reading"_s;
        QTest::newRow("reading pasted") << u"reading pasted"_s;
    }

    // Makes one change by the means a user has, waits for the autosave's signal, then compares the
    // file with the document field by field. The signal spy stands before the change so that no
    // write goes unseen.
    void every_change_reaches_the_recovery_file()
    {
        QFETCH(QString, command);
        test::WindowUnderTest t = window_with_lyrics(m_lyrics);
        MainWindow &w = *t.window;
        QSignalSpy written(&w.recovery_autosave(), &RecoveryAutosave::written);
        if (command == u"stamp" || command == u"interlude")
            QVERIFY(test::open_song(t.dialogs, w, m_song)); // stamps need one
        // Row 1 is the target of every branch that follows; the checks of voice(1) depend on it.
        test::set_current_row(w, 1);
        if (command == u"stamp") {
            w.stamp_time();
        } else if (command == u"interlude") {
            w.stamp_blank();
        } else if (command == u"apply") {
            child<QLineEdit>(w, "edit_line")->setText(u"書き直した行"_s);
            w.on_apply_edit();
        } else if (command == u"insert") {
            w.insert_line();
        } else if (command == u"delete") {
            w.delete_line();
        } else if (command == u"clear") {
            t.dialogs->yes_no_answers.enqueue(true);
            w.clear_all_lines();
        } else if (command == u"metadata") {
            auto *artist = child<QLineEdit>(w, "ar");
            artist->setText(u"新しい歌手"_s);
            // setText() does not emit editingFinished, which a user causes with Return or by
            // leaving the field, so the test emits it.
            emit artist->editingFinished();
        } else if (command == u"undo") {
            // Two changes and one undo leave the deletion standing, so the document still differs
            // from its file and must be written. With a single change the undo would lead back to
            // the opened file and no recovery file would be due.
            w.delete_line();
            w.insert_line();
            w.undo();
        } else if (command == u"song") {
            // The deletion comes first because opening a song is no change of the lyrics; the
            // modified document must then be written with the new song's path.
            w.delete_line();
            QVERIFY(test::open_song(t.dialogs, w, m_song));
        } else if (command == u"singer") {
            w.step_singer();
            QCOMPARE(w.lyrics_document().voice(1).singer, u"v1"_s);
        } else if (command == u"singers") {
            // Gives the line the singer v1, whose name field the handler below looks up and fills.
            w.step_singer();
            // Plays the user's part in the dialog. It must be in place before run_command(), which
            // returns only after the dialog has been answered.
            t.dialogs->modal_handler = [](QDialog &d) {
                auto *name = d.findChild<QLineEdit *>(u"singer_name_v1"_s);
                name->setText(u"Aimer"_s);
                // The click adds the second singer, so the field for v2 can be looked up only
                // after it.
                d.findChild<QPushButton *>(u"add_singer"_s)->click();
                d.findChild<QLineEdit *>(u"singer_name_v2"_s)->setText(u"Yuki"_s);
                d.accept();
                return d.result();
            };
            w.run_command(CommandId::edit_singers);
            QCOMPARE(w.lyrics_document().singers(),
                     (QList<Singer>{{u"v1"_s, u"Aimer"_s, SingerKind::person}, {u"v2"_s, u"Yuki"_s, SingerKind::person}}));
        } else if (command == u"background") {
            w.toggle_background();
            QVERIFY(w.lyrics_document().voice(1).background);
        } else if (command == u"translation") {
            child<QLineEdit>(w, "translation_line")->setText(u"the second line"_s);
            w.apply_layer(LayerKind::translation);
            QCOMPARE(w.lyrics_document().voice(1).layer(LayerKind::translation)->text, u"the second line"_s);
        } else if (command == u"reading") {
            child<QLineEdit>(w, "reading_line")->setText(u"ni gyoume"_s);
            w.apply_layer(LayerKind::roman);
            QCOMPARE(w.lyrics_document().voice(1).layer(LayerKind::roman)->text, u"ni gyoume"_s);
        } else if (command == u"reading pasted") {
            // The paste command reads the application's clipboard; its one line goes to the
            // current row.
            QApplication::clipboard()->setText(u"ni gyoume"_s);
            w.run_command(CommandId::paste_roman);
            QCOMPARE(w.lyrics_document().voice(1).layer(LayerKind::roman)->text, u"ni gyoume"_s);
        }
        QVERIFY(w.lyrics_document().is_modified());
        QVERIFY(written.wait());
        // A song opened after the write is in the next one.
        QTRY_COMPARE(on_disk(w).audio_path, w.song_session().path());
        check_file_holds_document(w);
    }

    void a_document_on_disk_needs_no_recovery_file_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("saved as LRC") << u"save"_s;
        QTest::newRow("copied as LRC") << u"copy"_s;
        QTest::newRow("undone to the opened file") << u"undo"_s;
        QTest::newRow("another lyrics file opened") << u"open"_s;
        QTest::newRow("changes given up") << u"discard"_s;
        QTest::newRow("window closed normally") << u"close"_s;
    }

    // Each row first brings a recovery file into being and then takes away the reason for it.
    // Without the check that the file existed, its absence at the end would prove nothing.
    void a_document_on_disk_needs_no_recovery_file()
    {
        QFETCH(QString, command);
        test::WindowUnderTest t = window_with_lyrics(m_lyrics);
        MainWindow &w = *t.window;
        if (command == u"save")
            QVERIFY(test::open_song(t.dialogs, w, m_song));
        QSignalSpy written(&w.recovery_autosave(), &RecoveryAutosave::written);
        test::set_current_row(w, 0);
        child<QLineEdit>(w, "edit_line")->setText(u"[00:00.50]書き直した一行目"_s);
        w.on_apply_edit();
        QVERIFY(written.wait());
        // Copied now, because the close row destroys the window that could be asked for it.
        const QString file = w.recovery_autosave().file_path();
        QVERIFY(QFileInfo::exists(file));

        if (command == u"save") {
            t.dialogs->yes_no_answers.enqueue(true); // overwrite an earlier row's song.lrc
            w.save_lrc();
            // The title line and the four lyric lines each end in a line break: 4 + 1 = 5. The
            // opened file had only four, as join() puts none after the last line.
            QCOMPARE(test::read_all(m_dir.filePath(u"song.lrc"_s)).count('\n'), START.size() + 1);
        } else if (command == u"copy") {
            // A copy of the LRC text counts as saved: the document is unmodified afterwards, and
            // the recovery file goes as it does after a save.
            w.copy_to_clipboard();
        } else if (command == u"undo") {
            w.undo();
        } else if (command == u"open") {
            // Opening over unsaved changes asks about them before the file dialog is answered, so
            // both answers are queued.
            t.dialogs->save_changes_answers.enqueue(UserDialogs::SaveChoice::Discard);
            t.dialogs->file_answers.enqueue(m_lyrics);
            w.open_lyrics();
        } else if (command == u"discard") {
            w.discard_recovery();
        } else if (command == u"close") {
            // From here on w refers to a destroyed window; what follows may use it only inside the
            // test of t.window.
            t.window.reset();
        }
        if (t.window) {
            // Giving the recovery file up says nothing about the document, so the discard row
            // passes whether it is modified or not. In the other rows it must be unmodified.
            QVERIFY(!w.lyrics_document().is_modified() || command == u"discard");
            // Lets the autosave's worker finish first, so that the checks of the folder do not
            // race with it.
            w.recovery_autosave().wait_for_worker();
        }
        QVERIFY(!QFileInfo::exists(file));
        // Also rules out a recovery file under another name. Only JSON files count here.
        QCOMPARE(QDir(m_folder).entryList({u"*.json"_s}, QDir::Files), QStringList());
    }

    // Works in two halves: first an opened document without changes, then a changed one already
    // written once. In both, playing time or idle time alone must cause no write.
    void nothing_is_written_while_nothing_changes()
    {
        test::WindowUnderTest t = window_with_lyrics(m_lyrics);
        MainWindow &w = *t.window;
        QVERIFY(test::open_song(t.dialogs, w, m_song));
        // An opened file is on disk already.
        QTimer period;
        // Serves as a clock that ticks once per autosave delay. Waiting on its spy keeps the event
        // loop running, so a write wrongly scheduled would get its chance to happen.
        period.setInterval(DELAY_MS);
        QSignalSpy periods(&period, &QTimer::timeout);
        period.start();
        // Three ticks are 450 ms, three times the delay of 150 ms.
        while (periods.size() < 3)
            QVERIFY(periods.wait());
        QCOMPARE(w.recovery_autosave().writes_done(), 0);
        QVERIFY(!QFileInfo::exists(w.recovery_autosave().file_path()));

        QSignalSpy written(&w.recovery_autosave(), &RecoveryAutosave::written);
        test::set_current_row(w, 3);
        // The stamp stays 00:02.10 and only the text changes, so the rows keep their order in time
        // for the following below.
        child<QLineEdit>(w, "edit_line")->setText(u"[00:02.10]書き直した四行目"_s);
        w.on_apply_edit();
        QVERIFY(written.wait());
        // The time is kept besides the bytes because a rewrite with the same content would leave
        // the bytes equal.
        const QDateTime modified = QFileInfo(w.recovery_autosave().file_path()).lastModified();
        const QByteArray bytes = test::read_all(w.recovery_autosave().file_path());

        // The song plays and the list follows it, row after row, for many periods.
        if (!w.song_session().follows())
            w.toggle_auto_follow();
        w.song_session().player().play_pause();
        // The timer kept ticking during the edit and its write; the count has to start anew with
        // the playing.
        periods.clear();
        QSet<int> rows_followed;
        // Twelve ticks are 1800 ms, in which the song can pass the stamps at 0.30, 0.90 and 1.50
        // s. A row lasts 600 ms, or four ticks, so one look per tick is enough to see it selected.
        while (periods.size() < 12) {
            QVERIFY(periods.wait());
            rows_followed.insert(test::selected_row(w));
        }
        // If the selection never moved, the checks after this one would hold without having tested
        // anything.
        QVERIFY2(rows_followed.size() >= 2, "the list did not follow the song");
        // Still the one write of the edited line, made before the song played.
        QCOMPARE(w.recovery_autosave().writes_done(), 1);
        QVERIFY(!w.recovery_autosave().is_write_pending());
        QCOMPARE(QFileInfo(w.recovery_autosave().file_path()).lastModified(), modified);
        QCOMPARE(test::read_all(w.recovery_autosave().file_path()), bytes);
    }

    // The window's own delay: a change is written two seconds later, on the
    // autosave's timer, and not before.
    void a_change_is_written_two_seconds_later()
    {
        // Not made by window_with_lyrics(), which would replace the delay under test with
        // DELAY_MS.
        test::WindowUnderTest t = test::make_window();
        MainWindow &w = *t.window;
        t.dialogs->file_answers.enqueue(m_lyrics);
        w.open_lyrics();
        RecoveryAutosave &autosave = w.recovery_autosave();
        QCOMPARE(autosave.delay_ms(), 2000);
        QVERIFY(!autosave.is_write_pending());
        QSignalSpy written(&autosave, &RecoveryAutosave::written);

        test::set_current_row(w, 3);
        QElapsedTimer since_change;
        // Started before the change, so the time measured cannot come out shorter than the
        // autosave's own wait.
        since_change.start();
        w.delete_line();
        // The change itself arms the timer: no event loop has to run before a write is pending.
        QVERIFY(autosave.is_write_pending());
        QCOMPARE(autosave.writes_done(), 0);
        QVERIFY(!QFileInfo::exists(autosave.file_path()));

        // The 20 s are only a limit for a slow machine. The lower bound that follows is 2000 ms
        // less 5 %, which is 1900 ms.
        QVERIFY(written.wait(20000));
        // Qt's coarse timers may fire up to 5 % early.
        QVERIFY2(since_change.elapsed() >= 1900, qPrintable(QString::number(since_change.elapsed())));
        QCOMPARE(autosave.writes_done(), 1);
        QVERIFY(!autosave.is_write_pending());
        check_file_holds_document(w);
    }

    void two_windows_keep_two_files()
    {
        const QString other_lyrics = m_dir.filePath(u"other.txt"_s);
        // Two lines without stamps. Both windows get the same edit in row 0, so it is the
        // remaining lines that tell the documents apart.
        QVERIFY(test::write_all(other_lyrics, "別の歌\n二行目\n"));
        test::WindowUnderTest first = window_with_lyrics(m_lyrics);
        test::WindowUnderTest second = window_with_lyrics(other_lyrics);
        for (test::WindowUnderTest *t : {&first, &second}) {
            QSignalSpy written(&t->window->recovery_autosave(), &RecoveryAutosave::written);
            test::set_current_row(*t->window, 0);
            child<QLineEdit>(*t->window, "edit_line")->setText(u"[00:00.50]書き直した一行目"_s);
            t->window->on_apply_edit();
            QVERIFY(written.wait());
        }
        QVERIFY(first.window->recovery_autosave().file_path() != second.window->recovery_autosave().file_path());
        check_file_holds_document(*first.window);
        check_file_holds_document(*second.window);
        // Were the two documents equal, a mix-up of their files would pass the two checks above.
        QVERIFY(first.window->lyric_lines() != second.window->lyric_lines());

        // A third instance starting now offers neither: both are alive.
        test::WindowUnderTest third = test::make_window();
        // Two recovery files lie in the folder at this moment, and still no question may come.
        third.window->offer_recovery();
        QCOMPARE(third.dialogs->count(u"question"_s), 0);
        QVERIFY(third.window->lyric_lines().isEmpty());
    }

    void yes_restores_the_work_as_one_step_data()
    {
        QTest::addColumn<bool>("with_song");
        QTest::addColumn<bool>("song_still_there");
        QTest::newRow("with its song") << true << true;
        QTest::newRow("its song gone") << true << false;
        QTest::newRow("without a song") << false << false;
    }

    void yes_restores_the_work_as_one_step()
    {
        QFETCH(bool, with_song);
        QFETCH(bool, song_still_there);
        const QString gone = m_dir.filePath(u"gone.wav"_s);
        // The voices differ from row to row: a singer with a translation, a plain voice for the
        // empty line, background without a singer. A shift by one row would therefore show. The
        // time lies an hour back, so the question must show the snapshot's own time and not the
        // present one.
        const RecoverySnapshot left{
            {u"[00:00.50]復元される行"_s, u""_s, u"[00:01.25]二行目"_s},
            LyricsMetadata{u"題名"_s, u"歌手"_s, u""_s, u"作成者"_s, u"-40"_s},
            with_song ? std::optional<QString>(song_still_there ? m_song : gone) : std::nullopt,
            QDateTime::currentDateTimeUtc().addSecs(-3600), {},
            LyricsVoices{{{u"v1"_s, u"歌い手"_s, SingerKind::person}},
                         {LineVoice{u"v1"_s, false, {TextLayer{LayerKind::translation, u"en"_s, u"Restored"_s}}},
                          LineVoice{}, LineVoice{{}, true, {}}}},
        };
        const QString dead = leave_dead_file(left);

        test::WindowUnderTest t = test::make_window();
        MainWindow &w = *t.window;
        t.dialogs->yes_no_answers.enqueue(true);
        w.offer_recovery();

        QCOMPARE(t.dialogs->count(u"question"_s), 1);
        QCOMPARE(t.dialogs->asked.first().title, u"歌詞の復元"_s);
        // A Return given out of habit restores rather than throws the work away.
        QVERIFY(t.dialogs->asked.first().yes_by_default);
        // The time is stored in UTC and shown in local time. The song is named even when its file
        // is gone; that it is missing is said only after the restoring.
        QCOMPARE(t.dialogs->asked.first().text,
                 u"前回、保存されないまま終了した歌詞があります。\n自動保存: %1（3 行、曲: %2）\n\n"
                 "復元しますか？「いいえ」を選んでもファイルは消さずに残します。"_s
                     .arg(left.saved_at.toLocalTime().toString(u"yyyy-MM-dd HH:mm:ss"_s),
                          with_song ? QFileInfo(*left.audio_path).fileName() : u"なし"_s));
        CHECK_LINES(w, left.lines);
        QCOMPARE(w.lyrics_document().metadata(), left.metadata);
        QCOMPARE(w.lyrics_document().voices(), left.voices);
        // The window's fields must show the restored metadata too, not just the document behind
        // them.
        QCOMPARE(child<QLineEdit>(w, "ti")->text(), u"題名"_s);
        QCOMPARE(child<QLineEdit>(w, "offset")->text(), u"-40"_s);
        QVERIFY(w.lyrics_document().is_modified());
        QVERIFY(w.isWindowModified());

        // Read before the event loop runs: the song's picture, once drawn, says so in its place.
        QString status = u"歌詞を復元しました（3 行）。保存するまで未保存の扱いです"_s;
        if (with_song && !song_still_there)
            status += u"。曲 %1 が見つからないため開いていません"_s.arg(native(gone));
        QCOMPARE(test::status_text(w), status);
        if (with_song && song_still_there) {
            QCOMPARE(w.song_session().path(), std::optional<QString>(m_song));
            // The picture comes only after the song has been read, so this shows the song was
            // loaded and not merely named.
            QTRY_VERIFY_WITH_TIMEOUT(w.song_session().picture().has_value(), 20000);
        } else {
            QCOMPARE(w.song_session().path(), std::nullopt);
        }

        // Taken over: the work stays on disk under this instance's name, the dead file is gone.
        QVERIFY(!QFileInfo::exists(dead));
        // The test has waited for no autosave signal, and this window keeps its long default
        // delay: taking the work over has to put it on disk by itself.
        QCOMPARE(on_disk(w).lines, left.lines);
        QCOMPARE(QDir(m_folder).entryList({u"*.json"_s}, QDir::Files),
                 QStringList{QFileInfo(w.recovery_autosave().file_path()).fileName()});

        // One step: undone, the window is as it started.
        const std::optional<LyricsDocument::Step> undone = w.lyrics_document().undo();
        QVERIFY(undone);
        QCOMPARE(undone->name, u"歌詞の復元"_s);
        CHECK_LINES(w, QStringList());
        QCOMPARE(w.lyrics_document().metadata(), LyricsMetadata());
        QVERIFY(w.lyrics_document().voices().is_plain());
        // Lines, metadata, singers and voices all went with that single undo; a second step left
        // over would mean the restoring was split.
        QVERIFY(!w.lyrics_document().can_undo());
    }

    void no_moves_the_file_aside()
    {
        const RecoverySnapshot left{{u"残す行"_s}, {}, std::nullopt, QDateTime::currentDateTimeUtc()};
        const QString dead = leave_dead_file(left);
        // Read before the offer, to show that the file is moved as it is and not written anew.
        const QByteArray bytes = test::read_all(dead);

        test::WindowUnderTest t = test::make_window();
        t.dialogs->yes_no_answers.enqueue(false);
        t.window->offer_recovery();
        QCOMPARE(t.dialogs->count(u"question"_s), 1);
        CHECK_LINES(*t.window, QStringList());
        QVERIFY(!t.window->lyrics_document().is_modified());

        const QStringList aside = QDir(m_folder).entryList({u"*.recovered-*.json"_s}, QDir::Files);
        QCOMPARE(aside.size(), 1);
        // completeBaseName() drops only the last suffix, so autosave-X.json must become
        // autosave-X.recovered-, some further part, and .json.
        QVERIFY(aside.first().startsWith(QFileInfo(dead).completeBaseName() + u".recovered-"_s));
        const QString aside_path = QDir(m_folder).filePath(aside.first());
        QCOMPARE(test::read_all(aside_path), bytes);
        QVERIFY(!QFileInfo::exists(dead));
        QCOMPARE(test::status_text(*t.window), u"復元しなかった歌詞を %1 に残しました"_s.arg(native(aside_path)));

        // Not offered again.
        test::WindowUnderTest next = test::make_window();
        // The file set aside still begins with autosave- and ends in .json, yet it must not be
        // taken for a dead instance's file.
        next.window->offer_recovery();
        QCOMPARE(next.dialogs->count(u"question"_s), 0);
    }

    void a_damaged_file_is_moved_aside_with_its_reason_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        // Made by the real encoder and then spoiled in one place. The replacements depend on its
        // exact spelling, with a space after the colon; if that changed, they would find nothing
        // and the row would hold a readable file.
        const QByteArray good = encode_recovery({{u"a"_s}, {}, std::nullopt, QDateTime::currentDateTimeUtc()});
        QTest::newRow("empty") << QByteArray() << u"空のファイルです"_s;
        QTest::newRow("newer version") << QByteArray(good).replace("\"version\": 1", "\"version\": 2")
                                       << u"この版では読めない形式です（版 2、読めるのは版 1）"_s;
        // The list's first line has index 0, but the message counts from 1.
        QTest::newRow("a line as a number") << QByteArray(good).replace("\"a\"", "7")
                                            << u"1 行目が文字列ではありません"_s;
    }

    void a_damaged_file_is_moved_aside_with_its_reason()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        // The bytes are written directly instead of through write_recovery_file(), so the folder
        // is made here first.
        QVERIFY(QDir().mkpath(m_folder));
        const QString dead = QDir(m_folder).filePath(u"autosave-%1.json"_s.arg(QUuid::createUuid().toString(QUuid::WithoutBraces)));
        QVERIFY(test::write_all(dead, bytes));

        test::WindowUnderTest t = test::make_window();
        t.window->offer_recovery();
        QCOMPARE(t.dialogs->count(u"question"_s), 0);
        CHECK_LINES(*t.window, QStringList());

        const QStringList aside = QDir(m_folder).entryList({u"*.damaged-*.json"_s}, QDir::Files);
        QCOMPARE(aside.size(), 1);
        const QString aside_path = QDir(m_folder).filePath(aside.first());
        QCOMPARE(test::read_all(aside_path), bytes);
        QVERIFY(!QFileInfo::exists(dead));
        QCOMPARE(test::status_text(*t.window),
                 u"前回の復元ファイルが壊れていて読めません（%1）。%2 に移しました"_s.arg(reason, native(aside_path)));
    }

    void the_newest_of_several_is_offered_and_the_others_stay()
    {
        const QString older = leave_dead_file({{u"古い"_s}, {}, std::nullopt, QDateTime::currentDateTimeUtc()});
        QFile older_file(older);
        // setFileTime() needs an open file. ReadWrite keeps the content, whereas WriteOnly alone
        // would empty it.
        QVERIFY(older_file.open(QIODevice::ReadWrite));
        // Ten minutes back, so that the order of the two files does not hang on writes only a
        // moment apart.
        QVERIFY(older_file.setFileTime(QDateTime::currentDateTime().addSecs(-600), QFileDevice::FileModificationTime));
        older_file.close();
        const QString newer = leave_dead_file({{u"新しい"_s}, {}, std::nullopt, QDateTime::currentDateTimeUtc()});

        test::WindowUnderTest t = test::make_window();
        t.dialogs->yes_no_answers.enqueue(true);
        t.window->offer_recovery();
        CHECK_LINES(*t.window, QStringList{u"新しい"_s});
        QVERIFY(!QFileInfo::exists(newer));
        // The older work keeps its own name and content, so a later start can still offer it.
        QCOMPARE(read_recovery_file(older).lines, QStringList{u"古い"_s});
    }
};

// Runs initTestCase() once, then the tests in the order of their declaration, each as often as its
// data function has rows.
QTEST_MAIN(TestRecovery)
#include "test_recovery.moc"

// The queue's drafts in the window: the command drafts the queue's songs
// beside them while the open song stays as it is, their states become
// drafted, a drafted song opened later shows its drafted lines to the
// review, and once every line is confirmed its save makes it done.

#include "app/command_table.h"
#include "app/main_window.h"
#include "app/open_arguments.h"
#include "app/queue_controller.h"
#include "app/song_queue.h"
#include "app/user_dialogs.h"
#include "lyrics/lyrics_file.h"
#include "lyrics/time_tags.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/shown_widget.h"
#include "tests/support/test_support.h"
#include "tests/support/voice_material.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace tavrinel;

namespace {

// Four phrases, hence four lyric lines in each unstamped song; the counts checked below come from
// this size.
const std::vector<QStringList> &phrases()
{
    static const std::vector<QStringList> lines = {
        {u"morning"_s, u"light"_s}, {u"over"_s, u"the"_s, u"river"_s}, {u"silver"_s, u"water"_s},
        {u"calling"_s, u"me"_s},
    };
    return lines;
}

QStringList lyric_lines()
{
    QStringList lines;
    for (const QStringList &phrase : phrases())
        lines << phrase.join(u' ');
    return lines;
}

// Where the window keeps its queue between runs. init() deletes this file, so the path has to
// agree with the one the application uses.
QString queue_file()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(u"Quenby4417/Tavrinel/queue.json"_s);
}

// Empty when no song is open.
QString open_song_name(MainWindow &window)
{
    const std::optional<QString> &path = window.song_session().path();
    return path ? QFileInfo(*path).fileName() : QString();
}

} // namespace

class TestQueueDraftsWindow : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_voice;
    // Gives every album a new folder, album-1, album-2 and so on, because drafting leaves LRC
    // files behind.
    int m_album_count = 0;

    // "0 open.wav" (opened first), "1 first.wav", "2 second.wav" with lyrics
    // without stamps, "3 done.wav" with stamped lyrics.
    [[nodiscard]] QString new_album()
    {
        const QDir album(m_dir.filePath(u"album-%1"_s.arg(++m_album_count)));
        if (!QDir().mkpath(album.path()))
            return {};
        // The leading digit is also the row the tests use: "2 second" is expected at row 2 once
        // the folder has been added.
        for (const QString &name : {u"0 open"_s, u"1 first"_s, u"2 second"_s, u"3 done"_s}) {
            if (!QFile::copy(m_voice, album.filePath(name + u".wav"_s)))
                return {};
        }
        const QByteArray lines = lyric_lines().join(u'\n').toUtf8();
        for (const QString &name : {u"0 open"_s, u"1 first"_s, u"2 second"_s}) {
            if (!test::write_all(album.filePath(name + u".txt"_s), lines))
                return {};
        }
        // An LRC with every line stamped, so this song counts as done from the start and must be
        // passed over by the drafts.
        if (!test::write_all(album.filePath(u"3 done.lrc"_s), "[00:01.00]done one\n[00:02.00]done two\n"))
            return {};
        return album.path();
    }

    [[nodiscard]] static bool prepare(test::WindowUnderTest &t, const QString &album)
    {
        // The window has to be shown for the visibility checks to mean anything: a child of a
        // hidden window is never visible.
        if (!test::show_active(*t.window))
            return false;
        t.window->song_queue().add_songs(songs_of_paths({album}));
        // The first song must be open as soon as add_songs() returns. The rows' states are read
        // later, so they are waited for before a test relies on them.
        return open_song_name(*t.window) == u"0 open.wav"_s
            && QTest::qWaitFor([&] { return t.window->song_queue().songs().all_read(); }, 30000);
    }

private slots:
    void initTestCase()
    {
        test::use_private_settings();
        QVERIFY(m_dir.isValid());
        m_voice = m_dir.filePath(u"voice.wav"_s);
        test::write_wav(test::spoken_lines(44'100, phrases(), u"en"_s, 7, m_dir.path()).material, m_voice);
    }
    // Qt Test runs this before each test function, so settings and queue left by one test do not
    // reach the next.
    void init()
    {
        test::store().clear();
        QFile::remove(queue_file());
    }

    void drafts_the_queue_and_a_review_makes_a_song_done()
    {
        const QString album = new_album();
        QVERIFY(!album.isEmpty());
        auto t = test::make_window();
        QVERIFY(prepare(t, album));
        // Both this reference and the queue below belong to the window held by t, and must not be
        // used after t is gone.
        MainWindow &w = *t.window;
        SongQueue &queue = w.song_queue().songs();
        QCOMPARE(queue.state(1), SongState::unstamped);

        // The pane's button, as the person clicks it.
        auto *button = test::child<QPushButton>(w, "btn_draft_queue");
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(test::child<QProgressBar>(w, "queue_draft_progress")->isVisible());
        // Drafting begins at row 1, because the open song at row 0 is left out.
        QVERIFY(test::child<QLabel>(w, "queue_drafting")->text().contains(u"1 first.wav"_s));
        // The window stays usable meanwhile: the open song's lines take stamps.
        test::set_current_row(w, 0);
        // This stamp does two jobs: it shows that editing works during a run, and it leaves the
        // open song with the unsaved change asked about later.
        w.run_command(CommandId::stamp);
        QTRY_VERIFY_WITH_TIMEOUT(!test::child<QProgressBar>(w, "queue_draft_progress")->isVisible(), 120000);
        // The state can settle a little after the bar disappears. Row 2 is the last song drafted,
        // so once it is right row 1 is compared without waiting.
        QTRY_COMPARE_WITH_TIMEOUT(queue.state(2), SongState::drafted, 10000);
        QCOMPARE(queue.state(1), SongState::drafted);
        QCOMPARE(queue.state(3), SongState::done);
        // The open song and the one already done appear in none of the three counts, not even as
        // skipped.
        QVERIFY2(test::status_text(w).contains(u"下書き 2 曲、飛ばした曲 0、失敗 0 曲"_s), qPrintable(test::status_text(w)));
        // The open song is not touched: no file beside it, its lines as the person left them.
        QVERIFY(!QFile::exists(QDir(album).filePath(u"0 open.lrc"_s)));
        // The person's stamp is still in the window although no LRC was written for this song.
        QVERIFY(first_tag_to_ms(w.lyric_lines().at(0)));
        for (const QString &name : {u"1 first"_s, u"2 second"_s}) {
            const QStringList written = parse_lrc_or_txt(QDir(album).filePath(name + u".lrc"_s)).lines;
            QCOMPARE(written.size(), phrases().size());
            for (const QString &line : written)
                QVERIFY2(first_tag_to_ms(line), qPrintable(line));
        }

        // Opening a drafted song shows its drafted lines to the review.
        t.dialogs->save_changes_answers.enqueue(UserDialogs::SaveChoice::Discard); // the open song's unsaved stamp
        // The answer has to be queued before this call, since the unsaved stamp on the open song
        // brings up the question on the way.
        w.song_queue().open_song(1);
        QTRY_COMPARE_WITH_TIMEOUT(open_song_name(w), u"1 first.wav"_s, 30000);
        auto *unconfirmed = test::child<QLabel>(w, "draft_count_label");
        QTRY_VERIFY(unconfirmed->isVisible());
        // All 4 lines start out unconfirmed, as nobody has checked any of them.
        QCOMPARE(unconfirmed->text(), u"未確認の下書き: %1 行"_s.arg(phrases().size()));
        // Opening alone changes nothing; the state moves on only with confirming and saving.
        QCOMPARE(queue.state(1), SongState::drafted);

        // Saved with lines left to check, it stays drafted and keeps them for the next opening.
        w.run_command(CommandId::next_drafted_line);
        w.run_command(CommandId::confirm_drafted_line);
        // One of 4 lines is confirmed, so 3 remain.
        QCOMPARE(unconfirmed->text(), u"未確認の下書き: %1 行"_s.arg(phrases().size() - 1));
        t.dialogs->yes_no_answers.enqueue(true); // over the drafted LRC
        w.run_command(CommandId::save_lrc);
        QVERIFY2(test::status_text(w).startsWith(u"保存しました"_s), qPrintable(test::status_text(w)));
        QCOMPARE(queue.state(1), SongState::drafted);
        // The queue keeps just the 3 unconfirmed lines; the confirmed one has dropped out of the
        // draft.
        QCOMPARE(queue.kept_draft(queue.path(1)).size(), phrases().size() - 1);

        // Every line confirmed and saved: done.
        for (std::size_t i = 1; i < phrases().size(); ++i)
            w.run_command(CommandId::confirm_drafted_line);
        // The loop starts at 1 because one line was confirmed earlier, so it confirms the other 3.
        // No command to go to the next line stands between them: each confirmation has to move on
        // by itself.
        QTRY_VERIFY(!unconfirmed->isVisible());
        t.dialogs->yes_no_answers.enqueue(true);
        w.run_command(CommandId::save_lrc);
        // The draft mark must be gone as soon as the save returns, while the state shown for the
        // row may take a moment to follow.
        QVERIFY(!queue.drafted(1));
        QTRY_COMPARE_WITH_TIMEOUT(queue.state(1), SongState::done, 10000);
        // Finishing one song must leave the other draft waiting for its own review.
        QCOMPARE(queue.state(2), SongState::drafted);
    }

    void a_drafted_song_edited_elsewhere_opens_without_drafted_lines()
    {
        const QString album = new_album();
        QVERIFY(!album.isEmpty());
        auto t = test::make_window();
        QVERIFY(prepare(t, album));
        MainWindow &w = *t.window;
        w.run_command(CommandId::draft_queue);
        QTRY_VERIFY_WITH_TIMEOUT(!test::child<QProgressBar>(w, "queue_draft_progress")->isVisible(), 120000);
        QTRY_COMPARE_WITH_TIMEOUT(w.song_queue().songs().state(2), SongState::drafted, 10000);
        // Another program changes the LRC: its lines are not the drafted ones any more.
        const QString lrc = QDir(album).filePath(u"2 second.lrc"_s);
        // Added after the run has ended, so the file no longer matches what the drafts wrote.
        QVERIFY(test::write_all(lrc, test::read_all(lrc) + "[00:30.00]one more\n"));
        w.song_queue().open_song(2);
        QTRY_COMPARE_WITH_TIMEOUT(open_song_name(w), u"2 second.wav"_s, 30000);
        // Five lines, the 4 drafted and the added one, show that the changed file was read and not
        // a kept copy.
        QCOMPARE(w.lyric_lines().size(), qsizetype(phrases().size() + 1));
        QVERIFY(!test::child<QLabel>(w, "draft_count_label")->isVisible());
    }

    void esc_stops_the_drafts()
    {
        const QString album = new_album();
        QVERIFY(!album.isEmpty());
        auto t = test::make_window();
        QVERIFY(prepare(t, album));
        MainWindow &w = *t.window;
        w.run_command(CommandId::draft_queue);
        QVERIFY(test::child<QProgressBar>(w, "queue_draft_progress")->isVisible());
        // The command behind Esc is named for another use, but during a run it must stop the
        // drafts.
        w.run_command(CommandId::clear_word_choice); // Esc
        QTRY_VERIFY_WITH_TIMEOUT(!test::child<QProgressBar>(w, "queue_draft_progress")->isVisible(), 60000);
        QVERIFY2(test::status_text(w).contains(u"中止しました"_s), qPrintable(test::status_text(w)));
        // Row 2 comes last in the run, so a stop this early must keep it from being written. Row 1
        // is left unchecked.
        QVERIFY(!QFile::exists(QDir(album).filePath(u"2 second.lrc"_s)));
        QCOMPARE(w.song_queue().songs().state(2), SongState::unstamped);
    }
};

// A real window needs a QApplication, which this main creates.
QTEST_MAIN(TestQueueDraftsWindow)
#include "test_queue_drafts_window.moc"

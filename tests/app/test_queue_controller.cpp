// The queue's room without a window: which song the next and previous step
// open, what it says at either end, the unsaved-changes question before a
// song opens, and the lyrics a song opens with. The songs open in a real
// session; the window's part (the question, opening a lyrics file) is a
// small stand-in that records what it was asked.

#include "app/lyrics_song_tie.h"
#include "app/queue_controller.h"
#include "app/settings_store.h"
#include "app/song_queue.h"
#include "app/song_session.h"
#include "app/status_messages.h"
#include "lyrics/lyrics_document.h"
#include "lyrics/lyrics_file.h"
#include "timing/draft_review.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/test_support.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace tavrinel;

namespace {

// The room and the parts of a window it works with.
struct Room {
    // The open_song callback keeps a reference to dir, so the directory must outlive the room:
    // each test declares dir first and the room after it. The settings file and queue.json both
    // live in that directory, so every test starts from a queue of its own.
    explicit Room(const QTemporaryDir &dir)
        : settings(dir.filePath(u"settings.ini"_s), QSettings::IniFormat)
    {
        // Built in the body, once every member handed over exists. The callbacks capture this, so
        // a Room has to stay at the address where it was built.
        queue = std::make_unique<QueueController>(
            QueueController::Window{.session = session,
                                    .document = document,
                                    .lyrics_tie = tie,
                                    .draft_review = review,
                                    .messages = messages,
                                    .dialogs = dialogs,
                                    .config = config,
                                    .settings = settings,
                                    .settle_unsaved_changes =
                                        [this] {
                                            // Counted before the answer is given, so a refused
                                            // question is seen as well as a granted one.
                                            ++questions;
                                            return may_go_on;
                                        },
                                    .open_song =
                                        [this, &dir](const QString &song) {
                                            // The request is recorded as soon as it is made. Tests
                                            // can check opened_songs right after a call, while the
                                            // session's own path has to be waited for.
                                            opened_songs.append(QFileInfo(song).fileName());
                                            session.open(song, {dir.filePath(u"picture.png"_s), 400, 100, {}, {}});
                                        },
                                    .open_lyrics =
                                        [this](const QString &lyrics) {
                                            opened_lyrics.append(QFileInfo(lyrics).fileName());
                                            // The document takes the lines first and is marked
                                            // saved afterwards; the other way round, freshly read
                                            // lyrics would count as an unsaved change.
                                            document.replace_all(parse_lrc_or_txt(lyrics).lines, {}, u"open"_s);
                                            document.mark_saved();
                                            return true;
                                        },
                                    .open_lyrics_from_tags = [](const QString &) { return false; },
                                    .select_row = [this](int row) { selected.append(row); },
                                    .set_title = [this](const QString &text) { title = text; }},
            dir.filePath(u"queue.json"_s));
    }
    // The controller goes first, so nothing it does while ending can meet a deleted status bar.
    // The bar is deleted by hand while messages, a member, is still alive.
    ~Room()
    {
        queue.reset();
        delete messages.bar();
    }

    [[nodiscard]] QString status() const { return messages.bar()->currentMessage(); }
    [[nodiscard]] QString open_song_name() const
    {
        // The path is optional: with no song open the name is an empty string, which compares
        // unequal to any expected song.
        return session.path() ? QFileInfo(*session.path()).fileName() : QString();
    }
    // Opens row and waits until the session has it.
    [[nodiscard]] bool open_and_wait(int row)
    {
        queue->open_song(row);
        const QString name = QFileInfo(queue->songs().path(row)).fileName();
        // Both the session and the queue's current row must have arrived, since either could lag
        // behind the other. A row that is already open passes at once; a timeout gives false. Only
        // file names are compared, so songs within one test need different names.
        return QTest::qWaitFor([&] { return open_song_name() == name && queue->songs().current() == row; }, 30000);
    }

    SongSession session;
    LyricsDocument document;
    LyricsSongTie tie;
    DraftReview review{document};
    StatusMessages messages;
    test::ScriptedDialogs dialogs;
    Settings config;
    QSettings settings;
    // Yes by default, so that tests which are not about the question can open songs freely.
    bool may_go_on = true;
    int questions = 0;
    QStringList opened_songs;
    QStringList opened_lyrics;
    QList<int> selected;
    QString title;
    // Last, so that it goes before what it follows.
    std::unique_ptr<QueueController> queue;
};

} // namespace

class TestQueueController : public QObject
{
    Q_OBJECT

    QTemporaryDir m_songs;

    QString song(const QString &name) const { return m_songs.filePath(name); }
    // The order fixes the rows the tests use: a is 0, b is 1, c is 2.
    QStringList album() const { return {song(u"a.wav"_s), song(u"b.wav"_s), song(u"c.wav"_s)}; }

private slots:
    void initTestCase()
    {
        // Comes before anything else, so that no test reads or writes the person's own settings.
        test::use_private_settings();
        QVERIFY(m_songs.isValid());
        // One tone serves all three songs. Their sound is the same, so the tests tell them apart
        // by name only.
        test::make_tone(song(u"a.wav"_s), 2.0);
        for (const QString &name : {u"b.wav"_s, u"c.wav"_s})
            QVERIFY(QFile::copy(song(u"a.wav"_s), song(name)));
        // b has lyrics beside it, its second line without a stamp.
        QVERIFY(test::write_all(song(u"b.lrc"_s), "[00:00.50]b one\nb two\n"));
    }

    void steps_through_the_queue_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("direction");
        QTest::addColumn<QString>("opens");
        QTest::addColumn<QString>("status");

        QTest::newRow("next from the first") << 0 << 1 << u"b.wav"_s << QString();
        QTest::newRow("previous from the second") << 1 << -1 << u"a.wav"_s << QString();
        // At either end the opens column names the song that stays open, and a status that is not
        // empty tells the test to expect no opening at all.
        QTest::newRow("next from the last stays") << 2 << 1 << u"c.wav"_s << u"曲キューの最後の曲です"_s;
        QTest::newRow("previous from the first stays") << 0 << -1 << u"a.wav"_s << u"曲キューの最初の曲です"_s;
    }
    void steps_through_the_queue()
    {
        QFETCH(int, from);
        QFETCH(int, direction);
        QFETCH(QString, opens);
        QFETCH(QString, status);

        QTemporaryDir dir;
        Room room(dir);
        room.queue->add_songs(album());
        // With no song open, the first one given opens.
        QTRY_COMPARE_WITH_TIMEOUT(room.open_song_name(), u"a.wav"_s, 30000);
        // Waits until every row has been read, so that the step does not run beside that reading.
        QVERIFY(QTest::qWaitFor([&] { return room.queue->songs().all_read(); }, 30000));
        QVERIFY(room.open_and_wait(from));
        // Forgets the openings that led to the starting row; what is recorded from here on comes
        // from the step alone.
        room.opened_songs.clear();

        room.queue->step(direction);
        QTRY_COMPARE_WITH_TIMEOUT(room.open_song_name(), opens, 30000);
        // The queue's marker has to follow the session. From row 1 with direction -1, opens is
        // a.wav and the current row must become 0.
        QTRY_COMPARE_WITH_TIMEOUT(room.queue->songs().current(), room.queue->songs().row_of(song(opens)), 30000);
        // For the last song with direction 1 the list must be empty, although opens says c.wav:
        // staying must not mean opening the same song again.
        QCOMPARE(room.opened_songs, status.isEmpty() ? QStringList{opens} : QStringList{});
        if (!status.isEmpty())
            QCOMPARE(room.status(), status);
        // The title names the song being timed.
        QCOMPARE(room.title, u"%1 — Tavrinel(Quenby4417)[*]"_s.arg(opens));
    }

    void an_empty_queue_says_so()
    {
        QTemporaryDir dir;
        Room room(dir);
        room.queue->step(1);
        QCOMPARE(room.status(), u"曲キューに曲がありません"_s);
        QVERIFY(room.opened_songs.isEmpty());
    }

    void the_unsaved_question_comes_before_the_song_data()
    {
        QTest::addColumn<bool>("may_go_on");
        QTest::newRow("refused keeps the open song") << false;
        QTest::newRow("settled opens the next") << true;
    }
    void the_unsaved_question_comes_before_the_song()
    {
        QFETCH(bool, may_go_on);

        QTemporaryDir dir;
        Room room(dir);
        room.queue->add_songs(album());
        QTRY_COMPARE_WITH_TIMEOUT(room.open_song_name(), u"a.wav"_s, 30000);
        room.opened_songs.clear();
        room.questions = 0;
        // Set only after a.wav is open, so that the first opening still goes through on the
        // default yes.
        room.may_go_on = may_go_on;

        room.queue->step(1);
        // Checked without waiting: the question and the request to open both happen inside step().
        QCOMPARE(room.questions, 1);
        QCOMPARE(room.opened_songs, may_go_on ? QStringList{u"b.wav"_s} : QStringList{});
        if (may_go_on)
            QTRY_COMPARE_WITH_TIMEOUT(room.open_song_name(), u"b.wav"_s, 30000);
        else
            QCOMPARE(room.open_song_name(), u"a.wav"_s);
    }

    void a_song_opens_with_its_own_lyrics_at_its_first_line_without_a_stamp()
    {
        QTemporaryDir dir;
        Room room(dir);
        room.queue->add_songs(album());
        QTRY_COMPARE_WITH_TIMEOUT(room.open_song_name(), u"a.wav"_s, 30000);
        // a has no lyrics: nothing was opened for it; what was added is said last.
        QCOMPARE(room.opened_lyrics, QStringList{});
        QCOMPARE(room.status(), u"3 曲を曲キューに加えました"_s);

        QVERIFY(room.open_and_wait(1));
        QCOMPARE(room.opened_lyrics, QStringList{u"b.lrc"_s});
        // Rows count from zero, so 1 is "b two", the line without a stamp. The list was never
        // cleared, so this also shows that opening a.wav selected nothing.
        QCOMPARE(room.selected, QList<int>{1});
        QCOMPARE(room.status(), u"曲 b.wav と歌詞 b.lrc を開きました"_s);
        // Its state follows the lyrics: one line of two stamped.
        QTRY_COMPARE_WITH_TIMEOUT(room.queue->songs().state_text(1), u"1 / 2 行"_s, 30000);

        // The song already open with its lyrics is not opened again, and nothing is asked.
        room.questions = 0;
        // Emptied so that a second opening of b.wav would show up.
        room.opened_songs.clear();
        room.queue->open_song(1);
        QCOMPARE(room.questions, 0);
        QVERIFY(room.opened_songs.isEmpty());
    }

    void a_song_gone_from_its_folder_is_not_opened()
    {
        QTemporaryDir dir;
        QVERIFY(QFile::copy(song(u"a.wav"_s), dir.filePath(u"gone.wav"_s)));
        Room room(dir);
        room.queue->add_songs({song(u"a.wav"_s), dir.filePath(u"gone.wav"_s)});
        QTRY_COMPARE_WITH_TIMEOUT(room.open_song_name(), u"a.wav"_s, 30000);
        // Removed only after it was added, so the queue still has row 1 while the file behind it
        // is gone.
        QVERIFY(QFile::remove(dir.filePath(u"gone.wav"_s)));
        room.opened_songs.clear();

        room.queue->open_song(1);
        QVERIFY(room.opened_songs.isEmpty());
        QCOMPARE(room.open_song_name(), u"a.wav"_s);
        // The message shows the path with the platform's own separators, so the expected text is
        // converted in the same way.
        QCOMPARE(room.status(), u"曲が見つかりません: %1"_s.arg(QDir::toNativeSeparators(dir.filePath(u"gone.wav"_s))));
    }
};

// Gives the tests a QApplication, which the status bar needs because it is a widget.
QTEST_MAIN(TestQueueController)
#include "test_queue_controller.moc"

// The question before unsaved work is closed or replaced, and the Return key
// in the speed and metadata fields.

#include "app/main_window.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/shown_widget.h"
#include "tests/support/test_support.h"

#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace tavrinel;
using tavrinel::test::child;
using Choice = tavrinel::UserDialogs::SaveChoice;

// Drives a main window whose dialogs are answered from queues, and checks when unsaved lyrics hold
// back a close or a replacement. In the save-question tests, prepare() loads two lines and may
// stamp the first. The test then queues its answers, takes one road, and compares the dialogs
// asked, the lines, the modified flag and song.lrc. Answers go in before the action, since the
// question is asked inside the call. The last test uses typed keys instead, to see that Return
// finishes a field without reaching the lyrics. Declaring the enum to the metatype system lets it
// serve as a QtTest data column.
Q_DECLARE_METATYPE(tavrinel::UserDialogs::SaveChoice)

class TestUnsavedChanges : public QObject
{
    Q_OBJECT

private:
    // Shared by all tests and data rows, so a file written by one row is still there for the next
    // unless init() removes it.
    QTemporaryDir m_dir;
    QString m_song;
    QString m_lyrics;

    // A shown window holding two lines; modified when asked.
    [[nodiscard]] bool prepare(test::WindowUnderTest &t, bool modified, bool with_song)
    {
        // The tests compare isVisible() after a close, which says something only if the window was
        // really on screen before.
        if (!test::show_exposed(*t.window))
            return false;
        if (with_song && !test::open_song(t.dialogs, *t.window, m_song))
            return false;
        // Queued first, because open_lyrics() asks for its file before it returns.
        t.dialogs->file_answers.enqueue(m_lyrics);
        t.window->open_lyrics();
        // Forgets the file dialogs used for the setup, so that later counts such as "open" hold
        // what the test itself caused.
        t.dialogs->asked.clear();
        if (modified) {
            // What a stamp at the start writes, with or without a song open.
            test::set_current_row(*t.window, 0);
            t.window->findChild<QLineEdit *>(u"edit_line"_s)->setText(u"[00:00.00]one"_s);
            t.window->on_apply_edit();
        }
        // Checks both directions: freshly opened lyrics must be unmodified and an applied edit
        // must be modified. A wrong start then fails here, not in a later comparison.
        return t.window->isWindowModified() == modified;
    }

private slots:
    void initTestCase()
    {
        test::use_private_settings();
        QVERIFY(m_dir.isValid());
        m_song = m_dir.filePath(u"song.wav"_s);
        test::make_tone(m_song, 3.0);
        m_lyrics = m_dir.filePath(u"words.txt"_s);
        // Neither line has a stamp. After prepare() with modified set they read "[00:00.00]one"
        // and "two", which is what the saved LRC is compared with.
        QVERIFY(test::write_all(m_lyrics, "one\ntwo\n"));
    }
    // QtTest calls this before each test function and also before each data row.
    void init()
    {
        test::store().clear();
        // A song.lrc left by a saving row would make the next save ask about overwriting, and
        // would break the rows that expect no file.
        QFile::remove(m_dir.filePath(u"song.lrc"_s));
    }

    void closing_data()
    {
        QTest::addColumn<bool>("modified");
        QTest::addColumn<bool>("with_song");
        QTest::addColumn<QList<Choice>>("answers");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<bool>("lrc_written");
        QTest::newRow("unmodified: no question") << false << false << QList<Choice>{} << true << false;
        QTest::newRow("cancel keeps the window") << true << false << QList<Choice>{Choice::Cancel} << false << false;
        QTest::newRow("discard closes") << true << false << QList<Choice>{Choice::Discard} << true << false;
        QTest::newRow("save writes the lrc and closes") << true << true << QList<Choice>{Choice::Save} << true << true;
        // The LRC is written beside the open song. With no song there is no place for it, so Save
        // cannot finish and the window must stay.
        QTest::newRow("save without a song keeps the window") << true << false << QList<Choice>{Choice::Save} << false
                                                              << false;
    }
    void closing()
    {
        QFETCH(bool, modified);
        QFETCH(bool, with_song);
        QFETCH(QList<Choice>, answers);
        QFETCH(bool, closes);
        QFETCH(bool, lrc_written);
        auto t = test::make_window();
        QVERIFY(prepare(t, modified, with_song));
        for (Choice answer : answers)
            t.dialogs->save_changes_answers.enqueue(answer);

        // close() returns true when the window accepted the close event, so this sees the decision
        // itself; the visibility check below sees its effect.
        QCOMPARE(t.window->close(), closes);

        // One question at most: a refused save must not lead to a second round of asking.
        QCOMPARE(t.dialogs->count(u"save-changes"_s), modified ? 1 : 0);
        if (modified)
            QCOMPARE(t.dialogs->asked.first().text, u"変更を保存しますか？"_s);
        QCOMPARE(t.window->isVisible(), !closes);
        QCOMPARE(QFileInfo::exists(m_dir.filePath(u"song.lrc"_s)), lrc_written);
        if (lrc_written)
            QVERIFY(test::read_all(m_dir.filePath(u"song.lrc"_s)).startsWith("[00:00.00]one"));
        // Whatever happened, the lines are still there while the window is.
        QCOMPARE(t.window->lyric_lines().size(), 2);
    }

    void save_cancelled_at_its_own_question_keeps_the_window()
    {
        auto t = test::make_window();
        QVERIFY(prepare(t, true, true));
        // Written after prepare(), because opening a song also looks for lyrics beside it. By now
        // the song is open, and the file matters only as something a save would overwrite.
        QVERIFY(test::write_all(m_dir.filePath(u"song.lrc"_s), "old"));
        t.dialogs->save_changes_answers.enqueue(Choice::Save);
        // No answer queued for the overwrite question: No.
        QVERIFY(!t.window->close());
        // Save was chosen, so the close goes on into saving and meets the existing file. The No
        // given there has to travel back and refuse the close as well.
        QCOMPARE(t.dialogs->count(u"question"_s), 1);
        QCOMPARE(test::read_all(m_dir.filePath(u"song.lrc"_s)), QByteArray("old"));
        QVERIFY(t.window->isWindowModified());
    }

    void opening_lyrics_over_changes_data()
    {
        QTest::addColumn<bool>("modified");
        QTest::addColumn<Choice>("answer");
        QTest::addColumn<bool>("opens");
        // Cancel is queued although no question is expected: if one were asked after all, it would
        // stop the opening and the row would fail.
        QTest::newRow("unmodified: no question") << false << Choice::Cancel << true;
        QTest::newRow("cancel keeps the document") << true << Choice::Cancel << false;
        QTest::newRow("discard opens") << true << Choice::Discard << true;
    }
    void opening_lyrics_over_changes()
    {
        QFETCH(bool, modified);
        QFETCH(Choice, answer);
        QFETCH(bool, opens);
        auto t = test::make_window();
        QVERIFY(prepare(t, modified, false));
        const QStringList before = t.window->lyric_lines();
        const QString other = m_dir.filePath(u"other.txt"_s);
        QVERIFY(test::write_all(other, "x\ny\nz\n"));
        t.dialogs->save_changes_answers.enqueue(answer);
        // Queued in the cancel row too, where it must stay unused. A file dialog shown too early
        // would find this answer and replace the lines.
        t.dialogs->file_answers.enqueue(other);

        t.window->open_lyrics();

        QCOMPARE(t.dialogs->count(u"save-changes"_s), modified ? 1 : 0);
        // The file dialog comes only after the question.
        QCOMPARE(t.dialogs->count(u"open"_s), opens ? 1 : 0);
        QCOMPARE(t.window->lyric_lines(), opens ? (QStringList{u"x"_s, u"y"_s, u"z"_s}) : before);
    }

    // Every road that replaces or closes the document, under each answer to
    // the question. Save writes the LRC beside the open song and goes on;
    // without a song it cannot, and nothing moves. The roads that keep the
    // work in the undo history (clearing, the clipboard) and the song that
    // finds its lyrics beside it ask nothing.
    void every_road_settles_changes_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<Choice>("answer");
        QTest::addColumn<bool>("with_song");
        QTest::addColumn<bool>("asks");
        QTest::addColumn<bool>("goes_on");
        QTest::addColumn<bool>("saved");

        const QString asking[] = {u"open lyrics"_s, u"drop lyrics"_s, u"drop lyrics and a song"_s, u"close"_s};
        // Four roads with five rows each give 20 rows; the three roads that ask nothing are added
        // after the loop.
        for (const QString &road : asking) {
            // Returns a pointer because a deduced return type drops the reference, and QTestData
            // cannot be copied. The row belongs to QtTest's table, so its address outlives the
            // lambda.
            const auto row = [&](const char *what) { return &QTest::addRow("%s: %s", qPrintable(road), what); };
            *row("save with a song") << road << Choice::Save << true << true << true << true;
            *row("save without a song") << road << Choice::Save << false << true << false << false;
            *row("discard") << road << Choice::Discard << false << true << true << false;
            *row("discard with a song") << road << Choice::Discard << true << true << true << false;
            *row("cancel") << road << Choice::Cancel << false << true << false << false;
        }
        // Here goes_on speaks of the lyrics, not of the song: the tune opens, but the unsaved
        // lines stay in place of the ones in tune.lrc.
        QTest::newRow("open a song with lyrics beside it: kept") << u"open song"_s << Choice::Discard << false
                                                                 << false << false << false;
        QTest::newRow("clear: undoable, no question") << u"clear"_s << Choice::Cancel << false << false << true
                                                      << false;
        QTest::newRow("clipboard: undoable, no question") << u"clipboard"_s << Choice::Cancel << false << false
                                                          << true << false;
    }
    void every_road_settles_changes()
    {
        QFETCH(QString, road);
        QFETCH(Choice, answer);
        QFETCH(bool, with_song);
        QFETCH(bool, asks);
        QFETCH(bool, goes_on);
        QFETCH(bool, saved);
        auto t = test::make_window();
        QVERIFY(prepare(t, true, with_song));
        const QStringList modified = t.window->lyric_lines();
        const QString other = m_dir.filePath(u"other.txt"_s);
        QVERIFY(test::write_all(other, "x\ny\nz\n"));
        const QString tune = m_dir.filePath(u"tune.wav"_s);
        // QFile::copy() does not overwrite, so from the second row on it returns false and the
        // existing copy is accepted.
        QVERIFY(QFile::copy(m_song, tune) || QFileInfo::exists(tune));
        // Lyrics beside the tune must not win. When lyrics and tune are dropped together the
        // expected lines are x, y, z, and never "beside".
        QVERIFY(test::write_all(m_dir.filePath(u"tune.lrc"_s), "beside\n"));
        t.dialogs->save_changes_answers.enqueue(answer);
        const auto drop = [&](const QStringList &paths) {
            // May live on the stack, since sendEvent() delivers both events before the lambda
            // returns.
            QMimeData data;
            QList<QUrl> urls;
            for (const QString &path : paths)
                urls.append(QUrl::fromLocalFile(path));
            data.setUrls(urls);
            // Qt delivers a drop only where the drag entered.
            const QPoint middle = t.window->rect().center();
            QDragEnterEvent enter(middle, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(t.window.get(), &enter);
            QDropEvent event(QPointF(middle), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(t.window.get(), &event);
        };

        // The lines expected when the road goes on; clearing empties this list.
        QStringList replaced{u"x"_s, u"y"_s, u"z"_s};
        if (road == u"open lyrics"_s) {
            t.dialogs->file_answers.enqueue(other);
            t.window->open_lyrics();
        } else if (road == u"drop lyrics"_s) {
            drop({other});
        } else if (road == u"drop lyrics and a song"_s) {
            // Two files in one drop still count as one replacement, so the question may come only
            // once.
            drop({other, tune});
        } else if (road == u"close"_s) {
            QCOMPARE(t.window->close(), goes_on);
        } else if (road == u"open song"_s) {
            t.dialogs->file_answers.enqueue(tune);
            t.window->open_audio();
        } else if (road == u"clear"_s) {
            // Clearing has its own yes/no confirmation, answered from another queue and not
            // counted as "save-changes".
            t.dialogs->yes_no_answers.enqueue(true);
            t.window->clear_all_lines();
            replaced.clear();
        } else if (road == u"clipboard"_s) {
            QGuiApplication::clipboard()->setText(u"x\ny\nz"_s);
            t.dialogs->yes_no_answers.enqueue(true);
            t.window->import_clipboard();
        }

        QCOMPARE(t.dialogs->count(u"save-changes"_s), asks ? 1 : 0);
        if (asks)
            QCOMPARE(t.dialogs->asked.first().text, u"変更を保存しますか？"_s);
        const QString lrc = m_dir.filePath(u"song.lrc"_s);
        // Looks beside the song that was open first. When a tune is dropped too, the save has to
        // happen before the tune takes that song's place.
        QCOMPARE(QFileInfo::exists(lrc), saved);
        if (saved)
            QCOMPARE(test::read_all(lrc), QByteArray("[00:00.00]one\ntwo\n"));
        if (road == u"close"_s) {
            QCOMPARE(t.window->isVisible(), !goes_on);
            QCOMPARE(t.window->lyric_lines(), modified); // the window's lines are never touched
            return;
        }
        // The row that opens a song ends here as well, as its lines are kept.
        if (!goes_on) {
            // Nothing moved: the work is as it was, still unsaved.
            QCOMPARE(t.window->lyric_lines(), modified);
            QVERIFY(t.window->isWindowModified());
            return;
        }
        QCOMPARE(t.window->lyric_lines(), replaced);
        if (asks) {
            QVERIFY(!t.window->isWindowModified()); // a file just opened
        } else {
            // Not asked, as nothing is lost: one undo brings the work back.
            t.window->undo();
            QCOMPARE(t.window->lyric_lines(), modified);
        }
    }

    void return_in_a_field_finishes_it_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::newRow("speed") << u"rate_input"_s << u"1.5"_s;
        QTest::newRow("title") << u"ti"_s << u"Song"_s;
        QTest::newRow("offset") << u"offset"_s << u"120"_s;
    }
    void return_in_a_field_finishes_it()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        auto t = test::make_window();
        // Keyboard focus needs an active window, not just a visible one.
        QVERIFY(test::show_active(*t.window));
        QGuiApplication::clipboard()->setText(u"one\ntwo"_s);
        t.window->import_clipboard();
        // Switched away from its starting state, then read back, so the later check compares with
        // a known value.
        t.window->toggle_auto_follow();
        const bool follow = t.window->song_session().follows();
        auto *edit = child<QLineEdit>(*t.window, qPrintable(field));
        edit->setFocus();
        QTRY_VERIFY(edit->hasFocus());
        // Typing then replaces whatever the field already shows instead of adding to it.
        edit->selectAll();
        QTest::keyClicks(edit, typed);

        QTest::keyClick(edit, Qt::Key_Return);

        QCOMPARE(t.window->lyric_lines(), (QStringList{u"one"_s, u"two"_s})); // nothing stamped
        QCOMPARE(test::selected_row(*t.window), 0);
        QCOMPARE(t.window->song_session().follows(), follow);
        // Giving up the focus is part of finishing the field.
        QVERIFY(!edit->hasFocus());
        if (field == u"rate_input"_s) {
            QCOMPARE(t.window->song_session().player().get_rate(), 1.5);
            QCOMPARE(test::status_text(*t.window), u"再生速度を 1.50x に変更しました"_s);
        } else {
            const LyricsMetadata &metadata = t.window->lyrics_document().metadata();
            QCOMPARE(field == u"ti"_s ? metadata.ti : metadata.offset, typed);
            t.window->undo();
            // "Song" takes four key presses, yet a single undo empties the field: the finished
            // entry is one undo step, placed after the import of the lines.
            QCOMPARE(edit->text(), QString());
        }
    }
};

QTEST_MAIN(TestUnsavedChanges)
#include "test_unsaved_changes.moc"

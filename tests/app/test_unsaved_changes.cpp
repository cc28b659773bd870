// The question before unsaved work is closed or replaced, and the Return key
// in the speed and metadata fields.

#include "app/main_window.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/test_support.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace tavrinel;
using tavrinel::test::child;
using Choice = tavrinel::UserDialogs::SaveChoice;

Q_DECLARE_METATYPE(tavrinel::UserDialogs::SaveChoice)

class TestUnsavedChanges : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_song;
    QString m_lyrics;

    // A shown window holding two lines; modified when asked.
    [[nodiscard]] bool prepare(test::WindowUnderTest &t, bool modified, bool with_song)
    {
        t.window->show();
        if (!QTest::qWaitForWindowExposed(t.window.get()))
            return false;
        if (with_song && !test::open_song(t.dialogs, *t.window, m_song))
            return false;
        t.dialogs->file_answers.enqueue(m_lyrics);
        t.window->open_lyrics();
        t.dialogs->asked.clear();
        if (modified) {
            // What a stamp at the start writes, with or without a song open.
            test::set_current_row(*t.window, 0);
            t.window->findChild<QLineEdit *>(u"edit_line"_s)->setText(u"[00:00.00]one"_s);
            t.window->on_apply_edit();
        }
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
        QVERIFY(test::write_all(m_lyrics, "one\ntwo\n"));
    }
    void init()
    {
        test::store().clear();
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

        QCOMPARE(t.window->close(), closes);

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
        QVERIFY(test::write_all(m_dir.filePath(u"song.lrc"_s), "old"));
        t.dialogs->save_changes_answers.enqueue(Choice::Save);
        // No answer queued for the overwrite question: No.
        QVERIFY(!t.window->close());
        QCOMPARE(t.dialogs->count(u"question"_s), 1);
        QCOMPARE(test::read_all(m_dir.filePath(u"song.lrc"_s)), QByteArray("old"));
        QVERIFY(t.window->isWindowModified());
    }

    void opening_lyrics_over_changes_data()
    {
        QTest::addColumn<bool>("modified");
        QTest::addColumn<Choice>("answer");
        QTest::addColumn<bool>("opens");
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
        t.dialogs->file_answers.enqueue(other);

        t.window->open_lyrics();

        QCOMPARE(t.dialogs->count(u"save-changes"_s), modified ? 1 : 0);
        // The file dialog comes only after the question.
        QCOMPARE(t.dialogs->count(u"open"_s), opens ? 1 : 0);
        QCOMPARE(t.window->lyric_lines(), opens ? (QStringList{u"x"_s, u"y"_s, u"z"_s}) : before);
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
        t.window->show();
        QVERIFY(QTest::qWaitForWindowActive(t.window.get()));
        QGuiApplication::clipboard()->setText(u"one\ntwo"_s);
        t.window->import_clipboard();
        t.window->toggle_auto_follow();
        const bool follow = t.window->song_session().follows();
        auto *edit = child<QLineEdit>(*t.window, qPrintable(field));
        edit->setFocus();
        QTRY_VERIFY(edit->hasFocus());
        edit->selectAll();
        QTest::keyClicks(edit, typed);

        QTest::keyClick(edit, Qt::Key_Return);

        QCOMPARE(t.window->lyric_lines(), (QStringList{u"one"_s, u"two"_s})); // nothing stamped
        QCOMPARE(test::selected_row(*t.window), 0);
        QCOMPARE(t.window->song_session().follows(), follow);
        QVERIFY(!edit->hasFocus());
        if (field == u"rate_input"_s) {
            QCOMPARE(t.window->song_session().player().get_rate(), 1.5);
            QCOMPARE(test::status_text(*t.window), u"再生速度を 1.50x に変更しました"_s);
        } else {
            const LyricsMetadata &metadata = t.window->lyrics_document().metadata();
            QCOMPARE(field == u"ti"_s ? metadata.ti : metadata.offset, typed);
            t.window->undo();
            QCOMPARE(edit->text(), QString());
        }
    }
};

QTEST_MAIN(TestUnsavedChanges)
#include "test_unsaved_changes.moc"

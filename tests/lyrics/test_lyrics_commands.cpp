// The lyrics file commands of the main window: open_lyrics,
// save_lrc, save_txt and copy_to_clipboard, driven through scripted dialogs.
// The reader and the byte builders themselves are tested in
// test_lyrics_file.cpp; here the commands' start folders, targets, questions,
// messages, settings and the state of the window around them.

#include "app/main_window.h"
#include "app/settings_store.h"
#include "lyrics/lyrics_file.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/shown_widget.h"
#include "tests/support/test_support.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace tavrinel;
using tavrinel::test::child;
using tavrinel::test::list_rows;
using tavrinel::test::store;

using tavrinel::test::read_all;
using tavrinel::test::selected_row;
using tavrinel::test::write_all;

namespace {

// Looks the widget up by object name at any depth below the window. findChild() returns null for
// an unknown name and the callers here dereference the result at once, so a name passed in must
// exist in the window.
QLineEdit *field(MainWindow &w, const char *name)
{
    return w.findChild<QLineEdit *>(QString::fromLatin1(name));
}

// Reads the five texts in the order ti, ar, al, by, offset. set_fields() writes them in the same
// order, so expected lists and input lists can be compared position by position.
QStringList fields(MainWindow &w)
{
    return {field(w, "ti")->text(), field(w, "ar")->text(), field(w, "al")->text(), field(w, "by")->text(),
            field(w, "offset")->text()};
}

// Overwrites all five fields. value(i) yields an empty string past the end of the list, so a
// shorter list clears the remaining fields instead of failing.
void set_fields(MainWindow &w, const QStringList &values)
{
    // The order must match the one in fields(), and the loop bound below must match the number of
    // names.
    const char *names[] = {"ti", "ar", "al", "by", "offset"};
    for (int i = 0; i < 5; ++i)
        field(w, names[i])->setText(values.value(i));
}

} // namespace

// The status bar reports a failed save, naming the target.
#define CHECK_SAVE_FAILED(w, target)                                                                                  \
    do {                                                                                                               \
        const QString message = test::status_text(w);                                                                  \
        QVERIFY2(message.startsWith(u"保存できませんでした: "_s), qPrintable(message));                                \
        QVERIFY2(message.contains(QDir::toNativeSeparators(target)), qPrintable(message));                             \
    } while (false)

// Test functions build their own window, queue the dialog answers, call a command and then look at
// the window, the files and the recorded dialogs. Answers have to be queued before the command
// runs, because the command consumes them while it runs. An empty file queue acts as a cancelled
// dialog and an empty yes/no queue as No. Only the tone file and the settings store are shared
// between tests, and init() empties the store.
class TestLyricsCommands : public QObject
{
    Q_OBJECT

private:
    // Lives as long as the test object, so the tone can be copied by every test; the folder and
    // its contents go when the object is destroyed.
    QTemporaryDir m_tones;
    QString m_tone; // a short wav, copied under the names a test needs

    // Opens a copy of the tone named `name` in `folder` as the window's audio file.
    static QString open_audio_as(test::WindowUnderTest &t, const QString &tone, const QString &folder,
                                 const QString &name)
    {
        const QString path = QDir(folder).filePath(name);
        // QFile::copy() refuses to overwrite, so a file left under this name has to go first.
        QFile::remove(path);
        // An empty result tells the caller that the copy failed, which callers check with
        // isEmpty(). A returned path says only that the file was put in place and offered to the
        // window.
        if (!QFile::copy(tone, path))
            return {};
        t.dialogs->file_answers.enqueue(path);
        t.window->open_audio();
        return path;
    }

    // Opens a lyrics file holding `bytes` through open_lyrics.
    static void open_lyrics_bytes(test::WindowUnderTest &t, const QString &path, const QByteArray &bytes)
    {
        // A failing check in this helper returns from the helper alone: the test is marked as
        // failed, but its function carries on with the next statement.
        QVERIFY(write_all(path, bytes));
        t.dialogs->file_answers.enqueue(path);
        // The answer is queued only when the question will come. An unused Discard would stay in
        // the queue and answer a later question of the same test.
        if (t.window->isWindowModified()) // the question before unsaved changes are replaced
            t.dialogs->save_changes_answers.enqueue(UserDialogs::SaveChoice::Discard);
        t.window->open_lyrics();
    }

private slots:
    void initTestCase()
    {
        // Runs before anything touches the settings, in particular before init() clears the store
        // for the first time.
        test::use_private_settings();
        QVERIFY(m_tones.isValid());
        m_tone = m_tones.filePath(u"tone.wav"_s);
        test::make_tone(m_tone, 0.5);
        // The outcome of make_tone() is not returned here, so the file itself is checked. When
        // initTestCase() fails, Qt Test runs none of the test functions, which avoids a row of
        // misleading failures.
        QVERIFY(QFileInfo::exists(m_tone));
    }

    // Qt Test calls this before each test function and before each data row. The tests of default
    // values and those expecting a key to be absent depend on the empty store.
    void init() { store().clear(); }

    // ---- open_lyrics ---------------------------------------------------

    void open_start_folder_is_last_lyrics_dir_without_audio()
    {
        // No file answer is queued in this test, so both open calls end as cancelled dialogs. What
        // matters is the start folder each of them was given, which the record keeps in its text
        // member.
        auto t = test::make_window();
        t.window->open_lyrics(); // nothing stored: the home folder
        test::set_setting(*t.window, u"last_lyrics_dir"_s, u"/no/such/folder/any/more"_s);
        t.window->open_lyrics(); // used as stored, without a check
        QCOMPARE(t.dialogs->asked.size(), 2);
        const test::AskedDialog &first = t.dialogs->asked.at(0);
        QCOMPARE(first.kind, u"open"_s);
        QCOMPARE(first.title, u"歌詞ファイルを選択"_s);
        QCOMPARE(first.text, QDir::homePath());
        QCOMPARE(first.filter,
                 u"Lyrics (*.lrc *.txt *.srt *.vtt *.ttml *.ass);;LRC / Text (*.lrc *.txt);;Subtitles (*.srt *.vtt);;TTML / ASS (*.ttml *.ass *.ssa);;All files (*.*)"_s);
        QCOMPARE(t.dialogs->asked.at(1).text, u"/no/such/folder/any/more"_s);
        // Cancelling ends silently.
        QCOMPARE(test::status_text(*t.window), QString());
        // A cancelled dialog must leave the document untouched as well as the status bar.
        QVERIFY(t.window->lyric_lines().isEmpty());
    }

    void open_start_folder_is_audio_folder()
    {
        // With a song open, its folder wins over the remembered lyrics folder.
        QTemporaryDir audio_dir;
        QTemporaryDir other;
        auto t = test::make_window();
        const QString audio = open_audio_as(t, m_tone, audio_dir.path(), u"song.wav"_s);
        QVERIFY(!audio.isEmpty());
        // The remembered folder really exists, so it is passed over because of the song and not
        // because it could not be used.
        test::set_setting(*t.window, u"last_lyrics_dir"_s, other.path());
        t.window->open_lyrics();
        QCOMPARE(t.dialogs->asked.last().kind, u"open"_s);
        // The start folder is compared with the song path the window holds, character for
        // character. The next check compares canonical paths instead, because the temporary folder
        // may be reached through a symbolic link and then has two spellings.
        QCOMPARE(t.dialogs->asked.last().text, QFileInfo(*t.window->song_session().path()).absolutePath());
        QCOMPARE(QFileInfo(t.dialogs->asked.last().text).canonicalFilePath(),
                 QFileInfo(audio_dir.path()).canonicalFilePath());
    }

    void open_writes_last_lyrics_dir_before_reading()
    {
        QTemporaryDir dir;
        auto t = test::make_window();
        // The file does not exist: the read fails, the folder is stored all the same.
        t.dialogs->file_answers.enqueue(dir.filePath(u"missing.lrc"_s));
        // The chosen folder must already be stored when reading fails; storing it only after a
        // successful read would leave the key empty here.
        t.window->open_lyrics();
        QCOMPARE(QFileInfo(store().value(u"last_lyrics_dir"_s).toString()).canonicalFilePath(),
                 QFileInfo(dir.path()).canonicalFilePath());

        QTemporaryDir second;
        // A successful open replaces the folder that the failed one stored, so the key follows the
        // latest choice.
        open_lyrics_bytes(t, second.filePath(u"ok.lrc"_s), "x\n");
        QCOMPARE(QFileInfo(store().value(u"last_lyrics_dir"_s).toString()).canonicalFilePath(),
                 QFileInfo(second.path()).canonicalFilePath());
    }

    void open_fills_fields_lines_and_selection()
    {
        QTemporaryDir dir;
        auto t = test::make_window();
        // Checked first, because the later check that following is off would prove nothing if it
        // had been off from the start.
        QVERIFY(t.window->song_session().follows()); // the default
        // Old texts in all five fields make it visible that a tag missing from the file empties
        // its field rather than leaving it alone.
        set_fields(*t.window, {u"old ti"_s, u"old ar"_s, u"old al"_s, u"old by"_s, u"old offset"_s});

        // Seven lines become three metadata values and four rows. Tag lines are picked up even
        // between lyrics, leading white space goes (U+3000 and U+00A0 included), trailing white
        // space stays, and the empty line stays as a row. The literal is split after \x80 because
        // a hex escape takes in every hex digit that follows, and the f of "first" is one.
        const QByteArray bytes = "[ti:Title]\n"
                                 "\xE3\x80\x80\xE3\x80\x80" "first line  \n"  // two U+3000, two trailing spaces
                                 "\xC2\xA0 \tsecond\xE3\x80\x80\n"         // U+00A0, space, tab; trailing U+3000
                                 "[ar:Artist]\n"
                                 "\n"
                                 "[offset:+100]\n"
                                 "[00:01.00]third\n";
        open_lyrics_bytes(t, dir.filePath(u"a.lrc"_s), bytes);

        // The list needs its own parentheses: the preprocessor does not treat braces as grouping,
        // so the commas inside would split it into several macro arguments.
        CHECK_LINES(*t.window, (QStringList{u"first line  "_s, u"second\u3000"_s, QString(), u"[00:01.00]third"_s}));
        // Every field overwritten; the missing tags empty theirs; no trimming of values.
        QCOMPARE(fields(*t.window), (QStringList{u"Title"_s, u"Artist"_s, QString(), QString(), u"+100"_s}));
        // Row 0 current, selected and mirrored in the edit field.
        QCOMPARE(test::current_row(*t.window), 0);
        // Current row and selection are separate states in a Qt item view, so both are checked.
        QCOMPARE(selected_row(*t.window), 0);
        QCOMPARE(field(*t.window, "edit_line")->text(), u"first line  "_s);
        // The load changed the selection: the follow is switched off with its message.
        QVERIFY(!t.window->song_session().follows());
        // The switch goes into the stored setting too, not just into the running session.
        QCOMPARE(store().value(u"auto_follow_lyrics"_s).toString(), u"false"_s);
        QCOMPARE(t.window->findChild<QLabel *>(u"follow_status_label"_s)->text(), u"【自動追従: OFF】"_s);
        QCOMPARE(test::status_text(*t.window), u"手動選択を検知したため自動追従を OFF にしました"_s);
        QCOMPARE(t.dialogs->count(u"question"_s), 0); // replaces without asking
    }

    // Opening a file is one undo step that covers rows and metadata together. The steps are: open
    // the first file, delete row 1, open the second file, undo once, redo once.
    void open_is_undone_with_lines_and_metadata()
    {
        QTemporaryDir dir;
        auto t = test::make_window();
        open_lyrics_bytes(t, dir.filePath(u"a.lrc"_s), "[ti:First]\na\nb\nc\n");
        // Deleting row 1 turns a, b, c into a, c and leaves the document modified. The helper
        // therefore queues a Discard for the second opening.
        test::set_current_row(*t.window, 1);
        t.window->delete_line();
        open_lyrics_bytes(t, dir.filePath(u"b.lrc"_s), "[ti:Second]\n[ar:Someone]\nx\ny\nz\n");
        CHECK_LINES(*t.window, (QStringList{u"x"_s, u"y"_s, u"z"_s}));
        QVERIFY(!t.window->lyrics_document().is_modified()); // as opened

        // One undo must lead to a, c, the state just before the second opening, and not to the
        // first file as it was read.
        t.window->undo();
        CHECK_LINES(*t.window, (QStringList{u"a"_s, u"c"_s}));
        QCOMPARE(field(*t.window, "ti")->text(), u"First"_s);
        QCOMPARE(field(*t.window, "ar")->text(), QString());
        // The restored state holds the deletion that was never saved, so it counts as modified.
        // Redo returns to the second file as opened, which does not.
        QVERIFY(t.window->lyrics_document().is_modified());
        t.window->redo();
        CHECK_LINES(*t.window, (QStringList{u"x"_s, u"y"_s, u"z"_s}));
        QCOMPARE(field(*t.window, "ti")->text(), u"Second"_s);
        QCOMPARE(field(*t.window, "ar")->text(), u"Someone"_s);
        QVERIFY(!t.window->lyrics_document().is_modified());
    }

    // A file with nothing to read is refused by name and replaces nothing;
    // a tag line alone is content and opens.
    void open_empty_file_keeps_document_data()
    {
        // The third column tells the test which outcome to expect: refused with the document kept,
        // or opened.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("opens");
        QTest::newRow("no bytes") << u"empty.lrc"_s << QByteArray() << false;
        QTest::newRow("line breaks and spaces") << u"blank.txt"_s << QByteArray(" \n\r\n\t \n") << false;
        // U+3000 counts as blank, so a file of nothing but ideographic spaces is refused like one
        // of plain spaces.
        QTest::newRow("ideographic spaces") << u"wide.txt"_s << u"\u3000\u3000\n"_s.toUtf8() << false;
        QTest::newRow("a UTF-8 byte order mark alone") << u"bom.lrc"_s << QByteArray("\xEF\xBB\xBF") << false;
        // The length is given because the bytes FF FE 0A 00 end in a NUL: built from the plain
        // literal, the array would stop before it and hold half a UTF-16 line break.
        QTest::newRow("UTF-16 mark and a line break") << u"bom16.lrc"_s << QByteArray("\xFF\xFE\n\0", 4) << false;
        QTest::newRow("an empty SubRip file") << u"cues.srt"_s << QByteArray() << false;
        QTest::newRow("a blank WebVTT file") << u"cues.vtt"_s << QByteArray("\n\n") << false;
        QTest::newRow("a tag line alone opens") << u"tag.lrc"_s << QByteArray("[ti:Only]\n") << true;
    }
    void open_empty_file_keeps_document()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, opens);
        QTemporaryDir dir;
        auto t = test::make_window();
        // Two metadata values and two rows, so that a partial replacement would show in either.
        open_lyrics_bytes(t, dir.filePath(u"full.lrc"_s), "[ti:T]\n[by:B]\none\ntwo\n");
        // Row 1 is made current because row 0 is where a load puts the selection; a refused file
        // must not move it there.
        test::set_current_row(*t.window, 1);
        const QString path = dir.filePath(name);
        QVERIFY(write_all(path, bytes));
        t.dialogs->file_answers.enqueue(path);
        t.window->open_lyrics();

        // A tag line gives no rows, yet the file counts as content. It replaces the old document
        // completely, so the earlier "by" value disappears as well.
        if (opens) {
            CHECK_LINES(*t.window, QStringList());
            QCOMPARE(fields(*t.window), (QStringList{u"Only"_s, QString(), QString(), QString(), QString()}));
            return;
        }
        // The message carries the bare file name, not the full path.
        QCOMPARE(test::status_text(*t.window), u"歌詞ファイルが空です: %1"_s.arg(name));
        CHECK_LINES(*t.window, (QStringList{u"one"_s, u"two"_s}));
        QCOMPARE(fields(*t.window), (QStringList{u"T"_s, QString(), QString(), u"B"_s, QString()}));
        QCOMPARE(test::current_row(*t.window), 1);
        QVERIFY(!t.window->isWindowModified());
        // No step was taken: undo goes back past the first opening.
        t.window->undo();
        CHECK_LINES(*t.window, QStringList());
    }

    void open_failure_keeps_document_data()
    {
        // The kind selects how the test prepares the bad file; the reason is the text expected in
        // parentheses at the end of the message.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing file") << u"missing"_s << u"ファイルが存在しません"_s;
        QTest::newRow("folder") << u"folder"_s << u"フォルダーです"_s;
        // An empty reason means that only the beginning of the message and the file name are
        // compared.
        QTest::newRow("unreadable file") << u"unreadable"_s << QString();
        // The reader itself refuses these, whatever road the name came by.
        QTest::newRow("a device without end") << u"device"_s << u"通常のファイルではありません"_s;
        QTest::newRow("a pipe no one writes to") << u"pipe"_s << u"通常のファイルではありません"_s;
        QTest::newRow("subtitles linked to a device") << u"linked subtitles"_s << u"通常のファイルではありません"_s;
        // One byte over the limit is the smallest size that must be refused, so this row pins the
        // boundary. Both numbers appear in the message, the actual size first.
        QTest::newRow("a file past the size cap")
            << u"too large"_s
            << u"ファイルが大きすぎます（%1 バイト、読めるのは %2 バイトまで）"_s.arg(LYRICS_FILE_MAX_BYTES + 1)
                   .arg(LYRICS_FILE_MAX_BYTES);
    }
    void open_failure_keeps_document()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        // Root reads through every permission bit.
        if (kind == u"unreadable"_s && ::geteuid() == 0) {
            // The check needs a user whom permission bits can stop. The return afterwards keeps
            // the root process from running the body itself.
            test::rerun_as_unprivileged_user();
            return;
        }
        QTemporaryDir dir;
        auto t = test::make_window();
        open_lyrics_bytes(t, dir.filePath(u"a.lrc"_s), "[ti:T]\n[ar:A]\none\ntwo\nthree\n");
        test::set_current_row(*t.window, 2);
        // Both texts are set but not applied. They must survive the failed open, and the check at
        // the end expects that they do not mark the window as modified.
        field(*t.window, "edit_line")->setText(u"typed, not applied"_s);
        field(*t.window, "al")->setText(u"typed album"_s);

        QString bad = dir.filePath(u"bad.lrc"_s);
        // A folder can carry a name that looks like a lyrics file, so the suffix alone cannot
        // decide what is readable.
        if (kind == u"folder"_s)
            QVERIFY(QDir(dir.path()).mkdir(u"bad.lrc"_s));
        if (kind == u"unreadable"_s) {
            QVERIFY(write_all(bad, "[ti:X]\nother\n"));
            // Write permission without read permission: the file exists and can be found, but
            // opening it for reading fails.
            QVERIFY(QFile::setPermissions(bad, QFileDevice::WriteOwner));
        }
        // Reading this device never reaches an end, so the refusal has to come from the kind of
        // file and not from the amount read.
        if (kind == u"device"_s)
            bad = u"/dev/zero"_s;
        // Opening a pipe for reading normally blocks until someone opens it for writing. The test
        // would hang here if the reader opened the name before checking what it is.
        if (kind == u"pipe"_s)
            QCOMPARE(::mkfifo(QFile::encodeName(bad).constData(), 0600), 0);
        if (kind == u"linked subtitles"_s) {
            bad = dir.filePath(u"bad.srt"_s);
            // The first argument is what the link points to, the second is the link itself. The
            // .srt name brings in the subtitle suffix, and the link hides the device behind an
            // ordinary looking name.
            QVERIFY(QFile::link(u"/dev/zero"_s, bad));
        }
        if (kind == u"too large"_s) {
            QFile file(bad); // sparse: the size costs no disk
            // The file object goes out of scope with this block and closes the file before the
            // window tries to read it.
            QVERIFY(file.open(QIODevice::WriteOnly) && file.resize(LYRICS_FILE_MAX_BYTES + 1));
        }
        // The helper is not used here because it would write bytes to the path, which most of
        // these kinds do not allow or which would spoil the case.
        t.dialogs->file_answers.enqueue(bad);
        t.window->open_lyrics();

        CHECK_LINES(*t.window, (QStringList{u"one"_s, u"two"_s, u"three"_s}));
        QCOMPARE(fields(*t.window), (QStringList{u"T"_s, u"A"_s, u"typed album"_s, QString(), QString()}));
        QCOMPARE(test::current_row(*t.window), 2);
        QCOMPARE(selected_row(*t.window), 2);
        QCOMPARE(field(*t.window, "edit_line")->text(), u"typed, not applied"_s);
        // The failure is reported in the status bar, naming the file.
        const QString message = test::status_text(*t.window);
        // The open dialog's answer is followed to what a link names.
        const QString named = kind == u"linked subtitles"_s ? QFileInfo(bad).canonicalFilePath() : bad;
        QVERIFY2(message.contains(QDir::toNativeSeparators(named)), qPrintable(message));
        QVERIFY2(message.startsWith(u"歌詞ファイルを読み込めませんでした"_s), qPrintable(message));
        if (!reason.isEmpty())
            QVERIFY2(message.endsWith(u" ("_s + reason + u')'), qPrintable(message));
        // Counts the opening of the good file and the failed one. A failed open is thus reported
        // in the status bar alone, without a message box.
        QCOMPARE(t.dialogs->asked.size(), 2); // the two open dialogs, nothing else
        QVERIFY(!t.window->isWindowModified());
    }

    void open_binary_and_nul_files_keep_list_in_step()
    {
        QTemporaryDir dir;
        auto t = test::make_window();
        QByteArray binary;
        // A fixed formula gives the same bytes in every run. The multiplier is odd, so 256 steps
        // in a row produce each byte value once, and 4096 bytes hold every value 16 times, with
        // NUL, both line break characters and invalid UTF-8 among them. It starts with 13, then
        // 252.
        for (int i = 0; i < 4096; ++i)
            binary.append(char((i * 7919 + 13) & 0xFF));
        open_lyrics_bytes(t, dir.filePath(u"binary.lrc"_s), binary);
        // How such bytes decode is not laid down here; the rule is that the list view and the
        // document show the same rows.
        QCOMPARE(list_rows(*t.window), t.window->lyric_lines());
        QVERIFY(!t.window->lyric_lines().isEmpty());

        // The length of 7 is needed because the literal contains NUL bytes. It splits into
        // a-NUL-b, a single NUL and c.
        open_lyrics_bytes(t, dir.filePath(u"nul.lrc"_s), QByteArray("a\0b\n\0\nc", 7));
        // A NUL is an ordinary character of a row: it neither ends the text nor makes the second
        // row count as empty.
        CHECK_LINES(*t.window, (QStringList{QString::fromUtf8("a\0b", 3), QString(QChar(0)), u"c"_s}));
        QCOMPARE(field(*t.window, "edit_line")->text(), QString::fromUtf8("a\0b", 3));
    }

    // ---- save_lrc / save_txt: refusals ---------------------------------

    void save_refuses_without_audio()
    {
        QTemporaryDir dir;
        auto t = test::make_window();
        open_lyrics_bytes(t, dir.filePath(u"a.lrc"_s), "x\n");
        // With this setting a save would open a dialog, so the unchanged dialog count below proves
        // that the refusal comes before any question.
        test::set_setting(*t.window, u"ask_save_path"_s, true);
        const int asked = t.dialogs->asked.size();
        t.window->save_lrc();
        QCOMPARE(test::status_text(*t.window), u"先に音声ファイルを開いてください"_s);
        // Cleared so that the next message must come from save_txt() and cannot be the one left by
        // save_lrc().
        t.window->statusBar()->clearMessage();
        t.window->save_txt();
        QCOMPARE(test::status_text(*t.window), u"先に音声ファイルを開いてください"_s);
        QCOMPARE(t.dialogs->asked.size(), asked);
        CHECK_LINES(*t.window, QStringList{u"x"_s});
    }

    void save_txt_refuses_empty_lines()
    {
        QTemporaryDir dir;
        auto t = test::make_window();
        // A song is open, which leaves the missing lines as the one reason to refuse.
        QVERIFY(!open_audio_as(t, m_tone, dir.path(), u"song.wav"_s).isEmpty());
        // A title alone is not enough for the text export, although save_lrc() does write a file
        // from metadata alone.
        field(*t.window, "ti")->setText(u"T"_s);
        t.window->save_txt();
        QCOMPARE(test::status_text(*t.window), u"書き出す歌詞がありません"_s);
        QVERIFY(!QFileInfo::exists(dir.filePath(u"song.txt"_s)));
        QCOMPARE(t.dialogs->count(u"question"_s) + t.dialogs->count(u"save"_s), 0);
    }

    // ---- save_lrc / save_txt: the default flow -------------------------

    void default_target_suffix_rule_data()
    {
        QTest::addColumn<QString>("audio_name");
        QTest::addColumn<QString>("lrc_name");
        QTest::addColumn<QString>("txt_name");
        // Only the part after the last dot is replaced, so a.b.wav keeps its inner dot and becomes
        // a.b.lrc.
        QTest::newRow("a.b.wav") << u"a.b.wav"_s << u"a.b.lrc"_s << u"a.b.txt"_s;
        QTest::newRow("no suffix") << u"song"_s << u"song.lrc"_s << u"song.txt"_s;
        // An empty suffix is not replaced; the new one is appended to the whole name: "song." plus
        // ".lrc" gives "song..lrc".
        QTest::newRow("ends in a dot") << u"song."_s << u"song..lrc"_s << u"song..txt"_s;
        // With the only dot in first place the name counts as having no suffix, so ".wav" stays
        // whole and ".lrc" is added.
        QTest::newRow("only dot first") << u".wav"_s << u".wav.lrc"_s << u".wav.txt"_s;
    }
    void default_target_suffix_rule()
    {
        QFETCH(QString, audio_name);
        QFETCH(QString, lrc_name);
        QFETCH(QString, txt_name);
        QTemporaryDir dir;
        auto t = test::make_window();
        QVERIFY(!open_audio_as(t, m_tone, dir.path(), audio_name).isEmpty());
        // The lyrics come from another folder than the song. The target must still be built from
        // the song path, not from where the lyrics were opened.
        open_lyrics_bytes(t, QDir(m_tones.path()).filePath(u"l.lrc"_s), "[00:01.00] x\n");

        t.window->save_lrc();
        // The expected path starts from the song path held by the window, since the message is
        // compared exactly and the temporary folder may be spelled differently.
        const QString lrc = QDir(QFileInfo(*t.window->song_session().path()).absolutePath()).filePath(lrc_name);
        QCOMPARE(test::status_text(*t.window),
                 u"保存しました: "_s + QDir::toNativeSeparators(QFileInfo(lrc).absoluteFilePath()));
        QCOMPARE(read_all(dir.filePath(lrc_name)), QByteArray("[00:01.00] x\n"));

        t.window->save_txt();
        const QString txt = QDir(QFileInfo(*t.window->song_session().path()).absolutePath()).filePath(txt_name);
        QCOMPARE(test::status_text(*t.window),
                 u"保存しました: "_s + QDir::toNativeSeparators(QFileInfo(txt).absoluteFilePath()));
        // The text export removes the time tag and then trims the space behind it, while the LRC
        // above kept that space.
        QCOMPARE(read_all(dir.filePath(txt_name)), QByteArray("x\n"));
        // The default flow neither asks for a path nor remembers a folder.
        QCOMPARE(t.dialogs->count(u"save"_s), 0);
        QCOMPARE(t.dialogs->count(u"question"_s), 0);
        QVERIFY(!store().contains(u"last_save_lrc_dir"_s));
        QVERIFY(!store().contains(u"last_save_txt_dir"_s));
    }

    void lrc_and_txt_bytes_by_newline_data()
    {
        QTest::addColumn<QString>("newline");
        QTest::addColumn<QByteArray>("t");
        QTest::newRow("lf") << u"lf"_s << QByteArray("\n");
        QTest::newRow("crlf") << u"crlf"_s << QByteArray("\r\n");
        // The setting is matched exactly: "LF" is not "lf", so it falls to the CRLF side like any
        // other value.
        QTest::newRow("other value") << u"LF"_s << QByteArray("\r\n");
    }
    void lrc_and_txt_bytes_by_newline()
    {
        QFETCH(QString, newline);
        QFETCH(QByteArray, t);
        QTemporaryDir dir;
        // The window is called w in this test because t holds the expected line break.
        auto w = test::make_window();
        QVERIFY(!open_audio_as(w, m_tone, dir.path(), u"song.wav"_s).isEmpty());
        // The first row has two time tags, two leading spaces and a trailing U+3000 plus space;
        // the second is empty; the third has a tag without text. Each part tells tag removal and
        // trimming apart.
        open_lyrics_bytes(w, dir.filePath(u"in.lrc"_s), "[00:01.00][00:02.00]  x\xE3\x80\x80 \n\n[00:03.00]\n");
        // Empty fields produce no line in the LRC, but a field of two spaces is not empty and is
        // written as it stands.
        set_fields(*w.window, {u"A"_s, QString(), u"B"_s, u"  "_s, QString()});
        test::set_setting(*w.window, u"newline"_s, newline);

        w.window->save_lrc();
        // The two breaks in a row are the end of the first row and the empty second row. Nothing
        // is trimmed in the LRC, whatever the trim settings say.
        QByteArray lrc = "[ti:A]" + t + "[al:B]" + t + "[by:  ]" + t + "[00:01.00][00:02.00]  x\xE3\x80\x80 " + t + t
            + "[00:03.00]" + t;
        QCOMPARE(read_all(dir.filePath(u"song.lrc"_s)), lrc);

        w.window->save_txt(); // both trims on (the defaults)
        // Three rows give three lines: "x", the empty row, and the row that had nothing but a time
        // tag. Rows that end up empty are kept, so line numbers still match the document.
        QCOMPARE(read_all(dir.filePath(u"song.txt"_s)), QByteArray("x" + t + t + t));

        test::set_setting(*w.window, u"trim_whitespace"_s, false);
        test::set_setting(*w.window, u"trim_trailing_whitespace"_s, false);
        // The text file exists from the save just before, so this save asks about overwriting and
        // needs a Yes.
        w.dialogs->yes_no_answers.enqueue(true);
        w.window->save_txt();
        QCOMPARE(read_all(dir.filePath(u"song.txt"_s)), QByteArray("  x\xE3\x80\x80 " + t + t + t));
        // Writing leaves the document as it was.
        CHECK_LINES(*w.window, (QStringList{u"[00:01.00][00:02.00]  x\u3000 "_s, QString(), u"[00:03.00]"_s}));
    }

    // Word tags are part of the line text: the LRC keeps them as read; the
    // text export writes the words alone.
    void word_tags_kept_in_lrc_removed_from_txt()
    {
        QTemporaryDir dir;
        auto w = test::make_window();
        QVERIFY(!open_audio_as(w, m_tone, dir.path(), u"song.wav"_s).isEmpty());
        // Only angle brackets around a time are word tags; <b> is plain text. The second line has
        // no line tag at all, so its leading and trailing spaces sit inside word tags.
        const QByteArray enhanced = "[00:12.00]<00:12.00>\xE5\xA4\x9C <00:12.84>sing <00:13.50>a<b>x<00:14.90>\n"
                                    "<00:15.00> word tags only <00:16.00>\n";
        open_lyrics_bytes(w, dir.filePath(u"in.lrc"_s), enhanced);

        w.window->save_lrc();
        QCOMPARE(read_all(dir.filePath(u"song.lrc"_s)), enhanced);
        w.window->save_txt();
        // The spaces between the words survive, while those at the ends of the second line fall to
        // the trim after the tags are gone.
        QCOMPARE(read_all(dir.filePath(u"song.txt"_s)), QByteArray("\xE5\xA4\x9C sing a<b>x\nword tags only\n"));
    }

    // A lyric typed as a metadata tag would be taken for the song's title
    // (or artist, …) when the file is opened again: the save names such
    // lines and writes only when told to.
    void save_names_lines_read_as_metadata_data()
    {
        QTest::addColumn<bool>("txt");
        QTest::addColumn<bool>("yes");
        QTest::newRow("LRC, cancelled") << false << false;
        QTest::newRow("LRC, saved as it is") << false << true;
        QTest::newRow("text, cancelled") << true << false;
        QTest::newRow("text, saved as it is") << true << true;
    }
    void save_names_lines_read_as_metadata()
    {
        QFETCH(bool, txt);
        QFETCH(bool, yes);
        QTemporaryDir dir;
        auto t = test::make_window();
        QVERIFY(!open_audio_as(t, m_tone, dir.path(), u"song.wav"_s).isEmpty());
        open_lyrics_bytes(t, dir.filePath(u"in.lrc"_s), "[ti:Title]\n[00:01.00]one\n[00:02.00]two\nthree\n");
        // Goes through the edit field, as typing would. Lines read from a file could not produce
        // this state, because a bare metadata tag is taken out of the lyrics on opening.
        const auto type_line = [&t](int row, const QString &text) {
            test::set_current_row(*t.window, row);
            field(*t.window, "edit_line")->setText(text);
            t.window->on_apply_edit();
        };
        type_line(1, u"[00:02.00][ar:歌の中の名前]"_s); // a line tag first: it stays a lyric in LRC
        // A bare tag from the start of the line, so it would be read as metadata from either
        // format.
        type_line(2, u"[offset:+5]"_s);
        QVERIFY(t.window->isWindowModified());
        const qsizetype asked_before = t.dialogs->asked.size();

        t.dialogs->yes_no_answers.enqueue(yes);
        // Both commands return nothing, so the conditional is used purely to choose the call.
        txt ? t.window->save_txt() : t.window->save_lrc();

        QCOMPARE(t.dialogs->asked.size(), asked_before + 1);
        const test::AskedDialog &asked = t.dialogs->asked.last();
        QCOMPARE(asked.kind, u"question"_s);
        QCOMPARE(asked.title, u"メタ情報として読まれる行"_s);
        // No is the default answer, so confirming without reading does not write the doubtful
        // lines.
        QVERIFY(!asked.yes_by_default);
        // Only what would be lost is named: in the text file the line tag is
        // gone, and the artist tag leads its line too.
        const QString named = txt ? u"2 行目: [ar:歌の中の名前]\n3 行目: [offset:+5]"_s : u"3 行目: [offset:+5]"_s;
        QVERIFY2(asked.text.contains(u"\n\n"_s + named + u"\n\n"_s), qPrintable(asked.text));

        const QString target = dir.filePath(txt ? u"song.txt"_s : u"song.lrc"_s);
        if (!yes) {
            QVERIFY(!QFileInfo::exists(target));
            QCOMPARE(test::status_text(*t.window), u"保存をキャンセルしました"_s);
            QVERIFY(t.window->isWindowModified());
            return;
        }
        const QByteArray written = read_all(target);
        // The leading line break shows that the tag is written at the start of its own line,
        // unaltered, in both formats.
        QVERIFY2(written.contains("\n[offset:+5]\n"), written.constData());
        QVERIFY(test::status_text(*t.window).startsWith(u"保存しました: "_s));
    }

    // A save asked for by the unsaved-changes question and then cancelled at
    // the metadata question keeps the work, and the new file is not opened.
    void cancelled_metadata_question_keeps_unsaved_work()
    {
        // Three nested questions are played through: the choice of the new file, whether to save
        // the changes, and what to do about the metadata line. The No to the last has to stop the
        // save and, with it, the opening.
        QTemporaryDir dir;
        auto t = test::make_window();
        QVERIFY(!open_audio_as(t, m_tone, dir.path(), u"song.wav"_s).isEmpty());
        open_lyrics_bytes(t, dir.filePath(u"in.lrc"_s), "[00:01.00]one\n");
        test::set_current_row(*t.window, 0);
        field(*t.window, "edit_line")->setText(u"[by:me]"_s);
        // Replaces the only row by a metadata tag, which makes the document modified and its save
        // doubtful at the same time.
        t.window->on_apply_edit();
        QVERIFY(write_all(dir.filePath(u"other.lrc"_s), "other\n"));
        t.dialogs->file_answers.enqueue(dir.filePath(u"other.lrc"_s));
        t.dialogs->save_changes_answers.enqueue(UserDialogs::SaveChoice::Save);
        // Answers the metadata question raised by the save. No file exists yet under the target
        // name, so there is no overwrite question to take this answer first.
        t.dialogs->yes_no_answers.enqueue(false);
        t.window->open_lyrics();
        CHECK_LINES(*t.window, QStringList{u"[by:me]"_s});
        QVERIFY(t.window->isWindowModified());
        QVERIFY(!QFileInfo::exists(dir.filePath(u"song.lrc"_s)));
    }

    void save_lrc_empty_document_writes_empty_file()
    {
        QTemporaryDir dir;
        auto t = test::make_window();
        QVERIFY(!open_audio_as(t, m_tone, dir.path(), u"song.wav"_s).isEmpty());
        // No rows and no metadata still make a successful save with an empty file, unlike the text
        // export, which refuses.
        t.window->save_lrc();
        QVERIFY(QFileInfo(dir.filePath(u"song.lrc"_s)).isFile());
        QCOMPARE(read_all(dir.filePath(u"song.lrc"_s)), QByteArray());
        QVERIFY(test::status_text(*t.window).startsWith(u"保存しました: "_s));

        // Metadata alone: the metadata lines only.
        field(*t.window, "offset")->setText(u"-5"_s);
        // The empty file written above now exists, so the second save asks before overwriting it.
        t.dialogs->yes_no_answers.enqueue(true);
        t.window->save_lrc();
        QCOMPARE(read_all(dir.filePath(u"song.lrc"_s)), QByteArray("[offset:-5]\n"));
    }

    void overwrite_question_data()
    {
        QTest::addColumn<bool>("txt");
        QTest::addColumn<bool>("yes");
        QTest::newRow("lrc, No") << false << false;
        QTest::newRow("lrc, Yes") << false << true;
        QTest::newRow("txt, No") << true << false;
        QTest::newRow("txt, Yes") << true << true;
    }
    void overwrite_question()
    {
        QFETCH(bool, txt);
        QFETCH(bool, yes);
        QTemporaryDir dir;
        auto t = test::make_window();
        QVERIFY(!open_audio_as(t, m_tone, dir.path(), u"a.b.wav"_s).isEmpty());
        open_lyrics_bytes(t, dir.filePath(u"in.lrc"_s), "[00:01.00]new\n");
        // The question must concern the file of the format being saved, so the old contents are
        // placed under that name.
        const QString name = txt ? u"a.b.txt"_s : u"a.b.lrc"_s;
        QVERIFY(write_all(dir.filePath(name), "old contents\n"));

        t.dialogs->yes_no_answers.enqueue(yes);
        txt ? t.window->save_txt() : t.window->save_lrc();

        QCOMPARE(t.dialogs->count(u"question"_s), 1);
        QCOMPARE(t.dialogs->asked.last().title, u"上書き確認"_s);
        // The question shows the file name without its folder.
        QCOMPARE(t.dialogs->asked.last().text, name + u" は既に存在します。\n上書きしてよろしいですか？"_s);
        if (yes) {
            QCOMPARE(read_all(dir.filePath(name)), txt ? QByteArray("new\n") : QByteArray("[00:01.00]new\n"));
            QVERIFY(test::status_text(*t.window).startsWith(u"保存しました: "_s));
        } else {
            QCOMPARE(read_all(dir.filePath(name)), QByteArray("old contents\n"));
            QCOMPARE(test::status_text(*t.window), u"保存をキャンセルしました"_s);
        }
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 3); // audio, input, target: no stray temporary file
    }

    void target_that_is_a_folder()
    {
        QTemporaryDir dir;
        auto t = test::make_window();
        QVERIFY(!open_audio_as(t, m_tone, dir.path(), u"song.wav"_s).isEmpty());
        open_lyrics_bytes(t, dir.filePath(u"in.txt"_s), "x\n");
        QVERIFY(QDir(dir.path()).mkpath(u"song.lrc"_s));
        // A file inside the folder shows whether a save emptied or replaced it.
        const QString inside = dir.filePath(u"song.lrc/keep.txt"_s);
        QVERIFY(write_all(inside, "keep"));

        // Something exists under the name: the question comes first.
        t.window->save_lrc(); // no answer queued: No
        QCOMPARE(t.dialogs->asked.last().text, u"song.lrc は既に存在します。\n上書きしてよろしいですか？"_s);
        QCOMPARE(test::status_text(*t.window), u"保存をキャンセルしました"_s);

        // This Yes passes the overwrite question. The save then fails and offers another place;
        // that second question finds an empty queue and counts as No.
        t.dialogs->yes_no_answers.enqueue(true);
        t.window->save_lrc();
        CHECK_SAVE_FAILED(*t.window, dir.filePath(u"song.lrc"_s));
        QVERIFY(QFileInfo(dir.filePath(u"song.lrc"_s)).isDir());
        QCOMPARE(read_all(inside), QByteArray("keep"));
        CHECK_LINES(*t.window, QStringList{u"x"_s});
    }

    void unwritable_target_keeps_old_file()
    {
        // A folder in which no file can be created: read-only for a normal
        // user. Root writes through every permission bit.
        if (::geteuid() == 0) {
            test::rerun_as_unprivileged_user();
            return;
        }
        QTemporaryDir dir;
        auto t = test::make_window();
        QVERIFY(!open_audio_as(t, m_tone, dir.path(), u"song.wav"_s).isEmpty());
        open_lyrics_bytes(t, dir.filePath(u"in.txt"_s), "new\n");
        // The dialog flow is needed here because the default target would lie beside the song, in
        // a folder that can be written.
        test::set_setting(*t.window, u"ask_save_path"_s, true);

        const QString locked = dir.filePath(u"locked"_s);
        QVERIFY(QDir(dir.path()).mkdir(u"locked"_s));
        QVERIFY(write_all(locked + u"/old.lrc"_s, "old\n"));
        // Read and execute rights let the test reach and read old.lrc, while nothing can be
        // created beside it. The permissions of old.lrc are not changed, so the expected failure
        // comes from the folder.
        QVERIFY(QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        const QString target = locked + u"/old.lrc"_s;
        const QByteArray before = read_all(target);
        t.dialogs->file_answers.enqueue(target);
        t.window->save_lrc();
        // Restored before the checks, because a failing check returns at once and the temporary
        // folder could not delete the contents of a locked one.
        QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

        CHECK_SAVE_FAILED(*t.window, target);
        QCOMPARE(read_all(target), before);
        // The one question: whether to save elsewhere (no answer queued: No).
        QCOMPARE(t.dialogs->count(u"question"_s), 1);
        QCOMPARE(t.dialogs->asked.last().title, u"保存できませんでした"_s);
        CHECK_LINES(*t.window, QStringList{u"new"_s});
    }

    // A save that fails says why in a message box and offers to save
    // elsewhere; closing after a failed save keeps the window open unless
    // the lyrics were saved elsewhere.
    void failed_save_offers_elsewhere_data()
    {
        QTest::addColumn<bool>("txt");
        QTest::addColumn<bool>("closing");
        QTest::addColumn<QList<bool>>("elsewhere_answers"); // the answer of each failure box, in order
        QTest::addColumn<QStringList>("targets");           // what the save dialog answers, in order
        QTest::addColumn<QString>("written");               // where the lyrics end up; empty for nowhere
        QTest::newRow("LRC, declined") << false << false << QList<bool>{false} << QStringList() << QString();
        QTest::newRow("LRC, saved elsewhere") << false << false << QList<bool>{true}
                                              << QStringList{u"elsewhere.lrc"_s} << u"elsewhere.lrc"_s;
        // "blocked" is a folder the test creates, so the second attempt fails as well and a second
        // failure box appears. Two boxes need two answers.
        QTest::newRow("LRC, elsewhere fails too, then declined")
            << false << false << QList<bool>{true, false} << QStringList{u"blocked"_s} << QString();
        // The Yes opens the save dialog, but no target is queued, so the dialog counts as
        // cancelled.
        QTest::newRow("LRC, the save dialog cancelled") << false << false << QList<bool>{true} << QStringList()
                                                        << QString();
        QTest::newRow("text, saved elsewhere") << true << false << QList<bool>{true}
                                               << QStringList{u"elsewhere.txt"_s} << u"elsewhere.txt"_s;
        QTest::newRow("closing, declined: the window stays")
            << false << true << QList<bool>{false} << QStringList() << QString();
        QTest::newRow("closing, saved elsewhere: the window closes")
            << false << true << QList<bool>{true} << QStringList{u"elsewhere.lrc"_s} << u"elsewhere.lrc"_s;
    }
    // The target beside the song is a folder, so the first write always fails. The rows differ in
    // the answers after that and in whether the save was started by the command or by closing the
    // window.
    void failed_save_offers_elsewhere()
    {
        QFETCH(bool, txt);
        QFETCH(bool, closing);
        QFETCH(QList<bool>, elsewhere_answers);
        QFETCH(QStringList, targets);
        QFETCH(QString, written);
        QTemporaryDir dir;
        auto t = test::make_window();
        // The window is shown because some rows close it and check the result of close().
        QVERIFY(test::show_exposed(*t.window));
        QVERIFY(!open_audio_as(t, m_tone, dir.path(), u"song.wav"_s).isEmpty());
        open_lyrics_bytes(t, dir.filePath(u"in.lrc"_s), "[00:01.00]new\n");
        test::set_current_row(*t.window, 0);
        // Puts an empty row in front of the only line, which makes the document modified and
        // explains the leading line break in the expected bytes.
        t.window->insert_line();
        QVERIFY(t.window->isWindowModified());
        // A folder where the save goes, and one where the save dialog's second answer points.
        const QString beside = dir.filePath(txt ? u"song.txt"_s : u"song.lrc"_s);
        QVERIFY(QDir().mkpath(beside));
        QVERIFY(QDir().mkpath(dir.filePath(u"blocked"_s)));
        // Forgets the dialogs of the preparation, so the counts below cover this save alone.
        t.dialogs->asked.clear();
        t.dialogs->yes_no_answers.enqueue(true); // overwrite what is there
        // The overwrite question and the failure boxes draw on the same queue, so their answers
        // must stand in the order they appear. For the row with two failures the queue is Yes,
        // Yes, No: overwrite, save elsewhere, give up.
        t.dialogs->yes_no_answers.append(elsewhere_answers);
        for (const QString &name : targets)
            t.dialogs->file_answers.enqueue(dir.filePath(name));

        bool closed = false;
        if (closing) {
            t.dialogs->save_changes_answers.enqueue(UserDialogs::SaveChoice::Save);
            closed = t.window->close();
        } else {
            txt ? t.window->save_txt() : t.window->save_lrc();
        }

        QList<test::AskedDialog> boxes;
        for (const test::AskedDialog &asked : std::as_const(t.dialogs->asked)) {
            // The overwrite question is also recorded as a question; the title separates it from
            // the failure boxes.
            if (asked.title == u"保存できませんでした"_s)
                boxes.append(asked);
        }
        QCOMPARE(boxes.size(), elsewhere_answers.size());
        const QString failed_at = QDir::toNativeSeparators(beside);
        QVERIFY2(boxes.first().text.startsWith(u"保存できませんでした: "_s + failed_at + u" ("_s), qPrintable(boxes.first().text));
        for (const test::AskedDialog &box : std::as_const(boxes)) {
            QCOMPARE(box.kind, u"question"_s);
            QVERIFY2(box.text.endsWith(u")\n\n別の場所に保存しますか？"_s), qPrintable(box.text));
            // Yes is the default here, unlike in the metadata question: accepting leads to another
            // chance to keep the lyrics.
            QVERIFY(box.yes_by_default);
        }
        // Each Yes opens the save dialog, starting at the name beside the song.
        QCOMPARE(t.dialogs->count(u"save"_s), int(elsewhere_answers.count(true)));
        if (t.dialogs->count(u"save"_s) > 0) {
            // Takes the first save dialog, the one that follows the failure beside the song.
            const auto dialog = std::find_if(t.dialogs->asked.cbegin(), t.dialogs->asked.cend(),
                                             [](const test::AskedDialog &d) { return d.kind == u"save"_s; });
            QCOMPARE(dialog->title, txt ? u"テキストファイルを保存"_s : u"LRCファイルを保存"_s);
            QCOMPARE(dialog->text, beside);
        }
        QVERIFY(QFileInfo(beside).isDir());
        if (written.isEmpty()) {
            // A declined failure box and a cancelled save dialog can leave different last
            // messages, so either is accepted. What counts is that no success is reported.
            QVERIFY2(test::status_text(*t.window).startsWith(u"保存できませんでした: "_s)
                         || test::status_text(*t.window) == u"保存をキャンセルしました"_s,
                     qPrintable(test::status_text(*t.window)));
            QVERIFY(t.window->isWindowModified());
            QVERIFY(!closed);
            return;
        }
        QCOMPARE(read_all(dir.filePath(written)), txt ? QByteArray("\nnew\n") : QByteArray("\n[00:01.00]new\n"));
        QVERIFY(test::status_text(*t.window).startsWith(u"保存しました: "_s));
        // The text is no LRC: the lyrics still wait to be saved.
        QCOMPARE(t.window->isWindowModified(), txt);
        // close() must succeed in exactly the row where the window was closing and the lyrics
        // reached an LRC file.
        QCOMPARE(closed, closing);
    }

    // ---- save_lrc / save_txt: the dialog flow --------------------------

    void dialog_flow_initial_path_data()
    {
        // The three states decide where the dialog starts: in the remembered folder if it exists,
        // otherwise beside the song.
        QTest::addColumn<bool>("txt");
        QTest::addColumn<QString>("remembered"); // "exists", "gone" or "empty"
        for (bool txt : {false, true}) {
            const char *w = txt ? "txt" : "lrc";
            QTest::addRow("%s, remembered folder exists", w) << txt << u"exists"_s;
            QTest::addRow("%s, remembered folder gone", w) << txt << u"gone"_s;
            QTest::addRow("%s, nothing remembered", w) << txt << u"empty"_s;
        }
    }
    void dialog_flow_initial_path()
    {
        QFETCH(bool, txt);
        QFETCH(QString, remembered);
        QTemporaryDir dir;
        QTemporaryDir saved;
        auto t = test::make_window();
        QVERIFY(!open_audio_as(t, m_tone, dir.path(), u"a.b.wav"_s).isEmpty());
        open_lyrics_bytes(t, dir.filePath(u"in.txt"_s), "[00:01.00]x\n");
        test::set_setting(*t.window, u"ask_save_path"_s, true);
        // Each format remembers its own folder, so the test sets and reads the key that belongs to
        // the command it calls.
        const QString key = txt ? u"last_save_txt_dir"_s : u"last_save_lrc_dir"_s;
        if (remembered == u"exists"_s)
            test::set_setting(*t.window, key, saved.path());
        else if (remembered == u"gone"_s)
            test::set_setting(*t.window, key, saved.filePath(u"gone"_s));

        // The chosen file exists already: the program asks nothing of its own.
        QVERIFY(QDir(saved.path()).mkdir(u"out"_s));
        const QString chosen = saved.filePath(u"out/chosen.name"_s); // no suffix is added
        QVERIFY(write_all(chosen, "old"));
        // The dialog is taken to have settled the overwriting already, so the program must replace
        // this file without a question of its own.
        t.dialogs->file_answers.enqueue(chosen);
        txt ? t.window->save_txt() : t.window->save_lrc();

        const QString default_name = txt ? u"a.b.txt"_s : u"a.b.lrc"_s;
        const QString default_target =
            QDir(QFileInfo(*t.window->song_session().path()).absolutePath()).filePath(default_name);
        QCOMPARE(t.dialogs->asked.last().kind, u"save"_s);
        QCOMPARE(t.dialogs->asked.last().title, txt ? u"テキストファイルを保存"_s : u"LRCファイルを保存"_s);
        QCOMPARE(t.dialogs->asked.last().filter,
                 txt ? u"Text Files (*.txt);;All files (*.*)"_s : u"Lyrics (*.lrc);;All files (*.*)"_s);
        const QString initial = t.dialogs->asked.last().text;
        // A remembered folder supplies only the folder; the proposed file name still comes from
        // the song, here a.b.lrc or a.b.txt.
        if (remembered == u"exists"_s)
            QCOMPARE(initial, QDir(saved.path()).filePath(default_name));
        else
            QCOMPARE(initial, default_target);
        QCOMPARE(t.dialogs->count(u"question"_s), 0);

        QCOMPARE(read_all(chosen), txt ? QByteArray("x\n") : QByteArray("[00:01.00]x\n"));
        QCOMPARE(test::status_text(*t.window), u"保存しました: "_s + QDir::toNativeSeparators(chosen));
        // The folder of the chosen file replaces the remembered one, for all three starting
        // states.
        QCOMPARE(store().value(key).toString(), saved.filePath(u"out"_s));
        // The chosen path is used instead of the default one, not in addition to it.
        QVERIFY(!QFileInfo::exists(default_target));
    }

    void dialog_flow_cancel()
    {
        QTemporaryDir dir;
        auto t = test::make_window();
        QVERIFY(!open_audio_as(t, m_tone, dir.path(), u"song.wav"_s).isEmpty());
        open_lyrics_bytes(t, dir.filePath(u"in.txt"_s), "x\n");
        test::set_setting(*t.window, u"ask_save_path"_s, true);
        // One key is set and the other left absent, so the test sees both that a cancelled dialog
        // does not change a stored folder and that it does not create a new entry.
        test::set_setting(*t.window, u"last_save_lrc_dir"_s, dir.path());
        t.window->save_lrc();
        QCOMPARE(test::status_text(*t.window), u"保存をキャンセルしました"_s);
        // Without clearing, the message of the first cancel could pass for that of the second.
        t.window->statusBar()->clearMessage();
        t.window->save_txt();
        QCOMPARE(test::status_text(*t.window), u"保存をキャンセルしました"_s);
        QVERIFY(!QFileInfo::exists(dir.filePath(u"song.lrc"_s)));
        QVERIFY(!QFileInfo::exists(dir.filePath(u"song.txt"_s)));
        QCOMPARE(store().value(u"last_save_lrc_dir"_s).toString(), dir.path());
        QVERIFY(!store().contains(u"last_save_txt_dir"_s));
    }

    void dialog_flow_missing_folder()
    {
        QTemporaryDir dir;
        auto t = test::make_window();
        QVERIFY(!open_audio_as(t, m_tone, dir.path(), u"song.wav"_s).isEmpty());
        open_lyrics_bytes(t, dir.filePath(u"in.txt"_s), "x\n");
        test::set_setting(*t.window, u"ask_save_path"_s, true);
        // The parent folder does not exist. The save must fail rather than create it, which the
        // check after the message confirms.
        const QString target = dir.filePath(u"missing/out.lrc"_s);
        t.dialogs->file_answers.enqueue(target);
        t.window->save_lrc();
        CHECK_SAVE_FAILED(*t.window, target);
        QVERIFY(!QFileInfo::exists(dir.filePath(u"missing"_s)));
        // The folder was stored before the write and stays stored.
        QCOMPARE(store().value(u"last_save_lrc_dir"_s).toString(), dir.filePath(u"missing"_s));
        CHECK_LINES(*t.window, QStringList{u"x"_s});
    }

    // ---- copy_to_clipboard ---------------------------------------------

    void copy_to_clipboard_text()
    {
        QTemporaryDir dir;
        auto t = test::make_window(); // no audio needed
        // The second line break ends an empty row, so the document has two rows and the copy must
        // end with two breaks.
        open_lyrics_bytes(t, dir.filePath(u"in.lrc"_s), "[00:01.00]x\n\n");
        set_fields(*t.window, {u"A"_s, QString(), u"B"_s, QString(), QString()});
        // A known text makes sure the later comparison sees what this copy put there, not the
        // remains of an earlier test.
        QGuiApplication::clipboard()->setText(u"sentinel"_s);

        t.window->copy_to_clipboard();
        // Nothing is stored for the line break yet, so this also fixes the default as a plain line
        // feed. Empty fields are left out, as in the LRC file.
        QCOMPARE(QGuiApplication::clipboard()->text(), u"[ti:A]\n[al:B]\n[00:01.00]x\n\n"_s);
        QCOMPARE(test::status_text(*t.window), u"歌詞データをクリップボードにコピーしました"_s);

        test::set_setting(*t.window, u"newline"_s, u"crlf"_s);
        t.window->copy_to_clipboard();
        QCOMPARE(QGuiApplication::clipboard()->text(), u"[ti:A]\r\n[al:B]\r\n[00:01.00]x\r\n\r\n"_s);
        CHECK_LINES(*t.window, (QStringList{u"[00:01.00]x"_s, QString()}));
    }

    // The option for players that know line tags only: the LRC save and the
    // copy write each line without its word tags; the document keeps them.
    void lrc_without_word_tags_option_data()
    {
        QTest::addColumn<QVariant>("stored"); // invalid: nothing stored
        QTest::addColumn<QString>("written");
        // Holds the cases that must be told apart: word tags behind a line tag, angle brackets
        // that are not word tags (<b>, and a time with a space in front), and a line with word
        // tags but no line tag.
        const QString as_read = u"[00:12.00]<00:12.00>夜明けの <00:12.84>歌が<00:14.90>\n"
                                u"[00:15.00]<b>plain</b> < 00:16.00>\n<00:17.00>only word tags<00:18.00>\n"_s;
        // In the last line the first word tag turns into the line tag, so <00:17.00> becomes
        // [00:17.00] and the line keeps its time. Brackets that are no word tags stay as they are.
        const QString line_level = u"[00:12.00]夜明けの 歌が\n[00:15.00]<b>plain</b> < 00:16.00>\n[00:17.00]only word tags\n"_s;
        QTest::newRow("off by default: kept as read") << QVariant() << as_read;
        QTest::newRow("off: kept as read") << QVariant(false) << as_read;
        QTest::newRow("on: line tags only") << QVariant(true) << line_level;
        // A stored value that is not a yes or no counts as off, so the word tags are not dropped
        // because of it.
        QTest::newRow("unreadable store: off") << QVariant(u"maybe"_s) << as_read;
    }
    void lrc_without_word_tags_option()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, written);
        QTemporaryDir dir;
        auto t = test::make_window();
        QVERIFY(!open_audio_as(t, m_tone, dir.path(), u"song.wav"_s).isEmpty());
        const QString lines = u"[00:12.00]<00:12.00>夜明けの <00:12.84>歌が<00:14.90>\n"
                              u"[00:15.00]<b>plain</b> < 00:16.00>\n<00:17.00>only word tags<00:18.00>\n"_s;
        open_lyrics_bytes(t, dir.filePath(u"in.lrc"_s), lines.toUtf8());
        // An invalid variant means that nothing is stored, which tests the built-in default rather
        // than a stored false.
        if (stored.isValid())
            test::set_setting(*t.window, u"lrc_without_word_tags"_s, stored);
        QGuiApplication::clipboard()->setText(u"sentinel"_s);

        t.window->save_lrc();
        QCOMPARE(read_all(dir.filePath(u"song.lrc"_s)), written.toUtf8());
        // Copying must give the same text as the saved file in all four rows.
        t.window->copy_to_clipboard();
        QCOMPARE(QGuiApplication::clipboard()->text(), written);
        // The final line break would give an empty last piece, which is skipped because it is not
        // a row. The document has to match the input even in the row where the output lost its
        // word tags.
        CHECK_LINES(*t.window, lines.split(u'\n', Qt::SkipEmptyParts));
    }

    void copy_to_clipboard_refuses_without_lines()
    {
        auto t = test::make_window();
        // Metadata in all five fields does not make up for missing rows, although save_lrc()
        // accepts a document of metadata alone.
        set_fields(*t.window, {u"A"_s, u"B"_s, u"C"_s, u"D"_s, u"E"_s});
        QGuiApplication::clipboard()->setText(u"sentinel"_s);
        t.window->copy_to_clipboard();
        QCOMPARE(test::status_text(*t.window), u"コピーする歌詞がありません"_s);
        // A refused copy must leave what the user had on the clipboard.
        QCOMPARE(QGuiApplication::clipboard()->text(), u"sentinel"_s);
    }
};

// Supplies main() with an application object and runs the private slots as tests. The .moc include
// below is needed because the Q_OBJECT class is declared in a source file rather than a header.
QTEST_MAIN(TestLyricsCommands)
#include "test_lyrics_commands.moc"

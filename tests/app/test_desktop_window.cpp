// The window as a desktop program: files dropped on it (and refused), the
// matching song or lyrics beside an opened file, the unsaved-changes question
// before a drop replaces the lyrics, a window that fits a laptop screen, and
// its size and place remembered across runs.

#include "app/main_window.h"
#include "app/open_arguments.h"
#include "app/settings_store.h"
#include "lyrics/lyrics_file.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/shown_widget.h"
#include "tests/support/test_support.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace tavrinel;
using Choice = tavrinel::UserDialogs::SaveChoice;

namespace {

// The offscreen screen of this test, the size of a small laptop's.
constexpr QSize laptop_screen(1366, 768);

} // namespace

// Each test builds its own window with scripted dialogs: answers are queued before an action, and
// the questions it asked are read afterwards. The files in m_dir are shared by the tests, so a
// test that deletes or rewrites songs works on copies.
class TestDesktopWindow : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    // Only builds the path; the file need not exist, which the "gone.lrc" row relies on.
    [[nodiscard]] QString file(const QString &name) const { return m_dir.filePath(name); }

    // A shown window holding the lyrics "before"; modified when asked.
    [[nodiscard]] static bool prepare(test::WindowUnderTest &t, const QString &lyrics, bool modified)
    {
        if (!test::show_exposed(*t.window))
            return false;
        // The path is queued first because open_lyrics asks the scripted file dialog for it at
        // once. An empty string leaves the window without lyrics.
        if (!lyrics.isEmpty()) {
            t.dialogs->file_answers.enqueue(lyrics);
            t.window->open_lyrics();
        }
        // Inserting before row 0 puts an empty line at the top, a real edit that sets the modified
        // mark.
        if (modified) {
            test::set_current_row(*t.window, 0);
            t.window->insert_line();
        }
        // Forgets the dialogs of the preparation, so that later counts cover only what the test
        // itself does.
        t.dialogs->asked.clear();
        return t.window->isWindowModified() == modified;
    }

    // Drags the URLs over the window and drops them; whether the drag was accepted.
    static bool drag_and_drop(MainWindow &window, const QList<QUrl> &urls)
    {
        QMimeData data;
        data.setUrls(urls);
        const QPoint middle = window.rect().center();
        // Qt's drag events keep a pointer to the mime data, so data has to outlive both events;
        // here all of them live on this stack frame.
        QDragEnterEvent enter(middle, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&window, &enter);
        // Read before the drop is sent, so the result is the answer to the drag alone. The drop
        // follows even after a refusal, and the tests can check that it changes nothing either.
        const bool accepted = enter.isAccepted();
        QDropEvent drop(QPointF(middle), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&window, &drop);
        return accepted;
    }

    [[nodiscard]] QList<QUrl> urls(const QStringList &names) const
    {
        QList<QUrl> result;
        // A name with "://" is taken as a finished URL, any other as a file of the fixture:
        // "song.wav" becomes a file URL inside m_dir, while an ftp address stays as it is.
        for (const QString &name : names)
            result.append(name.contains(u"://"_s) ? QUrl(name) : QUrl::fromLocalFile(file(name)));
        return result;
    }

    // An empty string stands for no open song, so tests can compare file names without unpacking
    // the optional.
    static QString loaded_song(MainWindow &window)
    {
        const std::optional<QString> path = window.song_session().path();
        return path ? QFileInfo(*path).fileName() : QString();
    }

private slots:
    void initTestCase()
    {
        // Has to come before anything touches the store: init() clears it ahead of every test, and
        // that must hit the private settings, not those of the person running the tests.
        test::use_private_settings();
        QVERIFY(m_dir.isValid());
        // Shows that the screen set up in main() took effect; the layout and placement tests would
        // mean little on a screen of another size.
        QCOMPARE(QGuiApplication::primaryScreen()->geometry().size(), laptop_screen);
        test::make_tone(file(u"song.wav"_s), 2.0);
        // No lyrics share a name with song.wav or other.WAV, so opening them leaves the list
        // alone. tune.wav is the one with lyrics beside it.
        QVERIFY(QFile::copy(file(u"song.wav"_s), file(u"other.WAV"_s)));
        QVERIFY(QFile::copy(file(u"song.wav"_s), file(u"tune.wav"_s)));
        QVERIFY(test::write_all(file(u"before.txt"_s), "before one\nbefore two\n"));
        QVERIFY(test::write_all(file(u"words.lrc"_s), "[ti:Words]\n[00:01.00]one\n[00:02.00]two\n"));
        QVERIFY(test::write_all(file(u"tune.lrc"_s), "[00:00.50]tune line\n"));
        // A decoy: with tune.lrc and tune.txt both beside tune.wav, the .lrc has to win.
        QVERIFY(test::write_all(file(u"tune.txt"_s), "not this one\n"));
        QVERIFY(QDir(m_dir.path()).mkdir(u"folder"_s));
    }
    // Runs before each test and each data row. Without it the place, font size or colour stored by
    // one window would shape the next.
    void init() { test::store().clear(); }

    void drops_data()
    {
        QTest::addColumn<QStringList>("dropped"); // files of the fixture, or URLs
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("song");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("status"); // a part of the status message
        const QStringList before{u"before one"_s, u"before two"_s};
        // The [ti:Words] tag of words.lrc is not among the lines: the list shows only the timed
        // text.
        const QStringList words{u"[00:01.00]one"_s, u"[00:02.00]two"_s};
        QTest::newRow("a song") << QStringList{u"song.wav"_s} << true << u"song.wav"_s << before << u"song.wav"_s;
        QTest::newRow("a song, extension in capitals") << QStringList{u"other.WAV"_s} << true << u"other.WAV"_s
                                                       << before << u"other.WAV"_s;
        QTest::newRow("lyrics") << QStringList{u"words.lrc"_s} << true << QString() << words << u"words.lrc"_s;
        QTest::newRow("song and lyrics") << QStringList{u"words.lrc"_s, u"song.wav"_s} << true << u"song.wav"_s
                                         << words << u"words.lrc"_s;
        // The refused rows all keep the lyrics loaded before and open no song, but still expect a
        // message that says why.
        QTest::newRow("a folder") << QStringList{u"folder"_s} << false << QString() << before << u"フォルダ"_s;
        QTest::newRow("a missing file") << QStringList{u"gone.lrc"_s} << false << QString() << before
                                        << u"gone.lrc"_s;
        // Several songs go into the queue, and the first opens; lyrics of no song stay.
        QTest::newRow("two songs") << QStringList{u"song.wav"_s, u"tune.wav"_s} << true << u"song.wav"_s << before
                                   << u"曲キュー"_s;
        // Unlike two songs alone, this drop is refused as a whole: not even the first song or the
        // lyrics open.
        QTest::newRow("two songs and lyrics") << QStringList{u"song.wav"_s, u"tune.wav"_s, u"words.lrc"_s} << false
                                              << QString() << before << u"曲は一度に一つだけ"_s;
        QTest::newRow("a web address") << QStringList{u"https://example.com/song.mp3"_s} << false << QString()
                                       << before << u"ローカルのファイルではありません"_s;
        // One address that is not a local file spoils the drop, although words.lrc by itself would
        // be accepted.
        QTest::newRow("lyrics with a web address") << QStringList{u"words.lrc"_s, u"ftp://example.com/a.wav"_s}
                                                   << false << QString() << before << u"ローカル"_s;
    }
    void drops()
    {
        QFETCH(QStringList, dropped);
        QFETCH(bool, accepted);
        QFETCH(QString, song);
        QFETCH(QStringList, lines);
        QFETCH(QString, status);
        auto t = test::make_window();
        // Starts unmodified, so a question about unsaved changes would be a mistake in every row;
        // the last check counts on that.
        QVERIFY(prepare(t, file(u"before.txt"_s), false));

        QCOMPARE(drag_and_drop(*t.window, urls(dropped)), accepted);
        QCOMPARE(loaded_song(*t.window), song);
        CHECK_LINES(*t.window, lines);
        QVERIFY2(test::status_text(*t.window).contains(status), qPrintable(test::status_text(*t.window)));
        QVERIFY(!t.window->isWindowModified());
        QCOMPARE(t.dialogs->asked.size(), 0);
    }

    void drop_settles_unsaved_changes_data()
    {
        QTest::addColumn<QStringList>("dropped");
        QTest::addColumn<QList<Choice>>("answers");
        QTest::addColumn<int>("questions");
        QTest::addColumn<bool>("replaced");
        QTest::addColumn<QString>("song");
        // The question is settled before anything opens: after Cancel the song dropped along with
        // the lyrics stays closed too. The drag itself is still accepted in every row of this
        // test.
        QTest::newRow("cancel keeps the lyrics and opens no song")
            << QStringList{u"words.lrc"_s, u"song.wav"_s} << QList<Choice>{Choice::Cancel} << 1 << false << QString();
        QTest::newRow("discard opens both") << QStringList{u"words.lrc"_s, u"song.wav"_s}
                                            << QList<Choice>{Choice::Discard} << 1 << true << u"song.wav"_s;
        QTest::newRow("a song alone replaces no lyrics: no question")
            << QStringList{u"song.wav"_s} << QList<Choice>{} << 0 << false << u"song.wav"_s;
    }
    void drop_settles_unsaved_changes()
    {
        QFETCH(QStringList, dropped);
        QFETCH(QList<Choice>, answers);
        QFETCH(int, questions);
        QFETCH(bool, replaced);
        QFETCH(QString, song);
        auto t = test::make_window();
        QVERIFY(prepare(t, file(u"before.txt"_s), true));
        // Taken after the edit, so it holds the empty first line; the rows that keep the lyrics
        // must show exactly this list.
        const QStringList modified_lines = t.window->lyric_lines();
        t.dialogs->save_changes_answers.append(answers);

        QVERIFY(drag_and_drop(*t.window, urls(dropped)));
        QCOMPARE(t.dialogs->count(u"save-changes"_s), questions);
        QCOMPARE(loaded_song(*t.window), song);
        if (replaced) {
            // The parentheses keep the commas inside the braces from being read as further macro
            // arguments.
            CHECK_LINES(*t.window, (QStringList{u"[00:01.00]one"_s, u"[00:02.00]two"_s}));
            QVERIFY(!t.window->isWindowModified());
        } else {
            CHECK_LINES(*t.window, modified_lines);
            QVERIFY(t.window->isWindowModified());
        }
    }

    // A screen reader hears what the whole-song view shows, not the hint that
    // stays under the song's picture.
    void overview_speaks_what_it_shows()
    {
        // Too near the black background to be recoloured: a redraw decodes the song again.
        test::store().setValue(u"wave_color"_s, u"#202020"_s);
        auto t = test::make_window();
        auto *view = test::child<QWidget>(*t.window, "wave_label");
        // What a screen reader asks the view for.
        const auto heard = [view] {
            // Asks afresh on each call, so each comparison sees the name and description of that
            // moment. Without an interface the list is empty and the comparison fails instead of
            // crashing.
            QAccessibleInterface *spoken = QAccessible::queryAccessibleInterface(view);
            return spoken ? QStringList{spoken->text(QAccessible::Name), spoken->text(QAccessible::Description)}
                          : QStringList();
        };
        const QStringList no_song{u"曲全体の波形: 曲がまだありません"_s,
                                  u"「音楽ファイルを開く」か、曲のファイルをここにドロップしてください。"_s};
        QCOMPARE(heard(), no_song);

        const QString song = file(u"spoken.wav"_s);
        // A copy of its own, because the test deletes the song later and other tests still need
        // song.wav.
        QVERIFY(QFile::copy(file(u"song.wav"_s), song));
        t.dialogs->file_answers.enqueue(song);
        t.window->open_audio();
        // Checked straight after opening, before the event loop runs again, while the picture is
        // still being drawn.
        QCOMPARE(heard(), (QStringList{u"曲全体の波形: spoken.wav を描画中"_s, u"波形を描画中..."_s}));
        QTRY_VERIFY_WITH_TIMEOUT(t.window->song_session().picture().has_value(), 60000);
        QCOMPARE(heard(), (QStringList{u"曲全体の波形: spoken.wav"_s, u"クリックした位置へ再生位置を移します"_s}));

        // The song's file is gone when a new colour asks for a new picture.
        QVERIFY(QFile::remove(song));
        // Runs in place of the person once the settings dialog is open. The colour is queued
        // before the click because the click asks for it at once; accepting the dialog then
        // applies the new colour.
        t.dialogs->modal_handler = [script = t.dialogs](QDialog &d) {
            script->colour_answers.enqueue(QColor(0xff, 0x88, 0x00));
            test::child<QPushButton>(d, "btn_wave")->click();
            d.accept();
            return d.result();
        };
        t.window->open_settings();
        // The failure arrives later, from the decoding that the new colour started, so the test
        // waits for the name to change. The old file name stays in it: the song is still the open
        // one.
        QTRY_COMPARE_WITH_TIMEOUT(heard().value(0), u"曲全体の波形: spoken.wav を描画できません"_s, 20000);
        QVERIFY2(heard().value(1).startsWith(u"描画エラー: "_s), qPrintable(heard().value(1)));
        QCOMPARE(heard().value(1), test::status_text(*t.window)); // what the status bar said

        // A file that is no song at all leaves the open song, and the view
        // says what it said before.
        const QStringList before = heard();
        // The extension is that of a song, so the file gets as far as being read and fails on its
        // content.
        QVERIFY(test::write_all(file(u"noise.wav"_s), "no song in here"));
        t.dialogs->file_answers.enqueue(file(u"noise.wav"_s));
        t.window->open_audio();
        QTRY_COMPARE_WITH_TIMEOUT(test::status_text(*t.window),
                                  u"音声ファイルを読めません: noise.wav（音声として読み取れない形式です）。spoken.wav を開いたままにします"_s,
                                  20000);
        // Both name and description must match, so the earlier drawing error is still spoken
        // although the status bar now reports the other file.
        QCOMPARE(heard(), before);
    }

    void opens_matching_file_data()
    {
        QTest::addColumn<QString>("opened");  // through the open dialog of its kind
        QTest::addColumn<QString>("lyrics_first"); // lyrics loaded before, or empty
        QTest::addColumn<QString>("song");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("status");
        QTest::newRow("song brings its lrc") << u"tune.wav"_s << QString() << u"tune.wav"_s
                                             << QStringList{u"[00:00.50]tune line"_s} << u"tune.lrc"_s;
        // The lyrics loaded beforehand belong to no song, so tune.lrc does not replace them, and
        // the empty status means that no word about a matching file may appear.
        QTest::newRow("song keeps lyrics already loaded")
            << u"tune.wav"_s << u"before.txt"_s << u"tune.wav"_s
            << QStringList{u"before one"_s, u"before two"_s} << QString();
        QTest::newRow("song without lyrics beside") << u"song.wav"_s << QString() << u"song.wav"_s << QStringList{}
                                                    << QString();
        QTest::newRow("lyrics bring their song") << u"tune.lrc"_s << QString() << u"tune.wav"_s
                                                 << QStringList{u"[00:00.50]tune line"_s} << u"tune.wav"_s;
        QTest::newRow("lyrics without a song beside")
            << u"words.lrc"_s << QString() << QString() << QStringList{u"[00:01.00]one"_s, u"[00:02.00]two"_s}
            << QString();
    }
    void opens_matching_file()
    {
        QFETCH(QString, opened);
        QFETCH(QString, lyrics_first);
        QFETCH(QString, song);
        QFETCH(QStringList, lines);
        QFETCH(QString, status);
        auto t = test::make_window();
        QVERIFY(prepare(t, lyrics_first.isEmpty() ? QString() : file(lyrics_first), false));
        // Removes the message left by loading lyrics_first, so the text read below comes from the
        // open under test.
        t.window->statusBar()->clearMessage();

        t.dialogs->file_answers.enqueue(file(opened));
        if (has_audio_extension(opened))
            t.window->open_audio();
        else
            t.window->open_lyrics();
        QCOMPARE(loaded_song(*t.window), song);
        CHECK_LINES(*t.window, lines);
        QVERIFY(!t.window->isWindowModified());
        const QString shown = test::status_text(*t.window);
        // With an empty status any message will do as long as it does not speak of a file of the
        // same name; otherwise both that phrase and the expected file name must be in it.
        QVERIFY2(status.isEmpty() ? !shown.contains(u"同じ名前"_s) : shown.contains(u"同じ名前"_s) && shown.contains(status),
                 qPrintable(shown));
    }

    // A folder of songs of its own: a.wav with a.lrc, b.wav with b.lrc,
    // t.wav with t.txt, tagged.flac with lyrics in its tags, c.wav with none.
    [[nodiscard]] static bool make_songs(const QTemporaryDir &songs, const QString &tone)
    {
        const auto at = [&](const QString &name) { return songs.filePath(name); };
        // Writes the lyrics into the file's own tags, with no text file beside it, so the tag line
        // can only have come from the song.
        test::run_ffmpeg({u"-f"_s, u"lavfi"_s, u"-i"_s, u"sine=frequency=440:duration=2"_s, u"-metadata"_s,
                          u"LYRICS=[00:00.70]tag line"_s, at(u"tagged.flac"_s)});
        for (const QString &name : {u"a.wav"_s, u"b.wav"_s, u"t.wav"_s, u"c.wav"_s}) {
            // QFile::copy refuses to overwrite, so this expects a fresh folder; a second call on
            // the same one returns false.
            if (!QFile::copy(tone, at(name)))
                return false;
        }
        // other.lrc shares its name with no song and so never loads by itself.
        return test::write_all(at(u"a.lrc"_s), "[00:01.00]a line\n[00:01.50]a second\n")
            && test::write_all(at(u"b.lrc"_s), "[00:00.20]b line\n")
            && test::write_all(at(u"t.txt"_s), "t text\n")
            && test::write_all(at(u"other.lrc"_s), "[00:00.90]other line\n");
    }

    // A song opens while the list holds lyrics: another song's lyrics give
    // way to the new song's own (its .lrc, .txt, tags), after the question
    // about their unsaved changes; with none beside it, the person says
    // whether they stay. The list never shows one song's lyrics under
    // another song's name without the person's word.
    void next_song_brings_its_own_lyrics_data()
    {
        // How the lyrics came: "beside a.wav", "opened with a.wav", "pasted" (before
        // any song), "pasted, then c.wav", "saved with c.wav", "cleared".
        QTest::addColumn<QString>("first");
        QTest::addColumn<bool>("changed");    // a line inserted after that
        QTest::addColumn<QString>("next");
        QTest::addColumn<QList<Choice>>("save_answers");
        QTest::addColumn<QList<bool>>("keep_answers");
        QTest::addColumn<QStringList>("asked");   // the kinds of the questions, in order
        QTest::addColumn<QString>("song");        // the song open afterwards
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("status");
        const QStringList a{u"[00:01.00]a line"_s, u"[00:01.50]a second"_s};
        // The edit inserts an empty line before row 0, so the changed list is an empty string
        // followed by the two lines of a.lrc.
        const QStringList a_changed = QStringList{QString()} + a;
        const QStringList b{u"[00:00.20]b line"_s};
        const QStringList none;
        const QStringList no_questions;
        const QList<Choice> no_choice;
        const QList<bool> no_answer;
        QTest::newRow("the next song's lrc replaces the lyrics")
            << u"beside a.wav"_s << false << u"b.wav"_s << no_choice << no_answer << no_questions << u"b.wav"_s << b
            << u"同じ名前の歌詞ファイル b.lrc も開きました"_s;
        QTest::newRow("the next song's text file replaces the lyrics")
            << u"beside a.wav"_s << false << u"t.wav"_s << no_choice << no_answer << no_questions << u"t.wav"_s
            << QStringList{u"t text"_s} << u"同じ名前の歌詞ファイル t.txt も開きました"_s;
        QTest::newRow("the next song's tags replace the lyrics")
            << u"beside a.wav"_s << false << u"tagged.flac"_s << no_choice << no_answer << no_questions
            << u"tagged.flac"_s << QStringList{u"[00:00.70]tag line"_s} << u"曲のタグから歌詞を読み込みました: tagged.flac"_s;
        QTest::newRow("lyrics opened while a song was open give way too")
            << u"opened with a.wav"_s << false << u"b.wav"_s << no_choice << no_answer << no_questions << u"b.wav"_s
            << b << u"同じ名前の歌詞ファイル b.lrc も開きました"_s;
        QTest::newRow("changed lyrics: the question first, then discarded")
            << u"beside a.wav"_s << true << u"b.wav"_s << QList<Choice>{Choice::Discard} << no_answer
            << QStringList{u"save-changes"_s} << u"b.wav"_s << b << u"同じ名前の歌詞ファイル b.lrc も開きました"_s;
        QTest::newRow("changed lyrics: cancel opens no song")
            << u"beside a.wav"_s << true << u"b.wav"_s << QList<Choice>{Choice::Cancel} << no_answer
            << QStringList{u"save-changes"_s} << u"a.wav"_s << a_changed << QString();
        // The yes answer here is not about keeping the lyrics, since b.lrc stands beside the next
        // song; it answers a question raised while saving. That is why the check on the question's
        // wording further down leaves this row out.
        QTest::newRow("changed lyrics: saved beside their own song first")
            << u"beside a.wav"_s << true << u"b.wav"_s << QList<Choice>{Choice::Save} << QList<bool>{true}
            << QStringList{u"save-changes"_s, u"question"_s} << u"b.wav"_s << b << u"同じ名前の歌詞ファイル b.lrc も開きました"_s;
        QTest::newRow("none beside the song: kept when the person says so")
            << u"beside a.wav"_s << false << u"c.wav"_s << no_choice << QList<bool>{true}
            << QStringList{u"question"_s} << u"c.wav"_s << a << u"前の曲の歌詞を c.wav の歌詞として残しました"_s;
        QTest::newRow("none beside the song: the list empties when declined")
            << u"beside a.wav"_s << false << u"c.wav"_s << no_choice << QList<bool>{false}
            << QStringList{u"question"_s} << u"c.wav"_s << none << u"前の曲の歌詞を閉じました。c.wav の歌詞はまだありません"_s;
        // Discard gives up the unsaved state, not the lines: after the yes to the second question
        // the list still shows the inserted empty line, not a.lrc as it is on disk.
        QTest::newRow("changed, none beside: both questions, in order")
            << u"beside a.wav"_s << true << u"c.wav"_s << QList<Choice>{Choice::Discard} << QList<bool>{true}
            << QStringList{u"save-changes"_s, u"question"_s} << u"c.wav"_s << a_changed
            << u"前の曲の歌詞を c.wav の歌詞として残しました"_s;
        QTest::newRow("the same song again keeps its changed lyrics")
            << u"beside a.wav"_s << true << u"a.wav"_s << no_choice << no_answer << no_questions << u"a.wav"_s
            << a_changed << QString();
        // Lyrics that came before any song belong to none, so b.lrc does not replace them and
        // nothing is asked, even though they are modified.
        QTest::newRow("pasted with no song: kept for the first song")
            << u"pasted"_s << true << u"b.wav"_s << no_choice << no_answer << no_questions << u"b.wav"_s
            << QStringList{QString(), u"pasted one"_s, u"pasted two"_s} << QString();
        // c.wav has nothing of its own to offer. Opening it does not tie the pasted lines to it,
        // so they outlast b.wav as well.
        QTest::newRow("pasted with no song: kept through a first song for the next")
            << u"pasted, then c.wav"_s << false << u"b.wav"_s << no_choice << no_answer << no_questions << u"b.wav"_s
            << QStringList{u"pasted one"_s, u"pasted two"_s} << QString();
        // The counterpart of the row above: once saved as c.lrc the lines belong to c.wav and give
        // way to b.lrc.
        QTest::newRow("saved with a song: give way to the next")
            << u"saved with c.wav"_s << false << u"b.wav"_s << no_choice << no_answer << no_questions << u"b.wav"_s
            << b << u"同じ名前の歌詞ファイル b.lrc も開きました"_s;
        // The window is still marked modified after clearing, but with an empty list there is
        // nothing to ask about.
        QTest::newRow("cleared: the next song's lyrics load as on a fresh start")
            << u"cleared"_s << false << u"b.wav"_s << no_choice << no_answer << no_questions << u"b.wav"_s << b
            << u"同じ名前の歌詞ファイル b.lrc も開きました"_s;
    }
    void next_song_brings_its_own_lyrics()
    {
        QFETCH(QString, first);
        QFETCH(bool, changed);
        QFETCH(QString, next);
        QFETCH(QList<Choice>, save_answers);
        QFETCH(QList<bool>, keep_answers);
        QFETCH(QStringList, asked);
        QFETCH(QString, song);
        QFETCH(QStringList, lines);
        QFETCH(QString, status);
        QTemporaryDir songs;
        QVERIFY(make_songs(songs, file(u"song.wav"_s)));
        const auto at = [&](const QString &name) { return songs.filePath(name); };
        auto t = test::make_window();
        QVERIFY(test::show_exposed(*t.window));
        if (first == u"beside a.wav"_s) {
            QVERIFY(test::open_song(t.dialogs, *t.window, at(u"a.wav"_s)));
        } else if (first == u"opened with a.wav"_s) {
            // Without a.lrc the song opens with no lyrics, so those opened next come in while a
            // song is already open. other.lrc gets the same two lines under a name that does not
            // match.
            QVERIFY(QFile::remove(at(u"a.lrc"_s)));
            QVERIFY(test::open_song(t.dialogs, *t.window, at(u"a.wav"_s)));
            QVERIFY(test::write_all(at(u"other.lrc"_s), "[00:01.00]a line\n[00:01.50]a second\n"));
            t.dialogs->file_answers.enqueue(at(u"other.lrc"_s));
            t.window->open_lyrics();
        } else if (first.startsWith(u"pasted"_s) || first == u"saved with c.wav"_s) {
            QGuiApplication::clipboard()->setText(u"pasted one\npasted two"_s);
            if (first == u"saved with c.wav"_s)
                QVERIFY(test::open_song(t.dialogs, *t.window, at(u"c.wav"_s)));
            // The order decides the case: for "saved with c.wav" the song is open before the
            // paste, for "pasted, then c.wav" it opens only afterwards.
            t.window->import_clipboard();
            if (first == u"pasted, then c.wav"_s)
                QVERIFY(test::open_song(t.dialogs, *t.window, at(u"c.wav"_s)));
            if (first == u"saved with c.wav"_s) {
                t.window->save_lrc();
                // Shows that the save went beside the open song, under its name, before the next
                // song is tried.
                QCOMPARE(test::read_all(at(u"c.lrc"_s)), QByteArray("pasted one\npasted two\n"));
            }
        } else if (first == u"cleared"_s) {
            QVERIFY(test::open_song(t.dialogs, *t.window, at(u"a.wav"_s)));
            // Clearing asks first, so the yes has to be waiting in the queue.
            t.dialogs->yes_no_answers.enqueue(true);
            t.window->clear_all_lines();
            QVERIFY(t.window->lyric_lines().isEmpty());
            QVERIFY(t.window->isWindowModified());
        }
        if (changed) {
            test::set_current_row(*t.window, 0);
            t.window->insert_line();
        }
        // Holds the list as it is when the question comes, inserted line included; the Save row
        // compares the file on disk with it.
        const QStringList before = t.window->lyric_lines();
        t.dialogs->asked.clear();
        t.dialogs->save_changes_answers.append(save_answers);
        t.dialogs->yes_no_answers.append(keep_answers);
        t.window->statusBar()->clearMessage();

        QVERIFY(test::open_song(t.dialogs, *t.window, at(next)));
        QStringList kinds;
        for (const test::AskedDialog &question : std::as_const(t.dialogs->asked))
            kinds.append(question.kind);
        // The dialog that picks the song is recorded too and is no question about the lyrics, so
        // it is dropped before the order is compared.
        kinds.removeAll(u"open"_s);
        QCOMPARE(kinds, asked);
        QCOMPARE(loaded_song(*t.window), song);
        CHECK_LINES(*t.window, lines);
        if (!status.isEmpty())
            QCOMPARE(test::status_text(*t.window), status);
        // Here the last question is the one about keeping the lyrics. It has to name the new song
        // and must not have yes as its default, so a stray Enter cannot hand one song's lyrics to
        // another.
        if (asked.contains(u"question"_s) && keep_answers.size() == 1 && save_answers != QList<Choice>{Choice::Save}) {
            const QString question = t.dialogs->asked.last().text;
            QVERIFY2(question.contains(next) && !t.dialogs->asked.last().yes_by_default, qPrintable(question));
        }
        // a.lrc, not b.lrc: the changes were written beside the song they belong to before the new
        // one took over.
        if (save_answers == QList<Choice>{Choice::Save})
            QCOMPARE(test::read_all(at(u"a.lrc"_s)), build_lrc_bytes({}, before, u"lf"_s));
        // After Cancel the old song and the unsaved lines are all still there, so the save check
        // below does not apply.
        if (save_answers == QList<Choice>{Choice::Cancel}) {
            QVERIFY(t.window->isWindowModified());
            return;
        }
        // What a save writes now is what the list shows, beside the song that is open.
        const QString lrc = replace_suffix(at(song), u".lrc"_s);
        // With the old file gone, the bytes read back can only come from the save that follows.
        QFile::remove(lrc);
        // Declining to keep the lyrics leaves nothing to save, so this row ends here.
        if (lines.isEmpty())
            return;
        t.window->save_lrc();
        QCOMPARE(test::read_all(lrc), build_lrc_bytes({}, lines, u"lf"_s));
    }

    // Where the lyrics came from stays in the status bar after the song's
    // picture is drawn, with no timeout, until the person does something.
    void where_the_lyrics_came_from_stays_data()
    {
        QTest::addColumn<QString>("opened");
        QTest::addColumn<QString>("status");
        QTest::newRow("a song brings its lrc") << u"a.wav"_s << u"同じ名前の歌詞ファイル a.lrc も開きました"_s;
        QTest::newRow("lyrics bring their song") << u"a.lrc"_s << u"同じ名前の曲 a.wav も開きました"_s;
        QTest::newRow("the song's tags") << u"tagged.flac"_s << u"曲のタグから歌詞を読み込みました: tagged.flac"_s;
        // The two names are split at the space and go to open_files as one request, as a song and
        // lyrics given together would.
        QTest::newRow("song and lyrics dropped together")
            << u"b.wav a.lrc"_s << u"曲 b.wav と歌詞 a.lrc を開きました"_s;
    }
    void where_the_lyrics_came_from_stays()
    {
        QFETCH(QString, opened);
        QFETCH(QString, status);
        QTemporaryDir songs;
        QVERIFY(make_songs(songs, file(u"song.wav"_s)));
        auto t = test::make_window();
        QVERIFY(test::show_exposed(*t.window));
        const QStringList names = opened.split(u' ');
        if (names.size() == 2) {
            OpenRequest both;
            both.song = songs.filePath(names[0]);
            both.lyrics = songs.filePath(names[1]);
            t.window->open_files(both);
        } else {
            t.dialogs->file_answers.enqueue(songs.filePath(opened));
            has_audio_extension(opened) ? t.window->open_audio() : t.window->open_lyrics();
        }
        // Drawing writes to the status bar as well, so the text is compared only once the picture
        // exists and any message about drawing has had its chance to replace it.
        QTRY_VERIFY_WITH_TIMEOUT(t.window->song_session().picture().has_value(), 20000);
        QCOMPARE(test::status_text(*t.window), status);
        // Shown without a timeout.
        const auto *expiry = t.window->statusBar()->findChild<QTimer *>();
        // QStatusBar keeps its timeout timer as a child, so having no timer, or one that is
        // stopped, both mean that the message will not expire by itself.
        QVERIFY(!expiry || !expiry->isActive());
        // The person's next act has its say.
        t.window->run_command(CommandId::toggle_follow);
        QVERIFY2(test::status_text(*t.window).startsWith(u"自動追従を "_s), qPrintable(test::status_text(*t.window)));
    }

    void fits_the_laptop_screen_data()
    {
        QTest::addColumn<int>("font_size");
        QTest::newRow("default font") << Settings{}.lyrics_font_size;
        QTest::newRow("large lyrics font") << 24;
    }
    void fits_the_laptop_screen()
    {
        QFETCH(int, font_size);
        // Stored before the window is built, so the layout starts out with this font.
        test::store().setValue(settings_keys::lyrics_font_size, font_size);
        auto t = test::make_window();
        t.window->fit_to_screen();
        QVERIFY(test::show_exposed(*t.window));
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        // Room for a title bar and a panel: the whole window must still work.
        const QSize room = screen.size() - QSize(32, 64);
        // An explicit minimum size overrides the hint, so the larger of the two counts in each
        // direction. If the whole 1366x768 is available, room is 1334x704 and neither side may
        // exceed it.
        const QSize smallest = t.window->minimumSizeHint().expandedTo(t.window->minimumSize());
        QVERIFY2(smallest.width() <= room.width() && smallest.height() <= room.height(),
                 qPrintable(u"%1x%2"_s.arg(smallest.width()).arg(smallest.height())));
        QVERIFY2(screen.contains(t.window->frameGeometry()),
                 qPrintable(u"%1x%2"_s.arg(t.window->frameGeometry().width()).arg(t.window->frameGeometry().height())));
        const auto place = [&](const char *name) {
            // The part drawn on screen: a scrolled pane clips its children.
            auto *widget = test::child<QWidget>(*t.window, name);
            // The visible region is in the widget's own coordinates; moving it by the widget's
            // position in the window makes the rectangles of different parents comparable. A
            // widget scrolled out of view gives an empty rectangle.
            const QRect shown = widget->visibleRegion().boundingRect();
            return shown.translated(widget->mapTo(t.window.get(), QPoint(0, 0)));
        };
        const char *const controls[] = {"wave_label",    "slider",      "time_label", "btn_play_pause",
                                        "btn_rate_up",   "rate_input",  "volume_slider", "meta_box",
                                        "footer"};
        // At the size it opens with, every control is there in full.
        if (font_size == Settings{}.lyrics_font_size) {
            // A control cut off by a pane or the window edge would show less than its full size.
            // The large font is exempt, since its panes may scroll.
            for (const char *name : controls)
                QCOMPARE(place(name).size(), test::child<QWidget>(*t.window, name)->size());
        }
        // Laid out at its smallest, no control is drawn over another, and
        // the footer and the status bar stay inside the window.
        t.window->resize(smallest);
        // The resize may take effect only after events are handled, so the positions are read once
        // the size has arrived.
        QTRY_COMPARE(t.window->size(), smallest);
        // Starting j after i takes each pair once, 36 pairs for the nine controls. A control
        // scrolled wholly out of view has an empty rectangle and overlaps nothing.
        for (std::size_t i = 0; i < std::size(controls); ++i) {
            for (std::size_t j = i + 1; j < std::size(controls); ++j)
                QVERIFY2(!place(controls[i]).intersects(place(controls[j])),
                         qPrintable(QString::fromUtf8(controls[i]) + u" over "_s + QString::fromUtf8(controls[j])));
        }
        // An empty rectangle is contained in nothing, so this also shows that the footer is drawn
        // at all.
        QVERIFY(t.window->rect().contains(place("footer")));
        QVERIFY(t.window->rect().contains(place("status")));
        QVERIFY(!place("list_view").isEmpty());
    }

    void remembers_its_place_data()
    {
        QTest::addColumn<QRect>("saved");
        QTest::addColumn<bool>("restored");
        // Ends at 1140 by 710, inside the 1366x768 screen, so it has to come back exactly. The
        // next row has the same size but begins at x = 2000, right of the screen, and the last is
        // too large in both directions.
        QTest::newRow("a place on the screen") << QRect(40, 30, 1100, 680) << true;
        QTest::newRow("a place on a monitor now gone") << QRect(2000, 100, 1100, 680) << false;
        QTest::newRow("larger than the screen") << QRect(0, 0, 1800, 1000) << false;
    }
    void remembers_its_place()
    {
        QFETCH(QRect, saved);
        QFETCH(bool, restored);
        int left_width = 0;
        {
            // The inner scope destroys the first window before the second is built, as between two
            // runs; only the settings store and left_width carry over.
            auto first = test::make_window();
            QVERIFY(test::show_exposed(*first.window));
            first.window->setGeometry(saved);
            auto *splitter = test::child<QSplitter>(*first.window, "hsplitter");
            splitter->setSizes({500, 600});
            // The splitter fits the requested 500 and 600 to the width it has, so the real value
            // is read back instead of expecting 500.
            left_width = splitter->sizes().at(0);
            QVERIFY(first.window->close());
        }
        auto second = test::make_window();
        second.window->fit_to_screen();
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        if (restored) {
            // Compared before the window is shown, when nothing but the restored settings and
            // fit_to_screen has touched the geometry.
            QCOMPARE(second.window->geometry(), saved);
        } else {
            QVERIFY(second.window->geometry() != saved);
            QVERIFY(screen.contains(second.window->geometry()));
        }
        QVERIFY(test::show_exposed(*second.window));
        const QList<int> sizes = test::child<QSplitter>(*second.window, "hsplitter")->sizes();
        QCOMPARE(sizes.size(), 2);
        // Checked only for a restored window: in the other rows the window gets another size, and
        // the pane widths change with it.
        if (restored)
            QCOMPARE(sizes.at(0), left_width);
    }
};

// Written out in place of QTEST_MAIN because the screen has to be described before the application
// object exists.
int main(int argc, char *argv[])
{
    // One offscreen screen of a small laptop's size.
    QTemporaryDir config_dir;
    const QString config = config_dir.filePath(u"screens.json"_s);
    // Scale 1 and 96 dpi make one logical pixel one screen pixel, so the sizes in the tests can be
    // compared directly with 1366x768.
    if (!tavrinel::test::write_all(config, R"({"screens": [{"name": "laptop", "x": 0, "y": 0, "width": 1366,
        "height": 768, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})"))
        return 1;
    // Qt reads this variable while QApplication is being constructed; set any later, it would
    // leave the tests on the default platform and screen.
    qputenv("QT_QPA_PLATFORM", (u"offscreen:configfile="_s + config).toUtf8());
    QApplication app(argc, argv);
    TestDesktopWindow test;
    // Records where the test's source lies, which Qt Test uses when it looks for test data;
    // QTEST_MAIN would do this by itself.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_desktop_window.moc"

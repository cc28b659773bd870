// The window's other formats: the export as SubRip, WebVTT, ASS and TTML
// (read back by FFmpeg and by a strict XML reader), the lyrics written into
// the song's tags (read back by ffprobe) while the song plays on, the lyrics
// read from the tags of a song opened into an empty list, and SubRip and
// WebVTT files opened as lyrics.

#include "app/main_window.h"
#include "app/open_arguments.h"
#include "app/settings_store.h"
#include "lyrics/lyrics_document.h"
#include "lyrics/song_tags.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace tavrinel;

namespace {

// Two lines timed as a whole, a word-timed line, an interlude stamp, a line
// not yet stamped and a last line with characters markup would take.
const QStringList LINES{
    u"[00:01.00]はじめの行"_s,
    u"[00:03.50]<00:03.50>夜明けの <00:04.34>歌が<00:06.40>"_s,
    u"[00:07.00]"_s,
    u"まだの行"_s,
    u"[00:08.25]最後 & <記号>"_s,
};

// The defaulted equality compares start, end and text together, so a cue one millisecond off
// already counts as different. Tests that expect rounding must round their expected cues first.
struct Cue {
    qint64 start_ms = 0;
    qint64 end_ms = 0;
    QString text;
    bool operator==(const Cue &) const = default;
};

// Joins the cues into one line for failure messages, such as "1000-3500 はじめの行 | 3500-6400 夜明けの
// 歌が". The text goes in by the last arg(), so a percent sign with a digit inside a lyric is not
// taken for a placeholder.
QByteArray cue_text(const QList<Cue> &cues)
{
    QStringList parts;
    for (const Cue &c : cues)
        parts.append(u"%1-%2 %3"_s.arg(c.start_ms).arg(c.end_ms).arg(c.text));
    return parts.join(u" | "_s).toUtf8();
}

// Turns four neighbouring captures, hours, minutes, seconds and milliseconds, into milliseconds;
// first is the number of the hours group. The SubRip pattern holds two clocks, so its callers pass
// 1 for the start and 5 for the end, while the TTML pattern holds one and takes 1.
qint64 clock_ms(const QRegularExpressionMatch &m, int first)
{
    // For "00:00:08,250" this gives ((0 * 60 + 0) * 60 + 8) * 1000 + 250 = 8250. The last group is
    // added as it stands, which is right because both patterns insist on three digits there; a
    // looser pattern would count ".5" as 5 ms.
    return ((m.captured(first).toLongLong() * 60 + m.captured(first + 1).toLongLong()) * 60
            + m.captured(first + 2).toLongLong())
        * 1000
        + m.captured(first + 3).toLongLong();
}

// FFmpeg converts a SubRip, WebVTT or ASS file to SubRip, read here block by block.
QList<Cue> read_by_ffmpeg(const QString &path)
{
    // The final "-" sends the converted SubRip to standard output, so no extra file lands in the
    // folder whose listing the tests compare. "-v error" keeps FFmpeg's log to errors.
    const QString text = QString::fromUtf8(
        test::run_tool(QStringLiteral(TAVRINEL_FFMPEG), {u"-v"_s, u"error"_s, u"-i"_s, path, u"-f"_s, u"srt"_s, u"-"_s}));
    static const QRegularExpression timing(u"^(\\d+):(\\d\\d):(\\d\\d),(\\d\\d\\d) --> (\\d+):(\\d\\d):(\\d\\d),(\\d\\d\\d)$"_s);
    // The dot does not match a line break, so the wrapper is taken off a one-line cue; a cue of
    // several lines would keep its font tag.
    static const QRegularExpression font(u"^<font face=\"[^\"]*\" size=\"\\d+\">(.*)</font>$"_s);
    QList<Cue> cues;
    // QString::remove() edits in place, so it works on a copy and text stays whole for the error
    // return below. A blank line parts the cues, and SkipEmptyParts drops the empty rest after the
    // last one.
    for (const QString &block : QString(text).remove(u'\r').split(u"\n\n"_s, Qt::SkipEmptyParts)) {
        const QStringList lines = block.split(u'\n');
        // A block needs its number, its timing and at least one line of text. The size check comes
        // before at(1), and a block that is too short gets an empty match. Either way the function
        // gives up and returns one cue at -1 holding FFmpeg's whole output, which equals no
        // expected list and shows the output in the failure message.
        const QRegularExpressionMatch m = lines.size() >= 3 ? timing.match(lines.at(1)) : QRegularExpressionMatch();
        if (!m.hasMatch())
            return {{-1, -1, text}};
        // Everything after the number and the timing is text, so a cue of several lines keeps its
        // line breaks.
        QString cue = lines.mid(2).join(u'\n');
        // ASS names its style's font around the text.
        if (const QRegularExpressionMatch f = font.match(cue); f.hasMatch())
            cue = f.captured(1);
        cues.append({clock_ms(m, 1), clock_ms(m, 5), cue});
    }
    return cues;
}

// A strict XML read of the TTML: each <p> with its times and its text (its
// spans and the white space between them).
QList<Cue> read_ttml(const QString &path, QString *error)
{
    // Stricter than TTML itself: hours and exactly three decimals are required. A time such as
    // "1.000", which the import test further down feeds to the window, would be refused here, so
    // the export is held to full clock times.
    static const QRegularExpression clock(u"^(\\d+):(\\d\\d):(\\d\\d)\\.(\\d\\d\\d)$"_s);
    QFile file(path);
    // The error string is written only when something fails, so a caller passes an empty one and
    // checks that it is still empty.
    if (!file.open(QIODevice::ReadOnly)) {
        *error = u"unreadable"_s;
        return {};
    }
    QXmlStreamReader xml(&file);
    QList<Cue> cues;
    // True between the start and the end of a <p>. Text outside it, such as the indentation
    // between paragraphs, is skipped; a closing span does not clear the flag, so the white space
    // between spans is kept.
    bool in_p = false;
    while (!xml.atEnd()) {
        xml.readNext();
        // name() is the local name without a prefix, so the test holds whichever prefix the file
        // binds to the TTML namespace.
        if (xml.isStartElement() && xml.name() == u"p") {
            const QRegularExpressionMatch b = clock.match(xml.attributes().value(u"begin"_s).toString());
            const QRegularExpressionMatch e = clock.match(xml.attributes().value(u"end"_s).toString());
            if (!b.hasMatch() || !e.hasMatch()) {
                *error = u"a time that is no clock time at line %1"_s.arg(xml.lineNumber());
                return {};
            }
            // The cue is added with empty text as soon as its <p> opens; the character tokens that
            // follow are appended to the last cue. They may come in several pieces, one for each
            // span and each gap.
            cues.append({clock_ms(b, 1), clock_ms(e, 1), QString()});
            in_p = true;
        } else if (xml.isEndElement() && xml.name() == u"p") {
            in_p = false;
        } else if (xml.isCharacters() && in_p) {
            cues.last().text += xml.text();
        }
    }
    // atEnd() also turns true at an XML error, so the loop above ends on a broken document just as
    // on a complete one. This check tells them apart; the cues read up to the error are still
    // returned.
    if (xml.hasError())
        *error = xml.errorString();
    return cues;
}

// FFmpeg's MD5 of the audio stream copied out as it is.
QByteArray audio_md5(const QString &path)
{
    // "-map 0:a" leaves out everything but the audio and "-c copy" hashes the packets without
    // decoding them. Equal sums before and after a tag write therefore mean that the audio data
    // came through unchanged, whatever happened to the tags around it.
    return test::run_tool(QStringLiteral(TAVRINEL_FFMPEG),
               {u"-v"_s, u"error"_s, u"-i"_s, path, u"-map"_s, u"0:a"_s, u"-c"_s, u"copy"_s, u"-f"_s, u"md5"_s, u"-"_s})
        .trimmed();
}

// Hidden entries are included so that a leftover temporary file with a dotted name would show up.
// The names come sorted, so an expected list has to be in the same order.
QStringList folder_listing(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

// A test with rows takes them from the slot of the same name ending in _data. The tests share the
// temporary folder, the tone and the counter; each makes its own window, and those that change a
// song or a folder work on files of their own.
class TestMainWindowFormats : public QObject
{
    Q_OBJECT

private:
    // Removed with all its contents when the test object goes, so the folders of earlier rows stay
    // until the end of the run.
    QTemporaryDir m_dir;
    QString m_tone; // 12 s, MP3
    // Raised before each use and shared by the case, exports and refused names, so no two rows of
    // a run get the same path inside m_dir.
    int m_made = 0;

    // A folder of its own holding a copy of the 12 s song under name (an
    // MP3, whatever the name says) or a new song made by FFmpeg for other suffixes.
    QString song_in_new_folder(const QString &name, const QStringList &ffmpeg_tags = {})
    {
        // A failure here ends the run through qFatal: QVERIFY leaves by a plain return and cannot
        // be used in a function that returns a value.
        const QString folder = m_dir.filePath(u"case-%1"_s.arg(++m_made));
        if (!QDir().mkpath(folder))
            qFatal("cannot make %s", qPrintable(folder));
        const QString path = QDir(folder).filePath(name);
        // The ready tone is copied only when no tags are wanted. An MP3 with tags goes through
        // FFmpeg like the other suffixes, and then it lasts 4 seconds instead of 12.
        if (name.endsWith(u".mp3"_s) && ffmpeg_tags.isEmpty()) {
            if (!QFile::copy(m_tone, path))
                qFatal("cannot copy the song");
        } else {
            QStringList arguments{u"-f"_s, u"lavfi"_s, u"-i"_s, u"sine=frequency=440:duration=4"_s};
            // Each tag is written as key=value, the form "-metadata" takes.
            for (const QString &tag : ffmpeg_tags)
                arguments << u"-metadata"_s << tag;
            // The output path comes last, and FFmpeg picks the container by its suffix.
            test::run_ffmpeg(arguments << path);
        }
        return path;
    }

    // A window with the song open and the lines as a loaded document.
    [[nodiscard]] static bool prepare(test::WindowUnderTest &t, const QString &song, const QStringList &lines)
    {
        // The title, singer and album given here are what the embed tests expect back as [ti:],
        // [ar:] and [al:]. The lines go in before the song is opened, so a list that holds lines
        // keeps the song's own tags from being read into it.
        t.window->lyrics_document().replace_all(lines, {u"題名"_s, u"歌手"_s, u"アルバム"_s, {}, {}}, u"test"_s);
        // Marking the document saved after filling it gives the tests a clean start: a later
        // is_modified() tells whether the action under test touched the lyrics.
        t.window->lyrics_document().mark_saved();
        if (song.isEmpty())
            return true;
        const bool opened = test::open_song(t.dialogs, *t.window, song);
        // Opening the song went through a dialog, which is forgotten here so that tests count the
        // dialogs of their own action alone.
        t.dialogs->asked.clear();
        return opened;
    }

    // The cues the window's lines give, with the song's end for the last.
    static QList<Cue> expected_cues(qint64 song_ms)
    {
        // Worked out from LINES: the first line ends where the next begins, at 3500. The second
        // ends at its own closing word stamp, 6400, not at the interlude at 7000. The interlude
        // and the unstamped line give no cue, and the last line, with nothing after it, runs from
        // 8250 to the end of the song.
        return {{1000, 3500, u"はじめの行"_s}, {3500, 6400, u"夜明けの 歌が"_s}, {8250, song_ms, u"最後 & <記号>"_s}};
    }

private slots:
    void initTestCase()
    {
        test::use_private_settings();
        QVERIFY(m_dir.isValid());
        m_tone = m_dir.filePath(u"tone.mp3"_s);
        // Twelve seconds leave room after the last stamp at 8.25 s and after the seek to 9 s in
        // the playback test.
        test::make_tone(m_tone, 12.0);
    }
    // Runs before every test and every row, so a setting such as last_export_dir stored by one
    // does not steer the next.
    void init() { test::store().clear(); }

    // A typed suffix that names a known format decides, in either case of letters, even against
    // the filter; otherwise the filter's suffix is added. So "take.2" with the WebVTT filter
    // becomes "take.2.vtt", since ".2" names no format.
    void export_writes_each_format_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("written");
        QTest::newRow("SubRip by its filter") << u"out"_s << u"SubRip (*.srt)"_s << u"out.srt"_s;
        QTest::newRow("WebVTT by the typed suffix over the filter") << u"out.vtt"_s << u"SubRip (*.srt)"_s << u"out.vtt"_s;
        QTest::newRow("ASS by its filter") << u"karaoke"_s << u"ASS カラオケ (*.ass)"_s << u"karaoke.ass"_s;
        QTest::newRow("TTML by a suffix in capitals") << u"apple.TTML"_s << u"WebVTT (*.vtt)"_s << u"apple.TTML"_s;
        QTest::newRow("a dot in the name is no suffix") << u"take.2"_s << u"WebVTT (*.vtt)"_s << u"take.2.vtt"_s;
    }
    void export_writes_each_format()
    {
        QFETCH(QString, typed);
        QFETCH(QString, filter);
        QFETCH(QString, written);
        const QString song = song_in_new_folder(u"song.mp3"_s);
        const QString folder = QFileInfo(song).absolutePath();
        auto t = test::make_window();
        QVERIFY(prepare(t, song, LINES));
        // The player's own figure is used because an MP3 need not last exactly the 12000 ms asked
        // for. The last cue is expected to end at this value, and the next check allows 100 ms
        // either way.
        const qint64 song_ms = t.window->song_session().player().get_duration_ms();
        QVERIFY(song_ms >= 11900 && song_ms <= 12100);

        // Answers are queued before the call, because the export asks its dialogs while it runs.
        t.dialogs->file_answers.enqueue(QDir(folder).filePath(typed));
        t.dialogs->filter_answers.enqueue(filter);
        t.window->export_other_format();

        QCOMPARE(t.dialogs->count(u"save"_s), 1);
        const test::AskedDialog asked = t.dialogs->asked.first();
        QCOMPARE(asked.title, u"他の形式で書き出し"_s);
        // The proposal is the song's folder and base name with .srt, the suffix of the filter
        // shown first.
        QCOMPARE(asked.text, QDir(folder).filePath(u"song.srt"_s));
        QCOMPARE(asked.filter, u"SubRip (*.srt);;WebVTT (*.vtt);;ASS カラオケ (*.ass);;TTML (*.ttml)"_s);
        QCOMPARE(t.dialogs->shown_filter, u"SubRip (*.srt)"_s);

        const QString target = QDir(folder).filePath(written);
        // Sorted because the order depends on the row: "out.srt" comes before "song.mp3" but
        // "take.2.vtt" after it. The exact listing also shows that the export left no temporary
        // file.
        QStringList listing{written, u"song.mp3"_s};
        listing.sort();
        QCOMPARE(folder_listing(folder), listing);
        // The export succeeds but warns about the one line without a stamp, the fourth in LINES.
        // The interlude at 7 s has a stamp and is not counted.
        QCOMPARE(test::status_text(*t.window),
                 u"書き出しました: %1 (確認: タイムスタンプのない行 1 行 (最初: 4 行目))"_s.arg(target));
        // The export is no LRC save: the lyrics stay as saved or unsaved as they were.
        QVERIFY(!t.window->lyrics_document().is_modified());

        QList<Cue> read;
        QList<Cue> expected = expected_cues(song_ms);
        // The comparison is case-sensitive and is met by the "apple.TTML" row, which also shows
        // that the typed capitals are kept in the file name.
        if (written.endsWith(u"TTML"_s)) {
            QString error;
            read = read_ttml(target, &error);
            QCOMPARE(error, QString());
            // The TTML keeps the spaces between the spans.
        } else {
            read = read_by_ffmpeg(target);
            // An end of 12043 ms becomes (12043 + 5) / 10 * 10 = 12040, and 12046 becomes 12050.
            // In practice this moves just the song's end, as the other times in the expected cues
            // are multiples of 10 already.
            if (written.endsWith(u".ass"_s)) {
                // ASS holds centiseconds.
                for (Cue &cue : expected)
                    cue.end_ms = (cue.end_ms + 5) / 10 * 10;
            }
        }
        QVERIFY2(read == expected, cue_text(read).constData());
        const QByteArray bytes = test::read_all(target);
        // The file must start with its content, without a UTF-8 byte order mark.
        QVERIFY(!bytes.startsWith("\xEF\xBB\xBF"));
        // FFmpeg's SubRip output carries no word times, so the comparison above would pass without
        // them; they are looked for in the raw bytes. The first word's time equals the cue's
        // start, so the one inside the line, 4.340, is the one that proves it.
        if (written.endsWith(u".vtt"_s)) {
            // The words' own times, as WebVTT's inline timestamps.
            QVERIFY2(bytes.contains("夜明けの <00:00:04.340>歌が"), bytes.constData());
        }
    }

    // The folder of the last export is proposed next time, while it is there.
    void export_remembers_its_folder()
    {
        const QString song = song_in_new_folder(u"歌.mp3"_s);
        // A folder apart from the song's, so that a proposal taken from the last export cannot be
        // confused with one taken from the song.
        const QString elsewhere = m_dir.filePath(u"exports-%1"_s.arg(++m_made));
        QVERIFY(QDir().mkpath(elsewhere));
        auto t = test::make_window();
        QVERIFY(prepare(t, song, LINES));

        t.dialogs->file_answers.enqueue(QDir(elsewhere).filePath(u"first.srt"_s));
        t.window->export_other_format();
        // Both the stored value and the settings the window holds must follow the export; the next
        // proposal is checked below.
        QCOMPARE(test::store().value(u"last_export_dir"_s).toString(), elsewhere);
        QCOMPARE(t.window->current_settings().last_export_dir, elsewhere);

        // An empty file name stands for a cancelled dialog. The proposal is still recorded, and it
        // joins the remembered folder with the song's base name, not with the "first" typed
        // before.
        t.dialogs->file_answers.enqueue(QString());
        t.window->export_other_format();
        QCOMPARE(t.dialogs->asked.last().text, QDir(elsewhere).filePath(u"歌.srt"_s));
        QCOMPARE(test::status_text(*t.window), u"書き出しをキャンセルしました"_s);

        // With the remembered folder gone, the proposal falls back to the song's own folder, and
        // the folder is not made again for it. The last check shows that nothing was written
        // beside the song.
        QVERIFY(QDir(elsewhere).removeRecursively());
        t.window->export_other_format();
        QCOMPARE(t.dialogs->asked.last().text, QFileInfo(song).dir().filePath(u"歌.srt"_s));
        QCOMPARE(folder_listing(QFileInfo(song).absolutePath()), QStringList{u"歌.mp3"_s});
    }

    // The save dialog asked about the name as typed; the file the added
    // suffix names is asked about before it is replaced.
    void export_asks_before_replacing_a_file_it_named_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("kept") << false;
        QTest::newRow("replaced") << true;
    }
    void export_asks_before_replacing_a_file_it_named()
    {
        QFETCH(bool, yes);
        const QString song = song_in_new_folder(u"song.mp3"_s);
        const QString folder = QFileInfo(song).absolutePath();
        const QString target = QDir(folder).filePath(u"out.ass"_s);
        // The typed name is "out", which does not exist; the added suffix turns it into this file,
        // which does. The save dialog could not have asked about it, hence the separate question.
        QVERIFY(test::write_all(target, "old"));
        auto t = test::make_window();
        QVERIFY(prepare(t, song, LINES));
        t.dialogs->file_answers.enqueue(QDir(folder).filePath(u"out"_s));
        t.dialogs->filter_answers.enqueue(u"ASS カラオケ (*.ass)"_s);
        t.dialogs->yes_no_answers.enqueue(yes);
        t.window->export_other_format();
        QCOMPARE(t.dialogs->count(u"question"_s), 1);
        QCOMPARE(t.dialogs->asked.last().title, u"上書き確認"_s);
        QCOMPARE(t.dialogs->asked.last().text, u"out.ass は既に存在します。\n上書きしてよろしいですか？"_s);
        // The listing is the same for both answers, since the target was there from the start; its
        // content tells them apart.
        QCOMPARE(folder_listing(folder), (QStringList{u"out.ass"_s, u"song.mp3"_s}));
        if (!yes) {
            QCOMPARE(test::read_all(target), QByteArray("old"));
            QCOMPARE(test::status_text(*t.window), u"書き出しをキャンセルしました"_s);
            return;
        }
        // The section header opens an ASS file, and the three cues are those of expected_cues().
        QVERIFY(test::read_all(target).startsWith("[Script Info]"));
        QCOMPARE(read_by_ffmpeg(target).size(), 3);
    }

    // Each row must be refused with its own message. An interlude stamp has no text to show, so
    // together with an unstamped line it still leaves nothing to export.
    void export_refuses_data()
    {
        QTest::addColumn<bool>("with_song");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("status");
        const QString no_song = u"先に音声ファイルを開いてください"_s;
        const QString nothing = u"書き出す歌詞がありません"_s;
        QTest::newRow("no song") << false << LINES << no_song;
        QTest::newRow("no lines") << true << QStringList() << nothing;
        QTest::newRow("no line stamped") << true << QStringList{u"一"_s, u"二"_s} << nothing;
        QTest::newRow("only an interlude stamp") << true << QStringList{u"[00:01.00]"_s, u"二"_s} << nothing;
        QTest::newRow("an offset that is no number")
            << true << QStringList{u"[offset:abc]"_s, u"[00:01.00]一"_s}
            << u"オフセットはミリ秒の整数で入力してください (例: 500): 「abc」"_s;
    }
    void export_refuses()
    {
        QFETCH(bool, with_song);
        QFETCH(QStringList, lines);
        QFETCH(QString, status);
        const QString song = with_song ? song_in_new_folder(u"song.mp3"_s) : QString();
        auto t = test::make_window();
        QVERIFY(prepare(t, song, {}));
        // Read as a file is, so that an [offset:] line fills the field.
        // A fresh window has no lines; an empty file is refused as such.
        if (!lines.isEmpty()) {
            // The lines go through a file on disk; the counter in its name keeps the rows from
            // sharing one.
            const QString lyrics = m_dir.filePath(u"refused-%1.lrc"_s.arg(++m_made));
            QVERIFY(test::write_all(lyrics, lines.join(u'\n').toUtf8()));
            QVERIFY(t.window->load_lyrics(lyrics));
        }
        // The window may have asked something after prepare() emptied the list, so it is emptied
        // again: the zero below then speaks for the export alone, which must refuse before it
        // shows its save dialog.
        t.dialogs->asked.clear();

        t.window->export_other_format();
        QCOMPARE(test::status_text(*t.window), status);
        QCOMPARE(t.dialogs->asked.size(), 0);
        if (with_song)
            QCOMPARE(folder_listing(QFileInfo(song).absolutePath()), QStringList{u"song.mp3"_s});
    }

    // The offset is taken off as players take it off the LRC.
    void export_takes_the_offset_off()
    {
        const QString song = song_in_new_folder(u"song.mp3"_s);
        auto t = test::make_window();
        QVERIFY(prepare(t, song, {}));
        const QString lyrics = m_dir.filePath(u"offset.lrc"_s);
        // The stamps 2000 and 4000 less the offset of 500 give starts at 1500 and 3500. The first
        // cue ends where the second starts, so its end moves too, while the last keeps the song's
        // end unshifted.
        QVERIFY(test::write_all(lyrics, "[offset:500]\n[00:02.00]one\n[00:04.00]two\n"));
        QVERIFY(t.window->load_lyrics(lyrics));
        const QString target = QFileInfo(song).dir().filePath(u"song.srt"_s);
        t.dialogs->file_answers.enqueue(target);
        t.window->export_other_format();
        const QList<Cue> read = read_by_ffmpeg(target);
        const qint64 song_ms = t.window->song_session().player().get_duration_ms();
        // The song ends where it ends.
        const QList<Cue> expected{{1500, 3500, u"one"_s}, {3500, song_ms, u"two"_s}};
        QVERIFY2(read == expected, cue_text(read).constData());
    }

    void export_failures_keep_the_old_file_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("a folder under the name") << u"folder"_s;
        QTest::newRow("a read-only folder") << u"read-only"_s;
    }
    void export_failures_keep_the_old_file()
    {
        QFETCH(QString, kind);
        // Root is not held back by permission bits, so the read-only row would not fail as
        // expected; the test is run again as another user instead.
        if (kind == u"read-only"_s && ::geteuid() == 0) {
            test::rerun_as_unprivileged_user();
            return;
        }
        QTemporaryDir own;
        const QString song = own.filePath(u"song.mp3"_s);
        QVERIFY(QFile::copy(m_tone, song));
        auto t = test::make_window();
        QVERIFY(prepare(t, song, LINES));
        const QString target = own.filePath(u"song.srt"_s);
        const QByteArray old_export = "1\n00:00:01,000 --> 00:00:02,000\n前の書き出し\n";
        if (kind == u"folder"_s) {
            // A directory already has the target's name, so no file can take its place.
            QVERIFY(QDir(own.path()).mkdir(u"song.srt"_s));
        } else {
            QVERIFY(test::write_all(target, old_export));
            // Without write permission on the folder no entry in it can be made, renamed or
            // removed, while its files can still be listed and read. The old export's own
            // permissions are left alone.
            QVERIFY(QFile::setPermissions(own.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        }
        t.dialogs->file_answers.enqueue(target);
        t.window->export_other_format();
        const QString status = test::status_text(*t.window);
        // Only the start is compared, because the reason in the brackets depends on the failure.
        QVERIFY2(status.startsWith(u"保存できませんでした: %1 ("_s.arg(target)), qPrintable(status));
        // Write permission comes back before own goes out of scope, so that the temporary folder
        // can be removed with its files.
        QVERIFY(QFile::setPermissions(own.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        QCOMPARE(folder_listing(own.path()), (QStringList{u"song.mp3"_s, u"song.srt"_s}));
        if (kind == u"folder"_s)
            QVERIFY(QFileInfo(target).isDir());
        else
            QCOMPARE(test::read_all(target), old_export);
    }

    void embed_asks_first_data()
    {
        // The tag column is the name under which ffprobe reports the lyrics. FFmpeg adds the
        // language to the name of an ID3 lyrics frame, hence "lyrics-jpn" for MP3 and plain
        // "lyrics" for the others.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("tag");
        QTest::addColumn<bool>("yes");
        QTest::newRow("MP3, declined") << u"song.mp3"_s << u"lyrics-jpn"_s << false;
        QTest::newRow("MP3, accepted") << u"song.mp3"_s << u"lyrics-jpn"_s << true;
        QTest::newRow("FLAC, accepted") << u"song.flac"_s << u"lyrics"_s << true;
        QTest::newRow("Ogg Vorbis, accepted") << u"song.ogg"_s << u"lyrics"_s << true;
        QTest::newRow("M4A, accepted") << u"song.m4a"_s << u"lyrics"_s << true;
        // 240 bytes, near the file system's 255 for a name.
        QTest::newRow("MP3 with a long Japanese name, accepted")
            << QString(QString(78, u'歌') + u"01.mp3"_s) << u"lyrics-jpn"_s << true;
    }
    void embed_asks_first()
    {
        QFETCH(QString, name);
        QFETCH(QString, tag);
        QFETCH(bool, yes);
        // The long row takes 78 characters of 3 bytes in UTF-8, 234 in all, and 6 for "01.mp3",
        // which makes 240. A temporary file named after the song with more than 15 bytes added
        // would pass the limit of 255.
        QVERIFY(QFile::encodeName(name).size() <= 240);
        // The title in the file differs from the one in the window, so the check on it below can
        // tell whether writing the lyrics left the song's own title alone.
        const QString song = song_in_new_folder(name, {u"title=元の題名"_s});
        const QByteArray before = test::read_all(song);
        const QByteArray md5 = audio_md5(song);
        // Guards the later comparison: if FFmpeg failed both times, two empty results would
        // compare equal.
        QVERIFY2(md5.startsWith("MD5="), md5.constData());
        auto t = test::make_window();
        QVERIFY(prepare(t, song, LINES));

        t.dialogs->yes_no_answers.enqueue(yes);
        t.window->embed_lyrics_in_song();

        QCOMPARE(t.dialogs->count(u"question"_s), 1);
        QCOMPARE(t.dialogs->asked.first().title, u"曲に歌詞を埋め込む"_s);
        QCOMPARE(t.dialogs->asked.first().text, u"「%1」に歌詞を書き込みます。よろしいですか？"_s.arg(name));
        // Pressing Enter without reading must not change the song, so the default answer is no.
        QVERIFY(!t.dialogs->asked.first().yes_by_default);
        // Checked for both answers: no copy or temporary file may stay beside the song.
        QCOMPARE(folder_listing(QFileInfo(song).absolutePath()), QStringList{name});
        if (!yes) {
            QCOMPARE(test::status_text(*t.window), u"曲への書き込みをキャンセルしました"_s);
            QCOMPARE(test::read_all(song), before);
            return;
        }
        QCOMPARE(test::status_text(*t.window), u"曲に歌詞を書き込みました: %1"_s.arg(name));
        const QMap<QString, QString> tags = test::ffprobe_tags(song);
        // Unlike a subtitle export, the tag takes the whole LRC: the header from the metadata, the
        // interlude stamp and the unstamped line included, each line closed by a line break.
        QCOMPARE(tags.value(tag), u"[ti:題名]\n[ar:歌手]\n[al:アルバム]\n"
                                  "[00:01.00]はじめの行\n"
                                  "[00:03.50]<00:03.50>夜明けの <00:04.34>歌が<00:06.40>\n"
                                  "[00:07.00]\n"
                                  "まだの行\n"
                                  "[00:08.25]最後 & <記号>\n"_s);
        QCOMPARE(tags.value(u"title"_s), u"元の題名"_s);
        QCOMPARE(audio_md5(song), md5);
        // Writing into the song is no LRC save.
        QVERIFY(!t.window->lyrics_document().is_modified());
    }

    // The tags get the LRC as the save writes it: without word tags when the settings say so.
    void embed_follows_the_lrc_setting()
    {
        const QString song = song_in_new_folder(u"song.flac"_s);
        auto t = test::make_window();
        QVERIFY(prepare(t, song, LINES));
        // Both settings differ from what the embed test above expects, so each leaves a visible
        // mark: word stamps in angle brackets vanish while the line's own stamp stays, and every
        // line ends in CRLF.
        test::set_setting(*t.window, u"lrc_without_word_tags"_s, true);
        test::set_setting(*t.window, u"newline"_s, u"crlf"_s);
        t.dialogs->yes_no_answers.enqueue(true);
        t.window->embed_lyrics_in_song();
        QCOMPARE(test::ffprobe_tags(song).value(u"lyrics"_s), u"[ti:題名]\r\n[ar:歌手]\r\n[al:アルバム]\r\n"
                                                       "[00:01.00]はじめの行\r\n"
                                                       "[00:03.50]夜明けの 歌が\r\n"
                                                       "[00:07.00]\r\n"
                                                       "まだの行\r\n"
                                                       "[00:08.25]最後 & <記号>\r\n"_s);
        // The lines in the window keep their word tags.
        CHECK_LINES(*t.window, LINES);
    }

    // The song is replaced by a new file while libVLC plays the old one: it
    // plays on, and the next open reads the new file.
    void embed_while_playing_plays_on()
    {
        test::BusyCores busy;
        const QString song = song_in_new_folder(u"song.mp3"_s);
        auto t = test::make_window();
        QVERIFY(prepare(t, song, LINES));
        AudioPlayer &player = t.window->song_session().player();
        player.play_pause();
        // Waits until the song has really sounded for 300 ms, so that the file is replaced during
        // playback and not before it starts.
        QVERIFY(QTest::qWaitFor([&] { return player.is_playing() && player.get_time_ms() > 300; }, 10000));

        t.dialogs->yes_no_answers.enqueue(true);
        t.window->embed_lyrics_in_song();
        QCOMPARE(test::status_text(*t.window), u"曲に歌詞を書き込みました: song.mp3"_s);
        // Read after the write has finished; the position must then move on by more than a second,
        // which a player stuck at its last position would not do.
        const qint64 after_embed = player.get_time_ms();
        QVERIFY(QTest::qWaitFor([&] { return player.get_time_ms() > after_embed + 1000; }, 10000));
        QVERIFY(player.is_playing());
        QCOMPARE(t.window->song_session().path(), std::optional<QString>(song));
        // A seek within the old file still plays.
        player.set_time_ms(9000);
        // From 9000 the position must pass 9300, so playback goes on after the jump and does not
        // merely report the new place. The song lasts 12 seconds, which leaves time to see it
        // still playing.
        QVERIFY(QTest::qWaitFor([&] { return player.get_time_ms() > 9300; }, 10000));
        QVERIFY(player.is_playing());
        // ffprobe opens the path anew and finds the lyrics there, while the player is still going
        // through the old data.
        QVERIFY(!test::ffprobe_tags(song).value(u"lyrics-jpn"_s).isEmpty());
    }

    void embed_errors_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("name");
        QTest::newRow("a WAV song") << u"wav"_s << u"song.wav"_s;
        QTest::newRow("a song that vanished") << u"vanished"_s << u"song.mp3"_s;
        QTest::newRow("a read-only folder") << u"read-only folder"_s << u"song.mp3"_s;
        QTest::newRow("a read-only song") << u"read-only song"_s << u"song.mp3"_s;
    }
    void embed_errors()
    {
        QFETCH(QString, kind);
        QFETCH(QString, name);
        // The prefix covers both the folder row and the song row, since each relies on permission
        // bits that root passes over.
        if (kind.startsWith(u"read-only"_s) && ::geteuid() == 0) {
            test::rerun_as_unprivileged_user();
            return;
        }
        QTemporaryDir own;
        const QString song = own.filePath(name);
        if (name.endsWith(u".mp3"_s))
            QVERIFY(QFile::copy(m_tone, song));
        else
            test::make_tone(song, 3.0);
        auto t = test::make_window();
        QVERIFY(prepare(t, song, LINES));
        // Taken while the song is still in order, before the row below spoils its surroundings.
        const QByteArray before = test::read_all(song);

        SongTagErrorKind expected = SongTagErrorKind::unsupported_format;
        QString details;
        if (kind == u"wav"_s) {
            details = u".wav"_s;
        } else if (kind == u"vanished"_s) {
            // Removed after the window has opened it, so the session still names a song that is no
            // longer on disk.
            QVERIFY(QFile::remove(song));
            expected = SongTagErrorKind::missing;
        } else if (kind == u"read-only folder"_s) {
            QVERIFY(QFile::setPermissions(own.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
            expected = SongTagErrorKind::read_only_folder;
        } else {
            // On POSIX systems, replacing a file by renaming needs write permission on the folder
            // alone, so a song marked read-only could still be swapped. The expected error and the
            // unchanged bytes show that the song's own permission is respected.
            QVERIFY(QFile::setPermissions(song, QFileDevice::ReadOwner));
            expected = SongTagErrorKind::read_only_song;
        }
        t.dialogs->yes_no_answers.enqueue(true);
        t.window->embed_lyrics_in_song();

        const QString status = test::status_text(*t.window);
        // The expected text comes from the same function that words the error, so this proves the
        // kind, path and details but not the wording. The next check looks at the wording itself:
        // it must begin with 歌詞 and name the song.
        QCOMPARE(status, song_tag_error_message(SongTagError(SongTagAction::write, expected, song, details)));
        QVERIFY2(status.startsWith(u"歌詞"_s) && status.contains(song), qPrintable(status));
        QVERIFY(QFile::setPermissions(own.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        // The row with the vanished song expects an empty folder: a failed write must not bring
        // the file back.
        QCOMPARE(folder_listing(own.path()), kind == u"vanished"_s ? QStringList() : QStringList{name});
        if (kind != u"vanished"_s)
            QCOMPARE(test::read_all(song), before);
    }

    void embed_refuses_data()
    {
        QTest::addColumn<bool>("with_song");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("status");
        QTest::newRow("no song") << false << LINES << u"先に音声ファイルを開いてください"_s;
        QTest::newRow("no lines") << true << QStringList() << u"曲に書き込む歌詞がありません"_s;
    }
    void embed_refuses()
    {
        QFETCH(bool, with_song);
        QFETCH(QStringList, lines);
        QFETCH(QString, status);
        const QString song = with_song ? song_in_new_folder(u"song.mp3"_s) : QString();
        const QByteArray before = with_song ? test::read_all(song) : QByteArray();
        auto t = test::make_window();
        QVERIFY(prepare(t, song, lines));
        t.window->embed_lyrics_in_song();
        QCOMPARE(test::status_text(*t.window), status);
        // The refusal comes before the question, so the user is not asked to confirm a write that
        // cannot take place.
        QCOMPARE(t.dialogs->asked.size(), 0);
        if (with_song)
            QCOMPARE(test::read_all(song), before);
    }

    // The rows also fix how tag text becomes lines: [ti:] and [ar:] go to the metadata and give no
    // line, spaces after a stamp are kept, CRLF leaves no stray carriage return, and a line
    // without a stamp is taken as it is.
    void opening_a_song_reads_its_tags_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("ffmpeg_tags");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("title");
        QTest::newRow("FLAC's LYRICS comment")
            << u"song.flac"_s << QStringList{u"LYRICS=[ti:タグの題]\n[00:01.00]一行目\n[00:02.50]二行目"_s}
            << QStringList{u"[00:01.00]一行目"_s, u"[00:02.50]二行目"_s} << u"タグの題"_s;
        QTest::newRow("M4A's lyrics item") << u"song.m4a"_s << QStringList{u"lyrics=[00:03.00]  字下げ\nただの行"_s}
                                           << QStringList{u"[00:03.00]  字下げ"_s, u"ただの行"_s} << QString();
        QTest::newRow("Ogg Vorbis's LYRICS comment")
            << u"song.ogg"_s << QStringList{u"lyrics=[ar:歌手]\r\n[00:00.50]<00:00.50>ワード <00:01.00>単位<00:02.00>"_s}
            << QStringList{u"[00:00.50]<00:00.50>ワード <00:01.00>単位<00:02.00>"_s} << QString();
    }
    void opening_a_song_reads_its_tags()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, ffmpeg_tags);
        QFETCH(QStringList, lines);
        QFETCH(QString, title);
        const QString song = song_in_new_folder(name, ffmpeg_tags);
        auto t = test::make_window();
        t.dialogs->file_answers.enqueue(song);
        t.window->open_audio();
        // Read before the song is drawn, whose end the status bar tells next.
        QCOMPARE(test::status_text(*t.window), u"曲のタグから歌詞を読み込みました: %1"_s.arg(name));
        CHECK_LINES(*t.window, lines);
        QCOMPARE(t.window->lyrics_document().metadata().ti, title);
        QVERIFY(!t.window->lyrics_document().is_modified());
        // The first line is selected at once, ready for work to start there.
        QCOMPARE(test::selected_row(*t.window), 0);
        // One step that undo takes back.
        t.window->undo();
        CHECK_LINES(*t.window, QStringList());
    }

    // The SYLT frame's stamps, written by this program, come back as stamped lines.
    void opening_a_song_reads_its_synchronised_lyrics()
    {
        const QString song = song_in_new_folder(u"song.mp3"_s);
        // The second line has two stamps for one text. It must come back as a single line with
        // both stamps, not as two lines at 2 and 5 seconds.
        const QStringList written{u"[00:01.00]一行目"_s, u"[00:02.00][00:05.00]くりかえし"_s};
        write_lyrics_to_song(song, {}, written, u"lf"_s);
        auto t = test::make_window();
        OpenRequest request;
        request.song = song;
        // Takes the route of files handed to the program as a request instead of the open dialog;
        // the tags must be read there too.
        t.window->open_files(request);
        CHECK_LINES(*t.window, written);
        QCOMPARE(test::status_text(*t.window), u"曲のタグから歌詞を読み込みました: song.mp3"_s);
    }

    void tags_are_not_read_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::newRow("lyrics already loaded") << u"loaded"_s;
        QTest::newRow("a matching LRC beside the song") << u"lrc"_s;
        QTest::newRow("a matching text file beside the song") << u"txt"_s;
    }
    void tags_are_not_read()
    {
        QFETCH(QString, situation);
        // The song does carry lyrics in its tags, so finding other lines in the window means they
        // were passed over in favour of what was there.
        const QString song = song_in_new_folder(u"song.flac"_s, {u"LYRICS=[00:01.00]タグの歌詞"_s});
        auto t = test::make_window();
        QStringList expected;
        if (situation == u"loaded"_s) {
            expected = {u"読み込んだ歌詞"_s};
            QVERIFY(prepare(t, QString(), expected));
        } else {
            expected = {u"[00:02.00]横のファイル"_s};
            // The situation doubles as the suffix, giving song.lrc or song.txt beside song.flac.
            // Its stamp and text differ from the tag's, which shows where the lines came from.
            QVERIFY(test::write_all(QFileInfo(song).dir().filePath(u"song."_s + situation), "[00:02.00]横のファイル\n"));
        }
        QVERIFY(test::open_song(t.dialogs, *t.window, song));
        CHECK_LINES(*t.window, expected);
        QVERIFY(!test::status_text(*t.window).startsWith(u"曲のタグ"_s));
    }

    // A list emptied by hand or by "歌詞を全て削除" holds nothing to keep: the
    // next song's tags fill it as on a fresh start, as one undo step.
    void tags_fill_an_emptied_list_data()
    {
        QTest::addColumn<bool>("cleared"); // by the clear-all command, else line by line
        QTest::newRow("the last line deleted") << false;
        QTest::newRow("every line cleared") << true;
    }
    void tags_fill_an_emptied_list()
    {
        QFETCH(bool, cleared);
        const QString song = song_in_new_folder(u"song.flac"_s, {u"LYRICS=[00:01.00]タグの歌詞"_s});
        auto t = test::make_window();
        QVERIFY(prepare(t, QString(), {u"前の歌詞"_s}));
        if (cleared) {
            t.dialogs->yes_no_answers.enqueue(true);
            t.window->run_command(CommandId::clear_all);
        } else {
            // delete_line() works on the current row, so the only line is made current first.
            test::set_current_row(*t.window, 0);
            t.window->delete_line();
        }
        QVERIFY(t.window->lyric_lines().isEmpty());
        // The emptied list still counts as modified. Opening the song must nevertheless ask
        // nothing about unsaved lyrics, which the count of one dialog below confirms.
        QVERIFY(t.window->lyrics_document().is_modified());
        t.dialogs->asked.clear();

        QVERIFY(test::open_song(t.dialogs, *t.window, song));
        CHECK_LINES(*t.window, QStringList{u"[00:01.00]タグの歌詞"_s});
        QCOMPARE(test::status_text(*t.window), u"曲のタグから歌詞を読み込みました: song.flac"_s);
        QCOMPARE(t.dialogs->asked.size(), 1); // the song's open dialog alone
        // A single undo returns to the emptied list, not to the lyrics that were there before it
        // was cleared; the reading of the tags is a step of its own.
        t.window->undo();
        QVERIFY(t.window->lyric_lines().isEmpty());
    }

    // A song whose tags cannot be read still opens, with nothing loaded.
    void unreadable_tags_load_nothing()
    {
        const QString song = song_in_new_folder(u"song.mp3"_s);
        QVERIFY(test::write_all(song, "ID3\x04\x00\x00\x7f\x7f\x7f\x7f not really an MP3"));
        auto t = test::make_window();
        t.dialogs->file_answers.enqueue(song);
        t.window->open_audio();
        CHECK_LINES(*t.window, QStringList());
        // The failed read must not leave an unsaved mark on a document that is still empty.
        QVERIFY(!t.window->lyrics_document().is_modified());
    }

    void subtitles_open_as_lyrics_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("status");
        // The two text lines of the first cue become one lyric line joined by a space, and the
        // italics markup is dropped. The gap from 3.0 to 3.5 s leaves no interlude stamp; cue ends
        // are not kept for lines without word times.
        QTest::newRow("SubRip") << u"歌.srt"_s
                                << QByteArray("1\r\n00:00:01,000 --> 00:00:03,000\r\nはじめの\r\n行\r\n\r\n"
                                              "2\r\n00:00:03,500 --> 00:00:05,250\r\n<i>二行目</i>\r\n")
                                << QStringList{u"[00:01.00]はじめの 行"_s, u"[00:03.50]二行目"_s}
                                << u"字幕 歌.srt を 2 行の歌詞として読み込みました"_s;
        // The word-timed cue gets its end, 4 s, as a closing word stamp, and the plain one loses
        // its end. The voice tag is removed and the entities are decoded, so "&lt;二&gt;" reads
        // <二>.
        QTest::newRow("word-timed WebVTT")
            << u"歌.vtt"_s
            << QByteArray("WEBVTT\n\n00:00:01.000 --> 00:00:04.000\n<00:00:01.000>夜明けの <00:00:02.500>歌が\n\n"
                          "00:00:05.000 --> 00:00:06.000\n<v 歌手>&lt;二&gt; &amp; 三\n")
            << QStringList{u"[00:01.00]<00:01.00>夜明けの <00:02.50>歌が<00:04.00>"_s, u"[00:05.00]<二> & 三"_s}
            << u"字幕 歌.vtt を 2 行の歌詞として読み込みました"_s;
        // The broken timing stands on the sixth line of the file: three lines for the first cue, a
        // blank one, the number 2, then the timing. The cues around it still load, and the suffix
        // is recognised in capitals.
        QTest::newRow("SubRip with a cue that cannot be read")
            << u"歌.SRT"_s
            << QByteArray("1\n00:00:01,000 --> 00:00:02,000\n一\n\n2\n00:00:xx,000 --> 00:00:03,000\n二\n\n"
                          "3\n00:00:04,000 --> 00:00:05,000\n三\n")
            << QStringList{u"[00:01.00]一"_s, u"[00:04.00]三"_s}
            << u"字幕 歌.SRT を 2 行の歌詞として読み込みました (読み取れない字幕を 1 個飛ばしました（6 行目）)"_s;
    }
    void subtitles_open_as_lyrics()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QStringList, lines);
        QFETCH(QString, status);
        QTemporaryDir own;
        const QString subtitles = own.filePath(name);
        QVERIFY(test::write_all(subtitles, content));
        auto t = test::make_window();
        t.dialogs->file_answers.enqueue(subtitles);
        t.window->open_lyrics();

        QCOMPARE(t.dialogs->asked.first().filter,
                 u"Lyrics (*.lrc *.txt *.srt *.vtt *.ttml *.ass);;LRC / Text (*.lrc *.txt);;Subtitles (*.srt *.vtt);;TTML / ASS (*.ttml *.ass *.ssa);;All files (*.*)"_s);
        CHECK_LINES(*t.window, lines);
        QCOMPARE(test::status_text(*t.window), status);
        // Not yet saved as LRC; undo takes the whole file back.
        QVERIFY(t.window->lyrics_document().is_modified());
        // The window's modified mark has to follow the document's.
        QVERIFY(t.window->isWindowModified());
        t.window->undo();
        CHECK_LINES(*t.window, QStringList());
        t.window->redo();
        CHECK_LINES(*t.window, lines);
    }

    // TTML and ASS open with their singers, background vocals and
    // translations, unsaved, and the save writes them as enhanced LRC.
    void voiced_files_open_as_lyrics_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QByteArray>("lrc");
        // Both rows must save to this same text, so the two formats are held to one result. The
        // translation follows its line with the same stamp, and the background vocal stands in a
        // [bg: ] line of its own.
        const QByteArray lrc = "[singer:v1 person Aoi]\n[singer:v2 person Ren]\n[translation:]\n"
                               "[00:01.00]v1: <00:01.00>こん<00:01.50>にちは<00:02.00>\n[00:01.00]Hello\n"
                               "[bg: <00:01.20>ooh<00:01.80>]\n[00:03.00]v2: 世界\n";
        QTest::newRow("TTML")
            << u"歌.ttml"_s
            << QByteArray("<tt xmlns=\"http://www.w3.org/ns/ttml\" xmlns:ttm=\"http://www.w3.org/ns/ttml#metadata\">"
                          "<head><metadata><ttm:agent type=\"person\" xml:id=\"v1\"><ttm:name>Aoi</ttm:name></ttm:agent>"
                          "<ttm:agent type=\"person\" xml:id=\"v2\"><ttm:name>Ren</ttm:name></ttm:agent></metadata></head>"
                          "<body><div><p begin=\"1.000\" end=\"2.000\" ttm:agent=\"v1\"><span begin=\"1.000\" end=\"1.500\">こん</span>"
                          "<span begin=\"1.500\" end=\"2.000\">にちは</span><span ttm:role=\"x-bg\" begin=\"1.200\" end=\"1.800\">"
                          "<span begin=\"1.200\" end=\"1.800\">ooh</span></span><span ttm:role=\"x-translation\">Hello</span></p>"
                          "<p begin=\"3.000\" end=\"4.000\" ttm:agent=\"v2\">世界</p></div></body></tt>")
            << lrc;
        // The \kf values are centiseconds counted on from the line's start: 50 after 1.00 s puts
        // the second word at 1.50, and 50 more closes it at 2.00; 60 after 1.20 closes the
        // background at 1.80. The style gives the singer's id or marks a translation or
        // background, and the Name column gives the singer's name.
        QTest::newRow("ASS")
            << u"歌.ass"_s
            << QByteArray("[Script Info]\nScriptType: v4.00+\n\n[Events]\n"
                          "Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n"
                          "Dialogue: 0,0:00:01.00,0:00:02.00,v1,Aoi,0,0,0,,{\\kf50}こん{\\kf50}にちは\n"
                          "Dialogue: 0,0:00:01.00,0:00:02.00,Translation,Aoi,0,0,0,,Hello\n"
                          "Dialogue: 0,0:00:01.20,0:00:01.80,Background,Aoi,0,0,0,,{\\kf60}ooh\n"
                          "Dialogue: 0,0:00:03.00,0:00:04.00,v2,Ren,0,0,0,,世界\n")
            << lrc;
    }
    void voiced_files_open_as_lyrics()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QByteArray, lrc);
        QTemporaryDir own;
        const QString song = own.filePath(u"歌.mp3"_s);
        // The song shares the lyrics file's base name and folder, and the LRC is expected beside
        // both under that name.
        QVERIFY(QFile::copy(m_tone, song));
        const QString file = own.filePath(name);
        QVERIFY(test::write_all(file, content));
        auto t = test::make_window();
        t.dialogs->file_answers.enqueue(file);
        t.window->open_lyrics();
        LyricsDocument &document = t.window->lyrics_document();
        // Three rows for four pieces of text: the background vocal is a row of its own, placed by
        // its start at 1.20 s, while the translation hangs on the first row and is read through a
        // role.
        CHECK_LINES(*t.window, (QStringList{u"[00:01.00]<00:01.00>こん<00:01.50>にちは<00:02.00>"_s,
                                            u"[00:01.20]<00:01.20>ooh<00:01.80>"_s, u"[00:03.00]世界"_s}));
        QCOMPARE(document.voice(0).singer, u"v1"_s);
        QVERIFY(document.voice(1).background);
        QCOMPARE(document.voice(2).singer, u"v2"_s);
        QCOMPARE(document.data(document.index(0), LyricsDocument::TranslationRole).toString(), u"Hello"_s);
        QVERIFY(document.is_modified());
        t.window->save_lrc();
        QCOMPARE(test::read_all(own.filePath(u"歌.lrc"_s)), lrc);
        // Saving writes a new LRC; the file that was opened must keep its bytes.
        QCOMPARE(test::read_all(file), content);
        QVERIFY(!document.is_modified());
    }

    // The song beside the subtitles opens with them; the save writes the
    // LRC beside the song and leaves the subtitles as they were.
    void subtitles_save_as_lrc()
    {
        QTemporaryDir own;
        const QString song = own.filePath(u"歌.mp3"_s);
        QVERIFY(QFile::copy(m_tone, song));
        const QString subtitles = own.filePath(u"歌.srt"_s);
        // The second cue has a broken timing, so the skipped-cue notice has to appear together
        // with the news that the song was opened.
        const QByteArray content = "1\n00:00:01,000 --> 00:00:02,000\n一\n\n2\n00:00:bad --> 00:00:03,000\n二\n\n";
        QVERIFY(test::write_all(subtitles, content));
        auto t = test::make_window();
        t.dialogs->file_answers.enqueue(subtitles);
        t.window->open_lyrics();
        // Only the subtitles were chosen in the dialog; the song came along because it has the
        // same base name.
        QCOMPARE(t.window->song_session().path(), std::optional<QString>(song));
        QCOMPARE(test::status_text(*t.window),
                 u"同じ名前の曲 歌.mp3 も開きました (読み取れない字幕を 1 個飛ばしました（6 行目）)"_s);
        CHECK_LINES(*t.window, QStringList{u"[00:01.00]一"_s});

        t.window->save_lrc();
        // No header is written, as the subtitles gave no title or singer, and the cue's end at 2 s
        // is not carried over.
        QCOMPARE(test::read_all(own.filePath(u"歌.lrc"_s)), QByteArray("[00:01.00]一\n"));
        QCOMPARE(test::read_all(subtitles), content);
        QVERIFY(!t.window->lyrics_document().is_modified());
    }

    void unreadable_subtitles_change_nothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("SubRip without one cue") << u"bad.srt"_s << QByteArray("just some text\nand more\n");
        QTest::newRow("a folder named .vtt") << u"folder.vtt"_s << QByteArray();
        QTest::newRow("a missing file") << u"missing.srt"_s << QByteArray();
    }
    void unreadable_subtitles_change_nothing()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QTemporaryDir own;
        const QString path = own.filePath(name);
        // Empty content marks the rows that write no file: the folder row makes a directory under
        // the name, and the missing row makes nothing at all.
        if (!content.isEmpty())
            QVERIFY(test::write_all(path, content));
        else if (name.startsWith(u"folder"_s))
            QVERIFY(QDir(own.path()).mkdir(name));
        auto t = test::make_window();
        const QStringList kept{u"[00:01.00]元の歌詞"_s};
        // Lyrics marked as saved are in place beforehand, so a failed open can be seen to leave
        // both the lines and the saved state alone.
        QVERIFY(prepare(t, QString(), kept));
        t.dialogs->file_answers.enqueue(path);
        t.window->open_lyrics();
        CHECK_LINES(*t.window, kept);
        QVERIFY(!t.window->lyrics_document().is_modified());
        const QString status = test::status_text(*t.window);
        // The reason varies with the row, so the check covers the fixed opening and the file's
        // name.
        QVERIFY2(status.startsWith(u"歌詞ファイルを読み込めませんでした: "_s) && status.contains(name), qPrintable(status));
    }
};

// The Q_OBJECT class is defined in this .cpp and not in a header, so the code moc generates for it
// has to be included here, after the class.
QTEST_MAIN(TestMainWindowFormats)
#include "test_main_window_formats.moc"

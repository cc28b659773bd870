// The messages the libraries write for the person come out in Japanese
// without a translator and in English with the English translation loaded,
// their values filled in and their plural forms chosen by the count.

#include "app/main_window.h"
#include "lyrics/lyrics_document.h"
#include "lyrics/lyrics_file.h"
#include "lyrics/recovery_file.h"
#include "lyrics/song_tags.h"
#include "lyrics/subtitle_export.h"
#include "lyrics/subtitle_import.h"
#include "timing/stamp_calibration.h"
#include "timing/timing_check.h"
#include "waveform/overview_texts.h"
#include "waveform/waveform_render.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

#include <cerrno>
#include <functional>
#include <vector>

using namespace Qt::StringLiterals;
using namespace tavrinel;

namespace {

// What a library throws, as its message.
QString thrown(const std::function<void()> &action)
{
    // Other exception types are not caught here, so they leave the helper instead of turning into
    // a text.
    try {
        action();
    } catch (const UserFacingError &e) {
        return e.message();
    }
    // This marker equals none of the expected texts, so an action that wrongly succeeds shows up
    // as a failed comparison.
    return u"(nothing thrown)"_s;
}

// Everything outside the metadata is filled in with the current format version, so the metadata
// passed in is what decides how decoding ends. With only "ti" in it, the row below expects the
// complaint to name "ar".
QByteArray recovery_json(const QJsonObject &metadata)
{
    QJsonObject root{{u"format"_s, u"tavrinel-recovery"_s},
                     {u"version"_s, RECOVERY_FORMAT_VERSION},
                     {u"saved_at"_s, u"2024-01-31T23:59:58.125Z"_s},
                     {u"audio_path"_s, QJsonValue::Null},
                     {u"metadata"_s, metadata},
                     {u"lines"_s, QJsonArray()}};
    return QJsonDocument(root).toJson();
}

// The cues differ only in their line numbers. The number of arguments gives the count that selects
// the singular or plural wording.
QList<SkippedCue> skipped_at(std::initializer_list<int> line_numbers)
{
    QList<SkippedCue> skipped;
    for (const int line : line_numbers)
        skipped.append(SkippedCue{line, SkipReason::unreadable_time});
    return skipped;
}

// One row of the table. The message is a function, not a finished string, because its text depends
// on whether the translator is installed at the moment it is called. The folder is handed in for
// rows that need a real path.
struct LibraryText {
    const char *name;
    std::function<QString(const QString &folder)> message;
    QString japanese;
    QString english;
};

// A row's position is its identity: add_rows() stores the index and message() looks it up in a
// freshly built table. The order must therefore be the same on each call, and must not depend on
// the language or on which pass is running.
std::vector<LibraryText> library_texts()
{
    return {
        {"recovery: empty file", [](const QString &) { return thrown([] { (void)decode_recovery({}); }); },
         u"空のファイルです"_s, u"The file is empty"_s},
        {"recovery: a key missing from the metadata",
         [](const QString &) {
             return thrown([] { (void)decode_recovery(recovery_json({{u"ti"_s, u""_s}})); });
         },
         u"metadata に項目「ar」がありません"_s, u"The metadata has no item \"ar\""_s},
        {"lyrics file: blank",
         [](const QString &folder) {
             const QString path = folder + u"/blank.lrc"_s;
             QFile file(path);
             // The file holds five bytes, all white space, so it is blank without having size
             // zero. A failed write returns a text that matches neither language, so the row fails
             // rather than testing a file that was never made.
             if (!file.open(QIODevice::WriteOnly) || file.write(" \r\n\t\n") < 0)
                 return u"(not written)"_s;
             // QFile buffers its writes. Closing it first puts the bytes on disk before the reader
             // opens the same path.
             file.close();
             return thrown([&] { (void)read_lyrics_text(path); });
         },
         u"歌詞ファイルが空です: blank.lrc"_s, u"The lyrics file is empty: blank.lrc"_s},
        {"lyrics file: missing",
         [](const QString &folder) { return thrown([&] { (void)read_lyrics_text(folder + u"/gone.lrc"_s); }); },
         u"歌詞ファイルを読み込めませんでした: %1 (ファイルが存在しません)"_s,
         u"Could not read the lyrics file: %1 (The file does not exist)"_s},
        {"waveform: colour", [](const QString &) { return thrown([] { (void)parse_colour_text(u"#12"_s); }); },
         u"色の指定「#12」を色として解釈できません。"_s, u"Cannot read \"#12\" as a colour."_s},
        {"waveform: no samples", [](const QString &) {
             // The size of 10 by 10 is not empty, which leaves the missing samples as the thing to
             // complain about.
             return thrown([] { (void)draw_waveform({}, 10, 10, Qt::white, Qt::black); });
         },
         u"音声にサンプルがひとつもないため、波形を描画できません。"_s,
         u"The audio has no samples, so the waveform cannot be drawn."_s},
        {"song tags: format",
         [](const QString &) {
             return song_tag_error_message(
                 SongTagError(SongTagAction::write, SongTagErrorKind::unsupported_format, u"/m/a.wav"_s, u"wav"_s));
         },
         u"歌詞をタグに書き込めませんでした: /m/a.wav (この形式 (wav) には歌詞を書き込めません。MP3, FLAC, Ogg Vorbis, "
         u"Opus, M4A に対応しています)"_s,
         u"Could not write the lyrics to the tags: /m/a.wav (Lyrics cannot be written to this format (wav). "
         u"Supported: MP3, FLAC, Ogg Vorbis, Opus, M4A)"_s},
        {"song tags: the read-back differs",
         [](const QString &) {
             // The 2 given here is the count that appears in both expected texts, as "2 個" and
             // "found: 2".
             return song_tag_error_message(
                 SongTagError(SongTagAction::write, SongTagErrorKind::verify_failed, u"/m/a.mp3"_s)
                     .with_mismatch(SongTagMismatch::synced_lyrics, 2));
         },
         u"歌詞をタグに書き込めませんでした: /m/a.mp3 (書き込んだタグを読み直すと内容が一致しませんでした "
         u"(時刻付きの歌詞 (SYLT): 2 個)。曲は元のままです)"_s,
         u"Could not write the lyrics to the tags: /m/a.mp3 (The tags read back do not match what was written "
         u"(synchronised lyrics (SYLT) found: 2). The song is unchanged)"_s},
        {"song tags: changed by another program",
         [](const QString &) {
             return song_tag_error_message(
                 SongTagError(SongTagAction::write, SongTagErrorKind::changed_meanwhile, u"/m/a.mp3"_s));
         },
         u"歌詞をタグに書き込めませんでした: /m/a.mp3 (書き込み中に別のプログラムが曲を変更したため、置き換えませんでした)"_s,
         u"Could not write the lyrics to the tags: /m/a.mp3 (Another program changed the song while it was being "
         u"written, so it was not replaced)"_s},
        {"song tags: disk full",
         [](const QString &) {
             // The errno value becomes the last part of the message, and it is expected in the
             // program's own wording for both languages, not in the system's.
             return song_tag_error_message(
                 SongTagError(SongTagAction::write, SongTagErrorKind::copy_failed, u"/m/a.mp3"_s, {}, ENOSPC));
         },
         u"歌詞をタグに書き込めませんでした: /m/a.mp3 (作業用のコピーを作れませんでした: ディスクの空き容量が足りません)"_s,
         u"Could not write the lyrics to the tags: /m/a.mp3 (Could not make a working copy: There is not enough "
         u"free space on the disk)"_s},
        {"timing check: one line",
         [](const QString &) { return timing_issues_note({u"[00:01.00]a"_s, u"b"_s}); },
         u"タイムスタンプのない行 1 行 (最初: 2 行目)"_s, u"1 line without a stamp (first: line 2)"_s},
        {"timing check: lines of both kinds",
         [](const QString &) {
             return timing_issues_note({u"a"_s, u"[00:05.00]b"_s, u"c"_s, u"[00:01.00]d"_s, u"[00:00.50]e"_s});
         },
         u"タイムスタンプのない行 2 行 (最初: 1 行目) / 前の行より早いタイムスタンプ 2 行 (最初: 4 行目)"_s,
         u"2 lines without a stamp (first: line 1) / 2 stamps earlier than the line before (first: line 4)"_s},
        {"subtitles: one skipped", [](const QString &) { return skipped_cues_message(skipped_at({7})); },
         u"読み取れない字幕を 1 個飛ばしました（7 行目）"_s, u"Skipped 1 unreadable subtitle (line 7)"_s},
        {"subtitles: more skipped than listed",
         [](const QString &) { return skipped_cues_message(skipped_at({1, 2, 3, 4, 5, 9})); },
         u"読み取れない字幕を 6 個飛ばしました（1, 2, 3, 4, 5 ほか 行目）"_s,
         u"Skipped 6 unreadable subtitles (lines 1, 2, 3, 4, 5 and more)"_s},
        {"calibration: too few presses",
         [](const QString &) { return describe_measurement(DelayMeasurement{1, 0, 2, std::nullopt}); },
         u"クリックに合った Enter が 1 回しかありません。8 回以上必要です。保存できません。\n"
         u"クリックから離れた Enter 0 回と、同じクリックへの 2 回目以降の Enter 2 回は数えていません"_s,
         u"Only 1 Enter press matched a click. At least 8 are needed. Cannot save.\n"
         u"Not counted: Enter presses away from any click: 0; second and later presses for one click: 2"_s},
        {"export filters", [](const QString &) { return export_filters(); },
         u"SubRip (*.srt);;WebVTT (*.vtt);;ASS カラオケ (*.ass);;TTML (*.ttml)"_s,
         u"SubRip (*.srt);;WebVTT (*.vtt);;ASS karaoke (*.ass);;TTML (*.ttml)"_s},
        {"whole-song view", [](const QString &) {
             const OverviewTexts texts = overview_texts(OverviewState::failed, u"a.mp3"_s, u"x"_s);
             return texts.name + u" | "_s + texts.description;
         },
         u"曲全体の波形: a.mp3 を描画できません | 描画エラー: x"_s, u"Whole-song view: cannot draw a.mp3 | Drawing error: x"_s},
        {"undo step of the document",
         [](const QString &) {
             LyricsDocument document;
             // This step carries a fixed name that is not translated. Undo must return the newer
             // offset step, so getting "lines" back would fail the row.
             document.replace_lines({u"[00:01.00]a"_s}, u"lines"_s);
             (void)document.apply_offset(100, 0);
             const std::optional<LyricsDocument::Step> step = document.undo();
             return step ? step->name : u"(no step)"_s;
         },
         u"オフセットの反映"_s, u"offset applied to the stamps"_s},
        // The window's texts are looked up under its class name, namespace and all.
        {"window", [](const QString &) { return MainWindow::tr("先に音声ファイルを開いてください"); },
         u"先に音声ファイルを開いてください"_s, u"Open an audio file first"_s},
    };
}

} // namespace

// Runs the same table twice, first with no translator and then with the English one. The data
// functions store only an index and the expected text; the message itself is built inside the test
// function, when the language is settled.
class TestLibraryTexts : public QObject
{
    Q_OBJECT

private:
    // Shared by both passes. The blank file is written again each time its row runs, while
    // gone.lrc must never be created here, since its row needs it to be missing.
    QTemporaryDir folder;
    // Installing a translator does not hand over ownership, so it is kept as a member that
    // outlives each installation.
    QTranslator english;

    void add_rows(bool in_english)
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("expected");
        const std::vector<LibraryText> texts = library_texts();
        for (std::size_t i = 0; i < texts.size(); ++i) {
            const QString expected = in_english ? texts[i].english : texts[i].japanese;
            // Only the missing-file row has a %1, because its message contains the full path,
            // known only at run time and shown with the platform's separators. Calling arg() on a
            // text without a place marker would make Qt print a warning.
            QTest::newRow(texts[i].name) << int(i)
                                         << (expected.contains(u"%1"_s)
                                                 ? expected.arg(QDir::toNativeSeparators(folder.path() + u"/gone.lrc"_s))
                                                 : expected);
        }
    }

    // Builds the table anew and calls one entry, so the text is looked up under the translator
    // installed right now. An index out of range throws from at().
    QString message(int index) const { return library_texts().at(std::size_t(index)).message(folder.path()); }

private slots:
    // Qt Test runs this before the data functions, which already use the folder's path. If a check
    // here fails, the test functions are not run.
    void initTestCase()
    {
        QVERIFY(folder.isValid());
        QVERIFY2(english.load(QStringLiteral(TAVRINEL_TEST_QM)), TAVRINEL_TEST_QM);
    }

    void japanese_without_translator_data() { add_rows(false); }
    // Relies on no translator being installed: the Japanese texts are the source strings
    // themselves.
    void japanese_without_translator()
    {
        QFETCH(int, index);
        QFETCH(QString, expected);
        QCOMPARE(message(index), expected);
    }

    void english_with_translator_data() { add_rows(true); }
    void english_with_translator()
    {
        QFETCH(int, index);
        QFETCH(QString, expected);
        QVERIFY(QCoreApplication::installTranslator(&english));
        const QString shown = message(index);
        // Removed before the comparison, because a failing QCOMPARE returns from the function at
        // once and would leave English installed for whatever runs next.
        QCoreApplication::removeTranslator(&english);
        QCOMPARE(shown, expected);
    }
};

// A core application is enough for installing translators, and the window's text comes from the
// static tr(), so no window is created.
QTEST_GUILESS_MAIN(TestLibraryTexts)
#include "tst_library_texts.moc"

// Singers, background vocals and text layers: enhanced LRC read and written,
// the document's voice steps undone and redone and moved with their rows,
// and the recovery file keeping them.

#include "lyrics/line_voices.h"
#include "lyrics/lyrics_document.h"
#include "lyrics/lyrics_file.h"
#include "lyrics/recovery_file.h"

#include <QAbstractItemModelTester>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace tavrinel;

// Runs lyric lines and their voices through the LRC writer and reader, the document and the
// recovery format, and compares whole results. A LyricsVoices runs parallel to the lines: entry i
// of its lines describes lyric line i, and its singers list declares the ids those entries use.
// Small builder functions make such voices, and one duet fixture serves several tests. Each slot
// with a _data partner runs once per row of that table, and each test builds its own document or
// snapshot, so the tests share no changing state. The metatype declaration lets LyricsVoices be a
// column of those tables.
Q_DECLARE_METATYPE(tavrinel::LyricsVoices)

namespace {

// Empty parts are kept, so a text ending in a line break would give one more, empty row.
QStringList rows(const QString &text)
{
    return text.split(u'\n');
}

// Sets the id alone; the matching Singer has to be declared in LyricsVoices::singers, as a
// recovery file naming an undeclared id is refused.
LineVoice sung_by(const QString &id)
{
    LineVoice voice;
    voice.singer = id;
    return voice;
}

LineVoice background()
{
    LineVoice voice;
    voice.background = true;
    return voice;
}

// Takes the voice by value and returns the changed copy, so calls nest: duet_voices() gives one
// line both layers that way. The empty default language is what the reader yields for a header
// without one, or for no header.
LineVoice translated(LineVoice voice, const QString &text, const QString &language = {})
{
    voice.set_layer(LayerKind::translation, text, language);
    return voice;
}

LineVoice romanised(LineVoice voice, const QString &text, const QString &language = {})
{
    voice.set_layer(LayerKind::roman, text, language);
    return voice;
}

// A song of two singers, a group, background vocals and both layers.
LyricsVoices duet_voices()
{
    LyricsVoices voices;
    voices.singers = {{u"v1"_s, u"Aoi"_s, SingerKind::person},
                      {u"v2"_s, u"Ren Kato"_s, SingerKind::person},
                      {u"v1000"_s, u"all"_s, SingerKind::group}};
    // Matches DUET_LINES by index, so the two must be changed together. The fourth entry is plain
    // because that line is a bare time with no text.
    voices.lines = {romanised(translated(sung_by(u"v1"_s), u"Hello"_s, u"en"_s), u"konnichiwa"_s, u"ja-Latn"_s),
                    background(),
                    translated(sung_by(u"v2"_s), u"World"_s, u"en"_s),
                    LineVoice{},
                    sung_by(u"v1000"_s)};
    return voices;
}

// The first two lines carry word tags and overlap: the background line starts at 1.20 s while the
// first is sung until 2.00 s. The others are timed by the line only.
const QStringList DUET_LINES = {
    u"[00:01.00]<00:01.00>こん<00:01.50>にちは<00:02.00>"_s,
    u"[00:01.20]<00:01.20>ooh <00:01.60>ah<00:01.90>"_s,
    u"[00:03.00]世界"_s,
    u"[00:05.00]"_s,
    u"[00:06.00]みんなで"_s,
};

} // namespace

class TestLineVoices : public QObject
{
    Q_OBJECT

private slots:
    void writes_enhanced_lrc_data();
    void writes_enhanced_lrc();
    void reads_what_it_writes_data();
    void reads_what_it_writes();
    void old_files_read_as_before_data();
    void old_files_read_as_before();
    void reads_voiced_files_data();
    void reads_voiced_files();
    void pasted_translations_data();
    void pasted_translations();
    void document_voice_steps_undo_and_redo();
    void voices_move_with_their_rows_data();
    void voices_move_with_their_rows();
    void text_edits_keep_the_voice();
    void opened_voices_undo_with_the_file();
    void layers_pasted_are_one_step();
    void recovery_keeps_voices();
    void recovery_refuses_broken_voices_data();
    void recovery_refuses_broken_voices();
};

void TestLineVoices::writes_enhanced_lrc_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<LyricsVoices>("voices");
    QTest::addColumn<QStringList>("expected");

    // Without voices the writer adds no header and changes nothing, even where typed text looks
    // like a voice tag or two lines share a time.
    QTest::newRow("plain lines stay exactly as they are")
        << QStringList{u"[00:01.00]v1: typed"_s, u"[00:01.00]same time"_s} << LyricsVoices{}
        << QStringList{u"[00:01.00]v1: typed"_s, u"[00:01.00]same time"_s};
    // Five lines become thirteen: five headers, singers before layers, then eight body lines. Each
    // layer line follows its own line under the same time tag, without a voice tag. The background
    // line loses its [00:01.20], since its first word tag holds the same time.
    QTest::newRow("a duet with layers and background vocals")
        << DUET_LINES << duet_voices()
        << QStringList{u"[singer:v1 person Aoi]"_s,
                       u"[singer:v2 person Ren Kato]"_s,
                       u"[singer:v1000 group all]"_s,
                       u"[translation:en]"_s,
                       u"[roman:ja-Latn]"_s,
                       u"[00:01.00]v1: <00:01.00>こん<00:01.50>にちは<00:02.00>"_s,
                       u"[00:01.00]Hello"_s,
                       u"[00:01.00]konnichiwa"_s,
                       u"[bg: <00:01.20>ooh <00:01.60>ah<00:01.90>]"_s,
                       u"[00:03.00]v2: 世界"_s,
                       u"[00:03.00]World"_s,
                       u"[00:05.00]"_s,
                       u"[00:06.00]v1000: みんなで"_s};
    // The [bg: form has no line tag, so the line's time would be lost if it did not move into a
    // word tag before the text.
    QTest::newRow("a background line timed as a whole gets its time as a word tag")
        << QStringList{u"[00:01.00]main"_s, u"[00:01.50]ooh"_s}
        << LyricsVoices{{}, {LineVoice{}, background()}}
        << QStringList{u"[00:01.00]main"_s, u"[bg: <00:01.50>ooh]"_s};
    // The reader pairs a layer with its line by equal time, so the translation repeats both time
    // tags. The header is written even when the language is empty.
    QTest::newRow("a line repeated at two times carries its translation at both")
        << QStringList{u"[00:01.00][00:30.00]chorus"_s}
        << LyricsVoices{{}, {translated(LineVoice{}, u"コーラス"_s)}}
        << QStringList{u"[translation:]"_s, u"[00:01.00][00:30.00]chorus"_s, u"[00:01.00][00:30.00]コーラス"_s};
}

void TestLineVoices::writes_enhanced_lrc()
{
    QFETCH(QStringList, lines);
    QFETCH(LyricsVoices, voices);
    QFETCH(QStringList, expected);
    // The whole list is compared, so the order of headers and body lines counts as well as their
    // text.
    QCOMPARE(write_voiced_lrc(lines, voices), expected);
}

void TestLineVoices::reads_what_it_writes_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<LyricsVoices>("voices");

    QTest::newRow("a duet with layers and background vocals") << DUET_LINES << duet_voices();
    // No singer or background marks this file as voiced. The layer header alone must do it, since
    // same-time lines in a plain file stay separate lines.
    QTest::newRow("translations alone") << QStringList{u"[00:01.00]one"_s, u"[00:02.00]two"_s}
                                        << LyricsVoices{{}, {translated(LineVoice{}, u"一"_s), translated(LineVoice{}, u"二"_s)}};
    // Depends on the header: without layer headers the first same-time line is taken as a
    // translation, and the romanisation would come back as the wrong kind.
    QTest::newRow("romanisation alone, no translation")
        << QStringList{u"[00:01.00]一"_s} << LyricsVoices{{}, {romanised(LineVoice{}, u"ichi"_s, u"ja-Latn"_s)}};
    // One voice tag, however often repeated, does not make a file voiced. The singer's header has
    // to, or "v1: " would come back as part of the lyrics.
    QTest::newRow("one singer on every line")
        << QStringList{u"[00:01.00]a"_s, u"[00:02.00]b"_s}
        << LyricsVoices{{{u"v1"_s, u"Solo"_s, SingerKind::person}}, {sung_by(u"v1"_s), sung_by(u"v1"_s)}};
    // The second line shares the first one's time but has a voice tag of its own, which keeps it
    // from being read as a layer.
    QTest::newRow("two singers at the same moment are two lines, not a translation")
        << QStringList{u"[00:01.00]high"_s, u"[00:01.00]low"_s}
        << LyricsVoices{{{u"v1"_s, {}, SingerKind::person}, {u"v2"_s, {}, SingerKind::person}},
                        {sung_by(u"v1"_s), sung_by(u"v2"_s)}};
    // 00:01.505 has three decimals and must not return as 00:01.50 or 00:01.51 after its trip
    // through a word tag. The last line has two line tags and no word tags, and both must survive.
    QTest::newRow("a background line's tags keep their digits, a second line tag stays")
        << QStringList{u"[00:01.00]main"_s, u"[00:01.505]ooh"_s, u"[00:02.00][00:09.00]ah"_s}
        << LyricsVoices{{}, {LineVoice{}, background(), background()}};
    // The translation has to return to the background line it was set on, not to the main line
    // above it.
    QTest::newRow("a background line's own translation")
        << QStringList{u"[00:01.00]main"_s, u"[00:01.50]<00:01.50>ooh <00:01.80>ah<00:02.00>"_s}
        << LyricsVoices{{}, {LineVoice{}, translated(background(), u"おお"_s)}};
}

void TestLineVoices::reads_what_it_writes()
{
    QFETCH(QStringList, lines);
    QFETCH(LyricsVoices, voices);
    // Goes through real file bytes, so the UTF-8 encoding and the joining of lines are part of the
    // round trip.
    const QByteArray lrc = build_lrc_bytes({}, write_voiced_lrc(lines, voices), u"lf"_s);
    const ParsedLyrics read = parse_lyrics_text(QString::fromUtf8(lrc));
    // Equal lines mean that headers and voice tags were stripped and layer lines folded into their
    // line's voice.
    QCOMPARE(read.lines, lines);
    QCOMPARE(read.voices, voices);
}

void TestLineVoices::old_files_read_as_before_data()
{
    QTest::addColumn<QString>("file");

    QTest::newRow("one line typed with v1: in it") << u"[00:01.00]v1: like this\n[00:02.00]next"_s;
    // Repetition is not enough: a file without headers or [bg: lines needs two different voices
    // before its tags are read as singers.
    QTest::newRow("the same voice tag twice among other lines")
        << u"[00:01.00]v1: a\n[00:02.00]b\n[00:03.00]v1: c"_s;
    QTest::newRow("lines at the same time in a file without voices")
        << u"[00:01.00]same\n[00:01.00]time"_s;
    // A voice tag is v followed by ASCII digits. Here the number is missing, is a letter, or is a
    // full-width digit, so the text stays as typed.
    QTest::newRow("a tag that only looks like a voice") << u"[00:01.00]v: a\n[00:02.00]vx: b\n[00:03.00]v２: c"_s;
    // "singers" is not the header name "singer", so the line is kept as a lyric line and v1 stays
    // undeclared.
    QTest::newRow("a header of another name") << u"[singers:v1]\n[00:01.00]v1: a"_s;
}

void TestLineVoices::old_files_read_as_before()
{
    QFETCH(QString, file);
    const ParsedLyrics read = parse_lyrics_text(file);
    // Compared with the raw split of the file, so even a line that looks like a header must come
    // back untouched.
    QCOMPARE(read.lines, file.split(u'\n'));
    QVERIFY(read.voices.is_plain());
}

void TestLineVoices::reads_voiced_files_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<LyricsVoices>("voices");

    // What the reader declares for a voice tag that has no header: a person with an empty name.
    const Singer v1{u"v1"_s, {}, SingerKind::person};
    const Singer v2{u"v2"_s, {}, SingerKind::person};
    QTest::newRow("two voices make the file voiced, spaces after the tag are not lyrics")
        << u"[00:01.00]v1:  a\n[00:02.00]v2:b"_s << rows(u"[00:01.00]a\n[00:02.00]b"_s)
        << LyricsVoices{{v1, v2}, {sung_by(u"v1"_s), sung_by(u"v2"_s)}};
    // One voice alone would leave the file plain; the [bg: line is what turns the tags on. Its
    // single word tag becomes the line tag, giving [00:01.50]ooh. The last line has no tag and
    // gets no singer: v1 does not carry over.
    QTest::newRow("a [bg: line makes the file voiced and belongs to the line above")
        << u"[00:01.00]v1: a\n[bg: <00:01.50>ooh]\n[00:02.00]b"_s
        << rows(u"[00:01.00]a\n[00:01.50]ooh\n[00:02.00]b"_s)
        << LyricsVoices{{v1}, {sung_by(u"v1"_s), background(), LineVoice{}}};
    // The translation goes to the nearest line before it, the one of v2, not to the first line at
    // that time.
    QTest::newRow("a same-time line with a voice tag of its own is a line, a plain one a translation")
        << u"[00:01.00]v1: a\n[00:01.00]v2: b\n[00:01.00]訳"_s << rows(u"[00:01.00]a\n[00:01.00]b"_s)
        << LyricsVoices{{v1, v2}, {sung_by(u"v1"_s), translated(sung_by(u"v2"_s), u"訳"_s)}};
    // Layers are plain text under a line tag, so word tags rule a layer out even with a
    // translation declared. With no layer found, the voices stay plain.
    QTest::newRow("a same-time line with word tags is a line of its own")
        << u"[translation:en]\n[00:01.00]a\n[00:01.00]<00:01.00>b<00:02.00>"_s
        << rows(u"[00:01.00]a\n[00:01.00]<00:01.00>b<00:02.00>"_s) << LyricsVoices{};
    // With roman declared first, the first same-time line is the romanisation and the second the
    // translation, the reverse of the order used without headers.
    QTest::newRow("the headers' order decides which layer a same-time line is")
        << u"[roman:ja-Latn]\n[translation:en]\n[00:01.00]一\n[00:01.00]ichi\n[00:01.00]one"_s
        << rows(u"[00:01.00]一"_s)
        << LyricsVoices{{}, {translated(romanised(LineVoice{}, u"ichi"_s, u"ja-Latn"_s), u"one"_s, u"en"_s)}};
    // One declared layer means one layer line for each lyric line: a takes b, then c starts a new
    // line and takes d.
    QTest::newRow("with only a translation declared, a second same-time line is a line again")
        << u"[translation:]\n[00:01.00]a\n[00:01.00]b\n[00:01.00]c\n[00:01.00]d"_s
        << rows(u"[00:01.00]a\n[00:01.00]c"_s)
        << LyricsVoices{{}, {translated(LineVoice{}, u"b"_s), translated(LineVoice{}, u"d"_s)}};
    // Undeclared layers are filled as translation, then romanisation: b and c go to a. Both are
    // then taken, so d becomes a line with no singer. The v2 on the last line is needed to make
    // the file voiced at all.
    QTest::newRow("without layer headers a third same-time line is a line again")
        << u"[00:01.00]v1: a\n[00:01.00]b\n[00:01.00]c\n[00:01.00]d\n[00:02.00]v2: e"_s
        << rows(u"[00:01.00]a\n[00:01.00]d\n[00:02.00]e"_s)
        << LyricsVoices{{v1, v2}, {romanised(translated(sung_by(u"v1"_s), u"b"_s), u"c"_s), LineVoice{}, sung_by(u"v2"_s)}};
}

void TestLineVoices::reads_voiced_files()
{
    QFETCH(QString, file);
    QFETCH(QStringList, lines);
    QFETCH(LyricsVoices, voices);
    const ParsedLyrics read = parse_lyrics_text(file);
    QCOMPARE(read.lines, lines);
    QCOMPARE(read.voices, voices);
}

void TestLineVoices::pasted_translations_data()
{
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QStringList>("expected");

    const QStringList bare{u"こんにちは"_s, QString(), u"世界"_s};
    QTest::newRow("one translation a line, blank lines skipped")
        << u"Hello\n\n  World  \n"_s << QStringList{u"Hello"_s, u"World"_s};
    // The blank lyric line between the two sung ones is passed over when matching, so the first
    // and third pasted lines count as originals and are dropped.
    QTest::newRow("original and translation alternating")
        << u"こんにちは\nHello\n世界\nWorld"_s << QStringList{u"Hello"_s, u"World"_s};
    // The third line should be 世界 for an alternating text but is World, so all four lines are kept
    // as translations, the first included.
    QTest::newRow("a text that matches the lyrics only at first is not alternating")
        << u"こんにちは\nHello\nWorld\n!"_s << QStringList{u"こんにちは"_s, u"Hello"_s, u"World"_s, u"!"_s};
    // Lines of spaces give an empty list, not entries with empty text.
    QTest::newRow("nothing pasted") << u"\n \n"_s << QStringList{};
}

void TestLineVoices::pasted_translations()
{
    QFETCH(QString, pasted);
    QFETCH(QStringList, expected);
    QCOMPARE(pasted_layer_texts(pasted, {u"こんにちは"_s, QString(), u"世界"_s}, 0), expected);
}

void TestLineVoices::document_voice_steps_undo_and_redo()
{
    LyricsDocument document;
    // Checks the model's signals and indexes during every step below and reports a breach as a
    // test failure. Declared after the document so that it is destroyed first.
    QAbstractItemModelTester tester(&document, QAbstractItemModelTester::FailureReportingMode::QtTest);
    document.replace_all({u"[00:01.00]a"_s, u"[00:02.00]b"_s}, {}, u"open"_s);
    const Singer aoi{u"v1"_s, u"Aoi"_s, SingerKind::person};

    QVERIFY(document.set_singer(0, aoi));
    QCOMPARE(document.singers(), QList<Singer>{aoi});
    // The role gives a shortened name for the row: Aoi becomes Ao.
    QCOMPARE(document.data(document.index(0), LyricsDocument::SingerNameRole).toString(), u"Ao"_s);
    QCOMPARE(document.data(document.index(0), LyricsDocument::SingerRole).toInt(), 0);
    QVERIFY(!document.set_singer(0, aoi)); // no change, no step
    QVERIFY(document.toggle_background(1));
    QVERIFY(document.set_layer(0, LayerKind::translation, u"A"_s, u"en"_s));
    QCOMPARE(document.data(document.index(0), LyricsDocument::TranslationRole).toString(), u"A"_s);
    // The opening replace_all is a step too: open, singer, background and translation make 4. The
    // repeated set_singer added none.
    QCOMPARE(document.history().count(), 4);

    // Undo returns the row it touched, newest step first.
    QCOMPARE(document.undo()->row, 0); // the translation
    QVERIFY(!document.voice(0).layer(LayerKind::translation));
    QCOMPARE(document.undo()->row, 1); // the background
    QVERIFY(!document.voice(1).background);
    (void)document.undo(); // the singer, and its declaration with it
    QVERIFY(document.voice(0).singer.isEmpty());
    QVERIFY(document.singers().isEmpty());
    // A row without a singer answers with an invalid QVariant, not an empty string.
    QVERIFY(!document.data(document.index(0), LyricsDocument::SingerNameRole).isValid());

    (void)document.redo();
    (void)document.redo();
    (void)document.redo();
    // Three redos bring back singer, background and translation in that order, and the singer's
    // declaration with the first.
    LyricsVoices expected{{aoi}, {translated(sung_by(u"v1"_s), u"A"_s, u"en"_s), background()}};
    QCOMPARE(document.voices(), expected);
}

void TestLineVoices::voices_move_with_their_rows_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QStringList>("singers_after"); // each row's singer after the change

    // The rows start as v1, none, v2. An inserted line gets no singer and pushes the others down
    // with their voices.
    QTest::newRow("a line inserted above") << u"insert 0"_s << QStringList{QString(), u"v1"_s, QString(), u"v2"_s};
    QTest::newRow("a line inserted between") << u"insert 1"_s << QStringList{u"v1"_s, QString(), QString(), u"v2"_s};
    QTest::newRow("the first line removed") << u"remove 0"_s << QStringList{QString(), u"v2"_s};
    QTest::newRow("two lines removed") << u"remove2 0"_s << QStringList{u"v2"_s};
    // Three texts for three rows: each row keeps its voice while its text changes.
    QTest::newRow("texts rewritten in place") << u"rewrite"_s << QStringList{u"v1"_s, QString(), u"v2"_s};
    // Two lines replace three, so rows cannot be matched one to one and every voice is dropped.
    QTest::newRow("a list of another length") << u"replace"_s << QStringList{QString(), QString()};
}

void TestLineVoices::voices_move_with_their_rows()
{
    QFETCH(QString, change);
    QFETCH(QStringList, singers_after);
    LyricsDocument document;
    QAbstractItemModelTester tester(&document, QAbstractItemModelTester::FailureReportingMode::QtTest);
    const QStringList lines{u"[00:01.00]a"_s, u"[00:02.00]b"_s, u"[00:03.00]c"_s};
    LyricsVoices voices{{{u"v1"_s, {}, SingerKind::person}, {u"v2"_s, {}, SingerKind::person}},
                        {sung_by(u"v1"_s), LineVoice{}, sung_by(u"v2"_s)}};
    document.replace_all(lines, {}, u"open"_s, voices);
    const auto singers_now = [&document] {
        QStringList found;
        for (int row = 0; row < document.line_count(); ++row)
            found.append(document.voice(row).singer);
        return found;
    };
    // The row's change name picks the call and is also passed to it. A name not listed here falls
    // through to replace_lines, so a new row needs its own branch.
    if (change == u"insert 0"_s)
        document.insert_lines(0, {u"new"_s}, change);
    else if (change == u"insert 1"_s)
        document.insert_lines(1, {u"new"_s}, change);
    else if (change == u"remove 0"_s)
        document.remove_lines(0, 1, change);
    else if (change == u"remove2 0"_s)
        document.remove_lines(0, 2, change);
    else if (change == u"rewrite"_s)
        document.rewrite_lines({u"[00:01.50]a"_s, u"[00:02.50]b"_s, u"[00:03.50]c"_s}, std::nullopt, change);
    else
        document.replace_lines({u"x"_s, u"y"_s}, change);
    QCOMPARE(singers_now(), singers_after);
    (void)document.undo();
    // Compares all voices, not just singers, so undo must also bring back the voices of removed or
    // replaced rows.
    QCOMPARE(document.voices(), voices);
    (void)document.redo();
    QCOMPARE(singers_now(), singers_after);
}

void TestLineVoices::text_edits_keep_the_voice()
{
    LyricsDocument document;
    document.replace_all({u"a b"_s}, {}, u"open"_s, LyricsVoices{{}, {translated(background(), u"訳"_s)}});
    document.stamp_line(0, 1000, {}, std::nullopt);
    (void)document.stamp_next_word(0, 1000, std::nullopt);
    // 1000 ms becomes 00:01.00 in the line tag and in the first word's tag. The second word has no
    // time yet and stands behind a bar.
    QCOMPARE(document.lines().first(), u"[00:01.00]<00:01.00>a |b"_s);
    QCOMPARE(document.voice(0), translated(background(), u"訳"_s));
}

void TestLineVoices::opened_voices_undo_with_the_file()
{
    LyricsDocument document;
    document.replace_all({u"one"_s}, {}, u"open"_s);
    // Lines and voices arrive in one call and must form one step, so that the single undo below
    // takes back both.
    document.replace_all(DUET_LINES, {}, u"open"_s, duet_voices());
    QCOMPARE(document.voices(), duet_voices());
    (void)document.undo();
    QCOMPARE(document.lines(), QStringList{u"one"_s});
    QVERIFY(document.voices().is_plain());
    QVERIFY(!document.data(document.index(0), LyricsDocument::BackgroundRole).toBool());
    (void)document.redo();
    QCOMPARE(document.voices(), duet_voices());
}

void TestLineVoices::layers_pasted_are_one_step()
{
    LyricsDocument document;
    document.replace_all({u"[00:01.00]a"_s, u"[00:02.00]"_s, u"[00:03.00]b"_s, u"[00:04.00]c"_s}, {}, u"open"_s);
    // Two texts for four lines: the first goes to row 0, the empty row 1 is skipped, the second
    // goes to row 2 and none is left for row 3. The result counts the rows filled.
    QCOMPARE(document.set_layer_texts(0, LayerKind::translation, {u"A"_s, u"B"_s}, u"en"_s), 2);
    QCOMPARE(document.voice(0).layer(LayerKind::translation)->text, u"A"_s);
    QVERIFY(!document.voice(1).layer(LayerKind::translation)); // an interlude takes none
    QCOMPARE(document.voice(2).layer(LayerKind::translation)->text, u"B"_s);
    QVERIFY(!document.voice(3).layer(LayerKind::translation));
    // The opening and the paste: both filled rows share one step, so one undo clears them.
    QCOMPARE(document.history().count(), 2);
    (void)document.undo();
    QVERIFY(document.voices().is_plain());
}

void TestLineVoices::recovery_keeps_voices()
{
    // A fixed UTC time keeps the comparison of whole snapshots independent of the clock and the
    // local time zone.
    RecoverySnapshot snapshot{DUET_LINES, {}, std::nullopt, QDateTime(QDate(2026, 1, 2), QTime(3, 4), Qt::UTC), {},
                              duet_voices()};
    QCOMPARE(decode_recovery(encode_recovery(snapshot)), snapshot);
    // Plain lyrics write no voices at all, as files of earlier versions.
    snapshot.voices = {};
    const QByteArray plain = encode_recovery(snapshot);
    QVERIFY(!plain.contains("voices"));
    // A file without the voices key is valid and reads as plain lyrics.
    QCOMPARE(decode_recovery(plain), snapshot);
}

void TestLineVoices::recovery_refuses_broken_voices_data()
{
    QTest::addColumn<QByteArray>("voices");
    QTest::addColumn<QString>("message");

    // Each message gives the path to the faulty value, with indexes counted from 0. Here the value
    // as a whole is wrong, so the path is voices itself.
    QTest::newRow("not an object") << QByteArray("[]") << u"項目「voices」の voices が読めません"_s;
    // The snapshot has two lines, so rows 0 and 1 exist and 2 is the first one refused.
    QTest::newRow("a row past the lines")
        << QByteArray(R"({"singers":[],"lines":[{"row":2,"singer":"","background":true,"layers":[]}]})")
        << u"項目「voices」の lines[0].row が読めません"_s;
    // Rows must rise from entry to entry. The first entry, row 1, is accepted, and the fault is
    // reported at the second, whose row 0 goes back.
    QTest::newRow("rows out of order")
        << QByteArray(R"({"singers":[],"lines":[{"row":1,"singer":"","background":true,"layers":[]},)"
                      R"({"row":0,"singer":"","background":true,"layers":[]}]})")
        << u"項目「voices」の lines[1].row が読めません"_s;
    QTest::newRow("a singer nobody declared")
        << QByteArray(R"({"singers":[],"lines":[{"row":0,"singer":"v9","background":false,"layers":[]}]})")
        << u"項目「voices」の lines[0].singer が読めません"_s;
    QTest::newRow("a layer of an unknown kind")
        << QByteArray(R"({"singers":[],"lines":[{"row":0,"singer":"","background":false,)"
                      R"("layers":[{"kind":"gloss","language":"","text":"x"}]}]})")
        << u"項目「voices」の lines[0].layers[0].kind が読めません"_s;
    // For singers the path ends at the entry and does not name the faulty field, unlike the paths
    // for lines.
    QTest::newRow("a singer of an unknown kind")
        << QByteArray(R"({"singers":[{"id":"v1","name":"","kind":"robot"}],"lines":[]})")
        << u"項目「voices」の singers[0] が読めません"_s;
}

void TestLineVoices::recovery_refuses_broken_voices()
{
    QFETCH(QByteArray, voices);
    QFETCH(QString, message);
    // Has no voices of its own, so the encoded file lacks that key and the test can add it without
    // making a duplicate.
    RecoverySnapshot snapshot{{u"a"_s, u"b"_s}, {}, std::nullopt, QDateTime(QDate(2026, 1, 2), QTime(3, 4), Qt::UTC)};
    QByteArray bytes = encode_recovery(snapshot);
    // The last brace closes the outermost object, so the text inserted before it becomes one more
    // top-level member and the rest of the file stays valid.
    const qsizetype end = bytes.lastIndexOf('}');
    bytes.insert(end, QByteArray(R"(, "voices": )") + voices);
    try {
        (void)decode_recovery(bytes);
        // Reached only if the broken voices were accepted. QFAIL records the failure and returns,
        // so the catch below cannot hide it.
        QFAIL("read");
    } catch (const UserFacingError &e) {
        QCOMPARE(e.message(), message);
    }
}

// Runs on a QCoreApplication: the document is an item model and needs no display.
QTEST_GUILESS_MAIN(TestLineVoices)
#include "test_line_voices.moc"

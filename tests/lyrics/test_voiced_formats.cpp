// Singers, background vocals and layers through TTML and enhanced LRC:
// written, read back, carried from one format to the other, and read by the
// AMLL lyric package, a lyrics library of another design.

#include "lyrics/ass_import.h"
#include "lyrics/lyric_cues.h"
#include "lyrics/lyrics_file.h"
#include "lyrics/subtitle_export.h"
#include "lyrics/ttml_import.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace tavrinel;

// Lets a LyricsVoices sit in a QVariant, which is how QTest carries a data column from addColumn
// to QFETCH. The macro has to stand outside every namespace, hence the full name although the
// namespace is already in use.
Q_DECLARE_METATYPE(tavrinel::LyricsVoices)

namespace {

// Makes the voice of one row for the expected values below. A translation is tagged "en" and a
// reading "ja-Latn" whatever the text is, so a test that uses these layers must have those
// languages in its input too.
LineVoice voice_of(const QString &singer, bool background = false, const QString &translation = {},
                   const QString &roman = {})
{
    LineVoice voice;
    voice.singer = singer;
    voice.background = background;
    voice.set_layer(LayerKind::translation, translation, u"en"_s);
    voice.set_layer(LayerKind::roman, roman, u"ja-Latn"_s);
    return voice;
}

// The second row is sung over the first: 1.20 to 1.90 lies inside 1.00 to 2.00. The last tag of
// each row has no text after it and gives the end of the last word, so no end time has to be
// guessed from the next row.
const QStringList DUET_LINES = {
    u"[00:01.00]<00:01.00>こん<00:01.50>にちは<00:02.00>"_s,
    u"[00:01.20]<00:01.20>ooh <00:01.60>ah<00:01.90>"_s,
    u"[00:03.00]<00:03.00>世界<00:04.00>"_s,
    u"[00:05.00]<00:05.00>みんな <00:05.50>で<00:06.00>"_s,
};

// The voices are matched to DUET_LINES by index, so a row added to one needs a voice at the same
// place in the other. Row 1 is the background row and names no singer of its own. Only row 0 has a
// reading, which what_a_format_cannot_hold counts on, and only rows 0 and 2 have a translation.
LyricsVoices duet_voices()
{
    return LyricsVoices{{{u"v1"_s, u"Aoi"_s, SingerKind::person},
                         {u"v2"_s, u"Ren"_s, SingerKind::person},
                         {u"v1000"_s, u"all"_s, SingerKind::group}},
                        {voice_of(u"v1"_s, false, u"Hello"_s, u"konnichiwa"_s), voice_of({}, true),
                         voice_of(u"v2"_s, false, u"World"_s), voice_of(u"v1000"_s)}};
}

// Goes the way an export goes: rows and voices become cues first, then the cues become bytes. The
// singers are handed over a second time beside the cues, because the writer takes the list it
// declares as agents from that argument.
QByteArray duet_ttml(const LyricsMetadata &metadata = {})
{
    const LyricsVoices voices = duet_voices();
    return build_ttml_bytes(build_voiced_cues(DUET_LINES, voices), metadata, voices.singers, u"lf"_s);
}

// The readers' folder the test script installs them in, or nothing.
QString readers_folder()
{
    // The path is a macro set by the build, and QStringLiteral needs it to be a string literal.
    // The test is for the package inside the folder, so a folder that exists without the package
    // also gives an empty string, on which the two AMLL tests skip.
    const QString folder = QStringLiteral(TAVRINEL_READERS_DIR);
    return QFileInfo(folder + u"/node_modules/@applemusic-like-lyrics/ttml"_s).isDir() ? folder : QString();
}

} // namespace

// QTest runs a slot once for each row of the slot with the same name plus "_data", so the two
// names must change together. The class has no fields and no init step: each test builds its own
// input and none depends on another having run.
class TestVoicedFormats : public QObject
{
    Q_OBJECT

private slots:
    void ttml_holds_agents_background_and_layers();
    void ttml_reads_what_it_writes();
    void ttml_reads_other_programs_files_data();
    void ttml_reads_other_programs_files();
    void ttml_refuses_what_is_no_ttml_data();
    void ttml_refuses_what_is_no_ttml();
    void ttml_times_data();
    void ttml_times();
    void lrc_to_ttml_to_lrc_keeps_everything();
    void ttml_to_lrc_to_ttml_keeps_everything();
    void background_rows_do_not_end_their_line();
    void subtitles_name_the_singers_data();
    void subtitles_name_the_singers();
    void plain_lyrics_export_as_before_data();
    void plain_lyrics_export_as_before();
    void ass_reads_what_it_writes();
    void ass_reads_other_programs_scripts_data();
    void ass_reads_other_programs_scripts();
    void what_a_format_cannot_hold_data();
    void what_a_format_cannot_hold();
    void amll_reads_our_ttml();
    void amll_reads_our_enhanced_lrc();
};

// Compares pieces of the written text itself. The round trips below could not notice a mistake
// that the writer and the reader share, but this test would.
void TestVoicedFormats::ttml_holds_agents_background_and_layers()
{
    const QString ttml = QString::fromUtf8(duet_ttml({u"Song"_s, u"Artist"_s, {}, {}, {}}));
    QVERIFY(ttml.contains(u"<ttm:agent type=\"person\" xml:id=\"v1\"><ttm:name type=\"full\">Aoi</ttm:name></ttm:agent>"_s));
    QVERIFY(ttml.contains(u"<ttm:agent type=\"group\" xml:id=\"v1000\"><ttm:name type=\"full\">all</ttm:name></ttm:agent>"_s));
    QVERIFY(ttml.contains(u"<ttm:item name=\"artist\">Artist</ttm:item>"_s));
    // The paragraph runs from 1.000 to 2.000, the row's own first and last times, and the
    // background span inside it keeps its own 1.200 to 1.900. The space after "ooh" stands between
    // the two word spans, not inside one, and the layers come last, after the background.
    QVERIFY(ttml.contains(
        u"<p begin=\"00:00:01.000\" end=\"00:00:02.000\" itunes:key=\"L1\" ttm:agent=\"v1\">"
        "<span begin=\"00:00:01.000\" end=\"00:00:01.500\">こん</span><span begin=\"00:00:01.500\" end=\"00:00:02.000\">にちは</span>"
        "<span ttm:role=\"x-bg\" begin=\"00:00:01.200\" end=\"00:00:01.900\"><span begin=\"00:00:01.200\" end=\"00:00:01.600\">ooh</span> "
        "<span begin=\"00:00:01.600\" end=\"00:00:01.900\">ah</span></span>"
        "<span ttm:role=\"x-translation\" xml:lang=\"en\">Hello</span><span ttm:role=\"x-roman\" xml:lang=\"ja-Latn\">konnichiwa</span></p>"_s));
    // The background row is no line of its own: three lines, three keys.
    QCOMPARE(ttml.count(u"<p "_s), 3);
    // Keys count lines, not rows: rows 0, 2 and 3 become L1, L2 and L3, so the group's line is L3
    // although it is the fourth row.
    QVERIFY(ttml.contains(u"itunes:key=\"L3\" ttm:agent=\"v1000\">"_s));
}

// Everything has to come back equal: the word tags to the centisecond, the background row as a row
// of its own right after its line, the singers in their order, and the layers with their
// languages.
void TestVoicedFormats::ttml_reads_what_it_writes()
{
    const LyricsMetadata metadata{u"Song"_s, u"Artist"_s, u"Album"_s, {}, {}};
    const ParsedLyrics read = parse_ttml(QString::fromUtf8(duet_ttml(metadata)));
    QCOMPARE(read.lines, DUET_LINES);
    QCOMPARE(read.voices, duet_voices());
    QCOMPARE(read.metadata, metadata);
}

// Each row gives a whole document and what must be read from it. An empty LyricsVoices means the
// file counts as one without singers.
void TestVoicedFormats::ttml_reads_other_programs_files_data()
{
    QTest::addColumn<QString>("ttml");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<LyricsVoices>("voices");
    QTest::addColumn<QString>("artist");

    // Shared opening tag. The rows complete it with their own body and closing tag, and the last
    // two have no head element at all.
    const QString head = u"<tt xmlns=\"http://www.w3.org/ns/ttml\" xmlns:ttm=\"http://www.w3.org/ns/ttml#metadata\" "
                         "xmlns:itunes=\"http://music.apple.com/lyric-ttml-internal\" xml:lang=\"ja\">"_s;
    // A single agent tells no voices apart, so its name goes to the artist and the line gets no
    // singer. The line break and the spaces in "Line\n   one" become one space. The end of 3s
    // leaves no trace, because a line without word spans gets only its line tag.
    QTest::newRow("one agent: the artist's file, no singers")
        << head + u"<head><metadata><ttm:agent type=\"person\" xml:id=\"v1\"><ttm:name>Solo</ttm:name></ttm:agent>"
                   "</metadata></head><body><div><p begin=\"1.5s\" end=\"3s\" ttm:agent=\"v1\">Line\n   one</p></div></body></tt>"_s
        << QStringList{u"[00:01.50]Line one"_s} << LyricsVoices{} << u"Solo"_s;
    // The second line names v3, which the head does not declare: it is added after v1 and v2 as a
    // person without a name. v2 stays in the list though no line uses it. The head's texts find
    // their lines through itunes:key, so "Two" goes to L2 and "ichi" to L1, whatever order the
    // head has them in.
    QTest::newRow("an undeclared agent is declared, layers from the head by key")
        << head + u"<head><metadata><ttm:agent type=\"person\" xml:id=\"v1\"/><ttm:agent type=\"person\" xml:id=\"v2\"/>"
                   "<iTunesMetadata xmlns=\"http://music.apple.com/lyric-ttml-internal\"><translations>"
                   "<translation type=\"subtitle\" xml:lang=\"en\"><text for=\"L2\">Two</text></translation></translations>"
                   "<transliterations><transliteration xml:lang=\"ja-Latn\"><text for=\"L1\"><span>ichi</span></text>"
                   "</transliteration></transliterations></iTunesMetadata></metadata></head><body><div>"
                   "<p begin=\"00:01.000\" end=\"00:02.000\" itunes:key=\"L1\" ttm:agent=\"v1\">一</p>"
                   "<p begin=\"00:02.000\" end=\"00:03.000\" itunes:key=\"L2\" ttm:agent=\"v3\">二</p></div></body></tt>"_s
        << QStringList{u"[00:01.00]一"_s, u"[00:02.00]二"_s}
        << LyricsVoices{{{u"v1"_s, {}, SingerKind::person}, {u"v2"_s, {}, SingerKind::person}, {u"v3"_s, {}, SingerKind::person}},
                        {voice_of(u"v1"_s, false, {}, u"ichi"_s), voice_of(u"v3"_s, false, u"Two"_s)}}
        << QString();
    // 123 ms becomes 00.12 and 1999 ms becomes 02.00, so times are rounded to the nearest
    // centisecond, not cut. The space between the two spans ends up after "a", in front of the
    // next word's tag.
    QTest::newRow("word times in milliseconds round to centiseconds, spaces between spans stay")
        << head + u"<body><div><p begin=\"0.123\" end=\"2\"><span begin=\"0.123\" end=\"0.5\">a</span> "
                   "<span begin=\"0.5\" end=\"1999ms\">b</span></p></div></body></tt>"_s
        << QStringList{u"[00:00.12]<00:00.12>a <00:00.50>b<00:02.00>"_s} << LyricsVoices{} << QString();
    // The first paragraph holds only a space and is dropped with its time, so no bare [00:01.00]
    // row appears.
    QTest::newRow("an empty line is no line")
        << head + u"<body><div><p begin=\"1\" end=\"2\"> </p><p begin=\"3\" end=\"4\">x</p></div></body></tt>"_s
        << QStringList{u"[00:03.00]x"_s} << LyricsVoices{} << QString();
}

// Lines, voices and artist are checked together, since a sole agent's name moves from the voices
// to the artist: a reader that did only half of that would fail one of the comparisons.
void TestVoicedFormats::ttml_reads_other_programs_files()
{
    QFETCH(QString, ttml);
    QFETCH(QStringList, lines);
    QFETCH(LyricsVoices, voices);
    QFETCH(QString, artist);
    const ParsedLyrics read = parse_ttml(ttml);
    QCOMPARE(read.lines, lines);
    QCOMPARE(read.voices, voices);
    QCOMPARE(read.metadata.ar, artist);
}

void TestVoicedFormats::ttml_refuses_what_is_no_ttml_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("broken XML") << u"<tt>\n<p>x</tt>"_s << u"TTML として読めません（2 行目: "_s;
    QTest::newRow("no line") << u"<tt><body/></tt>"_s << u"TTML に歌詞の行がありません"_s;
}

void TestVoicedFormats::ttml_refuses_what_is_no_ttml()
{
    QFETCH(QString, text);
    QFETCH(QString, message);
    try {
        (void)parse_ttml(text);
        // Reached only when the text was accepted. QFAIL records the failure and leaves the
        // function. An exception of another type is not caught here and fails the test as well.
        QFAIL("read");
    } catch (const UserFacingError &e) {
        QVERIFY2(e.message().startsWith(message), qPrintable(e.message()));
    }
}

// The fields count from the right: 01:02:03.456 is 3600000 + 120000 + 3456 = 3723456 ms. A
// fraction is a decimal one, so the .4 in 02:03.4 is 400 ms. Digits after the third are cut, not
// rounded: 1.23456 gives 1234.
void TestVoicedFormats::ttml_times_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("ms"); // -1: refused
    QTest::newRow("hours") << u"01:02:03.456"_s << qint64(3723456);
    QTest::newRow("minutes") << u"02:03.4"_s << qint64(123400);
    QTest::newRow("seconds with s") << u"12.5s"_s << qint64(12500);
    QTest::newRow("milliseconds") << u"250ms"_s << qint64(250);
    QTest::newRow("more than three fraction digits are cut") << u"1.23456"_s << qint64(1234);
    QTest::newRow("a word") << u"soon"_s << qint64(-1);
    QTest::newRow("negative") << u"-1.0"_s << qint64(-1);
    QTest::newRow("too many fields") << u"1:2:3:4"_s << qint64(-1);
}

void TestVoicedFormats::ttml_times()
{
    QFETCH(QString, text);
    QFETCH(qint64, ms);
    // -1 can stand for a refusal because negative times are themselves refused, so it can't be
    // mistaken for a real result.
    QCOMPARE(ttml_time_ms(text).value_or(-1), ms);
}

// Starts from the LRC bytes, not from the constants, so both readers and both writers take part.
// The middle comparisons with the constants show on which side something was lost; the last one
// demands the same bytes.
void TestVoicedFormats::lrc_to_ttml_to_lrc_keeps_everything()
{
    const QByteArray lrc = build_lrc_bytes({}, write_voiced_lrc(DUET_LINES, duet_voices()), u"lf"_s);
    const ParsedLyrics from_lrc = parse_lyrics_text(QString::fromUtf8(lrc));
    // The singers must be passed on here as well. They come out of the LRC headers, and without
    // them the TTML would have no names to declare.
    const ParsedLyrics from_ttml = parse_ttml(QString::fromUtf8(
        build_ttml_bytes(build_voiced_cues(from_lrc.lines, from_lrc.voices), {}, from_lrc.voices.singers, u"lf"_s)));
    QCOMPARE(from_ttml.lines, DUET_LINES);
    QCOMPARE(from_ttml.voices, duet_voices());
    QCOMPARE(build_lrc_bytes({}, write_voiced_lrc(from_ttml.lines, from_ttml.voices), u"lf"_s), lrc);
}

// The same trip from the other side. As the final comparison is of bytes, the LRC step must also
// keep what TTML spells out: each singer's kind, the language of each layer and which row is
// background.
void TestVoicedFormats::ttml_to_lrc_to_ttml_keeps_everything()
{
    const QByteArray ttml = duet_ttml();
    const ParsedLyrics read = parse_ttml(QString::fromUtf8(ttml));
    const ParsedLyrics through_lrc =
        parse_lyrics_text(QString::fromUtf8(build_lrc_bytes({}, write_voiced_lrc(read.lines, read.voices), u"lf"_s)));
    QCOMPARE(build_ttml_bytes(build_voiced_cues(through_lrc.lines, through_lrc.voices), {}, through_lrc.voices.singers,
                              u"lf"_s),
             ttml);
}

void TestVoicedFormats::background_rows_do_not_end_their_line()
{
    // None of these rows has word tags, so the ends have to come from the following rows, which is
    // where a background row could wrongly count as the next line.
    const QStringList lines{u"[00:01.00]main"_s, u"[00:01.50]ooh"_s, u"[00:04.00]next"_s};
    const LyricsVoices voices{{}, {LineVoice{}, voice_of({}, true), LineVoice{}}};
    const QList<VoicedCue> cues = build_voiced_cues(lines, voices);
    QCOMPARE(cues.size(), 2);
    // The line ends at 4000, where "next" starts, not at 1500, where the background comes in. The
    // background has no end of its own either and takes the same 4000.
    QCOMPARE(cues.at(0).cue.end_ms, 4000);
    QCOMPARE(cues.at(0).background.size(), 1);
    QCOMPARE(cues.at(0).background.first().start_ms, 1500);
    QCOMPARE(cues.at(0).background.first().end_ms, 4000);
    QVERIFY(cues.at(1).background.isEmpty());

    // Background vocals with no line above them, or under a line without a
    // stamp, are cues of their own in time order, never lost.
    const QStringList orphaned{u"[00:02.00]ooh"_s, u"[00:05.00]main"_s, u"untimed"_s, u"[00:07.00]ah"_s};
    const LyricsVoices orphaned_voices{{}, {voice_of({}, true, u"おお"_s), LineVoice{}, LineVoice{}, voice_of({}, true)}};
    const QList<VoicedCue> own = build_voiced_cues(orphaned, orphaned_voices);
    // Four rows give three cues: the row without a stamp makes none, but it still parts "ah" from
    // "main", so "ah" doesn't become the background of a line it does not stand under.
    QCOMPARE(own.size(), 3);
    QCOMPARE(own.at(0).cue.text, u"ooh"_s);
    // A background row that becomes a cue of its own takes its translation along.
    QCOMPARE(own.at(0).layers, orphaned_voices.lines.at(0).layers);
    QCOMPARE(own.at(1).cue.text, u"main"_s);
    // "ah" at 7000 does not end "main", being background. No other line follows, so the end is the
    // fallback length after 5000.
    QCOMPARE(own.at(1).cue.end_ms, 5000 + LAST_CUE_FALLBACK_MS);
    QCOMPARE(own.at(2).cue.text, u"ah"_s);
}

// Stands ahead of the first test that has the type as a column, for the same reason as the
// declaration at the top.
Q_DECLARE_METATYPE(tavrinel::ExportFormat)

void TestVoicedFormats::subtitles_name_the_singers_data()
{
    QTest::addColumn<ExportFormat>("format");
    QTest::addColumn<QStringList>("expected"); // pieces the file holds, in this order

    // The blank line right after "Hello" shows that the reading is not written. The background is
    // a cue of its own with its own times, in brackets and without a name.
    QTest::newRow("SubRip: the name before the words, the translation below")
        << ExportFormat::srt
        << QStringList{u"00:00:01,000 --> 00:00:02,000\nAoi: こんにちは\nHello\n\n"_s,
                       u"00:00:01,200 --> 00:00:01,900\n(ooh ah)\n\n"_s, u"\nRen: 世界\nWorld\n"_s,
                       u"\nall: みんな で\n"_s};
    // The first word has no time inside the cue, since the cue's start already is its time. Only
    // from the second word on does a time stand before the word.
    QTest::newRow("WebVTT: a voice span")
        << ExportFormat::webvtt
        << QStringList{u"<v Aoi>こん<00:00:01.500>にちは\nHello\n"_s, u"(ooh <00:00:01.600>ah)"_s, u"<v Ren>世界\nWorld"_s,
                       u"<v all>みんな <00:00:05.500>で"_s};
    // The karaoke tags count centiseconds: こん lasts from 1.00 to 1.50, hence 50, and "ooh" and
    // "ah" last 40 and 30. Styles are named by the singer's id, while the Name field has the
    // display name. The background event carries Aoi, the singer of the line it belongs to, as its
    // own row names nobody.
    QTest::newRow("ASS: a style per singer, the layers as events of their own")
        << ExportFormat::ass
        << QStringList{u"Style: Default,"_s, u"Style: v1,Noto Sans CJK JP,72,&H007B45E0,"_s,
                       u"Style: v1000,Noto Sans CJK JP,72,&H005CAA3D,"_s, u"Style: Background,"_s,
                       u"Dialogue: 0,0:00:01.00,0:00:02.00,v1,Aoi,0,0,0,,{\\kf50}こん{\\kf50}にちは\n"_s,
                       u"Dialogue: 0,0:00:01.00,0:00:02.00,Translation,Aoi,0,0,0,,Hello\n"_s,
                       u"Dialogue: 0,0:00:01.00,0:00:02.00,Roman,Aoi,0,0,0,,konnichiwa\n"_s,
                       u"Dialogue: 0,0:00:01.20,0:00:01.90,Background,Aoi,0,0,0,,{\\kf40}ooh {\\kf30}ah\n"_s,
                       u"Dialogue: 0,0:00:03.00,0:00:04.00,v2,Ren,"_s};
}

void TestVoicedFormats::subtitles_name_the_singers()
{
    QFETCH(ExportFormat, format);
    QFETCH(QStringList, expected);
    const LyricsVoices voices = duet_voices();
    const QString written = QString::fromUtf8(
        build_voiced_export_bytes(format, build_voiced_cues(DUET_LINES, voices), {}, voices.singers, u"lf"_s));
    // The search for each piece starts where the one before it ended, so the pieces must appear in
    // this order and cannot share text. The same words in the wrong place do not pass.
    qsizetype at = 0;
    for (const QString &piece : expected) {
        const qsizetype found = written.indexOf(piece, at);
        QVERIFY2(found >= 0, qPrintable(u"no \"%1\" after %2 in:\n%3"_s.arg(piece).arg(at).arg(written)));
        at = found + piece.size();
    }
}

void TestVoicedFormats::plain_lyrics_export_as_before_data()
{
    QTest::addColumn<ExportFormat>("format");
    QTest::newRow("SubRip") << ExportFormat::srt;
    QTest::newRow("WebVTT") << ExportFormat::webvtt;
    QTest::newRow("ASS") << ExportFormat::ass;
    QTest::newRow("TTML") << ExportFormat::ttml;
}

// Lyrics without voices must give the same bytes through the voiced writer as through the plain
// one. The second row is an ordinary line here, because nothing marks it as background.
void TestVoicedFormats::plain_lyrics_export_as_before()
{
    QFETCH(ExportFormat, format);
    const LyricsMetadata metadata{u"Song"_s, u"Artist"_s, u"Album"_s, {}, {}};
    CueOptions options;
    // Both ways get the same options, so a difference in the bytes can only come from how the
    // voiced path treats the lines.
    options.song_length_ms = 9000;
    QCOMPARE(build_voiced_export_bytes(format, build_voiced_cues(DUET_LINES, {}, options), metadata, {}, u"crlf"_s),
             build_export_bytes(format, build_cues(DUET_LINES, options), metadata, u"crlf"_s));
}

void TestVoicedFormats::ass_reads_what_it_writes()
{
    // Not const, because the expected voices are cut down below to what the format can carry.
    LyricsVoices voices = duet_voices();
    const ParsedLyrics read = parse_ass(QString::fromUtf8(build_voiced_ass_bytes(
        build_voiced_cues(DUET_LINES, voices), {u"Song"_s, {}, {}, {}, {}}, voices.singers, u"crlf"_s)));
    QCOMPARE(read.lines, DUET_LINES);
    QCOMPARE(read.metadata.ti, u"Song"_s);
    // ASS holds no layer's language and no kind of singer.
    for (LineVoice &line : voices.lines) {
        for (TextLayer &layer : line.layers)
            layer.language.clear();
    }
    // Index 2 is v1000, the only group among the singers; it comes back as a person.
    voices.singers[2].kind = SingerKind::person;
    QCOMPARE(read.voices, voices);
}

void TestVoicedFormats::ass_reads_other_programs_scripts_data()
{
    QTest::addColumn<QString>("events");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("singers"); // each line's singer

    // The durations add up from the event's start: こ from 1.00, ん from 1.50, a pause from 1.75, に
    // from 2.00 to 2.50. The pause has no text and gets no tag, so ん simply lasts until 2.00. The
    // end tag is the sum of the durations, not the event's end at 4.00. The block that is no
    // karaoke tag disappears, and \N becomes a space.
    QTest::newRow("karaoke tags of every kind, pauses and other blocks")
        << u"Dialogue: 0,0:00:01.00,0:00:04.00,Default,,0,0,0,,{\\an8}{\\k50}こ{\\kf25}ん{\\K25}{\\ko50}に\\Nちは"_s
        << QStringList{u"[00:01.00]<00:01.00>こ<00:01.50>ん<00:02.00>に ちは<00:02.50>"_s} << QStringList{QString()};
    // Only the first nine commas part the fields, so the one in "a, b" belongs to the text. \h
    // becomes a no-break space. Without karaoke tags there are no word tags, and the event's end
    // is not kept.
    QTest::newRow("a line timed as a whole, a comment passed over, commas in the text")
        << u"Comment: 0,0:00:00.00,0:00:01.00,Default,,0,0,0,,note\nDialogue: 0,0:01:02.50,0:01:04.00,Default,,0,0,0,,a, b\\hc{\\i1}"_s
        << QStringList{u"[01:02.50]a, b\u00A0c"_s} << QStringList{QString()};
    // A style used by all events tells nobody apart, even when it isn't called Default.
    QTest::newRow("one style of its own is no singer")
        << u"Dialogue: 0,0:00:01.00,0:00:02.00,Kanji,,0,0,0,,一\nDialogue: 0,0:00:02.00,0:00:03.00,Kanji,,0,0,0,,二"_s
        << QStringList{u"[00:01.00]一"_s, u"[00:02.00]二"_s} << QStringList{QString(), QString()};
    // The singer's id is the style's name, not the Name field: Male and Female here, not Ken and
    // Mio.
    QTest::newRow("two styles are two singers")
        << u"Dialogue: 0,0:00:01.00,0:00:02.00,Male,Ken,0,0,0,,一\nDialogue: 0,0:00:02.00,0:00:03.00,Female,Mio,0,0,0,,二"_s
        << QStringList{u"[00:01.00]一"_s, u"[00:02.00]二"_s} << QStringList{u"Male"_s, u"Female"_s};
}

void TestVoicedFormats::ass_reads_other_programs_scripts()
{
    QFETCH(QString, events);
    QFETCH(QStringList, lines);
    QFETCH(QStringList, singers);
    // The Format line has Text as its last field, which is what lets the text hold commas. Each
    // data row supplies only the events below it.
    const QString script = u"[Script Info]\nScriptType: v4.00+\n\n[Events]\n"
                           "Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n"_s
        + events + u"\n"_s;
    const ParsedLyrics read = parse_ass(script);
    QCOMPARE(read.lines, lines);
    QStringList read_singers;
    // Asks for the voice of every row, also when the script names no singers; such rows must
    // answer with an empty singer.
    for (qsizetype row = 0; row < read.lines.size(); ++row)
        read_singers.append(read.voices.line(row).singer);
    QCOMPARE(read_singers, singers);
}

// An empty message means that nothing is left out. The Japanese text says that the format can't
// take readings.
void TestVoicedFormats::what_a_format_cannot_hold_data()
{
    QTest::addColumn<ExportFormat>("format");
    QTest::addColumn<QString>("message");
    QTest::newRow("SubRip") << ExportFormat::srt << u"この形式には読みを書き出せません"_s;
    QTest::newRow("WebVTT") << ExportFormat::webvtt << u"この形式には読みを書き出せません"_s;
    QTest::newRow("ASS") << ExportFormat::ass << QString();
    QTest::newRow("TTML") << ExportFormat::ttml << QString();
}

void TestVoicedFormats::what_a_format_cannot_hold()
{
    QFETCH(ExportFormat, format);
    QFETCH(QString, message);
    QCOMPARE(voices_left_out_message(format, duet_voices()), message);
    LyricsVoices without_roman = duet_voices();
    // Takes away the only reading and leaves the singers, the background and the translations. The
    // message must then be empty for every format in the table, so those parts are not reported as
    // lost.
    without_roman.lines[0].set_layer(LayerKind::roman, {});
    QCOMPARE(voices_left_out_message(format, without_roman), QString());
}

void TestVoicedFormats::amll_reads_our_ttml()
{
    const QString folder = readers_folder();
    // Skips instead of failing, so the suite still passes on a machine without Node.js or the
    // package.
    if (folder.isEmpty() || QStandardPaths::findExecutable(u"node"_s).isEmpty())
        QSKIP("node or the AMLL lyric package is missing: scripts/install-readers.sh installs the package");
    // Removes the folder when it goes out of scope, so it has to live until the process has read
    // the file.
    QTemporaryDir dir;
    const QString path = dir.filePath(u"song.ttml"_s);
    write_file_atomically(path, duet_ttml());
    QProcess node;
    node.setWorkingDirectory(folder);
    node.start(u"node"_s, {QStringLiteral(TAVRINEL_READERS_SCRIPT), u"ttml"_s, path});
    // False when the process does not start as well as when it runs longer than two minutes. The
    // next check shows what the script wrote to its error output.
    QVERIFY(node.waitForFinished(120000));
    QVERIFY2(node.exitCode() == 0, node.readAllStandardError().constData());
    // Output that is not JSON gives an empty object, which then fails at the count of agents.
    const QJsonObject read = QJsonDocument::fromJson(node.readAllStandardOutput()).object();

    const QJsonArray agents = read.value(u"agents"_s).toArray();
    QCOMPARE(agents.size(), 3);
    // The brackets around the array keep the commas in the braces from being taken as further
    // macro arguments.
    QCOMPARE(agents.at(1).toArray(), (QJsonArray{u"v2"_s, u"Ren"_s, u"person"_s}));
    QCOMPARE(agents.at(2).toArray(), (QJsonArray{u"v1000"_s, u"all"_s, u"group"_s}));
    const QJsonArray lines = read.value(u"lines"_s).toArray();
    QCOMPARE(lines.size(), 3);
    const QJsonObject first = lines.at(0).toObject();
    QCOMPARE(first.value(u"agent"_s).toString(), u"v1"_s);
    QCOMPARE(first.value(u"words"_s).toArray(),
             (QJsonArray{QJsonArray{u"こん"_s, 1000, 1500}, QJsonArray{u"にちは"_s, 1500, 2000}}));
    QCOMPARE(first.value(u"translations"_s).toArray(), (QJsonArray{QJsonArray{u"en"_s, u"Hello"_s}}));
    QCOMPARE(first.value(u"romanizations"_s).toArray(), (QJsonArray{QJsonArray{u"ja-Latn"_s, u"konnichiwa"_s}}));
    const QJsonObject background = first.value(u"background"_s).toObject();
    QCOMPARE(background.value(u"start"_s).toInt(), 1200);
    // "ooh" arrives without its space, because the writer puts the space between the word spans.
    QCOMPARE(background.value(u"words"_s).toArray(),
             (QJsonArray{QJsonArray{u"ooh"_s, 1200, 1600}, QJsonArray{u"ah"_s, 1600, 1900}}));
    QCOMPARE(lines.at(1).toObject().value(u"agent"_s).toString(), u"v2"_s);
    // isNull is true only for a null that is really there. A missing key gives an undefined value
    // and would fail, so the script has to write the key for a line without background too.
    QVERIFY(lines.at(1).toObject().value(u"background"_s).isNull());
    QCOMPARE(lines.at(2).toObject().value(u"agent"_s).toString(), u"v1000"_s);
}

void TestVoicedFormats::amll_reads_our_enhanced_lrc()
{
    const QString folder = readers_folder();
    if (folder.isEmpty() || QStandardPaths::findExecutable(u"node"_s).isEmpty())
        QSKIP("node or the AMLL lyric package is missing: scripts/install-readers.sh installs the package");
    QTemporaryDir dir;
    const QString path = dir.filePath(u"song.lrc"_s);
    write_file_atomically(path, build_lrc_bytes({}, write_voiced_lrc(DUET_LINES, duet_voices()), u"lf"_s));
    QProcess node;
    node.setWorkingDirectory(folder);
    node.start(u"node"_s, {QStringLiteral(TAVRINEL_READERS_SCRIPT), u"lrc"_s, path});
    QVERIFY(node.waitForFinished(120000));
    QVERIFY2(node.exitCode() == 0, node.readAllStandardError().constData());
    const QJsonObject read = QJsonDocument::fromJson(node.readAllStandardOutput()).object();
    // Its reader knows same-time lines as translations (it lists them after
    // their line, at its time) and takes the headers and [bg: as metadata.
    const QJsonArray lines = read.value(u"lines"_s).toArray();
    // Gathers each line's words into one string, so the comparison shows the voice tag in front of
    // the words and the layers as lines of their own.
    QStringList texts;
    QList<int> starts;
    for (const QJsonValue &line : lines) {
        QString text;
        for (const QJsonValue &word : line.toObject().value(u"words"_s).toArray())
            text += word.toArray().at(0).toString();
        texts.append(text);
        starts.append(line.toObject().value(u"start"_s).toInt());
    }
    // Three lines and three layers make six entries, each layer at the start time of its line. The
    // background row is not among them; it is looked for in the metadata.
    QCOMPARE(texts, (QStringList{u"v1: こんにちは"_s, u"Hello"_s, u"konnichiwa"_s, u"v2: 世界"_s, u"World"_s, u"v1000: みんな で"_s}));
    QCOMPARE(starts, (QList<int>{1000, 1000, 1000, 3000, 3000, 5000}));
    // The voice tag is text before the first word to it; the words keep their times.
    QCOMPARE(lines.at(0).toObject().value(u"words"_s).toArray().at(2).toArray(), (QJsonArray{u"にちは"_s, 1500, 2000}));
    // Compact output has no spaces between the parts, which the pieces searched for below rely on.
    QString metadata = QString::fromUtf8(QJsonDocument(read.value(u"metadata"_s).toArray()).toJson(QJsonDocument::Compact));
    QVERIFY2(metadata.contains(u"[\"bg\",[\"<00:01.20>ooh <00:01.60>ah<00:01.90>\"]]"_s), qPrintable(metadata));
    QVERIFY2(metadata.contains(u"[\"singer\",[\"v1 person Aoi\",\"v2 person Ren\",\"v1000 group all\"]]"_s), qPrintable(metadata));
}

// Runs without a window system, which QProcess doesn't need either. The moc file has to be
// included after the class, since the class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TestVoicedFormats)
#include "test_voiced_formats.moc"

// The singers edited as the singers dialog edits them and applied to a
// document as one step: renamed singers keep their lines, removed ones leave
// their lines without a singer, new ones get a free id, refused names are
// refused before anything changes, and an undo gives back exactly what was
// there. The names reach the formats: TTML and enhanced LRC read back carry them.

#include "lyrics/lyric_cues.h"
#include "lyrics/lyrics_document.h"
#include "lyrics/lyrics_file.h"
#include "lyrics/singer_edits.h"
#include "lyrics/subtitle_export.h"
#include "lyrics/ttml_import.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace tavrinel;

// The data tables below use SingerRefusal and a list of Singer as columns, and QTest stores column
// values as QVariant, which needs the types declared at global scope.
Q_DECLARE_METATYPE(tavrinel::SingerRefusal)
Q_DECLARE_METATYPE(std::optional<tavrinel::SingerRefusal>)
Q_DECLARE_METATYPE(QList<tavrinel::Singer>)

namespace {

// Six rows that go by position with the voices in duet(): changing the number or order of one
// means changing the other. The first row carries word stamps, so the trip through enhanced LRC
// covers them too.
const QStringList LINES = {u"[00:01.00]<00:01.00>こん<00:01.50>にちは<00:02.00>"_s, u"[00:02.00]二人で"_s,
                           u"[00:03.00]ooh"_s, u"[00:04.00]三行目"_s, u"[00:05.00]みんなで"_s, u"[00:06.00]名無し"_s};

// The ids of these four singers leave v3 and v4 free between v2 and v5; the cases that add a
// singer count on that gap.
const Singer AOI{u"v1"_s, u"Aoi"_s, SingerKind::person};
const Singer REN{u"v2"_s, u"Ren"_s, SingerKind::person};
const Singer ALL{u"v1000"_s, u"全員"_s, SingerKind::group};
const Singer UNNAMED{u"v5"_s, {}, SingerKind::person};

// Gives a row a translation that names its singer, such as "text of v1". When v1 is removed the
// row must lose the singer but keep that text, so a layer moved or dropped along with the singer
// is noticed. A background row passes an empty text instead.
LineVoice sung_by(const QString &singer, bool background = false)
{
    LineVoice voice;
    voice.singer = singer;
    voice.background = background;
    voice.set_layer(LayerKind::translation, background ? QString() : u"text of "_s + singer, u"en"_s);
    return voice;
}

// Two persons, a group and one singer that came without a name; a
// background row of the first line and a line without a singer.
LyricsVoices duet()
{
    // By row: v1, v2, no singer and background, v1, v1000, v5. So v1 has two lines, the other
    // three singers one each, and five of the six rows have a singer; the expected counts below
    // come from this.
    return LyricsVoices{{AOI, REN, ALL, UNNAMED},
                        {sung_by(u"v1"_s), sung_by(u"v2"_s), sung_by({}, true), sung_by(u"v1"_s), sung_by(u"v1000"_s),
                         sung_by(u"v5"_s)}};
}

// Takes the singer by value, so the constants stay as they are. The id is kept, and the kind
// changes only when one is given.
Singer named(Singer singer, const QString &name, std::optional<SingerKind> kind = std::nullopt)
{
    singer.name = name;
    if (kind)
        singer.kind = *kind;
    return singer;
}

// Each step is "rename <id> <name>", "kind <id> person|group|other", "add"
// (the new id is checked against the one given: "add v3") or "remove <id>".
void run(SingerEdits &edits, const QStringList &steps)
{
    // QCOMPARE and QFAIL return from this helper, not from the test that called it. The failure is
    // recorded, but the caller goes on with whatever edits were made so far.
    for (const QString &step : steps) {
        // Only the first two spaces separate; what follows the second belongs to the argument,
        // blanks included. "rename v5  aOI " gives the id v5 and the argument " aOI ", and "rename
        // v2 " gives an empty argument. Without a first space, left(-1) returns the whole step as
        // the verb.
        const qsizetype first = step.indexOf(u' ');
        const QString verb = step.left(first);
        const QString rest = first < 0 ? QString() : step.mid(first + 1);
        const qsizetype second = rest.indexOf(u' ');
        const QString id = second < 0 ? rest : rest.left(second);
        const QString argument = second < 0 ? QString() : rest.mid(second + 1);
        // For "kind" the argument must be one of the three names given above, because the optional
        // result is dereferenced directly.
        if (verb == u"rename")
            edits.rename(id, argument);
        else if (verb == u"kind")
            edits.set_kind(id, *singer_kind_from_name(argument));
        else if (verb == u"add")
            QCOMPARE(edits.add(), id);
        else if (verb == u"remove")
            edits.remove(id);
        else
            QFAIL(qPrintable(u"no such step: "_s + step));
    }
}

// Gives one entry per row, an empty string for a row without a singer, so rows can be compared by
// position.
QStringList line_singers(const LyricsDocument &document)
{
    QStringList singers;
    for (int row = 0; row < document.line_count(); ++row)
        singers.append(document.voice(row).singer);
    return singers;
}

} // namespace

// The tests start from the voices of duet(). SingerEdits gathers changes on its own copy,
// refusal() tells whether the names may stand, and result() is what set_singers takes over into
// the document. Tests that need no document work on SingerEdits alone.
class TestSingerEdits : public QObject
{
    Q_OBJECT

private slots:
    // The steps are in the small language that run() reads. The other columns are the singers in
    // their order, the singer of each row, and the number of rows that lose theirs.
    void edits_apply_as_one_step_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QList<Singer>>("singers");    // after the edit
        QTest::addColumn<QStringList>("line_singers"); // each row's singer after the edit
        QTest::addColumn<qsizetype>("lines_losing_singer");

        // The singers by row when nobody is removed; renames, new kinds and added singers must
        // leave this as it is.
        const QStringList kept{u"v1"_s, u"v2"_s, {}, u"v1"_s, u"v1000"_s, u"v5"_s};
        QTest::newRow("rename keeps the singer's lines")
            << QStringList{u"rename v1 Aimer"_s} << QList<Singer>{named(AOI, u"Aimer"_s), REN, ALL, UNNAMED} << kept
            << qsizetype(0);
        // The argument here begins with an ideographic space and a plain one and ends with a
        // blank. Those go, while the space inside the name stays.
        QTest::newRow("a name loses the white space at its ends")
            << QStringList{u"rename v2 \u3000 Yuki Kajiura "_s}
            << QList<Singer>{AOI, named(REN, u"Yuki Kajiura"_s), ALL, UNNAMED} << kept << qsizetype(0);
        QTest::newRow("a singer without a name gets one")
            << QStringList{u"rename v5 Mio"_s} << QList<Singer>{AOI, REN, ALL, named(UNNAMED, u"Mio"_s)} << kept
            << qsizetype(0);
        QTest::newRow("kinds change, ids stay")
            << QStringList{u"kind v1000 other"_s, u"kind v2 group"_s}
            << QList<Singer>{AOI, named(REN, u"Ren"_s, SingerKind::group), named(ALL, u"全員"_s, SingerKind::other), UNNAMED}
            << kept << qsizetype(0);
        // v1 and v2 are taken, so the first addition gets v3 and the second v4. New singers go to
        // the end of the list, and v3, whose kind no step sets, shows that they start as a person.
        QTest::newRow("an added singer takes the lowest free id")
            << QStringList{u"add v3"_s, u"rename v3 Mio"_s, u"add v4"_s, u"kind v4 group"_s, u"rename v4 Band"_s}
            << QList<Singer>{AOI, REN, ALL, UNNAMED, {u"v3"_s, u"Mio"_s, SingerKind::person},
                             {u"v4"_s, u"Band"_s, SingerKind::group}}
            << kept << qsizetype(0);
        // Rows 0 and 3 were sung by v1, hence two lines lose their singer. The rows themselves
        // remain.
        QTest::newRow("remove leaves the singer's lines without one")
            << QStringList{u"remove v1"_s} << QList<Singer>{REN, ALL, UNNAMED}
            << QStringList{{}, u"v2"_s, {}, {}, u"v1000"_s, u"v5"_s} << qsizetype(2);
        // v2 looks free after the removal, yet the new singer must get v3. Had v2 been given out
        // again, row 1 would have passed to someone who never sang it.
        QTest::newRow("an added singer never takes a removed one's id, nor its lines")
            << QStringList{u"remove v2"_s, u"add v3"_s, u"rename v3 Mio"_s}
            << QList<Singer>{AOI, ALL, UNNAMED, {u"v3"_s, u"Mio"_s, SingerKind::person}}
            << QStringList{u"v1"_s, {}, {}, u"v1"_s, u"v1000"_s, u"v5"_s} << qsizetype(1);
        // Names are compared among the singers that remain, so "Aoi" is free once v1 is gone.
        QTest::newRow("a removed singer's name may go to another")
            << QStringList{u"remove v1"_s, u"rename v2 Aoi"_s} << QList<Singer>{named(REN, u"Aoi"_s), ALL, UNNAMED}
            << QStringList{{}, u"v2"_s, {}, {}, u"v1000"_s, u"v5"_s} << qsizetype(2);
        // 2 + 1 + 1 + 1 gives 5; row 2 had no singer to begin with and is not counted.
        // QStringList(6) is six empty entries, one per row.
        QTest::newRow("every singer removed")
            << QStringList{u"remove v1"_s, u"remove v2"_s, u"remove v1000"_s, u"remove v5"_s} << QList<Singer>{}
            << QStringList(6) << qsizetype(5);
        QTest::newRow("rename, add and remove together")
            << QStringList{u"rename v1 Aimer"_s, u"remove v1000"_s, u"add v3"_s, u"rename v3 Yuki"_s}
            << QList<Singer>{named(AOI, u"Aimer"_s), REN, UNNAMED, {u"v3"_s, u"Yuki"_s, SingerKind::person}}
            << QStringList{u"v1"_s, u"v2"_s, {}, u"v1"_s, {}, u"v5"_s} << qsizetype(1);
    }

    void edits_apply_as_one_step()
    {
        QFETCH(QStringList, steps);
        QFETCH(QList<Singer>, singers);
        QFETCH(QStringList, line_singers);
        QFETCH(qsizetype, lines_losing_singer);

        LyricsDocument document;
        document.replace_all(LINES, {}, u"open"_s, duet());
        const LyricsVoices before = document.voices();
        // Loading the document is itself an undo step, so the count is taken after it and the edit
        // is measured against that.
        const int steps_before = document.history().count();

        // Works on the voices handed over here; the document is compared with its earlier state
        // once the steps have run.
        SingerEdits edits(document.voices());
        run(edits, steps);
        QCOMPARE(edits.refusal(), std::nullopt);
        QCOMPARE(edits.lines_losing_singer(), lines_losing_singer);
        // Nothing reaches the document before the edit is applied.
        QCOMPARE(document.voices(), before);

        QVERIFY(document.set_singers(edits.result()));
        QCOMPARE(document.singers(), singers);
        // The leading :: picks the helper function, since QFETCH has made a local variable of the
        // same name.
        QCOMPARE(::line_singers(document), line_singers);
        // An edit of singers may touch a row's singer only; whether it is background and its
        // layers must be as before.
        for (int row = 0; row < document.line_count(); ++row) {
            QCOMPARE(document.voice(row).background, before.line(row).background);
            QCOMPARE(document.voice(row).layers, before.line(row).layers);
        }
        QCOMPARE(document.lines(), LINES);
        // One undo step, however many changes the dialog gathered.
        QCOMPARE(document.history().count(), steps_before + 1);
        QCOMPARE(document.history().undoText(), u"歌い手の編集"_s);

        // Taken before the undo, so that the redo can be held against exactly what the edit
        // produced.
        const LyricsVoices after = document.voices();
        QVERIFY(document.undo());
        QCOMPARE(document.voices(), before);
        QVERIFY(document.redo());
        QCOMPARE(document.voices(), after);
    }

    // The expected refusal holds the problem, the id of the singer refused, the name in question
    // and, for a duplicate, the id of the singer that already has the name.
    void refused_names_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<SingerRefusal>("refusal");

        using Problem = SingerRefusal::Problem;
        QTest::newRow("a name emptied") << QStringList{u"rename v2 "_s} << SingerRefusal{Problem::empty_name, u"v2"_s, {}, {}};
        // The refused name is given as typed, blanks and all, whereas the duplicate "  aOI " below
        // is reported without its outer blanks.
        QTest::newRow("a name of white space only")
            << QStringList{u"rename v1 \u3000\t "_s} << SingerRefusal{Problem::empty_name, u"v1"_s, u"\u3000\t "_s, {}};
        // A new singer starts without a name and is refused until it has one. A singer that was in
        // the document without a name is not, as a later test shows.
        QTest::newRow("an added singer left without a name")
            << QStringList{u"add v3"_s} << SingerRefusal{Problem::empty_name, u"v3"_s, {}, {}};
        // Of two equal names the later singer in the list is refused, and the earlier one is named
        // as the holder.
        QTest::newRow("the same name twice")
            << QStringList{u"rename v2 Aoi"_s} << SingerRefusal{Problem::duplicate_name, u"v2"_s, u"Aoi"_s, u"v1"_s};
        // Comparison ignores case, but the refusal keeps the case typed: "aOI", not "Aoi".
        QTest::newRow("the same name but for case and white space")
            << QStringList{u"rename v5  aOI "_s} << SingerRefusal{Problem::duplicate_name, u"v5"_s, u"aOI"_s, u"v1"_s};
        QTest::newRow("an added singer named as another")
            << QStringList{u"add v3"_s, u"rename v3 全員"_s}
            << SingerRefusal{Problem::duplicate_name, u"v3"_s, u"全員"_s, u"v1000"_s};
        // v1 is gone when v5 takes the name, so the clash is with v2, the one that holds it now.
        QTest::newRow("a removed singer's name taken twice")
            << QStringList{u"remove v1"_s, u"rename v2 Aoi"_s, u"rename v5 Aoi"_s}
            << SingerRefusal{Problem::duplicate_name, u"v5"_s, u"Aoi"_s, u"v2"_s};
    }

    void refused_names()
    {
        QFETCH(QStringList, steps);
        QFETCH(SingerRefusal, refusal);
        // No document is needed: the names are judged on the edits alone.
        SingerEdits edits(duet());
        run(edits, steps);
        // refusal() returns an optional, so the expected value is wrapped to compare like with
        // like.
        QCOMPARE(edits.refusal(), std::optional(refusal));
        // The edit keeps everything typed, to be mended.
        QVERIFY(edits.singers() != duet().singers);
    }

    void nothing_changed_records_nothing()
    {
        LyricsDocument document;
        document.replace_all(LINES, {}, u"open"_s, duet());
        SingerEdits edits(document.voices());
        // A singer that came without a name may stay so.
        QCOMPARE(edits.refusal(), std::nullopt);
        // Without its outer blanks this is the name v1 already has, so the result equals the
        // document's singers. set_singers then returns false and records nothing.
        edits.rename(u"v1", u" Aoi "_s);
        QVERIFY(!document.set_singers(edits.result()));
        // The one step is that of replace_all.
        QCOMPARE(document.history().count(), 1);
    }

    void line_counts_are_the_document_s()
    {
        SingerEdits edits(duet());
        QCOMPARE(edits.line_count(u"v1"), 2);
        QCOMPARE(edits.line_count(u"v2"), 1);
        QCOMPARE(edits.line_count(u"v1000"), 1);
        // An id that no singer has counts no lines rather than failing.
        QCOMPARE(edits.line_count(u"v3"), 0);
        edits.remove(u"v1");
        edits.remove(u"v1000");
        // Removed singers are kept whole, with name and kind, not just by id. Their lines add up
        // to 2 + 1 = 3.
        QCOMPARE(edits.removed(), (QList<Singer>{AOI, ALL}));
        QCOMPARE(edits.lines_losing_singer(), 3);
    }

    // The names reach the files: TTML's agents and enhanced LRC's headers,
    // read back, name the singers as they were renamed.
    void renamed_singers_reach_the_formats()
    {
        // A rename with a space inside, a changed kind and a removal are applied first; the voices
        // then taken from the document are written in both formats and parsed again.
        LyricsDocument document;
        document.replace_all(LINES, {}, u"open"_s, duet());
        SingerEdits edits(document.voices());
        edits.rename(u"v1", u"Aimer"_s);
        edits.rename(u"v2", u"Yuki Kajiura"_s);
        edits.set_kind(u"v2", SingerKind::group);
        edits.remove(u"v5");
        QVERIFY(document.set_singers(edits.result()));
        const LyricsVoices voices = document.voices();

        // The lines and voices are joined into cues, while the singer list is passed separately
        // for the header of the TTML.
        const QByteArray ttml = build_ttml_bytes(build_voiced_cues(document.lines(), voices), {}, voices.singers, u"lf"_s);
        const ParsedLyrics from_ttml = parse_ttml(QString::fromUtf8(ttml));
        QCOMPARE(from_ttml.voices.singers, voices.singers);
        QCOMPARE(from_ttml.voices.line(0).singer, u"v1"_s);
        QCOMPARE(from_ttml.voices.line(1).singer, u"v2"_s);
        // Row 5 belonged to the removed v5, so it must come back without a singer instead of
        // pointing to an id that the file no longer defines.
        QCOMPARE(from_ttml.voices.line(5).singer, QString());

        const QByteArray lrc = build_lrc_bytes({}, write_voiced_lrc(document.lines(), voices), u"lf"_s);
        // The singers come first, one header each in list order: id, kind, then the name. The name
        // comes last and runs to the closing bracket, so it may contain spaces.
        QVERIFY2(lrc.startsWith("[singer:v1 person Aimer]\n[singer:v2 group Yuki Kajiura]\n[singer:v1000 group 全員]\n"),
                 lrc.constData());
        // Equal lines show that the singer headers were taken out as headers and not left among
        // the lyrics; the comparison of voices also covers the background row and the
        // translations.
        const ParsedLyrics from_lrc = parse_lyrics_text(QString::fromUtf8(lrc));
        QCOMPARE(from_lrc.lines, LINES);
        QCOMPARE(from_lrc.voices, voices);
    }
};

// A core application is enough here, as the edits are tested without the dialog itself.
QTEST_GUILESS_MAIN(TestSingerEdits)

#include "test_singer_edits.moc"

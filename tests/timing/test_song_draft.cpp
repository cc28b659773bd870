// The song draft on generated songs: words spoken by espeak-ng at known
// times over drums and a pad, read through the same spectrogram and voice
// onsets the render makes.

#include "lyrics/word_segments.h"
#include "tests/support/voice_material.h"
#include "timing/draft_review.h"
#include "timing/song_draft.h"
#include "waveform/spectrogram.h"
#include "waveform/voice_onsets.h"

#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <cmath>

using namespace Qt::StringLiterals;
using namespace tavrinel;

namespace {

// Checks drafted line and word starts against a synthesized song whose true word times are known.
// The song is made and analysed once, into a spectrogram, its onsets and a SongVoice, and the test
// slots share these without changing them; a slot that needs other audio builds its own. The slots
// turn the phrases into draft inputs, with some rows anchored where a case asks for it. They then
// draft either with draft_song, from spectrogram and onsets, or with draft_lines, from the voice
// already analysed. Results are matched to the true times through each drafted line's row, which
// indexes the input list.
constexpr int RATE = 44'100;
constexpr qint64 NEAR_MS = 300;

// The two inputs draft_song takes together. The onsets are detected from this very spectrogram, so
// one must not be replaced without the other.
struct HeardSong {
    Spectrogram spectrogram;
    std::vector<VoiceOnset> onsets;
};

HeardSong hear(const std::vector<float> &samples, int rate)
{
    HeardSong heard;
    heard.spectrogram = Spectrogram::from_samples(samples, rate);
    heard.onsets = detect_voice_onsets_with_strength(heard.spectrogram);
    return heard;
}

// Built on the first call and returned by reference. The tests name rows of these twelve lines by
// number (first and last are 0 and 11, blanks go before 4 and 8) and count on there being twelve,
// so adding, removing or reordering phrases means revisiting those numbers.
const std::vector<QStringList> &phrases()
{
    static const std::vector<QStringList> lines = {
        {u"morning"_s, u"light"_s},         {u"over"_s, u"the"_s, u"river"_s}, {u"silver"_s, u"water"_s},
        {u"calling"_s, u"me"_s, u"home"_s}, {u"paper"_s, u"boats"_s},          {u"drifting"_s, u"far"_s, u"away"_s},
        {u"golden"_s, u"hours"_s},          {u"never"_s, u"ending"_s},         {u"hold"_s, u"my"_s, u"hand"_s},
        {u"singing"_s, u"softly"_s},        {u"under"_s, u"the"_s, u"moon"_s}, {u"nothing"_s, u"lasts"_s},
    };
    return lines;
}

} // namespace

// Qt Test runs initTestCase before the other slots, and runs a slot once for each row its _data
// namesake adds. The members carry over from slot to slot, so a slot that changed them would alter
// what the later ones see.
class TestSongDraft : public QObject
{
    Q_OBJECT

    QTemporaryDir work;
    // entries_ms is one flat list of word starts for the whole song, and first_word gives the
    // index where a line begins in it: word w of a line starts at entries_ms[first_word[line] +
    // w].
    test::SpokenLines song;
    HeardSong heard;
    // The analysis of heard, kept so that slots calling draft_lines fit lyrics without listening
    // to the song again.
    SongVoice voice;

    // The human timing: each line's first word.
    [[nodiscard]] qint64 line_start(std::size_t line) const
    {
        return song.material.entries_ms[song.first_word[line]];
    }

    // One input per phrase, in the same order, so a row number is also a phrase number. Zero
    // stamps nothing; 4 anchors rows 0, 4 and 8 at their true starts.
    [[nodiscard]] std::vector<DraftLineInput> inputs(int stamp_every) const
    {
        std::vector<DraftLineInput> lines;
        for (std::size_t i = 0; i < phrases().size(); ++i) {
            DraftLineInput line{phrases()[i].join(u' '), false, std::nullopt};
            if (stamp_every > 0 && i % static_cast<std::size_t>(stamp_every) == 0)
                line.anchor_ms = line_start(i);
            lines.push_back(line);
        }
        return lines;
    }

private slots:
    // The order matters: the song is spoken into the work directory, heard is made from its
    // samples, and voice from heard. A check failing here makes Qt Test skip the other slots,
    // which could not work without these members.
    void initTestCase()
    {
        QVERIFY(work.isValid());
        song = test::spoken_lines(RATE, phrases(), u"en"_s, 5, work.path());
        heard = hear(song.material.samples, RATE);
        voice = SongVoice::analyse(heard.spectrogram, heard.onsets);
        QVERIFY(voice.voice_found());
    }

    // The share is taken of the drafted lines, not of all twelve. With no stamp and twelve
    // drafted, 0.75 asks for 9 near. With every second line stamped and the other six drafted,
    // 0.85 * 6 = 5.1, so all six must be near.
    void lines_land_near_their_starts_data()
    {
        QTest::addColumn<int>("stamp_every");
        QTest::addColumn<double>("least_share");
        QTest::newRow("no stamp") << 0 << 0.75;
        QTest::newRow("every fourth line stamped") << 4 << 0.85;
        QTest::newRow("every second line stamped") << 2 << 0.85;
    }
    void lines_land_near_their_starts()
    {
        QFETCH(int, stamp_every);
        QFETCH(double, least_share);
        const std::vector<DraftLineInput> lines = inputs(stamp_every);
        const DraftResult draft = draft_song(heard.spectrogram, heard.onsets, lines, DraftOptions{});
        QVERIFY(draft.voice_found);
        int near = 0;
        QString report;
        for (const DraftedLine &line : draft.lines) {
            // Signed, so the report shows the direction: positive is late, negative early.
            const qint64 error = line.start_ms - line_start(static_cast<std::size_t>(line.row));
            if (std::abs(error) <= NEAR_MS)
                ++near;
            report += u" %1:%2"_s.arg(line.row).arg(error);
            QVERIFY(line.confidence >= 0.0 && line.confidence <= 1.0);
        }
        // Without this an empty draft would pass the share check below, as 0 >= 0.
        QVERIFY(!draft.lines.empty());
        QVERIFY2(near >= least_share * static_cast<double>(draft.lines.size()), qPrintable(report));
    }

    // The shifted cases put the stamps 900 ms off the singing, so voice and stamps disagree about
    // where the neighbouring lines belong. Adjacent stamps leave no line between them, and
    // stamping rows 0 and 11 leaves no line outside the stamps.
    void stamps_anchor_the_draft_data()
    {
        QTest::addColumn<QList<int>>("stamped");
        QTest::addColumn<qint64>("shift_ms"); // the stamps moved off the voice by this much
        QTest::newRow("two stamps") << QList<int>{3, 8} << qint64(0);
        QTest::newRow("stamps late") << QList<int>{2, 6, 9} << qint64(900);
        QTest::newRow("stamps early") << QList<int>{1, 5, 10} << qint64(-900);
        QTest::newRow("neighbouring stamps") << QList<int>{4, 5, 6} << qint64(0);
        QTest::newRow("first and last stamped") << QList<int>{0, 11} << qint64(0);
    }
    // Checks order and completeness, not closeness to the voice, since shifted stamps may rightly
    // push lines away from it.
    void stamps_anchor_the_draft()
    {
        QFETCH(QList<int>, stamped);
        QFETCH(qint64, shift_ms);
        std::vector<DraftLineInput> lines = inputs(0);
        for (const int row : stamped)
            lines[static_cast<std::size_t>(row)].anchor_ms = line_start(static_cast<std::size_t>(row)) + shift_ms;
        const DraftResult draft = draft_lines(voice, lines, DraftOptions{});
        // Every unstamped line must come back and no stamped one: two stamps leave 10 of 12.
        QCOMPARE(draft.lines.size(), lines.size() - static_cast<std::size_t>(stamped.size()));
        // Starting at -1 lets the first drafted line be row 0 and begin at 0 ms while the
        // comparisons stay strict.
        qint64 before = -1;
        int previous_row = -1;
        for (const DraftedLine &line : draft.lines) {
            QVERIFY2(!stamped.contains(line.row), "a stamped line is drafted");
            QVERIFY(line.row > previous_row);
            // Every stamp before the line is earlier, every one after later.
            for (const int row : stamped) {
                const qint64 stamp = *lines[static_cast<std::size_t>(row)].anchor_ms;
                if (row < line.row)
                    QVERIFY2(line.start_ms > stamp, qPrintable(u"row %1 at %2 before the stamp of row %3 at %4"_s
                                                                   .arg(line.row).arg(line.start_ms).arg(row).arg(stamp)));
                else
                    QVERIFY2(line.start_ms < stamp, qPrintable(u"row %1 at %2 after the stamp of row %3 at %4"_s
                                                                   .arg(line.row).arg(line.start_ms).arg(row).arg(stamp)));
            }
            QVERIFY(line.start_ms > before);
            before = line.start_ms;
            previous_row = line.row;
        }
    }

    void lines_between_stamps_keep_to_their_letters_where_no_voice_is_heard_data()
    {
        QTest::addColumn<int>("left_stamp");
        QTest::addColumn<int>("right_stamp");
        QTest::newRow("three lines unheard") << 4 << 8;
        QTest::newRow("two lines unheard") << 1 << 4;
    }
    void lines_between_stamps_keep_to_their_letters_where_no_voice_is_heard()
    {
        // The lines between two stamps are silenced, as if the voice were
        // drowned by the band there: with nothing heard to fit them to, they
        // land no farther from their starts than the letters spread over the
        // time between the stamps put them, instead of crowding against a stamp.
        QFETCH(int, left_stamp);
        QFETCH(int, right_stamp);
        const auto left = static_cast<std::size_t>(left_stamp);
        const auto right = static_cast<std::size_t>(right_stamp);
        std::vector<float> samples = song.material.samples;
        // Multiplies before dividing, in 64 bits, so parts of a second survive: 1500 ms gives
        // sample 66150. The time must not be negative, as the result is unsigned.
        const auto sample_at = [](qint64 ms) { return static_cast<std::size_t>(ms * RATE / 1000); };
        // The silence runs from 100 ms before the first line between the stamps to 100 ms before
        // the right stamped line. This keeps the beginnings of both stamped lines audible. Drums
        // and pad are silenced there too.
        std::fill(samples.begin() + static_cast<std::ptrdiff_t>(sample_at(line_start(left + 1) - 100)),
                  samples.begin() + static_cast<std::ptrdiff_t>(sample_at(line_start(right) - 100)), 0.0f);
        // The shared spectrogram and onsets still hold the voice, so the muted samples have to be
        // heard afresh.
        const HeardSong muted = hear(samples, RATE);
        std::vector<DraftLineInput> lines = inputs(0);
        lines[left].anchor_ms = line_start(left);
        lines[right].anchor_ms = line_start(right);
        const DraftResult draft = draft_song(muted.spectrogram, muted.onsets, lines, DraftOptions{});
        QVERIFY(draft.voice_found);
        const auto letters = [](const QString &text) {
            return static_cast<double>(std::ranges::count_if(text, [](QChar c) { return c.isLetterOrNumber(); }));
        };
        // The left line's letters count and the right line's do not, because the time from one
        // stamp to the other includes singing the left line. For rows 1 to 4 that is 12 + 11 + 13
        // = 36 letters; if the stamps were 7200 ms apart, each letter would get 200 ms, placing
        // row 2 at 2400 ms and row 3 at 4600 ms after the left stamp.
        double stretch_letters = 0.0;
        for (std::size_t row = left; row < right; ++row)
            stretch_letters += letters(lines[row].text);
        const double ms_per_letter = static_cast<double>(line_start(right) - line_start(left)) / stretch_letters;
        double letters_before = 0.0;
        int checked = 0;
        QString report;
        for (const DraftedLine &line : draft.lines) {
            const auto row = static_cast<std::size_t>(line.row);
            if (row <= left || row >= right)
                continue;
            // Adds the line just before this one, so the running sum is right only if the draft
            // holds every row between the stamps, in order. The count after the loop confirms that
            // none was left out.
            letters_before += letters(lines[row - 1].text);
            // How far the plain letter spread itself misses the true start. It sets the allowance
            // for the draft: if the spread is 250 ms off, the draft may be up to 550 ms off.
            const double spread_error = std::abs(static_cast<double>(line_start(left)) + letters_before * ms_per_letter -
                                                 static_cast<double>(line_start(row)));
            const qint64 error = line.start_ms - line_start(row);
            report += u" %1:%2 (the spread %3)"_s.arg(line.row).arg(error).arg(spread_error);
            QVERIFY2(static_cast<double>(std::abs(error)) <= spread_error + static_cast<double>(NEAR_MS), qPrintable(report));
            // Nothing was heard there to be sure of.
            QVERIFY2(line.confidence < DraftReview::UNSURE_BELOW, qPrintable(u"row %1: %2"_s.arg(line.row).arg(line.confidence)));
            ++checked;
        }
        QCOMPARE(checked, right_stamp - left_stamp - 1);
    }

    // Blanks go in before phrases 4 and 8, becoming input rows 4 and 9, so later rows no longer
    // match phrase numbers: input row 5 is phrase 4 and row 10 is phrase 8. sung_line maps them
    // back.
    void blank_lines_get_no_stamp()
    {
        std::vector<DraftLineInput> lines;
        std::vector<std::size_t> sung_line;
        for (std::size_t i = 0; i < phrases().size(); ++i) {
            if (i == 4 || i == 8) {
                lines.push_back({QString(), true, std::nullopt});
                // A placeholder past the last phrase that keeps sung_line parallel to lines. It
                // must not be used as an index; the blank check in the loop below returns before
                // it could be.
                sung_line.push_back(phrases().size());
            }
            lines.push_back({phrases()[i].join(u' '), false, std::nullopt});
            sung_line.push_back(i);
        }
        const DraftResult draft = draft_lines(voice, lines, DraftOptions{});
        QCOMPARE(draft.lines.size(), phrases().size());
        int near = 0;
        for (const DraftedLine &line : draft.lines) {
            QVERIFY(!lines[static_cast<std::size_t>(line.row)].blank);
            const std::size_t sung = sung_line[static_cast<std::size_t>(line.row)];
            if (std::abs(line.start_ms - line_start(sung)) <= NEAR_MS)
                ++near;
        }
        QVERIFY(near >= 9);
    }

    void words_get_one_start_each_data()
    {
        QTest::addColumn<int>("stamp_every");
        QTest::addColumn<int>("split");
        QTest::newRow("words, no stamp") << 0 << int(WordSplit::words);
        QTest::newRow("words, every third stamped") << 3 << int(WordSplit::words);
        QTest::newRow("characters") << 3 << int(WordSplit::chars);
    }
    // Checks the count, order and limits of the starts inside each line for both splits, and their
    // distance from the spoken words only where the split is by words.
    void words_get_one_start_each()
    {
        QFETCH(int, stamp_every);
        QFETCH(int, split);
        const std::vector<DraftLineInput> lines = inputs(stamp_every);
        DraftOptions options;
        options.words = true;
        options.word_split = static_cast<WordSplit>(split);
        const DraftResult draft = draft_lines(voice, lines, options);
        QVERIFY(!draft.lines.empty());
        double error_sum = 0.0;
        int words = 0;
        for (std::size_t k = 0; k < draft.lines.size(); ++k) {
            const DraftedLine &line = draft.lines[k];
            const QString &text = lines[static_cast<std::size_t>(line.row)].text;
            // The draft must cut the text as segment_line does with the same split, or its starts
            // could not be paired with the segments.
            QCOMPARE(qsizetype(line.word_starts_ms.size()), segment_line(text, options.word_split).segments.size());
            QCOMPARE(line.word_starts_ms.front(), line.start_ms);
            for (std::size_t w = 1; w < line.word_starts_ms.size(); ++w)
                QVERIFY(line.word_starts_ms[w] > line.word_starts_ms[w - 1]);
            // Inside the line: before the next line or stamp.
            std::optional<qint64> next;
            // Looks for the nearest later row that has a time, whether stamped or drafted. The
            // next drafted line alone is not enough: with every third row stamped, row 2 is
            // bounded by the stamp of row 3, not by drafted row 4. After the last row nothing is
            // found and no limit is checked.
            for (auto r = static_cast<std::size_t>(line.row) + 1; r < lines.size() && !next; ++r) {
                if (lines[r].anchor_ms)
                    next = lines[r].anchor_ms;
                else if (k + 1 < draft.lines.size() && draft.lines[k + 1].row == static_cast<int>(r))
                    next = draft.lines[k + 1].start_ms;
            }
            if (next)
                QVERIFY(line.word_starts_ms.back() < *next);
            // True times are known per spoken word, so single characters have nothing to be
            // measured against.
            if (options.word_split == WordSplit::words) {
                const QStringList &spoken = phrases()[static_cast<std::size_t>(line.row)];
                QCOMPARE(qsizetype(line.word_starts_ms.size()), spoken.size());
                for (qsizetype w = 0; w < spoken.size(); ++w) {
                    const qint64 truth = song.material.entries_ms[song.first_word[static_cast<std::size_t>(line.row)] +
                                                                  static_cast<std::size_t>(w)];
                    error_sum += std::abs(static_cast<double>(line.word_starts_ms[static_cast<std::size_t>(w)] - truth));
                    ++words;
                }
            }
        }
        // No words are counted in the characters case, and the guard avoids dividing by zero
        // there. The limit is on the mean over all words, so single words may miss by more.
        if (words > 0)
            QVERIFY2(error_sum / words <= 500.0, qPrintable(QString::number(error_sum / words)));
    }

    void no_voice_is_found_in_music_alone_data()
    {
        QTest::addColumn<bool>("silent");
        QTest::newRow("drums and pad") << false;
        QTest::newRow("silence") << true;
    }
    // Silence is written over the same backing, so both cases have equal length. Full lyrics are
    // passed in, and still no line may be drafted without a voice.
    void no_voice_is_found_in_music_alone()
    {
        QFETCH(bool, silent);
        test::VoiceMaterial backing = test::backing_track(RATE, 30.0);
        if (silent)
            std::fill(backing.samples.begin(), backing.samples.end(), 0.0f);
        const HeardSong music = hear(backing.samples, RATE);
        const DraftResult draft = draft_song(music.spectrogram, music.onsets, inputs(0), DraftOptions{});
        QVERIFY(!draft.voice_found);
        QVERIFY(draft.lines.empty());
    }

    void a_stopped_draft_drafts_nothing_data()
    {
        QTest::addColumn<bool>("during");
        QTest::newRow("stopped before") << false;
        QTest::newRow("stopped while listening") << true;
    }
    void a_stopped_draft_drafts_nothing()
    {
        QFETCH(bool, during);
        std::stop_source stop;
        if (!during)
            stop.request_stop();
        std::atomic<int> calls = 0;
        const DraftResult draft =
            draft_song(heard.spectrogram, heard.onsets, inputs(0), DraftOptions{}, stop.get_token(), [&](double) {
                if (++calls == 1)
                    stop.request_stop();
            });
        QVERIFY(draft.lines.empty());
        // Works in both directions: a draft stopped midway must have reported progress, and one
        // stopped beforehand must not have reported at all.
        QCOMPARE(calls.load() > 0, during);
        // A stop request cannot be withdrawn, so the token is stopped in both cases by now. The
        // analysis must then report no voice, even though this song has one.
        QVERIFY(!SongVoice::analyse(heard.spectrogram, heard.onsets, stop.get_token()).voice_found());
    }

    void confidence_is_lower_where_the_lyrics_do_not_fit_data()
    {
        QTest::addColumn<int>("stamp_every");
        QTest::newRow("no stamp") << 0;
        QTest::newRow("every fourth line stamped") << 4;
    }
    void confidence_is_lower_where_the_lyrics_do_not_fit()
    {
        // The same song drafted with its own lyrics and with each line
        // twice, as if a chorus were written out that is sung once: the
        // lines then fit no voice well.
        QFETCH(int, stamp_every);
        const std::vector<DraftLineInput> own = inputs(stamp_every);
        std::vector<DraftLineInput> doubled;
        for (const DraftLineInput &line : own) {
            doubled.push_back(line);
            // The repeat carries no anchor even when its original does, since two rows must not
            // claim the same time. Twelve lines become 24.
            doubled.push_back({line.text, false, std::nullopt});
        }
        // Averages over the drafted lines only, as stamped ones are not in the result. An empty
        // draft counts as 0.0 rather than dividing by zero.
        const auto mean_confidence = [this](const std::vector<DraftLineInput> &lines) {
            const DraftResult draft = draft_lines(voice, lines, DraftOptions{});
            double sum = 0.0;
            for (const DraftedLine &line : draft.lines)
                sum += line.confidence;
            return draft.lines.empty() ? 0.0 : sum / static_cast<double>(draft.lines.size());
        };
        const double fitting = mean_confidence(own);
        const double misfit = mean_confidence(doubled);
        // Asks for a clear gap, not just a higher mean: 0.60 against 0.54 passes, 0.60 against
        // 0.56 does not.
        QVERIFY2(fitting > misfit + 0.05, qPrintable(u"%1 against %2"_s.arg(fitting).arg(misfit)));
    }

    // Analysing without onsets must yield exactly the ones detected in setup, in number and in
    // value, and therefore the same line starts.
    void hears_the_onsets_itself_when_not_given()
    {
        const SongVoice own = SongVoice::analyse(heard.spectrogram);
        QVERIFY(own.voice_found());
        QVERIFY(std::ranges::equal(own.onsets(), heard.onsets));
        const DraftResult given = draft_lines(voice, inputs(4), DraftOptions{});
        const DraftResult found = draft_lines(own, inputs(4), DraftOptions{});
        QCOMPARE(found.lines.size(), given.lines.size());
        for (std::size_t i = 0; i < given.lines.size(); ++i)
            QCOMPARE(found.lines[i].start_ms, given.lines[i].start_ms);
    }

    // Drafts twice from the same voice, so a refit needs only the changed lines and no new
    // listening. Row 6 leaves the result once stamped, and the rows around it must stay on their
    // own side of the stamp.
    void a_refit_follows_a_new_stamp()
    {
        // The person moves one line: the next refit keeps it and fits the others around it.
        std::vector<DraftLineInput> lines = inputs(0);
        const DraftResult first = draft_lines(voice, lines, DraftOptions{});
        // Set 50 ms off the true start, as a stamp placed by hand need not fall exactly on the
        // voice.
        lines[6].anchor_ms = line_start(6) + 50;
        const DraftResult refit = draft_lines(voice, lines, DraftOptions{});
        QCOMPARE(refit.lines.size(), first.lines.size() - 1);
        for (const DraftedLine &line : refit.lines) {
            QVERIFY(line.row != 6);
            QVERIFY(line.row < 6 ? line.start_ms < *lines[6].anchor_ms : line.start_ms > *lines[6].anchor_ms);
        }
    }
};

// Runs the slots under a QCoreApplication, with no display needed. The moc include has to follow
// because the Q_OBJECT class is defined in this source file rather than in a header.
QTEST_GUILESS_MAIN(TestSongDraft)
#include "test_song_draft.moc"

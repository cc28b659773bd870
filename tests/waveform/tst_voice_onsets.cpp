// Voice onsets on songs made for them: a sung-like voice and espeak-ng's
// words entering at known times over drums and a pad. Onsets must land on
// the entries (within 20 ms) and never on a drum hit, the faint ones
// neither, and an entry's onset is a clear one; stamps pressed around
// the entries snap onto them, stamps far from them stay. The snapping
// functions themselves against tables of exact cases.

#include "tests/support/voice_material.h"
#include "waveform/spectrogram.h"
#include "waveform/voice_onsets.h"
#include "waveform/waveform_render.h"

#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <random>

using namespace Qt::StringLiterals;
using namespace tavrinel;

Q_DECLARE_METATYPE(std::vector<tavrinel::VoiceOnset>)

namespace {

constexpr qint64 MATCH_MS = 20;
// An onset this close to a drum hit is at the hit...
constexpr qint64 AT_HIT_MS = MATCH_MS;
// ... and taken for a voice when no voice sounds there: no entry is this
// close to it and it lies in no note or word (a vowel after a nasal that
// falls on a hit is the voice's own, and counts against precision).
constexpr qint64 NEAR_ENTRY_MS = 60;

struct Score {
    int matched = 0;
    int reported = 0;
    int entries = 0;
    std::vector<qint64> errors;     // onset - entry of the matched pairs
    QStringList unmatched_entries;  // entries no onset matched
    QStringList extra_onsets;       // onsets that matched no entry
    QStringList onsets_at_hits;     // onsets at a drum hit, away from every entry

    [[nodiscard]] double precision() const { return reported ? double(matched) / reported : 0.0; }
    [[nodiscard]] double recall() const { return entries ? double(matched) / entries : 0.0; }
};

qint64 distance_to_nearest(const std::vector<qint64> &times, qint64 ms)
{
    qint64 best = std::numeric_limits<qint64>::max();
    for (const qint64 t : times)
        best = std::min(best, std::abs(t - ms));
    return best;
}

// Each entry takes the nearest onset within MATCH_MS that no other entry took.
Score score(const std::vector<qint64> &onsets, const test::VoiceMaterial &material)
{
    Score s;
    s.reported = static_cast<int>(onsets.size());
    s.entries = static_cast<int>(material.entries_ms.size());
    std::vector<bool> taken(onsets.size(), false);
    for (const qint64 entry : material.entries_ms) {
        std::optional<std::size_t> best;
        for (std::size_t i = 0; i < onsets.size(); ++i) {
            if (taken[i] || std::abs(onsets[i] - entry) > MATCH_MS)
                continue;
            if (!best || std::abs(onsets[i] - entry) < std::abs(onsets[*best] - entry))
                best = i;
        }
        if (best) {
            taken[*best] = true;
            ++s.matched;
            s.errors.push_back(onsets[*best] - entry);
        } else {
            s.unmatched_entries << QString::number(entry);
        }
    }
    for (std::size_t i = 0; i < onsets.size(); ++i) {
        if (!taken[i])
            s.extra_onsets << QString::number(onsets[i]);
        bool in_voice = false;
        for (std::size_t k = 0; k < material.entries_ms.size(); ++k)
            in_voice = in_voice || (onsets[i] >= material.entries_ms[k] - NEAR_ENTRY_MS && onsets[i] <= material.ends_ms[k]);
        if (distance_to_nearest(material.drum_hits_ms, onsets[i]) <= AT_HIT_MS && !in_voice)
            s.onsets_at_hits << QString::number(onsets[i]);
    }
    return s;
}

QString describe(const Score &s)
{
    QStringList errors;
    for (const qint64 e : s.errors)
        errors << QString::number(e);
    return u"%1 of %2 entries found, %3 onsets reported (precision %4, recall %5); errors [%6]; missed [%7]; "
           "extra [%8]; at drum hits [%9]"_s.arg(s.matched)
        .arg(s.entries)
        .arg(s.reported)
        .arg(s.precision(), 0, 'f', 3)
        .arg(s.recall(), 0, 'f', 3)
        .arg(errors.join(u' '), s.unmatched_entries.join(u' '), s.extra_onsets.join(u' '), s.onsets_at_hits.join(u' '));
}

// Words of one syllable that begin with a vowel or a nasal, whose first
// sound is voiced: where a word starts with l, r or w, espeak-ng glides
// in so softly that its start is a matter of opinion.
const QStringList spoken_words = {u"more"_s, u"now"_s, u"all"_s, u"old"_s, u"mine"_s, u"you"_s, u"near"_s,
                                  u"oh"_s, u"air"_s, u"yes"_s, u"moon"_s, u"eve"_s, u"my"_s, u"name"_s,
                                  u"on"_s, u"arm"_s, u"in"_s, u"owe"_s, u"east"_s, u"up"_s, u"eye"_s,
                                  u"ear"_s, u"ice"_s, u"out"_s};

} // namespace

class TestVoiceOnsets : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;

    [[nodiscard]] test::VoiceMaterial material(const QString &kind, int rate, unsigned seed)
    {
        if (kind == u"sung"_s)
            return test::sung_song(rate, 30, seed);
        return test::spoken_song(rate, spoken_words, seed, dir.path());
    }

private slots:
    void initTestCase() { QVERIFY(dir.isValid()); }

    void finds_the_voice_entries_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("rate");
        QTest::addColumn<unsigned>("seed");
        QTest::newRow("sung, 44.1 kHz") << u"sung"_s << 44'100 << 1u;
        QTest::newRow("sung, 48 kHz, other notes") << u"sung"_s << 48'000 << 2u;
        QTest::newRow("sung, 22.05 kHz, other notes") << u"sung"_s << 22'050 << 3u;
        QTest::newRow("spoken by espeak-ng, 44.1 kHz") << u"spoken"_s << 44'100 << 4u;
        QTest::newRow("spoken by espeak-ng, 48 kHz, other places") << u"spoken"_s << 48'000 << 5u;
        QTest::newRow("spoken by espeak-ng, 44.1 kHz, other places") << u"spoken"_s << 44'100 << 13u;
        QTest::newRow("spoken by espeak-ng, 48 kHz, yet other places") << u"spoken"_s << 48'000 << 15u;
    }
    void finds_the_voice_entries()
    {
        QFETCH(QString, kind);
        QFETCH(int, rate);
        QFETCH(unsigned, seed);
        const test::VoiceMaterial song = material(kind, rate, seed);
        const std::vector<qint64> onsets = detect_voice_onsets(Spectrogram::from_samples(song.samples, rate));
        const Score s = score(onsets, song);
        qInfo("%s", qPrintable(describe(s)));
        QVERIFY2(s.precision() >= 0.9, qPrintable(describe(s)));
        QVERIFY2(s.recall() >= 0.9, qPrintable(describe(s)));
        QVERIFY2(s.onsets_at_hits.isEmpty(), qPrintable(describe(s)));

        // The faint onsets too never sit on a drum hit away from the voice,
        // and the entries' own onsets are clear: the snapping sees them.
        const std::vector<VoiceOnset> all = detect_voice_onsets_with_strength(Spectrogram::from_samples(song.samples, rate));
        std::vector<qint64> all_times;
        for (const VoiceOnset &onset : all)
            all_times.push_back(onset.ms);
        const Score faint_too = score(all_times, song);
        QVERIFY2(faint_too.onsets_at_hits.isEmpty(), qPrintable(describe(faint_too)));
        QVERIFY2(faint_too.recall() >= 0.9, qPrintable(describe(faint_too)));
        QCOMPARE(clear_onset_times(all), onsets);
        // One beginning, one onset: no faint one beside a clear one.
        for (std::size_t i = 1; i < all.size(); ++i)
            QVERIFY2(all[i].ms - all[i - 1].ms >= 160, qPrintable(u"%1 and %2"_s.arg(all[i - 1].ms).arg(all[i].ms)));
        QCOMPARE(score(clear_onset_times(all), song).matched, s.matched);
    }

    // A note swelling in is heard from where it begins, not once its
    // partials have grown to stand out over the pad: a word sung softly in
    // starts where people hear its first sound, by a quarter of the swell
    // (17 dB under its top) at the latest.
    void a_swelling_voice_begins_where_it_starts_data()
    {
        QTest::addColumn<int>("rate");
        QTest::addColumn<unsigned>("seed");
        QTest::addColumn<double>("attack_s");
        QTest::newRow("over 80 ms, 44.1 kHz") << 44'100 << 31u << 0.08;
        QTest::newRow("over 120 ms, 48 kHz") << 48'000 << 32u << 0.12;
        QTest::newRow("over 160 ms, 44.1 kHz") << 44'100 << 33u << 0.16;

    }
    void a_swelling_voice_begins_where_it_starts()
    {
        QFETCH(int, rate);
        QFETCH(unsigned, seed);
        QFETCH(double, attack_s);
        const test::VoiceMaterial song = test::swelling_sung_song(rate, 30, seed, attack_s);
        const std::vector<qint64> onsets = detect_voice_onsets(Spectrogram::from_samples(song.samples, rate));
        std::vector<qint64> errors;
        for (const qint64 entry : song.entries_ms) {
            const std::optional<qint64> onset = nearest_onset(onsets, entry, 150);
            errors.push_back(onset ? *onset - entry : 999);
        }
        QStringList shown;
        for (const qint64 e : errors)
            shown << QString::number(e);
        std::vector<qint64> sorted = errors;
        std::sort(sorted.begin(), sorted.end(), [](qint64 a, qint64 b) { return std::abs(a) < std::abs(b); });
        qInfo("errors [%s]", qPrintable(shown.join(u' ')));
        const qint64 latest = std::max<qint64>(20, std::llround(attack_s * 1000.0 / 4.0));
        QVERIFY2(std::abs(sorted[sorted.size() / 2]) <= latest, qPrintable(shown.join(u' ')));
    }

    // Words sung in quick succession each begin: a note entering 180 ms
    // after the one before has an onset of its own (a faint one at least),
    // not merged into it.
    void quick_successive_notes_each_begin_data()
    {
        QTest::addColumn<int>("rate");
        QTest::addColumn<unsigned>("seed");
        QTest::addColumn<double>("second_after_s");
        QTest::newRow("180 ms apart, 44.1 kHz") << 44'100 << 21u << 0.18;
        QTest::newRow("180 ms apart, 48 kHz, other notes") << 48'000 << 22u << 0.18;
        QTest::newRow("180 ms apart, 22.05 kHz, other notes") << 22'050 << 24u << 0.18;
        QTest::newRow("250 ms apart, 44.1 kHz") << 44'100 << 23u << 0.25;
    }
    void quick_successive_notes_each_begin()
    {
        QFETCH(int, rate);
        QFETCH(unsigned, seed);
        QFETCH(double, second_after_s);
        const test::VoiceMaterial song = test::quick_sung_song(rate, 15, seed, second_after_s);
        std::vector<qint64> onsets;
        for (const VoiceOnset &onset : detect_voice_onsets_with_strength(Spectrogram::from_samples(song.samples, rate)))
            onsets.push_back(onset.ms);
        const Score s = score(onsets, song);
        qInfo("%s", qPrintable(describe(s)));
        QVERIFY2(s.precision() >= 0.9, qPrintable(describe(s)));
        // Where a second note's partials fall among the pad's it rises less:
        // most, not all, are heard (taken as one beginning, half would be).
        QVERIFY2(s.recall() >= 0.8, qPrintable(describe(s)));
        QVERIFY2(s.onsets_at_hits.isEmpty(), qPrintable(describe(s)));
    }

    // Clear onsets are those of strength 1 and more, in their order.
    void clear_onsets_are_those_of_strength_one_and_more_data()
    {
        QTest::addColumn<std::vector<VoiceOnset>>("onsets");
        QTest::addColumn<std::vector<qint64>>("expected");
        QTest::newRow("none") << std::vector<VoiceOnset>{} << std::vector<qint64>{};
        QTest::newRow("strength 1 counts, just under it does not")
            << std::vector<VoiceOnset>{{100, 1.0f}, {400, 0.999f}, {900, 3.5f}} << std::vector<qint64>{100, 900};
        QTest::newRow("all faint") << std::vector<VoiceOnset>{{100, 0.2f}, {400, 0.9f}} << std::vector<qint64>{};
        QTest::newRow("faint ones between clear ones keep the order")
            << std::vector<VoiceOnset>{{100, 2.0f}, {250, 0.5f}, {400, 1.5f}, {600, 0.1f}, {800, 1.0f}}
            << std::vector<qint64>{100, 400, 800};
    }
    void clear_onsets_are_those_of_strength_one_and_more()
    {
        QFETCH(std::vector<VoiceOnset>, onsets);
        QFETCH(std::vector<qint64>, expected);
        QCOMPARE(clear_onset_times(onsets), expected);
    }

    void nearest_onset_within_the_window_data()
    {
        QTest::addColumn<qint64>("stamp");
        QTest::addColumn<qint64>("window");
        QTest::addColumn<qint64>("expected");
        // Onsets at 1.000, 1.200, 5.000 s.
        QTest::newRow("on an onset") << qint64{1'200} << qint64{120} << qint64{1'200};
        QTest::newRow("34 ms late: back onto it") << qint64{1'034} << qint64{120} << qint64{1'000};
        QTest::newRow("120 ms early: the window's edge counts") << qint64{4'880} << qint64{120} << qint64{5'000};
        QTest::newRow("121 ms early: unchanged") << qint64{4'879} << qint64{120} << qint64{4'879};
        QTest::newRow("between two, nearer the later") << qint64{1'120} << qint64{120} << qint64{1'200};
        QTest::newRow("halfway between two: the earlier") << qint64{1'100} << qint64{120} << qint64{1'000};
        QTest::newRow("before the first") << qint64{900} << qint64{120} << qint64{1'000};
        QTest::newRow("after the last") << qint64{5'300} << qint64{300} << qint64{5'000};
        QTest::newRow("9 ms late: on it already") << qint64{1'209} << qint64{120} << qint64{1'209};
        QTest::newRow("5 ms early: on it already") << qint64{995} << qint64{120} << qint64{995};
        QTest::newRow("10 ms late: back onto it") << qint64{1'010} << qint64{120} << qint64{1'000};
        QTest::newRow("window 0: only an onset itself") << qint64{1'001} << qint64{0} << qint64{1'001};
        QTest::newRow("a window over 300 ms is taken as 300") << qint64{5'350} << qint64{1'000} << qint64{5'350};
        QTest::newRow("a negative window changes nothing") << qint64{1'010} << qint64{-50} << qint64{1'010};
    }
    void nearest_onset_within_the_window()
    {
        QFETCH(qint64, stamp);
        QFETCH(qint64, window);
        QFETCH(qint64, expected);
        const std::vector<qint64> onsets{1'000, 1'200, 5'000};
        QCOMPARE(snap_to_voice(onsets, stamp, window), expected);
        QCOMPARE(snap_to_voice({}, stamp, window), stamp);
    }

    // Presses jittered up to 80 ms around each entry land on it; presses
    // 250 ms or more from every entry, drum hits among them, stay.
    void stamps_snap_onto_the_entries_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("rate");
        QTest::addColumn<unsigned>("seed");
        QTest::newRow("sung, 44.1 kHz") << u"sung"_s << 44'100 << 1u;
        QTest::newRow("sung, 48 kHz, other notes") << u"sung"_s << 48'000 << 2u;
        QTest::newRow("sung, 22.05 kHz, other notes") << u"sung"_s << 22'050 << 3u;
        QTest::newRow("spoken by espeak-ng, 48 kHz") << u"spoken"_s << 48'000 << 5u;
    }
    void stamps_snap_onto_the_entries()
    {
        QFETCH(QString, kind);
        QFETCH(int, rate);
        QFETCH(unsigned, seed);
        const test::VoiceMaterial song = material(kind, rate, seed);
        const std::vector<qint64> onsets = detect_voice_onsets(Spectrogram::from_samples(song.samples, rate));

        std::mt19937 random(seed);
        std::uniform_int_distribution<qint64> jitter(-80, 80);
        std::vector<qint64> errors;
        for (const qint64 entry : song.entries_ms) {
            for (const qint64 offset : {qint64{-80}, qint64{80}, jitter(random), jitter(random), jitter(random)}) {
                const qint64 stamp = snap_to_voice(onsets, entry + offset, VOICE_SNAP_DEFAULT_MS);
                errors.push_back(std::abs(stamp - entry));
            }
        }
        std::sort(errors.begin(), errors.end());
        const qint64 median = errors[errors.size() / 2];
        qInfo("%zu presses: median %lld ms, worst %lld ms from the entry", errors.size(),
              static_cast<long long>(median), static_cast<long long>(errors.back()));
        QVERIFY2(median <= 15, qPrintable(QString::number(median)));
        QVERIFY2(errors.back() <= 25, qPrintable(QString::number(errors.back())));

        // Every drum hit 250 ms or more from the entries, and a press every
        // 37 ms wherever it is that far from them.
        std::vector<qint64> far;
        for (const qint64 hit : song.drum_hits_ms)
            far.push_back(hit);
        for (qint64 ms = 0; ms < song.drum_hits_ms.back(); ms += 37)
            far.push_back(ms);
        int tried = 0;
        for (const qint64 press : far) {
            if (distance_to_nearest(song.entries_ms, press) < 250)
                continue;
            ++tried;
            QCOMPARE(snap_to_voice(onsets, press, VOICE_SNAP_DEFAULT_MS), press);
        }
        QVERIFY(tried > 100);
    }

    // A word sung on the note of the one before, whose partials stand where
    // they stood: it begins where held sound rises again after the first
    // word ends, a faint onset at least.
    void a_word_on_the_same_note_begins_data()
    {
        QTest::addColumn<int>("rate");
        QTest::addColumn<unsigned>("seed");
        QTest::addColumn<double>("second_after_s");
        QTest::newRow("250 ms apart, 44.1 kHz") << 44'100 << 41u << 0.25;
        QTest::newRow("250 ms apart, 48 kHz, other notes") << 48'000 << 42u << 0.25;
        QTest::newRow("200 ms apart, 44.1 kHz, other notes") << 44'100 << 43u << 0.20;
    }
    void a_word_on_the_same_note_begins()
    {
        QFETCH(int, rate);
        QFETCH(unsigned, seed);
        QFETCH(double, second_after_s);
        const test::VoiceMaterial song = test::quick_sung_song(rate, 15, seed, second_after_s, 0.0);
        std::vector<qint64> onsets;
        for (const VoiceOnset &onset : detect_voice_onsets_with_strength(Spectrogram::from_samples(song.samples, rate)))
            onsets.push_back(onset.ms);
        const Score s = score(onsets, song);
        qInfo("%s", qPrintable(describe(s)));
        QVERIFY2(s.precision() >= 0.9, qPrintable(describe(s)));
        QVERIFY2(s.recall() >= 0.8, qPrintable(describe(s)));
        QVERIFY2(s.onsets_at_hits.isEmpty(), qPrintable(describe(s)));
    }

    // The same after a longer first word, so that the second begins well
    // after the first one's onset: it still begins, and a held note's
    // vibrato and the drums still do not.
    void a_word_on_the_same_note_after_a_longer_one_begins_data()
    {
        QTest::addColumn<int>("rate");
        QTest::addColumn<unsigned>("seed");
        QTest::addColumn<double>("second_after_s");
        QTest::newRow("400 ms apart, 44.1 kHz") << 44'100 << 44u << 0.40;
        QTest::newRow("500 ms apart, 48 kHz") << 48'000 << 45u << 0.50;
        QTest::newRow("700 ms apart, 44.1 kHz, other notes") << 44'100 << 47u << 0.70;
    }
    void a_word_on_the_same_note_after_a_longer_one_begins()
    {
        QFETCH(int, rate);
        QFETCH(unsigned, seed);
        QFETCH(double, second_after_s);
        const test::VoiceMaterial song = test::quick_sung_song(rate, 15, seed, second_after_s, 0.0);
        std::vector<qint64> onsets;
        for (const VoiceOnset &onset : detect_voice_onsets_with_strength(Spectrogram::from_samples(song.samples, rate)))
            onsets.push_back(onset.ms);
        const Score s = score(onsets, song);
        qInfo("%s", qPrintable(describe(s)));
        QVERIFY2(s.recall() >= 0.8, qPrintable(describe(s)));
        QVERIFY2(s.precision() >= 0.8, qPrintable(describe(s)));
        QVERIFY2(s.onsets_at_hits.isEmpty(), qPrintable(describe(s)));
    }

    // A line begun on a murmur (a nasal, or a word sung softly in) before
    // its vowel: its partials stand out only from the vowel on, but held
    // sound rose where the murmur began, and an onset stands there too.
    void a_line_begun_on_a_murmur_begins_where_it_does_data()
    {
        QTest::addColumn<int>("rate");
        QTest::addColumn<unsigned>("seed");
        QTest::addColumn<double>("murmur_s");
        QTest::addColumn<double>("murmur_db");
        QTest::newRow("200 ms, 12 dB under, 44.1 kHz") << 44'100 << 61u << 0.20 << -12.0;
        QTest::newRow("250 ms, 12 dB under, 48 kHz") << 48'000 << 62u << 0.25 << -12.0;
        QTest::newRow("300 ms, 15 dB under, 44.1 kHz") << 44'100 << 63u << 0.30 << -15.0;
    }
    void a_line_begun_on_a_murmur_begins_where_it_does()
    {
        QFETCH(int, rate);
        QFETCH(unsigned, seed);
        QFETCH(double, murmur_s);
        QFETCH(double, murmur_db);
        const test::VoiceMaterial song = test::murmured_sung_song(rate, 20, seed, murmur_s, murmur_db);
        std::vector<qint64> onsets;
        for (const VoiceOnset &onset : detect_voice_onsets_with_strength(Spectrogram::from_samples(song.samples, rate)))
            onsets.push_back(onset.ms);
        // The vowels' onsets are no entries: only recall and the drums count.
        const Score s = score(onsets, song);
        qInfo("%s", qPrintable(describe(s)));
        QVERIFY2(s.recall() >= 0.3, qPrintable(describe(s)));
        QVERIFY2(s.onsets_at_hits.isEmpty(), qPrintable(describe(s)));
    }

    void drums_and_pad_alone_are_no_voice_data()
    {
        QTest::addColumn<int>("rate");
        QTest::newRow("44.1 kHz") << 44'100;
        QTest::newRow("48 kHz") << 48'000;
        QTest::newRow("22.05 kHz") << 22'050;
    }
    void drums_and_pad_alone_are_no_voice()
    {
        QFETCH(int, rate);
        const test::VoiceMaterial backing = test::backing_track(rate, 30.0);
        // Not even a faint onset.
        const std::vector<VoiceOnset> onsets =
            detect_voice_onsets_with_strength(Spectrogram::from_samples(backing.samples, rate));
        QStringList found;
        for (const VoiceOnset &onset : onsets)
            found << u"%1 (%2)"_s.arg(onset.ms).arg(onset.strength);
        QVERIFY2(onsets.empty(), qPrintable(found.join(u' ')));
    }
};

QTEST_GUILESS_MAIN(TestVoiceOnsets)
#include "tst_voice_onsets.moc"

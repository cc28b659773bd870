// The song draft on a generated stereo song: a sung-like voice in the
// middle, a lead instrument of held notes (as harmonic as the voice) spread
// to the sides, and drums. The instrument plays alone through a long intro
// and an interlude; from the mono mix its notes sound as much like singing
// as the voice's do, and begin onsets as its words do, while heard from the
// middle they are no voice at all.

#include "timing/song_draft.h"
#include "waveform/centre_voice.h"
#include "waveform/spectrogram.h"
#include "waveform/voice_onsets.h"

#include <QTest>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

using namespace Qt::StringLiterals;
using namespace tavrinel;

namespace {

constexpr int RATE = 44'100;
constexpr double SONG_S = 26.0;
constexpr qint64 NEAR_MS = 300;
// Each line: three notes of NOTE_S, NOTE_GAP_S apart.
constexpr double NOTE_S = 0.42;
constexpr double NOTE_GAP_S = 0.08;
const std::vector<double> LINE_STARTS_S = {7.0, 9.0, 11.0, 13.0, 19.0, 21.0, 23.0};

struct StereoSong {
    std::vector<float> left;
    std::vector<float> right;
};

// A held note of a few partials that fall off by partial, with a vibrato
// when sung, faded in over 15 ms and out over 40 ms.
void add_note(std::vector<float> &out, double from_s, double length_s, double hz, double gain, bool vibrato)
{
    const auto first = static_cast<std::size_t>(from_s * RATE);
    const auto count = static_cast<std::size_t>(length_s * RATE);
    double phase = 0.0;
    for (std::size_t i = 0; i < count && first + i < out.size(); ++i) {
        const double t = static_cast<double>(i) / RATE;
        const double f = vibrato ? hz * (1.0 + 0.012 * std::sin(2.0 * std::numbers::pi * 5.5 * t)) : hz;
        phase += 2.0 * std::numbers::pi * f / RATE;
        const double envelope = std::min({1.0, t / 0.015, (length_s - t) / 0.04});
        double v = 0.0;
        for (int p = 1; p <= 8; ++p)
            v += std::sin(p * phase) / p;
        out[first + i] += static_cast<float>(gain * envelope * v);
    }
}

StereoSong stereo_song()
{
    const auto length = static_cast<std::size_t>(SONG_S * RATE);
    std::vector<float> voice(length, 0.0f);
    const double pitches[] = {220.0, 247.0, 262.0, 294.0, 330.0};
    int n = 0;
    for (const double start : LINE_STARTS_S) {
        for (int k = 0; k < 3; ++k, ++n)
            add_note(voice, start + k * (NOTE_S + NOTE_GAP_S), NOTE_S, pitches[n % 5], 0.12, true);
    }
    // The lead instrument: notes as long as sung ones, all through the
    // intro and the interlude, and softer under the voice; panned far to
    // one side.
    std::vector<float> lead(length, 0.0f);
    const double lead_pitches[] = {392.0, 349.0, 330.0, 294.0, 262.0, 294.0};
    int m = 0;
    for (double t = 0.5; t + NOTE_S < SONG_S; t += NOTE_S + NOTE_GAP_S, ++m) {
        const bool sung_over = (t >= 6.8 && t < 14.6) || t >= 18.8;
        add_note(lead, t, NOTE_S, lead_pitches[m % 6], sung_over ? 0.04 : 0.12, false);
    }
    StereoSong song{std::vector<float>(length), std::vector<float>(length)};
    std::mt19937 noise(3);
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    for (std::size_t i = 0; i < length; ++i) {
        const double t = static_cast<double>(i) / RATE;
        // A kick every half second in the middle, hi-hats spread.
        const double beat = std::fmod(t, 0.5);
        const float kick = static_cast<float>(0.5 * std::exp(-beat * 30.0) * std::sin(2.0 * std::numbers::pi * 55.0 * beat));
        const double off = std::fmod(t + 0.25, 0.5);
        const float hat = off < 0.03 ? 0.06f * static_cast<float>(1.0 - off / 0.03) : 0.0f;
        song.left[i] = voice[i] + lead[i] + kick + hat * uniform(noise);
        song.right[i] = voice[i] + 0.1f * lead[i] + kick + hat * uniform(noise);
    }
    return song;
}

struct Heard {
    Spectrogram spectrogram;
    std::vector<VoiceOnset> onsets;
};

Heard hear(const StereoSong &song, bool from_the_middle)
{
    std::vector<float> mono(song.left.size());
    for (std::size_t i = 0; i < mono.size(); ++i)
        mono[i] = 0.5f * song.left[i] + 0.5f * song.right[i];
    Heard heard;
    heard.spectrogram = Spectrogram::from_samples(mono, RATE);
    if (from_the_middle)
        heard.spectrogram.set_centre_voice(CentreVoice::from_channels(song.left, song.right, RATE));
    heard.onsets = detect_voice_onsets_with_strength(heard.spectrogram);
    return heard;
}

std::vector<DraftLineInput> lines(int stamp_every)
{
    std::vector<DraftLineInput> out;
    for (std::size_t i = 0; i < LINE_STARTS_S.size(); ++i) {
        DraftLineInput line{u"la la la"_s, false, std::nullopt};
        if (stamp_every > 0 && i % static_cast<std::size_t>(stamp_every) == 0)
            line.anchor_ms = std::llround(LINE_STARTS_S[i] * 1000.0);
        out.push_back(line);
    }
    return out;
}

// The mean voicing inside the sung notes and over the instrument alone.
std::pair<double, double> voicing_in_and_out(const SongVoice &voice)
{
    double in = 0.0, out = 0.0;
    int in_frames = 0, out_frames = 0;
    for (std::size_t f = 0; f < voice.voicing().size(); ++f) {
        const double t = static_cast<double>(f) * voice.frame_ms() / 1000.0;
        bool sung = false;
        for (const double start : LINE_STARTS_S)
            sung = sung || (t >= start && t < start + 3 * NOTE_S + 2 * NOTE_GAP_S);
        const bool instrument_alone = (t >= 1.0 && t < 6.5) || (t >= 15.0 && t < 18.5);
        if (sung) {
            in += voice.voicing()[f];
            ++in_frames;
        } else if (instrument_alone) {
            out += voice.voicing()[f];
            ++out_frames;
        }
    }
    return {in / std::max(1, in_frames), out / std::max(1, out_frames)};
}

int lines_near(const DraftResult &draft)
{
    int near = 0;
    for (const DraftedLine &line : draft.lines)
        near += std::abs(line.start_ms - std::llround(LINE_STARTS_S[static_cast<std::size_t>(line.row)] * 1000.0)) <= NEAR_MS;
    return near;
}

} // namespace

class TestSongDraftStereo : public QObject
{
    Q_OBJECT

    StereoSong song;
    Heard middle;
    Heard mono;

private slots:
    void initTestCase()
    {
        song = stereo_song();
        middle = hear(song, true);
        mono = hear(song, false);
        QVERIFY(middle.spectrogram.centre_voice());
        QVERIFY(!mono.spectrogram.centre_voice());
    }

    void the_instrument_alone_is_no_voice_from_the_middle()
    {
        const auto [mono_in, mono_out] = voicing_in_and_out(SongVoice::analyse(mono.spectrogram, mono.onsets));
        const auto [in, out] = voicing_in_and_out(SongVoice::analyse(middle.spectrogram, middle.onsets));
        const QString figures = u"mono %1 in, %2 out; from the middle %3 in, %4 out"_s.arg(mono_in).arg(mono_out).arg(in).arg(out);
        QVERIFY2(in >= 0.4, qPrintable(figures));
        QVERIFY2(out <= 0.1, qPrintable(figures));
        // The mono mix alone cannot tell them apart so well.
        QVERIFY2(mono_out > out + 0.2, qPrintable(figures));
    }

    void the_instrument_alone_begins_no_onset_from_the_middle()
    {
        const auto alone = [](const std::vector<VoiceOnset> &onsets) {
            return std::count_if(onsets.begin(), onsets.end(), [](const VoiceOnset &onset) {
                return (onset.ms >= 1'000 && onset.ms < 6'500) || (onset.ms >= 15'000 && onset.ms < 18'500);
            });
        };
        // Where the lines begin, the onsets stay.
        const auto at_line_starts = [](const std::vector<VoiceOnset> &onsets) {
            int found = 0;
            for (const double start : LINE_STARTS_S) {
                const auto ms = std::llround(start * 1000.0);
                found += std::any_of(onsets.begin(), onsets.end(),
                                     [ms](const VoiceOnset &onset) { return std::abs(onset.ms - ms) <= 50; });
            }
            return found;
        };
        QVERIFY2(alone(mono.onsets) >= 5, qPrintable(QString::number(alone(mono.onsets))));
        QCOMPARE(alone(middle.onsets), 0);
        QCOMPARE(at_line_starts(middle.onsets), at_line_starts(mono.onsets));
        QVERIFY(at_line_starts(middle.onsets) >= 5);
    }

    void lines_are_drafted_onto_the_voice_data()
    {
        QTest::addColumn<int>("stamp_every");
        QTest::addColumn<int>("least_near");
        QTest::addColumn<bool>("more_than_from_mono");
        QTest::newRow("no stamp") << 0 << 4 << true;
        QTest::newRow("every third line stamped") << 3 << 2 << false;
    }
    void lines_are_drafted_onto_the_voice()
    {
        QFETCH(int, stamp_every);
        QFETCH(int, least_near);
        QFETCH(bool, more_than_from_mono);
        const std::vector<DraftLineInput> input = lines(stamp_every);
        const DraftResult heard = draft_song(middle.spectrogram, middle.onsets, input, DraftOptions{});
        const DraftResult from_mono = draft_song(mono.spectrogram, mono.onsets, input, DraftOptions{});
        QString report;
        for (const DraftedLine &line : heard.lines)
            report += u" %1:%2"_s.arg(line.row).arg(line.start_ms);
        report += u" / from the mono mix:"_s;
        for (const DraftedLine &line : from_mono.lines)
            report += u" %1:%2"_s.arg(line.row).arg(line.start_ms);
        QVERIFY(heard.voice_found);
        QVERIFY2(lines_near(heard) >= least_near, qPrintable(report));
        if (more_than_from_mono)
            QVERIFY2(lines_near(heard) > lines_near(from_mono), qPrintable(report));
        else
            QVERIFY2(lines_near(heard) >= lines_near(from_mono), qPrintable(report));
    }
};

QTEST_GUILESS_MAIN(TestSongDraftStereo)
#include "test_song_draft_stereo.moc"

// How close the song draft comes to where people hear each line and word
// begin, and what it costs, on real songs with human timing (the layout of
// bench_real_onsets: mp3/, lines/, words/) and on a generated Japanese song
// (espeak-ng phrases at known times over a drum and pad backing).
//
// Per song and overall, with no stamp given and with every fourth line
// stamped from the human timing: the share of drafted line stamps within
// 0.3 s of the human start, their median and mean error, the mean error of
// the drafted words (on lines whose words the annotation shares out as the
// draft does), the processor time of the listening (spectrogram, onsets,
// voice) against decoding the same song, and of one refit. How well the
// confidence tells the near lines from the far ones: the share within 0.3 s
// among the lines the window shows as sure and among those it shows as unsure.
// What the fit has to go by: the share of human line starts within 0.3 s of
// a voice onset (of any strength, and of a clear one), and how far each
// line's sung time per letter (from its start to the next line's) departs
// from the song's whole sung time over its letters, the pace the draft
// assumes with no stamp.
//
//   bench_draft FOLDER [NAME ...]   (NAME: only these songs, without .mp3)
//   bench_draft --japanese-only
//   --lines: also every drafted line's start against the human one
//   --mono: each song heard from its mono mix alone (as a mono song is)

#include "bench/support/real_songs.h"
#include "timing/draft_review.h"
#include "timing/song_draft.h"
#include "waveform/audio_decode.h"
#include "waveform/centre_voice.h"
#include "waveform/spectrogram.h"
#include "waveform/voice_onsets.h"
#ifdef TAVRINEL_BENCH_GENERATED
#include "tests/support/voice_material.h"
#endif

#include <QCoreApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;
using namespace tavrinel;
using namespace tavrinel::bench;

namespace {

constexpr qint64 NEAR_MS = 300;
constexpr int STAMP_EVERY = 4;
// --lines: every drafted line's start against the human one.
bool print_lines = false;
// --mono: the songs heard from their mono mix alone, as a mono song is.
bool mono_only = false;

struct Errors {
    int lines = 0;
    int near = 0;
    std::vector<double> line_errors;
    std::vector<double> word_errors;
    std::vector<double> near_word_errors; // of the lines within 0.3 s
    std::vector<double> refit_ms;
    std::vector<double> near_confidence;
    std::vector<double> far_confidence;

    void add(const Errors &o)
    {
        lines += o.lines;
        near += o.near;
        line_errors.insert(line_errors.end(), o.line_errors.begin(), o.line_errors.end());
        word_errors.insert(word_errors.end(), o.word_errors.begin(), o.word_errors.end());
        near_word_errors.insert(near_word_errors.end(), o.near_word_errors.begin(), o.near_word_errors.end());
        refit_ms.insert(refit_ms.end(), o.refit_ms.begin(), o.refit_ms.end());
        near_confidence.insert(near_confidence.end(), o.near_confidence.begin(), o.near_confidence.end());
        far_confidence.insert(far_confidence.end(), o.far_confidence.begin(), o.far_confidence.end());
    }
};

struct Figures {
    Errors unstamped;
    Errors every_fourth;
    std::pair<int, int> spread_near{0, 0}; // the letter-spread baseline: near, drafted
    double song_s = 0.0;
    double decode_cpu = 0.0;
    double listen_cpu = 0.0; // spectrogram, onsets and voice
    // The voicing heard inside the human words and outside them, summed over frames.
    double voicing_in = 0.0;
    double frames_in = 0.0;
    double voicing_out = 0.0;
    double frames_out = 0.0;
    int starts = 0;
    int starts_near_onset = 0;
    int starts_near_clear_onset = 0;
    std::vector<double> pace_ratios; // per line: its sung time per letter over the song's

    void add(const Figures &o)
    {
        starts += o.starts;
        starts_near_onset += o.starts_near_onset;
        starts_near_clear_onset += o.starts_near_clear_onset;
        pace_ratios.insert(pace_ratios.end(), o.pace_ratios.begin(), o.pace_ratios.end());
        unstamped.add(o.unstamped);
        every_fourth.add(o.every_fourth);
        spread_near.first += o.spread_near.first;
        spread_near.second += o.spread_near.second;
        song_s += o.song_s;
        decode_cpu += o.decode_cpu;
        listen_cpu += o.listen_cpu;
        voicing_in += o.voicing_in;
        frames_in += o.frames_in;
        voicing_out += o.voicing_out;
        frames_out += o.frames_out;
    }
};

int letters_in(const QString &text)
{
    int count = 0;
    for (const QChar c : text)
        count += c.isLetterOrNumber() ? 1 : 0;
    return std::max(1, count);
}

// The baseline with every stamp_every-th line stamped: the lines between two
// stamps spread by their letters over the clock time between them; after the
// last stamp at the song's mean pace between stamps. The share within 0.3 s.
std::pair<int, int> letter_spread_near(const std::vector<HumanLine> &human, int stamp_every)
{
    const auto every = static_cast<std::size_t>(stamp_every);
    double ms_per_letter_sum = 0.0;
    int spans = 0;
    for (std::size_t a = 0; a + every < human.size(); a += every) {
        int letters = 0;
        for (std::size_t i = a; i < a + every; ++i)
            letters += letters_in(human[i].text);
        ms_per_letter_sum += static_cast<double>(human[a + every].start_ms - human[a].start_ms) / letters;
        ++spans;
    }
    const double mean_pace = spans > 0 ? ms_per_letter_sum / spans : 100.0;
    int near = 0;
    int drafted = 0;
    for (std::size_t a = 0; a < human.size(); a += every) {
        const std::size_t b = a + every;
        int letters = 0;
        for (std::size_t i = a; i < std::min(b, human.size()); ++i)
            letters += letters_in(human[i].text);
        const double pace = b < human.size()
                                ? static_cast<double>(human[b].start_ms - human[a].start_ms) / letters
                                : mean_pace;
        double at = static_cast<double>(human[a].start_ms);
        for (std::size_t i = a + 1; i < std::min(b, human.size()); ++i) {
            at += pace * letters_in(human[i - 1].text);
            ++drafted;
            if (std::abs(at - static_cast<double>(human[i].start_ms)) <= NEAR_MS)
                ++near;
        }
    }
    return {near, drafted};
}

Errors draft_against(const SongVoice &voice, const std::vector<HumanLine> &human, int stamp_every)
{
    std::vector<DraftLineInput> inputs;
    for (std::size_t i = 0; i < human.size(); ++i) {
        DraftLineInput input{human[i].text, false, std::nullopt};
        if (stamp_every > 0 && i % static_cast<std::size_t>(stamp_every) == 0)
            input.anchor_ms = human[i].start_ms;
        inputs.push_back(input);
    }
    DraftOptions options;
    options.words = true;
    DraftResult result;
    Errors e;
    const double refit = cpu_of([&] { result = draft_lines(voice, inputs, options); });
    e.refit_ms.push_back(refit * 1000.0);
    for (const DraftedLine &line : result.lines) {
        const HumanLine &truth = human[static_cast<std::size_t>(line.row)];
        const double error = std::abs(static_cast<double>(line.start_ms - truth.start_ms));
        if (print_lines) {
            std::printf("    %s row %3d  human %8.2f s  drafted %8.2f s  %+7.2f s  confidence %.2f  %s\n",
                        stamp_every > 0 ? "stamped" : "free   ", line.row, static_cast<double>(truth.start_ms) / 1000.0,
                        static_cast<double>(line.start_ms) / 1000.0,
                        static_cast<double>(line.start_ms - truth.start_ms) / 1000.0, line.confidence,
                        qPrintable(truth.text.left(30)));
        }
        ++e.lines;
        if (error <= NEAR_MS)
            ++e.near;
        (error <= NEAR_MS ? e.near_confidence : e.far_confidence).push_back(line.confidence);
        e.line_errors.push_back(error);
        if (line.word_starts_ms.size() == truth.word_starts_ms.size()) {
            for (std::size_t w = 0; w < truth.word_starts_ms.size(); ++w) {
                const double word_error = std::abs(static_cast<double>(line.word_starts_ms[w] - truth.word_starts_ms[w]));
                e.word_errors.push_back(word_error);
                if (error <= NEAR_MS)
                    e.near_word_errors.push_back(word_error);
            }
        }
    }
    return e;
}

// The song's channels as decoded (a mono song: one); from two on, the
// voice is also heard from their middle, as the render hears it.
Figures measure_samples(const std::vector<std::vector<float>> &channels, int rate, const std::vector<HumanLine> &human,
                        const std::vector<std::pair<qint64, qint64>> &words_sung)
{
    Figures f;
    const std::vector<float> &first = channels.front();
    f.song_s = static_cast<double>(first.size()) / rate;
    SongVoice voice;
    f.listen_cpu = cpu_of([&] {
        Spectrogram spectrogram;
        if (channels.size() >= 2 && !mono_only) {
            std::vector<float> mono(first.size());
            for (std::size_t i = 0; i < mono.size(); ++i)
                mono[i] = 0.5f * (first[i] + channels[1][i]);
            spectrogram = Spectrogram::from_samples(mono, rate);
            spectrogram.set_centre_voice(CentreVoice::from_channels(first, channels[1], rate));
        } else {
            spectrogram = Spectrogram::from_samples(first, rate);
        }
        const std::vector<VoiceOnset> onsets = detect_voice_onsets_with_strength(spectrogram);
        voice = SongVoice::analyse(spectrogram, onsets);
    });
    std::vector<bool> sung(voice.voicing().size(), false);
    for (const auto &[from, to] : words_sung) {
        for (auto frame = static_cast<std::size_t>(from / voice.frame_ms());
             frame < sung.size() && static_cast<double>(frame) * voice.frame_ms() < static_cast<double>(to); ++frame)
            sung[frame] = true;
    }
    for (std::size_t frame = 0; frame < sung.size(); ++frame) {
        (sung[frame] ? f.voicing_in : f.voicing_out) += voice.voicing()[frame];
        (sung[frame] ? f.frames_in : f.frames_out) += 1.0;
    }
    for (const HumanLine &line : human) {
        ++f.starts;
        bool near_onset = false;
        bool near_clear = false;
        for (const VoiceOnset &onset : voice.onsets()) {
            if (std::abs(onset.ms - line.start_ms) <= NEAR_MS) {
                near_onset = true;
                near_clear = near_clear || onset.strength >= 1.0f;
            }
        }
        f.starts_near_onset += near_onset ? 1 : 0;
        f.starts_near_clear_onset += near_clear ? 1 : 0;
    }
    double letters = 0.0;
    for (const HumanLine &line : human)
        letters += letters_in(line.text);
    const double song_pace = voice.sung_before(voice.duration_ms()) / letters;
    for (std::size_t i = 0; i + 1 < human.size() && song_pace > 0.0; ++i) {
        const double line_sung = voice.sung_before(human[i + 1].start_ms) - voice.sung_before(human[i].start_ms);
        f.pace_ratios.push_back(line_sung / letters_in(human[i].text) / song_pace);
    }
    f.unstamped = draft_against(voice, human, 0);
    f.every_fourth = draft_against(voice, human, STAMP_EVERY);
    f.spread_near = letter_spread_near(human, STAMP_EVERY);
    return f;
}

Figures measure_file(const QString &folder, const QString &name)
{
    const QString mp3 = folder + u"/mp3/"_s + name + u".mp3"_s;
    const std::vector<HumanLine> human = read_human_lines(folder, name);
    DecodedAudio audio;
    double decode = 0.0;
    try {
        decode = cpu_of([&] { audio = load_audio_any(mp3, std::nullopt, mono_only); });
    } catch (const UserFacingError &error) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(mp3), qPrintable(error.message()));
        std::exit(1);
    }
    Figures f = measure_samples(audio.channels, audio.rate, human, sung_words(folder, name));
    f.decode_cpu = decode;
    return f;
}

void print_errors(const char *label, const Errors &e)
{
    std::printf("  %-12s lines %3d/%3d %5.1f %% within 0.3 s  median %6.0f ms  mean %6.0f ms  words %4zu mean %6.0f ms"
                " (%4zu on lines near: %5.0f ms)  refit %.2f ms  confidence %.2f near, %.2f off\n",
                label, e.near, e.lines, percent(e.near, e.lines), median(e.line_errors), mean(e.line_errors),
                e.word_errors.size(), mean(e.word_errors), e.near_word_errors.size(), mean(e.near_word_errors), e.refit_ms.empty() ? 0.0 : *std::max_element(e.refit_ms.begin(), e.refit_ms.end()),
                mean(e.near_confidence), mean(e.far_confidence));
    const auto sure = [](double confidence) { return confidence >= DraftReview::UNSURE_BELOW; };
    const auto near_sure = static_cast<double>(std::count_if(e.near_confidence.begin(), e.near_confidence.end(), sure));
    const auto far_sure = static_cast<double>(std::count_if(e.far_confidence.begin(), e.far_confidence.end(), sure));
    const double near_unsure = static_cast<double>(e.near_confidence.size()) - near_sure;
    const double far_unsure = static_cast<double>(e.far_confidence.size()) - far_sure;
    std::printf("  %-12s sure (from %.2f) %3.0f lines, %5.1f %% within 0.3 s; unsure %3.0f lines, %5.1f %% within 0.3 s\n",
                "", DraftReview::UNSURE_BELOW, near_sure + far_sure, percent(near_sure, near_sure + far_sure),
                near_unsure + far_unsure, percent(near_unsure, near_unsure + far_unsure));
}

void print(const QString &label, const Figures &f)
{
    std::printf("%s (%.0f s)\n", qPrintable(label), f.song_s);
    print_errors("no stamp", f.unstamped);
    print_errors("every 4th", f.every_fourth);
    std::printf("  %-12s lines %3d/%3d %5.1f %% within 0.3 s (spread between the stamps by letters over clock time)\n",
                "baseline", f.spread_near.first, f.spread_near.second, percent(f.spread_near.first, f.spread_near.second));
    if (f.decode_cpu > 0.0) {
        std::printf("  processor time: listening %.3f s = %.3f x decode (%.3f s), %.2f %% of the song's length; "
                    "decode and listening %.2f %% of it\n",
                    f.listen_cpu, f.listen_cpu / f.decode_cpu, f.decode_cpu, percent(f.listen_cpu, f.song_s),
                    percent(f.listen_cpu + f.decode_cpu, f.song_s));
    } else {
        std::printf("  processor time: listening %.3f s, %.2f %% of the song's length\n", f.listen_cpu,
                    percent(f.listen_cpu, f.song_s));
    }
    std::printf("  voicing: %.2f inside the words, %.2f outside them\n",
                f.frames_in > 0 ? f.voicing_in / f.frames_in : 0.0, f.frames_out > 0 ? f.voicing_out / f.frames_out : 0.0);
    std::printf("  line starts within 0.3 s of an onset: %.1f %% (of a clear one: %.1f %%)\n",
                percent(f.starts_near_onset, f.starts), percent(f.starts_near_clear_onset, f.starts));
    if (!f.pace_ratios.empty()) {
        std::vector<double> sorted = f.pace_ratios;
        std::ranges::sort(sorted);
        const auto at = [&sorted](double share) {
            return sorted[static_cast<std::size_t>(share * static_cast<double>(sorted.size() - 1))];
        };
        std::printf("  a line's sung time per letter against the song's whole: median %.2f, quartiles %.2f to %.2f\n",
                    median(f.pace_ratios), at(0.25), at(0.75));
    }
}

#ifdef TAVRINEL_BENCH_GENERATED
// A song sung in Japanese: kana phrases, words apart by a space.
void measure_japanese()
{
    const std::vector<QStringList> phrases = {
        {u"さくら"_s, u"さいた"_s},         {u"はるの"_s, u"かぜが"_s, u"ふいて"_s},
        {u"そらは"_s, u"あおい"_s},         {u"きみと"_s, u"あるく"_s, u"みち"_s},
        {u"なみだ"_s, u"ふいて"_s},         {u"あしたへ"_s, u"ゆこう"_s},
        {u"よるの"_s, u"まちに"_s, u"ひかり"_s}, {u"ゆめを"_s, u"みてる"_s},
        {u"こころ"_s, u"ひとつ"_s},         {u"うたを"_s, u"うたう"_s},
        {u"ほしが"_s, u"ひかる"_s, u"よる"_s}, {u"いつか"_s, u"また"_s, u"あえる"_s},
        {u"ながい"_s, u"たびの"_s, u"おわり"_s}, {u"ふたり"_s, u"わらう"_s},
        {u"かわの"_s, u"ながれ"_s},         {u"とおい"_s, u"やまの"_s, u"むこう"_s},
    };
    QTemporaryDir work;
    const test::SpokenLines song = test::spoken_lines(44'100, phrases, u"ja"_s, 11, work.path());
    std::vector<HumanLine> human;
    for (std::size_t i = 0; i < phrases.size(); ++i) {
        HumanLine line;
        line.text = phrases[i].join(u' ');
        const std::size_t first = song.first_word[i];
        line.start_ms = song.material.entries_ms[first];
        for (qsizetype w = 0; w < phrases[i].size(); ++w)
            line.word_starts_ms.push_back(song.material.entries_ms[first + static_cast<std::size_t>(w)]);
        human.push_back(line);
    }
    std::vector<std::pair<qint64, qint64>> words_sung;
    for (std::size_t w = 0; w < song.material.entries_ms.size(); ++w)
        words_sung.emplace_back(song.material.entries_ms[w], song.material.ends_ms[w]);
    print(u"generated Japanese song"_s, measure_samples({song.material.samples}, song.material.rate, human, words_sung));
}
#endif

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    print_lines = arguments.removeAll(u"--lines"_s) > 0;
    mono_only = arguments.removeAll(u"--mono"_s) > 0;
    if (arguments.isEmpty()) {
        std::fprintf(stderr, "usage: bench_draft FOLDER [NAME ...] | bench_draft --japanese-only\n");
        return 2;
    }
    if (arguments.front() != u"--japanese-only"_s) {
        const QString folder = arguments.front();
        const QStringList names = song_names(folder, arguments.mid(1));
        if (names.isEmpty()) {
            std::fprintf(stderr, "no songs in %s/mp3\n", qPrintable(folder));
            return 1;
        }
        Figures all;
        for (const QString &name : names) {
            const Figures f = measure_file(folder, name);
            print(name, f);
            std::fflush(stdout);
            all.add(f);
        }
        print(u"all"_s, all);
    }
#ifdef TAVRINEL_BENCH_GENERATED
    measure_japanese();
#endif
    return 0;
}

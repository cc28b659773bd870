// How well the voice onsets sit where people hear a line and a word begin,
// on real songs with human timing, and what they cost. The folder holds
// mp3/NAME.mp3, lines/NAME.csv (start,end,text) and words/NAME.csv
// (start,end,line_end), one row per line and per word.
//
// Per song and overall, for all onsets and for the clear ones alone: the
// share of line and word starts with an onset within 50 ms, onsets per
// annotated word, the median signed distance of the nearest onset to a word
// start. Presses at each line start -80..+80 ms in 20 ms steps snapped as a
// stamp is, onto the clear onsets (window 120 ms): the median and mean
// error with and without snapping, the share of presses made worse and
// better by more than 5 ms; the processor time of the spectrogram and the
// onsets against decoding the same song, and the levels' memory against the
// samples'.
//
//   bench_real_onsets FOLDER [NAME ...]   (NAME: only these songs, without .mp3)
//   --mono: each song heard from its mono mix alone (as a mono song is); a
//   stereo song is otherwise heard from its middle as well, as the render hears it

#include "bench/support/real_songs.h"
#include "timing/stamp_snap.h"
#include "waveform/audio_decode.h"
#include "waveform/centre_voice.h"
#include "waveform/spectrogram.h"
#include "waveform/voice_onsets.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

using namespace Qt::StringLiterals;
using namespace tavrinel;
using namespace tavrinel::bench;

namespace {

constexpr qint64 NEAR_MS = 50;
// --mono: each song heard from its mono mix alone, as a mono song is.
bool mono_only = false;
constexpr qint64 JITTER_MS = 80;
constexpr qint64 JITTER_STEP_MS = 20;
constexpr qint64 SNAP_WINDOW_MS = 120;
constexpr qint64 CHANGE_MS = 5;
// An onset this far outside every line is away from the voice.
constexpr qint64 AWAY_MS = 200;

qint64 nearest_signed(const std::vector<qint64> &onsets, qint64 ms)
{
    const auto after = std::lower_bound(onsets.begin(), onsets.end(), ms);
    qint64 best = std::numeric_limits<qint64>::max();
    if (after != onsets.end())
        best = *after - ms;
    if (after != onsets.begin() && ms - *(after - 1) <= std::abs(best))
        best = *(after - 1) - ms;
    return best;
}

struct Coverage {
    int lines_near = 0;
    int words_near = 0;
    qint64 onsets = 0;
    qint64 away = 0; // onsets AWAY_MS and more outside every line
    std::vector<double> word_offsets; // nearest onset - word start, those within 50 ms

    void add(const Coverage &o)
    {
        lines_near += o.lines_near;
        words_near += o.words_near;
        onsets += o.onsets;
        away += o.away;
        word_offsets.insert(word_offsets.end(), o.word_offsets.begin(), o.word_offsets.end());
    }
};

struct Figures {
    Coverage all;
    Coverage clear;
    int lines = 0;
    int words = 0;
    std::vector<double> press_errors;
    std::vector<double> snapped_errors;
    int worse = 0;
    int better = 0;
    double decode_cpu = 0;
    double spectrogram_cpu = 0;
    double centre_cpu = 0; // the voice heard from the middle
    double onsets_cpu = 0;
    double level_bytes = 0;
    double sample_bytes = 0;

    void add(const Figures &o)
    {
        all.add(o.all);
        clear.add(o.clear);
        lines += o.lines;
        words += o.words;
        press_errors.insert(press_errors.end(), o.press_errors.begin(), o.press_errors.end());
        snapped_errors.insert(snapped_errors.end(), o.snapped_errors.begin(), o.snapped_errors.end());
        worse += o.worse;
        better += o.better;
        decode_cpu += o.decode_cpu;
        spectrogram_cpu += o.spectrogram_cpu;
        centre_cpu += o.centre_cpu;
        onsets_cpu += o.onsets_cpu;
        level_bytes += o.level_bytes;
        sample_bytes += o.sample_bytes;
    }
};

Coverage coverage_of(const std::vector<qint64> &onsets, const std::vector<qint64> &lines,
                     const std::vector<qint64> &line_ends, const std::vector<qint64> &words)
{
    Coverage c;
    c.onsets = static_cast<qint64>(onsets.size());
    for (const qint64 onset : onsets) {
        // Lines do not overlap: the last line starting before the onset's
        // reach is the only one that can hold it.
        const auto after = std::upper_bound(lines.begin(), lines.end(), onset + AWAY_MS);
        const auto line = static_cast<std::size_t>(after - lines.begin());
        if (line == 0 || line > line_ends.size() || onset >= line_ends[line - 1] + AWAY_MS)
            ++c.away;
    }
    for (const qint64 start : lines) {
        if (std::abs(nearest_signed(onsets, start)) <= NEAR_MS)
            ++c.lines_near;
    }
    for (const qint64 start : words) {
        const qint64 offset = nearest_signed(onsets, start);
        if (std::abs(offset) <= NEAR_MS) {
            ++c.words_near;
            c.word_offsets.push_back(static_cast<double>(offset));
        }
    }
    return c;
}

Figures measure(const QString &folder, const QString &name)
{
    Figures f;
    const QString mp3 = folder + u"/mp3/"_s + name + u".mp3"_s;
    const std::vector<qint64> lines = first_column_ms(folder + u"/lines/"_s + name + u".csv"_s);
    const std::vector<qint64> line_ends = column_ms(folder + u"/lines/"_s + name + u".csv"_s, 1);
    const std::vector<qint64> words = first_column_ms(folder + u"/words/"_s + name + u".csv"_s);

    DecodedAudio audio;
    try {
        f.decode_cpu = cpu_of([&] { audio = load_audio_any(mp3, std::nullopt, mono_only); });
    } catch (const UserFacingError &error) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(mp3), qPrintable(error.message()));
        std::exit(1);
    }
    std::vector<float> &mono = audio.channels.front();
    CentreVoice centre;
    if (audio.channels.size() >= 2) {
        const std::vector<float> &right = audio.channels[1];
        f.centre_cpu = cpu_of([&] { centre = CentreVoice::from_channels(mono, right, audio.rate); });
        for (std::size_t i = 0; i < mono.size(); ++i)
            mono[i] = 0.5f * mono[i] + 0.5f * right[i];
    }
    Spectrogram spectrogram;
    f.spectrogram_cpu = cpu_of([&] { spectrogram = Spectrogram::from_samples(mono, audio.rate); });
    spectrogram.set_centre_voice(std::move(centre));
    std::vector<VoiceOnset> found;
    f.onsets_cpu = cpu_of([&] { found = detect_voice_onsets_with_strength(spectrogram); });
    std::vector<qint64> onsets;
    for (const VoiceOnset &onset : found)
        onsets.push_back(onset.ms);
    const std::vector<qint64> clear = clear_onset_times(found);
    f.level_bytes = static_cast<double>(spectrogram.memory_bytes());
    f.sample_bytes = static_cast<double>(mono.size() * sizeof(float));

    f.all = coverage_of(onsets, lines, line_ends, words);
    f.clear = coverage_of(clear, lines, line_ends, words);
    f.lines = static_cast<int>(lines.size());
    f.words = static_cast<int>(words.size());
    for (const qint64 start : lines) {
        for (qint64 d = -JITTER_MS; d <= JITTER_MS; d += JITTER_STEP_MS) {
            const qint64 press = start + d;
            const StampSnap snap = snap_stamp(clear, press, true, SNAP_WINDOW_MS);
            const qint64 before = std::abs(press - start);
            const qint64 after = std::abs(snap.ms - start);
            f.press_errors.push_back(static_cast<double>(before));
            f.snapped_errors.push_back(static_cast<double>(after));
            if (after > before + CHANGE_MS)
                ++f.worse;
            else if (after < before - CHANGE_MS)
                ++f.better;
        }
    }
    return f;
}

void print_coverage(const char *label, const Coverage &c, const Figures &f)
{
    std::printf("  %-6s lines %3d/%3d %5.1f %%  words %4d/%4d %5.1f %%  onsets/word %4.2f  offset %+4.0f ms  "
                "away from lines %5.1f %%\n",
                label, c.lines_near, f.lines, percent(c.lines_near, f.lines), c.words_near, f.words,
                percent(c.words_near, f.words), f.words ? static_cast<double>(c.onsets) / f.words : 0.0,
                median(c.word_offsets), percent(static_cast<double>(c.away), static_cast<double>(c.onsets)));
}

void print(const QString &label, const Figures &f)
{
    const double presses = static_cast<double>(f.press_errors.size());
    std::printf("%s\n", qPrintable(label));
    print_coverage("all", f.all, f);
    print_coverage("clear", f.clear, f);
    std::printf("  snapped presses %4.0f: median %4.1f -> %4.1f ms, mean %4.1f -> %4.1f ms, worse %5.1f %%, "
                "better %5.1f %%\n  processor time: spectrogram %.3f s + onsets %.3f s = %.3f x decode (%.3f s); "
                "memory %.2f %% of the samples'\n"
                "  the middle %.3f s = %.3f x decode; all the listening %.3f x decode\n",
                presses, median(f.press_errors), median(f.snapped_errors), mean(f.press_errors),
                mean(f.snapped_errors), percent(f.worse, presses), percent(f.better, presses), f.spectrogram_cpu,
                f.onsets_cpu, f.decode_cpu > 0 ? (f.spectrogram_cpu + f.onsets_cpu) / f.decode_cpu : 0.0,
                f.decode_cpu, percent(f.level_bytes, f.sample_bytes), f.centre_cpu,
                f.decode_cpu > 0 ? f.centre_cpu / f.decode_cpu : 0.0,
                f.decode_cpu > 0 ? (f.spectrogram_cpu + f.onsets_cpu + f.centre_cpu) / f.decode_cpu : 0.0);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    mono_only = arguments.removeAll(u"--mono"_s) > 0;
    if (arguments.isEmpty()) {
        std::fprintf(stderr, "usage: bench_real_onsets FOLDER [NAME ...]\n");
        return 2;
    }
    const QString folder = arguments.front();
    const QStringList names = song_names(folder, arguments.mid(1));
    if (names.isEmpty()) {
        std::fprintf(stderr, "no songs in %s/mp3\n", qPrintable(folder));
        return 1;
    }
    Figures all;
    for (const QString &name : names) {
        const Figures f = measure(folder, name);
        print(name, f);
        std::fflush(stdout);
        all.add(f);
    }
    print(u"all"_s, all);
    return 0;
}

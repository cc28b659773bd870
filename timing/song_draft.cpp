#include "timing/song_draft.h"

#include "waveform/centre_voice.h"

#include <QChar>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace tavrinel {

namespace {

constexpr double VOICE_LOW_HZ = 150.0;
constexpr double VOICE_HIGH_HZ = 4'000.0;
// Levels this far under the song's loudest are no voice.
constexpr double QUIET_DB = 60.0;
// The bands a band's neighbourhood reads on each side: about half an octave.
constexpr int SPREAD = 4;
// Voicing is smoothed over this long: a syllable, not a single partial.
constexpr double SMOOTH_MS = 150.0;
// The song's voicing scale: the level the loudest tenth of its frames reach.
constexpr double SCALE_QUANTILE = 0.9;
// Voicing is 0 up to this share of the scale and 1 from this much above it.
constexpr float UNVOICED_SHARE = 0.25f;
constexpr float VOICED_SPAN = 0.5f;
// An onset counts towards the voicing this far around it, up to this strength.
constexpr double ONSET_REACH_MS = 400.0;
constexpr float MOST_STRENGTH = 2.0f;
// A song holds a voice from this many seconds of voicing and this many clear onsets on.
constexpr double LEAST_SUNG_SECONDS = 2.0;
constexpr std::ptrdiff_t LEAST_CLEAR_ONSETS = 3;

// The letters a line is sung over: letters and digits, not spaces or marks.
int letters_of(QStringView text)
{
    int count = 0;
    for (const QChar c : text) {
        if (c.isLetterOrNumber())
            ++count;
    }
    return std::max(1, count);
}

float quantile_of(std::vector<float> values, double share)
{
    if (values.empty())
        return 0.0f;
    const auto at = values.begin() + static_cast<std::ptrdiff_t>(share * static_cast<double>(values.size() - 1));
    std::nth_element(values.begin(), at, values.end());
    return *at;
}

} // namespace

class SongVoiceBuilder
{
public:
    static SongVoice build(const Spectrogram &spectrogram, std::span<const VoiceOnset> onsets, std::stop_token stop,
                           const std::function<void(double)> &progress)
    {
        SongVoice voice;
        if (spectrogram.is_empty() || stop.stop_requested())
            return voice;
        const qint64 frames = spectrogram.frame_count();
        voice.step_ms = spectrogram.frame_ms(1.0) - spectrogram.frame_ms(0.0);
        voice.song_ms = static_cast<qint64>(std::llround(spectrogram.sample_count() * 1000.0 / spectrogram.sample_rate()));
        voice.voice_onsets.assign(onsets.begin(), onsets.end());

        int first = 0;
        while (first < spectrogram.band_count() && Spectrogram::band_edge_hz(first + 1) <= VOICE_LOW_HZ)
            ++first;
        int end = first;
        while (end < spectrogram.band_count() && Spectrogram::band_edge_hz(end) < VOICE_HIGH_HZ)
            ++end;
        const int quiet = std::max(0, spectrogram.loudest() - static_cast<int>(QUIET_DB / Spectrogram::DB_PER_LEVEL));

        // How far the voice band's partials stand over their neighbourhood.
        std::vector<float> relief(static_cast<std::size_t>(frames), 0.0f);
        std::vector<int> around;
        for (qint64 f = 0; f < frames; ++f) {
            if (f % 4096 == 0) {
                if (stop.stop_requested())
                    return SongVoice{};
                if (progress)
                    progress(0.8 * static_cast<double>(f) / static_cast<double>(frames));
            }
            const auto levels = spectrogram.frame(f);
            float sum = 0.0f;
            for (int b = first; b < end; ++b) {
                if (levels[static_cast<std::size_t>(b)] <= quiet)
                    continue;
                around.clear();
                for (int n = std::max(0, b - SPREAD); n <= std::min(spectrogram.band_count() - 1, b + SPREAD); ++n)
                    around.push_back(levels[static_cast<std::size_t>(n)]);
                std::nth_element(around.begin(), around.begin() + static_cast<std::ptrdiff_t>(around.size() / 2),
                                 around.end());
                const int median = around[around.size() / 2];
                sum += static_cast<float>(std::max(0, levels[static_cast<std::size_t>(b)] - median));
            }
            relief[static_cast<std::size_t>(f)] = sum * static_cast<float>(Spectrogram::DB_PER_LEVEL);
        }

        // Smoothed, then scaled by the song's own voiced frames.
        const int half = std::max(1, static_cast<int>(std::lround(SMOOTH_MS / voice.step_ms / 2.0)));
        std::vector<double> prefix(static_cast<std::size_t>(frames + 1), 0.0);
        for (qint64 f = 0; f < frames; ++f)
            prefix[static_cast<std::size_t>(f + 1)] = prefix[static_cast<std::size_t>(f)] + relief[static_cast<std::size_t>(f)];
        std::vector<float> smooth(static_cast<std::size_t>(frames));
        for (qint64 f = 0; f < frames; ++f) {
            const qint64 from = std::max<qint64>(0, f - half);
            const qint64 to = std::min<qint64>(frames, f + half + 1);
            smooth[static_cast<std::size_t>(f)] = static_cast<float>(
                (prefix[static_cast<std::size_t>(to)] - prefix[static_cast<std::size_t>(from)]) / static_cast<double>(to - from));
        }
        // Partials stand out of instruments as much as of a voice; what a
        // voice adds is its words' onsets, close after one another. Both
        // count, the onsets' density scaled to the partials' usual level.
        const auto onset_reach = static_cast<qint64>(ONSET_REACH_MS / voice.step_ms);
        std::vector<float> density(static_cast<std::size_t>(frames), 0.0f);
        for (const VoiceOnset &onset : onsets) {
            const auto at = static_cast<qint64>(static_cast<double>(onset.ms) / voice.step_ms);
            for (qint64 f = std::max<qint64>(0, at - onset_reach); f < std::min(frames, at + onset_reach); ++f)
                density[static_cast<std::size_t>(f)] += std::min(MOST_STRENGTH, onset.strength);
        }
        const float density_scale = quantile_of(density, SCALE_QUANTILE);
        const float relief_scale = quantile_of(smooth, SCALE_QUANTILE);
        const float ratio = density_scale > 0.0f ? relief_scale / density_scale : 0.0f;
        for (qint64 f = 0; f < frames; ++f)
            smooth[static_cast<std::size_t>(f)] += density[static_cast<std::size_t>(f)] * ratio;
        const float scale = std::max(1e-3f, quantile_of(smooth, SCALE_QUANTILE));

        const CentreVoice *middle = spectrogram.centre_voice();
        const std::vector<float> centre = middle ? middle->voicing(voice.step_ms) : std::vector<float>{};

        voice.voicing_per_frame.resize(static_cast<std::size_t>(frames));
        voice.sung_seconds.assign(static_cast<std::size_t>(frames + 1), 0.0);
        for (qint64 f = 0; f < frames; ++f) {
            float v = std::clamp((smooth[static_cast<std::size_t>(f)] / scale - UNVOICED_SHARE) / VOICED_SPAN, 0.0f, 1.0f);
            // Partials and onsets heard where the middle holds no voice are the band's.
            if (!centre.empty())
                v *= centre[static_cast<std::size_t>(f)];
            voice.voicing_per_frame[static_cast<std::size_t>(f)] = v;
            voice.sung_seconds[static_cast<std::size_t>(f + 1)] =
                voice.sung_seconds[static_cast<std::size_t>(f)] + v * voice.step_ms / 1000.0;
        }
        // Voicing is relative to the song; a voice is there when words begin clearly too.
        const auto clear_onsets = std::count_if(onsets.begin(), onsets.end(),
                                                [](const VoiceOnset &onset) { return onset.strength >= 1.0f; });
        voice.found = voice.sung_seconds.back() >= LEAST_SUNG_SECONDS && clear_onsets >= LEAST_CLEAR_ONSETS;
        if (progress)
            progress(1.0);
        return voice;
    }
};

SongVoice SongVoice::analyse(const Spectrogram &spectrogram, std::span<const VoiceOnset> onsets, std::stop_token stop,
                             const std::function<void(double)> &progress)
{
    return SongVoiceBuilder::build(spectrogram, onsets, std::move(stop), progress);
}

SongVoice SongVoice::analyse(const Spectrogram &spectrogram, std::stop_token stop,
                             const std::function<void(double)> &progress)
{
    const std::vector<VoiceOnset> onsets = detect_voice_onsets_with_strength(spectrogram, stop);
    return SongVoiceBuilder::build(spectrogram, onsets, std::move(stop), progress);
}

double SongVoice::sung_before(qint64 ms) const
{
    if (sung_seconds.empty())
        return 0.0;
    const double at = std::clamp(static_cast<double>(ms) / step_ms, 0.0, static_cast<double>(sung_seconds.size() - 1));
    const auto whole = static_cast<std::size_t>(at);
    if (whole + 1 >= sung_seconds.size())
        return sung_seconds.back();
    const double part = at - static_cast<double>(whole);
    return sung_seconds[whole] + part * (sung_seconds[whole + 1] - sung_seconds[whole]);
}

qint64 SongVoice::moment_sung(double seconds) const
{
    if (sung_seconds.empty())
        return 0;
    // The first frame by whose end that much was sung.
    const auto it = std::lower_bound(sung_seconds.begin(), sung_seconds.end(), seconds);
    if (it == sung_seconds.end())
        return song_ms;
    const auto index = static_cast<qint64>(it - sung_seconds.begin());
    return std::clamp<qint64>(static_cast<qint64>(std::llround(static_cast<double>(std::max<qint64>(0, index - 1)) * step_ms)),
                              0, song_ms);
}

namespace {

// A moment a line could start at: a voice onset, how it sounds there.
struct Candidate {
    qint64 ms = 0;
    double sung = 0.0;  // sung seconds before it
    double merit = 0.0; // how much it sounds like a line's start, 0..1
};

// The lines of one stretch between two bounds, fitted in order.
struct Stretch {
    qint64 from_ms = 0;              // the left bound: an anchor or the voice's start
    qint64 to_ms = 0;                // the right bound: an anchor or the voice's end
    std::optional<int> anchored_row; // the stamped line the stretch starts with
    bool closed = false;             // the right bound is a stamp too
    std::vector<int> rows;           // the lines to draft, in order
};

// How much each cue weighs in the fit.
struct Weights {
    double duration = 1.0; // a line's sung length against its letters'
    double onset = 1.0;    // the onset's strength
    double gap = 1.0;      // the time since the onset before
    double rest = 1.0;     // less voice before the onset than after it
    double blank = 1.0;    // after a blank line, the merit counts twice
    double first = 0.5;    // the first line starts soon after the voice does
    double run = 0.3;      // more onsets after the start than before it, against the other cues together
    double count = 0.5;    // the onsets in a line against its words'
    double scale = 1.0;    // the merit of a start against the fit of the lengths
    double spread = 0.1;   // between two stamps: departing from where the letters put a line
    double unheard = 3.0;  // the same where hardly any voice is heard around the start
};
// The onset gap that counts fully, and the stretch heard on either side of an onset for its rest.
constexpr double FULL_GAP_MS = 1'000.0;
constexpr qint64 REST_REACH_MS = 400;
// A start this far from the chosen one is a rival; a rival fit that costs
// this much more makes the line's start about two thirds sure.
constexpr qint64 RIVAL_APART_MS = 300;
constexpr double SURE_MARGIN = 0.5;
// The onsets counted on either side of a start, and the surplus after it that counts fully.
constexpr qint64 RUN_REACH_MS = 1'500;
constexpr double RUN_FULL_ONSETS = 4.0;
// A line's words are sung in this share of the voice up to the next line:
// a rest follows them.
constexpr double WORDS_SHARE = 0.8;
// Nor are they sung slower than this, in seconds of voice per letter, however
// long the rest after them (the last line before a long instrumental stretch).
constexpr double MOST_SUNG_PER_LETTER = 0.4;
// The voice's start and end: where this share of the song's sung time is heard before and after.
constexpr double VOICE_EDGE_SHARE = 0.005;
// Between two stamps the letters spread over clock time are a good guess by
// themselves: a start this far from it (as a share of the line's clock length
// there) costs as much as a poor start; a start the voice marks surely costs
// less to move there.
constexpr double SPREAD_REACH = 0.5;
constexpr qint64 SPREAD_LEAST_REACH_MS = 400;
constexpr double SPREAD_MOST_COST = 4.0;
// Around a start, voicing under this share is too little to place a line by.
constexpr double HEARD_VOICING = 0.5;

double merit_of(const SongVoice &voice, const VoiceOnset &onset, qint64 previous_ms, const Weights &w)
{
    const double strength = std::min(2.0, static_cast<double>(onset.strength)) / 2.0;
    const double gap = std::min(1.0, static_cast<double>(onset.ms - previous_ms) / FULL_GAP_MS);
    // Voice before it is quieter than after it: a line starts after a rest.
    const double before = voice.sung_before(onset.ms) - voice.sung_before(onset.ms - REST_REACH_MS);
    const double after = voice.sung_before(onset.ms + REST_REACH_MS) - voice.sung_before(onset.ms);
    const double rest = std::clamp((after - before) / (static_cast<double>(REST_REACH_MS) / 1000.0), 0.0, 1.0);
    return w.scale * (w.onset * strength + w.gap * gap + w.rest * rest) / (w.onset + w.gap + w.rest);
}

struct Placed {
    qint64 ms = 0;
    double fit = 0.0; // 0..1
};

// The starts of the stretch's rows: the path through the candidates that
// fits the lines' sung lengths (by their letters) and starts them where
// voice starts after a rest.
std::vector<Placed> fit_stretch(const SongVoice &voice, const std::vector<Candidate> &all,
                                std::span<const DraftLineInput> lines, const Stretch &stretch,
                                std::optional<double> usual_ms_per_letter, const Weights &w)
{
    const auto n = stretch.rows.size();
    std::vector<Placed> placed(n);
    if (n == 0)
        return placed;
    const double from_sung = voice.sung_before(stretch.from_ms);
    const double to_sung = voice.sung_before(stretch.to_ms);
    std::vector<double> letters;
    for (const int row : stretch.rows)
        letters.push_back(letters_of(lines[static_cast<std::size_t>(row)].text));
    const double anchored_letters =
        stretch.anchored_row ? letters_of(lines[static_cast<std::size_t>(*stretch.anchored_row)].text) : 0.0;
    const double total_letters = std::accumulate(letters.begin(), letters.end(), anchored_letters);
    // Words: each begins with an onset about as often as the others.
    const auto words_of = [&lines](int row) {
        return static_cast<double>(std::max<qsizetype>(1, split_words(lines[static_cast<std::size_t>(row)].text).size()));
    };
    std::vector<double> words;
    for (const int row : stretch.rows)
        words.push_back(words_of(row));
    const double anchored_words = stretch.anchored_row ? words_of(*stretch.anchored_row) : 0.0;
    const double total_words = std::accumulate(words.begin(), words.end(), anchored_words);
    const double rate = std::max(1e-3, (to_sung - from_sung) / total_letters);

    // Spread by letters over the sung time: the fallback, and where a line
    // is expected.
    std::vector<double> spread_sung(n);
    {
        double sung = from_sung + anchored_letters * rate;
        for (std::size_t i = 0; i < n; ++i) {
            spread_sung[i] = sung;
            sung += letters[i] * rate;
        }
    }
    const qint64 margin = 100;
    std::vector<Candidate> candidates;
    for (const Candidate &c : all) {
        if (c.ms > stretch.from_ms + margin && c.ms < stretch.to_ms - margin)
            candidates.push_back(c);
    }
    const auto heard_onsets = candidates.size();
    // A stretch heard mostly as no voice says little of where its lines go.
    const double stretch_voicing = stretch.to_ms > stretch.from_ms ? (to_sung - from_sung) * 1000.0 /
                                                                        static_cast<double>(stretch.to_ms - stretch.from_ms)
                                                                  : 0.0;
    const double stretch_unheard = std::clamp((HEARD_VOICING - stretch_voicing) / HEARD_VOICING, 0.0, 1.0);
    // Between two stamps, a line is expected where its letters put it: spread
    // over the clock time between the stamps, over the voice heard between
    // them, or sung at the stamps' usual pace from the left one (lines that
    // end in a long instrumental stretch). Each guess is a start of its own,
    // so that the fit can keep a line there where the voice says nothing clearer.
    std::vector<double> spread_ms;
    std::vector<std::vector<double>> guesses_ms(n);
    std::vector<double> spread_reach_ms;
    if (stretch.closed && stretch.anchored_row) {
        const double clock_per_letter = static_cast<double>(stretch.to_ms - stretch.from_ms) / total_letters;
        const double paced_per_letter = std::min(clock_per_letter, usual_ms_per_letter.value_or(clock_per_letter));
        double letters_before = anchored_letters;
        for (std::size_t i = 0; i < n; ++i) {
            spread_ms.push_back(static_cast<double>(stretch.from_ms) + letters_before * clock_per_letter);
            guesses_ms[i] = {spread_ms.back(), static_cast<double>(stretch.from_ms) + letters_before * paced_per_letter};
            // Spread over the voice only where a voice is heard: through a stretch
            // heard as none, the voice's time crowds the lines against a stamp.
            if (stretch_unheard == 0.0)
                guesses_ms[i].push_back(static_cast<double>(voice.moment_sung(spread_sung[i] + 1e-6)));
            spread_reach_ms.push_back(std::max(static_cast<double>(SPREAD_LEAST_REACH_MS),
                                               SPREAD_REACH * letters[i] * clock_per_letter));
            letters_before += letters[i];
            for (const double guess : guesses_ms[i]) {
                const auto ms = static_cast<qint64>(std::llround(guess));
                if (ms > stretch.from_ms && ms < stretch.to_ms)
                    candidates.push_back({ms, voice.sung_before(ms), -1.0});
            }
        }
        std::ranges::stable_sort(candidates, {}, &Candidate::ms);
    }
    const auto m = candidates.size();
    // The heard onsets before each candidate: the spread's guesses are no onsets.
    std::vector<double> onsets_before(m + 1, 0.0);
    for (std::size_t c = 0; c < m; ++c)
        onsets_before[c + 1] = onsets_before[c] + (candidates[c].merit >= 0.0 ? 1.0 : 0.0);
    const auto onsets_between = [&](std::size_t p, std::size_t c) { return onsets_before[c] - onsets_before[p]; };
    const double onsets_per_word = static_cast<double>(heard_onsets) / total_words;
    const auto count_cost = [&](double count, double line_words) {
        const double ratio = std::log((count + 1.0) / (line_words * onsets_per_word + 1.0));
        return w.count * (1.0 - stretch_unheard) * ratio * ratio;
    };
    // Where a line goes when the voice gives too little to fit: spread by
    // letters over clock time between two stamps, over sung time otherwise.
    const auto guess_ms = [&](std::size_t i) {
        return spread_ms.empty() ? voice.moment_sung(spread_sung[i] + 1e-6)
                                 : static_cast<qint64>(std::llround(spread_ms[i]));
    };
    if (heard_onsets < n) {
        for (std::size_t i = 0; i < n; ++i) {
            placed[i].ms = std::clamp(guess_ms(i), stretch.from_ms + 1, std::max(stretch.from_ms + 1, stretch.to_ms - 1));
            placed[i].fit = 0.1;
        }
        for (std::size_t i = 1; i < n; ++i)
            placed[i].ms = std::max(placed[i].ms, placed[i - 1].ms + 1);
        return placed;
    }
    const auto duration_cost = [&](double sung, double expected) {
        const double ratio = std::max(sung, 0.05 * expected) / expected;
        const double log_ratio = std::log(ratio);
        // Where hardly any voice is heard, sung lengths say nothing.
        return w.duration * (1.0 - stretch_unheard) * log_ratio * log_ratio;
    };
    constexpr double NONE = std::numeric_limits<double>::infinity();
    // Line i at candidate c: how much it sounds like a start (lower is better).
    const auto node_cost = [&](std::size_t i, std::size_t c) {
        const bool after_blank = i > 0 && lines[static_cast<std::size_t>(stretch.rows[i] - 1)].blank;
        const double merit = std::max(0.0, candidates[c].merit);
        double cost = -merit * (after_blank ? 1.0 + w.blank : 1.0);
        if (!spread_ms.empty()) {
            double off = std::numeric_limits<double>::infinity();
            for (const double guess : guesses_ms[i])
                off = std::min(off, std::abs(static_cast<double>(candidates[c].ms) - guess) / spread_reach_ms[i]);
            // How much voice is heard around the start: the less, the more the letters decide.
            const auto ms = candidates[c].ms;
            const double voicing = (voice.sung_before(ms + REST_REACH_MS) - voice.sung_before(ms - REST_REACH_MS)) /
                                   (2.0 * static_cast<double>(REST_REACH_MS) / 1000.0);
            const double unheard =
                std::max(stretch_unheard, std::clamp((HEARD_VOICING - voicing) / HEARD_VOICING, 0.0, 1.0));
            cost += (w.spread * (1.0 - 0.5 * merit) + w.unheard * unheard) * std::min(SPREAD_MOST_COST, off * off);
        }
        return cost;
    };
    // Line i - 1 at p followed by line i at c.
    const auto pair_cost = [&](std::size_t i, std::size_t p, std::size_t c) {
        return duration_cost(candidates[c].sung - candidates[p].sung, letters[i - 1] * rate) +
               count_cost(onsets_between(p, c), words[i - 1]);
    };
    // How far back a line's start is looked for: a line sings at most this much longer than expected.
    const auto too_long = [&](std::size_t i, std::size_t p, std::size_t c) {
        return candidates[c].sung - candidates[p].sung > 6.0 * letters[i - 1] * rate + 1.0;
    };
    const auto enter_cost = [&](std::size_t c) {
        if (stretch.anchored_row)
            return duration_cost(candidates[c].sung - from_sung, anchored_letters * rate) +
                   count_cost(onsets_before[c] + 1.0, anchored_words);
        return w.first * std::max(0.0, candidates[c].sung - from_sung) / (letters[0] * rate);
    };
    // The last line ends by the right bound.
    const auto leave_cost = [&](std::size_t c) {
        return 0.5 * (duration_cost(to_sung - candidates[c].sung, letters[n - 1] * rate) +
                      count_cost(onsets_between(c, m), words[n - 1]));
    };

    // Forward: the best fit of lines 0..i with line i at c; backward: of lines i..n-1.
    std::vector<double> ahead(n * m, NONE);
    std::vector<int> from(n * m, -1);
    for (std::size_t c = 0; c < m; ++c)
        ahead[c] = node_cost(0, c) + enter_cost(c);
    for (std::size_t i = 1; i < n; ++i) {
        for (std::size_t c = i; c < m; ++c) {
            double best = NONE;
            int best_from = -1;
            for (std::size_t p = c; p-- > i - 1;) {
                if (too_long(i, p, c))
                    break;
                const double before = ahead[(i - 1) * m + p];
                if (before == NONE)
                    continue;
                const double total = before + pair_cost(i, p, c);
                if (total < best) {
                    best = total;
                    best_from = static_cast<int>(p);
                }
            }
            if (best_from >= 0) {
                ahead[i * m + c] = best + node_cost(i, c);
                from[i * m + c] = best_from;
            }
        }
    }
    std::vector<double> behind(n * m, NONE);
    for (std::size_t c = 0; c < m; ++c)
        behind[(n - 1) * m + c] = leave_cost(c);
    for (std::size_t i = n - 1; i-- > 0;) {
        for (std::size_t p = i; p < m; ++p) {
            double best = NONE;
            for (std::size_t c = p + 1; c < m; ++c) {
                if (too_long(i + 1, p, c))
                    break;
                const double after = behind[(i + 1) * m + c];
                if (after == NONE)
                    continue;
                best = std::min(best, pair_cost(i + 1, p, c) + node_cost(i + 1, c) + after);
            }
            behind[i * m + p] = best;
        }
    }

    double best = NONE;
    int best_end = -1;
    for (std::size_t c = n - 1; c < m; ++c) {
        const double total = ahead[(n - 1) * m + c] + leave_cost(c);
        if (total < best) {
            best = total;
            best_end = static_cast<int>(c);
        }
    }
    if (best_end < 0) {
        for (std::size_t i = 0; i < n; ++i)
            placed[i] = {std::clamp(guess_ms(i), stretch.from_ms + 1, stretch.to_ms - 1), 0.1};
        return placed;
    }
    int c = best_end;
    for (std::size_t i = n; i-- > 0;) {
        const auto chosen = static_cast<std::size_t>(c);
        placed[i].ms = candidates[chosen].ms;
        // Sure when every fit that starts the line elsewhere costs clearly more.
        double rival = NONE;
        for (std::size_t other = 0; other < m; ++other) {
            if (std::abs(candidates[other].ms - candidates[chosen].ms) <= RIVAL_APART_MS)
                continue;
            const double total = ahead[i * m + other] + behind[i * m + other];
            rival = std::min(rival, total);
        }
        const double lead = rival == NONE ? SURE_MARGIN * 4.0 : std::max(0.0, rival - best);
        placed[i].fit = 1.0 - std::exp(-lead / SURE_MARGIN);
        // A line is not sure where hardly any voice is heard around it.
        placed[i].fit *= 1.0 - stretch_unheard;
        c = from[i * m + chosen];
    }
    return placed;
}

} // namespace

DraftResult draft_lines(const SongVoice &voice, std::span<const DraftLineInput> lines, const DraftOptions &options,
                        std::stop_token stop)
{
    DraftResult result;
    result.voice_found = voice.voice_found();
    if (!result.voice_found || stop.stop_requested())
        return result;
    const Weights weights;

    std::vector<Candidate> candidates;
    qint64 previous = -100'000;
    for (const VoiceOnset &onset : voice.onsets()) {
        candidates.push_back({onset.ms, voice.sung_before(onset.ms), merit_of(voice, onset, previous, weights)});
        previous = onset.ms;
    }
    // A line starts a run of words: more onsets follow it than come before it.
    const std::span<const VoiceOnset> onsets = voice.onsets();
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        int after = 0;
        int before = 0;
        for (std::size_t j = i + 1; j < onsets.size() && onsets[j].ms <= onsets[i].ms + RUN_REACH_MS; ++j)
            ++after;
        for (std::size_t j = i; j-- > 0 && onsets[j].ms >= onsets[i].ms - RUN_REACH_MS;)
            ++before;
        const double run = std::clamp(static_cast<double>(after - before) / RUN_FULL_ONSETS, -1.0, 1.0);
        candidates[i].merit = (candidates[i].merit + weights.run * 0.5 * (run + 1.0)) / (1.0 + weights.run);
    }
    const double total_sung = voice.sung_before(voice.duration_ms());
    const qint64 voice_start = voice.moment_sung(VOICE_EDGE_SHARE * total_sung);
    const qint64 voice_end = voice.moment_sung((1.0 - VOICE_EDGE_SHARE) * total_sung);

    // Stretches between anchors; each anchored line starts its stretch.
    std::vector<Stretch> stretches(1);
    stretches.back().from_ms = voice_start;
    for (int row = 0; row < static_cast<int>(lines.size()); ++row) {
        const DraftLineInput &line = lines[static_cast<std::size_t>(row)];
        if (line.anchor_ms) {
            // The lines before the first stamp stay before it, however early it is.
            if (!stretches.back().anchored_row && *line.anchor_ms < stretches.back().from_ms)
                stretches.back().from_ms = 0;
            stretches.back().to_ms = std::max(stretches.back().from_ms, *line.anchor_ms);
            stretches.back().closed = true;
            Stretch next;
            next.from_ms = *line.anchor_ms;
            next.anchored_row = row;
            stretches.push_back(next);
        } else if (!line.blank) {
            stretches.back().rows.push_back(row);
        }
    }
    // The lines after the last stamp are sung by the voice's end, or by the song's when the stamp is later.
    stretches.back().to_ms = voice_end > stretches.back().from_ms ? voice_end : voice.duration_ms();

    // The stamps' usual pace: the median clock time per letter over the stretches between two stamps.
    std::vector<double> paces;
    for (const Stretch &stretch : stretches) {
        if (!stretch.closed || !stretch.anchored_row)
            continue;
        double letters = letters_of(lines[static_cast<std::size_t>(*stretch.anchored_row)].text);
        for (const int row : stretch.rows)
            letters += letters_of(lines[static_cast<std::size_t>(row)].text);
        paces.push_back(static_cast<double>(stretch.to_ms - stretch.from_ms) / letters);
    }
    std::optional<double> usual_ms_per_letter;
    if (!paces.empty()) {
        std::ranges::nth_element(paces, paces.begin() + static_cast<std::ptrdiff_t>(paces.size() / 2));
        usual_ms_per_letter = paces[paces.size() / 2];
    }
    for (const Stretch &stretch : stretches) {
        if (stop.stop_requested())
            return DraftResult{{}, result.voice_found};
        // A stretch with no room (anchors out of order or too close) gets
        // its lines one millisecond apart after its left bound.
        const std::vector<Placed> placed = fit_stretch(voice, candidates, lines, stretch, usual_ms_per_letter, weights);
        for (std::size_t i = 0; i < stretch.rows.size(); ++i) {
            DraftedLine drafted;
            drafted.row = stretch.rows[i];
            drafted.start_ms = placed[i].ms;
            drafted.confidence = std::clamp(placed[i].fit, 0.0, 1.0);
            result.lines.push_back(std::move(drafted));
        }
    }
    if (options.words) {
        for (std::size_t k = 0; k < result.lines.size(); ++k) {
            DraftedLine &drafted = result.lines[k];
            const DraftLineInput &line = lines[static_cast<std::size_t>(drafted.row)];
            const LineSegments parts = segment_line(line.text, options.word_split);
            // The line lasts until the next line starts, at most its letters' sung time and a half.
            qint64 next_ms = voice.duration_ms();
            for (int r = drafted.row + 1; r < static_cast<int>(lines.size()); ++r) {
                if (lines[static_cast<std::size_t>(r)].anchor_ms) {
                    next_ms = *lines[static_cast<std::size_t>(r)].anchor_ms;
                    break;
                }
                if (k + 1 < result.lines.size() && result.lines[k + 1].row == r) {
                    next_ms = result.lines[k + 1].start_ms;
                    break;
                }
            }
            const double start_sung = voice.sung_before(drafted.start_ms);
            const double line_letters = letters_of(line.text);
            const double sung_length = std::min(WORDS_SHARE * (voice.sung_before(next_ms) - start_sung),
                                                MOST_SUNG_PER_LETTER * line_letters);
            double word_sung = start_sung;
            for (const WordSegment &segment : parts.segments) {
                drafted.word_starts_ms.push_back(std::max(drafted.start_ms, voice.moment_sung(word_sung + 1e-6)));
                word_sung += sung_length * letters_of(QStringView(line.text).mid(segment.start, segment.length)) /
                             line_letters;
            }
            if (!drafted.word_starts_ms.empty())
                drafted.word_starts_ms.front() = drafted.start_ms;
            for (std::size_t w = 1; w < drafted.word_starts_ms.size(); ++w)
                drafted.word_starts_ms[w] = std::max(drafted.word_starts_ms[w], drafted.word_starts_ms[w - 1] + 1);
        }
    }
    return result;
}

DraftResult draft_song(const Spectrogram &spectrogram, std::span<const VoiceOnset> onsets,
                       std::span<const DraftLineInput> lines, const DraftOptions &options, std::stop_token stop,
                       const std::function<void(double)> &progress)
{
    const SongVoice voice = SongVoice::analyse(spectrogram, onsets, stop, progress);
    if (stop.stop_requested())
        return DraftResult{{}, voice.voice_found()};
    return draft_lines(voice, lines, options, stop);
}

} // namespace tavrinel

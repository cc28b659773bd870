#include "waveform/voice_onsets.h"

#include "waveform/centre_voice.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <utility>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace tavrinel {

namespace {

constexpr double VOICE_LOW_HZ = 150.0;
constexpr double VOICE_HIGH_HZ = 4'000.0;
// Levels this far under the song's loudest are silence.
constexpr double SILENCE_DB = 70.0;
// A band's rise weighs fully once it rose to this far over silence.
constexpr double FULL_WEIGHT_DB = 10.0;
// Held sound: the median of this long around a frame. Hits shorter than
// half of it (a drum's energy smeared over the 46 ms analysis window) vanish.
constexpr double HELD_MS = 150.0;
// A rise is measured from the frame this much before...
constexpr double RISE_LAG_MS = 20.0;
// A frame rises when its bands rose by more than this in all.
constexpr float RUN_FLOOR_DB = 2.0f;
// A run of rising frames is an onset when it rose by this share of the
// song's larger runs (the tenth largest of a hundred), and by at least
// min_run_db in all.
constexpr float RUN_SHARE = 0.2f;

// How a rise is read into onsets.
struct Reading {
    // A rise is measured against the most the band and its neighbours held
    // over this stretch before it, so that vibrato (5-7 Hz) moving a partial
    // from band to band and back is no rise.
    double recall_ms = 0.0;
    float min_run_db = 0.0f;
    // Onsets closer than this are one beginning (a nasal and its vowel).
    double min_gap_ms = 0.0;
};

// Clear onsets: large rises against a long memory, well apart. In a full mix
// the others are the words within a line as often as an instrument.
constexpr Reading CLEAR_READING{200.0, 20.0f, 200.0};
// Faint onsets: a shorter memory, so that a word sung soon after the one
// before still rises, smaller rises, closer together.
constexpr Reading FAINT_READING{150.0, 15.0f, 160.0};
// A clear onset starts where the short memory heard a rise this much
// before it, if it did.
constexpr double EARLIER_START_MS = 80.0;
// A faint onset's strength stays under a clear one's.
constexpr float FAINTEST_CLEAR_BELOW = 0.99f;
// The peak of a rise stands this much before the sound's start, measured on
// sung notes and spoken words.
constexpr double ONSET_SHIFT_MS = 3.0;

constexpr int LANES = 16;

// Where a word begins: held sound rising in the band of a voice's vowels
// and their first formants, above the kick and the bass, below the hiss.
constexpr double WORD_LOW_HZ = 300.0;
constexpr double WORD_HIGH_HZ = 4'000.0;
// Held sound for words: a syllable lasts longer than this, a drum hit's
// energy (smeared over the 46 ms analysis window) half as long.
constexpr double HELD_WORD_MS = 110.0;
// A rise is measured over this long, against the most of RECALL_MS before.
constexpr double WORD_RISE_MS = 20.0;
constexpr double RECALL_MS = 40.0;
// A peak of the rise is the highest of PEAK_REACH_MS on either side and
// stands over the mean of AVERAGE_REACH_MS on either side.
constexpr double PEAK_REACH_MS = 30.0;
constexpr double AVERAGE_REACH_MS = 100.0;
// Peaks closer than this are one beginning.
constexpr double WORD_GAP_MS = 100.0;
// The song's scale: the rise that the largest 5 % of its frames reach.
constexpr double RISE_QUANTILE = 0.95;
// A peak is a word's start from this share of the scale on.
constexpr double ONSET_SHARE = 0.8;
// An onset moves to a word's start this near it.
constexpr qint64 WORD_START_REACH_MS = 80;
// A faint onset of a word within a line comes this soon after an onset; its
// strength is its rise against this share of the scale.
constexpr qint64 WITHIN_LINE_MS = 300;
constexpr double CLEAR_SHARE = 1.2;
// Up to this long after an onset (a breath within the line, or a short one
// before the next), a rise of twice that share is a word too: a drum hit's
// smeared energy or a held note's vibrato seldom rises that far.
constexpr qint64 AFTER_PAUSE_MS = 800;
constexpr double AFTER_PAUSE_SHARE = 2.0;
// An onset after this long without one often is a line's first vowel, or
// its second syllable: a word begun on a consonant or softly rose before it,
// up to LINE_LEAD_MS before, and held sound kept on from there (fell back
// by no more than KEPT_SHARE of that rise by the onset).
constexpr qint64 AFTER_SILENCE_MS = 500;
constexpr qint64 LINE_LEAD_MS = 350;
constexpr double KEPT_SHARE = 0.3;

// Batcher's odd-even merge sort for 16 inputs: 63 compare-exchanges, run
// on 16 bands at once.
struct Network {
    std::array<std::pair<std::uint8_t, std::uint8_t>, 63> pairs{};
};

constexpr Network sorting_network()
{
    Network network;
    std::size_t count = 0;
    constexpr int n = LANES;
    for (int p = 1; p < n; p <<= 1) {
        for (int k = p; k >= 1; k >>= 1) {
            for (int j = k % p; j + k < n; j += 2 * k) {
                for (int i = 0; i < std::min(k, n - j - k); ++i) {
                    if ((i + j) / (2 * p) == (i + j + k) / (2 * p))
                        network.pairs[count++] = {static_cast<std::uint8_t>(i + j), static_cast<std::uint8_t>(i + j + k)};
                }
            }
        }
    }
    return network;
}

constexpr Network NETWORK = sorting_network();

#ifdef __SSE2__
using Lane = __m128i;
inline Lane load_lane(const quint8 *p) { return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p)); }
inline void store_lane(quint8 *p, Lane v) { _mm_storeu_si128(reinterpret_cast<__m128i *>(p), v); }
inline Lane lane_min(Lane a, Lane b) { return _mm_min_epu8(a, b); }
inline Lane lane_max(Lane a, Lane b) { return _mm_max_epu8(a, b); }
inline Lane zero_lane() { return _mm_setzero_si128(); }
#else
struct Lane {
    std::array<quint8, LANES> v{};
};
inline Lane load_lane(const quint8 *p)
{
    Lane lane;
    std::memcpy(lane.v.data(), p, LANES);
    return lane;
}
inline void store_lane(quint8 *p, const Lane &lane) { std::memcpy(p, lane.v.data(), LANES); }
inline Lane lane_min(const Lane &a, const Lane &b)
{
    Lane out;
    for (int i = 0; i < LANES; ++i)
        out.v[i] = std::min(a.v[i], b.v[i]);
    return out;
}
inline Lane lane_max(const Lane &a, const Lane &b)
{
    Lane out;
    for (int i = 0; i < LANES; ++i)
        out.v[i] = std::max(a.v[i], b.v[i]);
    return out;
}
inline Lane zero_lane() { return Lane{}; }
#endif

// The median of the first count inputs (count odd, at most 16), lane by
// lane; the other inputs must be 0, which sorts them first.
template <std::size_t... Pair>
inline void sort_lanes(Lane (&in)[LANES], std::index_sequence<Pair...>)
{
    // Unrolled, so that the inputs stay in registers.
    const auto exchange = [&in](std::size_t a, std::size_t b) {
        const Lane low = lane_min(in[a], in[b]);
        in[b] = lane_max(in[a], in[b]);
        in[a] = low;
    };
    (exchange(NETWORK.pairs[Pair].first, NETWORK.pairs[Pair].second), ...);
}

Lane median_of(Lane (&in)[LANES], int count)
{
    sort_lanes(in, std::make_index_sequence<NETWORK.pairs.size()>{});
    return in[LANES - count + (count - 1) / 2];
}

int odd_frames(double ms, double frame_ms, int at_least, int at_most)
{
    int frames = static_cast<int>(std::lround(ms / frame_ms));
    frames = std::clamp(frames, at_least, at_most);
    return frames % 2 == 1 ? frames : frames - 1;
}

// The bands the median across frequency reads on each side of a band:
// about half an octave.
constexpr int SPREAD = 4;

struct VoiceBandRange {
    int first = 0;
    int count = 0;
};

VoiceBandRange voice_band_range(const Spectrogram &spectrogram)
{
    VoiceBandRange range;
    int first = 0;
    while (first < spectrogram.band_count() && Spectrogram::band_edge_hz(first + 1) <= VOICE_LOW_HZ)
        ++first;
    int end = first;
    while (end < spectrogram.band_count() && Spectrogram::band_edge_hz(end) < VOICE_HIGH_HZ)
        ++end;
    range.first = first;
    range.count = end - first;
    return range;
}

} // namespace

namespace {

// The rise against a long memory (recall_ms) and, in the same pass,
// against a shorter one (shorter_recall_ms, at most as long) when asked.
struct Rises {
    std::vector<float> against_long;
    std::vector<float> against_short;
};

// A band's rise weighs by how loud it rose to: faint sound stands out of
// its neighbours as clearly as loud sound, and the leading edge of the
// analysis window catches the faint start of a word before the word.
std::array<float, 256> rise_weights(int floor_level)
{
    std::array<float, 256> weight{};
    for (int level = 0; level < 256; ++level) {
        weight[static_cast<std::size_t>(level)] = static_cast<float>(
            std::clamp((level - floor_level) * Spectrogram::DB_PER_LEVEL / FULL_WEIGHT_DB, 0.0, 1.0));
    }
    return weight;
}

// The steps of the rise, frame after frame: the levels held over time, how
// far each voice band stands over its neighbourhood (its relief), and what
// the relief and the levels were over the frames a rise is measured against.
class RiseReader
{
public:
    // The most of the relief and of the held levels over the recalled frames.
    struct Reference {
        std::vector<quint8> relief;
        std::vector<quint8> levels;
    };

    RiseReader(const Spectrogram &levels, VoiceBandRange voice_bands, double recall_ms,
               std::optional<double> shorter_recall_ms)
        : spectrogram(levels)
        , voice(voice_bands)
        , frames(spectrogram.frame_count())
        , frame_ms(spectrogram.frame_ms(1.0))
        , held(odd_frames(HELD_MS, frame_ms, 3, LANES - 1))
        , lag(std::max(1, static_cast<int>(std::lround(RISE_LAG_MS / frame_ms))))
        // Columns: the voice band with SPREAD bands of the spectrum on each
        // side (the edge band repeated where the spectrum ends), padded to
        // whole lanes.
        , columns(voice.count + 2 * SPREAD)
        , groups((columns + LANES - 1) / LANES)
        , row_width(groups * LANES + LANES)
        // Levels this far under the song's loudest are taken as silence: the
        // skirt of a loud kick is no voice however much it rises in dB.
        , floor_level(std::max(0, spectrogram.loudest() -
                                      static_cast<int>(std::lround(SILENCE_DB / Spectrogram::DB_PER_LEVEL))))
        , weight(rise_weights(floor_level))
        , recall(std::max(1, static_cast<int>(std::lround(recall_ms / frame_ms))))
        , kept_rows(lag + recall)
        // The rows of the shorter memory come first among the recalled ones.
        , short_rows(shorter_recall_ms
                         ? std::clamp(static_cast<int>(std::lround(*shorter_recall_ms / frame_ms)), 1, recall)
                         : 0)
        , voice_groups((voice.count + LANES - 1) / LANES)
        , relief_width(voice_groups * LANES)
        // Frames whose window reaches before the song's start see everything
        // there rise from the silence before it.
        , first_whole((spectrogram.fft_size() / 2 + spectrogram.hop() - 1) / spectrogram.hop())
        , window_rows(static_cast<std::size_t>(held * row_width), 0)
        , held_row(static_cast<std::size_t>(row_width), 0)
        , spread_row(static_cast<std::size_t>(row_width), 0)
        , relief(static_cast<std::size_t>(relief_width + 2), 0)
        , recalled_rows(static_cast<std::size_t>(kept_rows * relief_width), 0)
        , recalled_levels(static_cast<std::size_t>(kept_rows * relief_width), 0)
        , recalled_offsets(static_cast<std::size_t>(kept_rows))
        , against_long{std::vector<quint8>(static_cast<std::size_t>(relief_width), 0),
                       std::vector<quint8>(static_cast<std::size_t>(relief_width), 0)}
        , against_short{std::vector<quint8>(static_cast<std::size_t>(relief_width), 0),
                        std::vector<quint8>(static_cast<std::size_t>(relief_width), 0)}
    {
    }

    // Frame f's held levels and relief.
    void hold(qint64 f)
    {
        const int half = held / 2;
        load_up_to(std::min(frames - 1, f + half));
        // Held: the median over time of each column.
        for (int g = 0; g < groups; ++g) {
            for (int k = 0; k < LANES; ++k)
                inputs[k] = k < held ? load_lane(row_of(f - half + k) + g * LANES) : zero_lane();
            store_lane(held_row.data() + g * LANES, median_of(inputs, held));
        }
        // Spread: the median across frequency of the held levels, which a
        // partial stands over and a smooth or broadband sound does not.
        for (int g = 0; g < voice_groups; ++g) {
            for (int k = 0; k < LANES; ++k)
                inputs[k] = k <= 2 * SPREAD ? load_lane(held_row.data() + g * LANES + k) : zero_lane();
            store_lane(spread_row.data() + g * LANES, median_of(inputs, 2 * SPREAD + 1));
        }
        for (int b = 0; b < voice.count; ++b) {
            relief[static_cast<std::size_t>(b + 1)] = static_cast<quint8>(
                std::max(0, held_row[static_cast<std::size_t>(b + SPREAD)] - spread_row[static_cast<std::size_t>(b)]));
        }
        relief[0] = relief[1];
        relief[static_cast<std::size_t>(voice.count + 1)] = relief[static_cast<std::size_t>(voice.count)];
    }

    // Whether frame f has frames lag to lag + recall before it to rise against.
    [[nodiscard]] bool can_rise(qint64 f) const { return f >= first_whole + lag; }

    // The references of frame f: the most over the frames lag to lag +
    // recall before it, and over the shorter memory's frames.
    void recall_before(qint64 f)
    {
        // The kept rows of frames f - lag back to f - kept_rows + 1, worked
        // out once for every group (a division each is dear).
        int recalled_count = 0;
        for (qint64 r = lag, row = (f - lag) % kept_rows; r < kept_rows && r <= f; ++r) {
            recalled_offsets[static_cast<std::size_t>(recalled_count++)] = static_cast<std::size_t>(row * relief_width);
            row = row == 0 ? kept_rows - 1 : row - 1;
        }
        for (int g = 0; g < voice_groups; ++g) {
            Lane most = zero_lane();
            Lane loudest = zero_lane();
            for (int i = 0; i < recalled_count; ++i) {
                if (i == short_rows)
                    store_reference(against_short, g, most, loudest);
                const std::size_t at = recalled_offsets[static_cast<std::size_t>(i)] + static_cast<std::size_t>(g * LANES);
                most = lane_max(most, load_lane(recalled_rows.data() + at));
                loudest = lane_max(loudest, load_lane(recalled_levels.data() + at));
            }
            if (recalled_count <= short_rows)
                store_reference(against_short, g, most, loudest);
            store_reference(against_long, g, most, loudest);
        }
    }

    [[nodiscard]] const Reference &long_reference() const { return against_long; }
    [[nodiscard]] const Reference &short_reference() const { return against_short; }

    // By how many dB frame f's voice bands stand out and have grown over the
    // reference, weighed by how loud they are.
    [[nodiscard]] float rise_over(const Reference &reference) const
    {
        float rise = 0.0f;
        for (int b = 0; b < voice.count; ++b) {
            const int level = held_row[static_cast<std::size_t>(b + SPREAD)];
            const int stood_out = relief[static_cast<std::size_t>(b + 1)] - reference.relief[static_cast<std::size_t>(b)];
            const int grew = level - reference.levels[static_cast<std::size_t>(b)];
            if (stood_out > 0 && grew > 0)
                rise += static_cast<float>(std::min(stood_out, grew)) * weight[static_cast<std::size_t>(level)];
        }
        return rise * static_cast<float>(Spectrogram::DB_PER_LEVEL);
    }

    // Keeps frame f's relief and held levels, the most of each band and its
    // two neighbours, for the frames after it to rise against.
    void remember(qint64 f)
    {
        quint8 *recalled = recalled_rows.data() + (f % kept_rows) * relief_width;
        quint8 *recalled_level = recalled_levels.data() + (f % kept_rows) * relief_width;
        for (int b = 0; b < voice.count; ++b) {
            const auto column = static_cast<std::size_t>(b + SPREAD);
            recalled[b] = std::max({relief[static_cast<std::size_t>(b)], relief[static_cast<std::size_t>(b + 1)],
                                    relief[static_cast<std::size_t>(b + 2)]});
            recalled_level[b] = std::max({held_row[column - 1], held_row[column], held_row[column + 1]});
        }
    }

private:
    // The levels of the frames the median over time reads, by frame % held.
    void load_up_to(qint64 last)
    {
        while (loaded < last) {
            ++loaded;
            quint8 *row = window_rows.data() + (loaded % held) * row_width;
            const std::span<const quint8> levels = spectrogram.frame(loaded);
            for (int c = 0; c < columns; ++c) {
                const int band = std::clamp(voice.first - SPREAD + c, 0, spectrogram.band_count() - 1);
                row[c] = std::max<quint8>(levels[static_cast<std::size_t>(band)], static_cast<quint8>(floor_level));
            }
        }
    }

    [[nodiscard]] quint8 *row_of(qint64 f)
    {
        return window_rows.data() + (std::clamp<qint64>(f, 0, frames - 1) % held) * row_width;
    }

    static void store_reference(Reference &reference, int group, Lane most, Lane loudest)
    {
        store_lane(reference.relief.data() + group * LANES, most);
        store_lane(reference.levels.data() + group * LANES, loudest);
    }

    const Spectrogram &spectrogram;
    const VoiceBandRange voice;
    const qint64 frames;
    const double frame_ms;
    const int held;
    const int lag;
    const int columns;
    const int groups;
    const int row_width;
    const int floor_level;
    const std::array<float, 256> weight;
    const int recall;
    const int kept_rows;
    const int short_rows;
    const int voice_groups;
    const int relief_width;
    const qint64 first_whole;
    std::vector<quint8> window_rows;
    qint64 loaded = -1;
    std::vector<quint8> held_row;
    std::vector<quint8> spread_row;
    std::vector<quint8> relief;
    // The relief's and the held levels' kept rows, by frame % kept_rows: a
    // band that stands out again because its neighbours fell (a pad heard
    // again once the voice stops) has not risen.
    std::vector<quint8> recalled_rows;
    std::vector<quint8> recalled_levels;
    std::vector<std::size_t> recalled_offsets;
    Reference against_long;
    Reference against_short;
    Lane inputs[LANES];
};

Rises rises_of(const Spectrogram &spectrogram, double recall_ms, std::optional<double> shorter_recall_ms,
               std::stop_token stop)
{
    const qint64 frames = spectrogram.frame_count();
    const VoiceBandRange voice = voice_band_range(spectrogram);
    Rises rises;
    rises.against_long.assign(static_cast<std::size_t>(frames), 0.0f);
    if (shorter_recall_ms)
        rises.against_short.assign(static_cast<std::size_t>(frames), 0.0f);
    if (frames == 0 || voice.count == 0)
        return rises;

    RiseReader reader(spectrogram, voice, recall_ms, shorter_recall_ms);
    for (qint64 f = 0; f < frames; ++f) {
        if ((f & 4095) == 0 && stop.stop_requested())
            return {};
        reader.hold(f);
        if (reader.can_rise(f)) {
            reader.recall_before(f);
            rises.against_long[static_cast<std::size_t>(f)] = reader.rise_over(reader.long_reference());
            if (shorter_recall_ms)
                rises.against_short[static_cast<std::size_t>(f)] = reader.rise_over(reader.short_reference());
        }
        reader.remember(f);
    }
    return rises;
}

// The onsets of one reading of the rise, each with its run's total against
// the threshold it passed as its strength.
std::vector<VoiceOnset> onsets_of(const Spectrogram &spectrogram, const std::vector<float> &rise, const Reading &reading)
{
    std::vector<VoiceOnset> onsets;
    const double frame_ms = spectrogram.frame_ms(1.0);
    const double lag = std::max(1.0, std::round(RISE_LAG_MS / frame_ms));
    const auto n = static_cast<qint64>(rise.size());

    // Runs of rising frames, each with the dB it rose by in all.
    struct Run {
        qint64 first = 0;
        qint64 last = 0;
        float total = 0.0f;
        float peak = 0.0f;
    };
    std::vector<Run> runs;
    for (qint64 f = 0; f < n; ++f) {
        if (rise[static_cast<std::size_t>(f)] <= RUN_FLOOR_DB)
            continue;
        // A run goes on over a single frame that does not rise.
        Run run{f, f, 0.0f, 0.0f};
        for (; f < n; ++f) {
            const float v = rise[static_cast<std::size_t>(f)];
            if (v <= RUN_FLOOR_DB && (f + 1 >= n || rise[static_cast<std::size_t>(f + 1)] <= RUN_FLOOR_DB))
                break;
            if (v > RUN_FLOOR_DB) {
                run.last = f;
                run.total += v;
                run.peak = std::max(run.peak, v);
            }
        }
        runs.push_back(run);
    }
    if (runs.empty())
        return onsets;

    // A run counts when it is large against the song's own larger runs: a
    // quiet or sparse recording rises by fewer dB than a loud, dense one.
    std::vector<float> totals;
    totals.reserve(runs.size());
    for (const Run &run : runs)
        totals.push_back(run.total);
    const auto upper = totals.begin() + static_cast<std::ptrdiff_t>(totals.size() * 9 / 10);
    std::nth_element(totals.begin(), upper, totals.end());
    const float enough = std::max(reading.min_run_db, RUN_SHARE * *upper);

    // The analysis window and the rise's lag: how far before a rise its
    // window's leading edge already hears it.
    const double lead_ms = 1000.0 * spectrogram.fft_size() / spectrogram.sample_rate() + lag * frame_ms;
    double last_ms = -1e9;
    float last_total = 0.0f;
    for (const Run &run : runs) {
        if (run.total < enough)
            continue;
        // The first peak of the run that reaches half its highest: a word's
        // first sound rather than the louder vowel after it.
        qint64 f = run.first;
        while (f < run.last && !(rise[static_cast<std::size_t>(f)] >= 0.5f * run.peak &&
                                 rise[static_cast<std::size_t>(f + 1)] <= rise[static_cast<std::size_t>(f)]))
            ++f;
        double at = static_cast<double>(f);
        if (f > 0 && f + 1 < n) {
            const double left = rise[static_cast<std::size_t>(f - 1)];
            const double middle = rise[static_cast<std::size_t>(f)];
            const double right = rise[static_cast<std::size_t>(f + 1)];
            const double bend = left - 2.0 * middle + right;
            if (bend < 0.0)
                at += std::clamp(0.5 * (left - right) / bend, -0.5, 0.5);
        }
        // A rise is measured over lag frames ending at its frame.
        const double ms = spectrogram.frame_ms(at - lag / 2.0) + ONSET_SHIFT_MS;
        const VoiceOnset onset{std::max<qint64>(0, std::llround(ms)), run.total / enough};
        if (ms - last_ms < reading.min_gap_ms) {
            // Close runs are one beginning (a nasal and its vowel): the
            // first, unless it was only the leading edge of the analysis
            // window catching the faint start of a much larger rise.
            if (ms - last_ms < lead_ms && run.total >= 2.0f * last_total) {
                onsets.back() = onset;
                last_ms = ms;
                last_total = run.total;
            }
            continue;
        }
        onsets.push_back(onset);
        last_ms = ms;
        last_total = run.total;
    }
    return onsets;
}

} // namespace

std::vector<float> voice_rise(const Spectrogram &spectrogram, std::stop_token stop)
{
    return rises_of(spectrogram, CLEAR_READING.recall_ms, std::nullopt, stop).against_long;
}

namespace {

// Where held harmonic sound rises in the voice band, clearly or faintly:
// where a voice is heard to begin, though not always when.
std::vector<VoiceOnset> harmonic_rises(const Spectrogram &spectrogram, std::stop_token stop)
{
    static_assert(FAINT_READING.recall_ms <= CLEAR_READING.recall_ms);
    const Rises rises = rises_of(spectrogram, CLEAR_READING.recall_ms, FAINT_READING.recall_ms, stop);
    if (rises.against_long.empty() || stop.stop_requested())
        return {};
    std::vector<VoiceOnset> clear = onsets_of(spectrogram, rises.against_long, CLEAR_READING);
    const std::vector<VoiceOnset> short_memory = onsets_of(spectrogram, rises.against_short, FAINT_READING);
    const auto first_at_or_after = [](const std::vector<VoiceOnset> &onsets, double ms) {
        return std::lower_bound(onsets.begin(), onsets.end(), ms,
                                [](const VoiceOnset &o, double t) { return static_cast<double>(o.ms) < t; });
    };
    // The long memory hears a word begin only once it outgrows what sounded
    // over the 200 ms before; the short one often hears its first sound.
    for (std::size_t i = 0; i < clear.size(); ++i) {
        const auto earlier = first_at_or_after(short_memory, static_cast<double>(clear[i].ms) - EARLIER_START_MS);
        if (earlier == short_memory.end() || earlier->ms >= clear[i].ms)
            continue;
        if (i == 0 || static_cast<double>(earlier->ms - clear[i - 1].ms) >= CLEAR_READING.min_gap_ms)
            clear[i].ms = earlier->ms;
    }
    // The clear onsets, and the faint ones where no clear one is near, each
    // weighed against the clear threshold so that it stays under 1.
    const auto near_clear = [&](qint64 ms) {
        const auto after = first_at_or_after(clear, static_cast<double>(ms));
        return (after != clear.end() && static_cast<double>(after->ms - ms) < FAINT_READING.min_gap_ms) ||
               (after != clear.begin() && static_cast<double>(ms - (after - 1)->ms) < FAINT_READING.min_gap_ms);
    };
    const float faint_scale = FAINT_READING.min_run_db / CLEAR_READING.min_run_db;
    std::vector<VoiceOnset> faint;
    for (const VoiceOnset &onset : short_memory) {
        if (!near_clear(onset.ms))
            faint.push_back({onset.ms, std::min(onset.strength * faint_scale, FAINTEST_CLEAR_BELOW)});
    }
    std::vector<VoiceOnset> onsets;
    onsets.reserve(clear.size() + faint.size());
    std::merge(clear.begin(), clear.end(), faint.begin(), faint.end(), std::back_inserter(onsets),
               [](const VoiceOnset &a, const VoiceOnset &b) { return a.ms < b.ms; });
    return onsets;
}

int frames_of(double ms, double frame_ms)
{
    return std::max(1, static_cast<int>(std::lround(ms / frame_ms)));
}

// How much held sound in the words' band rose over the last WORD_RISE_MS,
// in dB summed over its bands, frame by frame: against the level then, and
// (past vibrato) against the most the band and its two neighbours held over
// RECALL_MS before that, so that a partial moving to the next band and back
// is no rise. A band's level is held as its median over HELD_WORD_MS, which
// lets drum hits vanish and keeps a sung or spoken syllable, and is taken as
// silence below the song's loudest less SILENCE_DB.
struct HeldRises {
    std::vector<float> rise;
    std::vector<float> past_vibrato;
    // The rise less the fall over the last WORD_RISE_MS, summed from the
    // song's start to each frame: its difference between two frames is how
    // far held sound grew between them (in rise_frames' overlapping steps).
    std::vector<double> net;
};

HeldRises held_rise(const Spectrogram &spectrogram, std::stop_token stop)
{
    const qint64 frames = spectrogram.frame_count();
    HeldRises rises;
    rises.rise.assign(static_cast<std::size_t>(frames), 0.0f);
    rises.past_vibrato.assign(static_cast<std::size_t>(frames), 0.0f);
    rises.net.assign(static_cast<std::size_t>(frames), 0.0);
    std::vector<float> &rise = rises.rise;
    int first = 0;
    while (first < spectrogram.band_count() && Spectrogram::band_edge_hz(first) < WORD_LOW_HZ)
        ++first;
    int end = first;
    while (end < spectrogram.band_count() && Spectrogram::band_edge_hz(end + 1) <= WORD_HIGH_HZ)
        ++end;
    const int columns = end - first;
    if (frames == 0 || columns <= 0)
        return rises;
    const double frame_ms = spectrogram.frame_ms(1.0) - spectrogram.frame_ms(0.0);
    const int held = odd_frames(HELD_WORD_MS, frame_ms, 3, LANES - 1);
    const int half = held / 2;
    const int groups = (columns + LANES - 1) / LANES;
    const int row_width = groups * LANES;
    const auto floor_level = static_cast<quint8>(
        std::max(0, spectrogram.loudest() - static_cast<int>(std::lround(SILENCE_DB / Spectrogram::DB_PER_LEVEL))));
    // The levels of the frames the median reads, by frame % held, and the
    // held levels of the last rise_frames + 1 frames.
    const int rise_frames = frames_of(WORD_RISE_MS, frame_ms);
    const int kept = rise_frames + 1;
    std::vector<quint8> window_rows(static_cast<std::size_t>(held * row_width), floor_level);
    std::vector<quint8> held_rows(static_cast<std::size_t>(kept * row_width), floor_level);
    const int recalled = rise_frames + frames_of(RECALL_MS, frame_ms);
    std::vector<quint8> spread_rows(static_cast<std::size_t>(recalled * row_width), floor_level);
    qint64 loaded = -1;
    const auto load_up_to = [&](qint64 last) {
        while (loaded < last) {
            ++loaded;
            quint8 *row = window_rows.data() + (loaded % held) * row_width;
            const std::span<const quint8> levels = spectrogram.frame(loaded);
            for (int c = 0; c < columns; ++c)
                row[c] = std::max(levels[static_cast<std::size_t>(first + c)], floor_level);
        }
    };
    const auto row_of = [&](qint64 f) {
        return window_rows.data() + (std::clamp<qint64>(f, 0, frames - 1) % held) * row_width;
    };
    Lane inputs[LANES];
    for (qint64 f = 0; f < frames; ++f) {
        if ((f & 4095) == 0 && stop.stop_requested())
            return {};
        load_up_to(std::min(frames - 1, f + half));
        quint8 *now = held_rows.data() + (f % kept) * row_width;
        for (int g = 0; g < groups; ++g) {
            for (int k = 0; k < LANES; ++k)
                inputs[k] = k < held ? load_lane(row_of(f - half + k) + g * LANES) : zero_lane();
            store_lane(now + g * LANES, median_of(inputs, held));
        }
        if (f >= rise_frames) {
            const quint8 *before = held_rows.data() + ((f - rise_frames) % kept) * row_width;
            int sum = 0;
            int change = 0;
            for (int c = 0; c < columns; ++c) {
                sum += std::max(0, now[c] - before[c]);
                change += now[c] - before[c];
            }
            rise[static_cast<std::size_t>(f)] = static_cast<float>(sum * Spectrogram::DB_PER_LEVEL);
            rises.net[static_cast<std::size_t>(f)] = rises.net[static_cast<std::size_t>(f - 1)] +
                                                     change * Spectrogram::DB_PER_LEVEL;
        } else if (f > 0) {
            rises.net[static_cast<std::size_t>(f)] = rises.net[static_cast<std::size_t>(f - 1)];
        }
        if (f >= recalled - 1) {
            int sum = 0;
            for (int c = 0; c < columns; ++c) {
                int reference = 0;
                for (int r = rise_frames; r < recalled; ++r)
                    reference = std::max<int>(reference, spread_rows[static_cast<std::size_t>(((f - r) % recalled) * row_width + c)]);
                sum += std::max(0, now[c] - reference);
            }
            rises.past_vibrato[static_cast<std::size_t>(f)] = static_cast<float>(sum * Spectrogram::DB_PER_LEVEL);
        }
        quint8 *spread = spread_rows.data() + (f % recalled) * row_width;
        for (int c = 0; c < columns; ++c)
            spread[c] = std::max({now[std::max(0, c - 1)], now[c], now[std::min(columns - 1, c + 1)]});
    }
    return rises;
}

// The peaks of the held rise: each the highest within PEAK_REACH_MS, above
// the mean of the AVERAGE_REACH_MS on either side, and of peaks
// closer than WORD_GAP_MS the higher.
std::vector<qint64> rise_peaks(const Spectrogram &spectrogram, const std::vector<float> &rise)
{
    const auto n = static_cast<qint64>(rise.size());
    const double frame_ms = spectrogram.frame_ms(1.0) - spectrogram.frame_ms(0.0);
    const qint64 peak_reach = frames_of(PEAK_REACH_MS, frame_ms);
    const qint64 average_reach = frames_of(AVERAGE_REACH_MS, frame_ms);
    const auto gap = static_cast<qint64>(std::lround(WORD_GAP_MS / frame_ms));
    std::vector<double> prefix(static_cast<std::size_t>(n + 1), 0.0);
    for (qint64 f = 0; f < n; ++f)
        prefix[static_cast<std::size_t>(f + 1)] = prefix[static_cast<std::size_t>(f)] + rise[static_cast<std::size_t>(f)];
    std::vector<qint64> peaks;
    for (qint64 f = 0; f < n; ++f) {
        const float v = rise[static_cast<std::size_t>(f)];
        if (v <= 0.0f)
            continue;
        bool highest = true;
        for (qint64 g = std::max<qint64>(0, f - peak_reach); g <= std::min(n - 1, f + peak_reach) && highest; ++g)
            highest = rise[static_cast<std::size_t>(g)] <= v;
        if (!highest)
            continue;
        // The mean as a filter that repeats the edge frames reads it.
        double total = 0.0;
        const qint64 from = f - average_reach;
        const qint64 to = f + average_reach;
        const qint64 inside_from = std::max<qint64>(0, from);
        const qint64 inside_to = std::min(n - 1, to);
        total = prefix[static_cast<std::size_t>(inside_to + 1)] - prefix[static_cast<std::size_t>(inside_from)];
        total += static_cast<double>(inside_from - from) * rise.front();
        total += static_cast<double>(to - inside_to) * rise.back();
        if (v <= total / static_cast<double>(2 * average_reach + 1))
            continue;
        if (!peaks.empty() && f - peaks.back() < gap) {
            if (v > rise[static_cast<std::size_t>(peaks.back())])
                peaks.back() = f;
            continue;
        }
        peaks.push_back(f);
    }
    return peaks;
}

// The song's own scale: how far held sound rises at its larger rises.
double scale_of(const std::vector<float> &rise)
{
    if (rise.empty())
        return 0.0;
    std::vector<float> sorted = rise;
    const auto upper = sorted.begin() + static_cast<std::ptrdiff_t>(static_cast<double>(sorted.size() - 1) * RISE_QUANTILE);
    std::nth_element(sorted.begin(), upper, sorted.end());
    return *upper;
}

} // namespace

namespace {

// In a stereo song, an onset where no voice sounds from the middle, from a
// little before it to a syllable after it, is an instrument's (spread to
// the sides) or a drum's: none is kept where the middle's voicing stays
// under this.
constexpr qint64 MIDDLE_BEFORE_MS = 50;
constexpr qint64 MIDDLE_AFTER_MS = 250;
constexpr float MIDDLE_LEAST_VOICING = 0.25f;

std::vector<VoiceOnset> heard_in_the_middle(const Spectrogram &spectrogram, std::vector<VoiceOnset> onsets)
{
    const CentreVoice *centre = spectrogram.centre_voice();
    if (!centre || onsets.empty())
        return onsets;
    const std::vector<float> voicing = centre->voicing(spectrogram.frame_ms(1.0) - spectrogram.frame_ms(0.0));
    const auto last = static_cast<qint64>(voicing.size()) - 1;
    std::erase_if(onsets, [&](const VoiceOnset &onset) {
        const qint64 from = std::max<qint64>(0, spectrogram.frame_at(static_cast<double>(onset.ms - MIDDLE_BEFORE_MS)));
        const qint64 to = std::min(last, spectrogram.frame_at(static_cast<double>(onset.ms + MIDDLE_AFTER_MS)));
        for (qint64 f = from; f <= to; ++f) {
            if (voicing[static_cast<std::size_t>(f)] > MIDDLE_LEAST_VOICING)
                return false;
        }
        return true;
    });
    return onsets;
}

// The onsets the mono mix holds, before the middle is listened to.
std::vector<VoiceOnset> onsets_in_the_mix(const Spectrogram &spectrogram, std::stop_token stop)
{
    std::vector<VoiceOnset> onsets = harmonic_rises(spectrogram, stop);
    if (onsets.empty() || stop.stop_requested())
        return {};
    const HeldRises held = held_rise(spectrogram, stop);
    if (stop.stop_requested())
        return {};
    const std::vector<float> &rise = held.rise;
    const double scale = scale_of(rise);
    if (scale <= 0.0)
        return onsets;
    // A rise measured over WORD_RISE_MS began halfway through it.
    const double rise_frames = frames_of(WORD_RISE_MS, spectrogram.frame_ms(1.0) - spectrogram.frame_ms(0.0));
    const auto start_ms = [&](qint64 f) {
        return std::max<qint64>(0, std::llround(spectrogram.frame_ms(static_cast<double>(f) - rise_frames / 2.0)));
    };
    std::vector<qint64> word_starts;
    std::vector<qint64> word_start_frames;
    for (const qint64 f : rise_peaks(spectrogram, rise)) {
        if (rise[static_cast<std::size_t>(f)] >= ONSET_SHARE * scale) {
            word_starts.push_back(start_ms(f));
            word_start_frames.push_back(f);
        }
    }
    // A rise of harmonic sound is heard once the voice's partials stand out
    // over the mix, often a syllable after the word began: it starts where
    // the nearest large rise of held sound in the words' band does, unless
    // that would bring it closer than an onset's gap to the one before or
    // after (two clear ones keep the clear gap).
    const auto gap_between = [](const VoiceOnset &a, const VoiceOnset &b) {
        return a.strength >= 1.0f && b.strength >= 1.0f ? CLEAR_READING.min_gap_ms : FAINT_READING.min_gap_ms;
    };
    for (std::size_t i = 0; i < onsets.size(); ++i) {
        const std::optional<qint64> start = nearest_onset(word_starts, onsets[i].ms, WORD_START_REACH_MS);
        if (!start)
            continue;
        const bool apart_before =
            i == 0 || static_cast<double>(*start - onsets[i - 1].ms) >= gap_between(onsets[i - 1], onsets[i]);
        const bool apart_after = i + 1 == onsets.size()
            || static_cast<double>(onsets[i + 1].ms - *start) >= gap_between(onsets[i], onsets[i + 1]);
        if (apart_before && apart_after)
            onsets[i].ms = *start;
    }
    // Words within a line whose partials rose too little to be heard as a
    // rise of harmonic sound: large rises of held sound, read past vibrato,
    // soon after an onset and an onset's gap from every other. Faint ones:
    // as often the next syllable of a held word.
    std::vector<qint64> heard;
    heard.reserve(onsets.size());
    for (const VoiceOnset &onset : onsets)
        heard.push_back(onset.ms);
    const double steady_scale = scale_of(held.past_vibrato);
    const auto gap = static_cast<qint64>(std::llround(FAINT_READING.min_gap_ms));
    std::vector<VoiceOnset> added;
    if (steady_scale > 0.0) {
        for (const qint64 f : rise_peaks(spectrogram, held.past_vibrato)) {
            const double v = held.past_vibrato[static_cast<std::size_t>(f)];
            if (v < ONSET_SHARE * steady_scale)
                continue;
            const qint64 ms = start_ms(f);
            const auto after = std::lower_bound(heard.begin(), heard.end(), ms);
            if (after == heard.begin())
                continue;
            const qint64 since = ms - *(after - 1);
            const bool apart = since >= gap && (after == heard.end() || *after - ms >= gap) &&
                               (added.empty() || ms - added.back().ms >= gap);
            const bool soon =
                since <= WITHIN_LINE_MS || (since <= AFTER_PAUSE_MS && v >= AFTER_PAUSE_SHARE * steady_scale);
            if (apart && soon)
                added.push_back({ms, std::min(FAINTEST_CLEAR_BELOW, static_cast<float>(v / (CLEAR_SHARE * steady_scale)))});
        }
    }
    std::vector<VoiceOnset> merged;
    merged.reserve(onsets.size() + added.size());
    std::merge(onsets.begin(), onsets.end(), added.begin(), added.end(), std::back_inserter(merged),
               [](const VoiceOnset &a, const VoiceOnset &b) { return a.ms < b.ms; });
    // Lines begun before their first onset heard them: the earliest large
    // rise of held sound within LINE_LEAD_MS before an onset that follows a
    // silence, an onset's gap from both, after which held sound stayed.
    std::vector<VoiceOnset> leads;
    for (std::size_t i = 0; i < merged.size(); ++i) {
        const qint64 onset_ms = merged[i].ms;
        if (i > 0 && onset_ms - merged[i - 1].ms < AFTER_SILENCE_MS)
            continue;
        const qint64 onset_frame = spectrogram.frame_at(static_cast<double>(onset_ms));
        auto start = std::lower_bound(word_starts.begin(), word_starts.end(), onset_ms - LINE_LEAD_MS);
        for (; start != word_starts.end() && *start <= onset_ms - gap; ++start) {
            if (i > 0 && *start - merged[i - 1].ms < gap)
                continue;
            const qint64 f = word_start_frames[static_cast<std::size_t>(start - word_starts.begin())];
            const double v = rise[static_cast<std::size_t>(f)];
            const double grew = onset_frame > f ? held.net[static_cast<std::size_t>(onset_frame)] -
                                                      held.net[static_cast<std::size_t>(f)]
                                                : 0.0;
            if (grew >= -KEPT_SHARE * v) {
                const auto strength = static_cast<float>(v / (CLEAR_SHARE * scale));
                leads.push_back({*start, std::min(FAINTEST_CLEAR_BELOW, strength)});
                break;
            }
        }
    }
    if (leads.empty())
        return merged;
    std::vector<VoiceOnset> led;
    led.reserve(merged.size() + leads.size());
    std::merge(merged.begin(), merged.end(), leads.begin(), leads.end(), std::back_inserter(led),
               [](const VoiceOnset &a, const VoiceOnset &b) { return a.ms < b.ms; });
    return led;
}

} // namespace

std::vector<VoiceOnset> detect_voice_onsets_with_strength(const Spectrogram &spectrogram, std::stop_token stop)
{
    return heard_in_the_middle(spectrogram, onsets_in_the_mix(spectrogram, stop));
}

std::vector<qint64> clear_onset_times(std::span<const VoiceOnset> onsets)
{
    std::vector<qint64> times;
    for (const VoiceOnset &onset : onsets) {
        if (onset.strength >= 1.0f)
            times.push_back(onset.ms);
    }
    return times;
}

std::vector<qint64> detect_voice_onsets(const Spectrogram &spectrogram, std::stop_token stop)
{
    return clear_onset_times(detect_voice_onsets_with_strength(spectrogram, stop));
}

std::optional<qint64> nearest_onset(std::span<const qint64> onsets, qint64 ms, qint64 window_ms)
{
    if (window_ms < 0 || onsets.empty())
        return std::nullopt;
    const auto after = std::lower_bound(onsets.begin(), onsets.end(), ms);
    std::optional<qint64> best;
    if (after != onsets.begin() && ms - *(after - 1) <= window_ms)
        best = *(after - 1);
    if (after != onsets.end() && *after - ms <= window_ms && (!best || *after - ms < ms - *best))
        best = *after;
    return best;
}

qint64 snap_to_voice(std::span<const qint64> onsets, qint64 stamp_ms, qint64 window_ms)
{
    const std::optional<qint64> onset =
        nearest_onset(onsets, stamp_ms, std::clamp<qint64>(window_ms, 0, VOICE_SNAP_MAX_MS));
    if (!onset || std::abs(*onset - stamp_ms) < VOICE_ON_ONSET_MS)
        return stamp_ms;
    return *onset;
}

} // namespace tavrinel

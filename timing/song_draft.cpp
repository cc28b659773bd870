#include "timing/song_draft.h"

#include <QChar>

#include <algorithm>
#include <cmath>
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
// The song's voicing scale: the share of frames voiced at the most.
constexpr double SCALE_QUANTILE = 0.9;
// A song is voiceless when under this many seconds of it are voiced.
constexpr double LEAST_SUNG_SECONDS = 2.0;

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
        std::vector<float> sorted = smooth;
        const auto at = sorted.begin() + static_cast<std::ptrdiff_t>(SCALE_QUANTILE * static_cast<double>(frames - 1));
        std::nth_element(sorted.begin(), at, sorted.end());
        const float scale = std::max(1.0f, *at);

        voice.voicing_per_frame.resize(static_cast<std::size_t>(frames));
        voice.sung_seconds.assign(static_cast<std::size_t>(frames + 1), 0.0);
        for (qint64 f = 0; f < frames; ++f) {
            const float v = std::clamp((smooth[static_cast<std::size_t>(f)] / scale - 0.25f) / 0.5f, 0.0f, 1.0f);
            voice.voicing_per_frame[static_cast<std::size_t>(f)] = v;
            voice.sung_seconds[static_cast<std::size_t>(f + 1)] =
                voice.sung_seconds[static_cast<std::size_t>(f)] + v * voice.step_ms / 1000.0;
        }
        voice.found = voice.sung_seconds.back() >= LEAST_SUNG_SECONDS;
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

DraftResult draft_lines(const SongVoice &voice, std::span<const DraftLineInput> lines, const DraftOptions &options,
                        std::stop_token stop)
{
    DraftResult result;
    result.voice_found = voice.voice_found();
    if (!result.voice_found || stop.stop_requested())
        return result;

    // Spans between anchors: each anchored line starts its span and is sung in
    // it too; the lines before the first anchor start at the first voice.
    const double total_sung = voice.sung_before(voice.duration_ms());
    const int count = static_cast<int>(lines.size());
    int row = 0;
    while (row < count) {
        int span_end = row + 1;
        while (span_end < count && !lines[static_cast<std::size_t>(span_end)].anchor_ms)
            ++span_end;
        const bool anchored_start = lines[static_cast<std::size_t>(row)].anchor_ms.has_value();
        const int first_drafted = anchored_start ? row + 1 : row;
        const double from = anchored_start ? voice.sung_before(*lines[static_cast<std::size_t>(row)].anchor_ms) : 0.0;
        const double to = span_end < count ? voice.sung_before(*lines[static_cast<std::size_t>(span_end)].anchor_ms)
                                           : total_sung;
        // Letters of every sung line in the span.
        double letters = 0.0;
        for (int r = row; r < span_end; ++r) {
            if (!lines[static_cast<std::size_t>(r)].blank)
                letters += letters_of(lines[static_cast<std::size_t>(r)].text);
        }
        const double per_letter = letters > 0.0 ? std::max(0.0, to - from) / letters : 0.0;
        double sung = from;
        for (int r = row; r < span_end; ++r) {
            const DraftLineInput &line = lines[static_cast<std::size_t>(r)];
            if (line.blank)
                continue;
            const double length = letters_of(line.text) * per_letter;
            if (r >= first_drafted) {
                DraftedLine drafted;
                drafted.row = r;
                // The moment the voice starts again, not the silence before it.
                drafted.start_ms = voice.moment_sung(sung + 1e-6);
                drafted.confidence = 0.3;
                if (options.words) {
                    const LineSegments parts = segment_line(line.text, options.word_split);
                    double word_sung = sung;
                    const double line_letters = letters_of(line.text);
                    for (const WordSegment &segment : parts.segments) {
                        drafted.word_starts_ms.push_back(
                            std::max(drafted.start_ms, voice.moment_sung(word_sung + 1e-6)));
                        word_sung += length * letters_of(QStringView(line.text).mid(segment.start, segment.length)) /
                                     line_letters;
                    }
                    for (std::size_t w = 1; w < drafted.word_starts_ms.size(); ++w)
                        drafted.word_starts_ms[w] = std::max(drafted.word_starts_ms[w], drafted.word_starts_ms[w - 1] + 1);
                }
                result.lines.push_back(std::move(drafted));
            }
            sung += length;
        }
        row = span_end;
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

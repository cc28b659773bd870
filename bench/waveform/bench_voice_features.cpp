// How well features of a frame tell "inside a sung word" from "outside any
// line", on real songs with human timing (the layout of bench_real_onsets).
// Each song is decoded in stereo; per 10 ms frame (2048-point windows) the
// features are read in 200 Hz to 4 kHz from the mid (L + R) / 2 and the side
// (L - R) / 2, smoothed over 150 ms, and each is given the area under its ROC
// curve (0.5: no better than chance, 1: every sung frame above every other),
// per song and as the mean over the songs. The draft's own voicing, read
// from the mono spectrogram, is the baseline; the level the program keeps
// from the middle and the draft's voicing with it follow.
//
//   bench_voice_features FOLDER [NAME ...]

#include "bench/support/real_songs.h"
#include "timing/song_draft.h"
#include "waveform/audio_decode.h"
#include "waveform/centre_voice.h"
#include "waveform/spectrogram.h"
#include "waveform/voice_onsets.h"

#include <QCoreApplication>

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

using namespace Qt::StringLiterals;
using namespace tavrinel;
using namespace tavrinel::bench;

namespace {

// Window length in samples, about 46 ms at 44.1 kHz. It also sets the bin spacing, 44100 / 2048 =
// 21.5 Hz, so the band limits in main turn into bin numbers through it.
constexpr int FFT = 2048;
// 441 samples are exactly 10 ms at 44.1 kHz. The labels in main rely on this: they turn
// milliseconds into frames by dividing by 10, so a change here needs a change there too, and songs
// at other rates are skipped.
constexpr int HOP = 441;
constexpr double LOW_HZ = 200.0;
constexpr double HIGH_HZ = 4000.0;
// Frames in the moving mean, 15 * 10 ms = 150 ms. smoothed() halves it as an integer and adds the
// middle frame, so an odd number gives exactly this width, while 14 would give 15 as well.
constexpr int SMOOTH_FRAMES = 15;
// Neighbours taken on each side by the median filters, so a full window holds 2 * 8 + 1 = 17
// values, counted in frames along time and in bins along frequency.
constexpr int MEDIAN_REACH = 8;

// The area under the ROC curve of values in (label 1) against out (label 0).
double auc(const std::vector<float> &in, const std::vector<float> &out)
{
    // With one class missing there are no pairs to compare; returning chance level also keeps n1 *
    // n0 from being a zero divisor below.
    if (in.empty() || out.empty())
        return 0.5;
    std::vector<std::pair<float, int>> all;
    all.reserve(in.size() + out.size());
    for (const float v : in)
        all.emplace_back(v, 1);
    for (const float v : out)
        all.emplace_back(v, 0);
    std::sort(all.begin(), all.end());
    double rank_sum = 0.0;
    std::size_t i = 0;
    // Walks the sorted values in runs of equal value. Each run shares the mean of its ranks, so a
    // tie between a sung and an unsung frame counts as half a win whatever order the label gave
    // them in the sort.
    while (i < all.size()) {
        std::size_t j = i;
        // The value at i matches itself, so j ends at least one past i; that moves the outer loop
        // on and keeps j - 1 from wrapping at zero. It holds for ordinary numbers only: a NaN
        // equals nothing, not even itself.
        while (j < all.size() && all[j].first == all[i].first)
            ++j;
        // Ranks count from 1 while i and j count from 0. A run at positions 2 and 3 has i = 2 and
        // j = 4, which gives (2 + 3) / 2 + 1 = 3.5 for both.
        const double rank = (static_cast<double>(i) + static_cast<double>(j - 1)) / 2.0 + 1.0;
        for (std::size_t k = i; k < j; ++k) {
            if (all[k].second == 1)
                rank_sum += rank;
        }
        i = j;
    }
    const double n1 = static_cast<double>(in.size());
    const double n0 = static_cast<double>(out.size());
    // Taking off the smallest rank sum n1 values can have leaves the number of pairs won. For in
    // {2, 3} and out {1, 2} the sung ranks are 2.5 and 4, so (6.5 - 3) / 4 = 0.875: three wins and
    // one tie out of four pairs.
    return (rank_sum - n1 * (n1 + 1.0) / 2.0) / (n1 * n0);
}

std::vector<float> smoothed(const std::vector<float> &v)
{
    // prefix[i] holds the sum of the first i values, so any window's sum is one subtraction and
    // the cost doesn't grow with the width. Doubles keep the small differences exact enough once
    // the running sum over a whole song is large.
    std::vector<double> prefix(v.size() + 1, 0.0);
    for (std::size_t i = 0; i < v.size(); ++i)
        prefix[i + 1] = prefix[i] + v[i];
    std::vector<float> out(v.size());
    const auto n = static_cast<std::ptrdiff_t>(v.size());
    for (std::ptrdiff_t i = 0; i < n; ++i) {
        // The window is cut at the ends of the song and the mean is taken over what is left, so
        // nothing is padded with zeros. Frame 0 averages frames 0 to 7, eight values; a frame far
        // from the ends averages fifteen.
        const std::ptrdiff_t from = std::max<std::ptrdiff_t>(0, i - SMOOTH_FRAMES / 2);
        const std::ptrdiff_t to = std::min(n, i + SMOOTH_FRAMES / 2 + 1);
        out[static_cast<std::size_t>(i)] = static_cast<float>((prefix[static_cast<std::size_t>(to)] - prefix[static_cast<std::size_t>(from)]) / static_cast<double>(to - from));
    }
    return out;
}

float db(double power)
{
    // The small term keeps silence finite: a power of zero gives -120 dB instead of minus
    // infinity, which would spoil every mean that smoothed() takes from the prefix sums after it.
    return static_cast<float>(10.0 * std::log10(power + 1e-12));
}

// Reorders the caller's vector instead of copying it, so the caller has to refill it before the
// next use. It must not be empty. With an even count, as near the edges of the song, it gives the
// upper of the two middle values: the sixth smallest of ten.
float median_of(std::vector<float> &values)
{
    const auto mid = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), mid, values.end());
    return *mid;
}

struct Feature {
    std::string name;
    std::vector<float> per_frame;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty()) {
        std::fprintf(stderr, "usage: bench_voice_features FOLDER [NAME ...]\n");
        return 2;
    }
    const QString folder = args.front();
    std::vector<std::string> names;
    std::vector<std::vector<double>> aucs;
    for (const QString &name : song_names(folder, args.mid(1))) {
        const DecodedAudio stereo = load_audio_any(folder + u"/mp3/"_s + name + u".mp3"_s, std::nullopt, false);
        // The side needs two channels, and both HOP and the labels assume 44.1 kHz. A song that
        // fails this is left out of the mean as well, since nothing has been stored for it yet.
        if (stereo.channels.size() < 2 || stereo.rate != 44'100) {
            std::fprintf(stderr, "%s: not 44.1 kHz stereo\n", qPrintable(name));
            continue;
        }
        const std::vector<float> &left = stereo.channels[0];
        const std::vector<float> &right = stereo.channels[1];
        // The left channel's length stands for both; the loops below index the right channel with
        // it, so the two have to be equally long.
        const auto length = static_cast<qint64>(left.size());
        std::vector<float> mono(left.size());
        for (std::size_t i = 0; i < left.size(); ++i)
            mono[i] = 0.5f * (left[i] + right[i]);
        // One frame for every hop that starts inside the song: 441 samples give one frame, 442
        // give two. Even an empty song gives one, because -1 / 441 rounds to zero.
        const qint64 frames = (length - 1) / HOP + 1;

        std::vector<float> window(FFT);
        for (int i = 0; i < FFT; ++i)
            window[static_cast<std::size_t>(i)] = static_cast<float>(0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / FFT));
        // One pair of buffers and one plan serve every transform of the song. The plan is tied to
        // these two buffers, so each frame has to be copied into in before it is executed.
        float *in = fftwf_alloc_real(FFT);
        fftwf_complex *spec = fftwf_alloc_complex(FFT / 2 + 1);
        fftwf_plan plan = fftwf_plan_dft_r2c_1d(FFT, in, spec, FFTW_ESTIMATE);
        // Rounding both limits up gives a half-open range of bins whose frequencies lie in the
        // band: 200 * 2048 / 44100 = 9.3 becomes 10 and 185.8 becomes 186, so bins 10 to 185 are
        // kept, 176 per frame.
        const int first_bin = static_cast<int>(std::ceil(LOW_HZ * FFT / stereo.rate));
        const int end_bin = static_cast<int>(std::ceil(HIGH_HZ * FFT / stereo.rate));
        const int bins = end_bin - first_bin;
        // Both tables are laid out frame after frame, so bin k of frame f is at f * bins + k, with
        // k counted from first_bin and not from 0 Hz.
        std::vector<float> mid_mag(static_cast<std::size_t>(frames * bins));
        std::vector<float> side_mag(static_cast<std::size_t>(frames * bins));
        auto transform = [&](qint64 f, bool side, float *mags) {
            // Centres the window on the frame's time, so frame f describes the sound around f * 10
            // ms and lines up with the labels. The first and last frames reach past the song,
            // where samples count as zero.
            const qint64 start = f * HOP - FFT / 2;
            for (int i = 0; i < FFT; ++i) {
                const qint64 s = start + i;
                float v = 0.0f;
                if (s >= 0 && s < length)
                    v = side ? 0.5f * (left[static_cast<std::size_t>(s)] - right[static_cast<std::size_t>(s)])
                             : mono[static_cast<std::size_t>(s)];
                in[i] = v * window[static_cast<std::size_t>(i)];
            }
            fftwf_execute(plan);
            for (int k = 0; k < bins; ++k) {
                const fftwf_complex &c = spec[first_bin + k];
                // The magnitudes are not divided by the window length. That scales every frame
                // alike, and the area under the curve depends only on the order of the frames.
                mags[k] = std::sqrt(c[0] * c[0] + c[1] * c[1]);
            }
        };
        for (qint64 f = 0; f < frames; ++f) {
            transform(f, false, mid_mag.data() + f * bins);
            transform(f, true, side_mag.data() + f * bins);
        }
        // transform() holds the plan and both buffers by reference, so it must not be called from
        // here on; the features below read only the two magnitude tables.
        fftwf_destroy_plan(plan);
        fftwf_free(in);
        fftwf_free(spec);

        std::vector<Feature> features;
        auto add = [&](const char *feature_name) -> std::vector<float> & {
            features.push_back({feature_name, std::vector<float>(static_cast<std::size_t>(frames))});
            return features.back().per_frame;
        };
        auto &mid_db = add("mid energy dB");
        auto &side_db = add("side energy dB (negated)");
        auto &share = add("mid/(mid+side)");
        auto &centre_db = add("centre-only energy dB");
        auto &centre_share = add("centre-only share of mid");
        for (qint64 f = 0; f < frames; ++f) {
            double pm = 0, ps = 0, pc = 0;
            for (int k = 0; k < bins; ++k) {
                const double m = mid_mag[static_cast<std::size_t>(f * bins + k)];
                const double s = side_mag[static_cast<std::size_t>(f * bins + k)];
                pm += m * m;
                ps += s * s;
                // Counts a bin only by the power the mid has beyond twice the side's, never below
                // zero, so a wide bin can't cancel a central one. Mid 3 and side 2 leave 9 - 8 =
                // 1; mid 4 and side 3 leave 0, as 16 - 18 is negative.
                pc += std::max(0.0, m * m - 2.0 * s * s);
            }
            const auto i = static_cast<std::size_t>(f);
            mid_db[i] = db(pm);
            side_db[i] = -db(ps);
            share[i] = static_cast<float>(pm / (pm + ps + 1e-12));
            centre_db[i] = db(pc);
            centre_share[i] = static_cast<float>(pc / (pm + 1e-12));
        }
        // Harmonic-percussive separation by median filters, on the mid and on the centre-only magnitudes.
        auto harmonic = [&](const std::vector<float> &mags, std::vector<float> &harm_db, std::vector<float> &harm_share) {
            std::vector<float> around;
            for (qint64 f = 0; f < frames; ++f) {
                double harm = 0, total = 0;
                for (int k = 0; k < bins; ++k) {
                    around.clear();
                    // The same bin over neighbouring frames. A held tone stays in most of them and
                    // keeps its median high, while a short hit fills only a few and drops out.
                    for (qint64 g = std::max<qint64>(0, f - MEDIAN_REACH); g <= std::min(frames - 1, f + MEDIAN_REACH); ++g)
                        around.push_back(mags[static_cast<std::size_t>(g * bins + k)]);
                    const float h = median_of(around);
                    around.clear();
                    // The same frame over neighbouring bins, kept within the chosen band. Here a
                    // broad hit keeps the median high and a narrow partial drops out, the reverse
                    // of the window along time.
                    for (int j = std::max(0, k - MEDIAN_REACH); j <= std::min(bins - 1, k + MEDIAN_REACH); ++j)
                        around.push_back(mags[static_cast<std::size_t>(f * bins + j)]);
                    const float p = median_of(around);
                    const double m = mags[static_cast<std::size_t>(f * bins + k)];
                    // A soft mask that shares each bin's power by the squares of the two medians:
                    // h = 3 and p = 1 give 9 / 10 to the harmonic part. Where both are zero the
                    // mask is zero, which avoids 0 / 0 and the NaN it would carry into the sort in
                    // auc().
                    const double mask = h * h + p * p > 0 ? h * h / (h * h + p * p) : 0.0;
                    harm += mask * m * m;
                    total += m * m;
                }
                harm_db[static_cast<std::size_t>(f)] = db(harm);
                harm_share[static_cast<std::size_t>(f)] = static_cast<float>(harm / (total + 1e-12));
            }
        };
        {
            auto &hd = add("mid harmonic energy dB");
            auto &hs = add("mid harmonic share");
            harmonic(mid_mag, hd, hs);
        }
        {
            std::vector<float> centre_mag(mid_mag.size());
            // Here the side is taken off the magnitudes, not the powers, because the median
            // filters work on magnitudes. Mid 4 and side 3 leave 1 here, while the power rule
            // above leaves nothing.
            for (std::size_t i = 0; i < centre_mag.size(); ++i)
                centre_mag[i] = std::max(0.0f, mid_mag[i] - side_mag[i]);
            auto &hd = add("centre-only harmonic dB");
            auto &hs = add("centre-only harmonic share");
            harmonic(centre_mag, hd, hs);
        }
        {
            const Spectrogram spectrogram = Spectrogram::from_samples(mono, stereo.rate);
            const SongVoice voice = SongVoice::analyse(spectrogram);
            auto &v = add("draft voicing (mono)");
            // The voicing may have another frame count than this program's, so the copy stops at
            // the shorter one; frames beyond it keep the zero they were created with.
            for (qint64 f = 0; f < frames && f < static_cast<qint64>(voice.voicing().size()); ++f)
                v[static_cast<std::size_t>(f)] = voice.voicing()[static_cast<std::size_t>(f)];
            CentreVoice centre;
            const double centre_cpu = cpu_of([&] { centre = CentreVoice::from_channels(left, right, stereo.rate); });
            // Builds the same spectrogram a second time just to measure it, as a yardstick for the
            // cost of the middle.
            const double spectrogram_cpu = cpu_of([&] { (void)Spectrogram::from_samples(mono, stereo.rate); });
            std::printf("  processor time: the middle %.3f s, the mono spectrogram %.3f s\n", centre_cpu, spectrogram_cpu);
            auto &c = add("centre level (program)");
            for (qint64 f = 0; f < frames && f < centre.frame_count(); ++f)
                c[static_cast<std::size_t>(f)] = centre.level(f);
            // Works on a copy, so the two voicings come from the same spectrogram and differ only
            // by the middle handed to this one.
            Spectrogram with_middle = spectrogram;
            with_middle.set_centre_voice(centre);
            const SongVoice heard = SongVoice::analyse(with_middle);
            auto &d = add("draft voicing (with middle)");
            for (qint64 f = 0; f < frames && f < static_cast<qint64>(heard.voicing().size()); ++f)
                d[static_cast<std::size_t>(f)] = heard.voicing()[static_cast<std::size_t>(f)];
        }

        // Labels: 1 inside a word, 0 outside every line, -1 elsewhere.
        std::vector<int> label(static_cast<std::size_t>(frames), -1);
        const std::vector<qint64> starts = column_ms(folder + u"/lines/"_s + name + u".csv"_s, 0);
        const std::vector<qint64> ends = column_ms(folder + u"/lines/"_s + name + u".csv"_s, 1);
        std::vector<bool> in_line(static_cast<std::size_t>(frames), false);
        for (std::size_t l = 0; l < std::min(starts.size(), ends.size()); ++l) {
            // Both ends count, so a line from 1234 to 1300 ms covers frames 123 to 130. Times past
            // the end of the song are cut off at the last frame.
            for (qint64 f = starts[l] / 10; f <= ends[l] / 10 && f < frames; ++f)
                in_line[static_cast<std::size_t>(f)] = true;
        }
        for (qint64 f = 0; f < frames; ++f) {
            if (!in_line[static_cast<std::size_t>(f)])
                label[static_cast<std::size_t>(f)] = 0;
        }
        for (const auto &[from, to] : sung_words(folder, name)) {
            for (qint64 f = from / 10; f <= to / 10 && f < frames; ++f)
                label[static_cast<std::size_t>(f)] = 1;
        }
        std::vector<double> song_aucs;
        std::printf("%s\n", qPrintable(name));
        for (const Feature &feature : features) {
            const std::vector<float> s = smoothed(feature.per_frame);
            std::vector<float> in_values, out_values;
            for (qint64 f = 0; f < frames; ++f) {
                const int l = label[static_cast<std::size_t>(f)];
                if (l == 1)
                    in_values.push_back(s[static_cast<std::size_t>(f)]);
                else if (l == 0)
                    out_values.push_back(s[static_cast<std::size_t>(f)]);
            }
            const double a = auc(in_values, out_values);
            song_aucs.push_back(a);
            std::printf("  %-28s AUC %.3f\n", feature.name.c_str(), a);
        }
        // The features are added in the same order for every song, so the first song's names serve
        // for all and index k means the same feature in each row of aucs.
        if (names.empty()) {
            for (const Feature &feature : features)
                names.push_back(feature.name);
        }
        aucs.push_back(song_aucs);
    }
    std::printf("mean over %zu songs\n", aucs.size());
    // If no song could be used, names is empty and this loop doesn't run, so there is no division
    // by zero songs.
    for (std::size_t k = 0; k < names.size(); ++k) {
        double sum = 0;
        for (const auto &song : aucs)
            sum += song[k];
        std::printf("  %-28s AUC %.3f\n", names[k].c_str(), sum / static_cast<double>(aucs.size()));
    }
    return 0;
}

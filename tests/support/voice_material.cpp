/*
 * Builds test songs in memory as mono float samples, together with the millisecond times at which
 * the voice enters and ends and the drums hit. A song with a voice is made in two passes: the
 * builder first plans where each note or word goes, which gives the length, then has the pad and
 * drums rendered and adds the voice on top. One seeded generator runs through planning, drums and
 * sung notes, so adding, dropping or reordering a draw changes what comes after it. Spoken words
 * go through espeak-ng, ffmpeg and files in a work directory, and a failure there ends the
 * process.
 */
#include "tests/support/voice_material.h"

#include "tests/support/test_support.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <random>

namespace tavrinel::test {

namespace {

constexpr double TWO_PI = 2.0 * std::numbers::pi;
constexpr double HIT_STEP_S = 0.25; // a hi-hat every quarter second, a kick every other one
// 2.5 s is itself a hit time (10 * 0.25), so the first entry lands at 2.60 to 2.65 s, when the
// pad's 2 s fade is over.
constexpr double FIRST_ENTRY_S = 2.5; // after the pad has faded in

// Aborts instead of throwing, and callers count on it not returning: read_mono uses its file
// handle right after the check without another branch.
[[noreturn]] void fail(const QString &message)
{
    std::fprintf(stderr, "%s\n", qPrintable(message));
    std::abort();
}

void add_kick(std::vector<float> &out, int rate, qint64 at, std::mt19937 &random)
{
    // A sine falling from 150 to 50 Hz, decaying over a few hundred ms, with
    // a short noise click on top.
    std::uniform_real_distribution<double> noise(-1.0, 1.0);
    // The phase is summed step by step because the frequency changes: sin(2 pi f t) with a moving
    // f would sweep at the wrong rate. The pitch is 150 Hz at the start and about 87 Hz after 30
    // ms.
    double phase = 0.0;
    const auto length = static_cast<qint64>(0.4 * rate);
    for (qint64 i = 0; i < length && at + i < static_cast<qint64>(out.size()); ++i) {
        const double t = static_cast<double>(i) / rate;
        const double frequency = 50.0 + 100.0 * std::exp(-t / 0.03);
        phase += TWO_PI * frequency / rate;
        double v = 0.7 * std::exp(-t / 0.12) * std::sin(phase);
        // Noise is drawn only in the first 4 ms, so the number of draws depends on the rate: 192
        // values at 48000 Hz.
        if (t < 0.004)
            v += 0.3 * noise(random) * (1.0 - t / 0.004);
        out[static_cast<std::size_t>(at + i)] += static_cast<float>(v);
    }
}

void add_hat(std::vector<float> &out, int rate, qint64 at, std::mt19937 &random)
{
    // White noise, twice differenced (bright), decaying in about 20 ms.
    std::uniform_real_distribution<double> noise(-1.0, 1.0);
    double previous = 0.0;
    double previous_difference = 0.0;
    const auto length = static_cast<qint64>(0.12 * rate);
    for (qint64 i = 0; i < length && at + i < static_cast<qint64>(out.size()); ++i) {
        const double t = static_cast<double>(i) / rate;
        const double n = noise(random);
        // The two differences together give n[i] - 2 n[i-1] + n[i-2], which cancels slow movement
        // and lifts the high end. The result can reach 4 times the noise's range, hence the small
        // 0.12 gain below. The stored values may be updated only after both differences are taken.
        const double difference = n - previous;
        const double bright = difference - previous_difference;
        previous = n;
        previous_difference = difference;
        out[static_cast<std::size_t>(at + i)] += static_cast<float>(0.12 * std::exp(-t / 0.02) * bright);
    }
}

// An A minor chord of soft saw-like tones, fading in over 2 s and then steady.
void add_pad(std::vector<float> &out, int rate)
{
    const double roots[] = {220.0, 261.63, 329.63, 440.0};
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        double v = 0.0;
        for (const double f : roots) {
            for (int k = 1; k <= 5; ++k)
                v += std::sin(TWO_PI * f * k * t) / (k * k);
        }
        // The weights 1/k^2 of five partials add up to about 1.46, so four roots stay below 5.9
        // and the pad below about 0.15, well under the kick.
        out[i] += static_cast<float>(0.025 * std::min(1.0, t / 2.0) * v);
    }
}

VoiceMaterial backing(int rate, qint64 length, std::mt19937 &random)
{
    // Fills in the rate, samples and drum hits, and leaves the voice's entries and ends empty for
    // the caller. The drums draw from random, so callers plan their notes before this call and
    // sing them after it.
    VoiceMaterial material;
    material.rate = rate;
    material.samples.assign(static_cast<std::size_t>(length), 0.0f);
    add_pad(material.samples, rate);
    for (int k = 0; k * HIT_STEP_S * rate < static_cast<double>(length); ++k) {
        // Each position is worked out from k rather than added up, so rounding does not pile up:
        // at 22050 Hz hit 1 goes to sample 5513 (from 5512.5) and hit 2 to exactly 11025.
        const auto at = static_cast<qint64>(std::llround(k * HIT_STEP_S * rate));
        if (k % 2 == 0)
            add_kick(material.samples, rate, at, random);
        add_hat(material.samples, rate, at, random);
        // A kick and the hi-hat on the same beat count as one hit, so the times are distinct and
        // 250 ms apart.
        material.drum_hits_ms.push_back(std::llround(k * HIT_STEP_S * 1000.0));
    }
    return material;
}

// The next entry time at least from_s in: 100-150 ms after a drum hit, so
// 100-150 ms before the next one too.
double next_entry(double from_s, std::mt19937 &random)
{
    // From 2.6 s, the hit is ceil(10.4) * 0.25 = 2.75 s and the entry falls at 2.85 to 2.90 s,
    // with the next hit at 3.0 s. A from_s that is itself a hit time is kept as the hit.
    std::uniform_real_distribution<double> offset(0.100, 0.150);
    const double hit = std::ceil(from_s / HIT_STEP_S) * HIT_STEP_S;
    return hit + offset(random);
}

// f0 0: a pitch of 180-420 Hz at random; attack 0: one of 10-20 ms at
// random. Returns the pitch sung.
double add_sung_note(std::vector<float> &out, int rate, double start_s, double length_s, std::mt19937 &random,
                     double pitch_hz = 0.0, double attack_override_s = 0.0)
{
    std::uniform_real_distribution<double> pitch(180.0, 420.0);
    std::uniform_real_distribution<double> attack_s(0.010, 0.020);
    std::uniform_real_distribution<double> vibrato_phase(0.0, TWO_PI);
    // Pitch and attack are drawn even when the caller overrides them. The generator thus moves on
    // equally in both cases, and songs of one seed that differ only in attack keep the same times,
    // pitches and vibrato.
    const double drawn = pitch(random);
    const double f0 = pitch_hz > 0.0 ? pitch_hz : drawn;
    const double drawn_attack = attack_s(random);
    const double attack = attack_override_s > 0.0 ? attack_override_s : drawn_attack;
    const double phase0 = vibrato_phase(random);
    constexpr double release = 0.06;
    constexpr double vibrato_hz = 5.5;
    constexpr double vibrato_cents = 40.0;
    const auto first = static_cast<qint64>(std::llround(start_s * rate));
    const auto count = static_cast<qint64>(std::llround(length_s * rate));
    double phase = 0.0;
    for (qint64 i = 0; i < count && first + i < static_cast<qint64>(out.size()); ++i) {
        const double t = static_cast<double>(i) / rate;
        // 40 cents either way is a factor of about 1.023, so a 300 Hz note swings between about
        // 293 and 307 Hz. As in the kick, the moving frequency is summed into a phase.
        const double f = f0 * std::exp2(vibrato_cents / 1200.0 * std::sin(TWO_PI * vibrato_hz * t + phase0));
        phase += TWO_PI * f / rate;
        double envelope = 1.0;
        // The attack is half a cosine wave from 0 to 1, passing 0.5 at its middle, and the release
        // is a straight line to 0. They join without a jump only if length_s is at least attack
        // plus release, which is 80 ms for the longest random attack.
        if (t < attack)
            envelope = 0.5 - 0.5 * std::cos(std::numbers::pi * t / attack);
        else if (t > length_s - release)
            envelope = std::max(0.0, (length_s - t) / release);
        double v = 0.0;
        // A few partials, falling off, the second and third a little raised
        // as a vowel's first formant does.
        const double weights[] = {1.0, 0.8, 0.6, 0.3, 0.2, 0.12, 0.08, 0.05};
        // Partials stop below 0.45 of the rate so that none folds back over half the rate. At 8000
        // Hz the limit is 3600 Hz, and a 560 Hz note keeps six (3360 Hz). The bound of 8 is also
        // the size of weights.
        for (int k = 1; k <= 8 && k * f < rate * 0.45; ++k)
            v += weights[k - 1] * std::sin(k * phase);
        out[static_cast<std::size_t>(first + i)] += static_cast<float>(0.12 * envelope * v);
    }
    return f0;
}

std::vector<float> read_mono(const QString &path)
{
    SF_INFO info{};
    SNDFILE *file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (!file)
        fail(QStringLiteral("cannot read %1: %2").arg(path, QString::fromLocal8Bit(sf_strerror(nullptr))));
    // libsndfile counts in frames here, one sample per channel each, so the buffer needs frames
    // times channels. Only the first channel is kept below: samples 0, 2, 4 and so on of a stereo
    // file.
    std::vector<float> interleaved(static_cast<std::size_t>(info.frames * info.channels));
    sf_readf_float(file, interleaved.data(), info.frames);
    sf_close(file);
    std::vector<float> mono(static_cast<std::size_t>(info.frames));
    for (sf_count_t i = 0; i < info.frames; ++i)
        mono[static_cast<std::size_t>(i)] = interleaved[static_cast<std::size_t>(i * info.channels)];
    return mono;
}

// One word spoken by espeak-ng, at rate, from its first sound on (the first
// sample above 5 % of its peak; 10 ms before it are kept, faint).
std::vector<float> spoken_word(const QString &word, int rate, const QString &work_dir, qsizetype &onset,
                               const QString &voice = QStringLiteral("en"))
{
    // The word and the voice become part of the file names, so they must be usable there. A word
    // spoken again in the same voice goes to the same paths.
    const QString spoken = QDir(work_dir).filePath(QStringLiteral("spoken-%1-%2.wav").arg(voice, word));
    const QString resampled = QDir(work_dir).filePath(QStringLiteral("spoken-%1-%2-%3.wav").arg(voice, word).arg(rate));
    QProcess espeak;
    espeak.start(QStringLiteral("espeak-ng"), {QStringLiteral("-v"), voice, QStringLiteral("-s"),
                                              QStringLiteral("140"), QStringLiteral("-w"), spoken, word});
    // Covers a program that does not start, one still running after 60 s, a crash and a non-zero
    // exit code.
    if (!espeak.waitForFinished(60000) || espeak.exitStatus() != QProcess::NormalExit || espeak.exitCode() != 0)
        fail(QStringLiteral("espeak-ng did not speak \"%1\" (is it installed? scripts/install-deps.sh): %2")
                 .arg(word, espeak.errorString()));
    // Brought to the song's own rate and one channel, so that the clip can later be added to the
    // song sample by sample.
    run_ffmpeg({QStringLiteral("-i"), spoken, QStringLiteral("-ar"), QString::number(rate), QStringLiteral("-ac"),
                QStringLiteral("1"), QStringLiteral("-c:a"), QStringLiteral("pcm_f32le"), resampled});
    std::vector<float> clip = read_mono(resampled);
    float peak = 0.0f;
    for (const float v : clip)
        peak = std::max(peak, std::abs(v));
    // Silence must stop here: with a peak of 0 the threshold below would match the very first
    // sample, and the level at the end would divide by zero. Past this point the search finds a
    // sample, since the peak itself passes it.
    if (peak <= 0.0f)
        fail(QStringLiteral("espeak-ng spoke \"%1\" as silence").arg(word));
    const auto first = std::find_if(clip.begin(), clip.end(), [peak](float v) { return std::abs(v) >= 0.05f * peak; });
    const qsizetype sound = first - clip.begin();
    // At 48000 Hz a sound at sample 2000 gives from 1520 and onset 480. A sound at sample 300 has
    // less than 10 ms before it, so from is 0 and onset 300.
    const qsizetype from = std::max<qsizetype>(0, sound - rate / 100);
    onset = sound - from;
    std::vector<float> out(clip.begin() + from, clip.end());
    // Trailing silence is left out too, and the level set to a singer's.
    while (!out.empty() && std::abs(out.back()) < 0.01f * peak)
        out.pop_back();
    // Done after the trimming, whose 1 % threshold refers to the peak before scaling.
    for (float &v : out)
        v *= 0.45f / peak;
    return out;
}

} // namespace

VoiceMaterial backing_track(int rate, double seconds)
{
    // A fixed seed, so repeated calls with the same arguments give the same samples. The standard
    // leaves the distributions' algorithms open, so another standard library may give others.
    std::mt19937 random(7);
    return backing(rate, static_cast<qint64>(std::llround(seconds * rate)), random);
}

VoiceMaterial sung_song(int rate, int entries, unsigned seed)
{
    // An attack of 0 makes add_sung_note use the 10-20 ms it draws.
    return swelling_sung_song(rate, entries, seed, 0.0);
}

VoiceMaterial swelling_sung_song(int rate, int entries, unsigned seed, double attack_s)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> note_s(0.5, 1.2);
    std::uniform_real_distribution<double> gap_s(0.25, 0.6);
    std::vector<std::pair<double, double>> notes;
    double at = FIRST_ENTRY_S;
    for (int i = 0; i < entries; ++i) {
        // With a start of 2.62 s, a length of 0.8 s and a gap of 0.3 s, at becomes 3.72 s, the
        // next hit is 3.75 s and the next note enters at 3.85 to 3.90 s.
        const double start = next_entry(at, random);
        const double length = note_s(random);
        notes.emplace_back(start, length);
        at = start + length + gap_s(random);
    }
    // at already lies a gap past the last note, so at least 1.25 s of backing follows it. With no
    // entries this is 3.5 s of backing alone.
    VoiceMaterial material = backing(rate, static_cast<qint64>(std::ceil((at + 1.0) * rate)), random);
    for (const auto &[start, length] : notes) {
        add_sung_note(material.samples, rate, start, length, random, 0.0, attack_s);
        material.entries_ms.push_back(std::llround(start * 1000.0));
        material.ends_ms.push_back(std::llround((start + length) * 1000.0));
    }
    return material;
}

VoiceMaterial quick_sung_song(int rate, int pairs, unsigned seed, double second_after_s)
{
    return quick_sung_song(rate, pairs, seed, second_after_s, 5.0);
}

VoiceMaterial quick_sung_song(int rate, int pairs, unsigned seed, double second_after_s, double step_semitones)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> note_s(0.5, 1.0);
    std::uniform_real_distribution<double> gap_s(0.25, 0.6);
    struct Pair {
        double start_s = 0.0;
        double length_s = 0.0;
    };
    std::vector<Pair> pairs_at;
    double at = FIRST_ENTRY_S;
    for (int i = 0; i < pairs; ++i) {
        const double start = next_entry(at, random);
        const double length = note_s(random);
        pairs_at.push_back({start, length});
        // length is the second note's alone; the first one's follows from second_after_s. The
        // second entry keeps the first's distance to the drum hits only when second_after_s is a
        // multiple of 0.25 s.
        at = start + second_after_s + length + gap_s(random);
    }
    VoiceMaterial material = backing(rate, static_cast<qint64>(std::ceil((at + 1.0) * rate)), random);
    // The first note ends (its release included) just before the second.
    const double first_length = second_after_s - 0.01;
    for (std::size_t i = 0; i < pairs_at.size(); ++i) {
        const Pair &pair = pairs_at[i];
        const double first_pitch = add_sung_note(material.samples, rate, pair.start_s, first_length, random);
        // A fourth up or down, so that the second note's partials fall in
        // other bands than the first's.
        const double step = std::exp2((i % 2 == 0 ? step_semitones : -step_semitones) / 12.0);
        // With 5 semitones a first note of 300 Hz is followed by about 400 Hz in even pairs and
        // about 225 Hz in odd ones.
        const double second_start = pair.start_s + second_after_s;
        add_sung_note(material.samples, rate, second_start, pair.length_s, random, first_pitch * step);
        material.entries_ms.push_back(std::llround(pair.start_s * 1000.0));
        material.ends_ms.push_back(std::llround((pair.start_s + first_length) * 1000.0));
        material.entries_ms.push_back(std::llround(second_start * 1000.0));
        material.ends_ms.push_back(std::llround((second_start + pair.length_s) * 1000.0));
    }
    return material;
}

VoiceMaterial spoken_song(int rate, const QStringList &words, unsigned seed, const QString &work_dir)
{
    struct Placed {
        double start_s = 0.0; // the first sound
        qsizetype onset = 0;  // its sample within the clip
        std::vector<float> clip;
    };
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> gap_s(0.3, 0.6);
    std::vector<Placed> placed;
    double at = FIRST_ENTRY_S;
    for (const QString &word : words) {
        Placed entry;
        entry.clip = spoken_word(word, rate, work_dir, entry.onset);
        entry.start_s = next_entry(at, random);
        // Only the part from the first sound on counts, as start_s marks that sound and not the
        // clip's first sample.
        at = entry.start_s + static_cast<double>(entry.clip.size() - static_cast<std::size_t>(entry.onset)) / rate +
             gap_s(random);
        placed.push_back(std::move(entry));
    }
    VoiceMaterial material = backing(rate, static_cast<qint64>(std::ceil((at + 1.0) * rate)), random);
    for (const Placed &entry : placed) {
        const auto sound = static_cast<qint64>(std::llround(entry.start_s * rate));
        // The clip begins onset samples early so that its first sound falls on the entry: at 48000
        // Hz an entry at 2.6 s is sample 124800, and an onset of 480 puts the clip at 124320.
        const qint64 first = sound - entry.onset;
        for (std::size_t i = 0; i < entry.clip.size(); ++i) {
            const qint64 at_sample = first + static_cast<qint64>(i);
            if (at_sample >= 0 && at_sample < static_cast<qint64>(material.samples.size()))
                material.samples[static_cast<std::size_t>(at_sample)] += entry.clip[i];
        }
        // Taken from the rounded sample position, so the time reported is where the sound really
        // lies.
        material.entries_ms.push_back(std::llround(static_cast<double>(sound) * 1000.0 / rate));
        material.ends_ms.push_back(std::llround(static_cast<double>(first + static_cast<qint64>(entry.clip.size())) * 1000.0 / rate));
    }
    return material;
}

SpokenLines spoken_lines(int rate, const std::vector<QStringList> &lines, const QString &voice, unsigned seed,
                         const QString &work_dir)
{
    struct Placed {
        double start_s = 0.0;
        qsizetype onset = 0;
        std::vector<float> clip;
    };
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> word_gap_s(0.05, 0.15);
    std::uniform_real_distribution<double> line_gap_s(0.6, 1.5);
    std::uniform_real_distribution<double> long_rest_s(5.0, 9.0);
    std::bernoulli_distribution takes_long_rest(0.15);
    SpokenLines out;
    std::vector<Placed> placed;
    double at = FIRST_ENTRY_S;
    for (const QStringList &line : lines) {
        // Noted before the line's words are added, so it is the index of the first one, also in
        // entries_ms, which is filled in the same order. Lines of 3 and 2 words give 0 and 3; an
        // empty line shares the index of the line after it.
        out.first_word.push_back(placed.size());
        for (qsizetype w = 0; w < line.size(); ++w) {
            Placed entry;
            entry.clip = spoken_word(line[w], rate, work_dir, entry.onset, voice);
            // Only a line's first word is placed away from the drum hits. The others follow 50 to
            // 150 ms after the word before, wherever that falls.
            entry.start_s = w == 0 ? next_entry(at, random) : at;
            at = entry.start_s + static_cast<double>(entry.clip.size() - static_cast<std::size_t>(entry.onset)) / rate +
                 word_gap_s(random);
            placed.push_back(std::move(entry));
        }
        // This comes on top of the word gap already in at, and next_entry adds another 0.1 to 0.4
        // s. A short rest is thus heard as about 0.75 to 2.05 s.
        at += takes_long_rest(random) ? long_rest_s(random) : line_gap_s(random);
    }
    out.material = backing(rate, static_cast<qint64>(std::ceil((at + 1.0) * rate)), random);
    for (const Placed &entry : placed) {
        const auto sound = static_cast<qint64>(std::llround(entry.start_s * rate));
        const qint64 first = sound - entry.onset;
        for (std::size_t i = 0; i < entry.clip.size(); ++i) {
            const qint64 at_sample = first + static_cast<qint64>(i);
            if (at_sample >= 0 && at_sample < static_cast<qint64>(out.material.samples.size()))
                out.material.samples[static_cast<std::size_t>(at_sample)] += entry.clip[i];
        }
        out.material.entries_ms.push_back(std::llround(static_cast<double>(sound) * 1000.0 / rate));
        out.material.ends_ms.push_back(
            std::llround(static_cast<double>(first + static_cast<qint64>(entry.clip.size())) * 1000.0 / rate));
    }
    return out;
}

void write_wav(const VoiceMaterial &material, const QString &path)
{
    SF_INFO info{};
    info.samplerate = material.rate;
    info.channels = 1;
    // Float samples also hold sums beyond 1.0, which the drums, pad and voice may reach together.
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE *file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    if (!file)
        fail(QStringLiteral("cannot write %1: %2").arg(path, QString::fromLocal8Bit(sf_strerror(nullptr))));
    const auto frames = static_cast<sf_count_t>(material.samples.size());
    if (sf_writef_float(file, material.samples.data(), frames) != frames)
        fail(QStringLiteral("short write to %1").arg(path));
    sf_close(file);
}

} // namespace tavrinel::test

#pragma once

// Songs made for the voice tests: a voice entering at known times over a
// kick every 0.5 s, hi-hats every 0.25 s and a steady pad, each entry 100 to
// 150 ms away from the nearest drum hit. The voice is either sung-like (a
// few partials with vibrato and a 10-20 ms attack) or words spoken by
// espeak-ng.

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <vector>

namespace tavrinel::test {

struct VoiceMaterial {
    int rate = 0;
    std::vector<float> samples; // mono
    std::vector<qint64> entries_ms;  // where the voice begins
    std::vector<qint64> ends_ms;     // where each entry's note or word ends
    std::vector<qint64> drum_hits_ms; // kicks and hi-hats
};

// Drums and pad alone, seconds long.
[[nodiscard]] VoiceMaterial backing_track(int rate, double seconds);

// A sung-like voice entering entries times over the backing.
[[nodiscard]] VoiceMaterial sung_song(int rate, int entries, unsigned seed);

// The same with each note swelling in over attack_s (0: 10-20 ms at
// random), as a word sung softly in does.
[[nodiscard]] VoiceMaterial swelling_sung_song(int rate, int entries, unsigned seed, double attack_s);

// Pairs of sung-like notes over the backing, the second a fourth away from
// the first and entering second_after_s after it, as quick words in a line.
[[nodiscard]] VoiceMaterial quick_sung_song(int rate, int pairs, unsigned seed, double second_after_s);
// The same with the second note step_semitones away (0: the same pitch
// again, as a word sung on the note of the one before).
[[nodiscard]] VoiceMaterial quick_sung_song(int rate, int pairs, unsigned seed, double second_after_s,
                                            double step_semitones);

// Words spoken by espeak-ng (resampled by ffmpeg) entering over the
// backing; work_dir holds the spoken clips. Fails the program with a
// message when espeak-ng or ffmpeg does not run.
[[nodiscard]] VoiceMaterial spoken_song(int rate, const QStringList &words, unsigned seed, const QString &work_dir);

// Lines of words spoken by espeak-ng in voice ("en", "ja", ...) over the
// backing: the words of a line close after one another, the lines apart by
// a short rest, now and then a long one (an instrumental stretch).
struct SpokenLines {
    VoiceMaterial material;             // entries_ms: every word's start
    std::vector<std::size_t> first_word; // per line, its first word's entry
};
[[nodiscard]] SpokenLines spoken_lines(int rate, const std::vector<QStringList> &lines, const QString &voice,
                                       unsigned seed, const QString &work_dir);

// A mono float WAV of the material; fails the program when it cannot write.
void write_wav(const VoiceMaterial &material, const QString &path);

} // namespace tavrinel::test

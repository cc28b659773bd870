#pragma once

// Decoding audio files into 32-bit float samples: in-process first (libmpg123
// for MPEG audio, libsndfile for the rest), an ffmpeg child process when that
// fails. Also the path rules applied to files the user picks.

#include <QString>

#include <optional>
#include <stdexcept>
#include <stop_token>
#include <vector>

namespace tavrinel {

// A decoding or drawing failure; message() is meant for the user.
class WaveformError : public std::runtime_error
{
public:
    explicit WaveformError(const QString &message);
    [[nodiscard]] QString message() const { return m_message; }

private:
    QString m_message;
};

// Thrown when a stop was requested; carries no message for the user.
class RenderCancelled : public std::exception
{
public:
    [[nodiscard]] const char *what() const noexcept override { return "render cancelled"; }
};

struct DecodedAudio {
    // One sequence for mono, otherwise one per channel, first channel first.
    std::vector<std::vector<float>> channels;
    int rate = 0;
};

// sr: resample to this rate; mono: mix all
// channels by their average. Throws WaveformError, or RenderCancelled once
// stop is requested.
[[nodiscard]] DecodedAudio load_audio_any(const QString &audio_path, std::optional<int> sr = std::nullopt,
                                          bool mono = true, std::stop_token stop = {});

// libmpg123 alone; nothing when it cannot read the file. parts 2 decodes the
// two halves at once on two threads and gives nothing when they do not join
// up exactly; the in-process stage does that for long songs on its own.
[[nodiscard]] std::optional<DecodedAudio> decode_mpeg(const QString &path, bool mono, int parts,
                                                      std::stop_token stop = {});

// The in-process stage alone; nothing when it cannot read the file.
[[nodiscard]] std::optional<DecodedAudio> decode_in_process(const QString &path, bool mono, std::stop_token stop = {});

// The ffmpeg stage alone, with the given executable.
[[nodiscard]] DecodedAudio decode_with_ffmpeg(const QString &exe, const QString &path, std::optional<int> sr,
                                              bool mono, std::stop_token stop = {});

// Finds an existing entry whose name differs from the given one only in
// Unicode normalisation form, folder by folder.
[[nodiscard]] QString _resolve_path_fuzzy(const QString &path);

// On Windows: long drive paths get the \\?\ prefix. Elsewhere: the resolved path.
[[nodiscard]] QString _normalize_win_path(const QString &p);

enum class PathPlatform { Windows, Other };
// The same rules for an explicit platform, so the Windows branch runs everywhere.
[[nodiscard]] QString normalize_win_path_for(const QString &p, PathPlatform platform);

// ffmpeg on the search path, else an ffmpeg beside the application's executable.
[[nodiscard]] std::optional<QString> _get_ffmpeg_cmd();

} // namespace tavrinel

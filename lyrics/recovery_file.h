#pragma once

// The recovery file: what the autosave writes while the lyrics are unsaved,
// so that a crash or a killed process loses at most the last two seconds of
// work. A small JSON object with a format name and version, read strictly:
// anything that is not exactly what the writer writes is refused whole.

#include "lyrics/lyrics_file.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace tavrinel {

// A line whose stamp the program drafted and the person has not confirmed.
struct RecoveryDraftedLine {
    int row = 0;
    qint64 ms = 0;
    double confidence = 0.0;
    bool operator==(const RecoveryDraftedLine &) const = default;
};

struct RecoverySnapshot {
    QStringList lines;
    LyricsMetadata metadata;
    std::optional<QString> audio_path;
    QDateTime saved_at; // when the snapshot was taken, in UTC
    // Written only when there are any; a file without them has none.
    std::vector<RecoveryDraftedLine> drafted = {};
    // Written only when the lyrics have any; a file without them reads as plain.
    LyricsVoices voices = {};
    bool operator==(const RecoverySnapshot &) const = default;
};

inline constexpr int RECOVERY_FORMAT_VERSION = 1;
// Far above any lyrics a person writes (100,000 lines take about 6 MB), so a
// larger file is not one of ours and is refused before it is read.
inline constexpr qint64 RECOVERY_FILE_MAX_BYTES = qint64(256) * 1024 * 1024;

[[nodiscard]] QByteArray encode_recovery(const RecoverySnapshot &snapshot);
// Throws UserFacingError for anything but a well-formed file of this version.
[[nodiscard]] RecoverySnapshot decode_recovery(const QByteArray &bytes);

// Through QSaveFile: the file holds the previous snapshot or this one, whole.
void write_recovery_file(const QString &path, const RecoverySnapshot &snapshot);
[[nodiscard]] RecoverySnapshot read_recovery_file(const QString &path);

} // namespace tavrinel

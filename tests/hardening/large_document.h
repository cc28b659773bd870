#pragma once

// The large lyrics documents that the save child writes and the kill test
// expects, built the same way in both processes.

#include "lyrics/lyrics_file.h"
#include "lyrics/time_tags.h"

#include <QByteArray>
#include <QStringList>

namespace tavrinel::test {

// LRC bytes of some megabytes; each variant has its own length and content,
// so a file holding a mix of two, or a cut one, equals neither.
inline QByteArray large_lrc(int variant, int lines = 120000)
{
    const QString text = QStringLiteral("歌詞の行 %1 / 変種 %2 — 夜明けの歌をいつまでも");
    QStringList body;
    body.reserve(lines + variant);
    for (int i = 0; i < lines + variant * 997; ++i)
        body.append(ms_to_tag(qint64(i) * 1234 + variant) + text.arg(i).arg(variant));
    const LyricsMetadata metadata{QStringLiteral("題名 %1").arg(variant), QStringLiteral("歌手"), QString(),
                                  QString(), QString()};
    return build_lrc_bytes(metadata, body, QStringLiteral("lf"));
}

} // namespace tavrinel::test

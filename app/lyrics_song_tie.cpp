#include "app/lyrics_song_tie.h"

#include <QFileInfo>

namespace tavrinel {

bool same_song_file(const QString &a, const QString &b)
{
    const QFileInfo first(a);
    const QFileInfo second(b);
    // A file that is gone has no canonical path; its absolute one still tells.
    if (first.exists() && second.exists())
        return first.canonicalFilePath() == second.canonicalFilePath();
    return first.absoluteFilePath() == second.absoluteFilePath();
}

LyricsSongTie::Arrival LyricsSongTie::arrival(const QString &song, bool list_empty) const
{
    if (list_empty)
        return Arrival::load_beside;
    if (!m_song || same_song_file(*m_song, song))
        return Arrival::keep;
    return Arrival::replace;
}

} // namespace tavrinel

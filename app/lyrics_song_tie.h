#pragma once

// Which song the lyrics in the list belong to: the song that was open when
// they were opened, pasted or saved, or the song whose own lyrics they are.
// Lyrics pasted, typed or opened before any song belong to none and stay as
// songs open, until they are saved with one. When another song opens, the tie
// says what becomes of the lyrics, so that a save never writes one song's
// lyrics under another song's name.

#include <QString>

#include <optional>

namespace tavrinel {

class LyricsSongTie
{
public:
    enum class Arrival {
        keep,         // the song's own lyrics, or lyrics of no song yet: they stay
        load_beside,  // the list is empty: the song's own lyrics load, as on a fresh start
        replace,      // another song's lyrics: the song's own take their place, or the person is asked
    };

    // What becomes of the lyrics in the list when song opens.
    [[nodiscard]] Arrival arrival(const QString &song, bool list_empty) const;

    void tie(const QString &song) { m_song = song; }
    void untie() { m_song.reset(); }
    // Ties the lyrics to song, or unties them without one.
    void tie(const std::optional<QString> &song) { m_song = song; }
    [[nodiscard]] const std::optional<QString> &song() const { return m_song; }

private:
    std::optional<QString> m_song;
};

// Whether the two paths name one file (a link, a "..", a relative path).
[[nodiscard]] bool same_song_file(const QString &a, const QString &b);

} // namespace tavrinel

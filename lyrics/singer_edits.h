#pragma once

// The song's singers as a person edits them in the singers dialog: names
// typed, kinds chosen, singers added and removed, none of it reaching the
// document until the whole edit is applied as one step. A singer keeps its
// id through every edit, so the lines it sings stay its own when it is
// renamed; the lines of a removed singer are left without one, and the
// edit knows beforehand how many they are, to say so.

#include "lyrics/line_voices.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace tavrinel {

// Why the edited singers may not be applied.
struct SingerRefusal {
    enum class Problem {
        empty_name,     // a singer added, or one that had a name, left without one
        duplicate_name, // two singers of the same name
    };
    Problem problem = Problem::empty_name;
    QString id;       // the singer whose name is refused
    QString name;     // the name, as typed
    QString other_id; // for a duplicate: the singer above it with that name
    friend bool operator==(const SingerRefusal &, const SingerRefusal &) = default;
};

class SingerEdits
{
public:
    // The singers the voices declare, each line's singer counted.
    explicit SingerEdits(const LyricsVoices &voices);

    // The singers as edited so far, in their order; an added one last.
    [[nodiscard]] const QList<Singer> &singers() const { return m_singers; }
    // How many lines sing with the singer in the document as it is.
    [[nodiscard]] qsizetype line_count(QStringView id) const;

    // Each takes the singer by its id; an id not among the singers changes nothing.
    void rename(QStringView id, const QString &name);
    void set_kind(QStringView id, SingerKind kind);
    // A new person without a name under the lowest "v<n>" id no singer and no
    // line has had; its id.
    QString add();
    void remove(QStringView id);

    // The singers of the document that are removed, in their order.
    [[nodiscard]] QList<Singer> removed() const;
    // How many lines lose their singer when the edit is applied.
    [[nodiscard]] qsizetype lines_losing_singer() const;

    // The first name that may not be applied; nothing when all may. A name is
    // taken without the white space at its ends, and two names alike but for
    // case are the same name. A singer that came without a name may stay
    // without one (the formats then show its id).
    [[nodiscard]] std::optional<SingerRefusal> refusal() const;
    // The singers to apply: the names without white space at their ends.
    [[nodiscard]] QList<Singer> result() const;

private:
    [[nodiscard]] Singer *find(QStringView id);

    QList<Singer> m_before;
    QList<Singer> m_singers;
    QHash<QString, qsizetype> m_line_counts;
    QStringList m_taken_ids; // the ids of the singers before, of the lines and of those added
};

// The voices with singers as the song's singers: a line whose singer is not
// among them is left without one; everything else stays.
[[nodiscard]] LyricsVoices with_singers(const LyricsVoices &voices, const QList<Singer> &singers);

} // namespace tavrinel

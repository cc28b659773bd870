/*
 * Keeps an editable copy of the singers beside the list as it was, and works out what changed by
 * comparing the two on demand. Changes find their singer by id. A caller asks refusal() first,
 * since result() only trims the names and checks nothing, and then hands the result to
 * with_singers(), which fits the lines to it.
 */
#include "lyrics/singer_edits.h"

#include "lyrics/text_rules.h"

#include <algorithm>

namespace tavrinel {

using namespace Qt::StringLiterals;

namespace {

QString trimmed_name(const QString &name)
{
    return trim_trailing_white_space(trim_leading_white_space(name));
}

} // namespace

SingerEdits::SingerEdits(const LyricsVoices &voices)
    : m_before(voices.singers)
    , m_singers(voices.singers)
{
    for (const Singer &singer : voices.singers)
        m_taken_ids.append(singer.id);
    // A line may name a singer that is not declared. Its id is counted and marked as taken all the
    // same, so that add() does not give that line to a new singer.
    for (const LineVoice &line : voices.lines) {
        if (line.singer.isEmpty())
            continue;
        ++m_line_counts[line.singer];
        if (!m_taken_ids.contains(line.singer))
            m_taken_ids.append(line.singer);
    }
}

qsizetype SingerEdits::line_count(QStringView id) const
{
    return m_line_counts.value(id.toString());
}

Singer *SingerEdits::find(QStringView id)
{
    const auto found = std::find_if(m_singers.begin(), m_singers.end(), [id](const Singer &s) { return s.id == id; });
    return found == m_singers.end() ? nullptr : &*found;
}

void SingerEdits::rename(QStringView id, const QString &name)
{
    if (Singer *singer = find(id))
        singer->name = name;
}

void SingerEdits::set_kind(QStringView id, SingerKind kind)
{
    if (Singer *singer = find(id))
        singer->kind = kind;
}

QString SingerEdits::add()
{
    // An id a removed singer had would hand its lines to the new one.
    int n = 1;
    // With v1 and v3 taken the new id is v2. Removing that singer does not free the id, so the
    // next one is v4.
    while (m_taken_ids.contains(u"v"_s + QString::number(n)))
        ++n;
    const QString id = u"v"_s + QString::number(n);
    m_taken_ids.append(id);
    m_singers.append(Singer{id, {}, SingerKind::person});
    return id;
}

void SingerEdits::remove(QStringView id)
{
    m_singers.removeIf([id](const Singer &s) { return s.id == id; });
}

// Compares with the original list, so a singer added and removed within the same edit does not
// appear.
QList<Singer> SingerEdits::removed() const
{
    QList<Singer> gone;
    for (const Singer &singer : m_before) {
        if (std::none_of(m_singers.begin(), m_singers.end(), [&singer](const Singer &s) { return s.id == singer.id; }))
            gone.append(singer);
    }
    return gone;
}

qsizetype SingerEdits::lines_losing_singer() const
{
    qsizetype lines = 0;
    // Lines naming an undeclared singer count too, as with_singers() clears those as well.
    for (auto it = m_line_counts.cbegin(); it != m_line_counts.cend(); ++it) {
        if (std::none_of(m_singers.begin(), m_singers.end(), [&it](const Singer &s) { return s.id == it.key(); }))
            lines += it.value();
    }
    return lines;
}

std::optional<SingerRefusal> SingerEdits::refusal() const
{
    for (qsizetype i = 0; i < m_singers.size(); ++i) {
        const Singer &singer = m_singers.at(i);
        const QString name = trimmed_name(singer.name);
        if (name.isEmpty()) {
            // An empty name passes only for a singer that was already nameless before the edit.
            const auto before = std::find_if(m_before.begin(), m_before.end(), [&singer](const Singer &s) { return s.id == singer.id; });
            if (before == m_before.end() || !trimmed_name(before->name).isEmpty())
                return SingerRefusal{SingerRefusal::Problem::empty_name, singer.id, singer.name, {}};
            continue;
        }
        // Looks only at the singers above, so of two equal names the lower one is refused.
        // Nameless singers above cannot match, as the name is not empty here.
        for (qsizetype j = 0; j < i; ++j) {
            if (trimmed_name(m_singers.at(j).name).compare(name, Qt::CaseInsensitive) == 0)
                return SingerRefusal{SingerRefusal::Problem::duplicate_name, singer.id, name, m_singers.at(j).id};
        }
    }
    return std::nullopt;
}

QList<Singer> SingerEdits::result() const
{
    QList<Singer> singers = m_singers;
    for (Singer &singer : singers)
        singer.name = trimmed_name(singer.name);
    return singers;
}

LyricsVoices with_singers(const LyricsVoices &voices, const QList<Singer> &singers)
{
    LyricsVoices changed{singers, voices.lines};
    for (LineVoice &line : changed.lines) {
        if (!line.singer.isEmpty() && !changed.singer(line.singer))
            line.singer.clear();
    }
    return changed;
}

} // namespace tavrinel

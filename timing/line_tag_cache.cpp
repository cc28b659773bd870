#include "timing/line_tag_cache.h"

#include "lyrics/time_tags.h"

namespace tavrinel {

const LineTagCache::Entry &LineTagCache::entry(const QStringList &lines, qsizetype row)
{
    if (entries.size() != static_cast<size_t>(lines.size()))
        entries.resize(static_cast<size_t>(lines.size()));
    Entry &cached = entries[static_cast<size_t>(row)];
    const QString &line = lines.at(row);
    // A shared buffer means the very same text; otherwise compare, re-read
    // when it changed, and share the buffer so the next look-up is a pointer test.
    if (!line.isSharedWith(cached.text)) {
        if (line != cached.text)
            cached.time = first_tag_to_ms(line);
        cached.text = line;
    }
    return cached;
}

std::optional<qint64> LineTagCache::time_of(const QStringList &lines, qsizetype row)
{
    return entry(lines, row).time;
}

std::optional<int> LineTagCache::follow_target(const QStringList &lines, qint64 position_ms)
{
    std::optional<int> target;
    for (qsizetype row = 0; row < lines.size(); ++row) {
        const std::optional<qint64> t = entry(lines, row).time;
        if (t && position_ms >= *t)
            target = static_cast<int>(row);
    }
    return target;
}

} // namespace tavrinel

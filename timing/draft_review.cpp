/*
 * Remembers the times proposed for each row and works out afresh, at each query, which of them the
 * document still holds. add(), confirm() and clear() change the entries and emit changed(); the
 * queries, from the single-row ones to the walk in time order, rest on current(), which matches an
 * entry against the line's present stamp. Nothing here writes to the document. Its row signals
 * move the entries to their new rows, without which an entry would be matched against another
 * line's stamp.
 */
#include "timing/draft_review.h"

#include "lyrics/lyrics_document.h"

#include <algorithm>
#include <tuple>

namespace tavrinel {

DraftReview::DraftReview(const LyricsDocument &document_, QObject *parent)
    : QObject(parent)
    , document(document_)
{
    connect(&document, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &, int first, int last) { on_rows_inserted(first, last); });
    connect(&document, &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex &, int first, int last) { on_rows_removed(first, last); });
    // A reset (other lyrics opened, the whole list replaced) leaves no row to follow.
    connect(&document, &QAbstractItemModel::modelReset, this, &DraftReview::clear);
}

void DraftReview::add(const std::vector<DraftedStamp> &drafted)
{
    for (const DraftedStamp &line : drafted) {
        std::vector<Entry> &times = entries[line.row];
        // Only an entry with the same time is replaced, so a row holds each time once. Drafts at
        // 1000, 1200 and 1000 again leave 1200 and 1000, the latter with its newest confidence.
        std::erase_if(times, [&](const Entry &entry) { return entry.ms == line.ms; });
        times.push_back({line.ms, line.confidence});
    }
    emit changed();
}

void DraftReview::clear()
{
    if (entries.empty())
        return;
    entries.clear();
    emit changed();
}

void DraftReview::confirm(int row)
{
    // Takes away all the row's times, so an undo back to an earlier drafted time does not make the
    // line drafted again.
    if (entries.erase(row) > 0)
        emit changed();
}

// The pointer leads into entries and holds only until they next change.
const DraftReview::Entry *DraftReview::current(int row) const
{
    const auto found = entries.find(row);
    if (found == entries.end())
        return nullptr;
    const std::optional<qint64> stamp = document.line_time(row);
    if (!stamp)
        return nullptr;
    const auto entry = std::find_if(found->second.begin(), found->second.end(),
                                    [&](const Entry &e) { return e.ms == *stamp; });
    return entry != found->second.end() ? &*entry : nullptr;
}

bool DraftReview::is_drafted(int row) const
{
    return current(row) != nullptr;
}

std::optional<double> DraftReview::confidence(int row) const
{
    const Entry *entry = current(row);
    if (!entry)
        return std::nullopt;
    return entry->confidence;
}

bool DraftReview::is_unsure(int row) const
{
    const std::optional<double> sure = confidence(row);
    return sure && *sure < UNSURE_BELOW;
}

int DraftReview::unconfirmed_count() const
{
    // The size of entries would be too high, as it includes rows whose stamp was since changed or
    // removed.
    int count = 0;
    for (const auto &[row, times] : entries)
        count += is_drafted(row) ? 1 : 0;
    return count;
}

std::vector<DraftedStamp> DraftReview::drafted() const
{
    std::vector<DraftedStamp> lines;
    for (const auto &[row, times] : entries) {
        if (const Entry *entry = current(row))
            lines.push_back({row, entry->ms, entry->confidence});
    }
    return lines;
}

std::optional<int> DraftReview::next_unconfirmed(int row) const
{
    // A line without a stamp sorts before every time, so from it the first
    // drafted line after it in the list comes next.
    const std::tuple<qint64, int> from{document.line_time(row).value_or(-1), row};
    std::optional<std::tuple<qint64, int>> next;
    std::optional<std::tuple<qint64, int>> first;
    // One pass finds both the nearest key after the start and the smallest of all for the wrap.
    // With row 2 at 5000, row 4 at 3000 and row 5 at 5000, row 2 leads to row 5, and row 5 wraps
    // to row 4.
    for (const DraftedStamp &line : drafted()) {
        const std::tuple<qint64, int> key{line.ms, line.row};
        if (!first || key < *first)
            first = key;
        if (key > from && (!next || key < *next))
            next = key;
    }
    if (next)
        return std::get<1>(*next);
    if (first)
        return std::get<1>(*first);
    return std::nullopt;
}

std::optional<int> DraftReview::least_sure() const
{
    std::optional<DraftedStamp> least;
    for (const DraftedStamp &line : drafted()) {
        if (!least || line.confidence < least->confidence)
            least = line;
    }
    return least ? std::optional<int>(least->row) : std::nullopt;
}

std::vector<int> DraftReview::drafted_after(int row) const
{
    std::vector<int> rows;
    for (int next = row + 1; next < document.line_count(); ++next) {
        if (is_drafted(next))
            rows.push_back(next);
        else if (document.line_time(next))
            break;
    }
    return rows;
}

void DraftReview::on_rows_inserted(int first, int last)
{
    const int count = last - first + 1;
    // Built as a second map so that a moved row cannot run into one not yet moved. Inserting rows
    // 2 to 3 takes the entry of row 2 to row 4.
    std::map<int, std::vector<Entry>> moved;
    for (auto &[row, times] : entries)
        moved.emplace(row >= first ? row + count : row, std::move(times));
    entries.swap(moved);
}

void DraftReview::on_rows_removed(int first, int last)
{
    const int count = last - first + 1;
    std::map<int, std::vector<Entry>> moved;
    // Entries of the removed rows are dropped: removing rows 2 to 3 takes row 5 to row 3.
    // Inserting the lines again does not bring them back.
    for (auto &[row, times] : entries) {
        if (row < first)
            moved.emplace(row, std::move(times));
        else if (row > last)
            moved.emplace(row - count, std::move(times));
    }
    entries.swap(moved);
}

} // namespace tavrinel

#include "timing/draft_review.h"

#include "lyrics/lyrics_document.h"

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
    connect(&document, &LyricsDocument::changed, this, &DraftReview::changed);
}

void DraftReview::add(const std::vector<DraftedStamp> &drafted)
{
    for (const DraftedStamp &line : drafted)
        entries[line.row] = Entry{line.ms, line.confidence};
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
    if (entries.erase(row) > 0)
        emit changed();
}

bool DraftReview::is_drafted(int row) const
{
    const auto found = entries.find(row);
    return found != entries.end() && document.line_time(row) == found->second.ms;
}

std::optional<double> DraftReview::confidence(int row) const
{
    if (!is_drafted(row))
        return std::nullopt;
    return entries.at(row).confidence;
}

bool DraftReview::is_unsure(int row) const
{
    const std::optional<double> sure = confidence(row);
    return sure && *sure < UNSURE_BELOW;
}

int DraftReview::unconfirmed_count() const
{
    int count = 0;
    for (const auto &[row, entry] : entries)
        count += is_drafted(row) ? 1 : 0;
    return count;
}

std::vector<DraftedStamp> DraftReview::drafted() const
{
    std::vector<DraftedStamp> lines;
    for (const auto &[row, entry] : entries) {
        if (is_drafted(row))
            lines.push_back({row, entry.ms, entry.confidence});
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
    for (const auto &[drafted_row, entry] : entries) {
        if (!is_drafted(drafted_row))
            continue;
        const std::tuple<qint64, int> key{entry.ms, drafted_row};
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
    std::optional<int> least;
    for (const auto &[row, entry] : entries) {
        if (is_drafted(row) && (!least || entry.confidence < entries.at(*least).confidence))
            least = row;
    }
    return least;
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
    std::map<int, Entry> moved;
    for (const auto &[row, entry] : entries)
        moved.emplace(row >= first ? row + count : row, entry);
    entries.swap(moved);
}

void DraftReview::on_rows_removed(int first, int last)
{
    const int count = last - first + 1;
    std::map<int, Entry> moved;
    for (const auto &[row, entry] : entries) {
        if (row < first)
            moved.emplace(row, entry);
        else if (row > last)
            moved.emplace(row - count, entry);
    }
    entries.swap(moved);
}

} // namespace tavrinel

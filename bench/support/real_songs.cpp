/*
 * Turns CSV files of human timing into millisecond values and reduces measured figures to medians,
 * means and percentages. Every reader goes through the same two steps: a file is split into rows
 * of text, then the time fields are converted, and a row whose needed time is not a number is
 * passed over. A file that cannot be opened ends the whole program, so callers get no error to
 * handle. Nothing is shared between calls, and each one reads its file anew.
 */
#include "bench/support/real_songs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <numeric>

using namespace Qt::StringLiterals;

namespace tavrinel::bench {

namespace {

// The rows after the header, split at their first two commas (a line's text
// may hold commas of its own).
std::vector<QStringList> rows_of(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
        std::exit(1);
    }
    std::vector<QStringList> rows;
    bool header = true;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (header || line.isEmpty()) {
            header = false;
            continue;
        }
        const qsizetype first = line.indexOf(u',');
        // "1.5,2.0,Oh, my love" gives three fields, the last being "Oh, my love". With no comma,
        // first is -1 and both fields hold the whole line, so a row has at least two fields and
        // front() can be called on it.
        const qsizetype second = first < 0 ? -1 : line.indexOf(u',', first + 1);
        if (second < 0)
            rows.push_back({line.left(first), line.mid(first + 1)});
        else
            rows.push_back({line.left(first), line.mid(first + 1, second - first - 1), line.mid(second + 1)});
    }
    return rows;
}

std::optional<qint64> ms_of(const QString &seconds_text)
{
    bool ok = false;
    const double seconds = seconds_text.toDouble(&ok);
    if (!ok || !std::isfinite(seconds))
        return std::nullopt;
    return std::llround(seconds * 1000.0);
}

} // namespace

double cpu_seconds()
{
    // This clock adds up the time of all the process's threads, so work spread over several can
    // cost more than the time that passed, while waiting costs nothing.
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double cpu_of(const std::function<void()> &work)
{
    const double start = cpu_seconds();
    work();
    return cpu_seconds() - start;
}

std::vector<qint64> first_column_ms(const QString &path)
{
    std::vector<qint64> out;
    for (const QStringList &row : rows_of(path)) {
        if (const auto ms = ms_of(row.front()))
            out.push_back(*ms);
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<HumanLine> read_human_lines(const QString &folder, const QString &name)
{
    std::vector<HumanLine> lines;
    for (const QStringList &row : rows_of(folder + u"/lines/"_s + name + u".csv"_s)) {
        const auto ms = ms_of(row.front());
        if (!ms || row.size() < 3)
            continue;
        lines.push_back({*ms, row[2].trimmed(), {}});
    }
    // The last group is the line still being filled. A word with a number in its third field
    // closes it: starts 1.0, 1.4 (line end 2.0) and 3.0 (line end 3.5) give {1000, 1400} and
    // {3000}, plus an empty group that is dropped afterwards.
    std::vector<std::vector<qint64>> grouped(1);
    for (const QStringList &row : rows_of(folder + u"/words/"_s + name + u".csv"_s)) {
        const auto ms = ms_of(row.front());
        if (!ms)
            continue;
        grouped.back().push_back(*ms);
        if (row.size() >= 3 && ms_of(row[2]))
            grouped.emplace_back();
    }
    if (grouped.back().empty())
        grouped.pop_back();
    // Groups are matched to lines by position alone, so if the counts differ no line gets words,
    // rather than some getting a neighbour's.
    if (grouped.size() == lines.size()) {
        for (std::size_t i = 0; i < lines.size(); ++i)
            lines[i].word_starts_ms = std::move(grouped[i]);
    }
    return lines;
}

std::vector<std::pair<qint64, qint64>> sung_words(const QString &folder, const QString &name)
{
    std::vector<std::pair<qint64, qint64>> words;
    for (const QStringList &row : rows_of(folder + u"/words/"_s + name + u".csv"_s)) {
        const auto from = ms_of(row.front());
        const auto to = row.size() >= 2 ? ms_of(row[1]) : std::nullopt;
        if (from && to)
            words.emplace_back(*from, *to);
    }
    return words;
}

QStringList song_names(const QString &folder, const QStringList &named)
{
    if (!named.isEmpty())
        return named;
    QStringList names;
    for (const QFileInfo &entry : QDir(folder + u"/mp3"_s).entryInfoList({u"*.mp3"_s}, QDir::Files, QDir::Name))
        names << entry.completeBaseName();
    return names;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    // An even count takes the middle two: {1, 2, 3, 10} gives 2.5.
    return n % 2 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

double mean(const std::vector<double> &values)
{
    return values.empty() ? 0.0 : std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size());
}

double percent(double part, double whole)
{
    return whole > 0 ? 100.0 * part / whole : 0.0;
}

} // namespace tavrinel::bench

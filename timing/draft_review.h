#pragma once

// The review of a drafted song: which lines hold a stamp the program
// proposed rather than one the person made, how sure the draft was of each,
// and the rules the review keys follow (the next line to check in time
// order, the least sure one, a confirmation, how many are left).
//
// A line counts as drafted while the review holds an entry for it and the
// document's stamp of the line is still the drafted time. So an undo of the
// draft (which takes the stamps away) leaves the lines undrafted and its redo
// drafts them again, and a stamp the person gives the line confirms it,
// without the review taking part in the document's history. The entries
// follow the rows as lines are inserted and removed above them.

#include <QObject>
#include <QtGlobal>

#include <map>
#include <optional>
#include <vector>

namespace tavrinel {

class LyricsDocument;

// One drafted line: its row, the drafted stamp and how sure the draft was (0..1).
struct DraftedStamp {
    int row = 0;
    qint64 ms = 0;
    double confidence = 0.0;

    friend bool operator==(const DraftedStamp &, const DraftedStamp &) = default;
};

class DraftReview : public QObject
{
    Q_OBJECT

public:
    // A drafted line less sure than this stands out for the review.
    static constexpr double UNSURE_BELOW = 0.5;

    explicit DraftReview(const LyricsDocument &document, QObject *parent = nullptr);

    // The lines of a draft; an entry already held for a row gives way.
    void add(const std::vector<DraftedStamp> &drafted);
    // Every entry gone, as when other lyrics are opened.
    void clear();
    // The line's stamp is taken as the person's from now on.
    void confirm(int row);

    [[nodiscard]] bool is_drafted(int row) const;
    // How sure the draft is of a drafted line; nothing for any other line.
    [[nodiscard]] std::optional<double> confidence(int row) const;
    [[nodiscard]] bool is_unsure(int row) const;
    [[nodiscard]] int unconfirmed_count() const;
    // The drafted lines, in list order.
    [[nodiscard]] std::vector<DraftedStamp> drafted() const;

    // The drafted line after row in time order (ties in list order), past
    // the last one back to the first; row -1 starts before every line.
    // Nothing when no line is drafted.
    [[nodiscard]] std::optional<int> next_unconfirmed(int row) const;
    // The drafted line the draft is least sure of (the earlier on a tie).
    [[nodiscard]] std::optional<int> least_sure() const;
    // The drafted lines after row (in list order) up to the next line with
    // a stamp that is not drafted: the ones a correction of row fits anew.
    [[nodiscard]] std::vector<int> drafted_after(int row) const;

signals:
    // The entries changed (the document's own changes come by its signals).
    void changed();

private:
    struct Entry {
        qint64 ms = 0;
        double confidence = 0.0;
    };
    void on_rows_inserted(int first, int last);
    void on_rows_removed(int first, int last);

    const LyricsDocument &document;
    // The entry whose time the line's stamp holds now, if any.
    [[nodiscard]] const Entry *current(int row) const;

    // By row, every time drafted for the row since it was last confirmed:
    // an undo of a later draft brings back an earlier drafted time, which
    // is still a drafted one.
    std::map<int, std::vector<Entry>> entries;
};

} // namespace tavrinel

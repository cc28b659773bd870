#pragma once

// The draft of the whole song as the window shows it: the command that
// drafts every line without a stamp on the draft's thread (its progress in
// the status bar, Esc to stop it), the review keys that walk the drafted
// lines, and the refit of the drafted lines after a correction. It owns which
// lines hold drafted stamps and the thread that drafts; what it needs of the
// window comes through DraftController::Window.

#include "lyrics/lyrics_document.h"

#include <QObject>

#include <functional>

class QWidget;

namespace tavrinel {

class DraftReview;
class DraftRunner;
class SongSession;
class StatusMessages;
class UserDialogs;
struct DraftRequest;
struct DraftResult;

class DraftController : public QObject
{
    Q_OBJECT

public:
    // The parts of the window the draft works with, and what it asks of it.
    struct Window {
        LyricsDocument &document;
        SongSession &session;
        // Where the progress and the count of unconfirmed lines show.
        StatusMessages &messages;
        UserDialogs &dialogs;
        QWidget *dialog_parent = nullptr;
        // Stamps need a song's clock: without one, says so and returns false.
        std::function<bool()> has_song_for_stamps;
        // Word mode is on: the draft gives words their stamps too.
        std::function<bool()> word_mode_on;
        // The white space a stamp trims, as the settings say.
        std::function<LyricsDocument::Trim()> stamp_trim;
        // The selected row; -1 when there is none.
        std::function<int()> selected_row;
        // Makes row the selected line, scrolled to the centre.
        std::function<void(int row)> select_row;
    };

    explicit DraftController(Window window, QObject *parent = nullptr);

    // Which lines hold drafted stamps, and the thread that drafts.
    [[nodiscard]] DraftReview &review() const { return *m_review; }
    [[nodiscard]] DraftRunner &runner() const { return *m_runner; }

    // Every line without a stamp gets a drafted one (with words, its words
    // too), on the draft's own thread; lines already drafted are drafted
    // again when the person says so. One undo step once it is done.
    void draft_whole_song(bool words);
    // The next drafted line in time order, or the one the draft is least sure of.
    void select_drafted_line(bool least_sure);
    // The selected line's drafted stamp taken as it is, and on to the next.
    void confirm_drafted_line();
    // A drafted line the person stamped anew is confirmed, and the drafted
    // lines after it up to the next stamp of the person's are fitted again.
    void refit_after_correction(int row);

private:
    // The draft's progress and the count of unconfirmed lines in the status bar.
    void add_status_widgets();
    void take_draft(const DraftRequest &request, const DraftResult &result);
    // The row becomes the selection and the follow holds it.
    void go_to(int row);

    Window window;
    DraftReview *m_review = nullptr; // a child
    DraftRunner *m_runner = nullptr; // a child
};

} // namespace tavrinel

#pragma once

// The song queue as the window shows it: folders and several songs go into
// it, the next and previous song open with their own lyrics after the
// unsaved-changes question, the states follow the lyrics being timed, the
// queue's songs are drafted on a worker, and the title names the song. It
// owns the queue, its pane, the queue's draft run and the song being opened;
// the queue's rules themselves live in SongQueue. What it needs of the window
// it sits in comes through QueueController::Window.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QSettings;
class QWidget;

namespace tavrinel {

class DraftReview;
class LyricsDocument;
class LyricsSongTie;
class QueueDrafts;
class QueuePane;
class SongQueue;
class SongSession;
class StatusMessages;
class UserDialogs;
struct Settings;
struct SongDraftOutcome;

class QueueController : public QObject
{
    Q_OBJECT

public:
    // The parts of the window the queue works with, and what it asks of it.
    struct Window {
        SongSession &session;
        LyricsDocument &document;
        LyricsSongTie &lyrics_tie;
        // The drafted lines of the open song, which a queue's draft not yet checked shows again.
        DraftReview &draft_review;
        StatusMessages &messages;
        UserDialogs &dialogs;
        // The settings (the pane's setting, where a folder is looked for) and their store.
        Settings &config;
        QSettings &settings;
        // The parent of the folder dialog.
        QWidget *dialog_parent = nullptr;
        // true when the caller may go on: the unsaved changes are saved, given up or none.
        std::function<bool()> settle_unsaved_changes;
        // Opens the song, as the open command does once a file is chosen.
        std::function<void(const QString &song)> open_song;
        // Opens a lyrics file; false when it could not be read (it said why).
        std::function<bool(const QString &lyrics)> open_lyrics;
        // The lyrics in the song's own tags; false when it has none.
        std::function<bool(const QString &song)> open_lyrics_from_tags;
        // Makes row the selected line, scrolled to the centre, as no person's choice.
        std::function<void(int row)> select_row;
        // The title the window shows.
        std::function<void(const QString &title)> set_title;
    };

    // file: where the queue is kept between runs.
    QueueController(Window window, const QString &file, QObject *parent = nullptr);
    ~QueueController() override;

    [[nodiscard]] SongQueue &songs() { return *queue; }
    // The pane, for the window to dock; it goes with the controller.
    [[nodiscard]] QueuePane *pane() const;

    // Reads the queue kept by the last run; a trouble says why and the queue starts empty.
    void load();
    // Keeps the queue for the next run; a failure says why.
    void save();

    // Asks for a folder and adds its songs to the queue.
    void open_folder();
    // Adds the songs to the queue and shows it; with no song open, the first opens.
    void add_songs(const QStringList &songs);
    // Opens the queue's song at row with its own lyrics, after the
    // unsaved-changes question; the list at its first line without a stamp.
    void open_song(int row);
    // The next (direction > 0) or previous song of the queue, passing over
    // missing songs (and done ones while the pane shows only the rest).
    void step(int direction);
    // Shows or hides the pane; the setting remembers it.
    void show_pane(bool shown);
    // Drafts the queue's songs whose lyrics have no stamps yet, beside each
    // song, on a worker; while it runs, stops it.
    void draft_songs();
    [[nodiscard]] bool is_drafting() const;
    // A save of the open song's lyrics to lrc: a drafted song of the queue is
    // checked once no drafted line is left unconfirmed.
    void note_song_saved(const QString &lrc);

private:
    // The open song's state in the queue follows its lyrics.
    void note_progress();
    void open_song_lyrics(const QString &song);
    void take_draft(const QString &song, const SongDraftOutcome &outcome);
    void connect_drafts();
    void follow_session_and_document();

    Window window;
    std::unique_ptr<SongQueue> queue;
    QPointer<QueuePane> queue_pane;
    // The queue's song being tried before it replaces the open one: its lyrics open once it is the song.
    std::optional<QString> song_opening;
    QueueDrafts *drafts = nullptr; // a child
};

} // namespace tavrinel

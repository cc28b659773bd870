// The song queue in the window: folders and several songs go into it, the
// next and previous song open with their own lyrics after the unsaved-changes
// question, the states follow the lyrics being timed, and the title names the
// song. The queue's rules live in SongQueue; this only wires them.

#include "app/app_constants.h"
#include "app/main_window.h"
#include "app/open_arguments.h"
#include "app/queue_drafts.h"
#include "app/queue_pane.h"
#include "app/settings_store.h"
#include "app/song_queue.h"
#include "common/user_facing_error.h"
#include "lyrics/time_tags.h"
#include "timing/draft_review.h"

#include <QDir>
#include <QFileInfo>
#include <QScopedValueRollback>
#include <QStandardPaths>

namespace tavrinel {

namespace {

const QString BASE_TITLE = QStringLiteral("Tavrinel(Quenby4417)");

// Beside the recovery folder, in the program's data folder: a list of a
// thousand songs with their facts is a document of its own, not a setting.
QString queue_file()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("Quenby4417/Tavrinel/queue.json"));
}

// The title names the song being timed; "[*]" marks unsaved lyrics.
QString title_for(const std::optional<QString> &song)
{
    return song ? QStringLiteral("%1 — %2[*]").arg(QFileInfo(*song).fileName(), BASE_TITLE)
                : BASE_TITLE + QStringLiteral("[*]");
}

} // namespace

void MainWindow::build_song_queue()
{
    queue = std::make_unique<SongQueue>(queue_file());
    queue_pane = new QueuePane(*queue, this);
    addDockWidget(Qt::LeftDockWidgetArea, queue_pane);
    connect(queue_pane, &QueuePane::song_chosen, this, &MainWindow::open_queue_song);
    connect(queue_pane, &QueuePane::closed, this, [this] { show_queue_pane(false); });
    connect(queue_pane, &QueuePane::command_requested, this, [this](CommandId id) { run_command(id); });
    connect(queue.get(), &SongQueue::current_changed, queue_pane, &QueuePane::show_current);
    connect(queue.get(), &SongQueue::save_failed, this, [this](const QString &message) { show_error(message, 0); });

    queue_drafts = new QueueDrafts(this);
    connect(queue_pane, &QueuePane::stop_drafting, queue_drafts, &QueueDrafts::stop);
    connect(queue_drafts, &QueueDrafts::song_started, queue_pane, [this](const QString &song, int index, int count) {
        queue_pane->show_drafting(song, index, count, 0.0, queue_drafts->overall());
    });
    connect(queue_drafts, &QueueDrafts::song_progress, queue_pane, [this](const QString &song, double done) {
        queue_pane->show_drafting(song, queue_drafts->song_index(), queue_drafts->run_length(), done,
                                  queue_drafts->overall());
    });
    connect(queue_drafts, &QueueDrafts::song_finished, this, &MainWindow::take_queue_draft);
    connect(queue_drafts, &QueueDrafts::finished, this, [this](bool stopped) {
        queue_pane->hide_drafting();
        const QString summary = tr("キューの下書き: 下書き %1 曲、飛ばした曲 %2、失敗 %3 曲")
                                    .arg(queue_drafts->tally().drafted)
                                    .arg(queue_drafts->tally().skipped)
                                    .arg(queue_drafts->tally().failed);
        show_lasting_status(stopped ? tr("%1（中止しました）").arg(summary) : summary);
    });

    // The queue is the context: it goes before the session and the document,
    // which still report while they are taken apart.
    SongQueue *context = queue.get();
    connect(session.get(), &SongSession::song_opened, context, [this] {
        // The song before is left saved or given up: its file says how far it is.
        if (const int before = queue->current(); before >= 0)
            queue->note_progress(queue->path(before), {});
        queue->set_current(queue->row_of(*session->path()));
        setWindowTitle(title_for(session->path()));
        if (queue_song_opening && same_song_file(*queue_song_opening, *session->path()))
            open_queue_song_lyrics(*session->path());
        queue_song_opening.reset();
        // Lyrics restored or kept for the song count as its own.
        note_queue_progress();
    });
    connect(session.get(), &SongSession::unreadable, context, [this] {
        queue_song_opening.reset();
        queue->set_current(-1);
        setWindowTitle(title_for(session->path()));
    });
    connect(session.get(), &SongSession::refused, context, [this] { queue_song_opening.reset(); });
    // Stamps and edits show in the song's state at once; a save, an undo back
    // to the file or a copy lets the file say again.
    connect(&document, &LyricsDocument::changed, context, [this] { note_queue_progress(); });
    connect(&document, &LyricsDocument::modified_changed, context, [this](bool modified) {
        note_queue_progress();
        if (!modified)
            queue->recheck(queue->current());
    });

    const QString trouble = queue->load();
    if (!trouble.isEmpty())
        show_error(trouble, 0);
    queue_pane->setVisible(config.show_song_queue);
    queue_pane->show_current();
}

void MainWindow::draft_queue_songs()
{
    if (queue_drafts->is_running()) {
        queue_drafts->stop();
        return;
    }
    // The open song is the person's to time: it is left as it is.
    QStringList songs;
    for (int row = 0; row < queue->size(); ++row) {
        if (queue->state(row) == SongState::unstamped && !(session->path() && same_song_file(queue->path(row), *session->path())))
            songs.append(queue->path(row));
    }
    if (songs.isEmpty()) {
        show_status(tr("下書きする曲がありません（タイムタグのない歌詞の曲がありません）"), STATUS_TOAST_SHOWTIME);
        return;
    }
    // Lines only: word tags are for a song timed in word mode.
    (void)queue_drafts->start(songs);
    queue_pane->show_drafting(songs.first(), 0, int(songs.size()), 0.0, 0.0);
}

void MainWindow::take_queue_draft(const QString &song, const SongDraftOutcome &outcome)
{
    const int row = queue->row_of(song);
    const QString name = QFileInfo(song).fileName();
    switch (outcome.kind) {
    case SongDraftOutcome::Kind::drafted: {
        // The stamps as the file holds them (hundredths), which the review compares with the lines'.
        QList<KeptDraftLine> kept;
        try {
            const QStringList written = parse_lrc_or_txt(outcome.written).lines;
            for (const DraftedLine &line : outcome.lines) {
                if (line.row < written.size()) {
                    if (const std::optional<qint64> ms = first_tag_to_ms(written.at(line.row)))
                        kept.append({line.row, *ms, line.confidence});
                }
            }
        } catch (const UserFacingError &) {
            // Gone or changed already: the song is still drafted, with no lines to show.
        }
        queue->mark_drafted(song, kept, outcome.written);
        break;
    }
    case SongDraftOutcome::Kind::skipped:
        break;
    case SongDraftOutcome::Kind::failed:
        show_error(tr("%1 を下書きできませんでした: %2").arg(name, outcome.reason), STATUS_TOAST_SHOWTIME);
        break;
    case SongDraftOutcome::Kind::stopped:
        break;
    }
    queue->recheck(row);
}

void MainWindow::note_queue_song_saved(const QString &lrc)
{
    const int row = queue->current();
    if (row < 0 || !queue->drafted(row) || !session->path() || !same_song_file(queue->path(row), *session->path()))
        return;
    const std::optional<QString> beside = matching_lyrics_path(queue->path(row));
    if (!beside || QFileInfo(*beside).absoluteFilePath() != QFileInfo(lrc).absoluteFilePath())
        return;
    if (draft_review->unconfirmed_count() == 0) {
        queue->mark_checked(queue->path(row));
        return;
    }
    // Saved with lines still to check: they are kept for the file as it is now.
    QList<KeptDraftLine> kept;
    for (const DraftedStamp &line : draft_review->drafted())
        kept.append({line.row, line.ms, line.confidence});
    queue->mark_drafted(queue->path(row), kept, lrc);
}

void MainWindow::note_queue_progress()
{
    const int row = queue->current();
    if (row < 0 || !session->path() || queue->path(row) != *session->path())
        return;
    LyricsProgress progress = count_stamped_lines(document.lines());
    progress.saved = !document.is_modified();
    queue->note_progress(queue->path(row), progress);
}

void MainWindow::open_folder()
{
    const QString start = session->is_open() ? QFileInfo(*session->path()).absolutePath() : config.last_lyrics_dir;
    const QString folder = dialogs->folder_name(this, tr("曲のフォルダを選択"), start);
    if (folder.isEmpty())
        return;
    const QStringList songs = songs_of_paths({folder});
    if (songs.isEmpty()) {
        show_error(tr("フォルダに曲がありません: %1").arg(QDir::toNativeSeparators(folder)), STATUS_TOAST_SHOWTIME);
        return;
    }
    add_to_queue(songs);
}

void MainWindow::add_to_queue(const QStringList &songs)
{
    const int added = queue->add_songs(songs);
    show_queue_pane(true);
    // With no song open, timing starts at the first song given.
    if (!session->is_open() && !songs.isEmpty())
        open_queue_song(queue->row_of(QFileInfo(songs.first()).absoluteFilePath()));
    show_lasting_status(added > 0 ? tr("%n 曲を曲キューに加えました", nullptr, added)
                                  : tr("どの曲も曲キューにあります"));
}

void MainWindow::open_queue_song(int row)
{
    if (row < 0 || row >= queue->size())
        return;
    const QString song = queue->path(row);
    if (session->path() && *session->path() == song && !document.lines().isEmpty()) {
        queue->set_current(row);
        return;
    }
    if (!settle_unsaved_changes())
        return;
    if (!QFileInfo(song).isFile()) {
        queue->recheck(row);
        show_error(tr("曲が見つかりません: %1").arg(QDir::toNativeSeparators(song)), STATUS_TOAST_SHOWTIME);
        return;
    }
    queue_song_opening.reset();
    load_audio(song);
    // A song the decoders read opens at once; one tried first opens its lyrics once it has shown to be a song.
    if (session->path() && *session->path() == song)
        open_queue_song_lyrics(song);
    else if (session->trial_path() && *session->trial_path() == song)
        queue_song_opening = song;
}

void MainWindow::open_queue_song_lyrics(const QString &song)
{
    bool opened = false;
    if (const std::optional<QString> lyrics = matching_lyrics_path(song)) {
        // An unreadable file beside the song said why; its tags are not tried over it.
        opened = load_lyrics(*lyrics);
        // A draft of the queue not yet checked shows its drafted lines again.
        if (opened) {
            std::vector<DraftedStamp> drafted;
            for (const KeptDraftLine &line : queue->kept_draft(song))
                drafted.push_back({line.row, line.ms, line.confidence});
            draft_review->add(drafted);
        }
        if (opened)
            show_lasting_status(with_load_note(tr("曲 %1 と歌詞 %2 を開きました")
                                                   .arg(QFileInfo(song).fileName(), QFileInfo(*lyrics).fileName())));
    } else {
        opened = open_lyrics_from_tags(song);
    }
    // Without its own lyrics, another song's go; lyrics of no song (pasted or typed) stay until saved with one.
    if (!opened && (lyrics_tie.song() || document.lines().isEmpty())) {
        if (!document.lines().isEmpty()) {
            document.replace_all({}, {}, tr("前の曲の歌詞を閉じる", "undo step"));
            document.mark_saved();
        }
        lyrics_tie.untie();
        if (!matching_lyrics_path(song))
            show_lasting_status(tr("曲 %1 を開きました。歌詞はまだありません").arg(QFileInfo(song).fileName()));
    }
    note_queue_progress();
    // Timing goes on at the first line without a stamp.
    if (const std::optional<int> row = first_unstamped_line(document.lines())) {
        const QScopedValueRollback programmatic(_is_programmatic_selection, true);
        set_current_row(*row);
        scroll_to_row(*row, true);
    }
}

void MainWindow::step_queue_song(int direction)
{
    int from = queue->current();
    if (from < 0 && session->path())
        from = queue->row_of(*session->path());
    const std::optional<int> to = queue->step(from, direction, queue_pane->only_not_done());
    if (!to) {
        show_status(queue->isEmpty() ? tr("曲キューに曲がありません")
                    : direction > 0  ? tr("曲キューの最後の曲です")
                                     : tr("曲キューの最初の曲です"),
                    STATUS_TOAST_SHOWTIME);
        return;
    }
    open_queue_song(*to);
}

void MainWindow::show_queue_pane(bool shown)
{
    queue_pane->setVisible(shown);
    if (config.show_song_queue == shown)
        return;
    config.show_song_queue = shown;
    write_settings(settings, config, {settings_keys::show_song_queue});
}

} // namespace tavrinel

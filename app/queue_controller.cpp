// The song queue in the window: what goes into it, which song opens next and
// with which lyrics, the states that follow the lyrics being timed, and the
// queue's draft run. The queue's rules live in SongQueue; this wires them to
// the song, the lyrics and the pane.

#include "app/queue_controller.h"

#include "app/app_constants.h"
#include "app/lyrics_song_tie.h"
#include "app/open_arguments.h"
#include "app/queue_drafts.h"
#include "app/queue_pane.h"
#include "app/settings_store.h"
#include "app/song_queue.h"
#include "app/song_session.h"
#include "app/status_messages.h"
#include "app/user_dialogs.h"
#include "common/user_facing_error.h"
#include "lyrics/lyrics_document.h"
#include "lyrics/time_tags.h"
#include "timing/draft_review.h"

#include <QDir>
#include <QFileInfo>

namespace tavrinel {

namespace {

const QString BASE_TITLE = QStringLiteral("Tavrinel(Quenby4417)");

// The title names the song being timed; "[*]" marks unsaved lyrics.
QString title_for(const std::optional<QString> &song)
{
    return song ? QStringLiteral("%1 — %2[*]").arg(QFileInfo(*song).fileName(), BASE_TITLE)
                : BASE_TITLE + QStringLiteral("[*]");
}

} // namespace

QueueController::QueueController(Window parts, const QString &file, QObject *parent)
    : QObject(parent)
    , window(std::move(parts))
    , queue(std::make_unique<SongQueue>(file))
{
    queue_pane = new QueuePane(*queue);
    connect(queue_pane, &QueuePane::song_chosen, this, &QueueController::open_song);
    connect(queue_pane, &QueuePane::closed, this, [this] { show_pane(false); });
    connect(queue.get(), &SongQueue::current_changed, queue_pane, &QueuePane::show_current);
    connect(queue.get(), &SongQueue::save_failed, this,
            [this](const QString &message) { window.messages.show_error(message, 0); });
    connect_drafts();
    follow_session_and_document();
}

QueueController::~QueueController()
{
    // A run still going stops while the queue it reports to is whole.
    delete drafts;
    delete queue_pane;
}

void QueueController::connect_drafts()
{
    drafts = new QueueDrafts(this);
    connect(queue_pane, &QueuePane::stop_drafting, drafts, &QueueDrafts::stop);
    connect(drafts, &QueueDrafts::song_started, queue_pane, [this](const QString &song, int index, int count) {
        queue_pane->show_drafting(song, index, count, 0.0, drafts->overall());
    });
    connect(drafts, &QueueDrafts::song_progress, queue_pane, [this](const QString &song, double done) {
        queue_pane->show_drafting(song, drafts->song_index(), drafts->run_length(), done, drafts->overall());
    });
    connect(drafts, &QueueDrafts::song_finished, this, &QueueController::take_draft);
    connect(drafts, &QueueDrafts::finished, this, [this](bool stopped) {
        queue_pane->hide_drafting();
        const QString summary = tr("キューの下書き: 下書き %1 曲、飛ばした曲 %2、失敗 %3 曲")
                                    .arg(drafts->tally().drafted)
                                    .arg(drafts->tally().skipped)
                                    .arg(drafts->tally().failed);
        window.messages.show_lasting(stopped ? tr("%1（中止しました）").arg(summary) : summary);
    });
}

void QueueController::follow_session_and_document()
{
    // The controller is the context: it goes before the session and the
    // document, which still report while they are taken apart.
    SongSession &session = window.session;
    connect(&session, &SongSession::song_opened, this, [this] {
        const std::optional<QString> &path = window.session.path();
        // The song before is left saved or given up: its file says how far it is.
        if (const int before = queue->current(); before >= 0)
            queue->note_progress(queue->path(before), {});
        queue->set_current(queue->row_of(*path));
        window.set_title(title_for(path));
        if (song_opening && same_song_file(*song_opening, *path))
            open_song_lyrics(*path);
        song_opening.reset();
        // Lyrics restored or kept for the song count as its own.
        note_progress();
    });
    connect(&session, &SongSession::unreadable, this, [this] {
        song_opening.reset();
        queue->set_current(-1);
        window.set_title(title_for(window.session.path()));
    });
    connect(&session, &SongSession::refused, this, [this] { song_opening.reset(); });
    // Stamps and edits show in the song's state at once; a save, an undo back
    // to the file or a copy lets the file say again.
    connect(&window.document, &LyricsDocument::changed, this, [this] { note_progress(); });
    connect(&window.document, &LyricsDocument::modified_changed, this, [this](bool modified) {
        note_progress();
        if (!modified)
            queue->recheck(queue->current());
    });
}

void QueueController::load()
{
    const QString trouble = queue->load();
    if (!trouble.isEmpty())
        window.messages.show_error(trouble, 0);
    queue_pane->setVisible(window.config.show_song_queue);
    queue_pane->show_current();
}

void QueueController::save()
{
    if (const QString error = queue->save(); !error.isEmpty())
        window.messages.show_error(error, 0);
}

QueuePane *QueueController::pane() const
{
    return queue_pane;
}

bool QueueController::is_drafting() const
{
    return drafts->is_running();
}

void QueueController::draft_songs()
{
    if (drafts->is_running()) {
        drafts->stop();
        return;
    }
    // The open song is the person's to time: it is left as it is.
    QStringList songs;
    const std::optional<QString> &open = window.session.path();
    for (int row = 0; row < queue->size(); ++row) {
        if (queue->state(row) == SongState::unstamped && !(open && same_song_file(queue->path(row), *open)))
            songs.append(queue->path(row));
    }
    if (songs.isEmpty()) {
        window.messages.show(tr("下書きする曲がありません（タイムタグのない歌詞の曲がありません）"),
                             STATUS_TOAST_SHOWTIME);
        return;
    }
    // Lines only: word tags are for a song timed in word mode.
    (void)drafts->start(songs);
    queue_pane->show_drafting(songs.first(), 0, int(songs.size()), 0.0, 0.0);
}

void QueueController::take_draft(const QString &song, const SongDraftOutcome &outcome)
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
        window.messages.show_error(tr("%1 を下書きできませんでした: %2").arg(name, outcome.reason),
                                   STATUS_TOAST_SHOWTIME);
        break;
    case SongDraftOutcome::Kind::stopped:
        break;
    }
    queue->recheck(row);
}

void QueueController::note_song_saved(const QString &lrc)
{
    const int row = queue->current();
    const std::optional<QString> &open = window.session.path();
    if (row < 0 || !queue->drafted(row) || !open || !same_song_file(queue->path(row), *open))
        return;
    const std::optional<QString> beside = matching_lyrics_path(queue->path(row));
    if (!beside || QFileInfo(*beside).absoluteFilePath() != QFileInfo(lrc).absoluteFilePath())
        return;
    if (window.draft_review.unconfirmed_count() == 0) {
        queue->mark_checked(queue->path(row));
        return;
    }
    // Saved with lines still to check: they are kept for the file as it is now.
    QList<KeptDraftLine> kept;
    for (const DraftedStamp &line : window.draft_review.drafted())
        kept.append({line.row, line.ms, line.confidence});
    queue->mark_drafted(queue->path(row), kept, lrc);
}

void QueueController::note_progress()
{
    const int row = queue->current();
    if (row < 0 || !window.session.path() || queue->path(row) != *window.session.path())
        return;
    LyricsProgress progress = count_stamped_lines(window.document.lines());
    progress.saved = !window.document.is_modified();
    queue->note_progress(queue->path(row), progress);
}

void QueueController::open_folder()
{
    const QString start = window.session.is_open() ? QFileInfo(*window.session.path()).absolutePath()
                                                   : window.config.last_lyrics_dir;
    const QString folder = window.dialogs.folder_name(window.dialog_parent, tr("曲のフォルダを選択"), start);
    if (folder.isEmpty())
        return;
    const QStringList songs = songs_of_paths({folder});
    if (songs.isEmpty()) {
        window.messages.show_error(tr("フォルダに曲がありません: %1").arg(QDir::toNativeSeparators(folder)),
                                   STATUS_TOAST_SHOWTIME);
        return;
    }
    add_songs(songs);
}

void QueueController::add_songs(const QStringList &songs)
{
    const int added = queue->add_songs(songs);
    show_pane(true);
    // With no song open, timing starts at the first song given.
    if (!window.session.is_open() && !songs.isEmpty())
        open_song(queue->row_of(QFileInfo(songs.first()).absoluteFilePath()));
    window.messages.show_lasting(added > 0 ? tr("%n 曲を曲キューに加えました", nullptr, added)
                                           : tr("どの曲も曲キューにあります"));
}

void QueueController::open_song(int row)
{
    if (row < 0 || row >= queue->size())
        return;
    const QString song = queue->path(row);
    if (window.session.path() && *window.session.path() == song && !window.document.lines().isEmpty()) {
        queue->set_current(row);
        return;
    }
    if (!window.settle_unsaved_changes())
        return;
    if (!QFileInfo(song).isFile()) {
        queue->recheck(row);
        window.messages.show_error(tr("曲が見つかりません: %1").arg(QDir::toNativeSeparators(song)),
                                   STATUS_TOAST_SHOWTIME);
        return;
    }
    song_opening.reset();
    window.open_song(song);
    // A song the decoders read opens at once; one tried first opens its lyrics once it has shown to be a song.
    if (window.session.path() && *window.session.path() == song)
        open_song_lyrics(song);
    else if (window.session.trial_path() && *window.session.trial_path() == song)
        song_opening = song;
}

void QueueController::open_song_lyrics(const QString &song)
{
    bool opened = false;
    if (const std::optional<QString> lyrics = matching_lyrics_path(song)) {
        // An unreadable file beside the song said why; its tags are not tried over it.
        opened = window.open_lyrics(*lyrics);
        // A draft of the queue not yet checked shows its drafted lines again.
        if (opened) {
            std::vector<DraftedStamp> drafted;
            for (const KeptDraftLine &line : queue->kept_draft(song))
                drafted.push_back({line.row, line.ms, line.confidence});
            window.draft_review.add(drafted);
        }
        if (opened)
            window.messages.show_lasting(window.messages.with_load_note(
                tr("曲 %1 と歌詞 %2 を開きました").arg(QFileInfo(song).fileName(), QFileInfo(*lyrics).fileName())));
    } else {
        opened = window.open_lyrics_from_tags(song);
    }
    // Without its own lyrics, another song's go; lyrics of no song (pasted or typed) stay until saved with one.
    if (!opened && (window.lyrics_tie.song() || window.document.lines().isEmpty())) {
        if (!window.document.lines().isEmpty()) {
            window.document.replace_all({}, {}, tr("前の曲の歌詞を閉じる", "undo step"));
            window.document.mark_saved();
        }
        window.lyrics_tie.untie();
        if (!matching_lyrics_path(song))
            window.messages.show_lasting(tr("曲 %1 を開きました。歌詞はまだありません").arg(QFileInfo(song).fileName()));
    }
    note_progress();
    // Timing goes on at the first line without a stamp.
    if (const std::optional<int> row = first_unstamped_line(window.document.lines()))
        window.select_row(*row);
}

void QueueController::step(int direction)
{
    int from = queue->current();
    if (from < 0 && window.session.path())
        from = queue->row_of(*window.session.path());
    const std::optional<int> to = queue->step(from, direction, queue_pane->only_not_done());
    if (!to) {
        window.messages.show(queue->isEmpty() ? tr("曲キューに曲がありません")
                             : direction > 0  ? tr("曲キューの最後の曲です")
                                              : tr("曲キューの最初の曲です"),
                             STATUS_TOAST_SHOWTIME);
        return;
    }
    open_song(*to);
}

void QueueController::show_pane(bool shown)
{
    queue_pane->setVisible(shown);
    if (window.config.show_song_queue == shown)
        return;
    window.config.show_song_queue = shown;
    write_settings(window.settings, window.config, {settings_keys::show_song_queue});
}

} // namespace tavrinel

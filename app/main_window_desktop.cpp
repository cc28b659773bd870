// The window as a desktop program: the files dropped on it (FileDropFilter
// takes the drop) or named on the command line, the matching song or lyrics
// beside an opened file (or the lyrics in the song's own tags), the
// remembered size and place, and the tooltips of a first start.

#include "app/app_constants.h"
#include "app/footer_bar.h"
#include "app/lyrics_list_view.h"
#include "app/main_window.h"
#include "app/queue_controller.h"
#include "app/open_arguments.h"
#include "app/settings_store.h"
#include "app/window_placement.h"
#include "waveform/overview_texts.h"
#include "waveform/waveform_widget.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QScreen>
#include <QSplitter>

namespace tavrinel {

namespace {

// Room left around the window for the frame the window manager draws.
constexpr int window_frame_allowance_px = 32;
constexpr int wave_minimum_height_px = 72;
constexpr int compact_margins_px = 6;

QString file_name(const QString &path)
{
    return QFileInfo(path).fileName();
}

} // namespace

void MainWindow::open_files(const OpenRequest &request)
{
    if (!request.ok()) {
        show_error(request.error, STATUS_TOAST_SHOWTIME);
        return;
    }
    if (!request.queue.isEmpty()) {
        queue->add_songs(request.queue);
        return;
    }
    if (request.lyrics) {
        if (!settle_unsaved_changes())
            return;
        // Unreadable lyrics stop the whole request: nothing is half opened.
        if (!load_lyrics(*request.lyrics))
            return;
    } else if (request.song && !settle_lyrics_before_song(*request.song)) {
        return;
    }
    if (request.song)
        load_audio(*request.song);

    if (request.song && request.lyrics) {
        lyrics_tie.tie(*request.song);
        show_lasting_status(messages.with_load_note(
            tr("曲 %1 と歌詞 %2 を開きました").arg(file_name(*request.song), file_name(*request.lyrics))));
    } else if (request.song) {
        show_status(tr("曲 %1 を開きました").arg(file_name(*request.song)), STATUS_TOAST_SHOWTIME);
        open_matching_lyrics(*request.song);
    } else if (request.lyrics) {
        show_lasting_status(messages.with_load_note(tr("歌詞 %1 を開きました").arg(file_name(*request.lyrics))));
        open_matching_song(*request.lyrics);
    }
}

bool MainWindow::settle_lyrics_before_song(const QString &song)
{
    if (lyrics_tie.arrival(song, document.lines().isEmpty()) != LyricsSongTie::Arrival::replace)
        return true;
    return settle_unsaved_changes();
}

void MainWindow::open_matching_lyrics(const QString &song)
{
    const LyricsSongTie::Arrival arrival = lyrics_tie.arrival(song, document.lines().isEmpty());
    // Lyrics of no song stay so until they are saved with one.
    if (arrival == LyricsSongTie::Arrival::keep)
        return;
    if (const std::optional<QString> lyrics = matching_lyrics_path(song)) {
        if (load_lyrics(*lyrics)) {
            show_lasting_status(messages.with_load_note(tr("同じ名前の歌詞ファイル %1 も開きました").arg(file_name(*lyrics))));
            return;
        }
        // An unreadable file beside the song said why; the song's own tags are not tried over it.
    } else if (open_lyrics_from_tags(song)) {
        return;
    }
    if (arrival == LyricsSongTie::Arrival::replace)
        keep_or_close_lyrics_of_other_song(song);
}

void MainWindow::keep_or_close_lyrics_of_other_song(const QString &song)
{
    const QString question = tr("%1 の歌詞は、同じ名前の歌詞ファイルにも曲のタグにもありません。\n"
                                "今の歌詞（前の曲の歌詞）をこの曲の歌詞として残しますか？\n"
                                "「いいえ」を選ぶと歌詞の一覧を空にします（元に戻せます）。")
                                 .arg(file_name(song));
    if (dialogs->ask_yes_no(this, tr("歌詞の確認"), question)) {
        lyrics_tie.tie(song);
        show_lasting_status(tr("前の曲の歌詞を %1 の歌詞として残しました").arg(file_name(song)));
        return;
    }
    // The question about unsaved changes came before the song opened: nothing is lost.
    document.replace_all({}, {}, tr("前の曲の歌詞を閉じる", "undo step"));
    document.mark_saved();
    lyrics_tie.untie();
    show_lasting_status(tr("前の曲の歌詞を閉じました。%1 の歌詞はまだありません").arg(file_name(song)));
}

void MainWindow::open_matching_song(const QString &lyrics)
{
    if (session->is_open())
        return;
    const std::optional<QString> song = matching_song_path(lyrics);
    if (!song)
        return;
    load_audio(*song);
    lyrics_tie.tie(*song);
    show_lasting_status(messages.with_load_note(tr("同じ名前の曲 %1 も開きました").arg(file_name(*song))));
}

void MainWindow::fit_small_screens()
{
    // The waveform gives up height it only needs on large screens; the left pane scrolls rather than push the window past the
    // screen (a large font makes it tall) or squeeze its controls together.
    wave_label->setMinimumHeight(wave_minimum_height_px);
    QWidget *left_pane = hsplitter->widget(0);
    auto *scroller = new QScrollArea;
    scroller->setObjectName(QStringLiteral("left_scroller"));
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setWidgetResizable(true);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->setMinimumWidth(1);
    // A container: a click on the pane must not give it the keys.
    scroller->setFocusPolicy(Qt::NoFocus);
    // The pane comes back from the splitter and moves into the scroller.
    (void)hsplitter->replaceWidget(0, scroller);
    scroller->setWidget(left_pane);
    // The room that the smaller minimum frees goes to the waveform on a larger screen.
    wave_label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    left_pane->layout()->setContentsMargins(compact_margins_px, 0, compact_margins_px, 0);
    centralWidget()->layout()->setContentsMargins(compact_margins_px, compact_margins_px, compact_margins_px, 0);
}

void MainWindow::fit_to_screen()
{
    const QScreen *current = screen();
    if (!current || fits_some_screen(geometry(), {current->availableGeometry()}))
        return;
    // Never larger than the screen it opens on: a title bar and a frame
    // still have to fit around it.
    const QRect room = current->availableGeometry().adjusted(0, 0, -window_frame_allowance_px, -2 * window_frame_allowance_px);
    resize(size().boundedTo(room.size()).expandedTo(minimumSizeHint()));
    move(room.topLeft());
}

void MainWindow::add_first_start_hints()
{
    static_cast<LyricsListView *>(list_view)
        ->set_empty_hint(tr("歌詞がまだありません。\n「歌詞ファイルを開く」か「クリップボード取込」で歌詞を読み込むか、"
                                        ".lrc / .txt ファイルをここにドロップしてください。"));
    // Shown only while no waveform picture covers the view.
    wave_label->setText(tr("曲がまだありません。\n「音楽ファイルを開く」か、曲のファイルをここにドロップしてください。"));
    wave_label->setAlignment(Qt::AlignCenter);
    wave_label->setWordWrap(true);
    describe_overview(OverviewState::no_song);

    const std::pair<const char *, CommandId> buttons[] = {
        {"btn_play_pause", CommandId::play_pause}, {"btn_timestamp", CommandId::stamp},
        {"btn_insert", CommandId::insert_line},    {"btn_apply", CommandId::apply_edit},
        {"btn_rate_down", CommandId::rate_down},   {"btn_rate_reset", CommandId::rate_reset},
        {"btn_rate_up", CommandId::rate_up},
    };
    for (const auto &[name, id] : buttons)
        findChild<QPushButton *>(QLatin1StringView(name))->setToolTip(tooltip_text(command(id), CTRL_CMD_STRING));
    footer->add_tooltips(CTRL_CMD_STRING);
}

} // namespace tavrinel

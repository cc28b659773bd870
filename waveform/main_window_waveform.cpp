// The open song's picture as the session draws it, and a song that is no
// song; seeking by a click on the whole-song view or the position slider,
// and the view's marks of the stamped lines.

#include "app/app_constants.h"
#include "app/main_window.h"
#include "waveform/detail_view_controller.h"
#include "app/settings_store.h"
#include "timing/draft_controller.h"
#include "timing/draft_review.h"
#include "waveform/detail_waveform_widget.h"
#include "waveform/marquee_label.h"
#include "waveform/overview_texts.h"
#include "waveform/position_slider_style.h"
#include "waveform/waveform_widget.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QSignalBlocker>
#include <QItemSelectionModel>
#include <QListView>
#include <QSlider>
#include <QStatusBar>
#include <QTimer>

#include <cstdio>

namespace tavrinel {

PictureStyle MainWindow::picture_style() const
{
    return {QDir(tmpdir.path()).filePath(QStringLiteral("wave.png")), WAVE_PICTURE_WIDTH, WAVE_PICTURE_HEIGHT,
            config.wave_color, config.wave_bg_color};
}

void MainWindow::connect_song_session()
{
    connect(session.get(), &SongSession::render_started, this, [this] {
        show_status(tr("波形を描画中..."), 0);
        detail->show_render_started(config);
        describe_overview(OverviewState::drawing);
    });
    connect(session.get(), &SongSession::render_progress, this, [this](const PartialSong &part) {
        if (!part.picture.isNull())
            wave_label->set_background(QPixmap::fromImage(part.picture));
    });
    connect(session.get(), &SongSession::picture_ready, this, [this] {
        wave_label->set_background(*session->picture());
        describe_overview(OverviewState::drawn);
        // The picture is there to be seen; where the lyrics came from is not.
        if (!messages.lasting_shown())
            show_status(tr("波形の読み込みが完了しました"), STATUS_TOAST_SHOWTIME);
    });
    connect(session.get(), &SongSession::render_failed, this, [this](const QString &message) {
        show_status(tr("描画エラー: %1").arg(message), STATUS_TOAST_SHOWTIME);
        detail->show_render_error(message);
        describe_overview(OverviewState::failed, message);
    });
    connect(session.get(), &SongSession::unreadable, this, &MainWindow::show_unreadable_song);
    connect(session.get(), &SongSession::song_opened, this,
            [this] { audio_name_label->setText(QFileInfo(*session->path()).fileName()); });
    connect(session.get(), &SongSession::refused, this, &MainWindow::show_refused_song);
}

void MainWindow::show_refused_song(const QString &name, const QString &reason, const QString &details)
{
    if (!details.isEmpty())
        std::fprintf(stderr, "%s\n", qPrintable(details));
    const QString open_song = QFileInfo(session->path().value_or(QString())).fileName();
    show_error(tr("音声ファイルを読めません: %1（%2）。%3 を開いたままにします").arg(name, reason, open_song),
               STATUS_TOAST_SHOWTIME);
}

void MainWindow::show_unreadable_song(const QString &name, const QString &reason, const QString &details)
{
    if (!details.isEmpty())
        std::fprintf(stderr, "%s\n", qPrintable(details));
    wave_label->clear_background();
    wave_label->set_song_length(0);
    describe_overview(OverviewState::no_song);
    detail->show_song_missing();
    audio_name_label->setText(tr("音声ファイル: (未読み込み)"));
    transport->show_no_song();
    // The file never opened as a song: lyrics taken for it belong to no song.
    if (lyrics_tie.song() && !session->is_open())
        lyrics_tie.untie();
    show_error(tr("音声ファイルを読めません: %1（%2）").arg(name, reason), STATUS_TOAST_SHOWTIME);
}

void MainWindow::describe_overview(OverviewState state, const QString &error)
{
    // The view is a label: left alone, a screen reader would read its hidden
    // no-song text over the song's picture.
    const std::optional<QString> &path = session->path();
    const OverviewTexts texts = overview_texts(state, path ? QFileInfo(*path).fileName() : QString(), error);
    wave_label->setAccessibleName(texts.name);
    wave_label->setAccessibleDescription(texts.description);
}

void MainWindow::connect_position_views()
{
    PositionSliderStyle::apply_to(transport->position_slider());
    connect(wave_label, &WaveformWidget::seek_requested, this, &MainWindow::seek_from_view);

    // Marks follow the lines and the selection; the tick never touches them.
    // Reading every line's time takes most of a millisecond at 100,000 lines,
    // so the marks are placed once the command has run, once for a burst of
    // changes, and never inside a stamp.
    auto *marker_refresh = new QTimer(this);
    marker_refresh->setSingleShot(true);
    marker_refresh->setInterval(0);
    connect(marker_refresh, &QTimer::timeout, this, &MainWindow::show_stamp_markers);
    connect(&document, &LyricsDocument::changed, marker_refresh, qOverload<>(&QTimer::start));
    connect(list_view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &MainWindow::show_selected_marker);
}

void MainWindow::show_selected_marker()
{
    const int row = selected_row();
    const std::optional<int> selected = row >= 0 ? std::optional<int>(row) : std::nullopt;
    wave_label->set_selected_line(selected);
    detail->view()->set_selected_row(selected);
}

void MainWindow::seek_from_view(qint64 ms)
{
    if (!session->is_open())
        return;
    const qint64 d = session->player().get_duration_ms();
    if (d <= 0)
        return;
    // As with the slider, a seek ends a manual hold on a line.
    session->release_hold();
    // The very end would end the media; the last millisecond stays playable.
    session->player().set_time_ms(std::clamp<qint64>(ms, 0, d - 1));
}

void MainWindow::show_stamp_markers()
{
    detail->show_marks();
    wave_label->set_stamp_times(document.line_times());
    std::vector<bool> drafted(static_cast<std::size_t>(document.line_count()), false);
    for (const DraftedStamp &line : draft->review().drafted())
        drafted[static_cast<std::size_t>(line.row)] = true;
    wave_label->set_drafted_lines(std::move(drafted));
    // Rows inserted or removed above the selection move it without a
    // selection signal.
    show_selected_marker();
}

} // namespace tavrinel

// The detail view under the lyrics list: a few seconds around the playhead
// drawn from the song's peaks. It follows the tick, shows the lines' stamps
// and word times, seeks on a click, retimes a line whose mark is dragged and
// selects a line whose mark is double-clicked; Ctrl+wheel and Ctrl+= / Ctrl+-
// zoom it.

#include "app/app_constants.h"
#include "app/main_window.h"
#include "app/settings_store.h"
#include "lyrics/time_tags.h"
#include "waveform/detail_view_layout.h"
#include "waveform/detail_waveform_widget.h"
#include "waveform/waveform_render.h"

#include <QLineEdit>
#include <QListView>

#include <algorithm>

namespace tavrinel {

namespace {

// Translated where shown: the translator is installed after these exist.
constexpr const char *no_song_hint = QT_TRANSLATE_NOOP("tavrinel::MainWindow", "音楽ファイルを開くと波形が表示されます");
constexpr const char *rendering_placeholder = QT_TRANSLATE_NOOP("tavrinel::MainWindow", "波形を作成中…");

} // namespace

void MainWindow::connect_detail_view()
{
    detail_view->set_message(tr(no_song_hint));
    detail_view->setToolTip(tooltip_text(command(CommandId::zoom_detail), CTRL_CMD_STRING));
    show_detail_colours();
    connect(detail_view, &DetailWaveformWidget::pressed, this, &MainWindow::release_text_field_focus);
    connect(detail_view, &DetailWaveformWidget::seek_requested, this, &MainWindow::seek_from_view);
    connect(detail_view, &DetailWaveformWidget::retime_requested, this, &MainWindow::retime_line);
    connect(detail_view, &DetailWaveformWidget::word_retime_requested, this, &MainWindow::retime_word);
    connect(detail_view, &DetailWaveformWidget::line_activated, this, [this](int row) {
        if (row < 0 || row >= document.lines().size())
            return;
        // As a click on the list: a selection by hand.
        set_current_row(row);
        scroll_to_row(row, true);
    });
    detail_view->set_spectrogram_shown(config.show_spectrogram);
    connect(session.get(), &SongSession::peaks_changed, this, [this] {
        detail_view->set_ready_until(std::nullopt);
        detail_view->set_peaks(session->peaks());
    });
    // While the song is read, the part read so far; the rest shows as not ready.
    connect(session.get(), &SongSession::render_progress, this, [this](const PartialSong &part) {
        if (!part.peaks || part.peaks->is_empty())
            return;
        detail_view->set_ready_until(part.peaks->duration_ms());
        detail_view->set_spectrogram(part.spectrogram);
        detail_view->set_peaks(part.peaks);
    });
    // The spectrogram and the onsets come just before the peaks of the same render.
    connect(session.get(), &SongSession::voice_changed, this, [this] {
        detail_view->set_spectrogram(session->spectrogram());
        detail_view->set_voice_onsets(session->voice_onsets());
    });
    // The marks and the selected one come with the whole-song view's
    // (show_stamp_markers, show_selected_marker): once a burst of changes has run.
}

void MainWindow::toggle_spectrogram()
{
    config.show_spectrogram = !config.show_spectrogram;
    write_settings(settings, config, {settings_keys::show_spectrogram});
    detail_view->set_spectrogram_shown(config.show_spectrogram);
    show_status(config.show_spectrogram ? tr("スペクトログラムを表示しました")
                                        : tr("スペクトログラムを隠しました"),
                STATUS_TOAST_SHOWTIME);
}

void MainWindow::show_detail_marks()
{
    std::vector<DetailMarker> markers;
    std::vector<qint64> word_times;
    std::vector<DetailWordTick> ticks;
    for (int row = 0; row < document.line_count(); ++row) {
        const LineTimes &times = document.times(row);
        if (times.first_tag)
            markers.push_back({row, *times.first_tag, times.label});
        const std::vector<qint64> words = times.word_tag_times();
        word_times.insert(word_times.end(), words.begin(), words.end());
        if (!times.has_word_times())
            continue;
        // Each stamped word with the stamped words beside it, which a drag never passes.
        const LineSegments parts = document.segments(row);
        qint64 low = 0;
        std::optional<std::size_t> previous;
        for (qsizetype i = 0; i < parts.segments.size(); ++i) {
            const std::optional<qint64> ms = parts.segments.at(i).ms;
            if (!ms)
                continue;
            if (previous)
                ticks[*previous].high_ms = *ms;
            previous = ticks.size();
            ticks.push_back({row, static_cast<int>(i), *ms, low, parts.end_tag ? std::optional(parts.end_tag->ms) : std::nullopt});
            low = *ms;
        }
    }
    DetailMarks marks = marks_in_time_order(std::move(markers), std::move(word_times));
    std::stable_sort(ticks.begin(), ticks.end(),
                     [](const DetailWordTick &a, const DetailWordTick &b) { return a.ms < b.ms; });
    marks.word_ticks = std::move(ticks);
    detail_view->set_marks(std::move(marks));
}

void MainWindow::show_detail_colours()
{
    // Read as the render reads them; a text that names no colour is the
    // render's error to report, and the view keeps the colours it has.
    const std::optional<QColor> wave = colour_of_text(config.wave_color);
    const std::optional<QColor> background = colour_of_text(config.wave_bg_color);
    if (wave && background)
        detail_view->set_colours(*wave, *background);
}

void MainWindow::follow_in_detail_view(qint64 position_ms, qint64 length_ms)
{
    detail_view->set_song_length(length_ms);
    // Paused, the view keeps the selected line's mark in sight, so that a
    // nudged or dragged mark stays where it can be seen; playing, it follows
    // the playhead.
    const bool paused = !session->player().is_play_requested();
    detail_view->set_sight(paused ? document.line_time(selected_row()) : std::nullopt);
    detail_view->set_position(position_ms);
}

void MainWindow::show_detail_render_started()
{
    show_detail_colours();
    detail_view->set_message(tr(rendering_placeholder));
}

void MainWindow::show_detail_song_missing()
{
    detail_view->set_peaks(nullptr);
    detail_view->set_message(tr(no_song_hint));
}

void MainWindow::show_detail_render_error(const QString &message)
{
    detail_view->set_message(tr("描画エラー: %1").arg(message));
}

void MainWindow::retime_word(int row, int word, qint64 ms)
{
    const qint64 length = session->player().get_duration_ms();
    const qint64 target = length > 0 ? std::clamp<qint64>(ms, 0, length) : std::max<qint64>(ms, 0);
    if (const std::optional<qint64> moved = document.set_word_time(row, word, target))
        show_status(tr("ワード %1 のタイムスタンプ: %2").arg(QString::number(word + 1), format_time(*moved)),
                    STATUS_TOAST_SHOWTIME);
}

void MainWindow::retime_line(int row, qint64 ms)
{
    if (row < 0 || row >= document.line_count())
        return;
    const qint64 length = session->player().get_duration_ms();
    const qint64 target = length > 0 ? std::clamp<qint64>(ms, 0, length) : std::max<qint64>(ms, 0);
    const QString before = document.lines().at(row);
    if (!document.set_line_time(row, target)) {
        show_status(tr("行頭にタイムスタンプがありません"), STATUS_TOAST_SHOWTIME);
        return;
    }
    if (document.lines().at(row) == before)
        return;
    show_status(tr("タイムスタンプ: %1").arg(format_time(document.times(row).line_tags.first())),
                STATUS_TOAST_SHOWTIME);
}

} // namespace tavrinel

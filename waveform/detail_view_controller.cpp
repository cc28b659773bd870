#include "waveform/detail_view_controller.h"

#include "app/app_constants.h"
#include "app/command_table.h"
#include "app/settings_store.h"
#include "app/song_session.h"
#include "lyrics/line_voices.h"
#include "lyrics/lyrics_document.h"
#include "lyrics/time_tags.h"
#include "waveform/detail_view_layout.h"
#include "waveform/detail_waveform_widget.h"
#include "waveform/waveform_render.h"

#include <QCoreApplication>

#include <algorithm>

namespace tavrinel {

namespace {

// Translated where shown: the translator is installed after these exist.
constexpr const char *no_song_hint = QT_TRANSLATE_NOOP("tavrinel::MainWindow", "音楽ファイルを開くと波形が表示されます");
constexpr const char *rendering_placeholder = QT_TRANSLATE_NOOP("tavrinel::MainWindow", "波形を作成中…");

// The view's texts are the window's: they are translated with its own.
QString translated(const char *text)
{
    return QCoreApplication::translate("tavrinel::MainWindow", text);
}

DetailMarks marks_of(const LyricsDocument &document, const std::function<bool(int)> &is_drafted)
{
    std::vector<DetailMarker> markers;
    std::vector<qint64> word_times;
    std::vector<DetailWordTick> ticks;
    for (int row = 0; row < document.line_count(); ++row) {
        const LineTimes &times = document.times(row);
        if (times.first_tag) {
            const bool drafted = is_drafted && is_drafted(row);
            // A line's singer shows as its short name before the words, in the singer's colour.
            const QVariant singer = document.data(document.index(row), LyricsDocument::SingerRole);
            if (singer.isValid())
                markers.push_back({row, *times.first_tag,
                                   document.data(document.index(row), LyricsDocument::SingerNameRole).toString() + u' '
                                       + times.label,
                                   drafted, singer_colour_rgb(singer.toInt())});
            else
                markers.push_back({row, *times.first_tag, times.label, drafted});
        }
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
    return marks;
}

} // namespace

DetailViewController::DetailViewController(LyricsDocument &document, SongSession &session, const Settings &config,
                                           std::function<int()> selected_row, QObject *parent)
    : QObject(parent)
    , m_document(document)
    , m_session(session)
    , m_selected_row(std::move(selected_row))
    , m_view(new DetailWaveformWidget)
{
    m_view->setObjectName(QStringLiteral("detail_view"));
    m_view->set_message(translated(no_song_hint));
    m_view->setToolTip(tooltip_text(command(CommandId::zoom_detail), CTRL_CMD_STRING));
    show_colours(config);
    connect(m_view, &DetailWaveformWidget::retime_requested, this, &DetailViewController::retime_line);
    connect(m_view, &DetailWaveformWidget::word_retime_requested, this, &DetailViewController::retime_word);
    m_view->set_spectrogram_shown(config.show_spectrogram);
    connect(&m_session, &SongSession::peaks_changed, this, [this] {
        m_view->set_ready_until(std::nullopt);
        m_view->set_peaks(m_session.peaks());
    });
    // While the song is read, the part read so far; the rest shows as not ready.
    connect(&m_session, &SongSession::render_progress, this, [this](const PartialSong &part) {
        if (!part.peaks || part.peaks->is_empty())
            return;
        m_view->set_ready_until(part.peaks->duration_ms());
        m_view->set_spectrogram(part.spectrogram);
        m_view->set_peaks(part.peaks);
    });
    // The spectrogram and the onsets come just before the peaks of the same render.
    connect(&m_session, &SongSession::voice_changed, this, [this] {
        m_view->set_spectrogram(m_session.spectrogram());
        m_view->set_voice_onsets(m_session.voice_onsets());
    });
    // The marks and the selected one come with the whole-song view's: once a
    // burst of changes has run.
}

void DetailViewController::show_marks()
{
    m_view->set_marks(marks_of(m_document, m_is_drafted));
}

void DetailViewController::show_colours(const Settings &config)
{
    // Read as the render reads them; a text that names no colour is the
    // render's error to report, and the view keeps the colours it has.
    const std::optional<QColor> wave = colour_of_text(config.wave_color);
    const std::optional<QColor> background = colour_of_text(config.wave_bg_color);
    if (wave && background)
        m_view->set_colours(*wave, *background);
}

void DetailViewController::follow(qint64 position_ms, qint64 length_ms)
{
    m_view->set_song_length(length_ms);
    // Paused, the view keeps the selected line's mark in sight, so that a
    // nudged or dragged mark stays where it can be seen; playing, it follows
    // the playhead.
    const bool paused = !m_session.player().is_play_requested();
    m_view->set_sight(paused ? m_document.line_time(m_selected_row()) : std::nullopt);
    m_view->set_position(position_ms);
}

void DetailViewController::show_render_started(const Settings &config)
{
    show_colours(config);
    m_view->set_message(translated(rendering_placeholder));
}

void DetailViewController::show_song_missing()
{
    m_view->set_peaks(nullptr);
    m_view->set_message(translated(no_song_hint));
}

void DetailViewController::show_render_error(const QString &message)
{
    m_view->set_message(QCoreApplication::translate("tavrinel::MainWindow", "描画エラー: %1").arg(message));
}

void DetailViewController::retime_word(int row, int word, qint64 ms)
{
    const qint64 length = m_session.player().get_duration_ms();
    const qint64 target = length > 0 ? std::clamp<qint64>(ms, 0, length) : std::max<qint64>(ms, 0);
    if (const std::optional<qint64> moved = m_document.set_word_time(row, word, target))
        emit status_message(QCoreApplication::translate("tavrinel::MainWindow", "ワード %1 のタイムスタンプ: %2")
                                .arg(QString::number(word + 1), format_time(*moved)));
}

void DetailViewController::retime_line(int row, qint64 ms)
{
    if (row < 0 || row >= m_document.line_count())
        return;
    const qint64 length = m_session.player().get_duration_ms();
    const qint64 target = length > 0 ? std::clamp<qint64>(ms, 0, length) : std::max<qint64>(ms, 0);
    const QString before = m_document.lines().at(row);
    const bool was_drafted = m_is_drafted && m_is_drafted(row);
    if (!m_document.set_line_time(row, target)) {
        emit status_message(QCoreApplication::translate("tavrinel::MainWindow", "行頭にタイムスタンプがありません"));
        return;
    }
    if (m_document.lines().at(row) == before)
        return;
    if (was_drafted)
        emit drafted_line_retimed(row);
    emit status_message(QCoreApplication::translate("tavrinel::MainWindow", "タイムスタンプ: %1")
                            .arg(format_time(m_document.times(row).line_tags.first())));
}

} // namespace tavrinel

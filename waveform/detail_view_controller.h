#pragma once

// The detail view's wiring to the lyrics and the song: it shows the lines'
// stamps and word times as marks, the session's peaks, spectrogram and voice
// onsets, follows the playhead, and retimes a line or a word whose mark is
// dragged. The view itself only draws and reports; the window connects the
// requests that need it (a seek, a selection, the focus of a text field).

#include <QObject>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <utility>

namespace tavrinel {

class DetailWaveformWidget;
class LyricsDocument;
class SongSession;
struct Settings;

class DetailViewController : public QObject
{
    Q_OBJECT

public:
    // The view is made here and given to the window's layout, which owns it.
    // selected_row: the list's selected row, -1 for none.
    DetailViewController(LyricsDocument &document, SongSession &session, const Settings &config,
                         std::function<int()> selected_row, QObject *parent = nullptr);

    [[nodiscard]] DetailWaveformWidget *view() const { return m_view; }

    // Every line's stamp and stamped words, as marks in time order.
    void show_marks();
    // The picture's colours, as the render reads them from the settings.
    void show_colours(const Settings &config);
    // Called by the tick with the playhead and the song's length.
    void follow(qint64 position_ms, qint64 length_ms);
    void show_render_started(const Settings &config);
    // Back to the hint a window without a song shows.
    void show_song_missing();
    void show_render_error(const QString &message);

    // Which lines hold a stamp the program proposed and nobody confirmed:
    // their marks look drafted.
    void set_drafted_rule(std::function<bool(int)> is_drafted) { m_is_drafted = std::move(is_drafted); }

    // Moves row's leading stamp to ms (within the song) as one undo step.
    void retime_line(int row, qint64 ms);
    // Moves a stamped word of row to ms (within its neighbours) as one undo step.
    void retime_word(int row, int word, qint64 ms);

signals:
    // A message for the status bar, shown for the usual time.
    void status_message(const QString &text);
    // A drafted line's mark was dragged: the person has corrected it.
    void drafted_line_retimed(int row);

private:
    LyricsDocument &m_document;
    SongSession &m_session;
    // Asked only while paused: reading the selection costs more than the rest of a tick.
    std::function<int()> m_selected_row;
    DetailWaveformWidget *m_view = nullptr;
    std::function<bool(int)> m_is_drafted;
};

} // namespace tavrinel

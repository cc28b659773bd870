#pragma once

// A strip that shows a few seconds of the song around the playhead (or
// around a time it is asked to keep in sight), drawn live from the song's
// peaks: it scrolls with playback, marks each stamped
// line with the start of its text and each word time with a short tick, and
// labels the seconds. Under the waveform a band can show the song's
// spectrogram, where a voice shows as stacked partials; short ticks mark
// where a voice begins. A click asks to seek; a mark dragged and let go asks
// to retime its line (landing on a voice onset within 80 ms unless Shift is
// held); a double-click on a mark asks to select its line. Ctrl+wheel zooms.
// Without peaks it shows a message instead.

#include "waveform/detail_view_layout.h"
#include "waveform/spectrogram.h"
#include "waveform/waveform_render.h"

#include <QColor>
#include <QImage>
#include <QStaticText>
#include <QWidget>

#include <memory>
#include <optional>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tavrinel {

class DetailWaveformWidget : public QWidget
{
    Q_OBJECT

public:
    // The least height of the strip, and the height it wants without the
    // band; it grows with the room a layout gives it.
    static constexpr int STRIP_HEIGHT = 100;
    // Added to the height the strip wants while the spectrogram band shows;
    // the band takes half of any height beyond the two (up to its largest),
    // and its share of less.
    static constexpr int SPECTROGRAM_HEIGHT = 48;
    // The band grows no taller: the cost of drawing it (whole after a seek
    // or a zoom) grows with its area, and past this the waveform takes the room.
    static constexpr int SPECTROGRAM_MAX_HEIGHT = 128;

    explicit DetailWaveformWidget(QWidget *parent = nullptr);

    // Null clears the picture; the message shows instead.
    void set_peaks(std::shared_ptr<const PeakData> peaks);
    // Null leaves the band empty.
    void set_spectrogram(std::shared_ptr<const Spectrogram> spectrogram);
    // Where a voice begins, in ms, in time order; null for none.
    void set_voice_onsets(std::shared_ptr<const std::vector<qint64>> onsets);
    // The peaks, the spectrogram and the voice onsets of one render.
    void set_song(const RenderedSong &song);
    // While the song is still read: the peaks and the spectrogram reach as
    // far as ms, and what lies after it is drawn as not ready yet. Nothing
    // when all of it is ready.
    void set_ready_until(std::optional<qint64> ms);
    [[nodiscard]] std::optional<qint64> ready_until() const { return ready_ms; }
    // Shows or hides the spectrogram band; the height the strip wants grows
    // or shrinks by the band's.
    void set_spectrogram_shown(bool shown);
    // The band's height in a strip of the given height; 0 while it is hidden.
    [[nodiscard]] int spectrogram_height(int strip_height) const;
    [[nodiscard]] QSize sizeHint() const override;
    // The song's length as the player knows it; the drawn and clicked times stay within it.
    void set_song_length(qint64 ms);
    // Repaints only when the window or the playhead's column changed.
    void set_position(qint64 ms);
    // While set, the view keeps this time in sight instead of following the
    // playhead (see window_keeping_in_sight); the playhead is drawn where it
    // is, when that is in view. Nothing: follow the playhead.
    void set_sight(std::optional<qint64> ms);
    [[nodiscard]] std::optional<qint64> sight() const { return sight_ms; }
    void set_marks(DetailMarks marks);
    void set_selected_row(std::optional<int> row);
    // A box over the word chosen from the keyboard: from its time to the next
    // word's (or a short width); nothing for none.
    void set_word_box(std::optional<std::pair<qint64, qint64>> span_ms);
    [[nodiscard]] std::optional<std::pair<qint64, qint64>> word_box() const { return box; }
    // What shows while there are no peaks: a hint, a render under way, an error.
    void set_message(const QString &text);
    void set_colours(const QColor &wave, const QColor &background);
    // Positive steps zoom in (a shorter span); the span stays within its limits.
    void zoom(int steps);
    void set_span(qint64 ms);

    [[nodiscard]] qint64 span_ms() const { return span; }
    [[nodiscard]] qint64 position_ms() const { return position; }
    [[nodiscard]] qint64 song_length() const { return length_ms; }
    [[nodiscard]] const DetailWindow &shown_window() const { return window; }
    [[nodiscard]] const std::shared_ptr<const PeakData> &peaks() const { return peak_data; }
    [[nodiscard]] const std::shared_ptr<const Spectrogram> &spectrogram() const { return spectrogram_data; }
    [[nodiscard]] std::span<const qint64> voice_onsets() const;
    [[nodiscard]] bool spectrogram_shown() const { return spectrogram_visible; }
    [[nodiscard]] const DetailMarks &marks() const { return line_marks; }
    [[nodiscard]] std::optional<int> selected_row() const { return selected; }
    // The message when it is what the view shows; empty while the waveform shows.
    [[nodiscard]] QString shown_message() const;
    // The marks as the view draws them now, a dragged one where it is dragged.
    [[nodiscard]] std::vector<PlacedMarker> placed_markers() const;

    // Draws the view into painter over a width x height area, as paintEvent
    // does; with an area, only what lies in it needs to be right.
    void paint(QPainter &painter, int width, int height, const QRect &area = {});

    [[nodiscard]] static QColor word_tick_colour() { return {255, 170, 0}; }
    [[nodiscard]] static QColor voice_tick_colour() { return {90, 220, 255}; }

signals:
    // A click away from the marks, at a time of the song.
    void seek_requested(qint64 ms);
    // A mark dragged to another time and let go there (snapped to 10 ms).
    void retime_requested(int row, qint64 ms);
    // A word tick dragged and let go, as a mark is, within its neighbours.
    void word_retime_requested(int row, int word, qint64 ms);
    // A double-click on a mark.
    void line_activated(int row);
    // Any press on the view, so that the window can take the focus from a text field.
    void pressed();
    void span_changed(qint64 ms);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    struct Drag {
        int row = 0;
        std::optional<std::size_t> word_tick; // a word tick of the marks, when one is dragged
        qint64 mark_ms = 0;  // the line's time when the drag began
        qint64 press_ms = 0; // the time under the pointer then
        qint64 now_ms = 0;   // where the mark is shown
    };

    [[nodiscard]] bool shows_waveform() const { return peak_data && !peak_data->is_empty() && length_ms > 0; }
    [[nodiscard]] qint64 song_end() const;
    // Places the window for the position; repaints when what shows changed.
    void place_window();
    [[nodiscard]] qint64 pointer_time(double x) const;
    // Where the dragged mark lands for the pointer at x.
    [[nodiscard]] qint64 drag_target(double x, Qt::KeyboardModifiers modifiers) const;
    [[nodiscard]] const QStaticText &label_text(const QString &text);

    // What the tape was drawn for, apart from the window; the tape is drawn
    // afresh when any of it changes.
    struct TapeLook {
        QSize size;
        qreal pixel_ratio = 1;
        qint64 span_ms = 0;
        qint64 song_ms = 0;
        int wave_top = 0;
        int wave_bottom = 0;
        int band_top = 0;
        int band_height = 0;
        int end_x = 0;
        int ready_x = 0; // from here on not ready yet
        int label_bottom = 0;
        int marks_bottom = 0; // the lowest row of a mark's line
        // The line marks are drawn in the tape, except while one is dragged.
        bool marks = true;
        friend bool operator==(const TapeLook &, const TapeLook &) = default;
    };
    // Brings the tape to the window: scrolled by the columns the window moved
    // and drawn in the new columns and where a mark changed only, or drawn
    // whole. Gives the columns [from, to) that show differently from before
    // for anything but the scroll.
    std::vector<std::pair<int, int>> update_tape(const TapeLook &look);
    // Draws the tape's columns in each range [from, to): background,
    // waveform, band and marks.
    void draw_tape_columns(const TapeLook &look, const std::vector<std::pair<int, int>> &ranges);
    // The columns [from, to) where the marks the tape shows and the marks
    // placed now are drawn differently, after a scroll by shift columns.
    [[nodiscard]] std::vector<std::pair<int, int>> changed_mark_columns(const std::vector<PlacedMarker> &before,
                                                                       const std::vector<PlacedMarker> &now,
                                                                       int shift, int width) const;
    // Draws the line marks (each with its label) that reach into the columns [from, to).
    void draw_marks(QPainter &painter, const std::vector<PlacedMarker> &placed, int label_bottom, int marks_bottom,
                    qreal pixel_ratio, int from, int to);
    // The tape must be drawn whole at the next paint.
    void drop_tape() { tape = QImage(); }

    std::shared_ptr<const PeakData> peak_data;
    std::shared_ptr<const Spectrogram> spectrogram_data;
    std::optional<qint64> ready_ms;
    std::shared_ptr<const std::vector<qint64>> onsets;
    bool spectrogram_visible = false;
    QImage band_image;
    // The picture under the marks and the playhead (background, waveform,
    // band) for tape_window. The waveform moves like a tape, column by
    // column, so a scrolled view keeps what it drew and draws only the
    // columns that came into view. A ring: the view's first column is at
    // tape_origin, the last ones wrap round to its start.
    QImage tape;
    int tape_origin = 0;
    DetailWindow tape_window;
    TapeLook tape_look;
    // The line marks as the tape shows them (placed for tape_window).
    std::vector<PlacedMarker> tape_marks;
    qint64 length_ms = 0;
    qint64 position = 0;
    std::optional<qint64> sight_ms;
    qint64 span = DETAIL_DEFAULT_SPAN_MS;
    DetailWindow window;
    int playhead_x = -1;
    DetailMarks line_marks;
    std::optional<int> selected;
    std::optional<std::pair<qint64, qint64>> box;
    std::optional<Drag> drag;
    QString message;
    QColor wave_colour{0, 255, 0};
    QColor background_colour{0, 0, 0};
    int wheel_remainder = 0;
    std::vector<PeakRange> extents;
    std::unordered_map<QString, QStaticText> label_cache;
};

} // namespace tavrinel

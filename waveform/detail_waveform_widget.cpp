#include "waveform/detail_waveform_widget.h"

#include "lyrics/time_tags.h"
#include "waveform/spectrogram_band.h"
#include "waveform/voice_onsets.h"
#include "waveform/waveform_widget.h"

#include <QFontMetrics>
#include <QLine>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QtMath>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <limits>

namespace tavrinel {

namespace {

// The bands of the strip from the top: line labels, waveform, spectrogram
// (when shown), word ticks, time labels.
struct Bands {
    int label_bottom = 0;
    int wave_bottom = 0;
    int spectrogram_top = 0; // equal to spectrogram_bottom when hidden
    int spectrogram_bottom = 0;
    int ticks_bottom = 0;
    int height = 0;
};

// Measures up from the bottom edge, leaving the waveform what remains under the labels. For height
// 100 and text height 14, labels end at 16, word ticks at 85 and the waveform at 75. A spectrogram
// of 30 takes 45 to 75 and moves the waveform's end to 44.
Bands bands_of(int height, int text_height, int spectrogram_height)
{
    Bands bands;
    bands.height = height;
    bands.label_bottom = text_height + 2;
    bands.ticks_bottom = height - text_height - 1;
    bands.spectrogram_bottom = bands.ticks_bottom - 10;
    bands.spectrogram_top = bands.spectrogram_bottom - spectrogram_height;
    bands.wave_bottom = spectrogram_height > 0 ? bands.spectrogram_top - 1 : bands.spectrogram_bottom;
    return bands;
}

// Checked in set_marks, not on insertion, so the cache can pass this size until the next change of
// marks.
constexpr std::size_t max_cached_labels = 2'000;

// The columns [from, to) a mark's line and label may touch, with the column
// on its left, where its line spills at more than one device pixel a pixel.
std::pair<int, int> mark_columns(const PlacedMarker &marker)
{
    return {marker.x - 1, marker.x + std::max(marker.label_room, 1) + 2};
}

// Overlapping or touching ranges [from, to) joined, within [0, width).
std::vector<std::pair<int, int>> joined_ranges(std::vector<std::pair<int, int>> ranges, int width)
{
    std::sort(ranges.begin(), ranges.end());
    std::vector<std::pair<int, int>> joined;
    for (auto [from, to] : ranges) {
        from = std::max(from, 0);
        to = std::min(to, width);
        if (from >= to)
            continue;
        if (!joined.empty() && from <= joined.back().second)
            joined.back().second = std::max(joined.back().second, to);
        else
            joined.emplace_back(from, to);
    }
    return joined;
}

} // namespace

DetailWaveformWidget::DetailWaveformWidget(QWidget *parent)
    : QWidget(parent)
{
    setMinimumHeight(STRIP_HEIGHT);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Without tracking, move events arrive only while a button is held, and the cursor could not
    // change over a mark.
    setMouseTracking(true);
    // Qt then skips erasing the background, which obliges paint to cover the whole area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    QFont small = font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    setFont(small);
}

void DetailWaveformWidget::set_peaks(std::shared_ptr<const PeakData> peaks)
{
    if (peaks == peak_data)
        return;
    peak_data = std::move(peaks);
    drop_tape();
    drag.reset();
    place_window();
    update();
}

void DetailWaveformWidget::set_spectrogram(std::shared_ptr<const Spectrogram> spectrogram)
{
    if (spectrogram == spectrogram_data)
        return;
    spectrogram_data = std::move(spectrogram);
    drop_tape();
    if (spectrogram_visible)
        update();
}

void DetailWaveformWidget::set_voice_onsets(std::shared_ptr<const std::vector<qint64>> voice)
{
    if (voice == onsets)
        return;
    onsets = std::move(voice);
    update();
}

// The span points into the shared vector and is valid only while onsets still holds it. Without
// onsets it is empty, so dragging finds nothing to snap to.
std::span<const qint64> DetailWaveformWidget::voice_onsets() const
{
    return onsets ? std::span<const qint64>(*onsets) : std::span<const qint64>();
}

// Each setter compares pointers first, so handing over the same song again neither repaints nor
// ends a drag.
void DetailWaveformWidget::set_song(const RenderedSong &song)
{
    set_spectrogram(song.spectrogram);
    set_voice_onsets(song.voice_onsets);
    set_peaks(song.peaks);
}

void DetailWaveformWidget::set_ready_until(std::optional<qint64> ms)
{
    if (ms == ready_ms)
        return;
    ready_ms = ms;
    drop_tape();
    update();
}

void DetailWaveformWidget::set_spectrogram_shown(bool shown)
{
    if (shown == spectrogram_visible)
        return;
    spectrogram_visible = shown;
    drop_tape();
    // A strip on its own, outside any layout, is as tall as it wants to be.
    if (!parentWidget())
        resize(width(), sizeHint().height());
    updateGeometry();
    update();
}

// Above the wanted height the band takes half of the surplus up to its maximum, leaving the rest
// to the waveform: 20 px more strip gives 10 px more band. Below it the band shrinks in proportion
// to the strip.
int DetailWaveformWidget::spectrogram_height(int strip_height) const
{
    if (!spectrogram_visible)
        return 0;
    constexpr int wanted = STRIP_HEIGHT + SPECTROGRAM_HEIGHT;
    // Squeezed below the height it wants, the band gives up its share.
    if (strip_height < wanted)
        return std::max(0, strip_height) * SPECTROGRAM_HEIGHT / wanted;
    return std::min(SPECTROGRAM_MAX_HEIGHT, SPECTROGRAM_HEIGHT + (strip_height - wanted) / 2);
}

QSize DetailWaveformWidget::sizeHint() const
{
    return {400, STRIP_HEIGHT + (spectrogram_visible ? SPECTROGRAM_HEIGHT : 0)};
}

void DetailWaveformWidget::set_song_length(qint64 ms)
{
    ms = std::max<qint64>(ms, 0);
    if (ms == length_ms)
        return;
    length_ms = ms;
    place_window();
    // Repaints even if place_window found nothing to move, because the dimmed area past the end
    // and the time labels depend on the length as well.
    update();
}

// Requests no repaint of its own: place_window does so only when the window or the playhead's
// column changes, so frequent calls within one pixel stay cheap.
void DetailWaveformWidget::set_position(qint64 ms)
{
    position = ms;
    place_window();
}

void DetailWaveformWidget::set_sight(std::optional<qint64> ms)
{
    if (ms == sight_ms)
        return;
    sight_ms = ms;
    place_window();
}

void DetailWaveformWidget::set_marks(DetailMarks marks)
{
    if (marks == line_marks)
        return;
    line_marks = std::move(marks);
    // A word tick being dragged may be gone from the new marks.
    if (drag && drag->word_tick)
        drag.reset();
    if (label_cache.size() > max_cached_labels)
        label_cache.clear();
    drop_tape();
    update();
}

void DetailWaveformWidget::set_selected_row(std::optional<int> row)
{
    if (row == selected)
        return;
    const std::optional<int> before = selected;
    selected = row;
    if (!shows_waveform()) {
        update();
        return;
    }
    // Only the marks of the two lines look different (the playing view moves
    // its selection up to every tick).
    for (const PlacedMarker &marker : placed_markers()) {
        if (marker.row == before || marker.row == row) {
            const auto [from, to] = mark_columns(marker);
            update(QRect(from - 1, 0, to - from + 2, height()));
        }
    }
}

void DetailWaveformWidget::set_message(const QString &text)
{
    if (text == message)
        return;
    message = text;
    update();
}

void DetailWaveformWidget::set_colours(const QColor &wave, const QColor &background)
{
    wave_colour = wave;
    background_colour = background;
    drop_tape();
    update();
}

void DetailWaveformWidget::zoom(int steps)
{
    set_span(span_after_zoom(span, steps));
}

void DetailWaveformWidget::set_span(qint64 ms)
{
    ms = clamp_span(ms);
    // Compared after clamping, so zooming on at a limit emits nothing, and a listener that sets
    // the same span back causes no loop.
    if (ms == span)
        return;
    span = ms;
    place_window();
    update();
    emit span_changed(span);
}

QString DetailWaveformWidget::shown_message() const
{
    return shows_waveform() ? QString() : message;
}

qint64 DetailWaveformWidget::song_end() const
{
    return length_ms;
}

void DetailWaveformWidget::place_window()
{
    const DetailWindow placed = sight_ms ? window_keeping_in_sight(window, *sight_ms, span, width(), song_end())
                                         : detail_window(position, span, width(), song_end());
    const int x = placed.axis.column_of(std::clamp<qint64>(position, 0, song_end())).value_or(-1);
    if (placed == window && x == playhead_x)
        return;
    const bool scrolled = !(placed == window);
    const int before = playhead_x;
    window = placed;
    playhead_x = x;
    if (!shows_waveform())
        return;
    if (scrolled) {
        update();
        return;
    }
    // Only the playhead moved: its old and new strips (the pen is 2 px wide).
    for (const int at : {before, x}) {
        if (at >= 0)
            update(QRect(at - 2, 0, 5, height()));
    }
}

qint64 DetailWaveformWidget::pointer_time(double x) const
{
    return std::min(window.axis.time_at(x), song_end());
}

// Used for both the preview and the release, so a mark lands where it was last shown if pointer
// and modifiers are unchanged. Needs an active drag. Shift leaves out the pull towards voice
// onsets but keeps the 10 ms steps.
qint64 DetailWaveformWidget::drag_target(double x, Qt::KeyboardModifiers modifiers) const
{
    const qint64 target = (modifiers & Qt::ShiftModifier)
        ? dragged_time(drag->mark_ms, drag->press_ms, pointer_time(x), song_end())
        : dragged_time_on_voice(drag->mark_ms, drag->press_ms, pointer_time(x), song_end(), voice_onsets(),
                                VOICE_DRAG_SNAP_MS);
    if (!drag->word_tick)
        return target;
    // A word stays between the words beside it.
    const DetailWordTick &tick = line_marks.word_ticks.at(*drag->word_tick);
    return std::min(std::max(target, tick.low_ms), tick.high_ms.value_or(target));
}

void DetailWaveformWidget::set_word_box(std::optional<std::pair<qint64, qint64>> span_ms)
{
    if (span_ms == box)
        return;
    box = span_ms;
    update();
}

std::vector<PlacedMarker> DetailWaveformWidget::placed_markers() const
{
    std::optional<MovedMarker> moved;
    if (drag && !drag->word_tick)
        moved = MovedMarker{drag->row, drag->now_ms};
    return place_markers(line_marks.markers, window, selected, moved);
}

const QStaticText &DetailWaveformWidget::label_text(const QString &text)
{
    auto found = label_cache.find(text);
    if (found == label_cache.end()) {
        QStaticText prepared(text);
        // Labels come from lyrics; as plain text, characters that look like markup are drawn as
        // they stand.
        prepared.setTextFormat(Qt::PlainText);
        prepared.prepare(QTransform(), font());
        found = label_cache.emplace(text, prepared).first;
    }
    return found->second;
}

void DetailWaveformWidget::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    paint(painter, width(), height(), event->rect());
}

void DetailWaveformWidget::paint(QPainter &painter, int w, int h, const QRect &area)
{
    const QColor text_colour = background_colour.lightness() < 128 ? QColor(220, 220, 220) : QColor(40, 40, 40);
    if (!shows_waveform()) {
        painter.fillRect(0, 0, w, h, background_colour);
        painter.setPen(text_colour);
        painter.drawText(QRect(0, 0, w, h), Qt::AlignCenter | Qt::TextWordWrap, message);
        return;
    }
    const QFontMetrics metrics(font());
    const Bands bands = bands_of(h, metrics.height(), spectrogram_height(h));
    const TimeAxis &axis = window.axis;

    // Past the song's end the strip is dimmed and empty.
    const int end_x = std::min(w, static_cast<int>(std::ceil(axis.x_of(song_end()))));
    const int ready_x =
        ready_ms ? std::clamp(static_cast<int>(std::floor(axis.x_of(static_cast<double>(*ready_ms)))), 0, end_x) : end_x;
    const qreal pixel_ratio = painter.device() ? painter.device()->devicePixelRatio() : 1.0;
    const bool marks_in_tape = !(drag && !drag->word_tick);
    const std::vector<std::pair<int, int>> redrawn = update_tape(
        TapeLook{QSize(w, h), pixel_ratio, window.axis.span_ms, song_end(), bands.label_bottom + 1, bands.wave_bottom,
                 bands.spectrogram_top, bands.spectrogram_bottom - bands.spectrogram_top, end_x, ready_x,
                 bands.label_bottom, bands.spectrogram_bottom, marks_in_tape});
    // A mark that changed where this paint does not reach shows at the next.
    if (!area.isNull()) {
        for (const auto &[from, to] : redrawn) {
            const QRect changed(from, 0, to - from, h);
            if (!area.contains(changed))
                update(changed);
        }
    }
    // The ring's part from the view's first column, then the part before it.
    const int origin = tape_origin;
    if (origin == 0) {
        painter.drawImage(QPoint(0, 0), tape);
    } else {
        const qreal ratio = tape.devicePixelRatio();
        painter.drawImage(QRectF(0, 0, w - origin, h), tape, QRectF(origin * ratio, 0, (w - origin) * ratio, h * ratio));
        painter.drawImage(QRectF(w - origin, 0, origin, h), tape, QRectF(0, 0, origin * ratio, h * ratio));
    }

    // Seconds along the bottom, each centred under its tick: a tick beside
    // the text read as part of it.
    painter.setPen(text_colour);
    for (const TimeLabel &label : time_labels(axis, song_end())) {
        painter.drawLine(label.x, bands.ticks_bottom - 5, label.x, bands.ticks_bottom - 2);
        const QStaticText &text = label_text(label.text);
        const int text_width = static_cast<int>(text.size().width());
        const int left = std::clamp(label.x - text_width / 2, 0, std::max(0, w - text_width));
        painter.drawStaticText(left, bands.ticks_bottom, text);
    }

    // Word ticks under the line marks.
    painter.setPen(word_tick_colour());
    QList<QLine> ticks;
    std::vector<qint64> tick_times = line_marks.word_times;
    if (drag && drag->word_tick) {
        // The dragged tick shows where it would land.
        const qint64 from = line_marks.word_ticks.at(*drag->word_tick).ms;
        const auto found = std::find(tick_times.begin(), tick_times.end(), from);
        if (found != tick_times.end())
            *found = drag->now_ms;
    }
    for (const int x : word_tick_columns(tick_times, window))
        ticks.append(QLine(x, bands.spectrogram_bottom + 2, x, bands.ticks_bottom - 1));
    painter.drawLines(ticks);
    if (box) {
        const int left = axis.column_of(box->first).value_or(box->first < window.axis.time_at(0) ? 0 : w);
        const int right = std::max(left + 4, axis.column_of(box->second).value_or(box->second < window.axis.time_at(0) ? 0 : w));
        if (right > 0 && left < w) {
            painter.setPen(word_tick_colour());
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(QRect(left, bands.spectrogram_bottom + 1, right - left, bands.ticks_bottom - bands.spectrogram_bottom - 2));
        }
    }

    // While a line's mark is dragged, the marks are drawn over the tape.
    if (!marks_in_tape) {
        const int from = area.isNull() ? 0 : area.left();
        const int to = area.isNull() ? w : area.right() + 1;
        draw_marks(painter, placed_markers(), bands.label_bottom, bands.spectrogram_bottom, pixel_ratio, from, to);
    }

    // Where a voice begins: short ticks on the waveform's lower edge, over
    // the marks, so that a stamp's distance from the voice shows.
    if (onsets && !onsets->empty()) {
        painter.setPen(voice_tick_colour());
        QList<QLine> voice_ticks;
        for (const int x : word_tick_columns(*onsets, window))
            voice_ticks.append(QLine(x, bands.wave_bottom - 7, x, bands.wave_bottom));
        painter.drawLines(voice_ticks);
    }

    if (playhead_x >= 0) {
        painter.setPen(QPen(Qt::red, 2));
        painter.drawLine(playhead_x, 0, playhead_x, h);
    }
}

void DetailWaveformWidget::draw_marks(QPainter &painter, const std::vector<PlacedMarker> &placed, int label_bottom,
                                      int marks_bottom, qreal pixel_ratio, int from, int to)
{
    const QColor text_colour = background_colour.lightness() < 128 ? QColor(220, 220, 220) : QColor(40, 40, 40);
    // Line marks, each with the start of its text; a label covers the part of
    // the one before that would run into it.
    // A 1 px line is filled as the rectangle the pen would cover: the same
    // pixels at any pixel ratio, without the stroker's cost for each pixel
    // (and at one device pixel a pixel, in whole pixels: the fastest fill).
    // The marks lie in the order of their columns (a moved one may lie out of
    // it): a label reaches no further than the next column with a mark, so
    // the marks before the first at or after from are passed over but for
    // the ones in the column just before it.
    auto first = std::lower_bound(placed.begin(), placed.end(), from,
                                  [](const PlacedMarker &marker, int column) { return marker.x < column; });
    if (std::any_of(placed.begin(), placed.end(), [](const PlacedMarker &marker) { return marker.moving; }))
        first = placed.begin();
    while (first != placed.begin() && mark_columns(*std::prev(first)).second > from)
        --first;
    for (auto it = first; it != placed.end(); ++it) {
        const PlacedMarker &marker = *it;
        // A mark whose line and label lie outside the columns is passed over.
        const auto [left, right] = mark_columns(marker);
        if (!marker.moving && (left >= to || right <= from))
            continue;
        const QColor colour = marker.selected || marker.moving ? WaveformWidget::selected_marker_colour()
            : marker.drafted                                    ? WaveformWidget::drafted_marker_colour()
                                                                : WaveformWidget::marker_colour();
        if (marker.moving) {
            painter.setPen(QPen(colour, 2));
            painter.drawLine(marker.x, 0, marker.x, marks_bottom);
        } else if (pixel_ratio == 1.0) {
            painter.fillRect(QRect(marker.x, 0, 1, marks_bottom + 1), colour);
        } else {
            painter.fillRect(QRectF(marker.x - 0.5, -0.5, 1.0, marks_bottom + 1.0), colour);
        }
        const QString text = marker.moving ? format_time(marker.ms) : marker.label;
        if (text.isEmpty() || marker.label_room < 8)
            continue;
        const QStaticText &label = label_text(text);
        const int room = marker.moving ? static_cast<int>(label.size().width()) + 4 : marker.label_room - 3;
        const int label_width = std::min(static_cast<int>(label.size().width()) + 4, room);
        painter.fillRect(marker.x + 1, 0, label_width, label_bottom, background_colour);
        painter.save();
        // Within the clip the tape draws its columns in.
        painter.setClipRect(marker.x + 1, 0, label_width, label_bottom, Qt::IntersectClip);
        painter.setPen(marker.selected || marker.moving ? colour
                       : marker.singer_rgb               ? QColor::fromRgb(*marker.singer_rgb)
                                                         : text_colour);
        painter.drawStaticText(marker.x + 3, 1, label);
        painter.restore();
    }
}

std::vector<std::pair<int, int>> DetailWaveformWidget::update_tape(const TapeLook &look)
{
    const int w = look.size.width();
    const qint64 shift = window.first_column - tape_window.first_column;
    // Scrolled only while whole columns are whole device pixels and no
    // dimmed end is in view (the end stands still while it shows).
    const bool scrollable = !tape.isNull() && look == tape_look && look.ready_x >= look.end_x && window.axis.width == tape_window.axis.width
        && look.pixel_ratio == std::floor(look.pixel_ratio) && look.end_x >= w && std::abs(shift) < w;
    std::vector<PlacedMarker> before = std::move(tape_marks);
    tape_marks = look.marks ? placed_markers() : std::vector<PlacedMarker>();
    if (scrollable) {
        const int columns = static_cast<int>(shift);
        // Marks that look different now (the selection moved, a label has
        // more or less room at an edge, a mark's column rounds the other way
        // against the waveform's) are drawn again where they were and are.
        std::vector<std::pair<int, int>> changed = changed_mark_columns(before, tape_marks, columns, w);
        std::vector<std::pair<int, int>> drawn = changed;
        if (columns != 0) {
            // A ring: the columns stay where they were drawn, the view's first
            // column moves on.
            tape_origin = ((tape_origin + columns) % w + w) % w;
            tape_window = window;
            // The column at the far edge had a neighbour beyond it before, which
            // may have spilled into it; it is drawn again with the new ones.
            if (columns > 0) {
                drawn.emplace_back(w - columns, w);
                drawn.emplace_back(0, 1);
            } else {
                drawn.emplace_back(0, -columns);
                drawn.emplace_back(w - 1, w);
            }
        }
        draw_tape_columns(look, joined_ranges(std::move(drawn), w));
        return changed;
    }
    // Drawn whole for the same look and window (at a pixel ratio it cannot
    // scroll at), only the marks that changed show differently.
    const bool same_picture = !tape.isNull() && look == tape_look && window == tape_window;
    tape = QImage(QSize(qCeil(w * look.pixel_ratio), qCeil(look.size.height() * look.pixel_ratio)),
                  QImage::Format_RGB32);
    tape.setDevicePixelRatio(look.pixel_ratio);
    tape_origin = 0;
    tape_look = look;
    tape_window = window;
    draw_tape_columns(look, {{0, w}});
    if (same_picture)
        return changed_mark_columns(before, tape_marks, 0, w);
    return {{0, w}};
}

std::vector<std::pair<int, int>> DetailWaveformWidget::changed_mark_columns(const std::vector<PlacedMarker> &before,
                                                                          const std::vector<PlacedMarker> &now,
                                                                          int shift, int width) const
{
    // The same marks (the tape is drawn whole when they change), found by line.
    std::unordered_map<int, const PlacedMarker *> earlier;
    earlier.reserve(before.size());
    for (const PlacedMarker &marker : before)
        earlier.emplace(marker.row, &marker);
    const auto label_width = [this](const PlacedMarker &marker) {
        if (marker.label.isEmpty() || marker.label_room < 8)
            return -1;
        const auto found = label_cache.find(marker.label);
        const int text_width = found == label_cache.end() ? std::numeric_limits<int>::max() - 4
                                                          : static_cast<int>(found->second.size().width());
        return std::min(text_width + 4, marker.label_room - 3);
    };
    const auto shifted = [shift](std::pair<int, int> columns) {
        return std::pair<int, int>(columns.first - shift, columns.second - shift);
    };
    std::vector<std::pair<int, int>> changed;
    for (const PlacedMarker &marker : now) {
        const auto found = earlier.find(marker.row);
        if (found == earlier.end()) {
            changed.push_back(mark_columns(marker));
            continue;
        }
        const PlacedMarker &old = *found->second;
        const bool same = old.x - shift == marker.x && old.selected == marker.selected
            && (old.label_room == marker.label_room || label_width(old) == label_width(marker));
        if (!same) {
            changed.push_back(shifted(mark_columns(old)));
            changed.push_back(mark_columns(marker));
        }
        earlier.erase(found);
    }
    for (const auto &[row, old] : earlier)
        changed.push_back(shifted(mark_columns(*old)));
    return joined_ranges(std::move(changed), width);
}

void DetailWaveformWidget::draw_tape_columns(const TapeLook &look, const std::vector<std::pair<int, int>> &ranges)
{
    if (ranges.empty())
        return;
    const int w = look.size.width();
    const int h = look.size.height();
    const int end_x = look.end_x;
    const double half = (look.wave_bottom - look.wave_top) / 2.0;
    const double centre = look.wave_top + half;
    const int band_height = look.band_height;
    const bool band = band_height > 0 && spectrogram_data && !spectrogram_data->is_empty() && end_x > 0;
    if (band && band_image.size() != QSize(w, band_height))
        band_image = QImage(w, band_height, QImage::Format_RGB32);

    QPainter painter(&tape);
    // The marks' labels are laid out in the view's font, as its own painter has it.
    painter.setFont(font());
    QList<QLine> columns;
    for (const auto &[from, to] : ranges) {
        // At more than one device pixel a pixel a column's line spills into its
        // neighbours, and the edge columns lacked a neighbour before the scroll:
        // a column more on each side is drawn again, from the columns beside it.
        const int clip_from = std::max(from - 1, 0);
        const int clip_to = std::min(to + 1, w);

        const int lines_from = std::max(from - 2, 0);
        column_extents(*peak_data, window, lines_from, to + 2, extents);
        columns.clear();
        const int last = std::min(look.ready_x, lines_from + static_cast<int>(extents.size()));
        columns.reserve(std::max(0, last - lines_from));
        for (int x = lines_from; x < last; ++x) {
            const PeakRange &range = extents[static_cast<std::size_t>(x - lines_from)];
            const int y_high = static_cast<int>(std::floor(centre - range.high * half));
            const int y_low = static_cast<int>(std::ceil(centre - range.low * half));
            columns.append(QLine(x, y_high, x, std::max(y_low, y_high)));
        }
        if (band)
            draw_spectrogram_band(*spectrogram_data, window, song_end(), band_image, clip_from, clip_to);

        // The view's columns [clip_from, clip_to) lie in the ring in one piece,
        // or in two where they pass its end; each is drawn shifted to its place.
        for (int column = clip_from; column < clip_to;) {
            const int ring = (tape_origin + column) % w;
            const int count = std::min(clip_to - column, w - ring);
            painter.save();
            painter.setClipRect(ring, 0, count, h);
            painter.translate(ring - column, 0);
            painter.fillRect(column, 0, count, h, background_colour);
            if (end_x < w)
                painter.fillRect(end_x, 0, w - end_x, h,
                                 background_colour.lightness() < 128 ? background_colour.lighter(160)
                                                                     : background_colour.darker(115));
            painter.setPen(wave_colour);
            painter.drawLines(columns);
            const int shown = std::min(look.ready_x, column + count);
            if (band && shown > column)
                painter.drawImage(QRect(column, look.band_top, shown - column, band_height), band_image,
                                  QRect(column, 0, shown - column, band_height));
            if (look.ready_x < end_x)
                painter.fillRect(look.ready_x, 0, end_x - look.ready_x, h,
                                 not_ready_brush(wave_colour, background_colour));
            draw_marks(painter, tape_marks, look.label_bottom, look.marks_bottom, look.pixel_ratio, column,
                       column + count);
            painter.restore();
            column += count;
        }
    }
}

void DetailWaveformWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The column grid depends on the width, so the window has to be laid anew before the next
    // paint or hit test.
    place_window();
    update();
}

void DetailWaveformWidget::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The marks' labels in the tape are drawn in the font.
    if (event->type() == QEvent::FontChange) {
        label_cache.clear();
        drop_tape();
        update();
    }
}

void DetailWaveformWidget::mousePressEvent(QMouseEvent *event)
{
    // Emitted for every button and even without a waveform, before the press is judged.
    emit pressed();
    if (event->button() != Qt::LeftButton || !shows_waveform()) {
        event->ignore();
        return;
    }
    const double x = event->position().x();
    const std::vector<PlacedMarker> placed = placed_markers();
    // Only x counts, whatever the height of the press, and line marks are tried before word ticks.
    if (const std::optional<std::size_t> hit = marker_at(placed, x)) {
        const qint64 at = pointer_time(x);
        // The press time is kept beside the mark's time so that only the pointer's travel moves
        // the mark. The preview starts at the mark's own time, so pressing alone shifts nothing.
        drag = Drag{placed[*hit].row, std::nullopt, placed[*hit].ms, at, placed[*hit].ms};
        update();
    } else if (const std::optional<std::size_t> tick = word_tick_at(line_marks.word_ticks, window.axis, x)) {
        const DetailWordTick &word = line_marks.word_ticks.at(*tick);
        drag = Drag{word.row, tick, word.ms, pointer_time(x), word.ms};
        update();
    } else {
        emit seek_requested(std::clamp<qint64>(pointer_time(x), 0, song_end()));
    }
    event->accept();
}

void DetailWaveformWidget::mouseMoveEvent(QMouseEvent *event)
{
    const double x = event->position().x();
    if (!drag) {
        const bool over_mark = shows_waveform()
            && (marker_at(placed_markers(), x) || word_tick_at(line_marks.word_ticks, window.axis, x));
        setCursor(over_mark ? Qt::SizeHorCursor : Qt::ArrowCursor);
        return;
    }
    const qint64 now = drag_target(x, event->modifiers());
    // Many pointer positions snap to one time, so only a new result repaints.
    if (now != drag->now_ms) {
        drag->now_ms = now;
        update();
    }
}

void DetailWaveformWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (!drag || event->button() != Qt::LeftButton)
        return;
    // The target is worked out before the reset, since drag_target reads the drag. The signals
    // follow after it, so a slot that sets new marks meets no active drag.
    const qint64 target = drag_target(event->position().x(), event->modifiers());
    const Drag ended = *drag;
    drag.reset();
    update();
    // A plain click on a mark, or a drag back to its start, asks for no change.
    if (target == ended.mark_ms)
        return;
    if (ended.word_tick)
        emit word_retime_requested(ended.row, line_marks.word_ticks.at(*ended.word_tick).word, target);
    else
        emit retime_requested(ended.row, target);
}

void DetailWaveformWidget::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !shows_waveform()) {
        event->ignore();
        return;
    }
    const std::vector<PlacedMarker> placed = placed_markers();
    if (const std::optional<std::size_t> hit = marker_at(placed, event->position().x())) {
        // Leaves no drag for the release that follows a double click, which would otherwise be
        // taken as a retime.
        drag.reset();
        emit line_activated(placed[*hit].row);
        event->accept();
        return;
    }
    // A second click away from the marks seeks as the first did.
    mousePressEvent(event);
}

void DetailWaveformWidget::wheelEvent(QWheelEvent *event)
{
    if (!(event->modifiers() & Qt::ControlModifier)) {
        // Left to the parent, so a surrounding scroll area can still scroll.
        event->ignore();
        return;
    }
    // High-resolution wheels send parts of a notch; whole notches zoom.
    wheel_remainder += event->angleDelta().y();
    // A notch is 120 units. Three events of 50 add up to 150, which zooms by one step and keeps 30
    // for later. Turning back gives negative notches, which zoom out.
    const int notches = wheel_remainder / QWheelEvent::DefaultDeltasPerStep;
    wheel_remainder -= notches * QWheelEvent::DefaultDeltasPerStep;
    if (notches != 0)
        zoom(notches);
    event->accept();
}

} // namespace tavrinel

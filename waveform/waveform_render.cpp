#include "waveform/waveform_render.h"

#include "waveform/audio_decode.h"
#include "waveform/mpeg_decode.h"
#include "waveform/sndfile_decode.h"
#include "waveform/peak_data.h"
#include "waveform/song_analysis.h"
#include "waveform/spectrogram.h"
#include "waveform/voice_onsets.h"

#include <QCoreApplication>
#include <QHash>
#include <QImageWriter>
#include <QPainter>
#include <QPen>
#include <QPolygonF>
#include <QTemporaryFile>

#include <algorithm>
#include <array>
#include <exception>
#include <filesystem>
#include <thread>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace tavrinel {

namespace {

constexpr double DOTS_PER_INCH = 100.0;
// 0.5 point at 100 dpi.
constexpr double LINE_WIDTH_PX = 0.5 / 72.0 * DOTS_PER_INCH;
// Sub-columns per pixel column. Each keeps the first, lowest, highest and last
// sample in index order; a quarter pixel is well inside the 0.69 px pen, so
// the stroke covers the same pixels as the full polyline would.
constexpr std::int64_t SUB_COLUMNS = 4;

struct Extremes {
    float lo;
    float hi;
    std::int64_t lo_at;
    std::int64_t hi_at;
};

// The first lowest and first highest of samples[begin, end), end > begin.
Extremes extremes_of(const float *samples, std::int64_t begin, std::int64_t end)
{
    std::int64_t i = begin;
    Extremes e{samples[i], samples[i], i, i};
#ifdef __SSE2__
    // Four lanes, each keeping its first extreme and where it was.
    if (end - begin >= 16) {
        __m128 lo = _mm_loadu_ps(samples + i);
        __m128 hi = lo;
        __m128i at = _mm_setr_epi32(0, 1, 2, 3);
        __m128i lo_at = at;
        __m128i hi_at = at;
        const __m128i four = _mm_set1_epi32(4);
        const float *base = samples + begin;
        const std::int64_t count = end - begin;
        std::int64_t k = 4;
        for (; k + 4 <= count; k += 4) {
            at = _mm_add_epi32(at, four);
            const __m128 v = _mm_loadu_ps(base + k);
            const __m128 below = _mm_cmplt_ps(v, lo);
            const __m128 above = _mm_cmpgt_ps(v, hi);
            lo = _mm_or_ps(_mm_and_ps(below, v), _mm_andnot_ps(below, lo));
            hi = _mm_or_ps(_mm_and_ps(above, v), _mm_andnot_ps(above, hi));
            const __m128i below_i = _mm_castps_si128(below);
            const __m128i above_i = _mm_castps_si128(above);
            lo_at = _mm_or_si128(_mm_and_si128(below_i, at), _mm_andnot_si128(below_i, lo_at));
            hi_at = _mm_or_si128(_mm_and_si128(above_i, at), _mm_andnot_si128(above_i, hi_at));
        }
        alignas(16) float lo_v[4];
        alignas(16) float hi_v[4];
        alignas(16) std::int32_t lo_i[4];
        alignas(16) std::int32_t hi_i[4];
        _mm_store_ps(lo_v, lo);
        _mm_store_ps(hi_v, hi);
        _mm_store_si128(reinterpret_cast<__m128i *>(lo_i), lo_at);
        _mm_store_si128(reinterpret_cast<__m128i *>(hi_i), hi_at);
        e = Extremes{lo_v[0], hi_v[0], begin + lo_i[0], begin + hi_i[0]};
        for (int lane = 1; lane < 4; ++lane) {
            const std::int64_t lo_lane = begin + lo_i[lane];
            const std::int64_t hi_lane = begin + hi_i[lane];
            if (lo_v[lane] < e.lo || (lo_v[lane] == e.lo && lo_lane < e.lo_at)) {
                e.lo = lo_v[lane];
                e.lo_at = lo_lane;
            }
            if (hi_v[lane] > e.hi || (hi_v[lane] == e.hi && hi_lane < e.hi_at)) {
                e.hi = hi_v[lane];
                e.hi_at = hi_lane;
            }
        }
        i = begin + k - 1;
    }
#endif
    for (++i; i < end; ++i) {
        const float v = samples[i];
        if (v < e.lo) {
            e.lo = v;
            e.lo_at = i;
        }
        if (v > e.hi) {
            e.hi = v;
            e.hi_at = i;
        }
    }
    return e;
}

// Appends the indices that stand for samples[begin, end) in index order:
// the first, the lowest and highest, the last. Within a quarter pixel the
// line through these covers what the line through all of them covers.
void reduce_range(const float *samples, std::int64_t begin, std::int64_t end, std::vector<std::int64_t> &out)
{
    const std::int64_t count = end - begin;
    if (count <= 0)
        return;
    if (count <= 4) {
        for (std::int64_t i = begin; i < end; ++i)
            out.push_back(i);
        return;
    }
    const Extremes e = extremes_of(samples, begin, end);
    const std::int64_t picks[4] = {begin, std::min(e.lo_at, e.hi_at), std::max(e.lo_at, e.hi_at), end - 1};
    std::int64_t last = -1;
    for (const std::int64_t i : picks) {
        if (i != last)
            out.push_back(i);
        last = i;
    }
}

} // namespace

std::mutex &png_commit_mutex()
{
    static std::mutex mutex;
    return mutex;
}

bool can_recolour(const QColor &from_wave, const QColor &from_background)
{
    // A blend's share is read back to within a step or two of the widest
    // channel (overlapping strokes round twice): 128 steps keep a new colour
    // within a few levels of a fresh drawing.
    const int widest = std::max({std::abs(from_wave.red() - from_background.red()),
                                 std::abs(from_wave.green() - from_background.green()),
                                 std::abs(from_wave.blue() - from_background.blue())});
    return widest >= 128;
}

QImage recolour_picture(const QImage &picture, const QColor &from_wave, const QColor &from_background,
                        const QColor &to_wave, const QColor &to_background)
{
    const auto channels = [](const QColor &c) { return std::array<double, 3>{double(c.red()), double(c.green()), double(c.blue())}; };
    const std::array<double, 3> wave = channels(from_wave);
    const std::array<double, 3> background = channels(from_background);
    std::array<double, 3> span{};
    double span_squared = 0.0;
    for (std::size_t i = 0; i < 3; ++i) {
        span[i] = wave[i] - background[i];
        span_squared += span[i] * span[i];
    }
    QImage out = picture.convertToFormat(QImage::Format_RGB32);
    if (span_squared == 0.0)
        return out;
    const std::array<double, 3> to_w = channels(to_wave);
    const std::array<double, 3> to_b = channels(to_background);
    // A picture holds few colours: each is worked out once.
    QHash<QRgb, QRgb> done;
    for (int y = 0; y < out.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const QRgb pixel = row[x];
            auto known = done.constFind(pixel);
            if (known == done.cend()) {
                const std::array<double, 3> p{double(qRed(pixel)), double(qGreen(pixel)), double(qBlue(pixel))};
                double share = 0.0;
                for (std::size_t i = 0; i < 3; ++i)
                    share += (p[i] - background[i]) * span[i];
                share = std::clamp(share / span_squared, 0.0, 1.0);
                const auto mix = [&](std::size_t i) { return int(std::lround(to_b[i] + share * (to_w[i] - to_b[i]))); };
                known = done.insert(pixel, qRgb(mix(0), mix(1), mix(2)));
            }
            row[x] = *known;
        }
    }
    return out;
}

std::optional<QColor> colour_of_text(const QString &text)
{
    const QColor colour = QColor::fromString(text.trimmed());
    if (!colour.isValid())
        return std::nullopt;
    return colour;
}

QColor parse_colour_text(const QString &text)
{
    const std::optional<QColor> colour = colour_of_text(text);
    if (!colour)
        throw UserFacingError(
            QCoreApplication::translate("WaveformRender", "色の指定「%1」を色として解釈できません。").arg(text));
    return *colour;
}

std::vector<std::int64_t> samples_to_draw(std::span<const float> samples, int width_px)
{
    const auto n = static_cast<std::int64_t>(samples.size());
    std::vector<std::int64_t> kept;
    if (n <= 1) {
        if (n == 1)
            kept.push_back(0);
        return kept;
    }
    const std::int64_t bins = static_cast<std::int64_t>(std::max(1, width_px)) * SUB_COLUMNS;
    kept.reserve(static_cast<std::size_t>(std::min<std::int64_t>(n, bins * 4)));
    // Index i lies at x = i * w / (n - 1), so sub-column b holds the
    // indices from ceil(b * (n - 1) / bins); the last index joins the last one.
    auto first_index = [&](std::int64_t b) { return (b * (n - 1) + bins - 1) / bins; };
    std::int64_t begin = 0;
    for (std::int64_t b = 0; b < bins; ++b) {
        const std::int64_t end = b + 1 == bins ? n : first_index(b + 1);
        reduce_range(samples.data(), begin, end, kept);
        begin = end;
    }
    return kept;
}

QImage draw_waveform(std::span<const float> samples, int width_px, int height_px, const QColor &wave_color,
                     const QColor &bg_color)
{
    if (samples.empty())
        throw UserFacingError(
            QCoreApplication::translate("WaveformRender", "音声にサンプルがひとつもないため、波形を描画できません。"));
    const std::vector<std::int64_t> kept = samples_to_draw(samples, std::max(1, width_px));
    std::vector<LinePoint> points;
    points.reserve(kept.size());
    for (const std::int64_t i : kept)
        points.push_back(LinePoint{i, samples[static_cast<std::size_t>(i)]});
    return draw_line_points(points, static_cast<std::int64_t>(samples.size()), width_px, height_px, wave_color,
                            bg_color);
}

QImage draw_line_points(std::span<const LinePoint> points, std::int64_t n, int width_px, int height_px,
                        const QColor &wave_color, const QColor &bg_color)
{
    if (points.empty() || n <= 0)
        throw UserFacingError(
            QCoreApplication::translate("WaveformRender", "音声にサンプルがひとつもないため、波形を描画できません。"));

    const int w = std::max(1, width_px);
    const int h = std::max(1, height_px);

    // The picks hold every sub-column's extremes, so the signal's too.
    float extent_lo = std::numeric_limits<float>::infinity();
    float extent_hi = -std::numeric_limits<float>::infinity();
    for (const LinePoint &p : points) {
        extent_lo = std::min(extent_lo, p.value);
        extent_hi = std::max(extent_hi, p.value);
    }

    // Normalise by the peak; a silent signal stays as it is.
    const double peak = std::max(std::abs(static_cast<double>(extent_lo)), std::abs(static_cast<double>(extent_hi)));
    const double scale = peak > 0.0 ? 1.0 / peak : 1.0;
    const double lo = extent_lo * scale;
    const double hi = extent_hi * scale;
    const double span = hi - lo;
    double top = hi + 0.1 * span;
    double bottom = lo - 0.1 * span;
    if (!(span > 0.0)) {
        // A flat line has no range of its own: centre it, one unit above and below.
        top = hi + 1.0;
        bottom = lo - 1.0;
    }
    const double y_per_unit = h / (top - bottom);
    const double x_per_index = n > 1 ? static_cast<double>(w) / static_cast<double>(n - 1) : 0.0;
    const double single_x = n > 1 ? 0.0 : w / 2.0;

    QPolygonF line;
    line.reserve(static_cast<qsizetype>(points.size()));
    for (const LinePoint &p : points) {
        const double value = static_cast<double>(p.value) * scale;
        line.append(QPointF(single_x + static_cast<double>(p.index) * x_per_index, (top - value) * y_per_unit));
    }

    const bool opaque = wave_color.alpha() == 255 && bg_color.alpha() == 255;
    QImage image(w, h, opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    const int dots_per_meter = qRound(DOTS_PER_INCH / 0.0254);
    image.setDotsPerMeterX(dots_per_meter);
    image.setDotsPerMeterY(dots_per_meter);
    image.fill(bg_color);

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(wave_color, LINE_WIDTH_PX, Qt::SolidLine, Qt::SquareCap, Qt::RoundJoin));
    if (line.size() == 1)
        painter.drawPoint(line.front());
    else
        painter.drawPolyline(line);
    painter.end();
    return image;
}

// The most parts a quarter of a pixel column is kept as, and the fewest
// samples a part of a song of known length is worth keeping for.
constexpr std::int64_t PARTS_PER_QUARTER = 16;
constexpr std::int64_t SAMPLES_PER_PART = 16;

namespace {

std::int64_t parts_per_quarter(std::int64_t quarters, qint64 expected_samples)
{
    if (expected_samples <= 1)
        return PARTS_PER_QUARTER;
    return std::clamp<std::int64_t>(expected_samples / (quarters * SAMPLES_PER_PART), 1, PARTS_PER_QUARTER);
}

} // namespace

LinePicker::LinePicker(int width_px, qint64 expected_samples)
    : columns(std::max(1, width_px))
    , quarters(static_cast<std::int64_t>(columns) * SUB_COLUMNS)
    , per_quarter(parts_per_quarter(quarters, expected_samples))
    , parts(quarters * per_quarter)
    , length_guess(expected_samples > 1 ? expected_samples : std::int64_t(1) << 18)
    , length_known(expected_samples > 1)
{
    // Taken from the system only as the parts close.
    done.reserve(static_cast<std::size_t>(parts));
    open_end = part_end(0);
}

LinePicker::Closed LinePicker::closed_of(const Part &part)
{
    Closed closed;
    closed.count = part.count;
    std::vector<LinePoint> picks;
    picks_of(part, picks);
    closed.picked = static_cast<int>(picks.size());
    std::copy(picks.begin(), picks.end(), closed.picks.begin());
    return closed;
}

LinePicker::Part LinePicker::part_of(const Closed &closed)
{
    Part part;
    for (int i = 0; i < closed.picked; ++i)
        take(part, closed.picks[static_cast<std::size_t>(i)]);
    part.count = closed.count;
    return part;
}

std::int64_t LinePicker::part_end(std::int64_t k) const
{
    const std::int64_t n = length_guess;
    if (k + 1 == parts) {
        // A song a little longer than its header said stays in the last part.
        return length_known ? n + n / quarters : n;
    }
    if (!length_known)
        return ((k + 1) * (n - 1) + parts - 1) / parts;
    // As samples_to_draw(): quarter b starts at ceil(b (n - 1) / quarters),
    // and each part is an equal share of its quarter.
    const std::int64_t b = k / per_quarter;
    const std::int64_t share = k % per_quarter + 1;
    const std::int64_t begin = (b * (n - 1) + quarters - 1) / quarters;
    const std::int64_t end = b + 1 == quarters ? n : ((b + 1) * (n - 1) + quarters - 1) / quarters;
    return begin + (end - begin) * share / per_quarter;
}

void LinePicker::take(Part &part, LinePoint p)
{
    if (part.picked < 4)
        part.few[static_cast<std::size_t>(part.picked)] = p;
    if (part.picked == 0) {
        part.first = part.lowest = part.highest = p;
    } else {
        // The first lowest and the first highest, as samples_to_draw() keeps.
        if (p.value < part.lowest.value)
            part.lowest = p;
        if (p.value > part.highest.value)
            part.highest = p;
    }
    part.last = p;
    ++part.picked;
}

void LinePicker::picks_of(const Part &part, std::vector<LinePoint> &out)
{
    if (part.count == 0)
        return;
    // Four samples or fewer are all picks, and all taken in.
    if (part.count <= 4) {
        out.insert(out.end(), part.few.begin(), part.few.begin() + std::min(part.picked, 4));
        return;
    }
    const bool low_first = part.lowest.index < part.highest.index;
    const LinePoint picks[4] = {part.first, low_first ? part.lowest : part.highest,
                                low_first ? part.highest : part.lowest, part.last};
    std::int64_t last = -1;
    for (const LinePoint &p : picks) {
        if (p.index != last)
            out.push_back(p);
        last = p.index;
    }
}

void LinePicker::merge(Part &into, const Part &from)
{
    if (from.count == 0)
        return;
    std::vector<LinePoint> picks;
    picks_of(from, picks);
    for (const LinePoint &p : picks)
        take(into, p);
    into.count += from.count;
}

void LinePicker::close_part()
{
    done.push_back(closed_of(open));
    open = Part{};
    ++open_part;
    if (open_part < parts)
        open_end = part_end(open_part);
}

// The song outgrew the length the parts were cut for: twice as long then,
// each pair of parts merged into one.
void LinePicker::widen()
{
    done.push_back(closed_of(open));
    open = Part{};
    length_guess *= 2;
    length_known = false;
    std::vector<Closed> merged;
    merged.reserve(done.size());
    for (std::size_t k = 0; k < done.size(); k += 2) {
        Part part = part_of(done[k]);
        if (k + 1 < done.size())
            merge(part, part_of(done[k + 1]));
        merged.push_back(closed_of(part));
    }
    done = std::move(merged);
    open_part = static_cast<std::int64_t>(done.size());
    open_end = part_end(open_part);
    while (open_part + 1 < parts && open_end <= next_index) {
        done.emplace_back();
        open_end = part_end(++open_part);
    }
}

void LinePicker::start_at(std::int64_t index)
{
    while (open_end <= index && open_part + 1 < parts)
        close_part();
    next_index = index;
}

void LinePicker::append(const LinePicker &later)
{
    const auto here = static_cast<std::size_t>(open_part);
    if (later.open_part == open_part) {
        merge(open, later.open);
    } else {
        merge(open, part_of(later.done[here]));
        done.push_back(closed_of(open));
        done.insert(done.end(), later.done.begin() + static_cast<std::ptrdiff_t>(here) + 1, later.done.end());
        open = later.open;
    }
    open_part = later.open_part;
    open_end = later.open_end;
    next_index = later.next_index;
}

void LinePicker::add(std::span<const float> samples)
{
    const auto count = static_cast<std::int64_t>(samples.size());
    std::int64_t at = 0;
    while (at < count) {
        while (next_index >= open_end) {
            if (open_part + 1 < parts)
                close_part();
            else
                widen();
        }
        const std::int64_t run = std::min(count - at, open_end - next_index);
        const float *data = samples.data() + at;
        // The first few one by one (they may be all the part holds), the
        // rest of the run by its extremes.
        std::int64_t k = 0;
        for (; k < run && (open.picked < 4 || run - k < 8); ++k)
            take(open, LinePoint{next_index + k, data[k]});
        if (k < run) {
            const Extremes e = extremes_of(data, k, run);
            if (e.lo < open.lowest.value)
                open.lowest = LinePoint{next_index + e.lo_at, e.lo};
            if (e.hi > open.highest.value)
                open.highest = LinePoint{next_index + e.hi_at, e.hi};
            open.last = LinePoint{next_index + run - 1, data[run - 1]};
            open.picked = 4; // past the few; only whether it is matters
        }
        open.count += run;
        next_index += run;
        at += run;
    }
}

std::vector<LinePoint> LinePicker::points_so_far() const
{
    std::vector<LinePoint> out;
    for (const Closed &closed : done)
        out.insert(out.end(), closed.picks.begin(), closed.picks.begin() + closed.picked);
    picks_of(open, out);
    return out;
}

QBrush not_ready_brush(const QColor &wave_color, const QColor &bg_color)
{
    QColor stripes = wave_color;
    stripes.setRed((wave_color.red() + 3 * bg_color.red()) / 4);
    stripes.setGreen((wave_color.green() + 3 * bg_color.green()) / 4);
    stripes.setBlue((wave_color.blue() + 3 * bg_color.blue()) / 4);
    return QBrush(stripes, Qt::BDiagPattern);
}

std::vector<LinePoint> LinePicker::points() const
{
    // Each part goes to the quarter its first pick lies in now that the
    // length is known (all of a part does when the length was right), and
    // each quarter keeps the first, lowest, highest and last of its picks.
    const std::int64_t n = next_index;
    auto first_index = [&](std::int64_t b) { return (b * (n - 1) + quarters - 1) / quarters; };
    std::vector<LinePoint> out;
    std::vector<LinePoint> picks;
    Part quarter;
    std::int64_t b = 0;
    std::int64_t quarter_end = quarters == 1 ? n : first_index(1);
    const auto regroup = [&](const Part &part) {
        if (part.count == 0)
            return;
        picks.clear();
        picks_of(part, picks);
        for (const LinePoint &p : picks) {
            if (p.index >= quarter_end) {
                picks_of(quarter, out);
                quarter = Part{};
                while (p.index >= quarter_end) {
                    ++b;
                    quarter_end = b + 1 >= quarters ? n : first_index(b + 1);
                }
            }
            take(quarter, p);
            // A part's samples count where its first pick goes.
            if (&p == &picks.front())
                quarter.count += part.count;
        }
    };
    for (const Closed &closed : done)
        regroup(part_of(closed));
    regroup(open);
    picks_of(quarter, out);
    return out;
}

RenderedSong render_waveform_background(const QString &audio_path, const QString &out_png, int width_px,
                                        int height_px, const QString &wave_color, const QString &bg_color,
                                        std::stop_token stop, std::function<void(const PartialSong &)> progress)
{
    SongAnalysis::Result analysed;
    {
        SongAnalysis analysis(width_px);
        if (progress) {
            analysis.on_progress(std::move(progress));
            const std::optional<QColor> wave = colour_of_text(wave_color);
            const std::optional<QColor> bg = colour_of_text(bg_color);
            if (wave && bg)
                analysis.draw_progress(height_px, *wave, *bg);
        }
        // A long MP3, WAV or FLAC in two halves at once, each analysed as it
        // comes; any other song, or one whose halves do not join up, in one
        // stream.
        std::unique_ptr<SongAnalysis> second_half;
        const QString path = resolved_audio_path(audio_path);
        bool halves = false;
        const auto second_for = [&](qint64 middle) -> AudioBlockSink & {
            second_half = std::make_unique<SongAnalysis>(width_px, middle);
            return *second_half;
        };
        try {
            halves = has_mpeg_suffix(path) ? stream_mpeg_halves(path, analysis, second_for, stop)
                                           : stream_sndfile_halves(path, analysis, second_for, stop);
        } catch (const RenderCancelled &) {
            throw;
        } catch (...) {
            halves = false;
        }
        if (halves)
            analysis.append(*second_half);
        else
            stream_audio_any(audio_path, analysis, stop);
        second_half.reset();
        analysed = analysis.finish(stop);
    }
    // The onsets are sought while the picture is drawn and written.
    std::vector<qint64> onsets;
    std::exception_ptr onsets_failed;
    std::thread seeker([&] {
        try {
            onsets = detect_voice_onsets(*analysed.song.spectrogram, stop);
        } catch (...) {
            onsets_failed = std::current_exception();
        }
    });
    try {
        const QColor wave = parse_colour_text(wave_color);
        const QColor bg = parse_colour_text(bg_color);
        const QImage image = draw_line_points(analysed.line, analysed.samples, width_px, height_px, wave, bg);
        analysed.line = {};
        write_waveform_png(image, out_png, stop);
    } catch (...) {
        seeker.join();
        throw;
    }
    seeker.join();
    if (onsets_failed)
        std::rethrow_exception(onsets_failed);
    check_stop(stop);
    analysed.song.voice_onsets = std::make_shared<const std::vector<qint64>>(std::move(onsets));
    return std::move(analysed.song);
}

void write_waveform_png(const QImage &image, const QString &out_png, std::stop_token stop)
{
    if (stop.stop_requested())
        throw RenderCancelled();
    const auto failure = [&out_png](const QString &reason) {
        return UserFacingError(
            QCoreApplication::translate("WaveformRender", "波形画像を書き込めません: %1\n%2").arg(out_png, reason));
    };
    // Written beside the target and renamed over it, so a reader never sees
    // half a picture. Unlike QSaveFile this skips the flush to disk: the
    // picture lives in the per-run folder and is drawn again on every open.
    QTemporaryFile file(out_png + QStringLiteral(".XXXXXX"));
    if (!file.open())
        throw failure(file.errorString());
    QImageWriter writer(&file, "png");
    // Read back once by the program: speed matters more than size here.
    writer.setQuality(90);
    if (!writer.write(image))
        throw failure(writer.errorString());
    file.close();
    // Asking the name gives the written file one (Linux makes it unnamed), so
    // the lock covers the rename alone.
    const QString written = file.fileName();
    {
        std::scoped_lock lock(png_commit_mutex());
        if (stop.stop_requested())
            throw RenderCancelled();
        std::error_code error;
        std::filesystem::rename(std::filesystem::path(written.toStdU16String()),
                                std::filesystem::path(out_png.toStdU16String()), error);
        if (error)
            throw failure(QString::fromLocal8Bit(error.message()));
    }
}

} // namespace tavrinel

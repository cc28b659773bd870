#include "waveform/waveform_render.h"

#include "waveform/audio_decode.h"
#include "waveform/peak_data.h"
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
#include <filesystem>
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

    const int w = std::max(1, width_px);
    const int h = std::max(1, height_px);
    const auto n = static_cast<std::int64_t>(samples.size());

    std::vector<std::int64_t> kept = samples_to_draw(samples, w);
    // The kept samples hold every sub-column's extremes, so the signal's too.
    float extent_lo = std::numeric_limits<float>::infinity();
    float extent_hi = -std::numeric_limits<float>::infinity();
    for (const std::int64_t i : kept) {
        extent_lo = std::min(extent_lo, samples[static_cast<std::size_t>(i)]);
        extent_hi = std::max(extent_hi, samples[static_cast<std::size_t>(i)]);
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
    line.reserve(static_cast<qsizetype>(kept.size()));
    for (const std::int64_t i : kept) {
        const double value = static_cast<double>(samples[static_cast<std::size_t>(i)]) * scale;
        line.append(QPointF(single_x + static_cast<double>(i) * x_per_index, (top - value) * y_per_unit));
    }
    kept = {};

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

RenderedSong render_waveform_background(const QString &audio_path, const QString &out_png, int width_px,
                                        int height_px, const QString &wave_color, const QString &bg_color,
                                        std::stop_token stop)
{
    QImage image;
    RenderedSong song;
    {
        DecodedAudio audio = load_audio_any(audio_path, std::nullopt, true, stop);
        if (stop.stop_requested())
            throw RenderCancelled();
        const QColor wave = parse_colour_text(wave_color);
        const QColor bg = parse_colour_text(bg_color);
        std::vector<float> &mono = audio.channels.front();
        image = draw_waveform(mono, width_px, height_px, wave, bg);
        if (stop.stop_requested())
            throw RenderCancelled();
        // A few milliseconds beside the decode's hundreds; made here, in turn,
        // the render's memory stays the samples and the levels alone.
        song.peaks = std::make_shared<const PeakData>(PeakData::from_samples(mono, audio.rate));
        if (stop.stop_requested())
            throw RenderCancelled();
        // The last reader of the samples: the levels grow in the memory
        // the samples give back, so the render's memory stays within the
        // samples and its margin.
        auto spectrogram =
            std::make_shared<const Spectrogram>(Spectrogram::from_samples_released(mono, audio.rate, stop));
        if (stop.stop_requested())
            throw RenderCancelled();
        song.voice_onsets = std::make_shared<const std::vector<qint64>>(detect_voice_onsets(*spectrogram, stop));
        song.spectrogram = std::move(spectrogram);
        if (stop.stop_requested())
            throw RenderCancelled();
    } // the samples go here

    write_waveform_png(image, out_png, stop);
    return song;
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

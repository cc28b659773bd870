#include "waveform/waveform_render.h"

#include "waveform/audio_decode.h"

#include <QImageWriter>
#include <QPainter>
#include <QPen>
#include <QPolygonF>
#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

namespace tavrinel {

namespace {

constexpr double DOTS_PER_INCH = 100.0;
// 0.5 point at 100 dpi.
constexpr double LINE_WIDTH_PX = 0.5 / 72.0 * DOTS_PER_INCH;
// Sub-columns per pixel column. Each keeps the first, lowest, highest and last
// sample in index order; a quarter pixel is well inside the 0.69 px pen, so
// the stroke covers the same pixels as the full polyline would.
constexpr std::int64_t SUB_COLUMNS = 4;

struct Extent {
    float lo;
    float hi;
};

// Appends the indices that stand for samples[begin, end) in index order.
void reduce_range(const float *samples, std::int64_t begin, std::int64_t end, std::vector<std::int64_t> &out,
                  Extent &extent)
{
    const std::int64_t count = end - begin;
    if (count <= 0)
        return;
    if (count <= 4) {
        for (std::int64_t i = begin; i < end; ++i) {
            out.push_back(i);
            extent.lo = std::min(extent.lo, samples[i]);
            extent.hi = std::max(extent.hi, samples[i]);
        }
        return;
    }
    std::int64_t min_at = begin;
    std::int64_t max_at = begin;
    float lo = samples[begin];
    float hi = samples[begin];
    for (std::int64_t i = begin + 1; i < end; ++i) {
        const float v = samples[i];
        if (v < lo) {
            lo = v;
            min_at = i;
        }
        if (v > hi) {
            hi = v;
            max_at = i;
        }
    }
    extent.lo = std::min(extent.lo, lo);
    extent.hi = std::max(extent.hi, hi);
    std::int64_t picks[4] = {begin, std::min(min_at, max_at), std::max(min_at, max_at), end - 1};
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

QColor parse_colour_text(const QString &text)
{
    const QColor colour = QColor::fromString(text.trimmed());
    if (!colour.isValid())
        throw WaveformError(QStringLiteral("色の指定「%1」を色として解釈できません。").arg(text));
    return colour;
}

QImage draw_waveform(std::span<const float> samples, int width_px, int height_px, const QColor &wave_color,
                     const QColor &bg_color)
{
    if (samples.empty())
        throw WaveformError(QStringLiteral("音声にサンプルがひとつもないため、波形を描画できません。"));

    const int w = std::max(1, width_px);
    const int h = std::max(1, height_px);
    const auto n = static_cast<std::int64_t>(samples.size());

    // Reduce the signal to a few points per sub-column, noting its range.
    std::vector<std::int64_t> kept;
    Extent extent{std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()};
    if (n == 1) {
        kept.push_back(0);
        extent = {samples[0], samples[0]};
    } else {
        const std::int64_t bins = static_cast<std::int64_t>(w) * SUB_COLUMNS;
        kept.reserve(static_cast<std::size_t>(std::min<std::int64_t>(n, bins * 4)));
        // Index i lies at x = i * w / (n - 1), so sub-column b holds the
        // indices from ceil(b * (n - 1) / bins); the last index joins the last one.
        auto first_index = [&](std::int64_t b) { return (b * (n - 1) + bins - 1) / bins; };
        std::int64_t begin = 0;
        for (std::int64_t b = 0; b < bins; ++b) {
            const std::int64_t end = b + 1 == bins ? n : first_index(b + 1);
            reduce_range(samples.data(), begin, end, kept, extent);
            begin = end;
        }
    }

    // Normalise by the peak; a silent signal stays as it is.
    const double peak = std::max(std::abs(static_cast<double>(extent.lo)), std::abs(static_cast<double>(extent.hi)));
    const double scale = peak > 0.0 ? 1.0 / peak : 1.0;
    const double lo = extent.lo * scale;
    const double hi = extent.hi * scale;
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

    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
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

void render_waveform_background(const QString &audio_path, const QString &out_png, int width_px, int height_px,
                                const QString &wave_color, const QString &bg_color, std::stop_token stop)
{
    QImage image;
    {
        DecodedAudio audio = load_audio_any(audio_path, std::nullopt, true, stop);
        if (stop.stop_requested())
            throw RenderCancelled();
        const QColor wave = parse_colour_text(wave_color);
        const QColor bg = parse_colour_text(bg_color);
        image = draw_waveform(audio.channels.front(), width_px, height_px, wave, bg);
    } // the samples go here

    if (stop.stop_requested())
        throw RenderCancelled();
    // QSaveFile writes beside the target and renames, so a reader never sees half a picture.
    QSaveFile file(out_png);
    if (!file.open(QIODevice::WriteOnly))
        throw WaveformError(QStringLiteral("波形画像を書き込めません: %1\n%2").arg(out_png, file.errorString()));
    QImageWriter writer(&file, "png");
    const bool written = writer.write(image);
    image = QImage();
    if (!written) {
        file.cancelWriting();
        throw WaveformError(QStringLiteral("波形画像を書き込めません: %1\n%2").arg(out_png, writer.errorString()));
    }
    {
        std::scoped_lock lock(png_commit_mutex());
        if (stop.stop_requested())
            throw RenderCancelled();
        if (!file.commit())
            throw WaveformError(QStringLiteral("波形画像を書き込めません: %1\n%2").arg(out_png, file.errorString()));
    }
}

} // namespace tavrinel

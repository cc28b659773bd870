/*
 * Paints a stretch of a song's frequency levels into an image, one slice of time per pixel column.
 * One table turns levels into colours relative to the song's loudest, and another gives each row
 * its bands. Each column then folds its frames into one maximum per band, and each row takes the
 * maximum over its bands. The shorter overload hands the full width to the ranged one, which does
 * the drawing.
 */
#include "waveform/spectrogram_band.h"

#include "waveform/spectrogram.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tavrinel {

namespace {

// Magma as a polynomial in t (a fit within a few thousandths of the
// published table), red, green and blue.
constexpr double MAGMA[7][3] = {{-0.002136485053939582, -0.000749655052795221, -0.005386127855323933},
                                {0.2516605407371642, 0.6775232436837668, 2.494026599312351},
                                {8.353717279216625, -3.577719514958484, 0.3144679030132573},
                                {-27.66873308576866, 14.26473078096533, -13.64921318813922},
                                {52.17613981234068, -27.94360607168351, 12.94416944238394},
                                {-50.76852536473588, 29.04658282127291, 4.23415299384598},
                                {18.65570506591883, -11.48977351997711, -5.601961508734096}};

std::array<QRgb, 256> make_magma()
{
    std::array<QRgb, 256> colours{};
    for (int i = 0; i < 256; ++i) {
        const double t = i / 255.0;
        int channel[3];
        for (int c = 0; c < 3; ++c) {
            // Horner's scheme: starts at the coefficient of t^6 and multiplies by t once for each
            // lower power.
            double v = MAGMA[6][c];
            for (int k = 5; k >= 0; --k)
                v = v * t + MAGMA[k][c];
            // The fit strays slightly outside 0 to 1: at t = 0 red is -0.0021, which would round
            // to -1 and spoil the packed colour without the clamp.
            channel[c] = static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0));
        }
        colours[static_cast<std::size_t>(i)] = qRgb(channel[0], channel[1], channel[2]);
    }
    return colours;
}

} // namespace

const std::array<QRgb, 256> &magma_colours()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::array<QRgb, 256> colours = make_magma();
    return colours;
}

void draw_spectrogram_band(const Spectrogram &spectrogram, const DetailWindow &window, qint64 song_ms, QImage &image)
{
    draw_spectrogram_band(spectrogram, window, song_ms, image, 0, window.axis.width);
}

void draw_spectrogram_band(const Spectrogram &spectrogram, const DetailWindow &window, qint64 song_ms, QImage &image,
                           int from_column, int to_column)
{
    const int width = std::min({image.width(), window.axis.width, to_column});
    const int height = image.height();
    from_column = std::max(from_column, 0);
    // Past this check axis.width is above zero too, since width is no larger than it, so the
    // divisions by it below are defined.
    if (spectrogram.is_empty() || width <= from_column || height <= 0 || window.axis.span_ms <= 0)
        return;

    // Level to colour: the song's loudest at the top of the map.
    const std::array<QRgb, 256> &map = magma_colours();
    std::array<QRgb, 256> colour_of{};
    const double top = spectrogram.loudest();
    const double range = SPECTROGRAM_RANGE_DB / Spectrogram::DB_PER_LEVEL;
    for (int level = 0; level < 256; ++level) {
        // With a loudest level of 200 and a range of 160 levels, level 40 and below give 0, level
        // 120 gives 0.5 (map entry 128) and level 200 gives 1.
        const double t = std::clamp((level - (top - range)) / range, 0.0, 1.0);
        colour_of[static_cast<std::size_t>(level)] = map[static_cast<std::size_t>(std::lround(t * 255.0))];
    }

    // Row y (from the top) covers bands [row_first[y], row_end[y]).
    const int bands = spectrogram.band_count();
    std::vector<int> row_first(static_cast<std::size_t>(height));
    std::vector<int> row_end(static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        const int from_bottom = height - 1 - y;
        const int first = from_bottom * Spectrogram::BANDS / height;
        // An image taller than BANDS would leave rows without a band; with 100 bands on 200 rows
        // the bottom row gets [0, 0), widened here to [0, 1).
        const int end = std::max(first + 1, (from_bottom + 1) * Spectrogram::BANDS / height);
        // Rows are laid out over all BANDS, so where the spectrogram has fewer, the upper rows get
        // an empty range and the colour of level 0.
        row_first[static_cast<std::size_t>(y)] = std::min(first, bands);
        row_end[static_cast<std::size_t>(y)] = std::min(end, bands);
    }

    const double column_ms = static_cast<double>(window.axis.span_ms) / window.axis.width;
    const double frame_ms = spectrogram.frame_ms(1.0);
    const qint64 last_frame = spectrogram.frame_count() - 1;
    std::vector<quint8> loudest(static_cast<std::size_t>(bands));
    // Rows found once: scanLine() checks for a shared image on every call.
    uchar *const bits = image.bits();
    const qsizetype row_bytes = image.bytesPerLine();
    for (int x = from_column; x < width; ++x) {
        // Counted from the song's start rather than the view's, so a column covers the same frames
        // however far the view has scrolled.
        const double from = static_cast<double>(window.first_column + x) * column_ms;
        const double to = from + column_ms;
        if (from >= static_cast<double>(song_ms))
            break;
        // Picks the frames f with from <= f * frame_ms < to, so neighbouring columns share none:
        // at 10 ms a frame, 25 to 50 ms takes frames 3 and 4 and leaves 5 to the next.
        qint64 first = static_cast<qint64>(std::ceil(from / frame_ms));
        qint64 last = static_cast<qint64>(std::ceil(to / frame_ms)) - 1;
        if (last < first)
            first = last = spectrogram.frame_at((from + to) / 2.0);
        first = std::clamp<qint64>(first, 0, last_frame);
        last = std::clamp<qint64>(last, 0, last_frame);
        std::fill(loudest.begin(), loudest.end(), quint8{0});
        for (qint64 f = first; f <= last; ++f) {
            const std::span<const quint8> levels = spectrogram.frame(f);
            for (int b = 0; b < bands; ++b)
                loudest[static_cast<std::size_t>(b)] = std::max(loudest[static_cast<std::size_t>(b)], levels[static_cast<std::size_t>(b)]);
        }
        for (int y = 0; y < height; ++y) {
            quint8 level = 0;
            for (int b = row_first[static_cast<std::size_t>(y)]; b < row_end[static_cast<std::size_t>(y)]; ++b)
                level = std::max(level, loudest[static_cast<std::size_t>(b)]);
            // Rows are stepped in bytes because they may be padded, then indexed as 32-bit pixels,
            // which the image's format must match.
            reinterpret_cast<QRgb *>(bits + y * row_bytes)[x] = colour_of[level];
        }
    }
}

} // namespace tavrinel

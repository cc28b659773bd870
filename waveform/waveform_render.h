#pragma once

// Draws the whole waveform of a file into a picture off-screen (any thread,
// no window system) and writes it as PNG; the peaks for live views come from
// the same decoded samples.

#include <QColor>
#include <QImage>
#include <QString>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <stop_token>
#include <vector>

namespace tavrinel {

class PeakData;
class Spectrogram;

// What a render makes of a song for the live views, all from its one decode.
struct RenderedSong {
    std::shared_ptr<const PeakData> peaks;
    std::shared_ptr<const Spectrogram> spectrogram;
    // Where a voice begins, in ms, in time order.
    std::shared_ptr<const std::vector<qint64>> voice_onsets;
};

// Decodes once, draws and writes out_png (replaced whole, never half-written),
// and returns the peaks, the spectrogram and the voice onsets of the same
// mono samples at their decoded rate; the samples are gone before the
// picture is written. Throws UserFacingError, or RenderCancelled once stop is
// requested.
RenderedSong render_waveform_background(const QString &audio_path, const QString &out_png, int width_px = 1200,
                                int height_px = 220, const QString &wave_color = QStringLiteral("lime"),
                                const QString &bg_color = QStringLiteral("black"), std::stop_token stop = {});

// The samples the drawing joins by its line, in index order: per quarter of
// a pixel column the first, the first lowest, the first highest and the last
// (all of them where a quarter holds at most four).
[[nodiscard]] std::vector<std::int64_t> samples_to_draw(std::span<const float> samples, int width_px);

// The drawing alone: normalises by the peak (unless all samples are 0) and
// draws the samples as one 0.5-point line, index 0 on the left edge and N-1
// on the right, the value range plus 10 % of its span above and below.
// Throws UserFacingError for an empty signal.
[[nodiscard]] QImage draw_waveform(std::span<const float> samples, int width_px, int height_px,
                                   const QColor &wave_color, const QColor &bg_color);

// The picture drawn in from_wave on from_background, in to_wave on
// to_background instead: each pixel keeps its share of the line's colour, so
// a new colour needs no new decode. For colours far enough apart that the
// shares survive (can_recolour).
[[nodiscard]] bool can_recolour(const QColor &from_wave, const QColor &from_background);
[[nodiscard]] QImage recolour_picture(const QImage &picture, const QColor &from_wave, const QColor &from_background,
                                      const QColor &to_wave, const QColor &to_background);

// Writes the picture as PNG through a temporary file that then replaces
// out_png whole, under png_commit_mutex(). Throws UserFacingError, or
// RenderCancelled once stop is requested.
void write_waveform_png(const QImage &image, const QString &out_png, std::stop_token stop = {});

// Held around the final replacement of a picture file. A worker cancelled
// under this lock can no longer replace the file afterwards.
[[nodiscard]] std::mutex &png_commit_mutex();

// A colour text ("lime", "#ff8800", white space around it allowed); nothing
// when it names no colour.
[[nodiscard]] std::optional<QColor> colour_of_text(const QString &text);
// The same; throws UserFacingError when it names no colour.
[[nodiscard]] QColor parse_colour_text(const QString &text);

} // namespace tavrinel

#pragma once

// Draws the whole waveform of a file into a picture off-screen (any thread,
// no window system) and writes it as PNG; the peaks for live views come from
// the same decoded samples.

#include <QBrush>
#include <QColor>
#include <QImage>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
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

// The part of a song read so far, as the live views draw it while the
// render goes on.
struct PartialSong {
    // Quantised by the peak so far; sample_count() samples are read.
    std::shared_ptr<const PeakData> peaks;
    // The frames made so far.
    std::shared_ptr<const Spectrogram> spectrogram;
    // The song's length as its decoder expects it (0 when it cannot tell).
    qint64 expected_samples = 0;
    // The whole-song picture with the part read so far drawn in (scaled
    // by the peak so far) and the rest as not ready; null when the song's
    // length is not known beforehand.
    QImage picture;
};

// How a view fills what is not ready yet: the wave's colour, faint, in
// stripes over the background.
[[nodiscard]] QBrush not_ready_brush(const QColor &wave_color, const QColor &bg_color);

// Decodes once, draws and writes out_png (replaced whole, never half-written),
// and returns the peaks, the spectrogram and the voice onsets of the same
// mono samples at their decoded rate. The song is analysed block by block as
// it is decoded and never held whole; progress, when given, is called on
// another thread with what is ready so far, now and then while the song is
// read. Throws UserFacingError, or RenderCancelled once stop is requested.
RenderedSong render_waveform_background(const QString &audio_path, const QString &out_png, int width_px = 1200,
                                int height_px = 220, const QString &wave_color = QStringLiteral("lime"),
                                const QString &bg_color = QStringLiteral("black"), std::stop_token stop = {},
                                std::function<void(const PartialSong &)> progress = {});

// The samples the drawing joins by its line, in index order: per quarter of
// a pixel column the first, the first lowest, the first highest and the last
// (all of them where a quarter holds at most four).
[[nodiscard]] std::vector<std::int64_t> samples_to_draw(std::span<const float> samples, int width_px);

// One sample the picture's line passes through.
struct LinePoint {
    std::int64_t index = 0;
    float value = 0.0f;
};

// Picks the samples the drawing joins while the song streams past, without
// keeping the song: per quarter of a pixel column the same samples as
// samples_to_draw(), when the song's length was known beforehand. Each
// quarter is kept as finer parts; when the length was not known, or came out
// otherwise, the parts (cut for a guess that doubles as the song grows) are
// gathered into the quarters at the end by where their picks lie, and the
// line comes within a sample or two of the whole song's.
class LinePicker
{
public:
    // expected_samples 0 (or 1) when the length is not known.
    LinePicker(int width_px, qint64 expected_samples);
    void add(std::span<const float> samples);
    // Before the first add(): the samples fed are the song's from index on.
    void start_at(std::int64_t index);
    // The picks of a picker of the same song and length that started where
    // this one is now, as if its samples came here; neither may have run
    // past the length.
    void append(const LinePicker &later);
    [[nodiscard]] qint64 sample_count() const { return next_index; }
    // The picks of the samples so far, in index order, for a song as long as
    // those samples.
    [[nodiscard]] std::vector<LinePoint> points() const;
    // The same for the start of a song of the length expected: as they lie
    // before the last samples come.
    [[nodiscard]] std::vector<LinePoint> points_so_far() const;

private:
    // A stretch of samples by the picks that stand for it.
    struct Part {
        std::int64_t count = 0; // samples
        int picked = 0;         // picks taken in, the first four kept in few
        LinePoint first;
        LinePoint lowest;
        LinePoint highest;
        LinePoint last;
        std::array<LinePoint, 4> few{};
    };
    [[nodiscard]] std::int64_t part_end(std::int64_t k) const;
    void close_part();
    void widen();
    static void take(Part &part, LinePoint p);
    static void picks_of(const Part &part, std::vector<LinePoint> &out);
    static void merge(Part &into, const Part &from);

    int columns;
    std::int64_t quarters;
    std::int64_t per_quarter;
    std::int64_t parts;
    std::int64_t length_guess;
    bool length_known;
    std::int64_t next_index = 0;
    std::int64_t open_part = 0;
    std::int64_t open_end = 0;
    Part open;
    // The closed parts by their picks, in order: grown as the song goes,
    // so that a short song keeps few.
    struct Closed {
        std::int64_t count = 0;
        std::array<LinePoint, 4> picks{};
        int picked = 0;
    };
    std::vector<Closed> done;
    [[nodiscard]] static Closed closed_of(const Part &part);
    [[nodiscard]] static Part part_of(const Closed &closed);
};

// The drawing alone: normalises by the peak (unless all samples are 0) and
// draws the samples as one 0.5-point line, index 0 on the left edge and N-1
// on the right, the value range plus 10 % of its span above and below.
// Throws UserFacingError for an empty signal.
[[nodiscard]] QImage draw_waveform(std::span<const float> samples, int width_px, int height_px,
                                   const QColor &wave_color, const QColor &bg_color);

// The same drawing from the picks of a song of `samples` samples.
[[nodiscard]] QImage draw_line_points(std::span<const LinePoint> points, std::int64_t samples, int width_px,
                                      int height_px, const QColor &wave_color, const QColor &bg_color);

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

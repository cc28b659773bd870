#pragma once

// The picture of the spectrogram band under the detail waveform, without a
// widget: the stretch of the song the detail view shows, low frequencies at
// the bottom, levels in a perceptually uniform colour map (magma) from 80 dB
// under the song's loudest up to it.

#include "waveform/detail_view_layout.h"

#include <QImage>
#include <QRgb>

#include <array>

namespace tavrinel {

class Spectrogram;

inline constexpr double SPECTROGRAM_RANGE_DB = 80.0;

// The colour map, dark (quiet) to light (loud), 256 entries.
[[nodiscard]] const std::array<QRgb, 256> &magma_colours();

// Draws into image (its size is the band's, Format_RGB32): column x shows
// the loudest level of the frames whose centres lie in the column's stretch
// (the nearest frame when none does), row y the loudest of the bands it
// covers. Columns past the song's end are left as they are.
void draw_spectrogram_band(const Spectrogram &spectrogram, const DetailWindow &window, qint64 song_ms, QImage &image);
// The same for the columns [from_column, to_column) only; the others are left
// as they are, so that a scrolled band draws just its new columns.
void draw_spectrogram_band(const Spectrogram &spectrogram, const DetailWindow &window, qint64 song_ms, QImage &image,
                           int from_column, int to_column);

} // namespace tavrinel

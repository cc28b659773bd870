// The voice's share of a render, measured on a generated 5-minute song (a
// sung-like voice over drums and a pad, 44.1 kHz, as MP3 and WAV): the
// spectrogram's memory against the samples', the spectrogram and the voice
// onsets against decoding the same file (interleaved in one run), and one
// paint of the detail view with the spectrogram band (1000 px wide) at 2 s,
// 8 s and 60 s against the 2 ms budget of a paint, with the band alone; then
// one paint at the sizes the window gives the view on 1366 x 768, 1920 x 1080
// and 2560 x 1440 screens, where the band grows with it.
//
//   bench_voice [runs]              (default 5 runs, 300 paints each)
//   bench_voice --paint             (the paints alone)
//   bench_voice --png FILE [SPAN]   (the detail view of the song, drawn to FILE)

#include "tests/support/test_support.h"
#include "tests/support/voice_material.h"
#include "waveform/audio_decode.h"
#include "waveform/detail_waveform_widget.h"
#include "waveform/spectrogram.h"
#include "waveform/spectrogram_band.h"
#include "waveform/voice_onsets.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>

using namespace tavrinel;

namespace {

constexpr int RATE = 44'100;
// Entries of 0.5-1.2 s notes with their gaps: about five minutes.
constexpr int ENTRIES = 215;
constexpr double PAINT_BUDGET_MS = 2.0;

// Runs the work once on the calling thread and returns its wall time in seconds; the paint loops
// multiply it by 1000 to get ms.
double seconds_of(const std::function<void()> &work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double cpu_seconds()
{
    // This clock adds up the processor time of all threads of this process but not of child
    // processes, so work handed to another program would not show in the cpu column.
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Wall and processor time (all threads) of the work.
struct Times {
    double wall = 0;
    double cpu = 0;
};

// The processor clock is read just outside the wall clock, so its span encloses the whole work.
// With several threads cpu can exceed wall: four threads busy for 2 s give wall 2 and cpu 8.
Times times_of(const std::function<void()> &work)
{
    const double cpu_start = cpu_seconds();
    const double wall = seconds_of(work);
    return {wall, cpu_seconds() - cpu_start};
}

// Takes a copy, so the caller's order stays as it was. The list must not be empty. With an even
// count it returns the upper of the two middle values: for 300 paints that is index 150, the 151st
// smallest.
double median(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Lines stamped 60 ms after each entry, as a person pressing a key would.
DetailMarks marks_at(const std::vector<qint64> &entries)
{
    DetailMarks marks;
    for (std::size_t i = 0; i < entries.size(); ++i)
        marks.markers.push_back({static_cast<int>(i), entries[i] + 60, QStringLiteral("歌詞の行 %1 です").arg(i)});
    return marks;
}

// The times are medians over the runs, while the sizes and the onset count are those of the last
// run.
struct Cost {
    Times decode;
    Times spectrogram;
    Times onsets;
    std::size_t samples = 0;
    std::size_t spectrogram_bytes = 0;
    std::size_t onset_count = 0;
};

// Each round decodes, builds the spectrogram and finds the onsets in turn, so a machine that slows
// down or speeds up meanwhile affects all three alike and their ratio stays comparable. runs must
// be at least 1, or the medians have nothing to pick from.
Cost measure(const QString &audio, int runs)
{
    Cost cost;
    std::vector<double> decode, spectrogram, onsets, decode_cpu, spectrogram_cpu, onsets_cpu;
    const auto keep = [](const Times &t, std::vector<double> &wall, std::vector<double> &cpu) {
        wall.push_back(t.wall);
        cpu.push_back(t.cpu);
    };
    for (int run = 0; run < runs; ++run) {
        // Declared inside the loop so that each round starts without the samples of the one
        // before.
        std::optional<DecodedAudio> decoded;
        keep(times_of([&] { decoded = decode_in_process(audio, true); }), decode, decode_cpu);
        if (!decoded) {
            std::fprintf(stderr, "cannot decode %s\n", qPrintable(audio));
            std::exit(1);
        }
        // Refers into decoded without a copy, so decoded has to stay untouched until the
        // spectrogram is built.
        const std::vector<float> &mono = decoded->channels.front();
        Spectrogram levels;
        keep(times_of([&] { levels = Spectrogram::from_samples(mono, decoded->rate); }), spectrogram, spectrogram_cpu);
        std::vector<qint64> found;
        keep(times_of([&] { found = detect_voice_onsets(levels); }), onsets, onsets_cpu);
        cost.samples = mono.size();
        cost.spectrogram_bytes = levels.memory_bytes();
        cost.onset_count = found.size();
    }
    // Wall and processor times are sorted separately, so the two halves of a pair may come from
    // different runs.
    cost.decode = {median(decode), median(decode_cpu)};
    cost.spectrogram = {median(spectrogram), median(spectrogram_cpu)};
    cost.onsets = {median(onsets), median(onsets_cpu)};
    return cost;
}

void report(const char *name, const Cost &c)
{
    // Four bytes per float sample: a 300 s song at 44,100 Hz has 13,230,000 samples, 52,920,000
    // bytes, printed as 50.5 MB.
    const double samples_bytes = static_cast<double>(c.samples) * sizeof(float);
    std::printf("\n== %s (%zu mono samples, %.1f MB) ==\n", name, c.samples, samples_bytes / (1024.0 * 1024.0));
    std::printf("%-38s %9s %9s\n", "", "wall s", "cpu s");
    std::printf("%-38s %9.3f %9.3f\n", "in-process decode (mono samples)", c.decode.wall, c.decode.cpu);
    std::printf("%-38s %9.3f %9.3f\n", "spectrogram", c.spectrogram.wall, c.spectrogram.cpu);
    std::printf("%-38s %9.3f %9.3f   (%zu onsets)\n", "voice onsets from it", c.onsets.wall, c.onsets.cpu,
                c.onset_count);
    // The two analysis steps are added before dividing: 0.6 s + 0.2 s against a decode of 2.0 s
    // gives 0.40, under the target of 0.50. The targets are only printed here, not checked.
    std::printf("%-38s %9.3f %9.3f   (target <= 0.50)\n", "spectrogram + onsets / decode",
                (c.spectrogram.wall + c.onsets.wall) / c.decode.wall, (c.spectrogram.cpu + c.onsets.cpu) / c.decode.cpu);
    std::printf("spectrogram memory / samples memory    %8.4f     (%.2f MB; target <= 0.05)\n",
                static_cast<double>(c.spectrogram_bytes) / samples_bytes,
                static_cast<double>(c.spectrogram_bytes) / (1024.0 * 1024.0));
}

// Builds the peaks, the spectrogram and the onsets from the same samples and hands them to the
// view as one song. The samples are passed apart from the material, but must be at its rate and
// match its entries, as the length and the marks are worked out from both.
std::unique_ptr<DetailWaveformWidget> make_view(const test::VoiceMaterial &song, const std::vector<float> &samples)
{
    auto view = std::make_unique<DetailWaveformWidget>();
    view->set_spectrogram_shown(true);
    // Fixes the width alone; the height is the view's own, read after the band is switched on. The
    // first paint table takes its image size from here.
    view->resize(1000, view->height());
    RenderedSong rendered;
    rendered.peaks = std::make_shared<const PeakData>(PeakData::from_samples(samples, song.rate));
    auto spectrogram = std::make_shared<const Spectrogram>(Spectrogram::from_samples(samples, song.rate));
    rendered.voice_onsets = std::make_shared<const std::vector<qint64>>(detect_voice_onsets(*spectrogram));
    // The move empties the local pointer, so it has to come after the onsets are detected from it.
    rendered.spectrogram = std::move(spectrogram);
    view->set_song(rendered);
    // The cast comes before the multiplication because 13,230,000 samples * 1000 no longer fits in
    // 32 bits; divided by 44,100 that gives 300,000 ms.
    view->set_song_length(static_cast<qint64>(samples.size()) * 1000 / song.rate);
    view->set_marks(marks_at(song.entries_ms));
    return view;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTemporaryDir dir;
    std::printf("generating a sung-like voice over drums and a pad, %d entries at %d Hz ...\n", ENTRIES, RATE);
    // Pushes the message out before the slow generation, also when the output goes to a pipe or a
    // file.
    std::fflush(stdout);
    const test::VoiceMaterial song = test::sung_song(RATE, ENTRIES, 1);

    if (args.size() >= 3 && args[1] == QLatin1String("--png")) {
        auto view = make_view(song, song.samples);
        // The span is in ms, as in 8000 for 8 s.
        view->set_span(args.size() >= 4 ? args[3].toLongLong() : DETAIL_DEFAULT_SPAN_MS);
        // Half a second after the fourth entry. Its mark sits at entry + 60 ms, so the playhead
        // stands 440 ms past the mark of the selected row 3.
        view->set_position(song.entries_ms[3] + 500);
        view->set_selected_row(3);
        view->show();
        if (!view->grab().save(args[2])) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(args[2]));
            return 1;
        }
        std::printf("wrote %s (%d x %d)\n", qPrintable(args[2]), view->width(), view->height());
        return 0;
    }
    const bool paints_only = args.size() >= 2 && args[1] == QLatin1String("--paint");
    // Text that is not a number converts to 0 and is raised to 1, which keeps the medians valid.
    // The count governs the decode and analysis runs only; the paint loops have their own fixed
    // 300.
    const int runs = args.size() >= 2 && !paints_only ? std::max(1, args[1].toInt()) : 5;

    if (!paints_only) {
        const QString wav = dir.filePath(QStringLiteral("song.wav"));
        const QString mp3 = dir.filePath(QStringLiteral("song.mp3"));
        // The WAV has to be written first, as ffmpeg reads it to make the MP3. Both files live in
        // dir, which deletes them when main ends.
        test::write_wav(song, wav);
        test::run_ffmpeg({QStringLiteral("-i"), wav, QStringLiteral("-ac"), QStringLiteral("2"), QStringLiteral("-c:a"),
                          QStringLiteral("libmp3lame"), QStringLiteral("-b:a"), QStringLiteral("192k"), mp3});
        std::printf("%.1f s of song; median of %d runs each, decode and analysis interleaved\n",
                    static_cast<double>(song.samples.size()) / RATE, runs);
        report("MP3, stereo 192 kb/s", measure(mp3, runs));
        report("WAV, mono float", measure(wav, runs));
    }

    // Paints, as a tick that moves the playhead repaints the view.
    auto view = make_view(song, song.samples);
    QImage image(view->width(), view->height(), QImage::Format_RGB32);
    std::printf("\ndetail view paint, %d x %d px (band %d px), %zu marks, median of 300 paints\n", image.width(),
                image.height(), DetailWaveformWidget::SPECTROGRAM_HEIGHT, song.entries_ms.size());
    std::printf("%-6s %12s %12s %10s %16s\n", "span", "view ms", "worst ms", "/ budget", "band alone ms");
    // Turns false at the first median over the budget and stays so through the tables that follow.
    bool within = true;
    for (const qint64 span : {qint64{2'000}, qint64{8'000}, qint64{60'000}}) {
        view->set_span(span);
        std::vector<double> paints, bands;
        QImage band(1000, DetailWaveformWidget::SPECTROGRAM_HEIGHT, QImage::Format_RGB32);
        for (int run = 0; run < 300; ++run) {
            // Moved outside the clock, so only the paint is timed. A step of 37 ms on 1000 px is
            // 18.5 px at the 2 s span but about 0.6 px at 60 s, so there some ticks move the
            // picture by less than a pixel.
            view->set_position(60'000 + run * 37);
            paints.push_back(seconds_of([&] {
                // The painter is created and destroyed inside the timed work, so beginning and
                // ending the painting count as part of the paint.
                QPainter painter(&image);
                view->paint(painter, image.width(), image.height());
            }) * 1000.0);
            // Draws the window the view has just painted, so both columns cover the same stretch
            // of song. This time is shown for comparison and does not count towards the budget.
            bands.push_back(seconds_of([&] {
                draw_spectrogram_band(*view->spectrogram(), view->shown_window(), view->song_length(), band);
            }) * 1000.0);
        }
        // The median decides, not the worst paint: a median of 1.9 ms with a worst of 6 ms still
        // passes, at 0.95x of the budget.
        const double m = median(paints);
        within = within && m <= PAINT_BUDGET_MS;
        std::printf("%4llds %12.3f %12.3f %9.2fx %16.3f\n", static_cast<long long>(span / 1000), m,
                    *std::max_element(paints.begin(), paints.end()), m / PAINT_BUDGET_MS, median(bands));
    }
    // The detail view as the window lays it out (its size at each screen,
    // from the window's layout), the band taking half of the growth.
    struct Size {
        const char *screen;
        int width;
        int height;
    };
    std::printf("\ndetail view paint at the window's sizes, 8 s across, median of 300 paints\n");
    std::printf("%-12s %11s %8s %12s %12s %10s %16s\n", "screen", "view px", "band px", "view ms", "worst ms",
                "/ budget", "band alone ms");
    view->set_span(DETAIL_DEFAULT_SPAN_MS);
    for (const Size &size : {Size{"1366 x 768", 883, 165}, Size{"1920 x 1080", 1437, 320},
                             Size{"2560 x 1440", 1997, 499}}) {
        // Worked out from the height passed in, so it can be asked before the view is resized. The
        // band image needs it to match the band inside the grown view.
        const int band_height = view->spectrogram_height(size.height);
        QImage grown(size.width, size.height, QImage::Format_RGB32);
        QImage band(size.width, band_height, QImage::Format_RGB32);
        // The view gets the same size as the image it is painted into, so its own width and the
        // painted width agree.
        view->resize(size.width, size.height);
        std::vector<double> paints, bands;
        for (int run = 0; run < 300; ++run) {
            view->set_position(60'000 + run * 37);
            paints.push_back(seconds_of([&] {
                QPainter painter(&grown);
                view->paint(painter, grown.width(), grown.height());
            }) * 1000.0);
            bands.push_back(seconds_of([&] {
                draw_spectrogram_band(*view->spectrogram(), view->shown_window(), view->song_length(), band);
            }) * 1000.0);
        }
        const double m = median(paints);
        within = within && m <= PAINT_BUDGET_MS;
        std::printf("%-12s %5d x %3d %8d %12.3f %12.3f %9.2fx %16.3f\n", size.screen, size.width, size.height,
                    band_height, m, *std::max_element(paints.begin(), paints.end()), m / PAINT_BUDGET_MS,
                    median(bands));
    }
    // The view keeps what it drew and scrolls it; after a seek it draws the whole view again.
    std::printf("\ndetail view paint after a seek (the whole view drawn), 8 s across, median of 300 paints\n");
    std::printf("%-12s %11s %12s %12s\n", "screen", "view px", "seek ms", "worst ms");
    for (const Size &size : {Size{"1366 x 768", 883, 165}, Size{"1920 x 1080", 1437, 320},
                             Size{"2560 x 1440", 1997, 499}}) {
        QImage grown(size.width, size.height, QImage::Format_RGB32);
        view->resize(size.width, size.height);
        std::vector<double> paints;
        for (int run = 0; run < 300; ++run) {
            // Odd runs lie 120 s further on: 60,000, 180,037, 60,074, 180,111 ms and so on. Every
            // jump is far longer than the 8 s shown, so no part of the previous picture can be
            // scrolled into the new one.
            view->set_position(60'000 + run * 37 + (run % 2) * 120'000);
            paints.push_back(seconds_of([&] {
                QPainter painter(&grown);
                view->paint(painter, grown.width(), grown.height());
            }) * 1000.0);
        }
        std::printf("%-12s %5d x %3d %12.3f %12.3f\n", size.screen, size.width, size.height, median(paints),
                    *std::max_element(paints.begin(), paints.end()));
    }
    std::printf("%s\n", within ? "all within the 2 ms budget" : "OVER the 2 ms budget");
    return 0;
}

// Times the waveform render of a 5-minute stereo song (MP3 and WAV) -- the
// picture and the peak data from one decode -- against decoding the same file
// alone and against ffmpeg's showwavespic, and the peak memory of one render
// in a fresh process.
//
// With --lengths it times and measures renders of MP3s from 1 to 120
// minutes instead: the cost per minute, the wait for the first report of
// what is ready, and the peak memory against 64 MiB + 5 % of the samples.
//
//   bench_waveform [runs]                      (default 5 runs each)
//   bench_waveform --lengths [MINUTES...]      (default 1 5 15 30 60 120)
//   bench_waveform --render-child FILE OUT     (one render, prints VmHWM in kB)

#include "waveform/audio_decode.h"
#include "waveform/peak_data.h"
#include "waveform/waveform_render.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <sndfile.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

using namespace tavrinel;

namespace {

// Length of the generated song in seconds. It fills both %1 marks in main's filter graph, as arg()
// replaces every occurrence, so tone and noise end together.
constexpr int SECONDS = 300;

// Wall time from a clock that is never set back. It includes waiting on disk and on child
// processes, which is what makes the ffmpeg runs comparable; anything the work destroys before it
// returns is timed too.
double seconds_of(const std::function<void()> &work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The kernel's high-water mark of resident memory for this process. It covers the whole life of
// the process and doesn't fall when memory is freed, which is why each render is measured in a
// child of its own. Gives -1 where the file or the line is missing.
long vm_hwm_kb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // The line reads like "VmHWM:   12345 kB": cutting six characters drops the label,
        // trimming drops the padding, and the part before the next space is the number.
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').front().toLong();
    }
    return -1;
}

void run_or_die(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    // Waits without a time limit, since a long encode may pass the default of 30 seconds. The exit
    // code means something only after a normal exit, so a crash is tested for separately; a
    // program that can't be started fails the wait itself.
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        std::fprintf(stderr, "%s failed: %s\n%s\n", qPrintable(program), qPrintable(arguments.join(QLatin1Char(' '))),
                     process.readAllStandardError().constData());
        std::exit(1);
    }
}

// libsndfile reading the whole file into float blocks, keeping nothing.
qint64 sndfile_decode(const QString &path)
{
    // libsndfile wants this structure zeroed before opening a file for reading; it then fills in
    // the channel count used for the block size.
    SF_INFO info{};
    SNDFILE *file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (!file) {
        std::fprintf(stderr, "libsndfile cannot open %s\n", qPrintable(path));
        std::exit(1);
    }
    // Sized for 65536 frames of all channels, because sf_readf_float counts frames, not single
    // samples. A stereo file needs 131072 floats per block.
    std::vector<float> block(65536 * static_cast<std::size_t>(info.channels));
    qint64 frames = 0;
    // A read of zero frames marks the end and stops the loop; a short last block is still counted.
    while (const sf_count_t got = sf_readf_float(file, block.data(), 65536))
        frames += got;
    sf_close(file);
    return frames;
}

// Starts this same program in its --render-child mode and reads the one number it prints. Anything
// else on the child's standard output would make toLong() give 0. Empty names are still passed as
// arguments, so the child enters the same mode, skips the render and reports what an idle process
// takes.
long child_peak_kb(const QString &self, const QString &audio, const QString &png)
{
    QProcess child;
    child.start(self, {QStringLiteral("--render-child"), audio, png});
    if (!child.waitForFinished(-1) || child.exitCode() != 0) {
        std::fprintf(stderr, "render child failed: %s\n", child.readAllStandardError().constData());
        std::exit(1);
    }
    return child.readAllStandardOutput().trimmed().toLong();
}

// Results for one audio file: times in seconds, each the median of its runs, peak_bytes in bytes
// and the two memory marks in kB as the kernel gives them. samples counts one channel of the mono
// decode.
struct Figures {
    double render = 0;
    double sndfile = 0;
    double in_process = 0;
    double drawing = 0;
    double peaks = 0;
    std::size_t peak_bytes = 0;
    double showwavespic = 0;
    long peak_kb = 0;
    long idle_kb = 0;
    std::size_t samples = 0;
};

// Takes its own copy, so sorting leaves the caller's list alone. It needs at least one time, which
// main ensures by running at least once; an even count gives the upper middle one, so four runs
// give the third smallest.
double median(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// The runs interleave the in-process measurements, so a change in the
// machine's load during the run weighs on all of them alike. ffmpeg's runs
// come after them: whatever ran first after an ffmpeg child took 10-30 %
// longer than the same work a moment later.
Figures measure(const QString &self, const QString &audio, const QString &dir, int runs)
{
    Figures f;
    const QString png = dir + QStringLiteral("/wave.png");
    const QString ffmpeg_png = dir + QStringLiteral("/showwaves.png");
    const QColor wave = parse_colour_text(QStringLiteral("lime"));
    const QColor bg = parse_colour_text(QStringLiteral("black"));
    std::vector<double> render, sndfile, in_process, drawing, peaks, showwavespic;

    for (int run = 0; run < runs; ++run) {
        // Held outside the timed work so the size can be read afterwards and freeing the data
        // isn't timed. It is dropped before the next measurement so that one doesn't run beside
        // it.
        std::shared_ptr<const PeakData> rendered_peaks;
        render.push_back(seconds_of([&] { rendered_peaks = render_waveform_background(audio, png, 1000, 220).peaks; }));
        f.peak_bytes = rendered_peaks->memory_bytes();
        rendered_peaks.reset();
        sndfile.push_back(seconds_of([&] { (void)sndfile_decode(audio); }));
        // Outlives its own timing because the drawing and the peak data below start from these
        // samples; that way neither figure contains any decoding.
        std::optional<DecodedAudio> decoded;
        in_process.push_back(seconds_of([&] { decoded = decode_in_process(audio, true); }));
        f.samples = decoded->channels.front().size();
        // Includes encoding and writing the PNG, not just the drawing, so it matches the last part
        // of what render does.
        drawing.push_back(seconds_of(
            [&] { write_waveform_png(draw_waveform(decoded->channels.front(), 1000, 220, wave, bg), png); }));
        peaks.push_back(seconds_of([&] { (void)PeakData::from_samples(decoded->channels.front(), decoded->rate); }));
    }
    for (int run = 0; run < runs; ++run) {
        showwavespic.push_back(seconds_of([&] {
            run_or_die(QStringLiteral(TAVRINEL_FFMPEG),
                       {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-i"),
                        audio, QStringLiteral("-filter_complex"),
                        QStringLiteral("aformat=channel_layouts=mono,showwavespic=s=1000x220:filter=peak"),
                        QStringLiteral("-frames:v"), QStringLiteral("1"), ffmpeg_png});
        }));
    }
    f.render = median(render);
    f.sndfile = median(sndfile);
    f.in_process = median(in_process);
    f.drawing = median(drawing);
    f.peaks = median(peaks);
    f.showwavespic = median(showwavespic);
    // The memory children start only after all timed runs, so they can't disturb them. The second
    // call, with empty names, gives the baseline for an idle process.
    f.peak_kb = child_peak_kb(self, audio, png);
    f.idle_kb = child_peak_kb(self, QString(), QString());
    return f;
}

void report(const char *name, const Figures &f)
{
    // Samples are 4-byte floats. 300 s at 44.1 kHz make 13,230,000 of them, about 50.5 MB, so the
    // bound comes to 64 + 2.5 = 66.5 MB.
    const double samples_mb = static_cast<double>(f.samples) * 4.0 / (1024.0 * 1024.0);
    const double bound_mb = 64.0 + 0.05 * samples_mb;
    const double peak_mb = static_cast<double>(f.peak_kb) / 1024.0;
    std::printf("\n== %s (%zu mono samples) ==\n", name, f.samples);
    std::printf("render (1000x220 PNG + peak data)          %8.3f s\n", f.render);
    std::printf("libsndfile decode alone                    %8.3f s\n", f.sndfile);
    std::printf("in-process decode alone (mono samples)     %8.3f s\n", f.in_process);
    std::printf("drawing alone (samples -> written PNG)     %8.3f s\n", f.drawing);
    std::printf("peak data alone (samples -> PeakData)      %8.3f s   (%.2f MB, %.2f %% of the samples)\n", f.peaks,
                static_cast<double>(f.peak_bytes) / (1024.0 * 1024.0),
                100.0 * static_cast<double>(f.peak_bytes) / (static_cast<double>(f.samples) * 4.0));
    std::printf("ffmpeg showwavespic                        %8.3f s\n", f.showwavespic);
    // In this ratio and the two after it, smaller is better, with the plain decode as the unit.
    // The showwavespic line turns the fraction round, so there larger means a faster render.
    // Targets and the memory verdict are only printed; they don't change the exit code.
    std::printf("drawing / libsndfile decode                %8.3f   (target <= 0.10 for the MP3)\n",
                f.drawing / f.sndfile);
    std::printf("render with peaks / libsndfile decode      %8.3f   (target <= 1.0 for the MP3, stretch 0.6)\n",
                f.render / f.sndfile);
    std::printf("render / in-process decode                 %8.3f\n", f.render / f.in_process);
    std::printf("showwavespic / render                      %8.2f   (target >= 2.5)\n", f.showwavespic / f.render);
    std::printf("render peak memory (child's VmHWM)         %8.1f MB  (bound: 64 MB + 5 %% of samples %.1f MB = %.1f MB; "
                "an idle process %.1f MB)  %s\n",
                peak_mb, samples_mb, bound_mb, static_cast<double>(f.idle_kb) / 1024.0,
                peak_mb <= bound_mb ? "within" : "OVER");
}

// A song of `minutes` whole minutes: one minute encoded once, copied on
// end to end without a new encode.
void make_long_mp3(const QString &minute, const QString &out, int minutes, const QString &dir)
{
    // The same list name is used for each length; opening it for writing only empties it first, so
    // no lines remain from a longer song. minutes has to be at least 1, or the list names no file.
    const QString list = dir + QStringLiteral("/list.txt");
    QFile file(list);
    if (!file.open(QIODevice::WriteOnly))
        std::exit(1);
    for (int i = 0; i < minutes; ++i)
        file.write("file '" + QFile::encodeName(minute) + "'\n");
    // Closing writes out what is still buffered, which has to happen before ffmpeg reads the list.
    file.close();
    // The concat reader refuses absolute paths unless safe is 0, and the list holds the full path
    // of the minute. Copying the stream keeps even two hours cheap to make.
    run_or_die(QStringLiteral(TAVRINEL_FFMPEG),
               {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
                QStringLiteral("concat"), QStringLiteral("-safe"), QStringLiteral("0"), QStringLiteral("-i"), list,
                QStringLiteral("-c"), QStringLiteral("copy"), out});
}

int run_lengths(const QString &self, QList<int> minutes_list)
{
    if (minutes_list.isEmpty())
        minutes_list = {1, 5, 15, 30, 60, 120};
    QTemporaryDir dir;
    const QString minute = dir.filePath(QStringLiteral("minute.mp3"));
    // One minute of the same kind of tone and pulsing noise that main generates, encoded once here
    // and then repeated for every length.
    const QString graph = QStringLiteral(
        "sine=f=220:d=60:r=44100,volume=0.5[a];anoisesrc=d=60:c=pink:r=44100:a=0.3,tremolo=f=2:d=0.9[b];"
        "[a][b]amix=inputs=2,aformat=channel_layouts=stereo");
    run_or_die(QStringLiteral(TAVRINEL_FFMPEG),
               {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-filter_complex"),
                graph, QStringLiteral("-c:a"), QStringLiteral("libmp3lame"), minute});
    const QString png = dir.filePath(QStringLiteral("wave.png"));
    std::printf("minutes  render s  decode s  render/decode  s per minute  first report s  peak MB  bound MB\n");
    for (const int minutes : minutes_list) {
        const QString song = dir.filePath(QStringLiteral("song.mp3"));
        make_long_mp3(minute, song, minutes, dir.path());
        // Each length is timed once, not as a median, so single rows carry more noise than the
        // default mode's figures.
        const double decode = seconds_of([&] { (void)sndfile_decode(song); });
        // Negative means no report yet: only the first call replaces it, and a render that never
        // reports leaves -1.000 in the table.
        double first_report = -1.0;
        // Taken just before the render starts, because the clock inside seconds_of can't be read
        // from the callback.
        const auto start = std::chrono::steady_clock::now();
        const double render = seconds_of([&] {
            (void)render_waveform_background(song, png, 1000, 220, QStringLiteral("lime"), QStringLiteral("black"), {},
                                             [&](const PartialSong &) {
                                                 if (first_report < 0)
                                                     first_report = std::chrono::duration<double>(
                                                                        std::chrono::steady_clock::now() - start)
                                                                        .count();
                                             });
        });
        // Renders the same song again in a fresh process; this one has already rendered the
        // earlier lengths, and its high-water mark would still show the largest of them.
        const double peak_mb = static_cast<double>(child_peak_kb(self, song, png)) / 1024.0;
        // Worked out from the nominal length, not from decoded samples. One minute is about 10.1
        // MB and gives a bound of 64.5 MB; 120 minutes are about 1211 MB and give 124.6 MB.
        const double samples_mb = minutes * 60.0 * 44100.0 * 4.0 / (1024.0 * 1024.0);
        std::printf("%7d  %8.3f  %8.3f  %13.3f  %12.4f  %14.3f  %7.1f  %8.1f  %s\n", minutes, render, decode,
                    render / decode, render / minutes, first_report, peak_mb, 64.0 + 0.05 * samples_mb,
                    peak_mb <= 64.0 + 0.05 * samples_mb ? "within" : "OVER");
        // Shows each row as soon as it is ready even when the output goes to a pipe or file, as
        // the longer songs take a while.
        std::fflush(stdout);
        // Frees the disk space before the next song is written under the same name.
        QFile::remove(song);
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Tested before the other modes and kept free of other output, because child_peak_kb parses
    // everything printed here as one number.
    if (args.size() >= 4 && args[1] == QLatin1String("--render-child")) {
        if (!args[2].isEmpty())
            render_waveform_background(args[2], args[3], 1000, 220);
        // Read after the render has returned; the mark still holds the peak reached during it.
        std::printf("%ld\n", vm_hwm_kb());
        return 0;
    }
    // Runs each stage once on a file the caller names, with no generated song and no medians.
    if (args.size() >= 3 && args[1] == QLatin1String("--stages")) {
        // The render's stages one by one: the streamed decode alone, and the render.
        struct Nothing : AudioBlockSink {
            void start(int, int, qint64) override {}
            void add(const float *, std::size_t) override {}
        } nothing;
        std::printf("streamed decode alone   %.3f s\n", seconds_of([&] { stream_audio_any(args[2], nothing); }));
        std::printf("libsndfile decode       %.3f s\n", seconds_of([&] { (void)sndfile_decode(args[2]); }));
        std::printf("render                  %.3f s\n",
                    seconds_of([&] { (void)render_waveform_background(args[2], QStringLiteral("/tmp/bench_stage.png"), 1000, 220); }));
        return 0;
    }
    if (args.size() >= 2 && args[1] == QLatin1String("--lengths")) {
        QList<int> minutes;
        // Text that isn't a number becomes 0 here, so the arguments have to be whole minutes from
        // 1 up.
        for (qsizetype i = 2; i < args.size(); ++i)
            minutes.append(args[i].toInt());
        return run_lengths(args[0], minutes);
    }
    // Text that isn't a number turns into 0 and is raised to 1, which keeps the medians from being
    // asked for the middle of an empty list.
    const int runs = args.size() >= 2 ? std::max(1, args[1].toInt()) : 5;

    QTemporaryDir dir;
    const QString mp3 = dir.filePath(QStringLiteral("song.mp3"));
    const QString wav = dir.filePath(QStringLiteral("song.wav"));
    // A tone under pulsing pink noise: busy enough to look like music.
    const QString graph = QStringLiteral(
        "sine=f=220:d=%1:r=44100,volume=0.5[a];anoisesrc=d=%1:c=pink:r=44100:a=0.3,tremolo=f=2:d=0.9[b];"
        "[a][b]amix=inputs=2,aformat=channel_layouts=stereo,asplit[mp3][wav]")
                              .arg(SECONDS);
    std::printf("generating a %d s stereo 44.1 kHz song (MP3, WAV) ...\n", SECONDS);
    // Makes the message appear before the encode, during which nothing else is printed.
    std::fflush(stdout);
    // One ffmpeg run writes both files from a split of the same mix, so the MP3 and the WAV carry
    // the same sound and their figures differ by format alone.
    run_or_die(QStringLiteral(TAVRINEL_FFMPEG),
               {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-filter_complex"),
                graph, QStringLiteral("-map"), QStringLiteral("[mp3]"), QStringLiteral("-c:a"),
                QStringLiteral("libmp3lame"), mp3, QStringLiteral("-map"), QStringLiteral("[wav]"), wav});
    std::printf("median of %d runs each\n", runs);

    // args[0] is the path this program was started with; measure() uses it to start the memory
    // children, so it has to stay valid from the current directory.
    report("MP3", measure(args[0], mp3, dir.path(), runs));
    report("WAV", measure(args[0], wav, dir.path(), runs));
    return 0;
}

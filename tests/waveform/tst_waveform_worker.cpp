// The render thread against real files: what it signals (the song's peaks,
// spectrogram and voice onsets together, the peaks alone, then the
// picture), what it writes, and what a cancelled render leaves behind. Runs
// without a GUI application, as the worker must draw off-screen.

#include "tests/support/test_support.h"
#include "waveform/peak_data.h"
#include "waveform/spectrogram.h"
#include "waveform/waveform_render.h"
#include "waveform/waveform_worker.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <signal.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <mutex>
#include <numbers>
#include <thread>
#include <vector>

using namespace tavrinel;

namespace {

struct Outcome {
    std::vector<PartialSong> progress;
    // How many of the other signals had come before each progress report.
    std::vector<qsizetype> progress_after;
    std::vector<RenderedSong> songs;
    std::vector<std::shared_ptr<const PeakData>> peaks;
    QStringList finished;
    QStringList errors;
    // "song", "peaks", "finished", "error" in the order they arrived.
    QStringList order;
    bool thread_ended = false;
};

// Starts the worker and collects its signals on this thread until the
// thread's own end-of-run notification arrives.
Outcome run_worker(WaveformWorker &worker, const std::function<void()> &while_running = {})
{
    Outcome out;
    QObject context;
    QEventLoop loop;
    QObject::connect(&worker, &WaveformWorker::song_progress, &context, [&](const PartialSong &part) {
        out.progress.push_back(part);
        out.progress_after.push_back(out.order.size());
    });
    QObject::connect(&worker, &WaveformWorker::song_ready, &context, [&](const RenderedSong &song) {
        out.songs.push_back(song);
        out.order << QStringLiteral("song");
    });
    QObject::connect(&worker, &WaveformWorker::peaks_ready, &context,
                     [&](const std::shared_ptr<const PeakData> &peaks) {
                         out.peaks.push_back(peaks);
                         out.order << QStringLiteral("peaks");
                     });
    QObject::connect(&worker, &WaveformWorker::finished, &context, [&](const QString &png) {
        out.finished << png;
        out.order << QStringLiteral("finished");
    });
    QObject::connect(&worker, &WaveformWorker::error, &context, [&](const QString &message) {
        out.errors << message;
        out.order << QStringLiteral("error");
    });
    QObject::connect(&worker, &QThread::finished, &context, [&] {
        out.thread_ended = true;
        loop.quit();
    });
    worker.start();
    if (while_running)
        while_running();
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    // Waiting above may already have delivered the end of the run.
    if (!out.thread_ended)
        loop.exec();
    worker.wait();
    return out;
}

// A float WAV of silence with a 1 kHz burst of amplitude 0.8 in the first
// channel over [burst_from, burst_to) seconds; any further channel stays silent.
void write_burst(const QString &path, int rate, int channels, double seconds, double burst_from, double burst_to)
{
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE *file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    if (!file)
        qFatal("cannot write %s: %s", qPrintable(path), sf_strerror(nullptr));
    const auto frames = static_cast<sf_count_t>(std::llround(seconds * rate));
    std::vector<float> interleaved(static_cast<std::size_t>(frames * channels), 0.0f);
    for (sf_count_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / rate;
        if (t >= burst_from && t < burst_to)
            interleaved[static_cast<std::size_t>(i * channels)] =
                static_cast<float>(0.8 * std::sin(2.0 * std::numbers::pi * 1000.0 * t));
    }
    if (sf_writef_float(file, interleaved.data(), frames) != frames)
        qFatal("short write to %s", qPrintable(path));
    sf_close(file);
}

// The temporary file beside the picture, once it is written whole.
bool written_temporary_beside(const QString &png)
{
    const QFileInfo target(png);
    const QStringList temporaries =
        QDir(target.path()).entryList({target.fileName() + QStringLiteral(".*")}, QDir::Files);
    if (temporaries.size() != 1)
        return false;
    // A PNG ends with its IEND chunk and that chunk's checksum.
    return test::read_all(target.dir().filePath(temporaries.front())).endsWith(QByteArray::fromHex("49454e44ae426082"));
}

} // namespace

class WaveformWorkerTest : public QObject
{
    Q_OBJECT

private slots:
    // A long song shows as it is read: each report has more of it, all of
    // it as the finished song has it, and a picture whose unread part is
    // striped. The burst at the start is the song's peak, so the first
    // report already scales as the last.
    void reports_what_is_ready_while_it_reads()
    {
        QTemporaryDir dir;
        const QString audio = dir.filePath(QStringLiteral("long.wav"));
        write_burst(audio, 44'100, 2, 40.0, 0.0, 1.0);
        const QString png = dir.filePath(QStringLiteral("wave.png"));
        WaveformWorker worker(audio, png, 1000, 220, QStringLiteral("lime"), QStringLiteral("black"));
        const Outcome out = run_worker(worker);
        QCOMPARE(out.errors, QStringList());
        QCOMPARE(out.order, (QStringList{QStringLiteral("song"), QStringLiteral("peaks"), QStringLiteral("finished")}));
        QVERIFY(!out.progress.empty());
        const RenderedSong &song = out.songs.front();
        const QImage picture = QImage(png).convertToFormat(QImage::Format_RGB32);
        const QColor stripes = not_ready_brush(QColor(0, 255, 0), QColor(0, 0, 0)).color();
        qint64 read_before = 0;
        for (std::size_t r = 0; r < out.progress.size(); ++r) {
            const PartialSong &part = out.progress[r];
            QCOMPARE(out.progress_after[r], qsizetype{0});
            const qint64 read = part.peaks->sample_count();
            QVERIFY(read > read_before);
            QVERIFY(read < song.peaks->sample_count());
            read_before = read;
            QCOMPARE(part.expected_samples, song.peaks->sample_count());
            QCOMPARE(part.peaks->peak(), song.peaks->peak());
            const PeakLevel &finest = part.peaks->levels().front();
            const PeakLevel &final_finest = song.peaks->levels().front();
            for (qint64 i = 0; i + 1 < finest.size(); ++i) {
                QCOMPARE(finest.lows[std::size_t(i)], final_finest.lows[std::size_t(i)]);
                QCOMPARE(finest.highs[std::size_t(i)], final_finest.highs[std::size_t(i)]);
            }
            QVERIFY(part.spectrogram->frame_count() > 0);
            for (qint64 f = 0; f < part.spectrogram->frame_count(); ++f) {
                for (int b = 0; b < part.spectrogram->band_count(); ++b)
                    QCOMPARE(part.spectrogram->level(f, b), song.spectrogram->level(f, b));
            }
            const QImage shown = part.picture.convertToFormat(QImage::Format_RGB32);
            QCOMPARE(shown.size(), picture.size());
            const int read_x = static_cast<int>(read * 1000 / part.expected_samples);
            // The read part spans the rows the finished picture's does in
            // each column (a stroke over part of the line may shade its
            // pixels a little otherwise than one over all of it).
            const auto span_of = [](const QImage &image, int x) {
                int top = -1;
                int bottom = -1;
                for (int y = 0; y < image.height(); ++y) {
                    if (qGreen(image.pixel(x, y)) > 32) {
                        top = top < 0 ? y : top;
                        bottom = y;
                    }
                }
                return std::pair(top, bottom);
            };
            for (int x = 0; x + 3 < read_x; ++x) {
                const auto [top, bottom] = span_of(shown, x);
                const auto [final_top, final_bottom] = span_of(picture, x);
                QVERIFY2(std::abs(top - final_top) <= 1 && std::abs(bottom - final_bottom) <= 1,
                         qPrintable(QStringLiteral("column %1: rows %2..%3, finished %4..%5")
                                        .arg(x).arg(top).arg(bottom).arg(final_top).arg(final_bottom)));
            }
            int striped = 0;
            for (int x = read_x + 3; x < shown.width(); ++x) {
                for (int y = 0; y < shown.height(); ++y) {
                    QVERIFY(QColor(shown.pixel(x, y)) != QColor(0, 255, 0));
                    striped += QColor(shown.pixel(x, y)) == stripes ? 1 : 0;
                }
            }
            QVERIFY(striped >= (shown.width() - read_x - 3) * shown.height() / 16);
        }
    }

    void finished_with_picture_data()
    {
        QTest::addColumn<QString>("file_name");
        QTest::newRow("wav") << QStringLiteral("song.wav");
        QTest::newRow("mp3") << QStringLiteral("song.mp3");
        QTest::newRow("m4a through ffmpeg") << QStringLiteral("song.m4a");
    }
    void finished_with_picture()
    {
        QFETCH(QString, file_name);
        QTemporaryDir dir;
        const QString audio = dir.filePath(file_name);
        test::make_tone(audio, 3.0, 44100, 2, 1000.0);
        const QString png = dir.filePath(QStringLiteral("wave.png"));
        QVERIFY(test::write_all(png, "older picture"));

        WaveformWorker worker(audio, png, 1000, 220, QStringLiteral("lime"), QStringLiteral("black"));
        const Outcome out = run_worker(worker);
        QVERIFY(out.thread_ended);
        QCOMPARE(out.errors, QStringList());
        QCOMPARE(out.finished, QStringList{png});
        QCOMPARE(out.order, (QStringList{QStringLiteral("song"), QStringLiteral("peaks"), QStringLiteral("finished")}));
        QVERIFY(out.peaks.front());
        QCOMPARE(out.songs.front().peaks, out.peaks.front());
        QVERIFY(out.songs.front().spectrogram && out.songs.front().voice_onsets);
        const QImage image(png);
        QCOMPARE(image.size(), QSize(1000, 220));
        QCOMPARE(image.pixelColor(0, 0), QColor(0, 0, 0));
        // The tone fills the middle rows.
        for (int x : {100, 500, 900}) {
            const QRgb pixel = image.pixel(x, 110);
            QVERIFY2(qRed(pixel) == 0 && qGreen(pixel) > 200 && qBlue(pixel) == 0,
                     qPrintable(image.pixelColor(x, 110).name()));
        }
        // Nothing but the picture is left in the folder.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 2);
    }

    void errors_data()
    {
        QTest::addColumn<QString>("file_name");
        QTest::addColumn<QByteArray>("content"); // empty: a real tone
        QTest::addColumn<QString>("wave_color");
        QTest::addColumn<QString>("expected"); // the beginning of the message
        QTest::newRow("corrupt file") << QStringLiteral("broken.mp3")
                                      << QByteArray("this was never an mp3 file\n").repeated(100) << QStringLiteral("lime")
                                      << QStringLiteral("FFmpeg デコードに失敗しました。\nCMD: ");
        QTest::newRow("colour naming nothing") << QStringLiteral("song.wav") << QByteArray() << QStringLiteral("notacolour")
                                               << QStringLiteral("色の指定「notacolour」");
    }
    void errors()
    {
        QFETCH(QString, file_name);
        QFETCH(QByteArray, content);
        QFETCH(QString, wave_color);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        const QString audio = dir.filePath(file_name);
        if (content.isEmpty())
            test::make_tone(audio, 1.0);
        else
            QVERIFY(test::write_all(audio, content));
        const QString png = dir.filePath(QStringLiteral("wave.png"));

        WaveformWorker worker(audio, png, 1000, 220, wave_color, QStringLiteral("black"));
        const Outcome out = run_worker(worker);
        QVERIFY(out.thread_ended);
        QCOMPARE(out.finished, QStringList());
        QCOMPARE(out.order, QStringList{QStringLiteral("error")});
        QCOMPARE(out.errors.size(), 1);
        QVERIFY2(out.errors.front().startsWith(expected), qPrintable(out.errors.front()));
        QVERIFY(!QFile::exists(png));
    }

    void cancelled_before_start()
    {
        QTemporaryDir dir;
        const QString audio = dir.filePath(QStringLiteral("song.wav"));
        test::make_tone(audio, 2.0);
        const QString png = dir.filePath(QStringLiteral("wave.png"));
        QVERIFY(test::write_all(png, "newer picture"));

        WaveformWorker worker(audio, png, 1000, 220, QStringLiteral("lime"), QStringLiteral("black"));
        worker.cancel();
        const Outcome out = run_worker(worker);
        QVERIFY(out.thread_ended);
        QCOMPARE(out.order, QStringList());
        QCOMPARE(test::read_all(png), QByteArray("newer picture"));
    }

    // Cancelled with its picture written and only the replacement left: the
    // replacement waits on the commit lock, held here, so the cancel lands
    // at exactly that point. The newer picture stays and nothing is signalled.
    void cancelled_at_the_commit_keeps_the_newer_picture()
    {
        QTemporaryDir dir;
        const QString audio = dir.filePath(QStringLiteral("song.wav"));
        test::make_tone(audio, 1.0);
        const QString png = dir.filePath(QStringLiteral("wave.png"));
        QVERIFY(test::write_all(png, "newer picture"));

        WaveformWorker worker(audio, png, 1000, 220, QStringLiteral("lime"), QStringLiteral("black"));
        std::unique_lock hold(png_commit_mutex());
        const Outcome out = run_worker(worker, [&] {
            // Joined after the lock is released below.
            std::jthread canceller;
            const auto release = qScopeGuard([&] {
                if (hold.owns_lock())
                    hold.unlock();
            });
            QTRY_VERIFY_WITH_TIMEOUT(written_temporary_beside(png), 60000);
            // cancel() asks for the stop, then waits for the lock itself.
            canceller = std::jthread([&] { worker.cancel(); });
            QTRY_VERIFY(worker.cancel_requested());
        });
        QVERIFY(!hold.owns_lock());
        QVERIFY(out.thread_ended);
        QCOMPARE(out.order, QStringList());
        QCOMPARE(test::read_all(png), QByteArray("newer picture"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), (QStringList{QStringLiteral("song.wav"), QStringLiteral("wave.png")}));
    }

    // The peaks come from the samples the picture is drawn from: the mono mix
    // at the file's own rate, with a tone burst exactly where it was written.
    void peaks_hold_the_burst_data()
    {
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("channels");
        QTest::addColumn<double>("seconds");
        QTest::addColumn<double>("burst_from");
        QTest::addColumn<double>("burst_to");
        QTest::addColumn<float>("peak"); // of the mono mix
        QTest::newRow("mono 44.1 kHz") << 44100 << 1 << 4.0 << 1.0 << 1.5 << 0.8f;
        QTest::newRow("stereo 48 kHz, burst on the left only") << 48000 << 2 << 3.0 << 2.0 << 2.25 << 0.4f;
        QTest::newRow("mono 22.05 kHz, burst at the very end") << 22050 << 1 << 2.5 << 2.0 << 2.5 << 0.8f;
    }
    void peaks_hold_the_burst()
    {
        QFETCH(int, rate);
        QFETCH(int, channels);
        QFETCH(double, seconds);
        QFETCH(double, burst_from);
        QFETCH(double, burst_to);
        QFETCH(float, peak);
        QTemporaryDir dir;
        const QString audio = dir.filePath(QStringLiteral("burst.wav"));
        write_burst(audio, rate, channels, seconds, burst_from, burst_to);
        const QString png = dir.filePath(QStringLiteral("wave.png"));

        WaveformWorker worker(audio, png, 1000, 220, QStringLiteral("lime"), QStringLiteral("black"));
        const Outcome out = run_worker(worker);
        QCOMPARE(out.errors, QStringList());
        QCOMPARE(out.peaks.size(), std::size_t{1});
        const PeakData &peaks = *out.peaks.front();
        QCOMPARE(peaks.sample_rate(), rate);
        QCOMPARE(peaks.sample_count(), std::llround(seconds * rate));
        QCOMPARE(peaks.duration_ms(), std::llround(seconds * 1000));
        QVERIFY2(std::abs(peaks.peak() - peak) < 0.001f, qPrintable(QString::number(peaks.peak())));

        // The spectrogram of the same samples, and the burst's start as the
        // one place where held harmonic sound begins.
        QCOMPARE(out.songs.size(), std::size_t{1});
        QCOMPARE(out.songs.front().peaks, out.peaks.front());
        const Spectrogram &spectrogram = *out.songs.front().spectrogram;
        QCOMPARE(spectrogram.sample_rate(), rate);
        QCOMPARE(spectrogram.sample_count(), peaks.sample_count());
        int band = 0;
        while (Spectrogram::band_edge_hz(band + 1) <= 1000.0)
            ++band;
        const quint8 inside = spectrogram.level(spectrogram.frame_at((burst_from + burst_to) * 500.0), band);
        QVERIFY2(inside > 200, qPrintable(QString::number(inside)));
        QCOMPARE(int(spectrogram.level(spectrogram.frame_at(burst_from * 1000.0 - 200.0), band)), 0);
        const std::vector<qint64> &onsets = *out.songs.front().voice_onsets;
        QCOMPARE(onsets.size(), std::size_t{1});
        QVERIFY2(std::abs(onsets.front() - std::llround(burst_from * 1000.0)) <= 20, qPrintable(QString::number(onsets.front())));

        const qint64 first = std::llround(burst_from * rate);
        const qint64 end = std::llround(burst_to * rate);
        for (const PeakLevel &level : peaks.levels()) {
            const qint64 size = level.samples_per_peak;
            QCOMPARE(level.size(), (peaks.sample_count() + size - 1) / size);
            for (qint64 e = 0; e < level.size(); ++e) {
                const qint64 from = e * size;
                const qint64 to = std::min(from + size, peaks.sample_count());
                const int low = level.lows[static_cast<std::size_t>(e)];
                const int high = level.highs[static_cast<std::size_t>(e)];
                const QByteArray where = QStringLiteral("%1 samples per entry, entry %2: %3..%4")
                                             .arg(size)
                                             .arg(e)
                                             .arg(low)
                                             .arg(high)
                                             .toUtf8();
                if (to <= first || from >= end) {
                    QVERIFY2(low == 0 && high == 0, where.constData());
                } else if (from >= first && to <= end) {
                    // A 1 kHz cycle is shorter than the finest entry.
                    QVERIFY2(low <= -120 && high >= 120, where.constData());
                } else {
                    QVERIFY2(low < 0 && high > 0, where.constData());
                }
            }
        }
    }

    // Cancelled while an ffmpeg child still decodes: the child is ended, no
    // signal comes and the picture of a newer render stays.
    void cancelled_while_decoding()
    {
        QTemporaryDir dir;
        const QString audio = dir.filePath(QStringLiteral("song.m4a"));
        QVERIFY(test::write_all(audio, "only ffmpeg could read this"));
        const QString bin = dir.filePath(QStringLiteral("bin"));
        QVERIFY(QDir().mkdir(bin));
        const QString pid_file = dir.filePath(QStringLiteral("pid"));
        QVERIFY(test::write_all(bin + QStringLiteral("/ffmpeg"),
                                QStringLiteral("#!/bin/sh\necho $$ > '%1'\nexec /bin/sleep 120\n").arg(pid_file).toUtf8()));
        QFile(bin + QStringLiteral("/ffmpeg")).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QByteArray old_path = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(bin));
        const QString png = dir.filePath(QStringLiteral("wave.png"));
        QVERIFY(test::write_all(png, "newer picture"));

        WaveformWorker worker(audio, png, 1000, 220, QStringLiteral("lime"), QStringLiteral("black"));
        const Outcome out = run_worker(worker, [&] {
            QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(pid_file).size() > 0, 60000);
            worker.cancel();
        });
        qputenv("PATH", old_path);
        QVERIFY(out.thread_ended);
        QCOMPARE(out.order, QStringList());
        QCOMPARE(test::read_all(png), QByteArray("newer picture"));
        const int pid = test::read_all(pid_file).trimmed().toInt();
        QVERIFY(pid > 0);
        QCOMPARE(::kill(pid, 0), -1);
    }
};

QTEST_GUILESS_MAIN(WaveformWorkerTest)
#include "tst_waveform_worker.moc"

// Decoding real files in-process and through ffmpeg (real and stand-in
// children), and the path rules.

#include "tests/support/test_support.h"
#include "waveform/audio_decode.h"
#include "waveform/ffmpeg_decode.h"
#include "waveform/mpeg_decode.h"
#include "waveform/path_rules.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sndfile.h>

#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <thread>

using namespace tavrinel;

namespace {

// Returns 0 for no samples. A NaN is passed over, since std::max keeps its first argument when the
// comparison is false; finiteness therefore needs a check of its own.
float peak_of(const std::vector<float> &samples)
{
    float peak = 0.0f;
    for (float v : samples)
        peak = std::max(peak, std::abs(v));
    return peak;
}

// Compares only the length both have in common, so callers check that the sizes are equal first; a
// lost tail would otherwise go unnoticed.
float largest_difference(const std::vector<float> &a, const std::vector<float> &b)
{
    float largest = 0.0f;
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        largest = std::max(largest, std::abs(a[i] - b[i]));
    return largest;
}

// Sets PATH for the lifetime of the guard.
class PathGuard
{
public:
    // The old value is read in the initialiser, before the body overwrites it. PATH is replaced,
    // not extended, so that an ffmpeg installed on the machine cannot be found by way of it.
    explicit PathGuard(const QString &path)
        : m_old(qgetenv("PATH"))
    {
        qputenv("PATH", QFile::encodeName(path));
    }
    // Runs on an early return from a failed check and on an exception too, so later tests get the
    // real PATH back.
    ~PathGuard() { qputenv("PATH", m_old); }
    // A copy would restore PATH a second time, at the end of its own life.
    PathGuard(const PathGuard &) = delete;
    PathGuard &operator=(const PathGuard &) = delete;

private:
    QByteArray m_old;
};

QString write_script(const QString &folder, const QString &body, bool executable = true)
{
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(QStringLiteral("ffmpeg"));
    // The helper returns a path and cannot use QVERIFY, which returns nothing, so a failed write
    // ends the run.
    if (!test::write_all(path, QByteArrayLiteral("#!/bin/sh\n") + body.toUtf8() + '\n'))
        qFatal("cannot write %s", qPrintable(path));
    QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner;
    if (executable)
        permissions |= QFile::ExeOwner;
    QFile::setPermissions(path, permissions);
    return path;
}

// The two forms look alike but differ in bytes: é is one code point composed (nfc), and an e
// followed by a combining accent decomposed (nfd).
QString nfd(const QString &text) { return text.normalized(QString::NormalizationForm_D); }
QString nfc(const QString &text) { return text.normalized(QString::NormalizationForm_C); }

// The command as error messages show it: the arguments joined by single spaces, without quotes,
// even where a path holds spaces.
QString expected_command(const QString &exe, const QString &path, int channels, int rate)
{
    return QStringList{exe, QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), path,
                       QStringLiteral("-f"), QStringLiteral("f32le"), QStringLiteral("-ac"), QString::number(channels),
                       QStringLiteral("-ar"), QString::number(rate), QStringLiteral("pipe:1")}
        .join(QLatin1Char(' '));
}

} // namespace

// Tests that need files make them in a temporary folder of their own. The process-wide state they
// change is PATH, and PathGuard puts that back.
class AudioDecodeTest : public QObject
{
    Q_OBJECT

private slots:
    // ---- in-process decoding -------------------------------------------

    void in_process_formats_data()
    {
        QTest::addColumn<QString>("file_name");
        // Extra output options for ffmpeg; when empty, the file name's extension decides the
        // format.
        QTest::addColumn<QStringList>("codec");
        QTest::addColumn<int>("rate");
        // Allowed difference in length, in sample frames. The MP3 rows get 1152, the length of one
        // MPEG-1 layer III frame; the others must match exactly.
        QTest::addColumn<int>("tolerance");
        QTest::newRow("wav") << QStringLiteral("a.wav") << QStringList{} << 44100 << 0;
        QTest::newRow("flac") << QStringLiteral("a.flac") << QStringList{} << 48000 << 0;
        QTest::newRow("ogg") << QStringLiteral("a.ogg") << QStringList{QStringLiteral("-c:a"), QStringLiteral("libvorbis")}
                             << 44100 << 0;
        QTest::newRow("mp3") << QStringLiteral("a.mp3") << QStringList{} << 44100 << 1152;
        QTest::newRow("mp3 48k") << QStringLiteral("b.mp3") << QStringList{} << 48000 << 1152;
        // MPEG audio under another name, and another format under an MPEG name.
        QTest::newRow("mp3 named .audio") << QStringLiteral("c.audio")
                                          << QStringList{QStringLiteral("-f"), QStringLiteral("mp3")} << 44100 << 1152;
        // The forced format overrules the name, so a decoder chosen by the extension alone would
        // fail on this file.
        QTest::newRow("flac named .mp3") << QStringLiteral("d.mp3")
                                         << QStringList{QStringLiteral("-f"), QStringLiteral("flac")} << 32000 << 0;
    }
    // Left channel a 0.5 sine, right silent: the mono mix has half the peak.
    void in_process_formats()
    {
        QFETCH(QString, file_name);
        QFETCH(QStringList, codec);
        QFETCH(int, rate);
        QFETCH(int, tolerance);
        QTemporaryDir dir;
        const QString path = dir.filePath(file_name);
        test::run_ffmpeg(QStringList{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                     QStringLiteral("aevalsrc=0.5*sin(2*PI*440*t)|0:s=%1:d=3").arg(rate)}
                         + codec + QStringList{path});
        const qint64 frames = 3LL * rate;

        // false keeps the channels apart. They serve below as the reference for the mixed result.
        const std::optional<DecodedAudio> stereo = decode_in_process(path, false);
        QVERIFY(stereo.has_value());
        QCOMPARE(stereo->rate, rate);
        QCOMPARE(stereo->channels.size(), std::size_t(2));
        QVERIFY2(std::abs(static_cast<qint64>(stereo->channels[0].size()) - frames) <= tolerance,
                 qPrintable(QString::number(stereo->channels[0].size())));
        QCOMPARE(stereo->channels[1].size(), stereo->channels[0].size());
        // The margin of 0.03 leaves room for lossy codecs, which do not keep peaks exactly.
        QVERIFY(std::abs(peak_of(stereo->channels[0]) - 0.5f) < 0.03f);
        QVERIFY(peak_of(stereo->channels[1]) < 0.03f);

        // The whole road: path rules, then the in-process stage at the file's own rate.
        const DecodedAudio mono = load_audio_any(path);
        // No rate was asked for, so the file's own must come back. That tells this result from the
        // ffmpeg stage, which defaults to 44100, in the rows at 48000 and 32000.
        QCOMPARE(mono.rate, rate);
        QCOMPARE(mono.channels.size(), std::size_t(1));
        QCOMPARE(mono.channels[0].size(), stereo->channels[0].size());
        QVERIFY(std::abs(peak_of(mono.channels[0]) - 0.25f) < 0.03f);
        // Sample for sample the mean of the two channels, however the decoder mixes.
        float worst = 0.0f;
        // Peaks alone would not show a mix that is shifted or weighted differently, so the samples
        // are compared one by one.
        for (std::size_t f = 0; f < mono.channels[0].size(); ++f)
            worst = std::max(worst, std::abs(mono.channels[0][f]
                                             - 0.5f * (stereo->channels[0][f] + stereo->channels[1][f])));
        QVERIFY2(worst < 1e-5f, qPrintable(QString::number(worst)));
    }

    // A VBR MP3 without a Xing header: libsndfile trusts the first frame's
    // bitrate and stops early; the whole song must still come out.
    void vbr_mp3_without_xing_header_decodes_whole()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("vbr.mp3"));
        // Four seconds of noise need a high bitrate, the 26 seconds of quiet tone a low one. A
        // length reckoned as file size over the first frame's bitrate therefore comes out much too
        // short. Without the Xing header the file does not state its real length.
        test::run_ffmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                          QStringLiteral("aevalsrc='if(lt(t,4),random(0)*2-1,0.05*sin(2*PI*440*t))':s=44100:d=30"),
                          QStringLiteral("-c:a"), QStringLiteral("libmp3lame"), QStringLiteral("-q:a"),
                          QStringLiteral("4"), QStringLiteral("-write_xing"), QStringLiteral("0"), path});
        const qint64 frames = 30LL * 44100;

        // The fixture shows the fault: libsndfile reads well short of 30 s.
        SF_INFO info{};
        SNDFILE *file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
        QVERIFY(file);
        // sf_readf_float counts frames, not single samples, so the buffer needs 4096 times the
        // number of channels.
        std::vector<float> block(4096 * static_cast<std::size_t>(info.channels));
        qint64 sndfile_frames = 0;
        // The last block may be shorter than 4096, so the returned counts are added up; 0 ends the
        // loop.
        while (const sf_count_t got = sf_readf_float(file, block.data(), 4096))
            sndfile_frames += got;
        sf_close(file);
        // The limit is 80 % of 1 323 000 frames, or 1 058 400. If libsndfile got further than
        // that, the rest of the test would no longer cover the case it was made for.
        QVERIFY2(sndfile_frames < frames * 8 / 10, qPrintable(QString::number(sndfile_frames)));

        const DecodedAudio audio = load_audio_any(path);
        QCOMPARE(audio.rate, 44100);
        const auto count = static_cast<qint64>(audio.channels[0].size());
        // Without the LAME tag the encoder's delay and padding stay in: under two frames.
        QVERIFY2(count >= frames && count <= frames + 2 * 1152, qPrintable(QString::number(count)));
        // The quiet tone of the last seconds is there.
        const std::vector<float> tail(audio.channels[0].end() - 44100, audio.channels[0].end() - 4410);
        QVERIFY(peak_of(tail) > 0.03f && peak_of(tail) < 0.08f);

        // A song this long is decoded in halves: the same as in one go.
        const std::optional<DecodedAudio> whole = decode_mpeg(path, true, 1);
        // The last argument is the number of pieces; 1 gives the undivided decode as reference. It
        // is mixed to mono because load_audio_any above did so by default.
        QVERIFY(whole.has_value());
        QCOMPARE(whole->channels[0].size(), audio.channels[0].size());
        QVERIFY2(largest_difference(whole->channels[0], audio.channels[0]) <= 1e-6f,
                 qPrintable(QString::number(largest_difference(whole->channels[0], audio.channels[0]))));
    }

    // Two halves decoded at once join up into the whole stream: nothing lost,
    // doubled or shifted at the seam, whatever the layer, rate and reservoir.
    void mpeg_halves_join_up_data()
    {
        QTest::addColumn<QString>("file_name");
        // Options placed after the generated input, so they set the codec, rate, channels or
        // bitrate of the file written.
        QTest::addColumn<QStringList>("encoding");
        QTest::newRow("44.1 kHz joint stereo") << QStringLiteral("cbr.mp3")
                                               << QStringList{QStringLiteral("-b:a"), QStringLiteral("128k")};
        QTest::newRow("VBR without Xing header")
            << QStringLiteral("vbr.mp3")
            << QStringList{QStringLiteral("-q:a"), QStringLiteral("4"), QStringLiteral("-write_xing"), QStringLiteral("0")};
        // The smallest frames: the bit reservoir reaches back the most frames.
        QTest::newRow("8 kHz mono at 8 kbit/s") << QStringLiteral("low.mp3")
                                                << QStringList{QStringLiteral("-ar"), QStringLiteral("8000"),
                                                               QStringLiteral("-ac"), QStringLiteral("1"),
                                                               QStringLiteral("-b:a"), QStringLiteral("8k")};
        QTest::newRow("24 kHz stereo") << QStringLiteral("mpeg2.mp3")
                                       << QStringList{QStringLiteral("-ar"), QStringLiteral("24000"),
                                                      QStringLiteral("-b:a"), QStringLiteral("32k")};
        QTest::newRow("layer II at 48 kHz") << QStringLiteral("layer2.mp2")
                                            << QStringList{QStringLiteral("-c:a"), QStringLiteral("mp2"),
                                                           QStringLiteral("-ar"), QStringLiteral("48000")};
    }
    void mpeg_halves_join_up()
    {
        QFETCH(QString, file_name);
        QFETCH(QStringList, encoding);
        QTemporaryDir dir;
        const QString path = dir.filePath(file_name);
        // Different sounds left and right, with a sweep that shows any shift.
        test::run_ffmpeg(QStringList{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                     QStringLiteral("aevalsrc='0.6*sin(2*PI*(200+300*t)*t)|0.3*random(0)-0.15':"
                                                    "s=44100:d=7.3")}
                         + encoding + QStringList{path});
        // Mixed and separate output are both checked, with a decode in one piece as the reference.
        // At 44.1 kHz the 7.3 s are 321 930 samples, about 279.45 frames of 1152, so the length is
        // no whole number of frames.
        for (const bool mono : {true, false}) {
            const std::optional<DecodedAudio> whole = decode_mpeg(path, mono, 1);
            const std::optional<DecodedAudio> halves = decode_mpeg(path, mono, 2);
            QVERIFY(whole.has_value());
            QVERIFY(halves.has_value());
            QCOMPARE(halves->rate, whole->rate);
            QCOMPARE(halves->channels.size(), whole->channels.size());
            for (std::size_t c = 0; c < whole->channels.size(); ++c) {
                // Must come before the comparison of samples, which stops at the shorter channel:
                // a frame lost or doubled at the seam shows up here.
                QCOMPARE(halves->channels[c].size(), whole->channels[c].size());
                const float difference = largest_difference(whole->channels[c], halves->channels[c]);
                QVERIFY2(difference <= 1e-6f, qPrintable(QStringLiteral("mono %1, channel %2: %3")
                                                             .arg(mono)
                                                             .arg(c)
                                                             .arg(difference)));
            }
        }
    }

    // A float WAV can hold infinities and NaNs (a damaged or hand-made file).
    // They are silence: every decoded sample finite, the tone around them kept.
    void non_finite_samples_are_silence_data()
    {
        QTest::addColumn<bool>("through_ffmpeg");
        QTest::addColumn<bool>("mono");
        QTest::addColumn<float>("expected_peak");
        // Mixed in-process is the channels' average; ffmpeg's own downmix keeps 1/sqrt(2).
        QTest::newRow("in-process, mixed") << false << true << 0.25f;
        QTest::newRow("in-process, per channel") << false << false << 0.5f;
        // ffmpeg weights the left channel by about 0.707, so the 0.5 sine comes out at about
        // 0.354, against 0.25 for the plain average.
        QTest::newRow("ffmpeg, mixed") << true << true << static_cast<float>(0.5 * M_SQRT1_2);
        QTest::newRow("ffmpeg, per channel") << true << false << 0.5f;
    }
    void non_finite_samples_are_silence()
    {
        QFETCH(bool, through_ffmpeg);
        QFETCH(bool, mono);
        QFETCH(float, expected_peak);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("damaged.wav"));
        constexpr int rate = 44100; // the rate the ffmpeg stage asks for by default
        constexpr std::size_t frames = rate;
        const float damaged[] = {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                                 std::numeric_limits<float>::quiet_NaN()};
        // Left: a 0.5 sine with a damaged value every 1000 frames; right: silence.
        std::vector<float> interleaved(2 * frames, 0.0f);
        // Only the even indices are written, the left channel of the interleaved pairs; the right
        // one keeps its zeros.
        for (std::size_t f = 0; f < frames; ++f)
            interleaved[2 * f] = 0.5f * static_cast<float>(std::sin(2.0 * M_PI * 440.0 * static_cast<double>(f) / rate));
        // The three values take turns: frame 500 gets +infinity, 1500 -infinity, 2500 NaN, 3500
        // +infinity again. The last one is at 43 500, which makes 44 damaged frames.
        for (std::size_t f = 500; f < frames; f += 1000)
            interleaved[2 * f] = damaged[(f / 1000) % 3];
        SF_INFO info{};
        info.samplerate = rate;
        info.channels = 2;
        // Integer PCM has no way to store infinities or NaN, so the file must hold floats.
        info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
        SNDFILE *file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
        QVERIFY(file);
        QCOMPARE(sf_writef_float(file, interleaved.data(), static_cast<sf_count_t>(frames)), sf_count_t(frames));
        // Closing writes out what is still buffered, so it has to happen before the file is
        // decoded.
        sf_close(file);

        DecodedAudio audio;
        if (through_ffmpeg) {
            // No rate is passed, so ffmpeg is asked for 44100, the file's own. Nothing is
            // resampled, and the frame count and the indices checked below stay valid on this path
            // too.
            audio = decode_with_ffmpeg(QStringLiteral(TAVRINEL_FFMPEG), path, std::nullopt, mono);
        } else {
            std::optional<DecodedAudio> decoded = decode_in_process(path, mono);
            QVERIFY(decoded.has_value());
            audio = std::move(*decoded);
        }
        QCOMPARE(audio.channels.size(), std::size_t(mono ? 1 : 2));
        const std::vector<float> &first = audio.channels[0];
        QCOMPARE(first.size(), frames);
        // Comes before the peak check, because peak_of passes over NaN and would not reveal one.
        for (const auto &channel : audio.channels)
            QVERIFY(std::all_of(channel.begin(), channel.end(), [](float v) { return std::isfinite(v); }));
        QVERIFY2(std::abs(peak_of(first) - expected_peak) < 0.01f, qPrintable(QString::number(peak_of(first))));
        // The damaged frames must be zero in their own places, not removed. This holds for the mix
        // too, since the right channel is silent there. A small remainder is allowed.
        for (std::size_t f = 500; f < frames; f += 1000)
            QVERIFY2(std::abs(first[f]) < 1e-6f, qPrintable(QString::number(f)));
    }

    // ---- the ffmpeg stage ------------------------------------------------

    void m4a_through_ffmpeg()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("tone.m4a"));
        test::run_ffmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                          QStringLiteral("sine=frequency=440:sample_rate=48000:duration=2"), QStringLiteral("-c:a"),
                          QStringLiteral("aac"), path});
        // Establishes that the in-process stage gives up on this file, so what load_audio_any
        // returns next comes from ffmpeg.
        QVERIFY(!decode_in_process(path, true).has_value());
        const DecodedAudio audio = load_audio_any(path);
        // The source has 48000, so this is the ffmpeg stage's default rate, not the file's.
        QCOMPARE(audio.rate, 44100);
        QCOMPARE(audio.channels.size(), std::size_t(1));
        const auto count = static_cast<qint64>(audio.channels[0].size());
        // Two seconds are 88 200 frames; the margin of 2048, two AAC frames of 1024, covers the
        // encoder's delay and padding.
        QVERIFY2(std::abs(count - 2 * 44100) <= 2048, qPrintable(QString::number(count)));
        // The middle of the tone: the encoder's start-up may overshoot.
        const std::vector<float> middle(audio.channels[0].begin() + 22050, audio.channels[0].begin() + 66150);
        // ffmpeg's sine source has an amplitude of one eighth, and the single channel is not
        // scaled.
        QVERIFY2(std::abs(peak_of(middle) - 0.125f) < 0.01f, qPrintable(QString::number(peak_of(middle))));
    }

    void unreadable_paths_data()
    {
        QTest::addColumn<bool>("folder");
        // The system's wording as ffmpeg passes it on, looked for in the ERR part of the message.
        QTest::addColumn<QString>("complaint");
        QTest::newRow("folder") << true << QStringLiteral("Is a directory");
        QTest::newRow("missing file") << false << QStringLiteral("No such file or directory");
    }
    void unreadable_paths()
    {
        QFETCH(bool, folder);
        QFETCH(QString, complaint);
        QTemporaryDir dir;
        // The folder has an audio file's name, so the name alone does not give it away.
        const QString path = dir.filePath(folder ? QStringLiteral("album.mp3") : QStringLiteral("gone.mp3"));
        if (folder)
            QVERIFY(QDir().mkdir(path));
        // The real ffmpeg is needed here, and its path is part of the command that the message
        // must quote.
        const std::optional<QString> exe = _get_ffmpeg_cmd();
        QVERIFY(exe.has_value());
        try {
            (void)load_audio_any(path);
            // QFAIL returns from the function and throws nothing, so the handler below cannot
            // swallow it.
            QFAIL("decoded something that is no audio file");
        } catch (const UserFacingError &e) {
            const QString head = QStringLiteral("FFmpeg デコードに失敗しました。\nCMD: ")
                + expected_command(*exe, path, 1, 44100) + QStringLiteral("\nERR: ");
            // The head is compared exactly, while the complaint need only occur in the rest,
            // because ffmpeg puts words of its own around it.
            QVERIFY2(e.message().startsWith(head), qPrintable(e.message()));
            QVERIFY2(e.message().mid(head.size()).contains(complaint), qPrintable(e.message()));
        }
    }

    void no_ffmpeg_anywhere()
    {
        QTemporaryDir dir;
        const QString text = dir.filePath(QStringLiteral("notes.m4a"));
        QVERIFY(test::write_all(text, "not audio at all\n"));
        const QString empty = dir.filePath(QStringLiteral("bin"));
        QVERIFY(QDir().mkdir(empty));
        // PATH now names one empty folder. The check that follows makes sure that nothing else
        // supplies an ffmpeg, so the failure tested afterwards has that cause.
        PathGuard guard(empty);
        QVERIFY(!_get_ffmpeg_cmd().has_value());
        try {
            (void)load_audio_any(text);
            QFAIL("decoded without any decoder");
        } catch (const UserFacingError &e) {
            // Compared in full: this text is what tells the user to install ffmpeg or to put it
            // beside the application.
            QCOMPARE(e.message(),
                     QStringLiteral("音声ファイルの読み込みに失敗しました。内蔵デコーダーでは読めず、FFmpeg も見つかりません。\n"
                                    "FFmpeg をインストールして PATH に追加するか、アプリケーションと同じフォルダに "
                                    "ffmpeg を置いてから、アプリケーションを再起動してください。"));
        }
    }

    void ffmpeg_lookup_data()
    {
        QTest::addColumn<QStringList>("folders"); // "x" executable ffmpeg, "n" not executable, "-" none
        QTest::addColumn<int>("found");           // index of the folder whose ffmpeg wins, -1 none
        // Folders 1 and 2 both hold a usable ffmpeg; the earlier one in PATH wins, and folder 0
        // without any does not end the search.
        QTest::newRow("first executable wins") << QStringList{QStringLiteral("-"), QStringLiteral("x"), QStringLiteral("x")} << 1;
        // Existing is not enough: the file in folder 0 lacks the execute permission, so the search
        // goes on to folder 1.
        QTest::newRow("not executable is skipped") << QStringList{QStringLiteral("n"), QStringLiteral("x")} << 1;
        QTest::newRow("only not executable") << QStringList{QStringLiteral("n")} << -1;
        QTest::newRow("none") << QStringList{QStringLiteral("-")} << -1;
    }
    void ffmpeg_lookup()
    {
        QFETCH(QStringList, folders);
        QFETCH(int, found);
        QTemporaryDir dir;
        QStringList search;
        for (int i = 0; i < folders.size(); ++i) {
            // The folders are named by their index, and search keeps them in that order, so found
            // can pick the winner's path below.
            const QString folder = dir.filePath(QString::number(i));
            QDir().mkpath(folder);
            if (folders[i] != QLatin1String("-"))
                write_script(folder, QStringLiteral("exit 0"), folders[i] == QLatin1String("x"));
            search.append(folder);
        }
        // The colon separates PATH entries on Unix-like systems.
        PathGuard guard(search.join(QLatin1Char(':')));
        const std::optional<QString> exe = _get_ffmpeg_cmd();
        if (found < 0) {
            QVERIFY(!exe.has_value());
        } else {
            QVERIFY(exe.has_value());
            QCOMPARE(*exe, QDir(search[found]).filePath(QStringLiteral("ffmpeg")));
        }
    }

    void stand_in_ffmpeg_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<bool>("mono");
        // With 0 no rate is passed, and the command must then ask for 44100.
        QTest::addColumn<int>("sr"); // 0: not given
        QTest::addColumn<QString>("message"); // {CMD} stands for the command line
        QTest::addColumn<QList<QList<float>>>("channels");
        const QString seven = QStringLiteral(
            "printf '\\000\\000\\200\\077\\000\\000\\000\\100\\000\\000\\100\\100\\000\\000\\200\\100"
            "\\000\\000\\240\\100\\000\\000\\300\\100\\000\\000\\340\\100'");
        // When the child writes nothing to stderr, the ERR part describes the exit status instead,
        // and so the command appears twice.
        QTest::newRow("exit 1, silent")
            << QStringLiteral("exit 1") << true << 0
            << QStringLiteral("FFmpeg デコードに失敗しました。\nCMD: {CMD}\nERR: コマンド「{CMD}」が終了ステータス 1 で終了しました。")
            << QList<QList<float>>{};
        // The byte \377 is never valid in UTF-8; it is left out and the text on both sides joins
        // up. The final line break of stderr is kept.
        QTest::newRow("stderr kept, bad bytes dropped")
            << QStringLiteral("printf 'bad \\377input\\n' >&2; exit 2") << true << 0
            << QStringLiteral("FFmpeg デコードに失敗しました。\nCMD: {CMD}\nERR: bad input\n") << QList<QList<float>>{};
        // A successful exit does not count as success without samples; the result is an error, not
        // an empty song.
        QTest::newRow("exit 0, no output") << QStringLiteral("exit 0") << true << 0
                                           << QStringLiteral("ffmpeg からPCMが得られませんでした。") << QList<QList<float>>{};
        // Seven bytes are one float and three bytes over. The output is refused as a whole rather
        // than cut to the four usable bytes.
        QTest::newRow("seven bytes")
            << QStringLiteral("printf 'abcdefg'") << true << 0
            << QStringLiteral("ffmpeg の出力（7 バイト）が 32 ビット浮動小数点数の 4 バイト単位になっていません。")
            << QList<QList<float>>{};
        QTest::newRow("seven values, mono") << seven << true << 0 << QString()
                                            << QList<QList<float>>{{1, 2, 3, 4, 5, 6, 7}};
        // Samples arrive interleaved: 1 2, 3 4, 5 6. The seventh has no partner in the second
        // channel and is dropped, so both channels stay equally long.
        QTest::newRow("seven values, two channels")
            << seven << false << 0 << QString() << QList<QList<float>>{{1, 3, 5}, {2, 4, 6}};
        // The same bytes give the same samples: the rate goes into the command and the result, and
        // nothing is resampled afterwards.
        QTest::newRow("rate given") << seven << true << 22050 << QString()
                                    << QList<QList<float>>{{1, 2, 3, 4, 5, 6, 7}};
    }
    // The in-process stage cannot read the file, so the stand-in runs; it
    // records the arguments it was given.
    void stand_in_ffmpeg()
    {
        QFETCH(QString, script);
        QFETCH(bool, mono);
        QFETCH(int, sr);
        QFETCH(QString, message);
        QFETCH(QList<QList<float>>, channels);
        QTemporaryDir dir;
        const QString input = dir.filePath(QStringLiteral("notes.txt"));
        QVERIFY(test::write_all(input, "plain text\n"));
        const QString args_file = dir.filePath(QStringLiteral("args"));
        // The recording line comes first, so the arguments are on disk even if the script then
        // fails. printf repeats its format for each argument and so writes one to a line. arg() is
        // applied before script is appended, so a percent sign in the script is left alone.
        const QString exe = write_script(dir.filePath(QStringLiteral("bin")),
                                         QStringLiteral("printf '%s\\n' \"$@\" > '%1'\n").arg(args_file) + script);
        PathGuard guard(dir.filePath(QStringLiteral("bin")));
        const int rate = sr > 0 ? sr : 44100;
        const std::optional<int> requested = sr > 0 ? std::optional<int>(sr) : std::nullopt;

        // A row with a message expects a failure; the others expect samples.
        if (!message.isEmpty()) {
            try {
                (void)load_audio_any(input, requested, mono);
                QFAIL("no failure");
            } catch (const UserFacingError &e) {
                QString expected = message;
                // Filled in here because the command holds paths of the temporary folder.
                // replace() changes every occurrence, and one row has two.
                expected.replace(QStringLiteral("{CMD}"), expected_command(exe, input, mono ? 1 : 2, rate));
                QCOMPARE(e.message(), expected);
            }
        } else {
            const DecodedAudio audio = load_audio_any(input, requested, mono);
            QCOMPARE(audio.rate, rate);
            QCOMPARE(audio.channels.size(), static_cast<std::size_t>(channels.size()));
            // Exact comparison is right here: small whole numbers have an exact float form, and
            // the samples are only read, not computed.
            for (qsizetype c = 0; c < channels.size(); ++c)
                QCOMPARE(QList<float>(audio.channels[static_cast<std::size_t>(c)].begin(),
                                      audio.channels[static_cast<std::size_t>(c)].end()),
                         channels[c]);
        }
        // Read after both branches, so the failing rows must have passed the right arguments as
        // well.
        QFile args(args_file);
        QVERIFY(args.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(args.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
                 (QStringList{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), input,
                              QStringLiteral("-f"), QStringLiteral("f32le"), QStringLiteral("-ac"),
                              QString::number(mono ? 1 : 2), QStringLiteral("-ar"), QString::number(rate),
                              QStringLiteral("pipe:1")}));
    }

    void crashed_child_is_described()
    {
        QTemporaryDir dir;
        // The shell sends the signal to itself, so the child ends by a crash and has no exit
        // status of its own to report.
        const QString exe = write_script(dir.filePath(QStringLiteral("bin")), QStringLiteral("kill -SEGV $$"));
        const QString command = expected_command(exe, QStringLiteral("in.txt"), 1, 44100);
        try {
            (void)decode_with_ffmpeg(exe, QStringLiteral("in.txt"), std::nullopt, true);
            QFAIL("no failure");
        } catch (const UserFacingError &e) {
            const QStringList lines = e.message().split(QLatin1Char('\n'));
            // Exactly three lines: heading, command and description. The script writes nothing to
            // stderr, so the last one is the application's own text.
            QCOMPARE(lines.size(), 3);
            QCOMPARE(lines[0], QStringLiteral("FFmpeg デコードに失敗しました。"));
            QCOMPARE(lines[1], QStringLiteral("CMD: ") + command);
            // Only the start is fixed; what follows the description of the crash may vary.
            QVERIFY2(lines[2].startsWith(QStringLiteral("ERR: コマンド「") + command + QStringLiteral("」が異常終了しました")),
                     qPrintable(lines[2]));
        }
    }

    void child_that_cannot_start()
    {
        QTemporaryDir dir;
        const QString exe = write_script(dir.filePath(QStringLiteral("bin")), QStringLiteral("exit 0"), false);
        // A plain QProcess given the same file supplies the expected text, since its wording
        // depends on the system and Qt. It also confirms that the file really cannot be started.
        QProcess probe;
        probe.start(exe, {});
        QVERIFY(!probe.waitForStarted());
        try {
            (void)decode_with_ffmpeg(exe, QStringLiteral("in.txt"), std::nullopt, true);
            QFAIL("started a file that is not executable");
        } catch (const UserFacingError &e) {
            // No heading and no CMD line here: a child that never ran is reported by the bare
            // error of QProcess.
            QCOMPARE(e.message(), probe.errorString());
        }
    }

    void stop_kills_the_child()
    {
        QTemporaryDir dir;
        const QString pid_file = dir.filePath(QStringLiteral("pid"));
        // exec puts sleep in the shell's place under the same process id, so the id written is
        // that of the process to be killed. Without exec, sleep would be a second process that
        // could outlive the shell. It is given by full path and runs longer than the minute the
        // stopper waits.
        const QString exe = write_script(dir.filePath(QStringLiteral("bin")),
                                         QStringLiteral("echo $$ > '%1'\nexec /bin/sleep 120").arg(pid_file));
        std::stop_source stop;
        // Stops once the child runs; a child that never says so is given a
        // minute, then the decode is stopped anyway and the test fails.
        std::atomic<bool> child_ran = false;
        // The decode blocks this thread, so the stop must come from another. The objects captured
        // by reference are declared before the thread, and jthread joins on destruction, so they
        // outlive it even on an early return.
        std::jthread stopper([&] {
            const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(1);
            // The size is tested, not mere existence, because the redirection creates the file
            // empty before the id is written. A new QFileInfo is made on each turn since one
            // object may keep its first answer.
            while (!QFileInfo(pid_file).size() && std::chrono::steady_clock::now() < give_up)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            child_ran = QFileInfo(pid_file).size() > 0;
            stop.request_stop();
        });
        QVERIFY_THROWS_EXCEPTION(RenderCancelled,
                                 (void)decode_with_ffmpeg(exe, QStringLiteral("in.txt"), std::nullopt, true,
                                                          stop.get_token()));
        // Ends the thread before child_ran is read, so the value is final.
        stopper.join();
        QVERIFY2(child_ran, "the child never wrote its pid");
        QFile file(pid_file);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const int pid = file.readAll().trimmed().toInt();
        QVERIFY(pid > 0);
        // Signal 0 delivers nothing and only asks whether the process exists. A child that had
        // been killed but not yet waited for would still answer 0, so -1 shows that it was also
        // collected.
        QCOMPARE(::kill(pid, 0), -1);
    }

    void stop_before_decoding()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a.wav"));
        // The file is a readable song, so the stop requested beforehand is the one reason for the
        // decode to fail.
        test::make_tone(path, 1.0);
        std::stop_source stop;
        stop.request_stop();
        QVERIFY_THROWS_EXCEPTION(RenderCancelled, (void)load_audio_any(path, std::nullopt, true, stop.get_token()));
    }

    // ---- path rules ----------------------------------------------------

    void decomposed_names_found_folder_by_folder_data()
    {
        QTest::addColumn<QString>("given"); // relative to the temporary folder
        // A short tag otherwise: file and missing choose the expected path in the test body.
        QTest::addColumn<QString>("found"); // "" means: the composed path on disk
        QTest::newRow("folder decomposed") << nfd(QStringLiteral("café/naïve/song.mp3")) << QString();
        QTest::newRow("file decomposed")
            << nfc(QStringLiteral("café/naïve/")) + nfd(QStringLiteral("song é.mp3")) << QStringLiteral("file");
        // The file does not exist in either form, but its folders do: the result is the folder as
        // spelled on disk with the given file name added.
        QTest::newRow("missing file in decomposed folder")
            << nfd(QStringLiteral("café/naïve/other.mp3")) << QStringLiteral("missing");
    }
    void decomposed_names_found_folder_by_folder()
    {
        QFETCH(QString, given);
        QFETCH(QString, found);
        QTemporaryDir dir;
        // The temporary folder may itself be reached through a link. Results come back resolved,
        // so the expected paths must start from the resolved root.
        const QString root = QFileInfo(dir.path()).canonicalFilePath();
        const QString folder = root + QLatin1Char('/') + nfc(QStringLiteral("café/naïve"));
        QVERIFY(QDir().mkpath(folder));
        for (const QString &name : {QStringLiteral("song.mp3"), nfc(QStringLiteral("song é.mp3"))}) {
            QFile file(folder + QLatin1Char('/') + name);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        // The given spelling must not open directly, or the search would not be exercised. A file
        // system that treats both forms as one name fails here.
        QVERIFY(!QFileInfo::exists(root + QLatin1Char('/') + given));
        QString expected = folder + QStringLiteral("/song.mp3");
        if (found == QLatin1String("file"))
            expected = folder + QLatin1Char('/') + nfc(QStringLiteral("song é.mp3"));
        else if (found == QLatin1String("missing"))
            expected = folder + QStringLiteral("/other.mp3");
        QCOMPARE(_resolve_path_fuzzy(root + QLatin1Char('/') + given), expected);
    }

    void existing_path_is_returned_resolved_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("found");
        // Both spellings exist side by side, so an exact match must win: a path that exists is not
        // swapped for its twin.
        QTest::newRow("decomposed twin") << nfd(QStringLiteral("café")) << nfd(QStringLiteral("café"));
        QTest::newRow("composed twin") << nfc(QStringLiteral("café")) << nfc(QStringLiteral("café"));
        // The detour through sub is taken out, while the spelling of the name stays as given.
        QTest::newRow("dots") << QStringLiteral("./sub/../") + nfd(QStringLiteral("café")) << nfd(QStringLiteral("café"));
        QTest::newRow("through a link") << QStringLiteral("link") << nfd(QStringLiteral("café"));
    }
    void existing_path_is_returned_resolved()
    {
        QFETCH(QString, given);
        QFETCH(QString, found);
        QTemporaryDir dir;
        const QString root = QFileInfo(dir.path()).canonicalFilePath();
        QVERIFY(QDir().mkdir(root + QLatin1Char('/') + nfc(QStringLiteral("café"))));
        // Works only where the two spellings are different names; otherwise this second mkdir
        // fails, and the test with it.
        QVERIFY(QDir().mkdir(root + QLatin1Char('/') + nfd(QStringLiteral("café"))));
        QVERIFY(QDir().mkdir(root + QStringLiteral("/sub")));
        QVERIFY(QFile::link(root + QLatin1Char('/') + nfd(QStringLiteral("café")), root + QStringLiteral("/link")));
        QCOMPARE(_resolve_path_fuzzy(root + QLatin1Char('/') + given), root + QLatin1Char('/') + found);
    }

    void nothing_to_match()
    {
        QTemporaryDir dir;
        // No ancestor exists but the root: the argument itself comes back.
        const QString lost = QStringLiteral("/no-such-folder-4417/") + nfd(QStringLiteral("café")) + QStringLiteral("/./a.mp3");
        // The argument returns untouched: its /./ is still there and the name is still decomposed.
        QCOMPARE(_resolve_path_fuzzy(lost), lost);
        // The parent exists but holds no such name: the parent joined with it.
        const QString missing = dir.path() + QStringLiteral("/") + nfd(QStringLiteral("née.mp3"));
        QCOMPARE(_resolve_path_fuzzy(missing), missing);
        // With an existing parent the path is rebuilt, so the doubled slash and the one at the end
        // disappear.
        QCOMPARE(_resolve_path_fuzzy(dir.path() + QStringLiteral("//x.mp3/")), dir.path() + QStringLiteral("/x.mp3"));
    }

    void windows_long_paths_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("expected");
        const QString base = QStringLiteral("C:\\music\\");
        // base is 9 characters long, so the padding makes the whole path exactly 240 units, the
        // longest that stays without the prefix.
        const QString name240 = base + QString(240 - base.size(), QLatin1Char('a'));
        const QString name241 = base + QString(241 - base.size(), QLatin1Char('a'));
        QTest::newRow("240 stays") << name240 << name240;
        QTest::newRow("241 gets the prefix") << name241 << QStringLiteral("\\\\?\\") + name241;
        // As given, this has 246 units and forward slashes. The expected result shows that the
        // path is cleaned to 241 first and that the prefix then goes before the cleaned form.
        QTest::newRow("241 after cleaning up") << QStringLiteral("C:/music/x/../") + name241.mid(base.size())
                                               << QStringLiteral("\\\\?\\") + name241;
        // The last character lies outside the basic plane and takes two UTF-16 units: 9 + 230 + 1
        // = 240 code points, but 241 by QString::size(). The length is counted in code points, so
        // no prefix is added.
        QTest::newRow("240 code points, 241 units")
            << base + QString(240 - base.size() - 1, QLatin1Char('a')) + QStringLiteral("\U0001F3B5")
            << base + QString(240 - base.size() - 1, QLatin1Char('a')) + QStringLiteral("\U0001F3B5");
        const QString unc = QStringLiteral("\\\\server\\share\\") + QString(300, QLatin1Char('b'));
        QTest::newRow("UNC unchanged") << unc << unc;
        QTest::newRow("prefixed unchanged") << QStringLiteral("\\\\?\\") + name241 << QStringLiteral("\\\\?\\") + name241;
        // Two leading backslashes keep a path from being cleaned as well: its forward slashes and
        // the dot stay.
        QTest::newRow("short double backslash unchanged") << QStringLiteral("\\\\a/./b") << QStringLiteral("\\\\a/./b");
        // 318 units long and still unchanged: a colon this far in does not mark a drive.
        const QString late_colon = QStringLiteral("\\music\\abcdefghij:") + QString(300, QLatin1Char('c'));
        QTest::newRow("colon after ten characters") << late_colon << late_colon;
    }
    void windows_long_paths()
    {
        QFETCH(QString, given);
        QFETCH(QString, expected);
        // The platform is an argument, so the Windows rules can be tested on other systems too.
        QCOMPARE(normalize_win_path_for(given, PathPlatform::Windows), expected);
    }

    void other_systems_resolve()
    {
        QTemporaryDir dir;
        const QString root = QFileInfo(dir.path()).canonicalFilePath();
        QVERIFY(QDir().mkdir(root + QStringLiteral("/real")));
        QVERIFY(QFile::link(root + QStringLiteral("/real"), root + QStringLiteral("/link")));
        // Longer than the Windows limit of 240, to show that no prefix is added elsewhere, yet
        // short enough for the usual 255 for one name. No such file is created: the link is
        // resolved in the part that exists and the name is added.
        const QString long_name = QString(250, QLatin1Char('d'));
        QCOMPARE(normalize_win_path_for(root + QStringLiteral("/link/./") + long_name, PathPlatform::Other),
                 root + QStringLiteral("/real/") + long_name);
        // This form takes no platform and follows the system the test runs on. The path leaves
        // real, enters link and so arrives at real again.
        QCOMPARE(_normalize_win_path(root + QStringLiteral("/real/../link")), root + QStringLiteral("/real"));
    }
};

// Nothing here needs widgets, so a QCoreApplication is enough and the tests run without a display.
QTEST_GUILESS_MAIN(AudioDecodeTest)
#include "tst_audio_decode.moc"

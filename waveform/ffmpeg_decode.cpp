/*
 * Decodes a song by running ffmpeg as a child process and reading 32-bit float samples from its
 * standard output. The streaming function passes them to a sink while the child runs, and the
 * collecting one wraps it with a sink that gathers everything into one result. Failures leave as
 * exceptions, and since blocks may have reached the sink by then, a caller must drop what it
 * holds. The executable is passed in by the caller; the lookup at the end can supply it.
 */
#include "waveform/ffmpeg_decode.h"

#include "common/user_facing_error.h"
#include "waveform/channel_sink.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QtEndian>

namespace tavrinel {

void stream_with_ffmpeg(const QString &exe, const QString &path, std::optional<int> sr, bool mono,
                        AudioBlockSink &sink, const std::stop_token &stop)
{
    // ffmpeg converts to the rate and channel count asked for here, so the sink can be started
    // before any output arrives.
    const int rate = sr.value_or(44100);
    const int channels = mono ? 1 : 2;
    const QStringList arguments{QStringLiteral("-v"),  QStringLiteral("error"), QStringLiteral("-i"),
                                path,                  QStringLiteral("-f"),    QStringLiteral("f32le"),
                                QStringLiteral("-ac"), QString::number(channels), QStringLiteral("-ar"),
                                QString::number(rate), QStringLiteral("pipe:1")};
    // Only for the error messages: the process gets the arguments as a list, so a path with spaces
    // needs no quoting.
    const QString command = (QStringList{exe} + arguments).join(QLatin1Char(' '));

    check_stop(stop);
    QProcess process;
    // Keeps ffmpeg away from the terminal it would otherwise read keys from.
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(exe, arguments, QIODevice::ReadOnly);
    if (!process.waitForStarted(-1))
        throw UserFacingError(process.errorString());

    // Samples go on as whole frames arrive, so the raw output is never held whole.
    sink.start(rate, channels, 0);
    const qsizetype frame_bytes = 4 * channels;
    std::vector<float> block;
    QByteArray pending;
    qint64 total_bytes = 0;
    // Moves what has arrived into the sink in whole frames and keeps the rest for the next call.
    // In stereo a frame is 8 bytes, so 21 pending bytes give 16 bytes, 4 floats or 2 frames, and 5
    // bytes stay.
    auto drain = [&] {
        const QByteArray chunk = process.readAllStandardOutput();
        if (chunk.isEmpty())
            return;
        total_bytes += chunk.size();
        pending.append(chunk);
        const qsizetype whole = pending.size() / frame_bytes * frame_bytes;
        const char *data = pending.constData();
        block.resize(static_cast<std::size_t>(whole / 4));
        for (qsizetype at = 0; at < whole; at += 4)
            block[static_cast<std::size_t>(at / 4)] = finite_or_silence(qFromLittleEndian<float>(data + at));
        if (whole > 0)
            sink.add(block.data(), static_cast<std::size_t>(whole / frame_bytes));
        // Must come after the conversion, which reads through a pointer into this buffer.
        pending.remove(0, whole);
    };

    while (process.state() != QProcess::NotRunning) {
        if (stop.stop_requested()) {
            process.kill();
            process.waitForFinished(-1);
            throw RenderCancelled();
        }
        // The short wait bounds how long a stop request goes unnoticed while ffmpeg is silent;
        // running out of time is no error.
        process.waitForReadyRead(50);
        drain();
    }
    // Output may still be buffered after the process ends, and if it ended before the loop began,
    // nothing has been read yet.
    drain();

    // Tested before the empty-output check, so that ffmpeg's own error text is reported when it
    // failed without giving samples.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        const QByteArray err_bytes = process.readAllStandardError();
        QString err;
        if (err_bytes.isEmpty()) {
            err = process.exitStatus() == QProcess::CrashExit
                ? QCoreApplication::translate("FfmpegDecode", "コマンド「%1」が異常終了しました（%2）。")
                      .arg(command, process.errorString())
                : QCoreApplication::translate("FfmpegDecode", "コマンド「%1」が終了ステータス %2 で終了しました。")
                      .arg(command)
                      .arg(process.exitCode());
        } else {
            QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            err = decoder.decode(err_bytes);
            // Bytes that are not valid UTF-8 decode to this character; removing it leaves the
            // readable text.
            err.remove(QChar::ReplacementCharacter);
        }
        throw UserFacingError(
            QCoreApplication::translate("FfmpegDecode", "FFmpeg デコードに失敗しました。\nCMD: %1\nERR: %2").arg(command, err));
    }
    if (total_bytes == 0)
        throw UserFacingError(QCoreApplication::translate("FfmpegDecode", "ffmpeg からPCMが得られませんでした。"));
    // Stereo output may end on half a frame, which is dropped; anything but
    // whole floats is damage.
    if (pending.size() % 4 != 0)
        throw UserFacingError(
            QCoreApplication::translate("FfmpegDecode",
                "ffmpeg の出力（%1 バイト）が 32 ビット浮動小数点数の 4 バイト単位になっていません。")
                .arg(total_bytes));
}

DecodedAudio decode_with_ffmpeg(const QString &exe, const QString &path, std::optional<int> sr, bool mono,
                                std::stop_token stop)
{
    CollectingSink sink(mono);
    stream_with_ffmpeg(exe, path, sr, mono, sink, stop);
    return sink.take();
}

std::optional<QString> _get_ffmpeg_cmd()
{
    const QString on_path = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    if (!on_path.isEmpty())
        return on_path;
    // The application's directory can only be asked for once an application object exists.
    if (!QCoreApplication::instance())
        return std::nullopt;
    const QString dir = QCoreApplication::applicationDirPath();
    if (dir.isEmpty())
        return std::nullopt;
#ifdef Q_OS_WIN
    const QString bundled = QDir(dir).filePath(QStringLiteral("ffmpeg.exe"));
#else
    const QString bundled = QDir(dir).filePath(QStringLiteral("ffmpeg"));
#endif
    const QFileInfo info(bundled);
    if (info.exists() && info.isFile())
        return bundled;
    return std::nullopt;
}

} // namespace tavrinel

/*
 * Runs ffmpeg as a child process and turns its piped output into one float vector per channel, or
 * finds the executable to run. Decoding starts the process, then alternates short waits with
 * draining the pipe until the child exits. Bytes left over from one drain stay in a shared buffer
 * for the next, and a running sample count keeps the channels in step across chunks. The result is
 * judged only after exit, so a failed or empty run throws instead of returning partial audio.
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

DecodedAudio decode_with_ffmpeg(const QString &exe, const QString &path, std::optional<int> sr, bool mono,
                                std::stop_token stop)
{
    // ffmpeg resamples to this rate, so it is also the rate reported with the result, whatever the
    // file's own was.
    const int rate = sr.value_or(44100);
    const int channels = mono ? 1 : 2;
    const QStringList arguments{QStringLiteral("-v"),  QStringLiteral("error"), QStringLiteral("-i"),
                                path,                  QStringLiteral("-f"),    QStringLiteral("f32le"),
                                QStringLiteral("-ac"), QString::number(channels), QStringLiteral("-ar"),
                                QString::number(rate), QStringLiteral("pipe:1")};
    // Only for error messages: the process gets its arguments as a list, so a path with spaces
    // needs no quoting.
    const QString command = (QStringList{exe} + arguments).join(QLatin1Char(' '));

    check_stop(stop);
    QProcess process;
    // Keeps ffmpeg away from the terminal it would otherwise read keys from.
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(exe, arguments, QIODevice::ReadOnly);
    if (!process.waitForStarted(-1))
        throw UserFacingError(process.errorString());

    // Samples are made as the bytes arrive, so the raw output is never held whole.
    std::vector<std::vector<float>> out(static_cast<std::size_t>(channels));
    QByteArray pending;
    qint64 total_bytes = 0;
    qint64 value_index = 0;
    auto drain = [&] {
        const QByteArray chunk = process.readAllStandardOutput();
        if (chunk.isEmpty())
            return;
        total_bytes += chunk.size();
        pending.append(chunk);
        // A chunk may end inside a sample: of 10 pending bytes, 8 become two floats and 2 wait for
        // the next chunk.
        const qsizetype whole = pending.size() / 4 * 4;
        const char *data = pending.constData();
        for (qsizetype at = 0; at < whole; at += 4, ++value_index) {
            const float value = finite_or_silence(qFromLittleEndian<float>(data + at));
            // The index is never reset between chunks, so in stereo value 5 goes to channel 1 even
            // when it opens a new chunk.
            out[static_cast<std::size_t>(value_index % channels)].push_back(value);
        }
        pending.remove(0, whole);
    };

    while (process.state() != QProcess::NotRunning) {
        if (stop.stop_requested()) {
            process.kill();
            process.waitForFinished(-1);
            throw RenderCancelled();
        }
        // The wait is bounded so that a stop request is noticed within about 50 ms even while
        // ffmpeg writes nothing.
        process.waitForReadyRead(50);
        drain();
    }
    // A process that ended before the loop first tested its state still has its output buffered.
    drain();

    // Tested before the empty-output check, so ffmpeg's own message is reported in preference to
    // the general one.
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
            // Bytes that are not valid UTF-8 become replacement characters, which are then dropped
            // from the message.
            err = decoder.decode(err_bytes);
            err.remove(QChar::ReplacementCharacter);
        }
        throw UserFacingError(
            QCoreApplication::translate("FfmpegDecode", "FFmpeg デコードに失敗しました。\nCMD: %1\nERR: %2").arg(command, err));
    }
    if (total_bytes == 0)
        throw UserFacingError(QCoreApplication::translate("FfmpegDecode", "ffmpeg からPCMが得られませんでした。"));
    if (!pending.isEmpty())
        throw UserFacingError(
            QCoreApplication::translate("FfmpegDecode",
                "ffmpeg の出力（%1 バイト）が 32 ビット浮動小数点数の 4 バイト単位になっていません。")
                .arg(total_bytes));
    // Stereo output ending on a left sample leaves channel 0 one longer; dropping it keeps both
    // lengths equal.
    if (!mono && out[0].size() > out[1].size())
        out[0].pop_back();
    return DecodedAudio{std::move(out), rate};
}

std::optional<QString> _get_ffmpeg_cmd()
{
    const QString on_path = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    if (!on_path.isEmpty())
        return on_path;
    // The application's directory is known only while an application object exists.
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

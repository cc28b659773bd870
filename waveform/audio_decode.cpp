/*
 * Picks the decoder that reads a song, either whole into memory or block by block into a sink.
 * Both ways resolve the path and try the in-process decoders, then turn to an ffmpeg child only
 * when those fail; a cancellation ends the work at once. The name's suffix decides which
 * in-process decoder goes first, with the other as its fallback.
 */
#include "waveform/audio_decode.h"

#include "common/user_facing_error.h"
#include "waveform/ffmpeg_decode.h"
#include "waveform/mpeg_decode.h"
#include "waveform/path_rules.h"
#include "waveform/resample.h"
#include "waveform/sndfile_decode.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace tavrinel {

namespace {

QString no_decoder_message()
{
    return QCoreApplication::translate("AudioDecode",
               "音声ファイルの読み込みに失敗しました。内蔵デコーダーでは読めず、FFmpeg も見つかりません。\n"
               "FFmpeg をインストールして PATH に追加するか、アプリケーションと同じフォルダに ffmpeg "
               "を置いてから、アプリケーションを再起動してください。");
}

} // namespace

std::optional<DecodedAudio> decode_in_process(const QString &path, bool mono, std::stop_token stop)
{
    check_stop(stop);
    if (QFileInfo(path).isDir())
        return std::nullopt;
    if (has_mpeg_suffix(path)) {
        if (auto decoded = decode_mpeg_any_way(path, mono, stop))
            return decoded;
        // Perhaps another format under an MPEG name; libsndfile may know it.
        bool is_mpeg = false;
        // The flag is not read here, as the MPEG decoders have already had their turn.
        return decode_sndfile(path, mono, stop, &is_mpeg);
    }
    bool is_mpeg = false;
    auto decoded = decode_sndfile(path, mono, stop, &is_mpeg);
    // The MPEG decoders run second only when libsndfile's attempt set the flag; other unreadable
    // files skip them.
    if (!decoded && is_mpeg)
        return decode_mpeg_any_way(path, mono, stop);
    return decoded;
}

bool stream_in_process(const QString &path, AudioBlockSink &sink, const std::stop_token &stop)
{
    check_stop(stop);
    if (QFileInfo(path).isDir())
        return false;
    bool is_mpeg = false;
    if (has_mpeg_suffix(path)) {
        // Perhaps another format under an MPEG name; libsndfile may know it.
        return stream_mpeg(path, sink, stop) || stream_sndfile(path, sink, stop, &is_mpeg);
    }
    if (stream_sndfile(path, sink, stop, &is_mpeg))
        return true;
    return is_mpeg && stream_mpeg(path, sink, stop);
}

QString resolved_audio_path(const QString &audio_path)
{
    QString path = audio_path;
#ifndef Q_OS_WIN
    path = _resolve_path_fuzzy(path);
#endif
    return _normalize_win_path(path);
}

void stream_audio_any(const QString &audio_path, AudioBlockSink &sink, const std::stop_token &stop)
{
    const QString norm = resolved_audio_path(audio_path);
    bool done = false;
    try {
        done = stream_in_process(norm, sink, stop);
    } catch (const RenderCancelled &) {
        // Caught ahead of the catch-all, or a cancelled stream would go on to start ffmpeg.
        throw;
    } catch (const UserFacingError &) {
        throw; // the sink's own complaint, not the decoder's
    } catch (...) {
        done = false;
    }
    if (done)
        return;
    const std::optional<QString> exe = _get_ffmpeg_cmd();
    if (!exe)
        throw UserFacingError(no_decoder_message());
    stream_with_ffmpeg(*exe, norm, std::nullopt, true, sink, stop);
}

DecodedAudio load_audio_any(const QString &audio_path, std::optional<int> sr, bool mono, std::stop_token stop)
{
    QString path = audio_path;
#ifndef Q_OS_WIN
    path = _resolve_path_fuzzy(path);
#endif
    const QString norm = _normalize_win_path(path);

    std::optional<DecodedAudio> decoded;
    try {
        decoded = decode_in_process(norm, mono, stop);
    } catch (const RenderCancelled &) {
        throw;
    } catch (...) {
        // Unlike in stream_audio_any, a UserFacingError lands here too: no sink takes part, so it
        // counts as a failed decode and ffmpeg gets its turn.
        decoded.reset();
    }
    if (decoded) {
        // A missing, zero, negative or equal sr leaves the samples alone. With 48000 decoded and
        // 16000 wanted, each channel is resampled from 48000.
        if (sr && *sr > 0 && *sr != decoded->rate) {
            for (auto &channel : decoded->channels)
                channel = resample_linear(channel, decoded->rate, *sr);
            // Set after the loop, since each channel's resampling reads the old rate.
            decoded->rate = *sr;
        }
        return std::move(*decoded);
    }

    const std::optional<QString> exe = _get_ffmpeg_cmd();
    if (!exe)
        throw UserFacingError(no_decoder_message());
    // sr goes along to ffmpeg, as this path skips the resampling above.
    return decode_with_ffmpeg(*exe, norm, sr, mono, stop);
}

} // namespace tavrinel

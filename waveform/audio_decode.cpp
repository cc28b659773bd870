#include "waveform/audio_decode.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QtEndian>

#include <mpg123.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace tavrinel {

WaveformError::WaveformError(const QString &message)
    : std::runtime_error(message.toStdString())
    , m_message(message)
{
}

namespace {

constexpr sf_count_t BLOCK_FRAMES = 65536;
constexpr qint64 MAX_SAMPLES_PER_BYTE = 8192;

void check_stop(const std::stop_token &stop)
{
    if (stop.stop_requested())
        throw RenderCancelled();
}

// Asks for huge pages under a large buffer that is about to be filled:
// faulting in tens of megabytes page by page costs more than decoding them.
void advise_huge_pages([[maybe_unused]] void *data, [[maybe_unused]] std::size_t bytes)
{
#ifdef __linux__
    constexpr std::uintptr_t huge = std::uintptr_t(2) << 20;
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t begin = (start + huge - 1) & ~(huge - 1);
    const std::uintptr_t end = (start + bytes) & ~(huge - 1);
    if (end > begin)
        madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE);
#endif
}

// A float file can hold infinities and NaNs. Taken as samples they would
// swamp the peak and leave the picture empty, so they count as silence.
inline float finite_or_silence(float value)
{
    return std::isfinite(value) ? value : 0.0f;
}

// Writes frames of interleaved samples into out from frame `at` on: as their
// mean when mono, otherwise one channel each.
void store_frames(std::vector<std::vector<float>> &out, std::size_t at, const float *interleaved, std::size_t frames,
                  std::size_t channels, bool mono)
{
    if (mono) {
        float *mixed = out.front().data() + at;
        if (channels == 1) {
            for (std::size_t f = 0; f < frames; ++f)
                mixed[f] = finite_or_silence(interleaved[f]);
        } else if (channels == 2) {
            for (std::size_t f = 0; f < frames; ++f)
                mixed[f] = 0.5f * finite_or_silence(interleaved[2 * f]) + 0.5f * finite_or_silence(interleaved[2 * f + 1]);
        } else {
            // Summed in double: in single precision, loud channels of both
            // signs cancel and leave an error far above the mean's own rounding.
            const double count = static_cast<double>(channels);
            for (std::size_t f = 0; f < frames; ++f) {
                const float *frame = interleaved + f * channels;
                double sum = 0.0;
                for (std::size_t c = 0; c < channels; ++c)
                    sum += finite_or_silence(frame[c]);
                mixed[f] = static_cast<float>(sum / count);
            }
        }
        return;
    }
    for (std::size_t c = 0; c < channels; ++c) {
        float *own = out[c].data() + at;
        for (std::size_t f = 0; f < frames; ++f)
            own[f] = finite_or_silence(interleaved[f * channels + c]);
    }
}

// Collects decoded interleaved blocks either as one averaged channel or as
// one sequence per channel, so the interleaved file is never held whole.
class ChannelSink
{
public:
    ChannelSink(int channels, bool mono, qint64 expected_frames)
        : m_channels(std::max(1, channels))
        , m_mono(mono)
    {
        m_out.resize(mono ? 1 : static_cast<std::size_t>(m_channels));
        if (expected_frames > 0) {
            for (auto &channel : m_out) {
                channel.reserve(static_cast<std::size_t>(expected_frames));
                advise_huge_pages(channel.data(), channel.capacity() * sizeof(float));
            }
        }
    }

    [[nodiscard]] int channels() const { return m_channels; }

    void add(const float *interleaved, std::size_t frames)
    {
        const std::size_t at = m_out.front().size();
        for (auto &channel : m_out)
            channel.resize(at + frames);
        store_frames(m_out, at, interleaved, frames, static_cast<std::size_t>(m_channels), m_mono);
    }

    [[nodiscard]] qint64 frames() const { return static_cast<qint64>(m_out.front().size()); }

    [[nodiscard]] std::vector<std::vector<float>> take() { return std::move(m_out); }

private:
    int m_channels;
    bool m_mono;
    std::vector<std::vector<float>> m_out;
};

bool is_mpeg_suffix(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == QLatin1String("mp3") || suffix == QLatin1String("mp2") || suffix == QLatin1String("mp1")
        || suffix == QLatin1String("mpga");
}

SNDFILE *open_sndfile(const QString &path, SF_INFO *info)
{
#ifdef Q_OS_WIN
    return sf_wchar_open(reinterpret_cast<const wchar_t *>(path.utf16()), SFM_READ, info);
#else
    return sf_open(QFile::encodeName(path).constData(), SFM_READ, info);
#endif
}

struct SndfileCloser {
    void operator()(SNDFILE *file) const { sf_close(file); }
};
struct Mpg123Deleter {
    void operator()(mpg123_handle *handle) const
    {
        mpg123_close(handle);
        mpg123_delete(handle);
    }
};

mpg123_ssize_t read_qfile(void *handle, void *buffer, std::size_t count)
{
    const qint64 got = static_cast<QFile *>(handle)->read(static_cast<char *>(buffer), static_cast<qint64>(count));
    return got < 0 ? -1 : static_cast<mpg123_ssize_t>(got);
}

off_t seek_qfile(void *handle, off_t offset, int whence)
{
    auto *file = static_cast<QFile *>(handle);
    qint64 target = offset;
    if (whence == SEEK_CUR)
        target += file->pos();
    else if (whence == SEEK_END)
        target += file->size();
    else if (whence != SEEK_SET)
        return -1;
    if (target < 0 || !file->seek(target))
        return -1;
    return static_cast<off_t>(target);
}

// One MPEG stream opened through libmpg123 and scanned to its end, so its
// length is counted from the frames themselves and a seek lands on the sample.
struct MpegStream {
    std::unique_ptr<QFile> file; // read by the handle, so it outlives it
    std::unique_ptr<mpg123_handle, Mpg123Deleter> handle;
    long rate = 0;
    int channels = 0;
    qint64 length = 0; // frames per channel; 0 when unknown
};

std::optional<MpegStream> open_mpeg(const QString &path)
{
    static std::once_flag init_once;
    std::call_once(init_once, [] { mpg123_init(); });

    MpegStream stream;
    int err = MPG123_OK;
    stream.handle.reset(mpg123_new(nullptr, &err));
    if (!stream.handle || err != MPG123_OK)
        return std::nullopt;
    mpg123_handle *mh = stream.handle.get();
    mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_FORCE_FLOAT | MPG123_QUIET, 0.0);
    // A seek decodes this many frames before its target and drops them, so
    // the bit reservoir and the filter banks are filled as in a decode from
    // the start (511 bytes of reservoir span at most 22 of the smallest
    // frames). What follows a seek then matches that decode to the last bit
    // or two: the synthesis may add its terms in another order.
    mpg123_param(mh, MPG123_PREFRAMES, 32, 0.0);
    mpg123_format_none(mh);
    const long *rates = nullptr;
    std::size_t rate_count = 0;
    mpg123_rates(&rates, &rate_count);
    for (std::size_t i = 0; i < rate_count; ++i)
        mpg123_format(mh, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);

    // Read through QFile: its buffer spares a system call per frame, and
    // QFile opens any file name on every system.
    stream.file = std::make_unique<QFile>(path);
    if (!stream.file->open(QIODevice::ReadOnly))
        return std::nullopt;
    if (mpg123_replace_reader_handle(mh, &read_qfile, &seek_qfile, nullptr) != MPG123_OK
        || mpg123_open_handle(mh, stream.file.get()) != MPG123_OK)
        return std::nullopt;
    if (mpg123_scan(mh) != MPG123_OK)
        return std::nullopt;
    int encoding = 0;
    if (mpg123_getformat(mh, &stream.rate, &stream.channels, &encoding) != MPG123_OK || stream.rate <= 0
        || stream.channels <= 0 || encoding != MPG123_ENC_FLOAT_32)
        return std::nullopt;
    const off_t length = mpg123_length(mh);
    stream.length = length > 0 ? static_cast<qint64>(length) : 0;
    return stream;
}

// The whole stream from its start, decoded until the stream says it is done.
std::optional<DecodedAudio> decode_mpeg_whole(MpegStream &stream, bool mono, const std::stop_token &stop)
{
    mpg123_handle *mh = stream.handle.get();
    ChannelSink sink(stream.channels, mono, stream.length);
    std::vector<float> block(static_cast<std::size_t>(BLOCK_FRAMES) * 2);
    for (;;) {
        check_stop(stop);
        std::size_t done = 0;
        const int rc = mpg123_read(mh, reinterpret_cast<unsigned char *>(block.data()), block.size() * sizeof(float),
                                   &done);
        if (done > 0)
            sink.add(block.data(), done / sizeof(float) / static_cast<std::size_t>(sink.channels()));
        if (rc == MPG123_DONE)
            break;
        if (rc == MPG123_NEW_FORMAT) {
            long new_rate = 0;
            int new_channels = 0;
            int encoding = 0;
            if (mpg123_getformat(mh, &new_rate, &new_channels, &encoding) != MPG123_OK)
                return std::nullopt;
            // A stream that changes its layout midway is left to ffmpeg.
            if (sink.frames() > 0 && (new_rate != stream.rate || new_channels != sink.channels()))
                return std::nullopt;
            if (new_channels != sink.channels())
                sink = ChannelSink(new_channels, mono, stream.length);
            stream.rate = new_rate;
            continue;
        }
        if (rc != MPG123_OK)
            return std::nullopt;
    }
    // Nothing decoded means this was no MPEG audio after all.
    if (sink.frames() == 0)
        return std::nullopt;
    return DecodedAudio{sink.take(), static_cast<int>(stream.rate)};
}

enum class PartResult { complete, failed, cancelled };

// Decodes from the stream's position into frames [from, to) of out. A last
// part must end exactly at `to`; an earlier one stops there.
PartResult decode_part(MpegStream &stream, bool mono, std::vector<std::vector<float>> &out, std::size_t from,
                       std::size_t to, bool last, const std::stop_token &stop)
{
    mpg123_handle *mh = stream.handle.get();
    const auto channels = static_cast<std::size_t>(stream.channels);
    std::vector<float> block(static_cast<std::size_t>(BLOCK_FRAMES) * channels);
    std::size_t at = from;
    for (;;) {
        if (stop.stop_requested())
            return PartResult::cancelled;
        std::size_t done = 0;
        const int rc = mpg123_read(mh, reinterpret_cast<unsigned char *>(block.data()), block.size() * sizeof(float),
                                   &done);
        std::size_t frames = done / sizeof(float) / channels;
        if (frames > 0) {
            if (at + frames > to) {
                if (last)
                    return PartResult::failed; // more than the scan counted
                frames = to - at;
            }
            store_frames(out, at, block.data(), frames, channels, mono);
            at += frames;
            if (!last && at == to)
                return PartResult::complete;
        }
        if (rc == MPG123_DONE)
            return last && at == to ? PartResult::complete : PartResult::failed;
        if (rc == MPG123_NEW_FORMAT) {
            long rate = 0;
            int new_channels = 0;
            int encoding = 0;
            if (mpg123_getformat(mh, &rate, &new_channels, &encoding) != MPG123_OK || rate != stream.rate
                || new_channels != stream.channels)
                return PartResult::failed;
            continue;
        }
        if (rc != MPG123_OK)
            return PartResult::failed;
    }
}

// The two halves of the stream at once, each on its own thread and its own
// handle, written straight into their places.
std::optional<DecodedAudio> decode_mpeg_halves(MpegStream &first, const QString &path, bool mono,
                                               const std::stop_token &stop)
{
    std::optional<MpegStream> second = open_mpeg(path);
    if (!second || second->rate != first.rate || second->channels != first.channels
        || second->length != first.length || first.length < 2)
        return std::nullopt;
    const auto length = static_cast<std::size_t>(first.length);
    const std::size_t middle = length / 2;
    if (mpg123_seek(second->handle.get(), static_cast<off_t>(middle), SEEK_SET) != static_cast<off_t>(middle))
        return std::nullopt;

    std::vector<std::vector<float>> out(mono ? 1 : static_cast<std::size_t>(first.channels));
    for (auto &channel : out) {
        channel.reserve(length);
        advise_huge_pages(channel.data(), channel.capacity() * sizeof(float));
        channel.resize(length);
    }
    PartResult second_result = PartResult::failed;
    {
        std::jthread other([&] {
            try {
                second_result = decode_part(*second, mono, out, middle, length, true, stop);
            } catch (...) {
                second_result = PartResult::failed; // only a block that could not be allocated
            }
        });
        const PartResult first_result = decode_part(first, mono, out, 0, middle, false, stop);
        other.join();
        if (first_result == PartResult::cancelled || second_result == PartResult::cancelled)
            throw RenderCancelled();
        if (first_result != PartResult::complete || second_result != PartResult::complete)
            return std::nullopt;
    }
    return DecodedAudio{std::move(out), static_cast<int>(first.rate)};
}

// Songs this long are decoded in two halves at once; below it a second
// thread costs more than it saves.
constexpr qint64 MPEG_HALVES_MIN_FRAMES = qint64(1) << 20;

// A long song in two halves at once when there is a second core; the whole
// stream in one go otherwise, or when the halves do not join up.
std::optional<DecodedAudio> decode_mpeg_any_way(const QString &path, bool mono, const std::stop_token &stop)
{
    check_stop(stop);
    std::optional<MpegStream> stream = open_mpeg(path);
    check_stop(stop);
    if (!stream)
        return std::nullopt;
    if (stream->length >= MPEG_HALVES_MIN_FRAMES && std::thread::hardware_concurrency() >= 2) {
        if (auto decoded = decode_mpeg_halves(*stream, path, mono, stop))
            return decoded;
        stream = open_mpeg(path); // the first half moved the stream on
        if (!stream)
            return std::nullopt;
    }
    return decode_mpeg_whole(*stream, mono, stop);
}

std::optional<DecodedAudio> decode_sndfile(const QString &path, bool mono, const std::stop_token &stop,
                                           bool *is_mpeg)
{
    SF_INFO info{};
    std::unique_ptr<SNDFILE, SndfileCloser> file(open_sndfile(path, &info));
    if (!file || info.channels <= 0 || info.samplerate <= 0)
        return std::nullopt;
    if ((info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_MPEG) {
        *is_mpeg = true;
        return std::nullopt;
    }
    // The header's frame count only sizes the first allocation, and a damaged
    // header can claim terabytes. No codec packs more than a few thousand
    // samples into a byte (FLAC's blocks of silence come closest), so the
    // file's size caps the claim.
    const qint64 plausible_samples = QFileInfo(path).size() * MAX_SAMPLES_PER_BYTE;
    const qint64 out_channels = mono ? 1 : info.channels;
    const qint64 claimed = info.frames < SF_COUNT_MAX ? info.frames : 0;
    const qint64 expected = std::min<qint64>(claimed, plausible_samples / out_channels);
    ChannelSink sink(info.channels, mono, expected > 0 ? expected : 0);
    std::vector<float> block(static_cast<std::size_t>(BLOCK_FRAMES) * static_cast<std::size_t>(info.channels));
    for (;;) {
        check_stop(stop);
        const sf_count_t got = sf_readf_float(file.get(), block.data(), BLOCK_FRAMES);
        if (got <= 0)
            break;
        sink.add(block.data(), static_cast<std::size_t>(got));
    }
    if (sf_error(file.get()) != SF_ERR_NO_ERROR)
        return std::nullopt;
    return DecodedAudio{sink.take(), info.samplerate};
}

// Linear interpolation; only used when a caller asks for another rate.
std::vector<float> resample_linear(const std::vector<float> &in, int from, int to)
{
    if (in.empty() || from == to)
        return in;
    const auto out_len = static_cast<std::size_t>(static_cast<double>(in.size()) * to / from);
    std::vector<float> out(out_len);
    const double step = static_cast<double>(from) / to;
    for (std::size_t i = 0; i < out_len; ++i) {
        const double pos = static_cast<double>(i) * step;
        const auto j = static_cast<std::size_t>(pos);
        const double frac = pos - static_cast<double>(j);
        const float a = in[std::min(j, in.size() - 1)];
        const float b = in[std::min(j + 1, in.size() - 1)];
        out[i] = static_cast<float>(a + (b - a) * frac);
    }
    return out;
}

QString no_decoder_message()
{
    return QStringLiteral("音声ファイルの読み込みに失敗しました。内蔵デコーダーでは読めず、FFmpeg も見つかりません。\n"
                          "FFmpeg をインストールして PATH に追加するか、アプリケーションと同じフォルダに ffmpeg "
                          "を置いてから、アプリケーションを再起動してください。");
}

// Python-like non-strict resolution: absolute, symbolic links followed as far
// as the path exists, "." and ".." removed; never fails.
QString resolve_text(const QString &path)
{
    const QString absolute = QDir::cleanPath(QDir::current().absoluteFilePath(path));
    QString existing = absolute;
    QStringList rest;
    for (;;) {
        const QString canonical = QFileInfo(existing).canonicalFilePath();
        if (!canonical.isEmpty())
            return rest.isEmpty() ? canonical : QDir::cleanPath(canonical + QLatin1Char('/') + rest.join(QLatin1Char('/')));
        const qsizetype slash = existing.lastIndexOf(QLatin1Char('/'));
        if (slash < 0 || existing == QLatin1String("/"))
            return absolute;
        rest.prepend(existing.mid(slash + 1));
        existing = slash == 0 ? QStringLiteral("/") : existing.left(slash);
    }
}

// The text of a pure path: repeated separators, "." components and a
// trailing separator dropped.
QString pure_path(const QString &path)
{
    if (path.isEmpty())
        return QStringLiteral(".");
    const bool absolute = path.startsWith(QLatin1Char('/'));
    QStringList parts;
    for (const QString &part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part != QLatin1String("."))
            parts.append(part);
    }
    const QString joined = parts.join(QLatin1Char('/'));
    if (absolute)
        return QLatin1Char('/') + joined;
    return joined.isEmpty() ? QStringLiteral(".") : joined;
}

// The path without its last component.
QString parent_of(const QString &pure)
{
    const qsizetype slash = pure.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return QStringLiteral(".");
    if (slash == 0)
        return QStringLiteral("/");
    return pure.left(slash);
}

QString name_of(const QString &pure)
{
    if (pure == QLatin1String("/") || pure == QLatin1String("."))
        return QString();
    return pure.mid(pure.lastIndexOf(QLatin1Char('/')) + 1);
}

bool entry_exists(const QString &path)
{
    return QFileInfo::exists(path);
}

QString first_code_points(const QString &text, qsizetype count)
{
    QString out;
    qsizetype taken = 0;
    for (qsizetype i = 0; i < text.size() && taken < count; ++i, ++taken) {
        out.append(text.at(i));
        if (text.at(i).isHighSurrogate() && i + 1 < text.size()) {
            ++i;
            out.append(text.at(i));
        }
    }
    return out;
}

// Turns the drive paths of Windows into absolute, clean backslash form. On
// Windows itself the file system is asked; elsewhere (tests) only the text.
QString resolve_windows_text(const QString &s)
{
#ifdef Q_OS_WIN
    return QDir::toNativeSeparators(resolve_text(s));
#else
    QString text = s;
    text.replace(QLatin1Char('\\'), QLatin1Char('/'));
    text = QDir::cleanPath(text);
    return text.replace(QLatin1Char('/'), QLatin1Char('\\'));
#endif
}

} // namespace

std::optional<DecodedAudio> decode_mpeg(const QString &path, bool mono, int parts, std::stop_token stop)
{
    check_stop(stop);
    std::optional<MpegStream> stream = open_mpeg(path);
    check_stop(stop);
    if (!stream)
        return std::nullopt;
    if (parts >= 2)
        return decode_mpeg_halves(*stream, path, mono, stop);
    return decode_mpeg_whole(*stream, mono, stop);
}

std::optional<DecodedAudio> decode_in_process(const QString &path, bool mono, std::stop_token stop)
{
    check_stop(stop);
    if (QFileInfo(path).isDir())
        return std::nullopt;
    if (is_mpeg_suffix(path)) {
        if (auto decoded = decode_mpeg_any_way(path, mono, stop))
            return decoded;
        // Perhaps another format under an MPEG name; libsndfile may know it.
        bool is_mpeg = false;
        return decode_sndfile(path, mono, stop, &is_mpeg);
    }
    bool is_mpeg = false;
    auto decoded = decode_sndfile(path, mono, stop, &is_mpeg);
    if (!decoded && is_mpeg)
        return decode_mpeg_any_way(path, mono, stop);
    return decoded;
}

DecodedAudio decode_with_ffmpeg(const QString &exe, const QString &path, std::optional<int> sr, bool mono,
                                std::stop_token stop)
{
    const int rate = sr.value_or(44100);
    const int channels = mono ? 1 : 2;
    const QStringList arguments{QStringLiteral("-v"),  QStringLiteral("error"), QStringLiteral("-i"),
                                path,                  QStringLiteral("-f"),    QStringLiteral("f32le"),
                                QStringLiteral("-ac"), QString::number(channels), QStringLiteral("-ar"),
                                QString::number(rate), QStringLiteral("pipe:1")};
    const QString command = (QStringList{exe} + arguments).join(QLatin1Char(' '));

    check_stop(stop);
    QProcess process;
    // Keeps ffmpeg away from the terminal it would otherwise read keys from.
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(exe, arguments, QIODevice::ReadOnly);
    if (!process.waitForStarted(-1))
        throw WaveformError(process.errorString());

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
        const qsizetype whole = pending.size() / 4 * 4;
        const char *data = pending.constData();
        for (qsizetype at = 0; at < whole; at += 4, ++value_index) {
            const float value = finite_or_silence(qFromLittleEndian<float>(data + at));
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
        process.waitForReadyRead(50);
        drain();
    }
    drain();

    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        const QByteArray err_bytes = process.readAllStandardError();
        QString err;
        if (err_bytes.isEmpty()) {
            err = process.exitStatus() == QProcess::CrashExit
                ? QStringLiteral("コマンド「%1」が異常終了しました（%2）。").arg(command, process.errorString())
                : QStringLiteral("コマンド「%1」が終了ステータス %2 で終了しました。")
                      .arg(command)
                      .arg(process.exitCode());
        } else {
            QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            err = decoder.decode(err_bytes);
            err.remove(QChar::ReplacementCharacter);
        }
        throw WaveformError(QStringLiteral("FFmpeg デコードに失敗しました。\nCMD: %1\nERR: %2").arg(command, err));
    }
    if (total_bytes == 0)
        throw WaveformError(QStringLiteral("ffmpeg からPCMが得られませんでした。"));
    if (!pending.isEmpty())
        throw WaveformError(QStringLiteral("ffmpeg の出力（%1 バイト）が 32 ビット浮動小数点数の 4 バイト単位になっていません。")
                                .arg(total_bytes));
    if (!mono && out[0].size() > out[1].size())
        out[0].pop_back();
    return DecodedAudio{std::move(out), rate};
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
        decoded.reset();
    }
    if (decoded) {
        if (sr && *sr > 0 && *sr != decoded->rate) {
            for (auto &channel : decoded->channels)
                channel = resample_linear(channel, decoded->rate, *sr);
            decoded->rate = *sr;
        }
        return std::move(*decoded);
    }

    const std::optional<QString> exe = _get_ffmpeg_cmd();
    if (!exe)
        throw WaveformError(no_decoder_message());
    return decode_with_ffmpeg(*exe, norm, sr, mono, stop);
}

QString _resolve_path_fuzzy(const QString &path)
{
    if (entry_exists(path))
        return resolve_text(path);
    const QString pure = pure_path(path);
    QString parent = parent_of(pure);
    if (parent == pure)
        return path;
    if (!entry_exists(parent))
        parent = _resolve_path_fuzzy(parent);
    if (!entry_exists(parent))
        return path;

    const QString name = name_of(pure);
    const QString key = name.normalized(QString::NormalizationForm_C);
    QDir folder(parent);
    if (folder.exists()) {
        const QStringList entries = folder.entryList(
            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
        for (const QString &entry : entries) {
            if (entry.normalized(QString::NormalizationForm_C) == key)
                return resolve_text(folder.filePath(entry));
        }
    }
    if (parent.endsWith(QLatin1Char('/')))
        return parent + name;
    return parent + QLatin1Char('/') + name;
}

QString normalize_win_path_for(const QString &p, PathPlatform platform)
{
    if (platform == PathPlatform::Other)
        return resolve_text(p);

    if (p.startsWith(QLatin1String("\\\\")))
        return p;
    QString r = resolve_windows_text(p);
    if (r.isEmpty())
        return p;
    const QLatin1String prefix("\\\\?\\");
    if (r.toUcs4().size() > 240 && first_code_points(r, 10).contains(QLatin1Char(':')) && !r.startsWith(prefix))
        r.prepend(prefix);
    return r;
}

QString _normalize_win_path(const QString &p)
{
#ifdef Q_OS_WIN
    return normalize_win_path_for(p, PathPlatform::Windows);
#else
    return normalize_win_path_for(p, PathPlatform::Other);
#endif
}

std::optional<QString> _get_ffmpeg_cmd()
{
    const QString on_path = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    if (!on_path.isEmpty())
        return on_path;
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

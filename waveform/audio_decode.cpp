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
        const auto channels = static_cast<std::size_t>(m_channels);
        if (m_mono) {
            float *out = extend(m_out.front(), frames);
            if (channels == 1) {
                for (std::size_t f = 0; f < frames; ++f)
                    out[f] = finite_or_silence(interleaved[f]);
            } else if (channels == 2) {
                for (std::size_t f = 0; f < frames; ++f)
                    out[f] = 0.5f * finite_or_silence(interleaved[2 * f])
                             + 0.5f * finite_or_silence(interleaved[2 * f + 1]);
            } else {
                // Summed in double: in single precision, loud channels of both
                // signs cancel and leave an error far above the mean's own rounding.
                const double count = static_cast<double>(channels);
                for (std::size_t f = 0; f < frames; ++f) {
                    const float *frame = interleaved + f * channels;
                    double sum = 0.0;
                    for (std::size_t c = 0; c < channels; ++c)
                        sum += finite_or_silence(frame[c]);
                    out[f] = static_cast<float>(sum / count);
                }
            }
            return;
        }
        for (std::size_t c = 0; c < channels; ++c) {
            float *out = extend(m_out[c], frames);
            for (std::size_t f = 0; f < frames; ++f)
                out[f] = finite_or_silence(interleaved[f * channels + c]);
        }
    }

    [[nodiscard]] qint64 frames() const { return static_cast<qint64>(m_out.front().size()); }

    [[nodiscard]] std::vector<std::vector<float>> take() { return std::move(m_out); }

private:
    static float *extend(std::vector<float> &channel, std::size_t frames)
    {
        const std::size_t old = channel.size();
        channel.resize(old + frames);
        return channel.data() + old;
    }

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

// libmpg123 directly: after a full scan the length is counted from the
// frames themselves, and decoding runs until the stream says it is done.
// libsndfile instead trusts the header's length, which cuts VBR files
// without a Xing header short.
std::optional<DecodedAudio> decode_mpeg(const QString &path, bool mono, const std::stop_token &stop)
{
    static std::once_flag init_once;
    std::call_once(init_once, [] { mpg123_init(); });

    int err = MPG123_OK;
    std::unique_ptr<mpg123_handle, Mpg123Deleter> handle(mpg123_new(nullptr, &err));
    if (!handle || err != MPG123_OK)
        return std::nullopt;
    mpg123_handle *mh = handle.get();
    mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_FORCE_FLOAT | MPG123_QUIET, 0.0);
    mpg123_format_none(mh);
    const long *rates = nullptr;
    std::size_t rate_count = 0;
    mpg123_rates(&rates, &rate_count);
    for (std::size_t i = 0; i < rate_count; ++i)
        mpg123_format(mh, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);

    // Read through QFile: its buffer spares a system call per frame, and
    // QFile opens any file name on every system.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    if (mpg123_replace_reader_handle(mh, &read_qfile, &seek_qfile, nullptr) != MPG123_OK
        || mpg123_open_handle(mh, &file) != MPG123_OK)
        return std::nullopt;
    if (mpg123_scan(mh) != MPG123_OK)
        return std::nullopt;
    check_stop(stop);

    long rate = 0;
    int channels = 0;
    int encoding = 0;
    if (mpg123_getformat(mh, &rate, &channels, &encoding) != MPG123_OK || rate <= 0 || channels <= 0
        || encoding != MPG123_ENC_FLOAT_32)
        return std::nullopt;

    const off_t length = mpg123_length(mh);
    ChannelSink sink(channels, mono, length > 0 ? static_cast<qint64>(length) : 0);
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
            if (mpg123_getformat(mh, &new_rate, &new_channels, &encoding) != MPG123_OK)
                return std::nullopt;
            // A stream that changes its layout midway is left to ffmpeg.
            if (sink.frames() > 0 && (new_rate != rate || new_channels != sink.channels()))
                return std::nullopt;
            if (new_channels != sink.channels())
                sink = ChannelSink(new_channels, mono, length > 0 ? static_cast<qint64>(length) : 0);
            rate = new_rate;
            continue;
        }
        if (rc != MPG123_OK)
            return std::nullopt;
    }
    // Nothing decoded means this was no MPEG audio after all.
    if (sink.frames() == 0)
        return std::nullopt;
    return DecodedAudio{sink.take(), static_cast<int>(rate)};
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

std::optional<DecodedAudio> decode_in_process(const QString &path, bool mono, std::stop_token stop)
{
    check_stop(stop);
    if (QFileInfo(path).isDir())
        return std::nullopt;
    if (is_mpeg_suffix(path)) {
        if (auto decoded = decode_mpeg(path, mono, stop))
            return decoded;
        // Perhaps another format under an MPEG name; libsndfile may know it.
        bool is_mpeg = false;
        return decode_sndfile(path, mono, stop, &is_mpeg);
    }
    bool is_mpeg = false;
    auto decoded = decode_sndfile(path, mono, stop, &is_mpeg);
    if (!decoded && is_mpeg)
        return decode_mpeg(path, mono, stop);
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

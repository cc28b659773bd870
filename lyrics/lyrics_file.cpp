#include "lyrics/lyrics_file.h"

#include "lyrics/text_rules.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>

namespace tavrinel {

using namespace Qt::StringLiterals;

namespace {

struct ConverterCloser {
    void operator()(UConverter *c) const { ucnv_close(c); }
};
using ConverterPtr = std::unique_ptr<UConverter, ConverterCloser>;

// Decodes the whole of bytes with the named ICU converter. strict: any
// illegal, truncated or unassigned sequence fails the attempt; otherwise such
// sequences are dropped.
std::optional<QString> icu_decode(const char *converter_name, const QByteArray &bytes, bool strict)
{
    UErrorCode err = U_ZERO_ERROR;
    ConverterPtr conv(ucnv_open(converter_name, &err));
    if (U_FAILURE(err) || !conv)
        return std::nullopt;
    if (strict)
        ucnv_setToUCallBack(conv.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &err);
    else
        ucnv_setToUCallBack(conv.get(), UCNV_TO_U_CALLBACK_SKIP, nullptr, nullptr, nullptr, &err);
    if (U_FAILURE(err))
        return std::nullopt;

    // Every byte gives at most one UTF-16 unit for these converters except
    // four-byte UTF-8 sequences (two units); 2 * size + 16 is always enough.
    QString out(bytes.size() * 2 + 16, Qt::Uninitialized);
    auto *target = reinterpret_cast<UChar *>(out.data());
    UChar *const target_start = target;
    const UChar *const target_limit = target + out.size();
    const char *source = bytes.constData();
    const char *const source_limit = source + bytes.size();
    ucnv_toUnicode(conv.get(), &target, target_limit, &source, source_limit, nullptr, true, &err);
    if (U_FAILURE(err) || source != source_limit)
        return std::nullopt;
    out.truncate(target - target_start);
    return out;
}

// The byte structure of EUC-JP: ASCII, SS2 + one half-width katakana byte,
// SS3 + two bytes, or two bytes of A1..FE. ICU's EUC-JP converter also takes
// single C1 bytes and a few extensions after SS2; this keeps the attempt strict.
bool has_euc_jp_structure(const QByteArray &bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype n = bytes.size();
    auto high = [](unsigned char b) { return b >= 0xA1 && b <= 0xFE; };
    qsizetype i = 0;
    while (i < n) {
        const unsigned char b = p[i];
        if (b < 0x80) {
            ++i;
        } else if (b == 0x8E) {
            if (i + 1 >= n || p[i + 1] < 0xA1 || p[i + 1] > 0xDF)
                return false;
            i += 2;
        } else if (b == 0x8F) {
            if (i + 2 >= n || !high(p[i + 1]) || !high(p[i + 2]))
                return false;
            i += 3;
        } else if (high(b)) {
            if (i + 1 >= n || !high(p[i + 1]))
                return false;
            i += 2;
        } else {
            return false;
        }
    }
    return true;
}

// ICU's Windows-31J table keeps IBM's order of three control codes (0x1A
// gives U+001C, 0x1C gives U+007F, 0x7F gives U+001A), where Windows reads
// each byte as the code of the same value. Each of the three comes only from
// its own single byte (none is a trail byte), so mapping them back is exact.
void restore_cp932_control_codes(QString &text)
{
    for (QChar &c : text) {
        switch (c.unicode()) {
        case 0x001C:
            c = QChar(0x001A);
            break;
        case 0x007F:
            c = QChar(0x001C);
            break;
        case 0x001A:
            c = QChar(0x007F);
            break;
        default:
            break;
        }
    }
}

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

void append_lines(QString &text, const QStringList &lines, const QString &terminator)
{
    for (const QString &line : lines) {
        text += line;
        text += terminator;
    }
}

} // namespace

QString decode_lyrics_bytes(const QByteArray &bytes)
{
    struct ByteOrderMark {
        const char *bytes;
        qsizetype size;
        const char *converter;
    };
    static constexpr std::array<ByteOrderMark, 3> marks{{
        {"\xEF\xBB\xBF", 3, "UTF-8"},
        {"\xFF\xFE", 2, "UTF-16LE"},
        {"\xFE\xFF", 2, "UTF-16BE"},
    }};
    // FF FE and FE FF begin no file that a strict decoding below accepts, and
    // strict UTF-8 would read EF BB BF as the mark too: a mark decides.
    for (const ByteOrderMark &mark : marks) {
        if (bytes.startsWith(QByteArrayView(mark.bytes, mark.size)))
            return icu_decode(mark.converter, bytes.sliced(mark.size), false).value_or(QString());
    }

    if (auto text = icu_decode("UTF-8", bytes, true))
        return *text;
    // ibm-943_P15A-2003 is ICU's Windows-31J (CP932).
    if (auto text = icu_decode("windows-31j", bytes, true)) {
        restore_cp932_control_codes(*text);
        return *text;
    }
    if (has_euc_jp_structure(bytes)) {
        if (auto text = icu_decode("EUC-JP", bytes, true))
            return *text;
    }
    if (auto text = icu_decode("UTF-8", bytes, false))
        return *text;
    return QString();
}

namespace {

struct MetadataTag {
    QStringView prefix;
    QString LyricsMetadata::*field;
};

// The metadata tag a line starts with, if any.
const MetadataTag *metadata_tag_of(const QString &line)
{
    static const std::array<MetadataTag, 5> tags{{
        {u"[ti:", &LyricsMetadata::ti},
        {u"[ar:", &LyricsMetadata::ar},
        {u"[al:", &LyricsMetadata::al},
        {u"[by:", &LyricsMetadata::by},
        {u"[offset:", &LyricsMetadata::offset},
    }};
    if (!line.startsWith(u'['))
        return nullptr;
    for (const MetadataTag &tag : tags) {
        if (line.startsWith(tag.prefix))
            return &tag;
    }
    return nullptr;
}

} // namespace

ParsedLyrics parse_lyrics_text(const QString &text)
{
    ParsedLyrics result;
    const QStringList lines = split_lines(text);
    result.lines.reserve(lines.size());
    for (const QString &line : lines) {
        const MetadataTag *tag = metadata_tag_of(line);
        if (!tag) {
            result.lines.append(line);
            continue;
        }
        // A hand-edited file may have lost the bracket or gained
        // spaces after it; neither costs the value a character.
        QString value = trim_trailing_white_space(line.mid(tag->prefix.size()));
        if (value.endsWith(u']'))
            value.chop(1);
        result.metadata.*tag->field = value;
    }
    VoicedLines voiced = read_voiced_lrc(result.lines);
    result.lines = std::move(voiced.lines);
    result.voices = std::move(voiced.voices);
    return result;
}

QList<qsizetype> lines_read_as_metadata(const QStringList &lines)
{
    QList<qsizetype> found;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (metadata_tag_of(lines.at(i)))
            found.append(i);
    }
    return found;
}

QByteArray read_lyrics_file_bytes(const QString &path)
{
    auto fail = [&path](const QString &reason) {
        return UserFacingError(
            QCoreApplication::translate("LyricsFile", "歌詞ファイルを読み込めませんでした: %1 (%2)").arg(native(path), reason));
    };
    const QFileInfo info(path);
    if (!info.exists())
        throw fail(QCoreApplication::translate("LyricsFile", "ファイルが存在しません"));
    if (info.isDir())
        throw fail(QCoreApplication::translate("LyricsFile", "フォルダーです"));
    // A device or a pipe has no end to read to, or makes the read wait for a
    // writer: only a regular file (or a link to one) is opened at all.
    if (!info.isFile())
        throw fail(QCoreApplication::translate("LyricsFile", "通常のファイルではありません"));
    const auto too_large = [&fail](qint64 size) {
        return fail(QCoreApplication::translate("LyricsFile", "ファイルが大きすぎます（%1 バイト、読めるのは %2 バイトまで）")
                        .arg(size)
                        .arg(LYRICS_FILE_MAX_BYTES));
    };
    if (info.size() > LYRICS_FILE_MAX_BYTES)
        throw too_large(info.size());
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw fail(file.errorString());
    if (file.isSequential())
        throw fail(QCoreApplication::translate("LyricsFile", "通常のファイルではありません"));
    // A file that grew since it was looked at is still read no further than the cap.
    QByteArray bytes = file.read(LYRICS_FILE_MAX_BYTES + 1);
    if (file.error() != QFileDevice::NoError)
        throw fail(file.errorString());
    if (bytes.size() > LYRICS_FILE_MAX_BYTES)
        throw too_large(std::max(file.size(), qint64(bytes.size())));
    file.close();
    return bytes;
}

QString read_lyrics_text(const QString &path)
{
    QString text = decode_lyrics_bytes(read_lyrics_file_bytes(path));
    // A file of nothing but white space (or a byte order mark) holds no
    // lyrics: opening it would only empty the document.
    if (text.trimmed().isEmpty())
        throw UserFacingError(
            QCoreApplication::translate("LyricsFile", "歌詞ファイルが空です: %1").arg(QFileInfo(path).fileName()));
    return text;
}

ParsedLyrics parse_lrc_or_txt(const QString &path)
{
    return parse_lyrics_text(read_lyrics_text(path));
}

LineBreak line_break_of_setting(const QString &newline_setting)
{
    return newline_setting == u"lf"_s ? LineBreak::lf : LineBreak::crlf;
}

QString line_terminator(const QString &newline_setting)
{
    return line_break_of_setting(newline_setting) == LineBreak::lf ? u"\n"_s : u"\r\n"_s;
}

QByteArray build_lrc_bytes(const LyricsMetadata &metadata, const QStringList &lines,
                           const QString &newline_setting)
{
    const QString t = line_terminator(newline_setting);
    QString text;
    auto tag_line = [&](QStringView name, const QString &value) {
        if (value.isEmpty())
            return;
        text += u'[';
        text += name;
        text += u':';
        text += value;
        text += u']';
        text += t;
    };
    tag_line(u"ti", metadata.ti);
    tag_line(u"ar", metadata.ar);
    tag_line(u"al", metadata.al);
    tag_line(u"by", metadata.by);
    tag_line(u"offset", metadata.offset);
    append_lines(text, lines, t);
    return text.toUtf8();
}

QByteArray build_plain_bytes(const QStringList &lines, const QString &newline_setting)
{
    QString text;
    append_lines(text, lines, line_terminator(newline_setting));
    return text.toUtf8();
}

QString replace_suffix(const QString &audio_path, const QString &new_suffix)
{
    qsizetype name_start = audio_path.lastIndexOf(u'/') + 1;
#ifdef Q_OS_WIN
    name_start = std::max(name_start, audio_path.lastIndexOf(u'\\') + 1);
#endif
    const qsizetype dot = audio_path.lastIndexOf(u'.');
    const qsizetype name_length = audio_path.size() - name_start;
    // A suffix starts at the name's last dot when that dot is neither the
    // name's first nor its last character.
    if (dot > name_start && dot < name_start + name_length - 1)
        return audio_path.left(dot) + new_suffix;
    return audio_path + new_suffix;
}

void keep_owner_and_mode(int fd, const QString &path)
{
#ifdef Q_OS_UNIX
    struct stat existing {};
    if (fd < 0 || ::stat(QFile::encodeName(path).constData(), &existing) != 0)
        return;
    // A user may not give a file away, nor to a group they are not in: the
    // new file is then theirs, as any file they make. The mode comes after
    // the owner, which clears the set-id bits.
    [[maybe_unused]] const int owned = ::fchown(fd, existing.st_uid, existing.st_gid);
    [[maybe_unused]] const int moded = ::fchmod(fd, existing.st_mode & 07777);
#else
    Q_UNUSED(fd);
    Q_UNUSED(path);
#endif
}

void write_file_atomically(const QString &path, const QByteArray &bytes)
{
    auto fail = [&path](const QString &reason) {
        return UserFacingError(
            QCoreApplication::translate("LyricsFile", "保存できませんでした: %1 (%2)").arg(native(path), reason));
    };
    const QFileInfo info(path);
    if (info.isDir())
        throw fail(QCoreApplication::translate("LyricsFile", "同じ名前のフォルダーがあります"));
    const QFileInfo folder(info.absolutePath());
    if (!folder.exists())
        throw fail(QCoreApplication::translate("LyricsFile", "フォルダーが存在しません"));
    if (!folder.isDir())
        throw fail(QCoreApplication::translate("LyricsFile", "フォルダーではないものがパスに含まれています"));
    // The rename below would replace even a file the user made read-only.
    if (info.exists() && !info.isWritable())
        throw fail(QCoreApplication::translate("LyricsFile", "書き込みが許可されていないファイルです"));

    QSaveFile file(path);
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        throw fail(file.errorString());
    keep_owner_and_mode(file.handle(), path);
    if (file.write(bytes) != bytes.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        throw fail(reason);
    }
    if (!file.commit())
        throw fail(file.errorString());
}

} // namespace tavrinel

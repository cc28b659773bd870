#include "lyrics/song_tags.h"

#include "lyrics/lyric_cues.h"
#include "lyrics/text_rules.h"
#include "lyrics/time_tags.h"
#include "lyrics/word_tags.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <taglib/aifffile.h>
#include <taglib/fileref.h>
#include <taglib/flacfile.h>
#include <taglib/id3v2tag.h>
#include <taglib/mp4file.h>
#include <taglib/mpegfile.h>
#include <taglib/opusfile.h>
#include <taglib/synchronizedlyricsframe.h>
#include <taglib/unsynchronizedlyricsframe.h>
#include <taglib/vorbisfile.h>
#include <taglib/wavfile.h>
#include <taglib/xiphcomment.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <system_error>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tavrinel {

using namespace Qt::StringLiterals;

SongTagError::SongTagError(SongTagAction action, SongTagErrorKind kind, const QString &path, const QString &details)
    : std::runtime_error("song tag error")
    , m_action(action)
    , m_kind(kind)
    , m_path(path)
    , m_details(details)
{
}

QString song_tag_error_message(const SongTagError &error)
{
    QString reason;
    switch (error.kind()) {
    case SongTagErrorKind::missing:
        reason = QCoreApplication::translate("SongTags", "ファイルが存在しません");
        break;
    case SongTagErrorKind::not_a_file:
        reason = QCoreApplication::translate("SongTags", "通常のファイルではありません");
        break;
    case SongTagErrorKind::not_readable:
        reason = QCoreApplication::translate("SongTags", "読み込みが許可されていないファイルです");
        break;
    case SongTagErrorKind::read_only_song:
        reason = QCoreApplication::translate("SongTags", "書き込みが許可されていないファイルです");
        break;
    case SongTagErrorKind::read_only_folder:
        reason = QCoreApplication::translate("SongTags", "フォルダーに書き込みが許可されていません");
        break;
    case SongTagErrorKind::unsupported_format:
        reason = QCoreApplication::translate("SongTags",
                     "この形式 (%1) には歌詞を書き込めません。MP3, FLAC, Ogg Vorbis, Opus, M4A に対応しています")
                     .arg(error.details().isEmpty() ? QCoreApplication::translate("SongTags", "拡張子なし") : error.details());
        break;
    case SongTagErrorKind::unreadable_song:
        reason = QCoreApplication::translate("SongTags",
                     "音声ファイルとして読み取れません。壊れているか、中身が拡張子と違います");
        break;
    case SongTagErrorKind::too_large:
        reason =
            QCoreApplication::translate("SongTags", "歌詞が大きすぎてタグに収まりません (%1)").arg(error.details());
        break;
    case SongTagErrorKind::copy_failed:
        reason = QCoreApplication::translate("SongTags", "作業用のコピーを作れませんでした: %1").arg(error.details());
        break;
    case SongTagErrorKind::write_failed:
        reason = QCoreApplication::translate("SongTags", "タグを保存できませんでした");
        break;
    case SongTagErrorKind::verify_failed:
        reason = QCoreApplication::translate("SongTags", "書き込んだタグを読み直すと内容が一致しませんでした (%1)")
                     .arg(error.details());
        break;
    case SongTagErrorKind::replace_failed:
        reason =
            QCoreApplication::translate("SongTags", "元のファイルを置き換えられませんでした: %1").arg(error.details());
        break;
    }
    const QString what = error.action() == SongTagAction::write
        ? QCoreApplication::translate("SongTags", "歌詞をタグに書き込めませんでした")
        : QCoreApplication::translate("SongTags", "タグの歌詞を読み込めませんでした");
    return u"%1: %2 (%3)"_s.arg(what, QDir::toNativeSeparators(error.path()), reason);
}

namespace {

enum class Format { mpeg, flac, vorbis, opus, mp4 };

struct SyltEntry {
    unsigned int ms = 0;
    QString text;
    bool operator==(const SyltEntry &) const = default;
};

TagLib::String tag_string(const QString &text)
{
    return TagLib::String(text.toStdString(), TagLib::String::UTF8);
}

QString from_tag_string(const TagLib::String &text)
{
    return QString::fromStdString(text.to8Bit(true));
}

QByteArray file_name(const QString &path)
{
    return QFile::encodeName(path);
}

std::filesystem::path fs_path(const QString &path)
{
#ifdef Q_OS_WIN
    return std::filesystem::path(path.toStdWString());
#else
    return std::filesystem::path(file_name(path).toStdString());
#endif
}

const QString LYRICS_FIELD = u"LYRICS"_s;
const char *const MP4_LYRICS = "\251lyr";

// Each stamp of each line with the line's text, in time order (a line
// stamped twice is there twice; an interlude stamp has no text). SYLT holds
// times in 32 bits of milliseconds.
QList<SyltEntry> sylt_entries(const QStringList &lines)
{
    QList<SyltEntry> entries;
    for (const QString &line : lines) {
        const QList<qint64> stamps = line_stamps(line);
        if (stamps.isEmpty())
            continue;
        const QString text = line_text_without_tags(line, true, true);
        for (const qint64 ms : stamps)
            entries.append({static_cast<unsigned int>(std::clamp<qint64>(ms, 0, std::numeric_limits<unsigned int>::max())),
                            text});
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const SyltEntry &a, const SyltEntry &b) { return a.ms < b.ms; });
    return entries;
}

// What a file's tags hold of lyrics.
struct TagLyrics {
    std::optional<QString> text; // USLT, LYRICS or ©lyr
    int text_count = 0;          // how many such frames or fields there are
    std::optional<QList<SyltEntry>> sylt;
    int sylt_count = 0;
    SongLyricsSource source = SongLyricsSource::uslt;
};

void read_id3v2(TagLib::ID3v2::Tag *tag, TagLyrics &found)
{
    if (!tag)
        return;
    const TagLib::ID3v2::FrameListMap &frames = tag->frameListMap();
    if (frames.contains("USLT")) {
        for (TagLib::ID3v2::Frame *frame : frames["USLT"]) {
            if (auto *uslt = dynamic_cast<TagLib::ID3v2::UnsynchronizedLyricsFrame *>(frame)) {
                if (!found.text)
                    found.text = from_tag_string(uslt->text());
                ++found.text_count;
            }
        }
    }
    if (frames.contains("SYLT")) {
        for (TagLib::ID3v2::Frame *frame : frames["SYLT"]) {
            auto *sylt = dynamic_cast<TagLib::ID3v2::SynchronizedLyricsFrame *>(frame);
            // Times counted in MPEG frames would need the frame rate: left unread.
            if (!sylt || sylt->timestampFormat() != TagLib::ID3v2::SynchronizedLyricsFrame::AbsoluteMilliseconds)
                continue;
            ++found.sylt_count;
            if (found.sylt)
                continue;
            QList<SyltEntry> entries;
            for (const auto &synched : sylt->synchedText())
                entries.append({synched.time, from_tag_string(synched.text)});
            found.sylt = entries;
        }
    }
}

void read_xiph(TagLib::Ogg::XiphComment *comment, TagLyrics &found)
{
    if (!comment)
        return;
    const TagLib::Ogg::FieldListMap &fields = comment->fieldListMap();
    for (const char *name : {"LYRICS", "UNSYNCEDLYRICS"}) {
        if (!fields.contains(name) || fields[name].isEmpty())
            continue;
        found.text = from_tag_string(fields[name].front());
        found.text_count = int(fields[name].size());
        found.source = SongLyricsSource::xiph_comment;
        return;
    }
}

void read_mp4(TagLib::MP4::Tag *tag, TagLyrics &found)
{
    if (!tag || !tag->contains(MP4_LYRICS))
        return;
    const TagLib::StringList values = tag->item(MP4_LYRICS).toStringList();
    if (values.isEmpty())
        return;
    found.text = from_tag_string(values.front());
    found.text_count = int(values.size());
    found.source = SongLyricsSource::mp4_item;
}

TagLyrics read_tag_lyrics(TagLib::File *file)
{
    TagLyrics found;
    if (auto *mpeg = dynamic_cast<TagLib::MPEG::File *>(file))
        read_id3v2(mpeg->hasID3v2Tag() ? mpeg->ID3v2Tag() : nullptr, found);
    else if (auto *wav = dynamic_cast<TagLib::RIFF::WAV::File *>(file))
        read_id3v2(wav->hasID3v2Tag() ? wav->ID3v2Tag() : nullptr, found);
    else if (auto *aiff = dynamic_cast<TagLib::RIFF::AIFF::File *>(file))
        read_id3v2(aiff->hasID3v2Tag() ? aiff->tag() : nullptr, found);
    else if (auto *flac = dynamic_cast<TagLib::FLAC::File *>(file))
        read_xiph(flac->hasXiphComment() ? flac->xiphComment() : nullptr, found);
    else if (auto *vorbis = dynamic_cast<TagLib::Ogg::Vorbis::File *>(file))
        read_xiph(vorbis->tag(), found);
    else if (auto *opus = dynamic_cast<TagLib::Ogg::Opus::File *>(file))
        read_xiph(opus->tag(), found);
    else if (auto *mp4 = dynamic_cast<TagLib::MP4::File *>(file))
        read_mp4(mp4->tag(), found);
    return found;
}

std::optional<Format> writable_format(TagLib::File *file)
{
    if (dynamic_cast<TagLib::MPEG::File *>(file))
        return Format::mpeg;
    if (dynamic_cast<TagLib::FLAC::File *>(file))
        return Format::flac;
    if (dynamic_cast<TagLib::Ogg::Vorbis::File *>(file))
        return Format::vorbis;
    if (dynamic_cast<TagLib::Ogg::Opus::File *>(file))
        return Format::opus;
    if (dynamic_cast<TagLib::MP4::File *>(file))
        return Format::mp4;
    return std::nullopt;
}

// The suffixes TagLib reads as audio of some kind.
bool is_audio_suffix(const QString &suffix)
{
    static const QStringList known{u"mp3"_s, u"mp2"_s, u"flac"_s, u"ogg"_s, u"oga"_s, u"opus"_s, u"m4a"_s,
                                   u"m4b"_s, u"m4p"_s, u"mp4"_s, u"3g2"_s, u"aac"_s, u"wav"_s, u"aif"_s,
                                   u"aiff"_s, u"aifc"_s, u"wma"_s, u"asf"_s, u"ape"_s, u"mpc"_s, u"wv"_s,
                                   u"spx"_s, u"tta"_s, u"dsf"_s, u"mod"_s, u"s3m"_s, u"it"_s, u"xm"_s};
    return known.contains(suffix.toLower());
}

// The song's file, checked for what both reading and writing need.
QString checked_song(SongTagAction action, const QString &song_path)
{
    const QFileInfo info(song_path);
    if (!info.exists())
        throw SongTagError(action, SongTagErrorKind::missing, song_path);
    // A link is followed, so the song it points to gets the tags.
    const QString target = info.canonicalFilePath();
    const QFileInfo target_info(target);
    if (target.isEmpty() || !target_info.isFile())
        throw SongTagError(action, SongTagErrorKind::not_a_file, song_path);
    if (!target_info.isReadable())
        throw SongTagError(action, SongTagErrorKind::not_readable, song_path);
    return target;
}

// The length of the MPEG audio frame whose header starts at p (four bytes),
// with its version, layer and rate as a key that the frames of one stream
// share; nothing for bytes that are no frame header.
struct MpegFrame {
    int length = 0;
    int key = 0;
};

std::optional<MpegFrame> mpeg_frame_at(const unsigned char *p)
{
    if (p[0] != 0xFF || (p[1] & 0xE0) != 0xE0)
        return std::nullopt;
    const int version = (p[1] >> 3) & 3; // 0: 2.5, 1: reserved, 2: 2, 3: 1
    const int layer = (p[1] >> 1) & 3;   // 0: reserved, 1: III, 2: II, 3: I
    const int bitrate_index = p[2] >> 4;
    const int rate_index = (p[2] >> 2) & 3;
    const int padding = (p[2] >> 1) & 1;
    if (version == 1 || layer == 0 || bitrate_index == 0 || bitrate_index == 15 || rate_index == 3 || (p[3] & 3) == 2)
        return std::nullopt;
    static constexpr int bitrates[5][14] = {
        {32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448}, // MPEG 1, layer I
        {32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},    // MPEG 1, layer II
        {32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},     // MPEG 1, layer III
        {32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},    // MPEG 2 and 2.5, layer I
        {8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},         // MPEG 2 and 2.5, layers II and III
    };
    static constexpr int rates[3][3] = {{11025, 12000, 8000}, {22050, 24000, 16000}, {44100, 48000, 32000}};
    const bool mpeg1 = version == 3;
    const int table = mpeg1 ? 3 - layer : (layer == 3 ? 3 : 4);
    const int bitrate = bitrates[table][bitrate_index - 1] * 1000;
    const int rate = rates[version == 0 ? 0 : version - 1][rate_index];
    int length = 0;
    if (layer == 3)
        length = (12 * bitrate / rate + padding) * 4;
    else if (layer == 1 && !mpeg1)
        length = 72 * bitrate / rate + padding;
    else
        length = 144 * bitrate / rate + padding;
    return MpegFrame{length, (version << 4) | (layer << 2) | rate_index};
}

// TagLib takes a file for MPEG audio once two frame headers anywhere in it
// follow each other, which random bytes of a few kilobytes often do. An MP3
// has its first frame soon after its ID3v2 tag, and four frames in a row
// there (or as many as reach the end of a short file).
bool has_mpeg_audio_frames(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    qint64 start = 0;
    const QByteArray head = file.read(10);
    if (head.size() == 10 && head.startsWith("ID3")) {
        const auto b = [&head](int i) { return qint64(static_cast<unsigned char>(head[i]) & 0x7F); };
        start = 10 + ((b(6) << 21) | (b(7) << 14) | (b(8) << 7) | b(9)) + ((head[5] & 0x10) ? 10 : 0);
    }
    constexpr qint64 search = 64 * 1024;
    constexpr qint64 chain = 4;
    if (!file.seek(start))
        return false;
    const QByteArray bytes = file.read(search + chain * 2048);
    const bool reaches_end = file.atEnd();
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qint64 size = bytes.size();
    for (qint64 i = 0; i + 4 <= std::min(size, search); ++i) {
        const std::optional<MpegFrame> first = mpeg_frame_at(p + i);
        if (!first)
            continue;
        qint64 at = i;
        qint64 frames = 0;
        while (frames < chain && at + 4 <= size) {
            const std::optional<MpegFrame> frame = mpeg_frame_at(p + at);
            if (!frame || frame->key != first->key)
                break;
            at += frame->length;
            ++frames;
        }
        if (frames == chain || (frames >= 1 && reaches_end && at == size))
            return true;
    }
    return false;
}

// The file opened by TagLib for what it is, or the reason it is refused.
std::unique_ptr<TagLib::FileRef> open_song(SongTagAction action, const QString &song_path, const QString &target)
{
    const QByteArray name = file_name(target);
    auto ref = std::make_unique<TagLib::FileRef>(name.constData(), false);
    if (ref->isNull() || !ref->file()->isValid()
        || (dynamic_cast<TagLib::MPEG::File *>(ref->file()) && !has_mpeg_audio_frames(target))) {
        const QString suffix = QFileInfo(target).suffix();
        throw SongTagError(action,
                           is_audio_suffix(suffix) ? SongTagErrorKind::unreadable_song
                                                   : SongTagErrorKind::unsupported_format,
                           song_path, suffix.isEmpty() ? QString() : u'.' + suffix);
    }
    return ref;
}

// Writes the lyrics into the tags of the file at path, which holds audio of
// the given format; false when TagLib could not save them.
bool write_tags(const QString &path, Format format, const QString &text, const QList<SyltEntry> &entries,
                const QByteArray &language)
{
    const QByteArray name = file_name(path);
    switch (format) {
    case Format::mpeg: {
        TagLib::MPEG::File file(name.constData(), false);
        if (!file.isValid())
            return false;
        TagLib::ID3v2::Tag *tag = file.ID3v2Tag(true);
        tag->removeFrames("USLT");
        tag->removeFrames("SYLT");
        auto *uslt = new TagLib::ID3v2::UnsynchronizedLyricsFrame(TagLib::String::UTF8);
        uslt->setLanguage(TagLib::ByteVector(language.constData(), 3));
        uslt->setText(tag_string(text));
        tag->addFrame(uslt);
        auto *sylt = new TagLib::ID3v2::SynchronizedLyricsFrame(TagLib::String::UTF8);
        sylt->setLanguage(TagLib::ByteVector(language.constData(), 3));
        sylt->setTimestampFormat(TagLib::ID3v2::SynchronizedLyricsFrame::AbsoluteMilliseconds);
        sylt->setType(TagLib::ID3v2::SynchronizedLyricsFrame::Lyrics);
        TagLib::ID3v2::SynchronizedLyricsFrame::SynchedTextList synched;
        for (const SyltEntry &entry : entries)
            synched.append({entry.ms, tag_string(entry.text)});
        sylt->setSynchedText(synched);
        tag->addFrame(sylt);
        return file.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripNone, TagLib::ID3v2::v4,
                         TagLib::File::DoNotDuplicate);
    }
    case Format::flac: {
        TagLib::FLAC::File file(name.constData(), false);
        if (!file.isValid())
            return false;
        file.xiphComment(true)->addField(tag_string(LYRICS_FIELD), tag_string(text), true);
        return file.save();
    }
    case Format::vorbis: {
        TagLib::Ogg::Vorbis::File file(name.constData(), false);
        if (!file.isValid())
            return false;
        file.tag()->addField(tag_string(LYRICS_FIELD), tag_string(text), true);
        return file.save();
    }
    case Format::opus: {
        TagLib::Ogg::Opus::File file(name.constData(), false);
        if (!file.isValid())
            return false;
        file.tag()->addField(tag_string(LYRICS_FIELD), tag_string(text), true);
        return file.save();
    }
    case Format::mp4: {
        TagLib::MP4::File file(name.constData(), false);
        if (!file.isValid())
            return false;
        file.tag()->setItem(MP4_LYRICS, TagLib::MP4::Item(TagLib::StringList(tag_string(text))));
        return file.save();
    }
    }
    return false;
}

// What the copy's tags hold, read by a fresh TagLib object, against what was
// written; an empty text when they agree.
QString verify_tags(const QString &path, Format format, const QString &text, const QList<SyltEntry> &entries)
{
    const QByteArray name = file_name(path);
    TagLib::FileRef ref(name.constData(), false);
    if (ref.isNull() || !ref.file()->isValid() || writable_format(ref.file()) != format)
        return u"the copy no longer reads as the same format"_s;
    const TagLyrics found = read_tag_lyrics(ref.file());
    if (found.text_count != 1 || found.text != text)
        return u"lyrics text (%1 found)"_s.arg(found.text_count);
    if (format == Format::mpeg && (found.sylt_count != 1 || found.sylt != entries))
        return u"SYLT (%1 found)"_s.arg(found.sylt_count);
    return QString();
}

#ifdef Q_OS_UNIX
bool same_file_state(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size
        && a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}
#endif

bool sync_file(const QString &path)
{
#ifdef Q_OS_UNIX
    const int fd = ::open(file_name(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
#else
    Q_UNUSED(path);
    return true;
#endif
}

} // namespace

QByteArray lyrics_language(const QStringList &lines)
{
    bool plain_latin = false;
    bool other_letters = false;
    for (const QString &line : lines) {
        for (const QChar c : line_text_without_tags(line, true, true)) {
            const QChar::Script script = c.script();
            // Kana is Japanese alone; Han without kana may as well be Chinese.
            if (script == QChar::Script_Hiragana || script == QChar::Script_Katakana)
                return "jpn";
            if (!c.isLetter())
                continue;
            if (script == QChar::Script_Latin && c.unicode() < 0x80)
                plain_latin = true;
            else
                other_letters = true;
        }
    }
    return plain_latin && !other_letters ? "eng" : "und";
}

QStringList song_tag_suffixes()
{
    return {u".mp3"_s, u".flac"_s, u".ogg"_s, u".oga"_s, u".opus"_s, u".m4a"_s, u".mp4"_s};
}

void write_lyrics_to_song(const QString &song_path, const LyricsMetadata &metadata, const QStringList &lines,
                          const QString &newline_setting)
{
    constexpr SongTagAction action = SongTagAction::write;
    const auto fail = [&song_path](SongTagErrorKind kind, const QString &details = {}) {
        return SongTagError(action, kind, song_path, details);
    };
    const QString target = checked_song(action, song_path);
    std::optional<Format> format;
    {
        const std::unique_ptr<TagLib::FileRef> ref = open_song(action, song_path, target);
        format = writable_format(ref->file());
    }
    const QFileInfo info(target);
    if (!format)
        throw fail(SongTagErrorKind::unsupported_format, info.suffix().isEmpty() ? QString() : u'.' + info.suffix());
    if (!info.isWritable())
        throw fail(SongTagErrorKind::read_only_song);
    const QString folder = info.absolutePath();
    if (!QFileInfo(folder).isWritable())
        throw fail(SongTagErrorKind::read_only_folder);

    const QByteArray lrc = build_lrc_bytes(metadata, lines, newline_setting);
    if (lrc.size() > MAX_TAG_LYRICS_BYTES)
        throw fail(SongTagErrorKind::too_large,
                   u"%1 MB / %2 MB"_s.arg(double(lrc.size()) / (1024 * 1024), 0, 'f', 1)
                       .arg(MAX_TAG_LYRICS_BYTES / (1024 * 1024)));
    const QString text = QString::fromUtf8(lrc);
    const QList<SyltEntry> entries = *format == Format::mpeg ? sylt_entries(lines) : QList<SyltEntry>();

#ifdef Q_OS_UNIX
    struct stat before {};
    if (::stat(file_name(target).constData(), &before) != 0)
        throw fail(SongTagErrorKind::missing);
#endif

    // The copy keeps the suffix, which TagLib and other readers go by.
    const QString suffix = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
    QTemporaryFile copy(QDir(folder).filePath(u'.' + info.fileName() + u".tavrinel-XXXXXX"_s + suffix));
    copy.setAutoRemove(true);
    if (!copy.open())
        throw fail(SongTagErrorKind::copy_failed, copy.errorString());
    {
        QFile song(target);
        if (!song.open(QIODevice::ReadOnly))
            throw fail(SongTagErrorKind::copy_failed, song.errorString());
        QByteArray chunk;
        while (!song.atEnd()) {
            chunk = song.read(1 << 20);
            if (chunk.isEmpty() && song.error() != QFileDevice::NoError)
                throw fail(SongTagErrorKind::copy_failed, song.errorString());
            if (copy.write(chunk) != chunk.size())
                throw fail(SongTagErrorKind::copy_failed, copy.errorString());
        }
        if (!copy.flush())
            throw fail(SongTagErrorKind::copy_failed, copy.errorString());
#ifdef Q_OS_UNIX
        // The song's permission bits, and its owner where that is allowed
        // (as root; a user keeps owning a copy of a song they may write).
        if (::fchmod(copy.handle(), before.st_mode & 07777) != 0)
            throw fail(SongTagErrorKind::copy_failed, QString::fromLocal8Bit(std::strerror(errno)));
        [[maybe_unused]] const int owned = ::fchown(copy.handle(), before.st_uid, before.st_gid);
#else
        copy.setPermissions(info.permissions());
#endif
        copy.close();
    }

    if (!write_tags(copy.fileName(), *format, text, entries, lyrics_language(lines)))
        throw fail(SongTagErrorKind::write_failed);
    if (const QString difference = verify_tags(copy.fileName(), *format, text, entries); !difference.isEmpty())
        throw fail(SongTagErrorKind::verify_failed, difference);
    if (!sync_file(copy.fileName()))
        throw fail(SongTagErrorKind::copy_failed, QString::fromLocal8Bit(std::strerror(errno)));

#ifdef Q_OS_UNIX
    // Another program may have removed or rewritten the song meanwhile: its
    // work is not to be replaced by a copy of what it was.
    struct stat now {};
    if (::stat(file_name(target).constData(), &now) != 0)
        throw fail(SongTagErrorKind::missing);
    if (!same_file_state(before, now))
        throw fail(SongTagErrorKind::replace_failed,
                   QCoreApplication::translate("SongTags", "書き込み中に別のプログラムが変更しました"));
#endif

    std::error_code error;
    std::filesystem::rename(fs_path(copy.fileName()), fs_path(target), error);
    if (error)
        throw fail(SongTagErrorKind::replace_failed, QString::fromStdString(error.message()));
    copy.setAutoRemove(false);
#ifdef Q_OS_UNIX
    // The new name is only durable once the folder is.
    const int dir_fd = ::open(file_name(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir_fd >= 0) {
        ::fsync(dir_fd);
        ::close(dir_fd);
    }
#endif
}

std::optional<SongLyrics> read_lyrics_from_song(const QString &song_path)
{
    constexpr SongTagAction action = SongTagAction::read;
    const QString target = checked_song(action, song_path);
    const std::unique_ptr<TagLib::FileRef> ref = open_song(action, song_path, target);
    const TagLyrics found = read_tag_lyrics(ref->file());

    std::optional<ParsedLyrics> text;
    if (found.text)
        text = parse_lyrics_text(*found.text);
    if (found.sylt) {
        // Our own writing puts the same lines in both; the text keeps more.
        if (text && sylt_entries(text->lines) == *found.sylt)
            return SongLyrics{*text, found.source};
        ParsedLyrics lyrics;
        for (const SyltEntry &entry : *found.sylt) {
            // Some taggers start each text with a line break: one line per entry.
            const QString words = trim_trailing_white_space(trim_leading_white_space(split_lines(entry.text).join(u' ')));
            // Words that read as a line tag would join the entry's own.
            const QString gap = time_tag_at(words, 0, u'[', u']') ? u" "_s : QString();
            lyrics.lines.append(ms_to_tag(entry.ms) + gap + words);
        }
        return SongLyrics{lyrics, SongLyricsSource::sylt};
    }
    if (text)
        return SongLyrics{*text, found.source};
    return std::nullopt;
}

} // namespace tavrinel

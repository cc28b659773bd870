/*
 * Stores lyrics in an audio file's own tags through TagLib and reads them back. Writing leaves the
 * song alone until the end: write_lyrics_to_song checks it, fills a locked hidden copy beside it,
 * tags that copy, reads it again to compare, and renames it over the song only if the song is
 * still as it was. Reading shares the checks and the opening, then read_tag_lyrics gathers what
 * the container holds. Failures leave as SongTagError with the path the caller gave, and
 * song_tag_error_message turns them into words.
 */
#include "lyrics/song_tags.h"

#include "lyrics/lyric_cues.h"
#include "lyrics/text_rules.h"
#include "lyrics/time_tags.h"
#include "lyrics/word_tags.h"
#include "waveform/mpeg_frames.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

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
#include <limits>
#include <memory>
#include <vector>

// The copy, its lock and the replacement are POSIX calls.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavrinel {

using namespace Qt::StringLiterals;

// The text given to runtime_error is fixed; the words for a person are made later by
// song_tag_error_message from the fields kept here.
SongTagError::SongTagError(SongTagAction action, SongTagErrorKind kind, const QString &path, const QString &details,
                           int system_error)
    : std::runtime_error("song tag error")
    , m_action(action)
    , m_kind(kind)
    , m_path(path)
    , m_details(details)
    , m_system_error(system_error)
{
}

// Returns the error itself, so that it can be completed within a throw expression, as
// write_lyrics_to_song does.
SongTagError &SongTagError::with_mismatch(SongTagMismatch mismatch, int found_count)
{
    m_mismatch = mismatch;
    m_found_count = found_count;
    return *this;
}

namespace {

// The cause of a failed system call in the person's words; the system's own
// text for the rarer ones.
QString system_error_words(int error)
{
    // EDQUOT is guarded because not every system defines it.
    switch (error) {
    case ENOSPC:
        return QCoreApplication::translate("SongTags", "ディスクの空き容量が足りません");
#ifdef EDQUOT
    case EDQUOT:
        return QCoreApplication::translate("SongTags", "ディスクの使用量の上限に達しました");
#endif
    case EACCES:
    case EPERM:
        return QCoreApplication::translate("SongTags", "書き込みが許可されていません");
    case EROFS:
        return QCoreApplication::translate("SongTags", "読み取り専用のファイルシステムです");
    case ENAMETOOLONG:
        return QCoreApplication::translate("SongTags", "ファイル名が長すぎます");
    case ENOENT:
        return QCoreApplication::translate("SongTags", "ファイルかフォルダーが見つかりません");
    case EIO:
        return QCoreApplication::translate("SongTags", "ディスクの読み書きでエラーが起きました");
    case EXDEV:
        return QCoreApplication::translate("SongTags", "別のファイルシステムをまたいで置き換えられません");
    default:
        return QString::fromLocal8Bit(std::strerror(error));
    }
}

// The count tells two failures apart: 0 or 2 means the wrong number of entries, while 1 means the
// single entry is there but its content differs.
QString mismatch_words(const SongTagError &error)
{
    switch (error.mismatch()) {
    case SongTagMismatch::format_lost:
        return QCoreApplication::translate("SongTags", "書き込んだファイルが同じ形式の音声として読み取れません");
    case SongTagMismatch::lyrics_text:
        return QCoreApplication::translate("SongTags", "歌詞のテキスト: %1 個").arg(error.found_count());
    case SongTagMismatch::synced_lyrics:
        return QCoreApplication::translate("SongTags", "時刻付きの歌詞 (SYLT): %1 個").arg(error.found_count());
    case SongTagMismatch::none:
        break;
    }
    return QString();
}

} // namespace

QString song_tag_error_message(const SongTagError &error)
{
    QString reason;
    // There is no default case, so a compiler that warns about unhandled enumerators points here
    // when a kind is added. A kind without a case would give a message with an empty reason.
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
        reason = QCoreApplication::translate("SongTags", "作業用のコピーを作れませんでした: %1")
                     .arg(system_error_words(error.system_error()));
        break;
    // An error number of 0 means the cause is not known (see telling_error), and then none is
    // claimed.
    case SongTagErrorKind::write_failed:
        reason = error.system_error() != 0
            ? QCoreApplication::translate("SongTags", "タグを保存できませんでした: %1")
                  .arg(system_error_words(error.system_error()))
            : QCoreApplication::translate("SongTags", "タグを保存できませんでした");
        break;
    case SongTagErrorKind::verify_failed:
        reason = QCoreApplication::translate("SongTags",
                     "書き込んだタグを読み直すと内容が一致しませんでした (%1)。曲は元のままです")
                     .arg(mismatch_words(error));
        break;
    case SongTagErrorKind::changed_meanwhile:
        reason = QCoreApplication::translate("SongTags",
                     "書き込み中に別のプログラムが曲を変更したため、置き換えませんでした");
        break;
    case SongTagErrorKind::replace_failed:
        reason = QCoreApplication::translate("SongTags", "元のファイルを置き換えられませんでした: %1")
                     .arg(system_error_words(error.system_error()));
        break;
    }
    const QString what = error.action() == SongTagAction::write
        ? QCoreApplication::translate("SongTags", "歌詞をタグに書き込めませんでした")
        : QCoreApplication::translate("SongTags", "タグの歌詞を読み込めませんでした");
    // All three values go in through one arg() call, which replaces the markers in a single pass.
    // With chained calls, a "%2" inside a file name would be taken for a marker.
    return u"%1: %2 (%3)"_s.arg(what, QDir::toNativeSeparators(error.path()), reason);
}

namespace {

// The containers lyrics can be written to. WAV and AIFF are missing here although read_tag_lyrics
// reads them.
enum class Format { mpeg, flac, vorbis, opus, mp4 };

// Compared as whole lists, once to verify a write and once to see whether text and timed lyrics
// agree, so time and text both have to match exactly.
struct SyltEntry {
    unsigned int ms = 0;
    QString text;
    bool operator==(const SyltEntry &) const = default;
};

// This and from_tag_string both go through UTF-8, so that text survives the round trip unchanged;
// verify_tags depends on it.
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

const QString LYRICS_FIELD = u"LYRICS"_s;
const char *const MP4_LYRICS = "\251lyr";

// Each stamp of each line with the line's text, in time order (a line
// stamped twice is there twice; an interlude stamp has no text). SYLT holds
// times in 32 bits of milliseconds.
QList<SyltEntry> sylt_entries(const QStringList &lines)
{
    QList<SyltEntry> entries;
    for (const QString &line : lines) {
        // A line without a stamp has no place in SYLT and is left out; the text tag still carries
        // it.
        const QList<qint64> stamps = line_stamps(line);
        if (stamps.isEmpty())
            continue;
        const QString text = line_text_without_tags(line, true, true);
        // Clamped while still 64 bits wide, because a plain cast would wrap: -500 would become
        // 4294966796 instead of 0.
        for (const qint64 ms : stamps)
            entries.append({static_cast<unsigned int>(std::clamp<qint64>(ms, 0, std::numeric_limits<unsigned int>::max())),
                            text});
    }
    // The lines "[00:10.00][00:05.00]a" and "[00:07.00]b" give a at 5000, b at 7000 and a at
    // 10000. The sort is stable so that entries with the same time keep the order of the lines,
    // which the list comparisons need.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const SyltEntry &a, const SyltEntry &b) { return a.ms < b.ms; });
    return entries;
}

// What a file's tags hold of lyrics.
struct TagLyrics {
    std::optional<QString> text; // USLT, LYRICS or ©lyr
    int text_count = 0;          // how many such frames or fields there are
    std::optional<QList<SyltEntry>> sylt;
    // Counts only the frames timed in milliseconds, the ones that can be read.
    int sylt_count = 0;
    // The default stands for ID3v2, so read_id3v2 leaves it alone while the Xiph and MP4 readers
    // set their own.
    SongLyricsSource source = SongLyricsSource::uslt;
};

// The first frame of each sort supplies the content and the later ones are only counted, so that
// verify_tags can notice a surplus frame.
void read_id3v2(TagLib::ID3v2::Tag *tag, TagLyrics &found)
{
    if (!tag)
        return;
    const TagLib::ID3v2::FrameListMap &frames = tag->frameListMap();
    if (frames.contains("USLT")) {
        for (TagLib::ID3v2::Frame *frame : frames["USLT"]) {
            // A frame that TagLib did not parse as this class is skipped and not counted.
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
    // LYRICS goes first, and UNSYNCEDLYRICS is looked at only when that is missing or empty. The
    // count covers just the field taken, so after a write to LYRICS an old UNSYNCEDLYRICS beside
    // it does not upset the verification.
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

// Picks the reader by the class TagLib opened the file as. A missing tag is passed on as null,
// which the readers take as no lyrics, and a container not listed gives an empty result rather
// than an error.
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
    // Serves only to choose the wording of a refusal; whether a file is accepted is up to TagLib.
    static const QStringList known{u"mp3"_s, u"mp2"_s, u"flac"_s, u"ogg"_s, u"oga"_s, u"opus"_s, u"m4a"_s,
                                   u"m4b"_s, u"m4p"_s, u"mp4"_s, u"3g2"_s, u"aac"_s, u"wav"_s, u"aif"_s,
                                   u"aiff"_s, u"aifc"_s, u"wma"_s, u"asf"_s, u"ape"_s, u"mpc"_s, u"wv"_s,
                                   u"spx"_s, u"tta"_s, u"dsf"_s, u"mod"_s, u"s3m"_s, u"it"_s, u"xm"_s};
    return known.contains(suffix.toLower());
}

// The song's file, checked for what both reading and writing need.
QString checked_song(SongTagAction action, const QString &song_path)
{
    // exists() follows links, so a link that points nowhere is reported as missing.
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
    // The resolved path matters for writing: renaming the copy onto the link itself would replace
    // the link with a file and leave the song it points to as it was.
    return target;
}

// The file opened by TagLib for what it is, or the reason it is refused.
std::unique_ptr<TagLib::FileRef> open_song(SongTagAction action, const QString &song_path, const QString &target)
{
    const QByteArray name = file_name(target);
    // The false skips the audio properties such as length and bit rate, which nothing here uses.
    auto ref = std::make_unique<TagLib::FileRef>(name.constData(), false);
    // TagLib may choose the MPEG class from the file's name alone, so a file of another kind named
    // .mp3 could get past the first two tests; the search for real audio frames refuses it.
    if (ref->isNull() || !ref->file()->isValid()
        || (dynamic_cast<TagLib::MPEG::File *>(ref->file()) && !has_mpeg_audio_frames(target))) {
        // A damaged "a.flac" is reported as unreadable, while "notes.txt" is reported as an
        // unsupported format with ".txt" as its detail.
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
    // Each case opens the file in an object of its own that is destroyed on return, so verify_tags
    // afterwards reads what reached the disk.
    const QByteArray name = file_name(path);
    switch (format) {
    case Format::mpeg: {
        TagLib::MPEG::File file(name.constData(), false);
        if (!file.isValid())
            return false;
        TagLib::ID3v2::Tag *tag = file.ID3v2Tag(true);
        // Old frames go first, whatever their language; addFrame adds rather than replaces, and a
        // leftover would make the count in verify_tags 2.
        tag->removeFrames("USLT");
        tag->removeFrames("SYLT");
        // The tag owns a frame once it is added, so neither this one nor the SYLT frame is deleted
        // here.
        auto *uslt = new TagLib::ID3v2::UnsynchronizedLyricsFrame(TagLib::String::UTF8);
        // ID3v2 language codes are three bytes and exactly three are read from the buffer, so
        // language must not be shorter. lyrics_language gives "jpn", "eng" or "und".
        uslt->setLanguage(TagLib::ByteVector(language.constData(), 3));
        uslt->setText(tag_string(text));
        tag->addFrame(uslt);
        // Added even when there are no entries, since verify_tags expects exactly one SYLT frame
        // in an MPEG file.
        auto *sylt = new TagLib::ID3v2::SynchronizedLyricsFrame(TagLib::String::UTF8);
        sylt->setLanguage(TagLib::ByteVector(language.constData(), 3));
        sylt->setTimestampFormat(TagLib::ID3v2::SynchronizedLyricsFrame::AbsoluteMilliseconds);
        sylt->setType(TagLib::ID3v2::SynchronizedLyricsFrame::Lyrics);
        TagLib::ID3v2::SynchronizedLyricsFrame::SynchedTextList synched;
        for (const SyltEntry &entry : entries)
            synched.append({entry.ms, tag_string(entry.text)});
        sylt->setSynchedText(synched);
        tag->addFrame(sylt);
        // Version 2.4 is needed because earlier ID3v2 versions have no UTF-8 text encoding.
        // StripNone leaves other kinds of tags in the file, and DoNotDuplicate keeps TagLib from
        // copying fields between ID3v1 and ID3v2.
        return file.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripNone, TagLib::ID3v2::v4,
                         TagLib::File::DoNotDuplicate);
    }
    case Format::flac: {
        TagLib::FLAC::File file(name.constData(), false);
        if (!file.isValid())
            return false;
        // The first true creates the comment block if the file has none; the last one replaces
        // existing LYRICS values, so that exactly one remains.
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
    // Each case above returns, so only a value outside the enumeration gets here.
    return false;
}

// The default state means that everything matched; found_count goes into the message only when
// something did not.
struct ReadBack {
    SongTagMismatch mismatch = SongTagMismatch::none;
    int found_count = 0;
};

// What the copy's tags hold, read by a fresh TagLib object, against what was
// written.
ReadBack verify_tags(const QString &path, Format format, const QString &text, const QList<SyltEntry> &entries)
{
    const QByteArray name = file_name(path);
    TagLib::FileRef ref(name.constData(), false);
    // Also makes sure that the tagged copy is still recognised as the format it had before.
    if (ref.isNull() || !ref.file()->isValid() || writable_format(ref.file()) != format)
        return {SongTagMismatch::format_lost};
    const TagLyrics found = read_tag_lyrics(ref.file());
    // Exactly one text has to be there, equal character for character to what was written.
    if (found.text_count != 1 || found.text != text)
        return {SongTagMismatch::lyrics_text, found.text_count};
    // Only ID3v2 gets timed lyrics from write_tags, so the other formats are not asked for them.
    if (format == Format::mpeg && (found.sylt_count != 1 || found.sylt != entries))
        return {SongTagMismatch::synced_lyrics, found.sylt_count};
    return {};
}

// Device and inode reveal a song replaced by another file, size and modification time one
// rewritten in place. The time is compared to the nanosecond.
bool same_file_state(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size
        && a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

// Leaves out size and time on purpose: it asks whether a name still leads to the open file, whose
// content may be changing.
bool same_inode(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The hidden copies this program writes tags into: ".tavrinel-tags-" and 16
// hexadecimal digits, then the song's suffix.
const QString COPY_PREFIX = u".tavrinel-tags-"_s;

// Strict, because remove_stale_copies deletes what passes. ".tavrinel-tags-0123456789abcdef.mp3"
// passes; ".tavrinel-tags-notes.mp3" is too short and does not. The length test also keeps the
// indexing below within the name.
bool is_copy_name(const QString &name)
{
    if (!name.startsWith(COPY_PREFIX) || name.size() < COPY_PREFIX.size() + 16)
        return false;
    for (qsizetype i = COPY_PREFIX.size(); i < COPY_PREFIX.size() + 16; ++i) {
        const char16_t c = name[i].unicode();
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f')))
            return false;
    }
    return name.size() == COPY_PREFIX.size() + 16 || name[COPY_PREFIX.size() + 16] == u'.';
}

// Removes the copies in the folder that no process holds: those of writes
// that were killed. A copy is taken under the same flock its writer holds,
// and only removed while its name still names the file locked.
void remove_stale_copies(const QString &folder)
{
    // The names begin with a dot, so without the Hidden flag the listing would leave them out.
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        if (!is_copy_name(name))
            continue;
        const QByteArray path = file_name(QDir(folder).filePath(name));
        // O_NONBLOCK keeps the open from hanging on a pipe that happens to have such a name, and
        // O_NOFOLLOW makes it fail on a link.
        const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat held {};
        struct stat named {};
        // A live writer holds the lock, so the attempt fails at once and its copy stays. The name
        // is looked up again after locking because the writer may have renamed its copy onto the
        // song between the open and the lock; the name then no longer leads to this file and
        // nothing is removed.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 && S_ISREG(held.st_mode)
            && ::lstat(path.constData(), &named) == 0 && same_inode(held, named))
            ::unlink(path.constData());
        ::close(fd);
    }
}

// The copy the tags are written into, beside the song, held under an
// exclusive flock from its making until it has taken the song's place or
// been removed.
class WorkCopy
{
public:
    WorkCopy() = default;
    // Two objects with the same path and descriptor would each remove the file and close the
    // descriptor, so copying is ruled out.
    WorkCopy(const WorkCopy &) = delete;
    WorkCopy &operator=(const WorkCopy &) = delete;
    ~WorkCopy()
    {
        // Removed before the lock goes, so that nobody takes it for stale meanwhile.
        if (!m_path.isEmpty())
            ::unlink(file_name(m_path).constData());
        if (m_fd >= 0)
            ::close(m_fd);
    }

    // An errno value when it cannot be made, else 0.
    int make(const QString &folder, const QString &suffix)
    {
        // Tries a new random name when one is taken, or when the new file was removed before it
        // could be locked.
        for (int attempt = 0; attempt < 16; ++attempt) {
            // Padded with zeros to 16 lower-case digits, the form is_copy_name looks for: the
            // number 255 gives 00000000000000ff.
            const QString path = QDir(folder).filePath(
                COPY_PREFIX + u"%1"_s.arg(qulonglong(QRandomGenerator::global()->generate64()), 16, 16, QChar(u'0')) + suffix);
            const QByteArray name = file_name(path);
            // O_EXCL makes sure the file is new and not somebody else's. Mode 0600 keeps it
            // private until the song's own permissions are set, and O_CLOEXEC keeps a program
            // started meanwhile from inheriting the descriptor and with it the lock.
            const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (fd < 0) {
                if (errno == EEXIST)
                    continue;
                return errno;
            }
            if (::flock(fd, LOCK_EX) != 0) {
                // Saved first, because the two calls that follow may overwrite errno.
                const int error = errno;
                ::unlink(name.constData());
                ::close(fd);
                return error;
            }
            // Between the making and the lock, another writer may have taken
            // the new file for a stale one and removed it.
            struct stat held {};
            struct stat named {};
            if (::fstat(fd, &held) == 0 && ::lstat(name.constData(), &named) == 0 && same_inode(held, named)) {
                // Only from here on does the destructor clean up; the failures above close the
                // descriptor themselves.
                m_fd = fd;
                m_path = path;
                return 0;
            }
            ::close(fd);
        }
        // Reported after 16 attempts without a copy, whichever of the two reasons was behind them.
        return EEXIST;
    }

    [[nodiscard]] int fd() const { return m_fd; }
    [[nodiscard]] QString path() const { return m_path; }
    // The copy is the song now: nothing to remove.
    void took_the_songs_place() { m_path.clear(); }

private:
    QString m_path;
    int m_fd = -1;
};

// Copies the song's bytes into the copy's descriptor; an errno value on failure.
int copy_bytes(const QString &song, int to)
{
    const int from = ::open(file_name(song).constData(), O_RDONLY | O_CLOEXEC);
    if (from < 0)
        return errno;
    // One mebibyte, kept on the heap rather than the stack.
    std::vector<char> buffer(1 << 20);
    int error = 0;
    for (;;) {
        const ssize_t got = ::read(from, buffer.data(), buffer.size());
        if (got < 0) {
            if (errno == EINTR)
                continue;
            error = errno;
            break;
        }
        if (got == 0)
            break;
        // write() may take fewer bytes than offered, so the rest is offered again: if 4096 of
        // 1048576 bytes went out, the next call starts at byte 4096. An interrupted call is
        // repeated from the same place.
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::write(to, buffer.data() + done, std::size_t(got - done));
            if (put < 0) {
                if (errno == EINTR)
                    continue;
                error = errno;
                break;
            }
            done += put;
        }
        // The break in the inner loop leaves only that loop; this one stops the copying.
        if (error != 0)
            break;
    }
    ::close(from);
    return error;
}

// The errno values a failed TagLib save may leave that say why; others are
// leftovers of calls that did not matter.
int telling_error(int error)
{
    // A 0 makes the message leave the cause out. EFBIG has no words of its own in
    // system_error_words and is shown in the system's text.
    switch (error) {
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
    case EIO:
    case EROFS:
    case EFBIG:
        return error;
    default:
        return 0;
    }
}

} // namespace

// Guesses the ID3v2 language code from the letters alone. "Hello" gives eng; "Café", Han without
// kana, and lyrics without any letters give und; the first kana anywhere settles on jpn.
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
            // Digits, spaces and punctuation say nothing about the language.
            if (!c.isLetter())
                continue;
            // Only unaccented Latin letters count towards English; an accented one points to some
            // other language.
            if (script == QChar::Script_Latin && c.unicode() < 0x80)
                plain_latin = true;
            else
                other_letters = true;
        }
    }
    return plain_latin && !other_letters ? "eng" : "und";
}

// A list for callers only: write_lyrics_to_song does not consult it but goes by what TagLib finds
// in the file.
QStringList song_tag_suffixes()
{
    return {u".mp3"_s, u".flac"_s, u".ogg"_s, u".oga"_s, u".opus"_s, u".m4a"_s, u".mp4"_s};
}

void write_lyrics_to_song(const QString &song_path, const LyricsMetadata &metadata, const QStringList &lines,
                          const QString &newline_setting)
{
    constexpr SongTagAction action = SongTagAction::write;
    // Builds the error without throwing it, so that each throw stays visible where it happens and
    // a mismatch can be added first.
    const auto fail = [&song_path](SongTagErrorKind kind, const QString &details = {}, int system_error = 0) {
        return SongTagError(action, kind, song_path, details, system_error);
    };
    const QString target = checked_song(action, song_path);
    std::optional<Format> format;
    {
        // The inner block closes TagLib's handle on the song before any copying starts.
        const std::unique_ptr<TagLib::FileRef> ref = open_song(action, song_path, target);
        format = writable_format(ref->file());
    }
    const QFileInfo info(target);
    // Reached by files that TagLib opens but write_tags has no case for, such as WAV.
    if (!format)
        throw fail(SongTagErrorKind::unsupported_format, info.suffix().isEmpty() ? QString() : u'.' + info.suffix());
    // The final rename needs permission on the folder only, so without this check a
    // write-protected song would be replaced all the same.
    if (!info.isWritable())
        throw fail(SongTagErrorKind::read_only_song);
    const QString folder = info.absolutePath();
    // Both the making of the copy and the rename change the folder.
    if (!QFileInfo(folder).isWritable())
        throw fail(SongTagErrorKind::read_only_folder);

    const QByteArray lrc = build_lrc_bytes(metadata, lines, newline_setting);
    // Measured in the encoded bytes, and before a copy is made, so that lyrics that are too large
    // cost no disk work.
    if (lrc.size() > MAX_TAG_LYRICS_BYTES)
        throw fail(SongTagErrorKind::too_large,
                   u"%1 MB / %2 MB"_s.arg(double(lrc.size()) / (1024 * 1024), 0, 'f', 1)
                       .arg(MAX_TAG_LYRICS_BYTES / (1024 * 1024)));
    const QString text = QString::fromUtf8(lrc);
    // Only MPEG files get SYLT, so the other formats carry an empty list through writing and
    // verification.
    const QList<SyltEntry> entries = *format == Format::mpeg ? sylt_entries(lines) : QList<SyltEntry>();

    // Taken before the copying begins, so that a change made while the bytes are being read is
    // noticed as well.
    struct stat before {};
    if (::stat(file_name(target).constData(), &before) != 0)
        throw fail(SongTagErrorKind::missing);

    // Copies that killed writes left here take the room of a song each.
    remove_stale_copies(folder);

    // The copy keeps the suffix, which TagLib and other readers go by.
    const QString suffix = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
    // From here on any throw removes the copy through its destructor.
    WorkCopy copy;
    if (const int error = copy.make(folder, suffix); error != 0)
        throw fail(SongTagErrorKind::copy_failed, {}, error);
    if (const int error = copy_bytes(target, copy.fd()); error != 0)
        throw fail(SongTagErrorKind::copy_failed, {}, error);
    // The song's permission bits, and its owner where that is allowed (as
    // root; a user keeps owning a copy of a song they may write).
    if (::fchmod(copy.fd(), before.st_mode & 07777) != 0)
        throw fail(SongTagErrorKind::copy_failed, {}, errno);
    [[maybe_unused]] const int owned = ::fchown(copy.fd(), before.st_uid, before.st_gid);

    // TagLib reports failure without a cause, so errno is the only hint; it is cleared so that an
    // earlier call's error is not taken for this one's.
    errno = 0;
    if (!write_tags(copy.path(), *format, text, entries, lyrics_language(lines)))
        throw fail(SongTagErrorKind::write_failed, {}, telling_error(errno));
    // TagLib opens the copy by its path while this process holds the lock. That works because
    // flock is advisory and stops only those who ask for the lock.
    if (const ReadBack found = verify_tags(copy.path(), *format, text, entries);
        found.mismatch != SongTagMismatch::none)
        throw fail(SongTagErrorKind::verify_failed).with_mismatch(found.mismatch, found.found_count);
    // Flushes the whole file, including what TagLib wrote through its own handle. It comes before
    // the rename, so that a power cut cannot leave the song's name on a file whose data never
    // reached the disk.
    if (::fsync(copy.fd()) != 0)
        throw fail(SongTagErrorKind::write_failed, {}, errno);

    // Another program may have removed or rewritten the song meanwhile: its
    // work is not to be replaced by a copy of what it was.
    struct stat now {};
    if (::stat(file_name(target).constData(), &now) != 0)
        throw fail(SongTagErrorKind::missing);
    // Compared with the state from before the copying; any difference means the copy may be out of
    // date, and it is dropped.
    if (!same_file_state(before, now))
        throw fail(SongTagErrorKind::changed_meanwhile);

    // The copy lies in the song's own folder, so this is a replacement in one step: other programs
    // see the old song or the new one, whole.
    if (::rename(file_name(copy.path()).constData(), file_name(target).constData()) != 0)
        throw fail(SongTagErrorKind::replace_failed, {}, errno);
    copy.took_the_songs_place();
    // The new name is only durable once the folder is.
    const int dir_fd = ::open(file_name(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A failure here is not reported, since the song has been replaced by then.
    if (dir_fd >= 0) {
        ::fsync(dir_fd);
        ::close(dir_fd);
    }
}

// Gives nothing when the song can be read but has no lyrics; a song that cannot be read throws
// instead.
std::optional<SongLyrics> read_lyrics_from_song(const QString &song_path)
{
    constexpr SongTagAction action = SongTagAction::read;
    const QString target = checked_song(action, song_path);
    const std::unique_ptr<TagLib::FileRef> ref = open_song(action, song_path, target);
    const TagLyrics found = read_tag_lyrics(ref->file());

    std::optional<ParsedLyrics> text;
    // Parsed even when timed lyrics exist, because the comparison below needs its lines.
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
            // An entry at 0 whose words are "[00:05.00]la" becomes its own tag, a space and those
            // words, so that the line is stamped once and not twice.
            lyrics.lines.append(ms_to_tag(entry.ms) + gap + words);
        }
        // Reached when there is no text or it differs from the timed entries, which then win. Only
        // the lines are filled in; nothing is taken over from the text.
        return SongLyrics{lyrics, SongLyricsSource::sylt};
    }
    if (text)
        return SongLyrics{*text, found.source};
    return std::nullopt;
}

} // namespace tavrinel

// Lyrics written into songs made by FFmpeg, read back by FFmpeg's ffprobe
// (the LRC text) and by a reader of ID3v2 frames of this test's own (the
// SYLT times); the audio stream's bytes are compared before and after by
// FFmpeg's MD5 of the stream copied out. Refused songs must stay byte for
// byte, with nothing left beside them.

#include "lyrics/song_tags.h"
#include "lyrics/time_tags.h"
#include "tests/support/test_support.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <functional>
#include <utility>

#include <dlfcn.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace tavrinel;

// Another program at work while the lyrics are written: the write makes its
// copy durable with fsync before it checks the song and replaces it, and
// this test's own fsync runs the other program's step first.
namespace {
// Empty except in the test that sets it; while it is empty, fsync behaves as the system's does.
std::function<void()> before_next_fsync;
}

// Defined in the executable with C linkage under the system's name, so the dynamic linker resolves
// calls of fsync in this process to this one first. The return value and errno of the real call
// reach the caller unchanged.
extern "C" int fsync(int fd)
{
    // The step is taken out of the variable before it runs. It therefore runs once, and an fsync
    // made by the step itself would go straight to the system instead of starting it again.
    if (before_next_fsync)
        std::exchange(before_next_fsync, nullptr)();
    // RTLD_NEXT finds the definition that comes after this one; calling fsync by its name here
    // would recurse without end. The pointer is static, so the lookup happens once.
    static const auto system_fsync = reinterpret_cast<int (*)(int)>(::dlsym(RTLD_NEXT, "fsync"));
    return system_fsync(fd);
}

// Both enums are columns in the data tables below, so QTest has to be able to hold them in a
// QVariant.
Q_DECLARE_METATYPE(tavrinel::SongTagErrorKind)
Q_DECLARE_METATYPE(tavrinel::SongLyricsSource)

namespace {

const LyricsMetadata METADATA{u"夜明けの歌"_s, u"歌手"_s, u"アルバム"_s, u"作成者"_s, u"120"_s};
// Each line tries something of its own: word stamps, a stamp with no text, two stamps with the
// later one first, and no stamp. In the SYLT list below, the fourth line appears twice, at 200 and
// 2500, the fifth not at all, and the second as one entry at 1000 with its word stamps dropped.
const QStringList LINES{
    u"[00:00.50]はじめの行"_s,
    u"[00:01.00]<00:01.00>夜明けの <00:01.50>歌が<00:01.90>"_s,
    u"[00:02.00]"_s,
    u"[00:02.50][00:00.20]くりかえし"_s,
    u"stamp のない行"_s,
    u"[00:02.75]最後"_s,
};
// The SYLT entries LINES give: every stamp in time order with its text.
const QStringList SYLT_OF_LINES{u"200 くりかえし"_s, u"500 はじめの行"_s, u"1000 夜明けの 歌が"_s, u"2000 "_s,
                                u"2500 くりかえし"_s, u"2750 最後"_s};

// FFmpeg's MD5 of the audio stream copied out as it is.
QByteArray audio_md5(const QString &path)
{
    // The map takes the audio streams alone and copy passes their packets on undecoded, so tags do
    // not enter the sum. The md5 output is text of the form "MD5=…" with a line break, which
    // trimmed() removes.
    return test::run_tool(QStringLiteral(TAVRINEL_FFMPEG),
               {u"-v"_s, u"error"_s, u"-i"_s, path, u"-map"_s, u"0:a"_s, u"-c"_s, u"copy"_s, u"-f"_s, u"md5"_s, u"-"_s})
        .trimmed();
}

// Reads four bytes, which must lie within the array: 00 00 03 E8 gives 1000.
quint32 big_endian(const QByteArray &bytes, qsizetype at)
{
    quint32 v = 0;
    // The cast to unsigned char matters: a byte above 7F may be negative as a char and would then
    // set all the higher bits of the result.
    for (int i = 0; i < 4; ++i)
        v = (v << 8) | static_cast<unsigned char>(bytes.at(at + i));
    return v;
}

// ID3v2 writes sizes with seven bits to the byte, the top bit clear: 00 00 02 01 is 2 * 128 + 1 =
// 257, not 513.
quint32 syncsafe(const QByteArray &bytes, qsizetype at)
{
    quint32 v = 0;
    for (int i = 0; i < 4; ++i)
        v = (v << 7) | (static_cast<unsigned char>(bytes.at(at + i)) & 0x7F);
    return v;
}

// The frames of the ID3v2.4 tag a file starts with: "ID" -> their bodies.
QMultiMap<QByteArray, QByteArray> id3v24_frames(const QByteArray &file)
{
    QMultiMap<QByteArray, QByteArray> frames;
    // The fourth byte is the major version. Other versions give no frames, because ID3v2.3 stores
    // frame sizes as plain numbers and the walk below would lose its way.
    if (!file.startsWith("ID3") || file.at(3) != 4)
        return frames;
    // The size in the tag header leaves out the ten bytes of the header itself.
    const qsizetype end = 10 + syncsafe(file, 6);
    qsizetype at = 10;
    // Frames end where no frame header fits any more, or at a zero byte: an id is never zero
    // there, so what follows is padding.
    while (at + 10 <= end && file.at(at) != 0) {
        const QByteArray id = file.mid(at, 4);
        const qsizetype size = syncsafe(file, at + 4);
        frames.insert(id, file.mid(at + 10, size));
        // A frame header is ten bytes as well: four for the id, four for the size, two for flags.
        at += 10 + size;
    }
    return frames;
}

// A UTF-8 SYLT body: "ms text" per entry, or a word on what is wrong.
QStringList read_sylt(const QByteArray &body)
{
    // Before the entries come the encoding, three letters of language, the time format, the
    // content type and a descriptor ending in NUL, so seven bytes at least. Encoding 3 is UTF-8.
    if (body.size() < 7 || body.at(0) != 3)
        return {u"not UTF-8"_s};
    // Time format 2 means milliseconds and content type 1 means lyrics. With anything else the
    // numbers read below would mean something different, so the list says what was found instead.
    if (body.at(4) != 2 || body.at(5) != 1)
        return {u"time format %1, content type %2"_s.arg(int(body.at(4))).arg(int(body.at(5)))};
    // If the descriptor has no end, indexOf gives -1 and at becomes 0, which the loop's first
    // condition catches.
    qsizetype at = body.indexOf('\0', 6) + 1; // after the content descriptor
    QStringList entries;
    while (at > 0 && at < body.size()) {
        const qsizetype nul = body.indexOf('\0', at);
        // The text's NUL is followed by four bytes of time, so nul + 5 is where the entry ends. An
        // entry that runs past the body is reported in the list, where a comparison will show it.
        if (nul < 0 || nul + 5 > body.size())
            return entries << u"cut entry"_s;
        // The text "A", a NUL and 00 00 00 C8 become "200 A". An entry with empty text keeps the
        // space, as in "2000 ".
        entries.append(QString::number(big_endian(body, nul + 1)) + u' ' + QString::fromUtf8(body.mid(at, nul - at)));
        at = nul + 5;
    }
    return entries;
}

// Puts a frame at the front of the ID3v2.4 tag the file at path starts with,
// as another tagger would have written it.
bool insert_id3v24_frame(const QString &path, const QByteArray &id, const QByteArray &body)
{
    // The tag grows by the whole frame and the audio moves back by as much. The id must be four
    // bytes long. Returns false when the file does not start with a version 2.4 tag, or when it
    // cannot be written.
    QByteArray file = test::read_all(path);
    if (!file.startsWith("ID3") || file.at(3) != 4)
        return false;
    QByteArray frame = id;
    // The size goes out seven bits at a time, highest first: a body of 200 bytes is written as 00
    // 00 01 48, since 200 = 128 + 72.
    for (int shift = 21; shift >= 0; shift -= 7)
        frame += char((body.size() >> shift) & 0x7F);
    // Two zero bytes are the flags; the size above covers the body without them.
    frame += QByteArray(2, '\0') + body;
    // The old size plus the new frame with its header. Left at the old value, the tag would end
    // too early, and its last bytes would count as audio.
    const quint32 size = syncsafe(file, 6) + quint32(frame.size());
    // Offset 10 is just after the tag header. At the front the frame lands before any padding;
    // placed behind it, readers that stop at the first zero byte would miss it.
    file.insert(10, frame);
    for (int i = 0; i < 4; ++i)
        file[6 + i] = char((size >> (7 * (3 - i))) & 0x7F);
    return test::write_all(path, file);
}

// The bytes after the tags: after an MP3's ID3v2 tag, after a FLAC file's
// metadata blocks. (FFmpeg takes seconds over a song with megabytes of
// lyrics in its tags, so long documents are checked this way.)
QByteArray audio_after_tags(const QByteArray &file)
{
    // The tag's size excludes its own ten-byte header, so the audio starts at 10 plus that size.
    if (file.startsWith("ID3"))
        return file.mid(10 + syncsafe(file, 6));
    // After the four-byte marker come the metadata blocks. A block header has the last-block flag
    // in its top bit, seven bits of type and 24 bits of length, hence the mask FFFFFF.
    if (file.startsWith("fLaC")) {
        qsizetype at = 4;
        while (at + 4 <= file.size()) {
            // Read before at moves on to the next block, as the flag belongs to the block being
            // passed over.
            const bool last = (static_cast<unsigned char>(file.at(at)) & 0x80) != 0;
            at += 4 + (big_endian(file, at) & 0xFFFFFF);
            if (last)
                return file.mid(at);
        }
    }
    // A short text that equals itself would compare as unchanged audio; the caller's check for
    // more than 10000 bytes keeps that from passing.
    return "<no tags found>";
}

// The FLAC file with its Vorbis comment block replaced by one holding a
// single COMMENT field of the given size (other blocks kept, in order).
QByteArray with_flac_comment(const QByteArray &file, qsizetype comment_size)
{
    if (!file.startsWith("fLaC"))
        return {};
    // Lengths inside a Vorbis comment are little-endian, unlike those in the FLAC block headers,
    // so both orders occur in this function.
    const auto little_endian = [](quint32 v) {
        QByteArray bytes(4, '\0');
        for (int i = 0; i < 4; ++i)
            bytes[i] = char((v >> (8 * i)) & 0xFF);
        return bytes;
    };
    const QByteArray vendor = "test";
    const QByteArray field = "COMMENT=" + QByteArray(comment_size, 'c');
    // In order: the vendor's length and text, the number of fields, then the one field's length
    // and text. For 10,000,000 bytes of comment the block is 10,000,024 bytes long, which still
    // fits the 24-bit length.
    const QByteArray comment = little_endian(quint32(vendor.size())) + vendor + little_endian(1)
        + little_endian(quint32(field.size())) + field;
    QList<QByteArray> blocks; // each with its header, the last-block flag cleared
    qsizetype at = 4;
    bool last = false;
    while (!last && at + 4 <= file.size()) {
        last = (static_cast<unsigned char>(file.at(at)) & 0x80) != 0;
        const int type = static_cast<unsigned char>(file.at(at)) & 0x7F;
        const qsizetype length = big_endian(file, at) & 0xFFFFFF;
        // Type 4 is the Vorbis comment; it is left out here and the new one put in below.
        if (type != 4) {
            QByteArray block = file.mid(at, 4 + length);
            // Storing the bare type clears the last-block flag, because after the change another
            // block may be the last.
            block[0] = char(type);
            blocks.append(block);
        }
        at += 4 + length;
    }
    QByteArray header(4, '\0');
    header[0] = 4;
    // The length in the block header is 24 bits, highest byte first.
    for (int i = 0; i < 3; ++i)
        header[1 + i] = char((comment.size() >> (8 * (2 - i))) & 0xFF);
    // Position 1 is right after STREAMINFO, which FLAC requires to be the first block.
    blocks.insert(1, header + comment);
    // Exactly one block may carry the flag, the final one; with it missing a reader would take
    // audio for further blocks.
    blocks.last()[0] = char(blocks.last()[0] | 0x80);
    QByteArray result = "fLaC";
    for (const QByteArray &block : blocks)
        result += block;
    // After the loop, at stands behind the last old block, where the audio frames begin.
    return result + file.mid(at);
}

// Hidden files are listed on purpose, as the working copies have names that start with a dot.
// Sorting by name gives lists that can be compared directly.
QStringList folder_listing(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// As text, the two numbers are printed when a comparison fails.
QString error_kind_name(SongTagErrorKind kind)
{
    return QString::number(int(kind));
}

} // namespace

// A typical test makes a song in a folder of its own, notes its bytes, audio sum or folder
// listing, writes or reads, and compares afterwards. That a folder holds nothing but its song is
// what makes the listings meaningful.
class TestSongTags : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    // Counted up before each use and kept for the life of the test object, so songs of the same
    // name in different tests or rows do not meet.
    int made = 0;

    // A 3-second song made by ffmpeg in a folder of its own, with a title tag.
    QString make_song(const QString &name, const QStringList &codec = {})
    {
        const QString folder = QDir(dir.path()).filePath(u"song-%1"_s.arg(++made));
        QDir().mkpath(folder);
        const QString path = QDir(folder).filePath(name);
        // The extra arguments stand between the input and the output path, because FFmpeg applies
        // options to the file named after them. They are not limited to codecs: some tests pass a
        // duration or further metadata this way.
        test::run_ffmpeg(QStringList{u"-f"_s, u"lavfi"_s, u"-i"_s, u"sine=frequency=440:duration=3"_s, u"-metadata"_s,
                                     u"title=Original title"_s}
                         + codec + QStringList{path});
        return path;
    }

    // The message is a template whose %1 stands for the song's path. Failing checks in here return
    // from this helper and not from the calling test, which runs on with the failure recorded.
    void expect_refusal(const QString &path, SongTagErrorKind kind, const QString &message,
                        const QStringList &lines = LINES)
    {
        const QString folder = QFileInfo(path).absolutePath();
        // Bytes and listing are taken before the attempt, so a song rewritten with other content
        // or a copy left behind shows up in the last two comparisons.
        const QByteArray before = test::read_all(path);
        const QStringList listing = folder_listing(folder);
        try {
            write_lyrics_to_song(path, METADATA, lines, u"lf"_s);
            // Reached only when no error was thrown; the method then ends here, as QFAIL returns.
            QFAIL("the lyrics were written");
        } catch (const SongTagError &e) {
            QCOMPARE(error_kind_name(e.kind()), error_kind_name(kind));
            QCOMPARE(e.action(), SongTagAction::write);
            QCOMPARE(song_tag_error_message(e), message.arg(QDir::toNativeSeparators(path)));
        }
        QCOMPARE(test::read_all(path), before);
        QCOMPARE(folder_listing(folder), listing);
    }

private slots:
    // If this fails, QTest does not run the other tests, which would have no folder to work in.
    void initTestCase() { QVERIFY(dir.isValid()); }

    // The tag column is the key under which ffprobe shows the lyrics. For MP3 that key ends in the
    // language, jpn for these lines, while the other formats have no language in theirs.
    void writes_where_players_read_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("codec");
        QTest::addColumn<QString>("tag");
        QTest::addColumn<SongLyricsSource>("source");
        QTest::newRow("MP3") << u"song.mp3"_s << QStringList() << u"lyrics-jpn"_s << SongLyricsSource::uslt;
        QTest::newRow("FLAC") << u"song.flac"_s << QStringList() << u"lyrics"_s << SongLyricsSource::xiph_comment;
        QTest::newRow("Ogg Vorbis") << u"song.ogg"_s << QStringList{u"-c:a"_s, u"libvorbis"_s} << u"lyrics"_s
                                    << SongLyricsSource::xiph_comment;
        QTest::newRow("Opus") << u"song.opus"_s << QStringList() << u"lyrics"_s << SongLyricsSource::xiph_comment;
        // The suffix .ogg stands for both Vorbis and Opus, so it cannot settle the codec; this
        // song must be handled by what it contains.
        QTest::newRow("Opus named .ogg") << u"opus.ogg"_s << QStringList{u"-c:a"_s, u"libopus"_s} << u"lyrics"_s
                                         << SongLyricsSource::xiph_comment;
        QTest::newRow("M4A") << u"song.m4a"_s << QStringList() << u"lyrics"_s << SongLyricsSource::mp4_item;
    }

    void writes_where_players_read()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, codec);
        QFETCH(QString, tag);
        QFETCH(SongLyricsSource, source);
        const QString path = make_song(name, codec);
        // An unusual set of rights (owner may read and write, group may read, others nothing), so
        // a new file with default rights in its place would be noticed.
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
        const QByteArray md5 = audio_md5(path);
        // Without this check, two failed runs that both print nothing would count as equal audio.
        QVERIFY2(md5.startsWith("MD5="), md5.constData());
        const QStringList listing = folder_listing(QFileInfo(path).absolutePath());

        write_lyrics_to_song(path, METADATA, LINES, u"crlf"_s);

        // The same builder and line ending as the write, so the comparison also covers the
        // carriage returns being kept in the tag.
        const QString lrc = QString::fromUtf8(build_lrc_bytes(METADATA, LINES, u"crlf"_s));
        const QMap<QString, QString> tags = test::ffprobe_tags(path);
        QCOMPARE(tags.value(tag), lrc);
        QCOMPARE(tags.value(u"title"_s), u"Original title"_s);
        QCOMPARE(audio_md5(path), md5);
        // Qt reports the rights of the owner and those of the current user separately. This
        // process owns the file, so both sets appear although only the owner's were set.
        QCOMPARE(QFile::permissions(path),
                 QFileDevice::ReadOwner | QFileDevice::ReadUser | QFileDevice::WriteOwner | QFileDevice::WriteUser
                     | QFileDevice::ReadGroup);
        QCOMPARE(folder_listing(QFileInfo(path).absolutePath()), listing);

        // ffprobe has shown that others can read the lyrics; this shows that the program's own
        // reader takes them apart again into the same lines and metadata.
        const std::optional<SongLyrics> read = read_lyrics_from_song(path);
        QVERIFY(read);
        QCOMPARE(read->lyrics.lines, LINES);
        QVERIFY(read->lyrics.metadata == METADATA);
        QCOMPARE(read->source, source);
        // Only MP3 has these frames. SYLT is decoded by the helpers above, independently of the
        // library that wrote it.
        if (name.endsWith(u".mp3"_s)) {
            const QMultiMap<QByteArray, QByteArray> frames = id3v24_frames(test::read_all(path));
            QCOMPARE(frames.count("USLT"), 1);
            QCOMPARE(frames.count("SYLT"), 1);
            QCOMPARE(read_sylt(frames.value("SYLT")), SYLT_OF_LINES);
        }
    }

    // Writing again replaces the lyrics and leaves one frame of each kind.
    void writing_again_replaces_the_lyrics_data()
    {
        // One format for each kind of tag: ID3v2 frames, a Vorbis comment and an MP4 item.
        QTest::addColumn<QString>("name");
        QTest::newRow("MP3") << u"again.mp3"_s;
        QTest::newRow("FLAC") << u"again.flac"_s;
        QTest::newRow("M4A") << u"again.m4a"_s;
    }

    void writing_again_replaces_the_lyrics()
    {
        QFETCH(QString, name);
        const QString path = make_song(name);
        const QByteArray md5 = audio_md5(path);
        // The first lyrics count as Japanese and the second as undetermined. Replacing just a
        // frame with the same language would leave two USLT frames, which the count below would
        // show.
        write_lyrics_to_song(path, METADATA, LINES, u"lf"_s);
        const QStringList second{u"[00:01.00]二度目"_s};
        // Empty metadata this time, so the expected text is the single line with no headers before
        // it; headers kept from the first write would show.
        write_lyrics_to_song(path, {}, second, u"lf"_s);
        // Kanji without kana may be Chinese: the second lyrics' language is undetermined.
        QCOMPARE(test::ffprobe_tags(path).value(name.endsWith(u".mp3"_s) ? u"lyrics-und"_s : u"lyrics"_s),
                 u"[00:01.00]二度目\n"_s);
        QCOMPARE(audio_md5(path), md5);
        const std::optional<SongLyrics> read = read_lyrics_from_song(path);
        QVERIFY(read);
        QCOMPARE(read->lyrics.lines, second);
        if (name.endsWith(u".mp3"_s)) {
            const QMultiMap<QByteArray, QByteArray> frames = id3v24_frames(test::read_all(path));
            QCOMPARE(frames.count("USLT"), 1);
            // A lone entry at 1000 means that the six entries of the first lyrics are gone from
            // SYLT as well.
            QCOMPARE(read_sylt(frames.value("SYLT")), QStringList{u"1000 二度目"_s});
        }
    }

    // The USLT and SYLT frames say the lyrics' language (its three letters
    // follow the text encoding byte in both).
    void writes_the_lyrics_language_data()
    {
        // The language is judged from the letters of the text: kana in any line make it Japanese,
        // even beside English lines, and plain Latin letters make it English. Kanji alone,
        // accented letters as in the French row, or no letters at all leave it undetermined.
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QByteArray>("language");
        QTest::newRow("Japanese") << LINES << QByteArray("jpn");
        QTest::newRow("katakana only") << QStringList{u"[00:01.00]ラララ"_s} << QByteArray("jpn");
        QTest::newRow("English") << QStringList{u"[00:01.00]<00:01.00>Hello <00:01.40>world"_s, u"[00:02.00]Goodbye, 2 times"_s}
                                 << QByteArray("eng");
        QTest::newRow("English with a Japanese chorus")
            << QStringList{u"[00:01.00]Shine on"_s, u"[00:02.00]輝いて"_s} << QByteArray("jpn");
        QTest::newRow("French") << QStringList{u"[00:01.00]Ça ira"_s} << QByteArray("und");
        QTest::newRow("Chinese") << QStringList{u"[00:01.00]月亮代表我的心"_s} << QByteArray("und");
        QTest::newRow("stamps only") << QStringList{u"[00:01.00]"_s, u"[00:02.00]123"_s} << QByteArray("und");
    }
    void writes_the_lyrics_language()
    {
        QFETCH(QStringList, lines);
        QFETCH(QByteArray, language);
        const QString path = make_song(u"language.mp3"_s);
        write_lyrics_to_song(path, METADATA, lines, u"lf"_s);
        const QMultiMap<QByteArray, QByteArray> frames = id3v24_frames(test::read_all(path));
        QCOMPARE(frames.count("USLT"), 1);
        QCOMPARE(frames.count("SYLT"), 1);
        // Byte 0 is the text encoding, so the three letters are bytes 1 to 3.
        QCOMPARE(frames.value("USLT").mid(1, 3), language);
        QCOMPARE(frames.value("SYLT").mid(1, 3), language);
        // ffprobe's key is built from the expected language, so a frame with another one would
        // yield an empty value here.
        QCOMPARE(test::ffprobe_tags(path).value(u"lyrics-"_s + QString::fromLatin1(language)),
                 QString::fromUtf8(build_lrc_bytes(METADATA, lines, u"lf"_s)));
        const std::optional<SongLyrics> read = read_lyrics_from_song(path);
        QVERIFY(read);
        QCOMPARE(read->lyrics.lines, lines);
    }

    void keeps_the_owner()
    {
        // As an ordinary user the chown below would fail, so the test is skipped.
        if (::geteuid() != 0)
            QSKIP("only root can give a file to another user");
        const QString path = make_song(u"owned.flac"_s);
        // Differs from root's 0, so a replacement that belonged to the writing process would be
        // told apart.
        QCOMPARE(::chown(QFile::encodeName(path).constData(), 65534, 65534), 0);
        write_lyrics_to_song(path, METADATA, LINES, u"lf"_s);
        struct stat after {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &after), 0);
        QCOMPARE(after.st_uid, uid_t(65534));
        QCOMPARE(after.st_gid, gid_t(65534));
    }

    void follows_a_link()
    {
        const QString path = make_song(u"target.mp3"_s);
        const QString link = QFileInfo(path).absolutePath() + u"/link.mp3"_s;
        // The first argument is the target and the second the link to be made.
        QVERIFY(QFile::link(path, link));
        write_lyrics_to_song(link, METADATA, LINES, u"lf"_s);
        // Replacing the link's own path would leave a regular file in its place and the target
        // without lyrics; this check and the next rule out both.
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(test::ffprobe_tags(path).value(u"lyrics-jpn"_s), QString::fromUtf8(build_lrc_bytes(METADATA, LINES, u"lf"_s)));
    }

    // A document of 100,000 lines fits; one beyond the tags' bound is refused.
    void long_documents_data()
    {
        // The last column tells whether the write must succeed. FLAC stands on both sides of the
        // bound, with 100,000 and 300,000 lines.
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("line_count");
        QTest::addColumn<bool>("fits");
        QTest::newRow("MP3, 100,000 lines") << u"long.mp3"_s << 100000 << true;
        QTest::newRow("FLAC, 100,000 lines") << u"long.flac"_s << 100000 << true;
        QTest::newRow("FLAC, 300,000 lines") << u"huge.flac"_s << 300000 << false;
    }

    void long_documents()
    {
        QFETCH(QString, name);
        QFETCH(int, line_count);
        QFETCH(bool, fits);
        QStringList lines;
        lines.reserve(line_count);
        // One line per second of time, with a line stamp, a word stamp and its number, so no two
        // lines are equal.
        for (int i = 0; i < line_count; ++i)
            lines.append(ms_to_tag(qint64(i) * 1000) + u"<"_s + format_time(qint64(i) * 1000)
                         + u">歌詞の行 %1 夜明けの歌をいつまでも"_s.arg(i));
        const QString path = make_song(name);
        if (!fits) {
            const qsizetype size = build_lrc_bytes(METADATA, lines, u"lf"_s).size();
            // Makes sure that the case really lies beyond the bound; were the bound raised, this
            // would fail first and say why.
            QVERIFY(size > MAX_TAG_LYRICS_BYTES);
            // The two-argument arg() replaces both places in one pass, so the "%1" put in for the
            // path survives and is filled by expect_refusal. The other value is the size in units
            // of 1024 * 1024 bytes with one decimal.
            expect_refusal(path, SongTagErrorKind::too_large,
                           u"歌詞をタグに書き込めませんでした: %1 (歌詞が大きすぎてタグに収まりません (%2 MB / 15 MB))"_s.arg(
                               u"%1"_s, QString::number(double(size) / (1024 * 1024), 'f', 1)),
                           lines);
            return;
        }
        const QByteArray audio = audio_after_tags(test::read_all(path));
        // Shows that real audio was found, not the short text that audio_after_tags gives for a
        // file it does not know.
        QVERIFY(audio.size() > 10000);
        write_lyrics_to_song(path, METADATA, lines, u"lf"_s);
        QVERIFY(audio_after_tags(test::read_all(path)) == audio);
        const std::optional<SongLyrics> read = read_lyrics_from_song(path);
        QVERIFY(read);
        // The sizes must be checked first: std::mismatch below gets no end for the second list and
        // would run past it if that were the shorter.
        QCOMPARE(read->lyrics.lines.size(), lines.size());
        // QCOMPARE on lists this long takes seconds: the first difference, if any.
        const auto [got, want] = std::mismatch(read->lyrics.lines.cbegin(), read->lyrics.lines.cend(), lines.cbegin());
        // With no difference, got is the end iterator and must not be dereferenced, hence the
        // empty text in that case.
        QVERIFY2(got == read->lyrics.lines.cend(), qPrintable(got == read->lyrics.lines.cend() ? QString() : *got));
    }

    // A name near the file system's 255 bytes: the copy's name is short.
    void writes_into_a_song_with_a_long_name_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::newRow("MP3") << u".mp3"_s;
        QTest::newRow("FLAC") << u".flac"_s;
    }

    void writes_into_a_song_with_a_long_name()
    {
        QFETCH(QString, suffix);
        // Each 歌 is three bytes in UTF-8, so 76 of them are 228 bytes. With .mp3 that makes 232
        // and with .flac 233, and the loop puts one-byte digits in front until it is 240.
        QString name = QString(76, u'歌') + suffix;
        while (QFile::encodeName(name).size() < 240)
            name.prepend(u'1');
        // A copy named after the song with the 31 characters of ".tavrinel-tags-" and sixteen hex
        // digits added would need 271 bytes, more than the 255 a name may have.
        QCOMPARE(QFile::encodeName(name).size(), 240);
        const QString path = make_song(name);
        const QStringList listing = folder_listing(QFileInfo(path).absolutePath());
        QCOMPARE(listing, QStringList{name});
        write_lyrics_to_song(path, METADATA, LINES, u"lf"_s);
        const std::optional<SongLyrics> read = read_lyrics_from_song(path);
        QVERIFY(read);
        QCOMPARE(read->lyrics.lines, LINES);
        QCOMPARE(read->lyrics.metadata, METADATA);
        QCOMPARE(folder_listing(QFileInfo(path).absolutePath()), listing);
    }

    // What killed writes left is removed by the next write into the folder;
    // a copy a live writer holds (its flock taken here), and names that are
    // not this program's copies, stay.
    void removes_the_copies_of_killed_writes()
    {
        const QString path = make_song(u"song.mp3"_s);
        const QDir folder = QFileInfo(path).dir();
        const QByteArray copy_bytes = test::read_all(path);
        // Both have the copies' full pattern: the leading dot, the prefix and sixteen hex digits.
        // One ends in .flac, so leftovers go whichever format they were made for.
        const QStringList stale{u".tavrinel-tags-0123456789abcdef.mp3"_s, u".tavrinel-tags-fedcba9876543210.flac"_s};
        // The first fits the pattern too and is kept just for its lock. The others each miss one
        // thing: the hex digits, the prefix at the start, or the leading dot.
        const QStringList kept{u".tavrinel-tags-00000000000000ff.mp3"_s, u".tavrinel-tags-notmine.mp3"_s,
                               u".song.mp3.tavrinel-tags-0123456789abcdef.mp3"_s, u"tavrinel-tags-0123456789abcdef.mp3"_s};
        for (const QString &name : stale + kept)
            QVERIFY(test::write_all(folder.filePath(name), copy_bytes));
        // Opening for reading is enough for flock. The lock belongs to the open file, so O_CLOEXEC
        // keeps a program started meanwhile from holding it on.
        const int held = ::open(QFile::encodeName(folder.filePath(kept.first())).constData(), O_RDONLY | O_CLOEXEC);
        QVERIFY(held >= 0);
        // flock also conflicts between two separate opens in one process, so the write below meets
        // this lock as it would another program's.
        QCOMPARE(::flock(held, LOCK_EX), 0);

        write_lyrics_to_song(path, METADATA, LINES, u"lf"_s);
        QStringList expected = kept + QStringList{u"song.mp3"_s};
        // Sorted because the listing comes in order of name.
        expected.sort();
        QCOMPARE(folder_listing(folder.path()), expected);
        // Being listed is not enough: the held copy must also have kept its content.
        QCOMPARE(test::read_all(folder.filePath(kept.first())), copy_bytes);
        ::close(held);

        // Once its writer is gone, the next write takes that copy away too.
        write_lyrics_to_song(path, METADATA, LINES, u"lf"_s);
        // With the lock gone, the name fits the pattern and nothing protects it. The other three
        // names remain after the second write too.
        expected.removeOne(kept.first());
        QCOMPARE(folder_listing(folder.path()), expected);
    }

    // TagLib reports success while writing a FLAC comment block past its 16
    // MiB: the read-back of the copy finds it, and the song stays as it was.
    void refuses_what_does_not_read_back()
    {
        const QString path = make_song(u"commented.flac"_s);
        // Ten million bytes of comment fit a FLAC block by themselves; together with the lyrics
        // below they do not.
        QVERIFY(test::write_all(path, with_flac_comment(test::read_all(path), 10 * 1000 * 1000)));
        QVERIFY(read_lyrics_from_song(path) == std::nullopt); // readable, with no lyrics
        QStringList lines;
        // This makes 131,072 lines. A line takes about 64 bytes with its line break, the number
        // padded to six places to keep the length even, so the lyrics come to a little over 8 MiB.
        for (int i = 0; lines.size() < 8 * 1024 * 1024 / 64; ++i)
            lines.append(ms_to_tag(qint64(i) * 1000) + u"歌詞の行 %1 夜明けの歌をいつまでも"_s.arg(i, 6));
        // More than 8,000,000 plus the 10,000,000 already there is beyond the 16,777,216 of the
        // block. The lyrics alone stay under the bound for lyrics, so the refusal expected is
        // verify_failed and not too_large.
        QVERIFY(build_lrc_bytes(METADATA, lines, u"lf"_s).size() > 8 * 1000 * 1000);
        expect_refusal(path, SongTagErrorKind::verify_failed,
                       u"歌詞をタグに書き込めませんでした: %1 (書き込んだタグを読み直すと内容が一致しませんでした "
                       u"(書き込んだファイルが同じ形式の音声として読み取れません)。曲は元のままです)"_s,
                       lines);
    }

    // A full disk: the copy cannot be made, and the message says why.
    void names_a_full_disk()
    {
        // Mounting needs root. Even root may lack the right inside a container, hence the second
        // skip below.
        if (::geteuid() != 0)
            QSKIP("only root mounts a small file system of its own");
        const QString folder = QDir(dir.path()).filePath(u"small disk"_s);
        QVERIFY(QDir().mkpath(folder));
        const QByteArray mount_point = QFile::encodeName(folder);
        if (::mount("tmpfs", mount_point.constData(), "tmpfs", 0, "size=512k") != 0)
            QSKIP("no tmpfs can be mounted here");
        // Runs on every way out, also when a QVERIFY returns early. Without it the mount would
        // remain and the temporary folder could not be removed. MNT_DETACH lets go of the mount
        // even if something there is still open.
        const auto unmount = qScopeGuard([&mount_point] { ::umount2(mount_point.constData(), MNT_DETACH); });
        const QString path = QDir(folder).filePath(u"song.mp3"_s);
        // Made on the ordinary disk and copied over, so the small one holds nothing but the
        // finished song when it is filled.
        QVERIFY(QFile::copy(make_song(u"song.mp3"_s), path));
        const QByteArray before = test::read_all(path);
        // The song has to be larger than the little that may remain free after the filling, or its
        // copy would fit.
        QVERIFY(before.size() > 10000);
        // The rest of the disk taken by another file.
        QFile filler(QDir(folder).filePath(u"filler"_s));
        QVERIFY(filler.open(QIODevice::WriteOnly));
        const QByteArray block(4096, 'f');
        // Without the flush, QFile could keep a block in its buffer and report it as written. The
        // loop ends when either of the two fails, which on this disk means that no room is left.
        while (filler.write(block) == block.size() && filler.flush()) {
        }
        filler.close();
        expect_refusal(path, SongTagErrorKind::copy_failed,
                       u"歌詞をタグに書き込めませんでした: %1 (作業用のコピーを作れませんでした: ディスクの空き容量が足りません)"_s);
    }

    // A song another program rewrote or removed during the write is left as
    // that program made it, and nothing is left beside it.
    void leaves_a_song_changed_meanwhile_data()
    {
        // Rewriting keeps the file and changes its bytes; replacing puts another file under the
        // same name. Both must be noticed, and both count as changed. A removed song is reported
        // as missing, the same as one that was not there to begin with.
        QTest::addColumn<QString>("change");
        QTest::addColumn<SongTagErrorKind>("error");
        QTest::addColumn<QString>("reason");
        QTest::newRow("rewritten") << u"rewrite"_s << SongTagErrorKind::changed_meanwhile
                                   << u"書き込み中に別のプログラムが曲を変更したため、置き換えませんでした"_s;
        QTest::newRow("replaced by another file") << u"replace"_s << SongTagErrorKind::changed_meanwhile
                                                  << u"書き込み中に別のプログラムが曲を変更したため、置き換えませんでした"_s;
        QTest::newRow("removed") << u"remove"_s << SongTagErrorKind::missing << u"ファイルが存在しません"_s;
    }

    void leaves_a_song_changed_meanwhile()
    {
        QFETCH(QString, change);
        QFETCH(SongTagErrorKind, error);
        QFETCH(QString, reason);
        const QString path = make_song(u"shared.mp3"_s);
        const QString folder = QFileInfo(path).absolutePath();
        // One second long instead of three, so its bytes differ from the song's. It lies in a
        // folder of its own and does not appear in the listing checked below.
        const QString other = make_song(u"other.mp3"_s, {u"-t"_s, u"1"_s});
        const QByteArray theirs = test::read_all(other);
        bool changed = false;
        // Runs inside the write, at its first fsync, when the copy is finished but the song not
        // yet replaced. It holds references to the locals of this method, so it must not outlive
        // them.
        before_next_fsync = [&] {
            // rename puts the other file in the song's place in one step, while write_all writes
            // their bytes to the song's path. The result goes to changed, so a step that failed
            // does not pass for one that was made.
            changed = change == u"remove"_s ? QFile::remove(path)
                : change == u"replace"_s    ? ::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()) == 0
                                            : test::write_all(path, theirs);
        };
        try {
            write_lyrics_to_song(path, METADATA, LINES, u"lf"_s);
            QFAIL("the lyrics were written");
        } catch (const SongTagError &e) {
            QCOMPARE(error_kind_name(e.kind()), error_kind_name(error));
            QCOMPARE(song_tag_error_message(e),
                     u"歌詞をタグに書き込めませんでした: %1 ("_s.arg(QDir::toNativeSeparators(path)) + reason + u')');
        }
        // Cleared in case the write stopped before any fsync; otherwise a later test would run
        // this step with references to variables that are gone.
        before_next_fsync = nullptr;
        // Also fails if the step did not run at all, in which case the write would have met an
        // unchanged song.
        QVERIFY(changed);
        if (change == u"remove"_s) {
            // An empty folder means two things: no copy was left behind, and the write did not
            // bring the removed song back.
            QCOMPARE(folder_listing(folder), QStringList());
        } else {
            // The other program's bytes must be there whole, without lyrics added to them.
            QVERIFY(test::read_all(path) == theirs);
            QCOMPARE(folder_listing(folder), QStringList{u"shared.mp3"_s});
        }
    }

    void refuses_what_it_cannot_write_data()
    {
        // The first column is a word that the test turns into a file, since the path depends on a
        // folder made for the row.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<SongTagErrorKind>("error");
        QTest::addColumn<QString>("reason");
        QTest::newRow("WAV") << u"wav"_s << SongTagErrorKind::unsupported_format
                             << u"この形式 (.wav) には歌詞を書き込めません。MP3, FLAC, Ogg Vorbis, Opus, M4A に対応しています"_s;
        QTest::newRow("text named .xyz") << u"xyz"_s << SongTagErrorKind::unsupported_format
                                         << u"この形式 (.xyz) には歌詞を書き込めません。MP3, FLAC, Ogg Vorbis, Opus, M4A に対応しています"_s;
        QTest::newRow("random bytes named .mp3")
            << u"random mp3"_s << SongTagErrorKind::unreadable_song
            << u"音声ファイルとして読み取れません。壊れているか、中身が拡張子と違います"_s;
        QTest::newRow("empty .flac") << u"empty flac"_s << SongTagErrorKind::unreadable_song
                                     << u"音声ファイルとして読み取れません。壊れているか、中身が拡張子と違います"_s;
        QTest::newRow("vanished song") << u"missing"_s << SongTagErrorKind::missing << u"ファイルが存在しません"_s;
        QTest::newRow("folder") << u"folder"_s << SongTagErrorKind::not_a_file << u"通常のファイルではありません"_s;
    }

    void refuses_what_it_cannot_write()
    {
        QFETCH(QString, kind);
        QFETCH(SongTagErrorKind, error);
        QFETCH(QString, reason);
        // A folder for the row alone, so the listing compared in expect_refusal holds nothing
        // else.
        const QString folder = QDir(dir.path()).filePath(u"bad-%1"_s.arg(++made));
        QVERIFY(QDir().mkpath(folder));
        QString path;
        if (kind == u"wav"_s) {
            // Real audio that FFmpeg made, so the refusal comes from the format and not from a
            // damaged file.
            path = make_song(u"song.wav"_s);
        } else if (kind == u"xyz"_s) {
            path = folder + u"/notes.xyz"_s;
            QVERIFY(test::write_all(path, "just some text\n"));
        } else if (kind == u"random mp3"_s) {
            path = folder + u"/noise.mp3"_s;
            QByteArray noise(20000, Qt::Uninitialized);
            // A fixed start value gives the same bytes on every run, so a failure can be repeated.
            // The top byte is used because the low bits of such a generator repeat after short
            // periods.
            quint32 x = 12345;
            for (char &c : noise) {
                x = x * 1664525u + 1013904223u;
                c = char(x >> 24);
            }
            QVERIFY(test::write_all(path, noise));
        } else if (kind == u"empty flac"_s) {
            path = folder + u"/empty.flac"_s;
            // The suffix is a supported one but there is nothing to read, so the reason is the
            // content and not the format.
            QVERIFY(test::write_all(path, QByteArray()));
        } else if (kind == u"missing"_s) {
            // The path is never created; the folder stays empty and must still be empty after the
            // attempt.
            path = folder + u"/gone.mp3"_s;
        } else {
            path = folder + u"/album.mp3"_s;
            // A directory with a song's suffix: the name alone would let it through.
            QVERIFY(QDir().mkpath(path));
        }
        // The reason goes in the parentheses after the path. The %1 is left in place for
        // expect_refusal to fill.
        expect_refusal(path, error, u"歌詞をタグに書き込めませんでした: %1 ("_s + reason + u')');
    }

    void refuses_a_read_only_song_data()
    {
        QTest::addColumn<QString>("locked");
        QTest::newRow("read-only song") << u"song"_s;
        QTest::newRow("read-only folder") << u"folder"_s;
        QTest::newRow("song that may not be read") << u"unreadable"_s;
    }

    void refuses_a_read_only_song()
    {
        // Root writes through every permission bit.
        if (::geteuid() == 0) {
            // The checks below mean something only for a user whom permission bits bind, so they
            // are left to the run under another user and this one ends.
            test::rerun_as_unprivileged_user();
            return;
        }
        QFETCH(QString, locked);
        const QString path = make_song(u"locked.mp3"_s);
        const QString folder = QFileInfo(path).absolutePath();
        const QByteArray before = test::read_all(path);
        if (locked == u"folder"_s) {
            // The song itself stays writable here. What cannot be made is the copy beside it, as
            // creating a file needs write permission on the folder.
            QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
            expect_refusal(path, SongTagErrorKind::read_only_folder,
                           u"歌詞をタグに書き込めませんでした: %1 (フォルダーに書き込みが許可されていません)"_s);
        } else if (locked == u"song"_s) {
            // The folder is writable, so the system would allow a rename over this song. The
            // refusal must therefore come from a look at the song's own permission.
            QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner));
            expect_refusal(path, SongTagErrorKind::read_only_song,
                           u"歌詞をタグに書き込めませんでした: %1 (書き込みが許可されていないファイルです)"_s);
        } else {
            // Writable but not readable: the lyrics could not be added, since the song has to be
            // copied first.
            QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
            expect_refusal(path, SongTagErrorKind::not_readable,
                           u"歌詞をタグに書き込めませんでした: %1 (読み込みが許可されていないファイルです)"_s);
            // Readable again, because the comparison at the end has to read it.
            QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        }
        // Given back in all three cases; without write permission on the folder, the temporary
        // folder could not delete the song inside it.
        QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        QVERIFY(test::read_all(path) == before);
    }

    // Lyrics other programs put in: FFmpeg writes USLT, LYRICS and ©lyr.
    void reads_what_others_wrote_data()
    {
        // The key is the metadata name handed to FFmpeg. An empty key marks the row whose frame is
        // put in by hand.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("key");
        QTest::addColumn<SongLyricsSource>("source");
        QTest::newRow("MP3 USLT") << u"other.mp3"_s << QString() << SongLyricsSource::uslt;
        QTest::newRow("FLAC LYRICS") << u"other.flac"_s << u"LYRICS"_s << SongLyricsSource::xiph_comment;
        QTest::newRow("Vorbis UNSYNCEDLYRICS") << u"other.ogg"_s << u"UNSYNCEDLYRICS"_s << SongLyricsSource::xiph_comment;
        QTest::newRow("M4A ©lyr") << u"other.m4a"_s << u"lyrics"_s << SongLyricsSource::mp4_item;
    }

    void reads_what_others_wrote()
    {
        QFETCH(QString, name);
        QFETCH(QString, key);
        QFETCH(SongLyricsSource, source);
        // A header, a line with a stamp and one without. The header must end up in the metadata
        // and not among the lines.
        const QString text = u"[ti:題]\n[00:01.00]一行目\n二行目"_s;
        QString path;
        if (key.isEmpty()) {
            // FFmpeg writes lyrics into MP3s as a TXXX frame: the USLT frame is put in by hand.
            path = make_song(name, {u"-id3v2_version"_s, u"4"_s});
            // Version 4 is asked for above because insert_id3v24_frame refuses others. The five
            // bytes are the encoding (3, UTF-8), the language and an empty descriptor; the
            // explicit length keeps its NUL. The literal is split after \x03, since the "e" of
            // "eng" would otherwise be read as another hex digit.
            QVERIFY(insert_id3v24_frame(path, "USLT", QByteArray("\x03" "eng" "\0", 5) + text.toUtf8()));
        } else {
            path = make_song(name, {u"-metadata"_s, key + u'=' + text});
        }
        const std::optional<SongLyrics> read = read_lyrics_from_song(path);
        QVERIFY(read);
        QCOMPARE(read->source, source);
        QCOMPARE(read->lyrics.metadata.ti, u"題"_s);
        QCOMPARE(read->lyrics.lines, (QStringList{u"[00:01.00]一行目"_s, u"二行目"_s}));
    }

    void reads_nothing_from_a_song_without_lyrics()
    {
        // The song does have a title tag, so a tag being there must not be mistaken for lyrics.
        const QString path = make_song(u"plain.mp3"_s);
        QVERIFY(!read_lyrics_from_song(path).has_value());
    }

    // A SYLT frame whose lines the USLT text does not hold is what is read.
    void reads_a_sylt_frame_of_another_program()
    {
        const QString path = make_song(u"sylt.mp3"_s, {u"-metadata"_s, u"lyrics=unrelated words"_s,
                                                        u"-id3v2_version"_s, u"4"_s});
        // A SYLT frame as other taggers write it: each text after a line break.
        QByteArray body("\x03" "eng" "\x02\x01" "\0", 7);
        // Appends one entry: the text, its NUL and the time as four bytes, highest first, so 1500
        // becomes 00 00 05 DC. This is the layout that read_sylt takes apart.
        const auto entry = [&body](const char *text, quint32 ms) {
            body += QByteArray(text) + '\0';
            for (int shift = 24; shift >= 0; shift -= 8)
                body += char((ms >> shift) & 0xFF);
        };
        // The line break in front of this text and the next must not become part of the line.
        entry("\n夜明け", 1500);
        entry("\nの歌", 2250);
        // An entry without text marks where the singing stops; it comes back as a bare stamp,
        // [00:02.90].
        entry("", 2900);
        // The expected line has a space between the stamp and this text. Joined directly, the
        // bracketed words would read as a second stamp of the same line.
        entry("[00:09.00]tag-like words", 3000);
        QVERIFY(insert_id3v24_frame(path, "SYLT", body));
        const std::optional<SongLyrics> read = read_lyrics_from_song(path);
        QVERIFY(read);
        QCOMPARE(read->source, SongLyricsSource::sylt);
        QCOMPARE(read->lyrics.lines, (QStringList{u"[00:01.50]夜明け"_s, u"[00:02.25]の歌"_s, u"[00:02.90]"_s,
                                               u"[00:03.00] [00:09.00]tag-like words"_s}));
    }

    void reading_refuses_what_is_no_audio_data()
    {
        // These files lie directly in the shared folder, so the names must differ from row to row.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<SongTagErrorKind>("error");
        QTest::newRow("text named .mp3") << u"text.mp3"_s << QByteArray("hello\n") << SongTagErrorKind::unreadable_song;
        QTest::newRow("text named .xyz") << u"text.xyz"_s << QByteArray("hello\n")
                                         << SongTagErrorKind::unsupported_format;
        QTest::newRow("missing") << u"gone.flac"_s << QByteArray() << SongTagErrorKind::missing;
    }

    void reading_refuses_what_is_no_audio()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(SongTagErrorKind, error);
        const QString path = QDir(dir.path()).filePath(name);
        // Empty bytes stand for a file that is not made at all, which is the missing case, rather
        // than for an empty file.
        if (!bytes.isEmpty())
            QVERIFY(test::write_all(path, bytes));
        try {
            (void)read_lyrics_from_song(path);
            QFAIL("read lyrics from it");
        } catch (const SongTagError &e) {
            QCOMPARE(error_kind_name(e.kind()), error_kind_name(error));
            // The same kinds of error serve reading and writing. The action tells them apart, and
            // with it the message opens with the words for reading.
            QCOMPARE(e.action(), SongTagAction::read);
            QVERIFY(song_tag_error_message(e).startsWith(u"タグの歌詞を読み込めませんでした: "_s));
        }
    }
};

// No display is needed. The tests do need the FFmpeg programs that this file and its helpers
// start.
QTEST_GUILESS_MAIN(TestSongTags)
#include "test_song_tags.moc"

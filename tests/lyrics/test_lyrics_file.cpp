/*
 * Tests the lyrics readers and writers with exact bytes in and out. Raw bytes are decoded by
 * trying encodings in order, then split into lines, with tag lines taken out as metadata. The
 * writers build bytes from metadata and lines, and an atomic write puts them in place. Most cases
 * go through real files in one temporary folder, and some call the decoder, parser or builders
 * directly. Cases in a data method feed the test of the same name, one row per run. Failures must
 * surface as a user-facing error that names the file.
 */
#include "lyrics/lyrics_file.h"
#include "lyrics/subtitle_import.h"
#include "lyrics/time_tags.h"

#include "tests/support/test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace tavrinel;

using tavrinel::test::read_all;

namespace {

// The WriteBom flag makes the encoder put U+FEFF first, in the byte order asked for: FF FE for
// little endian, FE FF for big endian. The conversion to bytes happens in the return statement,
// while the encoder still lives.
QByteArray utf16_with_mark(const QString &text, QStringConverter::Encoding encoding)
{
    QStringEncoder encoder(encoding, QStringConverter::Flag::WriteBom);
    return encoder.encode(text);
}

} // namespace

// The tests share one folder and files stay in it from test to test, so a new test needs a file
// name of its own unless it means to overwrite.
class TestLyricsFile : public QObject
{
    Q_OBJECT

private:
    // Made with the test object and removed with its contents when the object is destroyed. A test
    // that takes permissions away from a folder in here has to give them back, or the removal
    // fails.
    QTemporaryDir m_dir;

    QString path_of(const QString &name) const { return m_dir.filePath(name); }

    // Goes through the disk so that reading, decoding and parsing are tested together. A failed
    // write is reported with the qFail function, since the QFAIL macro holds a bare return, which
    // a method returning a value cannot have. The parse still runs after such a failure.
    ParsedLyrics parse_bytes(const QString &name, const QByteArray &bytes)
    {
        const QString path = path_of(name);
        if (!test::write_all(path, bytes))
            QTest::qFail("cannot write the lyrics file", __FILE__, __LINE__);
        return parse_lrc_or_txt(path);
    }

    // Expects write_file_atomically to fail with a message naming the path.
    static void expect_write_failure(const QString &path)
    {
        // Stays false when the write returns normally, so that a write which wrongly succeeds
        // fails the check after the try block. A failed check here leaves only this helper, and
        // the calling test goes on.
        bool thrown = false;
        try {
            write_file_atomically(path, QByteArray("new content\n"));
        } catch (const UserFacingError &e) {
            thrown = true;
            QVERIFY2(e.message().startsWith(u"保存できませんでした: "_s), qPrintable(e.message()));
            QVERIFY2(e.message().contains(QDir::toNativeSeparators(path)), qPrintable(e.message()));
            QVERIFY(!QString::fromUtf8(e.what()).isEmpty());
        }
        QVERIFY2(thrown, qPrintable(path));
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // ---- decoding ----

    // Bytes in, metadata and lines out, through a real file.
    void decoding_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("metadata"); // ti, ar, al, by, offset
        QTest::addColumn<QStringList>("lines");
        // Five empty strings in the order ti, ar, al, by, offset. Null and empty strings compare
        // equal, so it does not matter which of the two the parser leaves for a missing tag.
        const QStringList no_metadata(5, QString());
        const QString song = u"[ti:題名]\r\n[ar:歌手]\r\n[00:01.00]歌詞\r\n"_s;
        const QStringList song_metadata{u"題名"_s, u"歌手"_s, QString(), QString(), QString()};
        const QStringList song_lines{u"[00:01.00]歌詞"_s};

        // EF BB BF must be gone before the parser looks at the line: a tag counts only at the very
        // start, so a mark left in place would turn the title into a lyric.
        QTest::newRow("UTF-8 with a mark: the title line is the title")
            << QByteArray("\xEF\xBB\xBF[ti:Title]\n\xE6\xAD\x8C\xE8\xA9\x9E\n")
            << QStringList{u"Title"_s, QString(), QString(), QString(), QString()} << QStringList{u"歌詞"_s};
        QTest::newRow("UTF-8 with a mark before a lyric")
            << QByteArray("\xEF\xBB\xBF\xE6\xAD\x8C\n") << no_metadata << QStringList{u"歌"_s};
        // The one row with neither metadata nor lines, which sends it into the refusal branch of
        // the test.
        QTest::newRow("UTF-8 mark alone") << QByteArray("\xEF\xBB\xBF") << no_metadata << QStringList();
        QTest::newRow("a second mark is text") << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBFx") << no_metadata
                                               << QStringList{u"\uFEFFx"_s};
        // The literal is split because b is a hex digit: written in one piece, the last escape
        // would swallow it.
        QTest::newRow("U+FEFF inside a line stays")
            << QByteArray("a\xEF\xBB\xBF" "b\n") << no_metadata << QStringList{u"a\uFEFFb"_s};
        // The mark settles the encoding, so FF is dropped as a bad byte and no other encoding is
        // tried for the text.
        QTest::newRow("UTF-8 with a mark and invalid bytes loses only those")
            << QByteArray("\xEF\xBB\xBF[ti:T]\n\xFFok\n") << QStringList{u"T"_s, QString(), QString(), QString(), QString()}
            << QStringList{u"ok"_s};

        QTest::newRow("UTF-16 LE with a mark")
            << utf16_with_mark(song, QStringConverter::Utf16LE) << song_metadata << song_lines;
        QTest::newRow("UTF-16 BE with a mark")
            << utf16_with_mark(song, QStringConverter::Utf16BE) << song_metadata << song_lines;
        // Both characters lie beyond U+FFFF and take two UTF-16 units each, once as a tag value
        // and once as a lyric.
        const QString astral = QString::fromUcs4(U"[al:\U0001F3B5]\n\U0001D7CE\n");
        QTest::newRow("UTF-16 LE with a surrogate pair")
            << utf16_with_mark(astral, QStringConverter::Utf16LE)
            << QStringList{QString(), QString(), QString::fromUcs4(U"\U0001F3B5"), QString(), QString()}
            << QStringList{QString::fromUcs4(U"\U0001D7CE")};
        // The units are 0061, D800, 0062 and 000A, then a single 00 that makes no unit. D800 has
        // no partner and is dropped, as is the odd byte, which leaves "ab". The length 11 is given
        // because the literal holds NUL bytes.
        QTest::newRow("UTF-16 BE with a lone surrogate and an odd last byte")
            << QByteArray("\xFE\xFF\x00" "a\xD8\x00\x00" "b\x00\n\x00", 11) << no_metadata << QStringList{u"ab"_s};
        QTest::newRow("UTF-16 LE, ASCII only")
            << QByteArray("\xFF\xFEx\0\n\0", 6) << no_metadata << QStringList{u"x"_s};
        // NUL is valid in UTF-8, so without a mark these four bytes pass as UTF-8 and give one
        // line of four characters, NULs included.
        QTest::newRow("UTF-16 without a mark stays in the old order")
            << QByteArray("a\0b\0", 4) << no_metadata << QStringList{QString::fromUtf8("a\0b\0", 4)};

        // E3 80 80 is the ideographic space U+3000. White space at the end has to go before the
        // bracket is looked for, or the bracket would stay in the value.
        QTest::newRow("white space after the closing bracket")
            << QByteArray("[ti:Title] \r\n[ar:Artist]\t\xE3\x80\x80\nx\n")
            << QStringList{u"Title"_s, u"Artist"_s, QString(), QString(), QString()} << QStringList{u"x"_s};
        // Has metadata but no lyrics, and is accepted: a file is refused as empty only when it
        // holds no text at all.
        QTest::newRow("no closing bracket")
            << QByteArray("[ti:Title\n[offset:+100  \n") << QStringList{u"Title"_s, QString(), QString(), QString(), u"+100"_s}
            << QStringList();
        QTest::newRow("CP932 value without its bracket")
            << QByteArray("[ar:\x89\xCC\x8E\xE8\r\n\x89\xCC") << QStringList{QString(), u"歌手"_s, QString(), QString(), QString()}
            << QStringList{u"歌"_s};

        // 歌 is 89 CC and 詞 8E 8C; B1 is the half-width ｱ.
        QTest::newRow("CP932 0x1C breaks the line")
            << QByteArray("\x89\xCC\x1C\x8E\x8C\xB1\x1C\xB1") << no_metadata
            << QStringList{u"歌"_s, u"詞ｱ"_s, u"ｱ"_s};
        // Both control bytes come through with their values unchanged, in the middle of a line
        // and, for 7F, at its end.
        QTest::newRow("CP932 0x1A and 0x7F are themselves")
            << QByteArray("\x89\xCC\x1A\x7F\xB1\x7F") << no_metadata << QStringList{u"歌\u001A\u007Fｱ\u007F"_s};
    }

    // Runs once for each row above and rewrites the same file each time.
    void decoding()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, metadata);
        QFETCH(QStringList, lines);
        if (lines.isEmpty() && metadata == QStringList(5, QString())) {
            // Nothing but a mark is an empty file, which is refused.
            QCOMPARE(decode_lyrics_bytes(bytes).trimmed(), QString());
            QVERIFY_THROWS_EXCEPTION(UserFacingError, (void)parse_bytes(u"decoding.lrc"_s, bytes));
            return;
        }
        const ParsedLyrics p = parse_bytes(u"decoding.lrc"_s, bytes);
        // The extra parentheses keep the commas of the braced list from splitting the macro's
        // arguments.
        QCOMPARE((QStringList{p.metadata.ti, p.metadata.ar, p.metadata.al, p.metadata.by, p.metadata.offset}), metadata);
        QCOMPARE(p.lines, lines);
    }

    // The decoder leaves line breaks as they are, here one LF and one CRLF; they vanish only when
    // the parser splits the text. 87 40 is the circled one, a vendor character that CP932 has and
    // plain Shift_JIS lacks.
    void decode_cp932()
    {
        // "歌詞です" in Shift_JIS / CP932; not valid UTF-8.
        const QByteArray bytes = "[ar:\x89\xCC\x8E\xE8]\n\x89\xCC\x8E\x8C\x82\xC5\x82\xB7\r\n\x87\x40";
        QCOMPARE(decode_lyrics_bytes(bytes), u"[ar:歌手]\n歌詞です\r\n①"_s);
        const ParsedLyrics p = parse_bytes(u"sjis.lrc"_s, bytes);
        QCOMPARE(p.metadata.ar, u"歌手"_s);
        QCOMPARE(p.lines, (QStringList{u"歌詞です"_s, u"①"_s}));
    }

    // Shows the order of the attempts: UTF-8 fails at once because B0 is a continuation byte with
    // no lead, CP932 fails on FE, and EUC-JP then takes the whole text.
    void decode_euc_jp_only()
    {
        // "蔭" is B0 FE in EUC-JP: CP932 reads B0 as a half-width katakana and
        // rejects the lone FE; "歌詞" is B2CE BBEC.
        const QByteArray bytes = "\xB0\xFE\xB2\xCE\xBB\xEC\n[al:\xB0\xFE]\n";
        QCOMPARE(decode_lyrics_bytes(bytes), u"蔭歌詞\n[al:蔭]\n"_s);
        const ParsedLyrics p = parse_bytes(u"euc.txt"_s, bytes);
        QCOMPARE(p.metadata.al, u"蔭"_s);
        QCOMPARE(p.lines, QStringList{u"蔭歌詞"_s});
    }

    // When two encodings accept the bytes, the order decides and not the likelier text. Trying
    // EUC-JP first would change both results here.
    void decode_both_cp932_and_euc_jp_reads_cp932()
    {
        // "ア" in EUC-JP (A5 A2) is also two half-width katakana in CP932.
        const QByteArray bytes = "\xA5\xA2";
        QCOMPARE(decode_lyrics_bytes(bytes), u"･｢"_s);
        // "　" (A1 A1) in EUC-JP.
        QCOMPARE(decode_lyrics_bytes("\xA1\xA1x"), u"｡｡x"_s);
    }

    // When no encoding accepts the whole text, it is read as UTF-8 and only the bad bytes are left
    // out. One stray byte therefore costs itself and not the line.
    void decode_none_drops_invalid()
    {
        // FF and FE are invalid in UTF-8, CP932 and EUC-JP.
        const QByteArray bytes = "a\xFF\xFE" "b\xE6\xAD\x8C\xFF";
        QCOMPARE(decode_lyrics_bytes(bytes), u"ab歌"_s);
        // A truncated UTF-8 sequence in the middle, and CP932-invalid bytes.
        QCOMPARE(decode_lyrics_bytes("x\xE6\xAD" "y\xFD"), u"xy"_s);
        // 85 40 is rejected by CP932 (unassigned lead) and by a strict EUC-JP (C1 byte).
        QCOMPARE(decode_lyrics_bytes("\x85\x40"), u"@"_s);
        // The bad bytes go before the parser runs, so the tag still ends in its bracket and the
        // lyric starts with its first letter.
        const ParsedLyrics p = parse_bytes(u"none.txt"_s, "[ti:T\xFF]\n\xFEline\n");
        QCOMPARE(p.metadata.ti, u"T"_s);
        QCOMPARE(p.lines, QStringList{u"line"_s});
    }

    void decode_strict_utf8()
    {
        // Overlong, surrogate and beyond-U+10FFFF encodings are not UTF-8; none
        // of these is CP932 or EUC-JP either, so the invalid bytes go.
        QCOMPARE(decode_lyrics_bytes("a\xC0\x80" "b"), u"ab"_s);
        // ED A0 80 would spell U+D800, the first of the surrogates.
        QCOMPARE(decode_lyrics_bytes("a\xED\xA0\x80" "b"), u"ab"_s);
        // F4 90 80 80 would spell U+110000, one past the last code point.
        QCOMPARE(decode_lyrics_bytes("a\xF4\x90\x80\x80" "b"), u"ab"_s);
        // A supplementary-plane character is fine.
        QCOMPARE(decode_lyrics_bytes("\xF0\x9D\x9F\x8E"), QString::fromUcs4(U"\U0001D7CE"));
    }

    void decode_ascii_and_empty()
    {
        QCOMPARE(decode_lyrics_bytes("[00:01.00]hello\r\n"), u"[00:01.00]hello\r\n"_s);
        // The decoder itself accepts empty input and gives empty text; the refusal below comes
        // from the file reader.
        QCOMPARE(decode_lyrics_bytes(QByteArray()), QString());
        // An empty file is refused by its name, not read as no lines.
        try {
            // Five bytes, yet empty: a mark and a line break hold no text. The message gives the
            // bare file name, not the full path.
            const ParsedLyrics p = parse_bytes(u"empty.lrc"_s, QByteArray("\xEF\xBB\xBF\r\n"));
            QFAIL(qPrintable(u"read %1 lines"_s.arg(p.lines.size())));
        } catch (const UserFacingError &e) {
            QCOMPARE(e.message(), u"歌詞ファイルが空です: empty.lrc"_s);
        }
    }

    // ---- metadata ----

    void metadata_rules()
    {
        // The u prefix and the _s suffix apply to the whole run of joined literals. Tags may stand
        // anywhere, even after a timed line, and the last of two equal keys wins, so ar becomes
        // "Two". Keys match in lower case only and at the first column. Of 13 lines, five are
        // taken as metadata and eight stay, the empty one among them.
        const QString text = u"[00:01.00]first\n"
                             "[ti:Title]\n"
                             "[ar:One]\n"
                             "\n"
                             "[ar:Two]\n"
                             "[Ti:Caps]\n"
                             "[TI:Caps]\n"
                             " [al:Indented]\n"
                             "\u3000[by:Wide]\n"
                             "[length:03:00]\n"
                             "[offset:+100]\n"
                             "[by:NoBracket\n"
                             "[00:02.00]last"_s;
        const ParsedLyrics p = parse_lyrics_text(text);
        QCOMPARE(p.metadata.ti, u"Title"_s);
        QCOMPARE(p.metadata.ar, u"Two"_s);
        QCOMPARE(p.metadata.al, QString());
        QCOMPARE(p.metadata.by, u"NoBracket"_s); // keeps its last letter
        QCOMPARE(p.metadata.offset, u"+100"_s);
        QCOMPARE(p.lines, (QStringList{u"[00:01.00]first"_s, QString(), u"[Ti:Caps]"_s, u"[TI:Caps]"_s,
                                       u" [al:Indented]"_s, u"\u3000[by:Wide]"_s, u"[length:03:00]"_s,
                                       u"[00:02.00]last"_s}));
    }

    // The value is what follows the colon, with white space at the end of the line cut first and
    // then at most one closing bracket.
    void metadata_values_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("ti");
        QTest::newRow("closed") << u"[ti:Title]"_s << u"Title"_s;
        QTest::newRow("empty closed") << u"[ti:]"_s << QString();
        // The prefix with nothing after it is still a tag line with an empty value, not a lyric.
        QTest::newRow("prefix only") << u"[ti:"_s << QString();
        QTest::newRow("one char") << u"[ti:x"_s << u"x"_s;
        QTest::newRow("no bracket") << u"[ti:Title"_s << u"Title"_s;
        // The line ends in the bracket, so there is no white space to cut, and the spaces inside
        // belong to the value.
        QTest::newRow("spaces kept") << u"[ti: a ]"_s << u" a "_s;
        QTest::newRow("inner bracket") << u"[ti:a]b]"_s << u"a]b"_s;
        // Cutting one bracket and no more lets a value that itself ends in a bracket survive being
        // written and read back.
        QTest::newRow("only one closing bracket goes") << u"[ti:a]]"_s << u"a]"_s;
        QTest::newRow("trailing space after bracket") << u"[ti:Title] "_s << u"Title"_s;
        QTest::newRow("trailing tab and ideographic space after bracket") << u"[ti:Title]\t\u3000"_s << u"Title"_s;
        QTest::newRow("trailing space without bracket") << u"[ti:Title  "_s << u"Title"_s;
        QTest::newRow("white space only") << u"[ti:  "_s << QString();
        // The line ends in a surrogate pair. Cutting the last unit without checking that it is a
        // bracket would leave half a character.
        QTest::newRow("astral last char") << QString::fromUcs4(U"[ti:ab\U0001D7CE") << QString::fromUcs4(U"ab\U0001D7CE");
        QTest::newRow("astral inside") << QString::fromUcs4(U"[ti:\U0001D7CE]") << QString::fromUcs4(U"\U0001D7CE");
    }

    void metadata_values()
    {
        QFETCH(QString, line);
        QFETCH(QString, ti);
        // The second line proves that exactly the tag line was taken out and nothing after it.
        const ParsedLyrics p = parse_lyrics_text(line + u"\nlyric"_s);
        QCOMPARE(p.metadata.ti, ti);
        QCOMPARE(p.lines, QStringList{u"lyric"_s});
    }

    void metadata_each_key()
    {
        // Separates the tags by CRLF, CR, U+2028 and U+0085 in turn. If one of them did not break
        // the line, the following tag would end up inside the value before it.
        const ParsedLyrics p = parse_lyrics_text(u"[ti:1]\r\n[ar:2]\r[al:3]\u2028[by:4]\u0085[offset:5]"_s);
        QCOMPARE(p.metadata, (LyricsMetadata{u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s}));
        QVERIFY(p.lines.isEmpty());
    }

    // A break ends a line and does not start another: "a\n\n" is "a" and one empty line, not two.
    // Empty lines in between are kept, so lines keep their positions.
    void lines_structure()
    {
        QCOMPARE(parse_lyrics_text(u"a\n\nb\n"_s).lines, (QStringList{u"a"_s, QString(), u"b"_s}));
        QCOMPARE(parse_lyrics_text(u"a\n\n"_s).lines, (QStringList{u"a"_s, QString()}));
        QCOMPARE(parse_lyrics_text(u"a\rb"_s).lines, (QStringList{u"a"_s, u"b"_s}));
        // Unlike tag lines, lyric lines keep their white space at both ends, wide and no-break
        // spaces too.
        QCOMPARE(parse_lyrics_text(u"\u3000a \u00A0\n b"_s).lines, (QStringList{u"\u3000a \u00A0"_s, u" b"_s}));
        // Parsing empty text is no error at this level.
        QVERIFY(parse_lyrics_text(QString()).lines.isEmpty());
    }

    // ---- reading failures and odd files ----

    void parse_missing_file()
    {
        const QString path = path_of(u"does-not-exist.lrc"_s);
        try {
            (void)parse_lrc_or_txt(path);
            // QFAIL reports and returns without throwing, so the handler below does not catch it.
            QFAIL("no error for a missing file");
        } catch (const UserFacingError &e) {
            QVERIFY2(e.message().startsWith(u"歌詞ファイルを読み込めませんでした: "_s), qPrintable(e.message()));
            QVERIFY(e.message().contains(path));
        }
    }

    void parse_folder()
    {
        const QString path = path_of(u"folder.lrc"_s);
        QVERIFY(QDir().mkpath(path));
        try {
            (void)parse_lrc_or_txt(path);
            QFAIL("no error for a folder");
        } catch (const UserFacingError &e) {
            QVERIFY(e.message().contains(path));
        }
    }

    void parse_unreadable()
    {
        // Root reads through every permission bit.
        if (::geteuid() == 0) {
            test::rerun_as_unprivileged_user();
            return;
        }
        const QString path = path_of(u"secret.lrc"_s);
        QVERIFY(test::write_all(path, "[ti:T]\nx\n"));
        // Leaves the owner write permission only, so opening the file for reading fails although
        // it exists and has content.
        QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
        try {
            (void)parse_lrc_or_txt(path);
            QFAIL("no error for an unreadable file");
        } catch (const UserFacingError &e) {
            QVERIFY2(e.message().startsWith(u"歌詞ファイルを読み込めませんでした: "_s), qPrintable(e.message()));
            QVERIFY2(e.message().contains(QDir::toNativeSeparators(path)), qPrintable(e.message()));
        }
    }

    // Whatever road a path comes by (a drop, the command line, a song's
    // matching lyrics), the reader itself refuses what it cannot read whole:
    // a device that never ends, a pipe that would wait for a writer, a file
    // past the size cap. Each is named with its reason.
    void refuses_what_is_no_lyrics_file_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("reason");
        const QString not_regular = u"通常のファイルではありません"_s;
        // Each arg call fills the lowest numbered marker left: the first puts in the file's size,
        // the second the cap.
        const QString too_large = u"ファイルが大きすぎます（%1 バイト、読めるのは %2 バイトまで）"_s
                                      .arg(LYRICS_FILE_MAX_BYTES + 1)
                                      .arg(LYRICS_FILE_MAX_BYTES);

        // Reading this device gives zero bytes without end, so the refusal has to rest on the kind
        // of file and come before any attempt to read it all.
        QTest::newRow("a device without end") << u"/dev/zero"_s << not_regular;
        const QString fifo = path_of(u"pipe.lrc"_s);
        // mkfifo fails if the name is taken, and the second half accepts a pipe that is already
        // there. A plain open for reading would block until a writer came, so a regression here
        // can show as a hang.
        QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0 || QFileInfo(fifo).exists());
        QTest::newRow("a pipe no one writes to") << fifo << not_regular;
        const QString link = path_of(u"zero.srt"_s);
        // The name looks like a subtitle file, but the check has to look at the link's target,
        // which is the device.
        QVERIFY(QFile::link(u"/dev/zero"_s, link) || QFileInfo(link).isSymLink());
        QTest::newRow("a subtitle name linked to a device") << link << not_regular;
        // Sparse: a byte past the cap costs no disk.
        const QString large = path_of(u"large.lrc"_s);
        {
            // The inner scope closes the file before a reader opens it.
            QFile file(large);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.resize(LYRICS_FILE_MAX_BYTES + 1));
        }
        QTest::newRow("a byte past the cap") << large << too_large;
    }

    void refuses_what_is_no_lyrics_file()
    {
        QFETCH(QString, path);
        QFETCH(QString, reason);
        // The two-argument form fills both markers in one pass, so a percent sign with a digit in
        // the path is not taken for a marker.
        const QString expected = u"歌詞ファイルを読み込めませんでした: %1 (%2)"_s.arg(QDir::toNativeSeparators(path), reason);
        // Generic because the readers return different types; the value is thrown away and only
        // the message matters.
        const auto refusal = [](const auto &read) {
            try {
                (void)read();
            } catch (const UserFacingError &e) {
                return e.message();
            }
            // An empty result means that the read went through, and it then fails the comparison
            // with the expected message.
            return QString();
        };
        // The parser, the raw byte reader and the subtitle reader must refuse with the same words,
        // whichever of them a caller uses.
        QCOMPARE(refusal([&path] { return parse_lrc_or_txt(path); }), expected);
        QCOMPARE(refusal([&path] { return read_lyrics_file_bytes(path); }), expected);
        // The subtitle reader needs a format, so it is tried only for paths whose name gives one;
        // an empty optional must not be dereferenced.
        if (const std::optional<SubtitleFormat> format = subtitle_format_of(path))
            QCOMPARE(refusal([&path, format] { return read_subtitle_file(path, *format); }), expected);
    }

    // The cap is inclusive: a file of exactly the cap is read, one byte more is refused by the
    // test above.
    void reads_a_file_at_the_cap()
    {
        const QString path = path_of(u"at-cap.lrc"_s);
        {
            QFile file(path);
            // The line is 12 bytes: ten for the time tag, one letter and the line break. The
            // resize stretches the file to the cap without writing the rest.
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write("[00:01.00]a\n") == 12
                    && file.resize(LYRICS_FILE_MAX_BYTES));
        }
        const QByteArray bytes = read_lyrics_file_bytes(path);
        // Comparing the full size catches a read that stops short.
        QCOMPARE(bytes.size(), LYRICS_FILE_MAX_BYTES);
        QVERIFY(bytes.startsWith("[00:01.00]a\n"));
    }

    void parse_binary_file()
    {
        QByteArray bytes;
        // 37 is odd, so each run of 256 steps gives every byte value once, in a mixed order that
        // starts 11, 48, 85. The 4096 bytes hold 16 such runs.
        for (int i = 0; i < 4096; ++i)
            bytes.append(char((i * 37 + 11) & 0xFF));
        const ParsedLyrics p = parse_bytes(u"binary.bin"_s, bytes);
        // Decoded somehow, without an error; the text cannot hold invalid code units.
        for (const QString &line : p.lines)
            QVERIFY(line.isValidUtf16());
    }

    void parse_nul_bytes()
    {
        // The length 13 is explicit because the literal has NULs inside and at its end. NUL counts
        // as an ordinary character: it neither ends a line nor gets trimmed from the tag value.
        const QByteArray bytes("a\0b\n[ti:x\0]\n\0", 13);
        const ParsedLyrics p = parse_bytes(u"nul.lrc"_s, bytes);
        QCOMPARE(p.metadata.ti, QString(u"x\0"_s));
        QCOMPARE(p.metadata.ti.size(), 2);
        QCOMPARE(p.lines.size(), 2);
        QCOMPARE(p.lines.at(0), QString(u"a\0b"_s));
        QCOMPARE(p.lines.at(0).size(), 3);
        // The NUL after the last break is a line of its own, one character long.
        QCOMPARE(p.lines.at(1).size(), 1);
    }

    // ---- writing ----

    // One reading of the setting for the writers and the settings dialog.
    void terminator_data()
    {
        // Only the exact text "lf" gives LF. Case, spaces, an empty setting or an unknown word
        // lead to CRLF.
        QTest::addColumn<QString>("setting");
        QTest::addColumn<bool>("lf");
        QTest::newRow("lf") << u"lf"_s << true;
        QTest::newRow("crlf") << u"crlf"_s << false;
        QTest::newRow("upper case LF") << u"LF"_s << false;
        QTest::newRow("cr") << u"cr"_s << false;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("lf with a space") << u" lf"_s << false;
    }

    void terminator()
    {
        QFETCH(QString, setting);
        QFETCH(bool, lf);
        // Two functions read the same setting and must agree, or the choice shown and the bytes
        // written would differ.
        QCOMPARE(line_break_of_setting(setting), lf ? LineBreak::lf : LineBreak::crlf);
        QCOMPARE(line_terminator(setting), lf ? u"\n"_s : u"\r\n"_s);
    }

    void lrc_bytes_worked_example()
    {
        LyricsMetadata meta;
        meta.ti = u"A"_s;
        meta.al = u"B"_s;
        const QStringList lines{u"[00:01.00]x"_s, QString()};
        // Empty fields write no tag at all, so ar is absent. Each line gets a break, the last one
        // too, so the empty last line shows as a second break.
        QCOMPARE(build_lrc_bytes(meta, lines, u"lf"_s), QByteArray("[ti:A]\n[al:B]\n[00:01.00]x\n\n"));
        QCOMPARE(build_lrc_bytes(meta, lines, u"crlf"_s),
                 QByteArray("[ti:A]\r\n[al:B]\r\n[00:01.00]x\r\n\r\n"));
        QCOMPARE(build_lrc_bytes(meta, lines, u"mac"_s),
                 QByteArray("[ti:A]\r\n[al:B]\r\n[00:01.00]x\r\n\r\n"));
    }

    void lrc_bytes_all_fields()
    {
        // A single space is not empty and is written as a tag. The value "al]" gives two brackets
        // in a row, of which the reader cuts one, so the round trip below returns it whole.
        const LyricsMetadata meta{u"歌"_s, u" "_s, u"al]"_s, u"by"_s, u"-50"_s};
        const QByteArray got = build_lrc_bytes(meta, {u"  [00:01.00] 歌詞 "_s}, u"lf"_s);
        QCOMPARE(got, QString(u"[ti:歌]\n[ar: ]\n[al:al]]\n[by:by]\n[offset:-50]\n  [00:01.00] 歌詞 \n"_s).toUtf8());
        QVERIFY(!got.startsWith("\xEF\xBB\xBF"));
        // With nothing to write the result is no bytes, not a lone line break.
        QCOMPARE(build_lrc_bytes(LyricsMetadata(), {}, u"lf"_s), QByteArray());
        QCOMPARE(build_lrc_bytes(LyricsMetadata(), {}, u"crlf"_s), QByteArray());
        // Round trip: the written text reads back as the same document.
        const ParsedLyrics back = parse_lyrics_text(decode_lyrics_bytes(got));
        QCOMPARE(back.metadata, meta);
        QCOMPARE(back.lines, QStringList{u"  [00:01.00] 歌詞 "_s});
    }

    void plain_bytes()
    {
        const QStringList raw{u"[00:01.00][00:02.00]  text  "_s, u"[00:03.00]"_s, QString(), u"歌詞"_s};
        QStringList trimmed;
        QStringList untrimmed;
        for (const QString &line : raw) {
            // With both flags set the text loses its time tags and the spaces on both sides: the
            // first line becomes "text". With both off, as below, it becomes "  text  ".
            trimmed.append(remove_leading_tags(line, true, true));
            untrimmed.append(remove_leading_tags(line, false, false));
        }
        // The line that held only a time tag turns into an empty line and is still written, so
        // four lines in give four out.
        QCOMPARE(build_plain_bytes(trimmed, u"lf"_s), QString(u"text\n\n\n歌詞\n"_s).toUtf8());
        QCOMPARE(build_plain_bytes(untrimmed, u"crlf"_s), QString(u"  text  \r\n\r\n\r\n歌詞\r\n"_s).toUtf8());
        QCOMPARE(build_plain_bytes(trimmed, u"other"_s), QString(u"text\r\n\r\n\r\n歌詞\r\n"_s).toUtf8());
        QCOMPARE(build_plain_bytes({}, u"lf"_s), QByteArray());
    }

    void suffix_data()
    {
        QTest::addColumn<QString>("audio");
        QTest::addColumn<QString>("lrc");
        // Only the part from the last dot is replaced.
        QTest::newRow("two dots") << u"a.b.mp3"_s << u"a.b.lrc"_s;
        QTest::newRow("no suffix") << u"song"_s << u"song.lrc"_s;
        // A dot at the very end starts no suffix, so the new one is added after it and two dots
        // result.
        QTest::newRow("final dot") << u"song."_s << u"song..lrc"_s;
        // A dot at the start belongs to the name, as in a hidden file, so nothing is cut.
        QTest::newRow("leading dot") << u".mp3"_s << u".mp3.lrc"_s;
        QTest::newRow("folder kept") << u"/music/x/a.b.mp3"_s << u"/music/x/a.b.lrc"_s;
        // Only the last part of the path is searched; cutting at the folder's dot would give
        // "/music/v1.lrc".
        QTest::newRow("dotted folder, no suffix") << u"/music/v1.2/song"_s << u"/music/v1.2/song.lrc"_s;
        QTest::newRow("dotted folder, leading dot") << u"/music/v1.2/.mp3"_s << u"/music/v1.2/.mp3.lrc"_s;
        QTest::newRow("dotted folder, final dot") << u"/a.b/song."_s << u"/a.b/song..lrc"_s;
        QTest::newRow("japanese") << u"/曲/歌.flac"_s << u"/曲/歌.lrc"_s;
        // The second dot is not at the start, so it does begin a suffix, and the name before it is
        // a single dot.
        QTest::newRow("two leading dots") << u"..mp3"_s << u"..lrc"_s;
    }

    void suffix()
    {
        QFETCH(QString, audio);
        QFETCH(QString, lrc);
        QCOMPARE(replace_suffix(audio, u".lrc"_s), lrc);
        QString txt = lrc;
        // Both suffixes are four characters long, so the expected .txt name comes from the same
        // row by swapping the last four.
        txt.replace(txt.size() - 4, 4, u".txt"_s);
        QCOMPARE(replace_suffix(audio, u".txt"_s), txt);
    }

    void atomic_write_creates_and_replaces()
    {
        const QString path = path_of(u"out.lrc"_s);
        write_file_atomically(path, QByteArray("one\r\n"));
        QCOMPARE(read_all(path), QByteArray("one\r\n"));
        write_file_atomically(path, QByteArray("two\n"));
        QCOMPARE(read_all(path), QByteArray("two\n"));
        // Empty content leaves an empty file; it does not remove the old one.
        write_file_atomically(path, QByteArray());
        QVERIFY(QFileInfo(path).isFile());
        QCOMPARE(QFileInfo(path).size(), 0);
        // No temporary files are left behind.
        const QStringList left = QDir(m_dir.path()).entryList({u"out.lrc*"_s}, QDir::Files | QDir::Hidden);
        QCOMPARE(left, QStringList{u"out.lrc"_s});
    }

    // A save replaces the file by a new one: it keeps the old one's owner,
    // group and permission bits.
    void atomic_write_keeps_owner_and_mode_data()
    {
        QTest::addColumn<uint>("uid");
        QTest::addColumn<uint>("gid");
        QTest::addColumn<uint>("mode");
        // The numbers need no matching account, since chown takes any id. Owner and group differ
        // in the next row, so a mix-up of the two would show.
        QTest::newRow("another user's, 0640") << 12345u << 12345u << 0640u;
        QTest::newRow("another user's, root's group, 0664") << 12345u << 0u << 0664u;
        QTest::newRow("root's, 0600") << 0u << 0u << 0600u;
        QTest::newRow("root's, 0755") << 0u << 0u << 0755u;
    }

    void atomic_write_keeps_owner_and_mode()
    {
        QFETCH(uint, uid);
        QFETCH(uint, gid);
        QFETCH(uint, mode);
        if (::geteuid() != 0)
            QSKIP("only root can give a file to another user");
        const QString path = path_of(u"owned.lrc"_s);
        const QByteArray name = QFile::encodeName(path);
        write_file_atomically(path, QByteArray("one\n"));
        // Owner first, then mode, because a change of owner may clear some mode bits.
        QCOMPARE(::chown(name.constData(), uid_t(uid), gid_t(gid)), 0);
        QCOMPARE(::chmod(name.constData(), mode_t(mode)), 0);
        // The write under test: the new file is made by root, so owner, group and mode match only
        // if they are carried over from the old one.
        write_file_atomically(path, QByteArray("two\n"));
        QCOMPARE(read_all(path), QByteArray("two\n"));
        // The struct keyword is needed because a function has the same name as the type.
        struct stat after {};
        QCOMPARE(::stat(name.constData(), &after), 0);
        QCOMPARE(uint(after.st_uid), uid);
        QCOMPARE(uint(after.st_gid), gid);
        // The mask drops the file type bits that st_mode also carries: 0100640 becomes 0640.
        QCOMPARE(uint(after.st_mode & 07777), mode);
        // The next row starts with no file, so its first write creates one instead of taking over
        // this row's owner and mode.
        QVERIFY(QFile::remove(path));
    }

    void atomic_write_missing_folder()
    {
        const QString path = path_of(u"missing/sub/out.lrc"_s);
        expect_write_failure(path);
        // Looks at the topmost missing folder: a failed write must not leave even part of the path
        // behind.
        QVERIFY(!QFileInfo::exists(path_of(u"missing"_s)));
    }

    void atomic_write_target_is_folder()
    {
        const QString path = path_of(u"adir.lrc"_s);
        QVERIFY(QDir().mkpath(path));
        // The file inside shows that the folder was neither emptied nor replaced.
        QVERIFY(test::write_all(path + u"/inside"_s, "keep"));
        expect_write_failure(path);
        QVERIFY(QFileInfo(path).isDir());
        QCOMPARE(read_all(path + u"/inside"_s), QByteArray("keep"));
    }

    void atomic_write_file_as_folder_component()
    {
        const QString file = path_of(u"plain.file"_s);
        QVERIFY(test::write_all(file, "old bytes\x00\xFF"));
        // Uses a plain file as if it were a folder, so there is no place to create the new file.
        expect_write_failure(file + u"/out.lrc"_s);
        QCOMPARE(read_all(file), QByteArray("old bytes\x00\xFF"));
    }

    void atomic_write_existing_file_stays_intact()
    {
        // /proc refuses new files even to root, so the temporary file cannot be
        // made and the existing file must stay as it was.
        const QString path = u"/proc/self/comm"_s;
        if (!QFileInfo::exists(path))
            QSKIP("no /proc");
        // Writing straight into this file would change the process name, so a fallback to writing
        // in place would show as a difference.
        const QByteArray before = read_all(path);
        expect_write_failure(path);
        QCOMPARE(read_all(path), before);
    }

    void atomic_write_read_only_folder()
    {
        // Root writes through every permission bit.
        if (::geteuid() == 0) {
            test::rerun_as_unprivileged_user();
            return;
        }
        const QString folder = path_of(u"ro"_s);
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + u"/song.lrc"_s;
        QVERIFY(test::write_all(path, "old\n"));
        // Without the write bit no new file can be made in the folder, though the old file itself
        // could still be written. The failure shows that the write does not fall back to changing
        // the old file in place.
        QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        expect_write_failure(path);
        QCOMPARE(read_all(path), QByteArray("old\n"));
        // Gives the write bit back so that the temporary folder can be cleared at the end.
        QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    }

    // A lyric written as a metadata tag is saved as it is, and a file read
    // again takes it for metadata: exactly the lines named beforehand are
    // the ones the reading takes out, so a save can say which before it writes.
    void write_then_parse_round_trip_data()
    {
        QTest::addColumn<QStringList>("lines");
        // Zero-based positions in rising order, on which the removal loop in the test relies.
        QTest::addColumn<QList<qsizetype>>("named");
        // "[ti]" has no colon and "ti:x" no opening bracket, so neither is a tag.
        QTest::newRow("timed and empty lines")
            << QStringList{u"[00:01.00]歌"_s, QString(), u"[ti]"_s, u"ti:x"_s} << QList<qsizetype>{};
        QTest::newRow("a lyric like the artist tag")
            << QStringList{u"[ar:Lyric]"_s, u"[00:01.00]歌"_s, QString()} << QList<qsizetype>{0};
        // Only "a" at 0 and "b" at 3 remain. An empty value still makes a tag line.
        QTest::newRow("each of the five tags, one without its bracket")
            << QStringList{u"a"_s, u"[ti:t]"_s, u"[al:x"_s, u"b"_s, u"[by:]"_s, u"[offset:+5]"_s, u"[ar:]"_s}
            << QList<qsizetype>{1, 2, 4, 5, 6};
        QTest::newRow("tags the reader leaves as lyrics")
            << QStringList{u"[TI:upper]"_s, u" [ti:space]"_s, u"[length:03:20]"_s, u"x[ti:x]"_s, u"　[ar:x]"_s}
            << QList<qsizetype>{};
    }

    void write_then_parse_round_trip()
    {
        QFETCH(QStringList, lines);
        QFETCH(QList<qsizetype>, named);
        QCOMPARE(lines_read_as_metadata(lines), named);

        const LyricsMetadata meta{u"T"_s, u"A"_s, QString(), QString(), QString()};
        const QString path = path_of(u"round.lrc"_s);
        // The header tags come first in the file and the lines after them, so a lyric that looks
        // like a tag is read later than the real one and wins.
        write_file_atomically(path, build_lrc_bytes(meta, lines, u"crlf"_s));
        const ParsedLyrics p = parse_lrc_or_txt(path);
        QStringList kept = lines;
        // Goes from the last position to the first, because a removal shifts what follows. With 1
        // and 2 named, taking out 1 first would move the other to 1, and the wrong line would go
        // next.
        for (qsizetype i = named.size() - 1; i >= 0; --i)
            kept.removeAt(named.at(i));
        QCOMPARE(p.lines, kept);
        if (named.isEmpty())
            QCOMPARE(p.metadata, meta);
        else
            QVERIFY(!(p.metadata == meta)); // the lines named overwrite what was there
    }
};

// Runs with a core application, so no display is needed. The moc output is included below because
// the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestLyricsFile)
#include "test_lyrics_file.moc"

// An independent reader of the subtitle files the program writes: FFmpeg,
// run as a real child, converts each SubRip, WebVTT and ASS file to SubRip
// on its standard output. Every cue must come back at its times (within 1 ms;
// ASS holds centiseconds) with its text, and nothing else.

#include "lyrics/subtitle_export.h"
#include "tests/support/test_support.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace tavrinel;

Q_DECLARE_METATYPE(tavrinel::ExportFormat)

namespace {

const QStringList LINES{
    u"[00:01.00]はじめの行"_s,
    u"[00:03.50]<00:03.50>夜明けの <00:04.34>歌が<00:06.40>"_s,
    u"[00:07.00]"_s,
    u"[00:10.00][00:40.00]<00:10.00>くり<00:10.50>かえし<00:11.20>"_s,
    u"[00:12.345]ミリ秒の行 & <記号>"_s,
    u"[00:20.00]Hello, world!"_s,
    // Braces open an override block and a backslash an escape ("\\N" is a
    // line break) in ASS; a backslash at a word's end would join the next
    // word's karaoke block. The writers must keep each as text.
    u"[00:50.00]<00:50.00>{波括弧} <00:51.00>改\\N行 <00:52.00>C:\\dir\\<00:53.00>"_s,
    u"[61:02.03]一時間後"_s,
};
constexpr qint64 SONG_MS = 3670005; // ASS rounds it to 3670.01 s

struct ReadCue {
    qint64 start_ms = 0;
    qint64 end_ms = 0;
    QString text;
};

// first is the capture group holding the hours; minutes, seconds and milliseconds follow it.
// 01:01:02,030 gives ((1 * 60 + 1) * 60 + 2) * 1000 + 30 = 3662030.
qint64 srt_ms(const QRegularExpressionMatch &m, int first)
{
    return ((m.captured(first).toLongLong() * 60 + m.captured(first + 1).toLongLong()) * 60
            + m.captured(first + 2).toLongLong())
        * 1000
        + m.captured(first + 3).toLongLong();
}

// The SubRip text ffmpeg prints, read block by block.
QList<ReadCue> read_srt(const QString &text)
{
    static const QRegularExpression timing(u"^(\\d+):(\\d\\d):(\\d\\d),(\\d\\d\\d) --> (\\d+):(\\d\\d):(\\d\\d),(\\d\\d\\d)$"_s);
    QList<ReadCue> cues;
    // An empty line separates blocks, so this reader suits only cues whose text has no empty line,
    // as is the case for LINES.
    const QStringList blocks = QString(text).remove(u'\r').split(u"\n\n"_s, Qt::SkipEmptyParts);
    for (const QString &block : blocks) {
        const QStringList lines = block.split(u'\n');
        // A block needs a number, a timing line and text. One bad block discards everything read
        // so far, so the caller's count check fails instead of comparing a partial list.
        if (lines.size() < 3)
            return {};
        const QRegularExpressionMatch m = timing.match(lines.at(1));
        if (!m.hasMatch())
            return {};
        cues.append({srt_ms(m, 1), srt_ms(m, 5), lines.mid(2).join(u'\n')});
    }
    return cues;
}

// FFmpeg holds every subtitle as ASS text and prints it to SubRip as it
// holds it: braces escaped as "\\{" "\\}" (by its WebVTT reader, or as the
// ASS file has them) and a word joiner kept where the ASS writer put one
// after a backslash. Read back, those are the characters a player shows.
QString as_shown(QString text)
{
    text.replace(u"\\{"_s, u"{"_s).replace(u"\\}"_s, u"}"_s);
    return text.replace(u"\\\u2060"_s, u"\\"_s);
}

QString ffmpeg_as_srt(const QString &path, QString *errors)
{
    QProcess ffmpeg;
    // "-v error" keeps banners and progress off standard error, so any text there is a real
    // complaint. The final "-" sends the SubRip to standard output.
    ffmpeg.start(QStringLiteral(TAVRINEL_FFMPEG), {u"-v"_s, u"error"_s, u"-i"_s, path, u"-f"_s, u"srt"_s, u"-"_s});
    // A failed start, more than 60 seconds, a crash or a non-zero exit all return a null string
    // and leave *errors untouched.
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitStatus() != QProcess::NormalExit || ffmpeg.exitCode() != 0)
        return QString();
    *errors = QString::fromUtf8(ffmpeg.readAllStandardError());
    return QString::fromUtf8(ffmpeg.readAllStandardOutput());
}

} // namespace

class TestSubtitleExportFfmpeg : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;

private slots:
    void ffmpeg_reads_every_cue_data()
    {
        QTest::addColumn<ExportFormat>("format");
        QTest::addColumn<QString>("newline");
        QTest::addColumn<QString>("name");
        // File names differ from row to row because the rows share the directory.
        QTest::newRow("SubRip, CR LF") << ExportFormat::srt << u"crlf"_s << u"lyrics.srt"_s;
        QTest::newRow("SubRip, LF") << ExportFormat::srt << u"lf"_s << u"lyrics-lf.srt"_s;
        QTest::newRow("WebVTT, CR LF") << ExportFormat::webvtt << u"crlf"_s << u"lyrics.vtt"_s;
        QTest::newRow("WebVTT, LF") << ExportFormat::webvtt << u"lf"_s << u"lyrics-lf.vtt"_s;
        QTest::newRow("ASS, CR LF") << ExportFormat::ass << u"crlf"_s << u"lyrics.ass"_s;
        QTest::newRow("ASS, LF") << ExportFormat::ass << u"lf"_s << u"lyrics-lf.ass"_s;
    }

    void ffmpeg_reads_every_cue()
    {
        QFETCH(ExportFormat, format);
        QFETCH(QString, newline);
        QFETCH(QString, name);
        QVERIFY(dir.isValid());
        CueOptions options;
        options.song_length_ms = SONG_MS;
        const QList<LyricCue> cues = build_cues(LINES, options);
        QCOMPARE(cues.size(), 8);
        const QString path = QDir(dir.path()).filePath(name);
        write_file_atomically(path, build_export_bytes(format, cues, {u"題名"_s, u"歌手"_s, {}, {}, {}}, newline));

        QString errors;
        const QString output = ffmpeg_as_srt(path, &errors);
        QVERIFY2(!output.isEmpty(), qPrintable(u"ffmpeg could not read "_s + name));
        QCOMPARE(errors, QString());
        const QList<ReadCue> read = read_srt(output);
        QCOMPARE(read.size(), cues.size());
        for (qsizetype i = 0; i < cues.size(); ++i) {
            const LyricCue &cue = cues.at(i);
            QString text = read.at(i).text;
            qint64 start = cue.start_ms;
            qint64 end = cue.end_ms;
            if (format == ExportFormat::ass) {
                // ffmpeg names the style's font around the text it converts.
                static const QRegularExpression font(u"^<font face=\"([^\"]*)\" size=\"72\">(.*)</font>$"_s);
                const QRegularExpressionMatch m = font.match(text);
                QVERIFY2(m.hasMatch(), qPrintable(text));
                QCOMPARE(m.captured(1), u"Noto Sans CJK JP"_s);
                text = m.captured(2);
                start = (start + 5) / 10 * 10;
                end = (end + 5) / 10 * 10;
            }
            const QString where = u"cue %1 (%2)"_s.arg(i + 1).arg(cue.text);
            QVERIFY2(qAbs(read.at(i).start_ms - start) <= 1,
                     qPrintable(where + u": starts at %1, not %2"_s.arg(read.at(i).start_ms).arg(start)));
            QVERIFY2(qAbs(read.at(i).end_ms - end) <= 1,
                     qPrintable(where + u": ends at %1, not %2"_s.arg(read.at(i).end_ms).arg(end)));
            if (format != ExportFormat::srt)
                text = as_shown(text);
            QString expected = cue.text;
            // FFmpeg reads "\\N" in SubRip and WebVTT as ASS does, as a line
            // break; only the ASS writer can keep it as text.
            if (format != ExportFormat::ass)
                expected.replace(u"\\N"_s, u"\n"_s);
            QCOMPARE(text, expected);
        }
        // The stamps themselves, as the reader saw them.
        QCOMPARE(read.at(0).start_ms, 1000);
        QCOMPARE(read.at(1).start_ms, 3500);
        QCOMPARE(read.at(1).end_ms, 6400);
        QCOMPARE(read.at(2).start_ms, 10000);
        QCOMPARE(read.at(5).start_ms, 40000);
        QCOMPARE(read.at(6).start_ms, 50000);
        QCOMPARE(read.at(6).end_ms, 53000);
        QCOMPARE(read.at(7).start_ms, 3662030);
        QCOMPARE(read.at(7).end_ms, format == ExportFormat::ass ? SONG_MS + 5 : SONG_MS);
    }

    // A duet: each singer named where the format names one, the translation
    // under its line, the background vocals at their own times.
    void ffmpeg_reads_voices_data()
    {
        QTest::addColumn<ExportFormat>("format");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("expected"); // "start end text" per cue, as ffmpeg prints it
        QTest::newRow("SubRip") << ExportFormat::srt << u"duet.srt"_s
                                << QStringList{u"1000 2000 Aoi: こんにちは\\nHello"_s, u"1200 3000 (ooh)"_s,
                                               u"3000 5000 Ren: 世界"_s};
        QTest::newRow("WebVTT") << ExportFormat::webvtt << u"duet.vtt"_s
                                << QStringList{u"1000 2000 こんにちは\\nHello"_s, u"1200 3000 (ooh)"_s, u"3000 5000 世界"_s};
        QTest::newRow("ASS") << ExportFormat::ass << u"duet.ass"_s
                             << QStringList{u"1000 2000 72 こんにちは"_s, u"1000 2000 48 Hello"_s, u"1200 3000 56 {\\an8}ooh"_s,
                                            u"3000 5000 72 世界"_s};
    }

    void ffmpeg_reads_voices()
    {
        QFETCH(ExportFormat, format);
        QFETCH(QString, name);
        QFETCH(QStringList, expected);
        LyricsVoices voices{{{u"v1"_s, u"Aoi"_s, SingerKind::person}, {u"v2"_s, u"Ren"_s, SingerKind::person}},
                            {LineVoice{u"v1"_s, false, {TextLayer{LayerKind::translation, u"en"_s, u"Hello"_s}}},
                             LineVoice{{}, true, {}}, LineVoice{u"v2"_s, false, {}}}};
        const QStringList lines{u"[00:01.00]<00:01.00>こん<00:01.50>にちは<00:02.00>"_s, u"[00:01.20]ooh"_s,
                                u"[00:03.00]世界"_s};
        CueOptions options;
        options.song_length_ms = 5000;
        const QString path = QDir(dir.path()).filePath(name);
        write_file_atomically(path, build_voiced_export_bytes(format, build_voiced_cues(lines, voices, options), {},
                                                              voices.singers, u"lf"_s));
        QString errors;
        const QString output = ffmpeg_as_srt(path, &errors);
        QVERIFY2(!output.isEmpty(), qPrintable(u"ffmpeg could not read "_s + name));
        QCOMPARE(errors, QString());
        QStringList read;
        static const QRegularExpression font(u"^<font face=\"[^\"]*\" size=\"(\\d+)\"[^>]*>(.*)</font>$"_s,
                                             QRegularExpression::DotMatchesEverythingOption);
        for (const ReadCue &cue : read_srt(output)) {
            QString text = cue.text;
            if (const QRegularExpressionMatch m = font.match(text); format == ExportFormat::ass && m.hasMatch())
                text = m.captured(1) + u' ' + m.captured(2);
            read.append(u"%1 %2 %3"_s.arg(cue.start_ms).arg(cue.end_ms).arg(text.replace(u'\n', u"\\n"_s)));
        }
        QCOMPARE(read, expected);
    }
};

QTEST_GUILESS_MAIN(TestSubtitleExportFfmpeg)
#include "test_subtitle_export_ffmpeg.moc"

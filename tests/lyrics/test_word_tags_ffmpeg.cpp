// An independent reader of what the program writes: FFmpeg's LRC demuxer,
// run as a real ffprobe / ffmpeg child, reads a file whose lines were
// stamped word by word and saved by the program's own routine. Each subtitle
// event must start at its line's time, and the word tags stay inside the
// event's text for readers that know them.

#include "lyrics/lyrics_file.h"
#include "lyrics/word_segments.h"
#include "tests/support/test_support.h"

#include <QDir>
#include <QProcess>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace tavrinel;

namespace {

// The line after one Return per time, the last one ending it.
QString stamped_word_by_word(const QString &text, const QList<qint64> &times)
{
    QString line = text;
    for (const qint64 ms : times)
        line = stamp_next_word(line, ms).value().line;
    return line;
}

// ffprobe or ffmpeg beside the ffmpeg the tests use; its standard output.
QByteArray run_tool(const QString &tool, const QStringList &arguments)
{
    const QString program = QFileInfo(QStringLiteral(TAVRINEL_FFMPEG)).dir().filePath(tool);
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        qFatal("%s failed: %s", qPrintable(tool), process.readAllStandardError().constData());
    return process.readAllStandardOutput();
}

} // namespace

class TestWordTagsFfmpeg : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;

private slots:
    void ffmpeg_reads_the_line_times_data()
    {
        QTest::addColumn<QString>("newline");
        QTest::addColumn<LyricsMetadata>("metadata");
        QTest::newRow("CR LF, with metadata")
            << u"crlf"_s << LyricsMetadata{u"夜明けの歌"_s, u"歌手"_s, QString(), QString(), QString()};
        QTest::newRow("LF, no metadata") << u"lf"_s << LyricsMetadata{};
    }

    void ffmpeg_reads_the_line_times()
    {
        QFETCH(QString, newline);
        QFETCH(LyricsMetadata, metadata);
        QVERIFY(dir.isValid());

        const QStringList lines{
            stamped_word_by_word(u"夜明けの歌"_s, {12000, 12840, 13500, 14904}),
            stamped_word_by_word(u"Hello, world!"_s, {15500, 16000, 17250}),
            end_words_early(stamped_word_by_word(u"[00:20.00]one two three"_s, {20010, 21000}), 22000).value(),
            u"[01:02.35]"_s,
        };
        QCOMPARE(lines.at(0), u"[00:12.00]<00:12.00>夜明け<00:12.84>の<00:13.50>歌<00:14.90>"_s);
        QCOMPARE(lines.at(2), u"[00:20.00]<00:20.01>one <00:21.00>two three<00:22.00>"_s);
        const QString path = QDir(dir.path()).filePath(u"song.lrc"_s);
        write_file_atomically(path, build_lrc_bytes(metadata, lines, newline));

        const QByteArray starts = run_tool(u"ffprobe"_s, {u"-v"_s, u"error"_s, u"-show_entries"_s, u"packet=pts_time"_s,
                                                          u"-of"_s, u"csv=p=0"_s, path});
        QCOMPARE(QString::fromUtf8(starts).split(u'\n', Qt::SkipEmptyParts),
                 (QStringList{u"12.000000"_s, u"15.500000"_s, u"20.000000"_s, u"62.350000"_s}));

        // As SubRip: each event's text is its line without the line tag (the
        // last, empty event is left out: its text is no line).
        const QString srt =
            QString::fromUtf8(run_tool(u"ffmpeg"_s, {u"-v"_s, u"error"_s, u"-i"_s, path, u"-f"_s, u"srt"_s, u"-"_s}));
        const QStringList events = srt.split(u"\n\n"_s, Qt::SkipEmptyParts);
        QVERIFY2(events.size() >= 3, qPrintable(srt));
        const QStringList expected_heads{u"00:00:12,000 --> 00:00:15,500"_s, u"00:00:15,500 --> 00:00:20,000"_s,
                                         u"00:00:20,000 --> 00:01:02,350"_s};
        for (qsizetype i = 0; i < 3; ++i) {
            const QStringList rows = events.at(i).split(u'\n');
            QCOMPARE(rows.value(1), expected_heads.at(i));
            QCOMPARE(rows.value(2), lines.at(i).mid(10));
        }
    }
};

QTEST_GUILESS_MAIN(TestWordTagsFfmpeg)
#include "test_word_tags_ffmpeg.moc"

// Replays the fuzzers' seed corpora and every input a fuzzer ever failed on
// through the same checks the fuzz targets make, so a regression shows in
// the ordinary suite without clang or libFuzzer.

#include "fuzz/fuzz_checks.h"
#include "waveform/audio_decode.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace tavrinel;

namespace {

QByteArray read_all(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return file.readAll();
}

// One row per file of fuzz/corpus/<target> and fuzz/regressions/<target>.
void add_rows(const QString &target)
{
    QTest::addColumn<QString>("path");
    int rows = 0;
    for (const QString &kind : {QStringLiteral("corpus"), QStringLiteral("regressions")}) {
        const QDir dir(QStringLiteral(TAVRINEL_FUZZ_DIR "/") + kind + u'/' + target);
        for (const QString &name : dir.entryList(QDir::Files, QDir::Name)) {
            QTest::newRow(qPrintable(kind + u'/' + name)) << dir.filePath(name);
            ++rows;
        }
    }
    if (rows == 0)
        qFatal("no inputs for %s under %s", qPrintable(target), TAVRINEL_FUZZ_DIR);
}

} // namespace

class TestFuzzCorpus : public QObject
{
    Q_OBJECT

    QTemporaryDir work;

private slots:
    void initTestCase()
    {
        QVERIFY(work.isValid());
        // As in the audio fuzzer: the decoders alone, ffmpeg out of reach.
        qputenv("PATH", QFile::encodeName(work.path()));
        QVERIFY(!_get_ffmpeg_cmd().has_value());
    }

    void lyrics_data() { add_rows(QStringLiteral("lyrics")); }
    void lyrics()
    {
        QFETCH(QString, path);
        const QString failure = fuzz::check_lyrics_bytes(read_all(path));
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    void time_tags_data() { add_rows(QStringLiteral("time_tags")); }
    void time_tags()
    {
        QFETCH(QString, path);
        const QString failure = fuzz::check_time_tag_bytes(read_all(path));
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    void audio_data() { add_rows(QStringLiteral("audio")); }
    void audio()
    {
        QFETCH(QString, path);
        const QByteArray bytes = read_all(path);
        const QString failure = fuzz::check_audio_bytes(bytes, work.path());
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        // The seeds are real files: each one decodes in-process.
        if (path.contains(QStringLiteral("/corpus/"))) {
            const QString copy = QDir(work.path()).filePath(QStringLiteral("input") + fuzz::audio_suffix_for(bytes));
            const std::optional<DecodedAudio> decoded = decode_in_process(copy, true);
            QVERIFY(decoded.has_value());
            QVERIFY(!decoded->channels.front().empty());
        }
    }

    // A header that claims 2^36 frames over a 0.1 s FLAC file: the file is
    // read in-process for what it really holds.
    void flac_with_absurd_frame_count()
    {
        const QString path = QDir(work.path()).filePath(QStringLiteral("claims.flac"));
        QVERIFY(QFile::copy(QStringLiteral(TAVRINEL_FUZZ_DIR "/regressions/audio/flac_header_claims_2pow36_frames.flac"),
                            path));
        const std::optional<DecodedAudio> decoded = decode_in_process(path, true);
        QVERIFY(decoded.has_value());
        QCOMPARE(decoded->rate, 8000);
        QCOMPARE(decoded->channels.front().size(), std::size_t(800));
    }
};

QTEST_GUILESS_MAIN(TestFuzzCorpus)
#include "test_fuzz_corpus.moc"

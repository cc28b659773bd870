// The quick look that decides whether a file may replace the open song at
// once: real files of each kind, written here, against the in-process
// decoders.

#include "tests/support/test_support.h"
#include "waveform/audio_probe.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace tavrinel;

class TestAudioProbe : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;

    [[nodiscard]] QString file(const QString &name) const { return QDir(dir.path()).filePath(name); }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        test::make_tone(file(u"tone.wav"_s), 1.0);
        for (const QString &suffix : {u"mp3"_s, u"flac"_s, u"ogg"_s, u"m4a"_s})
            test::run_ffmpeg({u"-i"_s, file(u"tone.wav"_s), file(u"tone."_s + suffix)});
        // An MP3 under a WAV name, and a WAV under an MP3 name.
        QVERIFY(QFile::copy(file(u"tone.mp3"_s), file(u"mp3 named.wav"_s)));
        QVERIFY(QFile::copy(file(u"tone.wav"_s), file(u"wav named.mp3"_s)));
        QVERIFY(test::write_all(file(u"notes.mp3"_s), QByteArray("these are notes, not a song\n").repeated(200)));
        QByteArray noise(8192, '\0');
        for (int i = 0; i < noise.size(); ++i)
            noise[i] = static_cast<char>((i * 7919 + 13) % 256);
        QVERIFY(test::write_all(file(u"noise.mp3"_s), noise));
        QVERIFY(test::write_all(file(u"empty.wav"_s), QByteArray()));
        // A WAV header that promises samples it does not hold.
        QVERIFY(test::write_all(file(u"header.wav"_s), test::read_all(file(u"tone.wav"_s)).left(44)));
        QVERIFY(QDir().mkpath(file(u"folder.mp3"_s)));
    }

    void tells_songs_from_other_files_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("reads");
        QTest::newRow("WAV") << u"tone.wav"_s << true;
        QTest::newRow("MP3") << u"tone.mp3"_s << true;
        QTest::newRow("FLAC") << u"tone.flac"_s << true;
        QTest::newRow("Ogg Vorbis") << u"tone.ogg"_s << true;
        QTest::newRow("an MP3 named .wav") << u"mp3 named.wav"_s << true;
        QTest::newRow("a WAV named .mp3") << u"wav named.mp3"_s << true;
        // Only the ffmpeg child reads AAC: the slower trial decides.
        QTest::newRow("AAC in MP4") << u"tone.m4a"_s << false;
        QTest::newRow("text named .mp3") << u"notes.mp3"_s << false;
        QTest::newRow("noise named .mp3") << u"noise.mp3"_s << false;
        QTest::newRow("an empty file") << u"empty.wav"_s << false;
        QTest::newRow("a WAV header alone") << u"header.wav"_s << false;
        QTest::newRow("a folder") << u"folder.mp3"_s << false;
        QTest::newRow("a missing file") << u"missing.mp3"_s << false;
    }

    void tells_songs_from_other_files()
    {
        QFETCH(QString, name);
        QFETCH(bool, reads);
        QCOMPARE(in_process_decoder_reads_start(file(name)), reads);
    }
};

QTEST_GUILESS_MAIN(TestAudioProbe)
#include "tst_audio_probe.moc"

// MPEG audio frame headers and the check that a file holds MPEG audio where
// an MP3 has it: real MP3s from the encoder (behind tags of several sizes),
// and bytes that only look like frames to a lenient reader.

#include "tests/support/test_support.h"
#include "waveform/mpeg_frames.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace tavrinel;

// Builds MPEG headers and whole files byte by byte and compares what mpeg_frame_at and
// has_mpeg_audio_frames make of them with the expected values. Each _data slot fills a table, and
// the slot of the same name runs once per row. The file rows share one MP3, encoded once in
// initTestCase, and one temporary directory. Registering the optional type lets a table column
// hold a length or nothing.
Q_DECLARE_METATYPE(std::optional<int>)

namespace {

// An ID3v2.4 header over size bytes of padding.
QByteArray id3v2_tag(int size)
{
    QByteArray tag("ID3\x04\x00\x00", 6);
    // The size goes in four bytes of seven bits each, highest first, and leaves out the ten header
    // bytes. 204800 becomes 00 0C 40 00, that is 12 * 16384 + 64 * 128.
    for (const int shift : {21, 14, 7, 0})
        tag.append(char((size >> shift) & 0x7F));
    return tag + QByteArray(size, '\0');
}

// count frames of the stream whose header is header, each filled to its length.
QByteArray frames(const QByteArray &header, int length, int count)
{
    // length counts the header too, so it must be at least header.size(). The filler holds no
    // 0xFF, so no frame sync can begin inside a body.
    QByteArray frame = header + QByteArray(length - header.size(), '\x55');
    return frame.repeated(count);
}

const QByteArray MP3_128K_44K("\xFF\xFB\x90\x00", 4); // MPEG 1 layer III, 128 kbit/s, 44.1 kHz: 417 bytes

} // namespace

class TestMpegFrames : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    QByteArray encoded; // an MP3 the encoder wrote

    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        return test::write_all(path, bytes) ? path : QString();
    }

private slots:
    // Qt Test runs this before the other slots and skips them if it fails, so no row works with an
    // empty encoded.
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        const QString song = dir.filePath(u"encoded.mp3"_s);
        test::make_tone(song, 3.0, 44100, 2);
        encoded = test::read_all(song);
        QVERIFY(encoded.size() > 10'000);
    }

    void frame_header_data()
    {
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<std::optional<int>>("length");
        const std::optional<int> none;
        // For MPEG 1 layers II and III the length is 144 * bit rate / sample rate, rounded down,
        // plus any padding byte: 144 * 128000 / 44100 = 417.96, so 417, or 418 padded.
        QTest::newRow("MPEG 1 layer III, 128 kbit/s, 44.1 kHz") << MP3_128K_44K << std::optional<int>(417);
        QTest::newRow("the same, padded") << QByteArray("\xFF\xFB\x92\x00", 4) << std::optional<int>(418);
        QTest::newRow("MPEG 1 layer III, 320 kbit/s, 48 kHz") << QByteArray("\xFF\xFB\xE4\x00", 4)
                                                               << std::optional<int>(960);
        QTest::newRow("MPEG 2 layer III, 64 kbit/s, 22.05 kHz") << QByteArray("\xFF\xF3\x80\x00", 4)
                                                                 << std::optional<int>(208);
        QTest::newRow("MPEG 1 layer II, 192 kbit/s, 48 kHz") << QByteArray("\xFF\xFD\xA4\x00", 4)
                                                              << std::optional<int>(576);
        QTest::newRow("MPEG 1 layer I, 288 kbit/s, 44.1 kHz") << QByteArray("\xFF\xFF\x90\x00", 4)
                                                               << std::optional<int>(312);
        // From here on each header spoils one field of the valid FF FB 90 00 and must give no
        // frame.
        QTest::newRow("no sync") << QByteArray("\xFF\x1B\x90\x00", 4) << none;
        QTest::newRow("reserved version") << QByteArray("\xFF\xEB\x90\x00", 4) << none;
        QTest::newRow("reserved layer") << QByteArray("\xFF\xF9\x90\x00", 4) << none;
        QTest::newRow("free bit rate") << QByteArray("\xFF\xFB\x00\x00", 4) << none;
        QTest::newRow("bad bit rate") << QByteArray("\xFF\xFB\xF0\x00", 4) << none;
        QTest::newRow("reserved sample rate") << QByteArray("\xFF\xFB\x9C\x00", 4) << none;
        QTest::newRow("reserved emphasis") << QByteArray("\xFF\xFB\x90\x02", 4) << none;
    }
    void frame_header()
    {
        QFETCH(QByteArray, header);
        QFETCH(std::optional<int>, length);
        const std::optional<MpegFrame> frame = mpeg_frame_at(reinterpret_cast<const unsigned char *>(header.constData()));
        QCOMPARE(frame ? std::optional<int>(frame->length) : std::nullopt, length);
    }

    void frames_of_one_stream_share_a_key()
    {
        // Pass only headers that parse, since the key is read straight from the result.
        const auto key = [](const char *bytes) {
            return mpeg_frame_at(reinterpret_cast<const unsigned char *>(bytes))->key;
        };
        QCOMPARE(key("\xFF\xFB\x90\x00"), key("\xFF\xFB\x92\x00"));  // padding apart
        // A variable bit rate stream changes rate from frame to frame, so the rate can't be part
        // of the key.
        QCOMPARE(key("\xFF\xFB\x90\x00"), key("\xFF\xFB\xE0\x00"));  // another bit rate
        QVERIFY(key("\xFF\xFB\x90\x00") != key("\xFF\xFB\x94\x00")); // another sample rate
        QVERIFY(key("\xFF\xFB\x90\x00") != key("\xFF\xFD\x90\x00")); // another layer
        QVERIFY(key("\xFF\xFB\x90\x00") != key("\xFF\xF3\x90\x00")); // another version
    }

    void holds_mpeg_audio_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("holds");
        QTest::newRow("an MP3 the encoder wrote") << u"encoded"_s << true;
        QTest::newRow("behind a small ID3v2 tag") << u"tag 100"_s << true;
        QTest::newRow("behind a 200 KiB ID3v2 tag (cover art)") << u"tag 204800"_s << true;
        QTest::newRow("four frames in a row after some junk") << u"junk then frames"_s << true;
        QTest::newRow("a short file of two frames to its end") << u"two frames to the end"_s << true;
        // The 834 bytes of the row above pass because the file ends with them; with 20,000 other
        // bytes behind, two frames are too few.
        QTest::newRow("two frames, then other bytes") << u"two frames then junk"_s << false;
        // Each header sits just where the frame before it ends, 417 or 384 bytes on, so only the
        // change of key gives the mixture away.
        QTest::newRow("frames of two streams taking turns") << u"mixed streams"_s << false;
        QTest::newRow("the first frame past 64 KiB of junk") << u"late frames"_s << false;
        QTest::newRow("text") << u"text"_s << false;
        QTest::newRow("an empty file") << u"empty"_s << false;
        QTest::newRow("no file") << u"missing"_s << false;
    }
    void holds_mpeg_audio()
    {
        QFETCH(QString, kind);
        QFETCH(bool, holds);
        // Stays empty for the kinds without a branch below. The empty row relies on that, and a
        // misspelt kind would silently test an empty file.
        QByteArray bytes;
        if (kind == u"encoded")
            bytes = encoded;
        else if (kind.startsWith(u"tag "))
            bytes = id3v2_tag(kind.mid(4).toInt()) + encoded;
        else if (kind == u"junk then frames")
            bytes = QByteArray(3000, 'x') + frames(MP3_128K_44K, 417, 6);
        else if (kind == u"two frames to the end")
            bytes = frames(MP3_128K_44K, 417, 2);
        else if (kind == u"two frames then junk")
            bytes = frames(MP3_128K_44K, 417, 2) + QByteArray(20'000, 'x');
        else if (kind == u"mixed streams")
            bytes = (frames(MP3_128K_44K, 417, 1) + frames(QByteArray("\xFF\xFB\x94\x00", 4), 384, 1)).repeated(4)
                + QByteArray(10'000, 'x');
        else if (kind == u"late frames")
            bytes = QByteArray(70'000, 'x') + frames(MP3_128K_44K, 417, 10);
        else if (kind == u"text")
            bytes = QByteArray("[00:01.00]not a song at all\n").repeated(500);
        // The missing kind gets a path that is never written but isn't empty, so it passes the
        // check below and reaches the call.
        const QString path = kind == u"missing" ? dir.filePath(u"nothing here.mp3"_s)
                                                : write(u"%1.mp3"_s.arg(QString(kind).replace(u' ', u'_')), bytes);
        QVERIFY(!path.isEmpty());
        QCOMPARE(has_mpeg_audio_frames(path), holds);
    }
};

QTEST_GUILESS_MAIN(TestMpegFrames)
#include "tst_mpeg_frames.moc"

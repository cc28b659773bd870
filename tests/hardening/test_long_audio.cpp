// A two-hour song: its picture is drawn, libVLC plays it, and drawing it
// takes no more memory than its mono samples plus the 32 MB margin of the
// waveform benchmark. 8 kHz keeps the files small enough to make each run.

#include "app/main_window.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/test_support.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace tavrinel;

namespace {

constexpr int SECONDS = 2 * 60 * 60;
constexpr int RATE = 8000;

#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer keeps a shadow byte for every eight bytes of heap.
constexpr double HEAP_FACTOR = 1.125;
#else
constexpr double HEAP_FACTOR = 1.0;
#endif

long peak_kb(const QStringList &arguments)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer keeps freed blocks resident for a while to catch a
    // later use; like its shadow bytes that is its memory, not the render's.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QString options = environment.value(QStringLiteral("ASAN_OPTIONS"));
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       options + (options.isEmpty() ? QString() : QStringLiteral(":")) + QStringLiteral("quarantine_size_mb=0"));
    child.setProcessEnvironment(environment);
#endif
    child.start(QStringLiteral(RENDER_PEAK), arguments);
    if (!child.waitForFinished(600000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return -1;
    return child.readAllStandardOutput().trimmed().toLong();
}

} // namespace

class TestLongAudio : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    QString wav;
    QString mp3;

private slots:
    void initTestCase()
    {
        test::use_private_settings();
        QVERIFY(dir.isValid());
        wav = dir.filePath(u"two hours.wav"_s);
        mp3 = dir.filePath(u"two hours.mp3"_s);
        // A tone whose loudness swells and ebbs over the two hours.
        const QString source = u"sine=frequency=220:sample_rate=%1:duration=%2,volume='0.2+0.7*abs(sin(t/900))':eval=frame"_s
                                   .arg(RATE)
                                   .arg(SECONDS);
        test::run_ffmpeg({u"-f"_s, u"lavfi"_s, u"-i"_s, source, u"-ac"_s, u"1"_s, wav});
        test::run_ffmpeg({u"-i"_s, wav, u"-c:a"_s, u"libmp3lame"_s, u"-b:a"_s, u"16k"_s, mp3});
    }

    void drawing_memory_data()
    {
        QTest::addColumn<QString>("which");
        QTest::newRow("WAV") << u"wav"_s;
        QTest::newRow("MP3") << u"mp3"_s;
    }
    void drawing_memory()
    {
        QFETCH(QString, which);
        const QString audio = which == u"wav"_s ? wav : mp3;
        const QString png = dir.filePath(u"wave-%1.png"_s.arg(which));

        const long peak = peak_kb({audio, png});
        const long idle = peak_kb({});
        QVERIFY(peak > 0 && idle > 0);
        const double samples_mb = double(SECONDS) * RATE * 4 / 1048576.0;
        const double bound_mb = samples_mb * HEAP_FACTOR + 32.0;
        qInfo("%s: peak %.1f MB (an idle process %.1f MB); bound: samples %.1f MB x %.3f + 32 = %.1f MB",
              qPrintable(which), double(peak) / 1024.0, double(idle) / 1024.0, samples_mb, HEAP_FACTOR, bound_mb);
        QVERIFY(double(peak) / 1024.0 <= bound_mb);
        QCOMPARE(QImage(png).size(), QSize(1000, 220));
    }

    void shown_and_played_in_the_window()
    {
        auto w = test::make_window();
        w.dialogs->file_answers.enqueue(mp3);
        w.window->open_audio();
        QVERIFY(QTest::qWaitFor([&] { return w.window->song_session().picture().has_value(); }, 300000));
        QCOMPARE(test::status_text(*w.window), u"波形の読み込みが完了しました"_s);
        QVERIFY(QTest::qWaitFor([&] { return w.window->song_session().player().get_duration_ms() > 0; }, 30000));
        QVERIFY(std::abs(w.window->song_session().player().get_duration_ms() - qint64(SECONDS) * 1000) < 2000);
        // The picture swells and ebbs like the song: quiet columns beside loud ones.
        const QImage picture(QDir(w.window->temporary_folder()).filePath(u"wave.png"_s));
        int quietest = 220;
        int loudest = 0;
        for (int x = 0; x < picture.width(); x += 10) {
            int lit = 0;
            for (int y = 0; y < picture.height(); ++y)
                lit += qGreen(picture.pixel(x, y)) > 100 ? 1 : 0;
            quietest = std::min(quietest, lit);
            loudest = std::max(loudest, lit);
        }
        QVERIFY2(loudest > 2 * quietest, qPrintable(u"%1 / %2"_s.arg(loudest).arg(quietest)));
    }
};

QTEST_MAIN(TestLongAudio)
#include "test_long_audio.moc"

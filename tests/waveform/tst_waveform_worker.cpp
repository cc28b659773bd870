// The render thread against real files: what it signals, what it writes, and
// what a cancelled render leaves behind. Runs without a GUI application, as
// the worker must draw off-screen.

#include "tests/support/test_support.h"
#include "waveform/waveform_worker.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <signal.h>

#include <functional>

using namespace tavrinel;

namespace {

struct Outcome {
    QStringList finished;
    QStringList errors;
    bool thread_ended = false;
};

// Starts the worker and collects its signals on this thread until the
// thread's own end-of-run notification arrives.
Outcome run_worker(WaveformWorker &worker, const std::function<void()> &while_running = {})
{
    Outcome out;
    QObject context;
    QEventLoop loop;
    QObject::connect(&worker, &WaveformWorker::finished, &context, [&](const QString &png) { out.finished << png; });
    QObject::connect(&worker, &WaveformWorker::error, &context, [&](const QString &message) { out.errors << message; });
    QObject::connect(&worker, &QThread::finished, &context, [&] {
        out.thread_ended = true;
        loop.quit();
    });
    worker.start();
    if (while_running)
        while_running();
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    // Waiting above may already have delivered the end of the run.
    if (!out.thread_ended)
        loop.exec();
    worker.wait();
    return out;
}

void write_file(const QString &path, const QByteArray &content)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    file.write(content);
}

QByteArray read_file(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class WaveformWorkerTest : public QObject
{
    Q_OBJECT

private slots:
    void finished_with_picture_data()
    {
        QTest::addColumn<QString>("file_name");
        QTest::newRow("wav") << QStringLiteral("song.wav");
        QTest::newRow("mp3") << QStringLiteral("song.mp3");
        QTest::newRow("m4a through ffmpeg") << QStringLiteral("song.m4a");
    }
    void finished_with_picture()
    {
        QFETCH(QString, file_name);
        QTemporaryDir dir;
        const QString audio = dir.filePath(file_name);
        test::make_tone(audio, 3.0, 44100, 2, 1000.0);
        const QString png = dir.filePath(QStringLiteral("wave.png"));
        write_file(png, "older picture");

        WaveformWorker worker(audio, png, 1000, 220, QStringLiteral("lime"), QStringLiteral("black"));
        const Outcome out = run_worker(worker);
        QVERIFY(out.thread_ended);
        QCOMPARE(out.errors, QStringList());
        QCOMPARE(out.finished, QStringList{png});
        const QImage image(png);
        QCOMPARE(image.size(), QSize(1000, 220));
        QCOMPARE(image.pixelColor(0, 0), QColor(0, 0, 0));
        // The tone fills the middle rows.
        for (int x : {100, 500, 900}) {
            const QRgb pixel = image.pixel(x, 110);
            QVERIFY2(qRed(pixel) == 0 && qGreen(pixel) > 200 && qBlue(pixel) == 0,
                     qPrintable(image.pixelColor(x, 110).name()));
        }
        // Nothing but the picture is left in the folder.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 2);
    }

    void errors_data()
    {
        QTest::addColumn<QString>("file_name");
        QTest::addColumn<QByteArray>("content"); // empty: a real tone
        QTest::addColumn<QString>("wave_color");
        QTest::addColumn<QString>("expected"); // the beginning of the message
        QTest::newRow("corrupt file") << QStringLiteral("broken.mp3")
                                      << QByteArray("this was never an mp3 file\n").repeated(100) << QStringLiteral("lime")
                                      << QStringLiteral("FFmpeg デコードに失敗しました。\nCMD: ");
        QTest::newRow("colour naming nothing") << QStringLiteral("song.wav") << QByteArray() << QStringLiteral("notacolour")
                                               << QStringLiteral("色の指定「notacolour」");
    }
    void errors()
    {
        QFETCH(QString, file_name);
        QFETCH(QByteArray, content);
        QFETCH(QString, wave_color);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        const QString audio = dir.filePath(file_name);
        if (content.isEmpty())
            test::make_tone(audio, 1.0);
        else
            write_file(audio, content);
        const QString png = dir.filePath(QStringLiteral("wave.png"));

        WaveformWorker worker(audio, png, 1000, 220, wave_color, QStringLiteral("black"));
        const Outcome out = run_worker(worker);
        QVERIFY(out.thread_ended);
        QCOMPARE(out.finished, QStringList());
        QCOMPARE(out.errors.size(), 1);
        QVERIFY2(out.errors.front().startsWith(expected), qPrintable(out.errors.front()));
        QVERIFY(!QFile::exists(png));
    }

    void cancelled_before_start()
    {
        QTemporaryDir dir;
        const QString audio = dir.filePath(QStringLiteral("song.wav"));
        test::make_tone(audio, 2.0);
        const QString png = dir.filePath(QStringLiteral("wave.png"));
        write_file(png, "newer picture");

        WaveformWorker worker(audio, png, 1000, 220, QStringLiteral("lime"), QStringLiteral("black"));
        worker.cancel();
        const Outcome out = run_worker(worker);
        QVERIFY(out.thread_ended);
        QCOMPARE(out.finished, QStringList());
        QCOMPARE(out.errors, QStringList());
        QCOMPARE(read_file(png), QByteArray("newer picture"));
    }

    // Cancelled while an ffmpeg child still decodes: the child is ended, no
    // signal comes and the picture of a newer render stays.
    void cancelled_while_decoding()
    {
        QTemporaryDir dir;
        const QString audio = dir.filePath(QStringLiteral("song.m4a"));
        write_file(audio, "only ffmpeg could read this");
        const QString bin = dir.filePath(QStringLiteral("bin"));
        QVERIFY(QDir().mkdir(bin));
        const QString pid_file = dir.filePath(QStringLiteral("pid"));
        write_file(bin + QStringLiteral("/ffmpeg"),
                   QStringLiteral("#!/bin/sh\necho $$ > '%1'\nexec /bin/sleep 120\n").arg(pid_file).toUtf8());
        QFile(bin + QStringLiteral("/ffmpeg")).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QByteArray old_path = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(bin));
        const QString png = dir.filePath(QStringLiteral("wave.png"));
        write_file(png, "newer picture");

        WaveformWorker worker(audio, png, 1000, 220, QStringLiteral("lime"), QStringLiteral("black"));
        const Outcome out = run_worker(worker, [&] {
            QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(pid_file).size() > 0, 60000);
            worker.cancel();
        });
        qputenv("PATH", old_path);
        QVERIFY(out.thread_ended);
        QCOMPARE(out.finished, QStringList());
        QCOMPARE(out.errors, QStringList());
        QCOMPARE(read_file(png), QByteArray("newer picture"));
        const int pid = read_file(pid_file).trimmed().toInt();
        QVERIFY(pid > 0);
        QCOMPARE(::kill(pid, 0), -1);
    }
};

QTEST_GUILESS_MAIN(WaveformWorkerTest)
#include "tst_waveform_worker.moc"

// 200 different audio files opened in quick succession, each open replacing
// the render of the one before: no crash, the last file's picture is the
// one shown, and memory ends where one picture more would put it.

#include "app/main_window.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/shown_widget.h"
#include "tests/support/test_support.h"
#include "waveform/waveform_render.h"
#include "waveform/waveform_widget.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sndfile.h>

#include <cmath>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
// From the sanitizer runtime (GCC ships no header for it).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

using namespace Qt::StringLiterals;
using namespace tavrinel;

namespace {

constexpr int FILES = 200;
constexpr int RATE = 8000;
const QString DRAWN = u"波形の読み込みが完了しました"_s;

// Memory in use: the resident set, or under AddressSanitizer (whose
// quarantine keeps freed blocks resident) the live heap.
qint64 memory_in_use()
{
#if defined(__SANITIZE_ADDRESS__)
    return static_cast<qint64>(__sanitizer_get_current_allocated_bytes());
#else
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        qFatal("cannot read /proc/self/status");
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').front().toLongLong() * 1024;
    }
    qFatal("no VmRSS");
#endif
}

// One second of silence with a loud burst whose place depends on index, so
// every file has a picture of its own. Every fourth file is FLAC.
QString write_file(const QString &dir, int index)
{
    const bool flac = index % 4 == 3;
    const QString path = QDir(dir).filePath(u"song %1.%2"_s.arg(index, 3, 10, QLatin1Char('0')).arg(flac ? u"flac"_s : u"wav"_s));
    SF_INFO info{};
    info.samplerate = RATE;
    info.channels = 1;
    info.format = (flac ? SF_FORMAT_FLAC : SF_FORMAT_WAV) | SF_FORMAT_PCM_16;
    SNDFILE *out = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    if (!out)
        qFatal("cannot write %s", qPrintable(path));
    std::vector<float> samples(RATE, 0.0f);
    const int start = index * (RATE - 400) / FILES;
    for (int i = start; i < start + 400; ++i)
        samples[static_cast<std::size_t>(i)] = 0.9f * std::sin(static_cast<float>(i) * 0.7f);
    sf_writef_float(out, samples.data(), RATE);
    sf_close(out);
    return path;
}

// What the view paints at the given size.
QImage shown(WaveformWidget &widget, QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget.render(&image);
    return image;
}

} // namespace

class TestManyOpens : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    QStringList files;

private slots:
    void initTestCase()
    {
        test::use_private_settings();
        QVERIFY(dir.isValid());
        for (int i = 0; i < FILES; ++i)
            files.append(write_file(dir.path(), i));
    }

    void two_hundred_opens_in_quick_succession()
    {
        auto w = test::make_window();
        QVERIFY(test::show_exposed(*w.window));
        auto open = [&](const QString &path) {
            w.dialogs->file_answers.enqueue(path);
            w.window->open_audio();
        };
        // Warm up: the first ten, each drawn before the next, so that every
        // library and allocator pool the opens need is in place.
        for (int i = 0; i < 10; ++i) {
            open(files[i]);
            QVERIFY(QTest::qWaitFor([&] { return w.window->song_session().picture().has_value(); }, 30000));
        }
        QVERIFY(QTest::qWaitFor([&] { return w.window->song_session().renders_alive() == 0; }, 30000));
        const qint64 before = memory_in_use();

        // The rest as fast as the user can pick them.
        for (int i = 10; i < FILES; ++i) {
            open(files[i]);
            QCoreApplication::processEvents();
        }
        QVERIFY(QTest::qWaitFor([&] { return w.window->song_session().picture().has_value(); }, 60000));
        QCOMPARE(test::status_text(*w.window), DRAWN);
        QCOMPARE(w.window->song_session().path().value(), files.last());
        // The superseded renders end and are deleted.
        QVERIFY(QTest::qWaitFor([&] { return w.window->song_session().renders_alive() == 0; }, 60000));
        const qint64 after = memory_in_use();

        // The picture file and the view hold the last file's picture.
        const QString reference = QDir(dir.path()).filePath(u"reference.png"_s);
        render_waveform_background(files.last(), reference, 1000, 220);
        const QImage expected(reference);
        QCOMPARE(QImage(QDir(w.window->temporary_folder()).filePath(u"wave.png"_s)), expected);
        render_waveform_background(files[FILES - 2], reference, 1000, 220);
        QVERIFY(QImage(reference) != expected);

        auto *view = test::child<WaveformWidget>(*w.window, "wave_label");
        // The same view, alone, given the expected picture, paints the same.
        QWidget holder;
        auto *alone = new WaveformWidget(&holder);
        alone->setMinimumSize(view->minimumSize()); // the window lets it shrink on small screens
        alone->setGeometry(QRect(QPoint(0, 0), view->size()));
        alone->set_background(QPixmap::fromImage(expected));
        alone->set_ratio(view->ratio());
        QCOMPARE(shown(*view, view->size()), shown(*alone, view->size()));

        // Growth allowed: one picture more than before, and some settling.
        const qint64 picture = 1000 * 220 * 4;
        qInfo("memory in use: %.1f MB before the quick opens, %.1f MB after (one picture: %.2f MB)",
              double(before) / 1048576.0, double(after) / 1048576.0, double(picture) / 1048576.0);
        QVERIFY2(after - before <= picture + MARGIN,
                 qPrintable(u"grew by %1 bytes"_s.arg(after - before)));
    }

private:
    // Allocator pools and caches settle a few megabytes apart from run to
    // run; a picture (or more) kept per open would be hundreds.
    static constexpr qint64 MARGIN = 8 * 1024 * 1024;
};

QTEST_MAIN(TestManyOpens)
#include "test_many_opens.moc"

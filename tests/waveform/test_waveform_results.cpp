// What the window does with a render's results against real libVLC and real
// renders: it keeps the current song's peaks for the views, drops them for a
// new song or a failed render, and takes a picture file that does not load
// as a failed render rather than a drawn song.

#include "app/main_window.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/test_support.h"
#include "waveform/peak_data.h"
#include "waveform/waveform_worker.h"

#include <QDir>
#include <QImage>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace tavrinel;

class TestWaveformResults : public QObject
{
    Q_OBJECT

    QTemporaryDir folder;
    QString tone_2s;
    QString tone_3s;

    [[nodiscard]] QString file(const QString &name) const { return QDir(folder.path()).filePath(name); }

private slots:
    void initTestCase()
    {
        test::use_private_settings();
        QVERIFY(folder.isValid());
        tone_2s = file(QStringLiteral("two.wav"));
        tone_3s = file(QStringLiteral("three.wav"));
        test::make_tone(tone_2s, 2.0, 22050);
        test::make_tone(tone_3s, 3.0, 44100, 2);
    }

    void peaks_follow_the_current_song()
    {
        auto w = test::make_window();
        MainWindow &window = *w.window;
        QSignalSpy changed(&window.song_session(), &SongSession::peaks_changed);
        QVERIFY(!window.song_session().peaks());

        QVERIFY(test::open_song(w.dialogs, window, tone_2s));
        QTRY_VERIFY(window.song_session().peaks());
        QCOMPARE(changed.size(), 1);
        QCOMPARE(window.song_session().peaks()->sample_rate(), 22050);
        QCOMPARE(window.song_session().peaks()->duration_ms(), 2000);

        // A new song drops the old peaks at once, before its own render ends.
        w.dialogs->file_answers.enqueue(tone_3s);
        window.open_audio();
        QVERIFY(!window.song_session().peaks());
        QCOMPARE(changed.size(), 2);
        QTRY_VERIFY_WITH_TIMEOUT(window.song_session().peaks(), 20000);
        QCOMPARE(changed.size(), 3);
        QCOMPARE(window.song_session().peaks()->sample_rate(), 44100);
        QCOMPARE(window.song_session().peaks()->duration_ms(), 3000);
        QTRY_VERIFY_WITH_TIMEOUT(window.song_session().picture().has_value(), 20000);

        // A file that does not decode leaves the song and its peaks.
        const std::shared_ptr<const PeakData> kept = window.song_session().peaks();
        const QString broken = file(QStringLiteral("broken.mp3"));
        QVERIFY(test::write_all(broken, QByteArray("this was never an mp3 file\n").repeated(100)));
        w.dialogs->file_answers.enqueue(broken);
        window.open_audio();
        QTRY_VERIFY_WITH_TIMEOUT(test::status_text(window).startsWith(QStringLiteral("音声ファイルを読めません: ")), 20000);
        QCOMPARE(window.song_session().peaks(), kept);
        QCOMPARE(changed.size(), 3);
    }

    void a_picture_that_does_not_load_is_a_render_error_data()
    {
        QTest::addColumn<QByteArray>("content"); // empty: no file at all
        QTest::addColumn<bool>("loads");
        QTest::newRow("text, not a picture") << QByteArray("not a picture\n") << false;
        QTest::newRow("a PNG cut after its signature") << QByteArray::fromHex("89504e470d0a1a0a0000000d49484452") << false;
        QTest::newRow("no file") << QByteArray() << false;
        QTest::newRow("a real PNG") << QByteArray("png") << true;
    }
    // The result arrives as from the render, while the song's own render is
    // still under way and nothing has been drawn yet.
    void a_picture_that_does_not_load_is_a_render_error()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, loads);
        auto w = test::make_window();
        MainWindow &window = *w.window;
        const QString picture = file(QStringLiteral("result.png"));
        QFile::remove(picture);
        if (loads) {
            QImage image(40, 20, QImage::Format_RGB32);
            image.fill(Qt::green);
            QVERIFY(image.save(picture, "png"));
        } else if (!content.isEmpty()) {
            QVERIFY(test::write_all(picture, content));
        }

        w.dialogs->file_answers.enqueue(tone_2s);
        window.open_audio();
        const QPointer<WaveformWorker> render = window.song_session().current_render();
        QVERIFY(render);
        QVERIFY(!window.song_session().picture().has_value());
        emit render->finished(picture);

        QCOMPARE(window.song_session().picture().has_value(), loads);
        const QString status = test::status_text(window);
        if (loads) {
            QCOMPARE(status, QStringLiteral("波形の読み込みが完了しました"));
            return;
        }
        QVERIFY2(status.startsWith(QStringLiteral("描画エラー: 波形画像を読み込めません: ") + picture), qPrintable(status));
        QVERIFY(!window.song_session().peaks());
        // The window goes on: the song's own render still shows its picture.
        QTRY_VERIFY_WITH_TIMEOUT(window.song_session().picture().has_value(), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(window.song_session().peaks(), 20000);
        QCOMPARE(window.song_session().peaks()->duration_ms(), 2000);
    }
};

QTEST_MAIN(TestWaveformResults)
#include "test_waveform_results.moc"

// Singers, background vocals, a translation and a reading set in a real window, as a
// person sets them: the window runs on a private X server with the xcb
// platform and xdotool presses the keys and types the translation and the reading. The
// lyrics are then exported as TTML and read back. The singers are named in
// their dialog, opened and typed into with real keys. Screenshots of the
// list at two window sizes, and of the singers dialog, are kept beside the
// test for a look.

#include "app/main_window.h"
#include "lyrics/ttml_import.h"
#include "waveform/detail_waveform_widget.h"
#include "tests/e2e/key_release_counter.h"
#include "tests/e2e/x_display.h"
#include "tests/e2e/x_test_main.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/test_support.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace tavrinel;

namespace {

e2e::XDisplay *x_display = nullptr;

using tavrinel::e2e::KeyReleaseCounter;

const QStringList LINES = {u"[00:01.00]<00:01.00>こん<00:01.50>にちは<00:02.00>"_s, u"[00:01.40]ooh"_s,
                           u"[00:03.00]世界"_s, u"[00:05.00]みんなで"_s};

} // namespace

class TestVoicesXcb : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    KeyReleaseCounter counter;

    void press(const QStringList &keys)
    {
        for (const QString &key : keys) {
            const int before = counter.released;
            x_display->xdotool({u"key"_s, key});
            if (!QTest::qWaitFor([&] { return counter.released > before; }, 10000))
                QFAIL(qPrintable(u"the key %1 never arrived"_s.arg(key)));
        }
    }

    // The window shown and focused on the X server at size, with LINES as
    // NAME.lrc and an 8-second tone as NAME.wav open, the list focused.
    void show_with_lyrics_and_song(MainWindow &window, QSize size, const QString &name)
    {
        window.resize(size);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowExposed(&window, 10000));
        x_display->xdotool({u"windowfocus"_s, u"--sync"_s, QString::number(window.winId())});
        QVERIFY(QTest::qWaitForWindowActive(&window, 10000));

        const QString lyrics = dir.filePath(name + u".lrc"_s);
        QVERIFY(test::write_all(lyrics, LINES.join(u'\n').toUtf8()));
        QVERIFY(window.load_lyrics(lyrics));
        const QString song = dir.filePath(name + u".wav"_s);
        test::make_tone(song, 8.0, 8000);
        window.load_audio(song);
        QTRY_VERIFY_WITH_TIMEOUT(window.song_session().is_open(), 20000);
        QListView *list = test::list_view(window);
        list->setFocus();
        QTRY_VERIFY(list->hasFocus());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        QCOMPARE(QGuiApplication::platformName(), u"xcb"_s);
        qApp->installEventFilter(&counter);
    }

    void singers_background_and_translation_reach_the_ttml()
    {
        auto owned = std::make_unique<test::ScriptedDialogs>();
        test::ScriptedDialogs &dialogs = *owned;
        MainWindow window(std::move(owned));
        show_with_lyrics_and_song(window, QSize(1200, 760), u"duet"_s);
        if (QTest::currentTestFailed())
            return;
        QListView *list = test::list_view(window);
        LyricsDocument &document = window.lyrics_document();

        // Row 0 sung by the first singer, row 2 by the second, row 3 by everyone.
        test::set_current_row(window, 0);
        press({u"alt+s"_s});
        QCOMPARE(document.voice(0).singer, u"v1"_s);
        test::set_current_row(window, 2);
        press({u"alt+s"_s, u"alt+s"_s});
        QCOMPARE(document.voice(2).singer, u"v2"_s);
        test::set_current_row(window, 3);
        press({u"alt+s"_s, u"alt+s"_s, u"alt+s"_s});
        QCOMPARE(document.voice(3).singer, u"v1000"_s);
        QCOMPARE(window.statusBar()->currentMessage(), u"4 行目の歌い手: 全員"_s);
        // Row 1 is background vocals of row 0.
        test::set_current_row(window, 1);
        press({u"alt+b"_s});
        QVERIFY(document.voice(1).background);

        // Translations pasted from row 0 on, alternating with the lyrics.
        QApplication::clipboard()->setText(u"こんにちは\nHello\nooh\n(ooh)\n世界\nWorld"_s);
        test::set_current_row(window, 0);
        press({u"alt+t"_s});
        QCOMPARE(document.voice(0).layer(LayerKind::translation)->text, u"Hello"_s);
        QCOMPARE(document.voice(2).layer(LayerKind::translation)->text, u"World"_s);
        // Row 3's translation typed into the field beside the line, Return applying it.
        test::set_current_row(window, 3);
        auto *field = window.findChild<QLineEdit *>(u"translation_line"_s);
        QVERIFY(field);
        field->setFocus();
        QTRY_VERIFY(field->hasFocus());
        x_display->xdotool({u"type"_s, u"--delay"_s, u"20"_s, u"Everyone"_s});
        QTRY_COMPARE(field->text(), u"Everyone"_s);
        press({u"Return"_s});
        QCOMPARE(document.voice(3).layer(LayerKind::translation)->text, u"Everyone"_s);
        // Readings: pasted from row 0 on with Alt+R, row 3's typed into its own field.
        list->setFocus();
        QTRY_VERIFY(list->hasFocus());
        QApplication::clipboard()->setText(u"konnichiwa\n\n(u)\nsekai"_s);
        test::set_current_row(window, 0);
        press({u"alt+r"_s});
        QCOMPARE(document.voice(0).layer(LayerKind::roman)->text, u"konnichiwa"_s);
        QCOMPARE(document.voice(2).layer(LayerKind::roman)->text, u"sekai"_s);
        QCOMPARE(document.voice(0).layer(LayerKind::translation)->text, u"Hello"_s);
        test::set_current_row(window, 3);
        auto *reading = window.findChild<QLineEdit *>(u"reading_line"_s);
        QVERIFY(reading);
        reading->setFocus();
        QTRY_VERIFY(reading->hasFocus());
        x_display->xdotool({u"type"_s, u"--delay"_s, u"20"_s, u"minna de"_s});
        QTRY_COMPARE(reading->text(), u"minna de"_s);
        press({u"Return"_s});
        QCOMPARE(document.voice(3).layer(LayerKind::roman)->text, u"minna de"_s);
        QCOMPARE(document.voice(3).layer(LayerKind::translation)->text, u"Everyone"_s);
        QCOMPARE(document.lines(), LINES); // the texts and their times are as they were
        // The detail view's marks name the singers in their colours.
        auto *detail = window.findChild<DetailWaveformWidget *>();
        QVERIFY(detail);
        QTRY_COMPARE(detail->marks().markers.at(0).label, u"v1 こんにちは"_s);
        QCOMPARE(detail->marks().markers.at(0).singer_rgb, std::optional<quint32>(singer_colour_rgb(0)));
        QCOMPARE(detail->marks().markers.at(3).label, u"全員 みんなで"_s);
        QVERIFY(!detail->marks().markers.at(1).singer_rgb);

        list->setFocus();
        test::set_current_row(window, 2);
        QCoreApplication::processEvents();
        QVERIFY(window.grab().save(QStringLiteral(E2E_ARTIFACT_DIR "/voices-1200x760.png")));
        window.resize(1366, 768);
        QTRY_COMPARE(window.size(), QSize(1366, 768));
        QVERIFY(window.grab().save(QStringLiteral(E2E_ARTIFACT_DIR "/voices-1366x768.png")));

        const QString ttml = dir.filePath(u"duet.ttml"_s);
        dialogs.file_answers.enqueue(ttml);
        window.export_other_format();
        QVERIFY2(window.statusBar()->currentMessage().startsWith(u"書き出しました: "_s),
                 qPrintable(window.statusBar()->currentMessage()));
        QFile written(ttml);
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QString ttml_text = QString::fromUtf8(written.readAll());
        QVERIFY2(ttml_text.contains(u"<span ttm:role=\"x-roman\""_s), qPrintable(ttml_text));
        QVERIFY(ttml_text.contains(u"minna de"_s));
        const ParsedLyrics read = read_ttml_file(ttml);
        QCOMPARE(read.lines, LINES);
        QCOMPARE(read.voices, document.voices());
        QCOMPARE(read.voices.singers.size(), 3);
        QCOMPARE(read.voices.singers.at(2).kind, SingerKind::group);
    }

    // The singers dialog opened with its real key, a name typed into it,
    // keys of the window pressed in it doing nothing there, Return its OK:
    // the list's badge and the detail view's mark show the name at once,
    // and Ctrl+Z takes the whole edit back.
    void singers_named_in_their_dialog_with_real_keys()
    {
        auto owned = std::make_unique<test::ScriptedDialogs>();
        test::ScriptedDialogs &dialogs = *owned;
        MainWindow window(std::move(owned));
        show_with_lyrics_and_song(window, QSize(1366, 768), u"named"_s);
        if (QTest::currentTestFailed())
            return;
        QListView *list = test::list_view(window);
        LyricsDocument &document = window.lyrics_document();
        test::set_current_row(window, 2);
        press({u"alt+s"_s, u"alt+s"_s});
        test::set_current_row(window, 0);
        press({u"alt+s"_s});
        QCOMPARE(document.voice(0).singer, u"v1"_s);
        QCOMPARE(document.voice(2).singer, u"v2"_s);
        const QStringList lines_before = document.lines();
        const LyricsVoices voices_before = document.voices();

        bool typed = false;
        bool kept_out = false;
        bool dialog_saved = false;
        dialogs.modal_handler = [&](QDialog &dialog) {
            dialog.setWindowModality(Qt::ApplicationModal);
            dialog.show();
            if (!QTest::qWaitForWindowExposed(&dialog, 10000))
                return int(QDialog::Rejected);
            x_display->xdotool({u"windowfocus"_s, u"--sync"_s, QString::number(dialog.winId())});
            if (!QTest::qWaitForWindowActive(&dialog, 10000))
                return int(QDialog::Rejected);
            auto *name = dialog.findChild<QLineEdit *>(u"singer_name_v1"_s);
            if (!name || !QTest::qWaitFor([&] { return name->hasFocus(); }, 5000))
                return int(QDialog::Rejected);
            // The first name takes what is typed, over the name it had.
            x_display->xdotool({u"type"_s, u"--delay"_s, u"20"_s, u"Aimer"_s});
            typed = QTest::qWaitFor([&] { return name->text() == u"Aimer"_s; }, 10000);
            // The window's keys stay out of the dialog (its own key opens no
            // second one), pressed on the kind list: a name field would take
            // Alt+S's letter as typed.
            auto *kind = dialog.findChild<QComboBox *>(u"singer_kind_v1"_s);
            press({u"Tab"_s});
            if (!kind || !QTest::qWaitFor([&] { return kind->hasFocus(); }, 5000))
                return int(QDialog::Rejected);
            press({u"alt+s"_s, u"alt+b"_s, u"ctrl+i"_s, u"alt+shift+s"_s});
            kept_out = document.voices() == voices_before && document.lines() == lines_before
                       && name->text() == u"Aimer"_s && kind->currentIndex() == 0 && dialog.isVisible();
            dialog_saved = dialog.grab().save(QStringLiteral(E2E_ARTIFACT_DIR "/singers-dialog.png"));
            press({u"Return"_s});
            (void)QTest::qWaitFor([&] { return !dialog.isVisible(); }, 10000);
            return dialog.result();
        };
        press({u"alt+shift+s"_s});
        QCOMPARE(dialogs.count(u"modal"_s), 1);
        QCOMPARE(dialogs.asked.last().title, u"歌い手"_s);
        QVERIFY(typed);
        QVERIFY(kept_out);
        QVERIFY(dialog_saved);

        QCOMPARE(document.singers().at(0), (Singer{u"v1"_s, u"Aimer"_s, SingerKind::person}));
        QCOMPARE(document.lines(), lines_before);
        QCOMPARE(document.voice(0).singer, u"v1"_s);
        QCOMPARE(window.statusBar()->currentMessage(), u"歌い手を変更しました"_s);
        QCOMPARE(list->model()->index(0, 0).data(LyricsDocument::SingerNameRole).toString(), u"Ai"_s);
        auto *detail = window.findChild<DetailWaveformWidget *>();
        QVERIFY(detail);
        QTRY_VERIFY(!detail->marks().markers.empty() && detail->marks().markers.front().label == u"Ai こんにちは"_s);

        // The window takes the keys back once the dialog its key opened goes,
        // with no window manager to hand them back.
        QVERIFY(QTest::qWaitForWindowActive(&window, 10000));
        QTRY_VERIFY(list->hasFocus());
        QCoreApplication::processEvents();
        QVERIFY(window.grab().save(QStringLiteral(E2E_ARTIFACT_DIR "/singers-1366x768.png")));
        window.resize(1920, 1080);
        QTRY_COMPARE(window.size(), QSize(1920, 1080));
        QCoreApplication::processEvents();
        QVERIFY(window.grab().save(QStringLiteral(E2E_ARTIFACT_DIR "/singers-1920x1080.png")));

        press({u"ctrl+z"_s});
        QCOMPARE(document.voices(), voices_before);
        QCOMPARE(list->model()->index(0, 0).data(LyricsDocument::SingerNameRole).toString(), u"v1"_s);
    }
};

int main(int argc, char *argv[])
{
    return e2e::run_on_private_x_server<TestVoicesXcb>(argc, argv, x_display, 1920, 1080);
}

#include "test_voices_xcb.moc"

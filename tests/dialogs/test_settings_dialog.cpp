// The settings dialog through the main window: what OK stores and shows, what
// Cancel leaves alone, the colour buttons and the redraw of an open song.

#include "app/line_list_delegate.h"
#include "app/main_window.h"
#include "waveform/detail_waveform_widget.h"
#include "waveform/waveform_worker.h"
#include "app/settings_store.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/shown_widget.h"
#include "tests/support/test_support.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdlib>
#include <optional>

using namespace Qt::StringLiterals;
using namespace tavrinel;
using tavrinel::test::child;
using tavrinel::test::list_rows;
using tavrinel::test::store;

namespace {

// The order matters: the expected lists in ok_stores_all_seven_values() and
// failed_redraw_keeps_old_picture() are matched to these keys by index. The sequence is font, line
// break, line colour, background, asking for a path, leading trim, trailing trim.
const QStringList seven_keys = {
    QStringLiteral("lyrics_font_size"), QStringLiteral("newline"),         QStringLiteral("wave_color"),
    QStringLiteral("wave_bg_color"),    QStringLiteral("ask_save_path"),   QStringLiteral("trim_whitespace"),
    QStringLiteral("trim_trailing_whitespace"),
};

// Values are compared as text, so a number or switch reads the same whether it is still held as a
// typed value or has been read back from storage. sync() first brings pending writes and stored
// state together.
QMap<QString, QString> store_snapshot(QSettings &settings)
{
    settings.sync();
    QMap<QString, QString> values;
    const QStringList keys = settings.allKeys();
    for (const QString &key : keys)
        values.insert(key, settings.value(key).toString());
    return values;
}

// Presses a standard button of the dialog's button box, as the user would.
void press(QDialog &dialog, QDialogButtonBox::StandardButton which)
{
    // A missing button ends the run with qFatal(). A QVERIFY here would return from this helper
    // only, and the handler would carry on with a dialog that nobody had closed.
    auto *box = dialog.findChild<QDialogButtonBox *>();
    if (!box || !box->button(which))
        qFatal("standard button missing");
    box->button(which)->click();
}

QString status(MainWindow &window)
{
    return test::status_text(window);
}

// Reads the font the list really uses, not the stored number, so it shows whether OK applied the
// size.
int list_font_size(MainWindow &window)
{
    return window.findChild<QListView *>(QStringLiteral("list_view"))->font().pointSize();
}

// The picture file that the drawing leaves in the window's temporary folder. When the file is
// missing the result is a null image, which ok_redraws_open_song() tests for before it looks at
// pixels. The fixed format makes the pixel values comparable with those taken from the view.
QImage wave_file(MainWindow &window)
{
    return QImage(window.temporary_folder() + QStringLiteral("/wave.png")).convertToFormat(QImage::Format_RGB32);
}

QImage wave_view(MainWindow &window)
{
    auto *view = window.findChild<QLabel *>(QStringLiteral("wave_label"));
    // The window is not shown: the first grab delivers the resizes still
    // pending in it (the left pane sits in a scroll area, which sizes it on
    // its own), so the view is taken at the size it is painted at.
    (void)view->grab();
    return view->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Every pixel of the examined rectangle falls into exactly one of the four counts, so they add up
// to its area. A count of 0 for other is what proves that no trace of earlier colours is left.
struct ColourCount {
    int line = 0;       // at least half way from the background to the line colour
    int background = 0; // exactly the background colour
    int blend = 0;      // nearer the background (edge smoothing of a thin line)
    int other = 0;      // not between the two colours at all
};

// Sorts the pixels of a rectangle by how they relate to a line drawn in one
// colour over a background of another. The line is thinner than a pixel, so
// its pixels are smoothed mixtures of the two colours, never a third one.
ColourCount count_colours(const QImage &image, QColor line, QColor bg, QRect area = {})
{
    // An area left at its default is a null rectangle and means the whole image.
    if (area.isNull())
        area = image.rect();
    ColourCount count;
    // The channel in which the two colours differ most is used to work out how far a pixel lies
    // towards the line colour, since the rounding of pixel values weighs least there. For orange
    // (255, 136, 0) over black this is red. The two colours must differ in at least one channel,
    // because that difference is the divisor below.
    const int diff[3] = {line.red() - bg.red(), line.green() - bg.green(), line.blue() - bg.blue()};
    int widest = 0;
    for (int c = 1; c < 3; ++c)
        if (std::abs(diff[c]) > std::abs(diff[widest]))
            widest = c;
    // bottom() and right() of a QRect are the last row and column inside it, hence the <= in both
    // loops.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor p = image.pixelColor(x, y);
            if (p.rgb() == bg.rgb()) {
                ++count.background;
                continue;
            }
            const int got[3] = {p.red() - bg.red(), p.green() - bg.green(), p.blue() - bg.blue()};
            // The share a runs from 0 at the background to 1 at the line colour. With orange over
            // black, a pixel (128, 68, 0) gives 128 / 255 = 0.502; green should then be 0.502 *
            // 136 = 68.3, which is within 3 levels, so the pixel lies between the colours and
            // counts as line. A pixel (0, 0, 128) gives a = 0, yet its blue is 128 levels off, so
            // it counts as other.
            const double a = double(got[widest]) / diff[widest];
            bool on_segment = a >= 0.0 && a <= 1.0;
            // The tolerance of 3 levels leaves room for the rounding of smoothed pixels to whole
            // values.
            for (int c = 0; c < 3 && on_segment; ++c)
                on_segment = std::abs(got[c] - a * diff[c]) <= 3.0;
            if (!on_segment)
                ++count.other;
            else
                ++(a >= 0.5 ? count.line : count.blend);
        }
    }
    return count;
}

// The song's first picture is kept, both the file's bytes and the lime-on-
// black view (left of the playhead it is never covered).
void check_first_picture_kept(MainWindow &window, const QByteArray &old_bytes, const QColor &line = QColor(0x00, 0xff, 0x00))
{
    // A failing check returns from this helper only, not from the test that called it, although
    // the test is still marked as failed. Both callers use it as their last step.
    QCOMPARE(test::read_all(window.temporary_folder() + QStringLiteral("/wave.png")), old_bytes);
    const QImage view = wave_view(window);
    // The left edge is moved in by a quarter of the width, so in a view 400 pixels wide the
    // columns 100 to 399 are counted and the playhead at the start of the song stays outside.
    const ColourCount on_screen = count_colours(view, line, QColor(Qt::black),
                                                view.rect().adjusted(view.width() / 4, 0, 0, 0));
    QCOMPARE(on_screen.other, 0);
    // A view of plain background would also have no other pixels, so some of the line must be
    // there too.
    QVERIFY(on_screen.line > 0);
}

} // namespace

// Most tests follow one path: values go into the store, make_window() reads them, open_settings()
// hands the dialog to the test's modal_handler, the handler edits controls and presses a button,
// and after the call the store, the window and the status bar are compared. Values must be stored
// before the window is built, and the handler must be set before open_settings(), which does not
// return until the dialog is done.
class TestSettingsDialog : public QObject
{
    Q_OBJECT

private:
    // The folder holds the tone made in initTestCase() and the copies that the tests open. Tests
    // may delete their copy, since the source itself is never opened in a window.
    QTemporaryDir audio_dir;
    QString tone_path;

    // Opens a fresh copy of the tone and waits for its first picture.
    QString open_tone(test::WindowUnderTest &w, const QString &name = QStringLiteral("tone.wav"))
    {
        // QFile::copy() does not overwrite, so a copy left by an earlier test has to go first. The
        // path is returned for the tests that later delete the song while it is open.
        const QString path = audio_dir.filePath(name);
        QFile::remove(path);
        if (!QFile::copy(tone_path, path))
            qFatal("cannot copy the tone");
        // Queued before open_audio(), which takes its file from the scripted answers. The two
        // waits that follow leave the window with a finished picture and no render under way, so a
        // current_render() seen after OK must belong to a drawing that the settings dialog
        // started.
        w.dialogs->file_answers.enqueue(path);
        w.window->open_audio();
        if (!QTest::qWaitFor([&] { return w.window->song_session().picture().has_value(); }, 60000))
            qFatal("the waveform of %s never arrived", qPrintable(path));
        // The render's thread ends a moment after its picture arrives.
        if (!QTest::qWaitFor([&] { return !w.window->song_session().current_render(); }, 60000))
            qFatal("the render of %s never ended", qPrintable(path));
        return path;
    }

private slots:
    void initTestCase()
    {
        test::use_private_settings();
        QVERIFY(audio_dir.isValid());
        tone_path = audio_dir.filePath(QStringLiteral("source.wav"));
        // One second of sound is enough for a picture and keeps the many openings in these tests
        // short.
        test::make_tone(tone_path, 1.0);
    }
    // Runs before each data row as well, so the rows start from an empty store and see the
    // defaults unless they store something themselves.
    void init() { store().clear(); }

    void dialog_shows_stored_values_data()
    {
        QTest::addColumn<QVariantMap>("stored");
        QTest::addColumn<int>("font");
        QTest::addColumn<QString>("newline");
        QTest::addColumn<QString>("wave_text");
        QTest::addColumn<QString>("bg_text");
        QTest::addColumn<QList<bool>>("checks");

        // The three switches in the order asking for a path, leading trim, trailing trim. The test
        // reads them by index, so each row has to keep this order.
        const QList<bool> default_checks{false, true, true};
        QTest::newRow("empty store") << QVariantMap{} << 12 << QStringLiteral("LF (Unix)")
                                     << QStringLiteral("波形の色: lime") << QStringLiteral("背景色: black")
                                     << default_checks;
        // A stored size outside 8 to 48 is shown as the nearer end of the range: 100 becomes 48
        // here, and 3 becomes 8 in the next row.
        QTest::newRow("font above range")
            << QVariantMap{{QStringLiteral("lyrics_font_size"), 100}} << 48 << QStringLiteral("LF (Unix)")
            << QStringLiteral("波形の色: lime") << QStringLiteral("背景色: black") << default_checks;
        QTest::newRow("font below range")
            << QVariantMap{{QStringLiteral("lyrics_font_size"), 3}} << 8 << QStringLiteral("LF (Unix)")
            << QStringLiteral("波形の色: lime") << QStringLiteral("背景色: black") << default_checks;
        QTest::newRow("crlf") << QVariantMap{{QStringLiteral("newline"), QStringLiteral("crlf")}} << 12
                              << QStringLiteral("CRLF (Windows)") << QStringLiteral("波形の色: lime")
                              << QStringLiteral("背景色: black") << default_checks;
        // The files are written with CR LF for any text but "lf", and the dialog says so.
        QTest::newRow("other newline text")
            << QVariantMap{{QStringLiteral("newline"), QStringLiteral("CRLF")}} << 12 << QStringLiteral("CRLF (Windows)")
            << QStringLiteral("波形の色: lime") << QStringLiteral("背景色: black") << default_checks;
        // Colours are shown in the text they were stored with, a name as a name and a hex value as
        // a hex value, without turning one form into the other.
        QTest::newRow("colours and switches as stored")
            << QVariantMap{{QStringLiteral("lyrics_font_size"), 20},
                           {QStringLiteral("wave_color"), QStringLiteral("#ff8000")},
                           {QStringLiteral("wave_bg_color"), QStringLiteral("white")},
                           {QStringLiteral("ask_save_path"), true},
                           {QStringLiteral("trim_whitespace"), false},
                           {QStringLiteral("trim_trailing_whitespace"), false}}
            << 20 << QStringLiteral("LF (Unix)") << QStringLiteral("波形の色: #ff8000")
            << QStringLiteral("背景色: white") << QList<bool>{true, false, false};
    }
    void dialog_shows_stored_values()
    {
        QFETCH(QVariantMap, stored);
        QFETCH(int, font);
        QFETCH(QString, newline);
        QFETCH(QString, wave_text);
        QFETCH(QString, bg_text);
        QFETCH(QList<bool>, checks);
        {
            // The inner scope ends this QSettings object before the window is built. Its
            // destructor writes out what is pending, so the window finds the values when it reads
            // the store.
            QSettings s = store();
            for (auto it = stored.cbegin(); it != stored.cend(); ++it)
                s.setValue(it.key(), it.value());
        }
        auto [dialogs, window] = test::make_window();
        // The checks run inside the handler and would simply not happen if no dialog opened. This
        // flag turns that case into a failure.
        bool seen = false;
        dialogs->modal_handler = [&](QDialog &d) {
            seen = true;
            // QCOMPARE leaves the enclosing function with a plain return, which does not compile
            // in a handler that returns int. Inside this void lambda, called on the spot, it does;
            // a failed check then skips the rest of the lambda while the handler still returns a
            // result and the dialog ends properly.
            [&] {
                QCOMPARE(d.windowTitle(), QStringLiteral("設定"));
                QCOMPARE(child<QSpinBox>(d, "font_size_spin")->minimum(), 8);
                QCOMPARE(child<QSpinBox>(d, "font_size_spin")->maximum(), 48);
                QCOMPARE(child<QSpinBox>(d, "font_size_spin")->value(), font);
                auto *combo = child<QComboBox>(d, "newline_combo");
                QCOMPARE(combo->count(), 2);
                QCOMPARE(combo->itemText(0), QStringLiteral("LF (Unix)"));
                QCOMPARE(combo->itemText(1), QStringLiteral("CRLF (Windows)"));
                QCOMPARE(combo->currentText(), newline);
                QCOMPARE(child<QPushButton>(d, "btn_wave")->text(), wave_text);
                QCOMPARE(child<QPushButton>(d, "btn_bg")->text(), bg_text);
                QCOMPARE(child<QCheckBox>(d, "check_ask_path")->text(), QStringLiteral("保存時に場所を選択する"));
                QCOMPARE(child<QCheckBox>(d, "check_trim")->text(),
                         QStringLiteral("タイムスタンプ付与時に行頭スペースを削除"));
                QCOMPARE(child<QCheckBox>(d, "check_trim_trailing")->text(),
                         QStringLiteral("タイムスタンプ付与時に行末スペースを削除"));
                QCOMPARE(child<QCheckBox>(d, "check_ask_path")->isChecked(), checks[0]);
                QCOMPARE(child<QCheckBox>(d, "check_trim")->isChecked(), checks[1]);
                QCOMPARE(child<QCheckBox>(d, "check_trim_trailing")->isChecked(), checks[2]);
                // The texts of all labels are gathered in the order of the object tree and
                // compared as one list. A new labelled field in the dialog, or a changed range,
                // therefore has to be entered here at its place.
                QStringList labels;
                for (QLabel *label : d.findChildren<QLabel *>())
                    labels << label->text();
                // Each number field with its range beside it.
                QCOMPARE(labels, (QStringList{QStringLiteral("歌詞フォントサイズ:"), QStringLiteral("(8 ～ 48)"),
                                              QStringLiteral("改行コード:"),
                                              QStringLiteral("ワードの区切り方:"),
                                              QStringLiteral("行の再生し直し (Ctrl+R) の助走:"),
                                              QStringLiteral("(0.0 ～ 5.0 秒)"),
                                              QStringLiteral("スタンプ遅延 (各タイムスタンプから引く時間):"),
                                              QStringLiteral("(-500 ～ 500 ms)"),
                                              QStringLiteral("合わせる範囲 (前後):"), QStringLiteral("(0 ～ 300 ms)")}));
            }();
            return int(QDialog::Rejected);
        };
        window->open_settings();
        QVERIFY(seen);
    }

    // The line break the dialog shows for a stored text is the one the
    // writers use for it, and OK keeps it.
    void dialog_shows_the_line_break_files_get_data()
    {
        // A marker is needed for "nothing stored" because the empty text is a case of its own: no
        // value at all gives LF, while a stored empty text gives CR LF, like anything else that is
        // not exactly "lf".
        QTest::addColumn<QString>("stored"); // "(none)": no value stored
        QTest::addColumn<bool>("crlf");
        QTest::newRow("nothing stored") << QStringLiteral("(none)") << false;
        QTest::newRow("lf") << QStringLiteral("lf") << false;
        QTest::newRow("crlf") << QStringLiteral("crlf") << true;
        QTest::newRow("cr") << QStringLiteral("cr") << true;
        QTest::newRow("upper case LF") << QStringLiteral("LF") << true;
        QTest::newRow("empty") << QString() << true;
    }
    void dialog_shows_the_line_break_files_get()
    {
        QFETCH(QString, stored);
        QFETCH(bool, crlf);
        if (stored != u"(none)")
            store().setValue(QStringLiteral("newline"), stored);
        QTemporaryDir dir;
        const QString lyrics = dir.filePath(QStringLiteral("in.lrc"));
        // The file uses plain line feeds whatever the row says, so the line breaks seen later come
        // from the setting and not from the loaded file. The [ti:T] header is not among the lyric
        // lines, but it is kept and returns in the copied text.
        QVERIFY(test::write_all(lyrics, "[ti:T]\none\ntwo\n"));
        auto [dialogs, window] = test::make_window();
        dialogs->file_answers.enqueue(lyrics);
        window->open_lyrics();
        QCOMPARE(window->lyric_lines(), (QStringList{QStringLiteral("one"), QStringLiteral("two")}));

        // The clipboard shows which line break the writer uses without a file having to be saved.
        window->copy_to_clipboard();
        const QString t = crlf ? QStringLiteral("\r\n") : QStringLiteral("\n");
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("[ti:T]") + t + QStringLiteral("one") + t
                                                           + QStringLiteral("two") + t);

        // -1 is no index that either expectation allows, so a handler that never ran fails the
        // comparison below.
        int shown = -1;
        dialogs->modal_handler = [&](QDialog &d) {
            shown = child<QComboBox>(d, "newline_combo")->currentIndex();
            press(d, QDialogButtonBox::Ok);
            return d.result();
        };
        window->open_settings();
        QCOMPARE(shown, crlf ? 1 : 0);
        // Copied a second time because OK has rewritten the setting in the meantime. For a stored
        // "cr" the dialog shows entry 1 and stores it as crlf, and the output must not differ from
        // the one before.
        window->copy_to_clipboard();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("[ti:T]") + t + QStringLiteral("one") + t
                                                           + QStringLiteral("two") + t);
    }

    // OK stores all seven keys every time, applies the font and reports the
    // three switches; stored values outside what the dialog offers come back
    // as what it showed.
    void ok_stores_all_seven_values_data()
    {
        // Each row gives the store beforehand, the controls to change, the seven stored texts
        // afterwards and the message. An empty edits map means that OK is pressed straight away.
        QTest::addColumn<QVariantMap>("stored");
        QTest::addColumn<QVariantMap>("edits"); // control name -> new value
        QTest::addColumn<QStringList>("expected"); // the seven keys' texts in order
        QTest::addColumn<QString>("message");

        QTest::newRow("no change, empty store")
            << QVariantMap{} << QVariantMap{}
            << QStringList{QStringLiteral("12"), QStringLiteral("lf"), QStringLiteral("lime"), QStringLiteral("black"),
                           QStringLiteral("false"), QStringLiteral("true"), QStringLiteral("true")}
            << QStringLiteral("設定を保存しました (フォント: 12, 場所選択: OFF, 行頭スペース削除: ON, 行末スペース削除: ON)");
        // OK writes what the dialog shows, not what it was given: the stored 100 appears as 48,
        // and 48 is then stored, applied to the list and named in the message.
        QTest::newRow("font 100 comes back as 48")
            << QVariantMap{{QStringLiteral("lyrics_font_size"), 100}} << QVariantMap{}
            << QStringList{QStringLiteral("48"), QStringLiteral("lf"), QStringLiteral("lime"), QStringLiteral("black"),
                           QStringLiteral("false"), QStringLiteral("true"), QStringLiteral("true")}
            << QStringLiteral("設定を保存しました (フォント: 48, 場所選択: OFF, 行頭スペース削除: ON, 行末スペース削除: ON)");
        QTest::newRow("unknown newline comes back as crlf, as it was written")
            << QVariantMap{{QStringLiteral("newline"), QStringLiteral("cr")}} << QVariantMap{}
            << QStringList{QStringLiteral("12"), QStringLiteral("crlf"), QStringLiteral("lime"), QStringLiteral("black"),
                           QStringLiteral("false"), QStringLiteral("true"), QStringLiteral("true")}
            << QStringLiteral("設定を保存しました (フォント: 12, 場所選択: OFF, 行頭スペース削除: ON, 行末スペース削除: ON)");
        QTest::newRow("stored values kept")
            << QVariantMap{{QStringLiteral("lyrics_font_size"), 16},
                           {QStringLiteral("newline"), QStringLiteral("crlf")},
                           {QStringLiteral("wave_color"), QStringLiteral("red")},
                           {QStringLiteral("wave_bg_color"), QStringLiteral("#102030")},
                           {QStringLiteral("ask_save_path"), true},
                           {QStringLiteral("trim_whitespace"), false},
                           {QStringLiteral("trim_trailing_whitespace"), true}}
            << QVariantMap{}
            << QStringList{QStringLiteral("16"), QStringLiteral("crlf"), QStringLiteral("red"),
                           QStringLiteral("#102030"), QStringLiteral("true"), QStringLiteral("false"),
                           QStringLiteral("true")}
            << QStringLiteral("設定を保存しました (フォント: 16, 場所選択: ON, 行頭スペース削除: OFF, 行末スペース削除: ON)");
        // A picked colour is stored in hex form: 0xff, 0x88, 0x00 becomes #ff8800, and 0x00, 0x00,
        // 0x80 becomes #000080. Colours that nobody picks keep the text they had, such as lime.
        QTest::newRow("every control changed")
            << QVariantMap{}
            << QVariantMap{{QStringLiteral("font_size_spin"), 20},
                           {QStringLiteral("newline_combo"), 1},
                           {QStringLiteral("btn_wave"), QColor(0xff, 0x88, 0x00)},
                           {QStringLiteral("btn_bg"), QColor(0x00, 0x00, 0x80)},
                           {QStringLiteral("check_ask_path"), true},
                           {QStringLiteral("check_trim"), false},
                           {QStringLiteral("check_trim_trailing"), false}}
            << QStringList{QStringLiteral("20"), QStringLiteral("crlf"), QStringLiteral("#ff8800"),
                           QStringLiteral("#000080"), QStringLiteral("true"), QStringLiteral("false"),
                           QStringLiteral("false")}
            << QStringLiteral("設定を保存しました (フォント: 20, 場所選択: ON, 行頭スペース削除: OFF, 行末スペース削除: OFF)");
        QTest::newRow("only the trailing trim off")
            << QVariantMap{} << QVariantMap{{QStringLiteral("check_trim_trailing"), false}}
            << QStringList{QStringLiteral("12"), QStringLiteral("lf"), QStringLiteral("lime"), QStringLiteral("black"),
                           QStringLiteral("false"), QStringLiteral("true"), QStringLiteral("false")}
            << QStringLiteral("設定を保存しました (フォント: 12, 場所選択: OFF, 行頭スペース削除: ON, 行末スペース削除: OFF)");
    }
    void ok_stores_all_seven_values()
    {
        QFETCH(QVariantMap, stored);
        QFETCH(QVariantMap, edits);
        QFETCH(QStringList, expected);
        QFETCH(QString, message);
        {
            QSettings s = store();
            for (auto it = stored.cbegin(); it != stored.cend(); ++it)
                s.setValue(it.key(), it.value());
        }
        auto [dialogs, window] = test::make_window();
        dialogs->modal_handler = [&, script = dialogs](QDialog &d) {
            d.show();
            // A QVariantMap is walked in the order of its keys, not in the order written in the
            // row, so btn_bg comes before btn_wave. That is why each colour answer is queued right
            // before its own click and not all of them beforehand.
            for (auto it = edits.cbegin(); it != edits.cend(); ++it) {
                const QByteArray name = it.key().toLatin1();
                // The name of a control decides how its value is set: the number field and the
                // list by full name, the colour buttons by their btn_ prefix, and whatever remains
                // is taken as a check box. A new kind of control in the edits needs a branch of
                // its own.
                if (it.key() == u"font_size_spin")
                    child<QSpinBox>(d, name.constData())->setValue(it.value().toInt());
                else if (it.key() == u"newline_combo")
                    child<QComboBox>(d, name.constData())->setCurrentIndex(it.value().toInt());
                else if (it.key().startsWith(u"btn_")) {
                    // The click asks for a colour at once and takes the next answer from the
                    // queue, so the answer has to be there first.
                    script->colour_answers.enqueue(it.value().value<QColor>());
                    child<QPushButton>(d, name.constData())->click();
                } else
                    child<QCheckBox>(d, name.constData())->setChecked(it.value().toBool());
            }
            press(d, QDialogButtonBox::Ok);
            return d.result();
        };
        window->open_settings();

        QSettings &s = window->settings_store();
        for (int i = 0; i < seven_keys.size(); ++i) {
            // value() on a missing key gives an empty text instead of an error. Checking
            // contains() first makes a key that OK did not write fail under its own name.
            QVERIFY2(s.contains(seven_keys[i]), qPrintable(seven_keys[i]));
            QCOMPARE(s.value(seven_keys[i]).toString(), expected[i]);
        }
        QCOMPARE(status(*window), message);
        // The new size must already be in use by the list when open_settings() returns, and it is
        // the stored size, after any limiting to the range.
        QCOMPARE(list_font_size(*window), expected[0].toInt());
        // Without a song nothing is drawn.
        QVERIFY(!window->song_session().picture().has_value());
        QVERIFY(!QFile::exists(window->temporary_folder() + QStringLiteral("/wave.png")));
        // One modal dialog and no message box: saving is reported in the status bar alone.
        QCOMPARE(dialogs->count(QStringLiteral("modal")), 1);
        QCOMPARE(dialogs->asked.first().title, QStringLiteral("設定"));
        QCOMPARE(dialogs->count(QStringLiteral("information")) + dialogs->count(QStringLiteral("warning")), 0);

        // What was stored is what the next dialog starts from.
        dialogs->modal_handler = [&](QDialog &d) {
            // The second opening uses the same window, so the dialog must start from the values OK
            // has just stored. The comparison runs through the same expected list, with entry 1
            // turned into the index of the list of line breaks and entries 4 to 6 into check
            // states.
            [&] {
                QCOMPARE(child<QSpinBox>(d, "font_size_spin")->value(), expected[0].toInt());
                QCOMPARE(child<QComboBox>(d, "newline_combo")->currentIndex(), expected[1] == u"crlf" ? 1 : 0);
                QCOMPARE(child<QPushButton>(d, "btn_wave")->text(), QStringLiteral("波形の色: ") + expected[2]);
                QCOMPARE(child<QPushButton>(d, "btn_bg")->text(), QStringLiteral("背景色: ") + expected[3]);
                QCOMPARE(child<QCheckBox>(d, "check_ask_path")->isChecked(), expected[4] == u"true");
                QCOMPARE(child<QCheckBox>(d, "check_trim")->isChecked(), expected[5] == u"true");
                QCOMPARE(child<QCheckBox>(d, "check_trim_trailing")->isChecked(), expected[6] == u"true");
            }();
            return int(QDialog::Rejected);
        };
        window->open_settings();
    }

    // Every way out but OK leaves the store, the font, the picture and the
    // status bar as they were, whatever was changed in the dialog.
    void leaving_without_ok_changes_nothing_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Cancel button") << QStringLiteral("cancel");
        QTest::newRow("Escape key") << QStringLiteral("escape");
        QTest::newRow("window closed") << QStringLiteral("close");
    }
    void leaving_without_ok_changes_nothing()
    {
        QFETCH(QString, how);
        // Both values differ from the defaults, and the handler sets both controls back to the
        // default. If any way out did store the controls, the snapshot would change for these keys
        // too and not just for keys that were absent.
        store().setValue(QStringLiteral("newline"), QStringLiteral("crlf"));
        store().setValue(QStringLiteral("trim_whitespace"), false);
        test::WindowUnderTest w = test::make_window();
        open_tone(w);
        MainWindow &window = *w.window;
        QSettings &s = window.settings_store();
        // Taken after the window is built and the song is open, so whatever those steps may store
        // is in both snapshots, and a difference can only come from the dialog.
        const QMap<QString, QString> before = store_snapshot(s);
        const QString png = window.temporary_folder() + QStringLiteral("/wave.png");
        QFile picture(png);
        QVERIFY(picture.open(QIODevice::ReadOnly));
        // The bytes of the file are kept, not the decoded image, so even a redraw in the same
        // colours that wrote different bytes would be noticed.
        const QByteArray old_bytes = picture.readAll();
        picture.close();
        // Clears what the opening of the song left behind. An empty status bar afterwards then
        // means that the dialog wrote no message.
        window.statusBar()->clearMessage();

        w.dialogs->modal_handler = [&, script = w.dialogs](QDialog &d) {
            d.show();
            child<QSpinBox>(d, "font_size_spin")->setValue(30);
            child<QComboBox>(d, "newline_combo")->setCurrentIndex(0);
            script->colour_answers.enqueue(QColor(0xff, 0x88, 0x00));
            child<QPushButton>(d, "btn_wave")->click();
            script->colour_answers.enqueue(QColor(0x00, 0x00, 0x80));
            child<QPushButton>(d, "btn_bg")->click();
            child<QCheckBox>(d, "check_ask_path")->setChecked(true);
            child<QCheckBox>(d, "check_trim")->setChecked(true);
            child<QCheckBox>(d, "check_trim_trailing")->setChecked(false);
            // The three ways out reach the dialog differently: a click on its Cancel button, a key
            // press sent to the dialog, and closing it as a window. The expectations after the
            // call are the same for all three.
            if (how == u"cancel")
                press(d, QDialogButtonBox::Cancel);
            else if (how == u"escape")
                QTest::keyClick(&d, Qt::Key_Escape);
            else
                d.close();
            return d.result();
        };
        window.open_settings();

        // Shows that both colour buttons really were answered, so the unchanged colours are not
        // the result of clicks that did nothing.
        QCOMPARE(w.dialogs->count(QStringLiteral("colour")), 2);
        QCOMPARE(store_snapshot(s), before);
        // The equal snapshots would not reveal a default that the window had stored by itself
        // before the first one was taken. These keys must be missing altogether.
        for (const QString &key : {QStringLiteral("lyrics_font_size"), QStringLiteral("wave_color"),
                                   QStringLiteral("wave_bg_color"), QStringLiteral("ask_save_path"),
                                   QStringLiteral("trim_trailing_whitespace")})
            QVERIFY2(!s.contains(key), qPrintable(key));
        QCOMPARE(list_font_size(window), 12);
        QCOMPARE(status(window), QString());
        check_first_picture_kept(window, old_bytes);
    }

    void colour_buttons_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QColor>("answer");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");

        // An invalid QColor stands for a colour dialog that was cancelled, in which case the
        // button has to keep its old text.
        QTest::newRow("waveform picked") << QStringLiteral("btn_wave") << QColor(0xff, 0x88, 0x00)
                                         << QStringLiteral("波形の色: lime") << QStringLiteral("波形の色: #ff8800");
        QTest::newRow("waveform cancelled") << QStringLiteral("btn_wave") << QColor()
                                            << QStringLiteral("波形の色: lime") << QStringLiteral("波形の色: lime");
        // The hex digits come out in lower case, so 0xAB, 0xCD, 0xEF is shown as #abcdef.
        QTest::newRow("background picked") << QStringLiteral("btn_bg") << QColor(0xAB, 0xCD, 0xEF)
                                           << QStringLiteral("背景色: black") << QStringLiteral("背景色: #abcdef");
        QTest::newRow("background cancelled") << QStringLiteral("btn_bg") << QColor()
                                              << QStringLiteral("背景色: black") << QStringLiteral("背景色: black");
    }
    void colour_buttons()
    {
        QFETCH(QString, button);
        QFETCH(QColor, answer);
        QFETCH(QString, before);
        QFETCH(QString, after);
        auto [dialogs, window] = test::make_window();
        // The button that is not pressed is watched as well, since a colour given to the wrong
        // button would otherwise go unnoticed.
        const QString other = button == u"btn_wave" ? QStringLiteral("btn_bg") : QStringLiteral("btn_wave");
        QString other_before;
        dialogs->modal_handler = [&, script = dialogs](QDialog &d) {
            auto *pressed = d.findChild<QPushButton *>(button);
            auto *untouched = d.findChild<QPushButton *>(other);
            [&] {
                QCOMPARE(pressed->text(), before);
                other_before = untouched->text();
                // For the cancelled rows nothing is queued. The count of colour requests must
                // still be 1, so the click did ask and the text stayed because no colour came
                // back.
                if (answer.isValid())
                    script->colour_answers.enqueue(answer);
                pressed->click();
                QCOMPARE(script->count(QStringLiteral("colour")), 1);
                QCOMPARE(pressed->text(), after);
                QCOMPARE(untouched->text(), other_before);
            }();
            // A picked colour goes nowhere until OK.
            [&] {
                QSettings &s = window->settings_store();
                QVERIFY(!s.contains(QStringLiteral("wave_color")));
                QVERIFY(!s.contains(QStringLiteral("wave_bg_color")));
            }();
            press(d, QDialogButtonBox::Cancel);
            return d.result();
        };
        window->open_settings();
        // A failed check in one of the inner lambdas ends that lambda only. This stops the test
        // here, before the checks on the store run on a state that is already known to be wrong.
        QVERIFY(!QTest::currentTestFailed());
        QSettings &s = window->settings_store();
        for (const QString &key : seven_keys)
            QVERIFY2(!s.contains(key), qPrintable(key));
        QCOMPARE(status(*window), QString());
    }

    // OK with a song open draws its picture again in the chosen colours, at
    // once; the colours may also be the unchanged ones.
    void ok_redraws_open_song_data()
    {
        // The first two columns are the answers for the two colour buttons, and an invalid one
        // means that the button is not pressed. The other two are the colours expected in the
        // picture, so for the unpressed background button bg is the default black.
        QTest::addColumn<QColor>("wave_answer");
        QTest::addColumn<QColor>("bg_answer");
        QTest::addColumn<QColor>("line");
        QTest::addColumn<QColor>("bg");

        QTest::newRow("orange line") << QColor(0xff, 0x88, 0x00) << QColor() << QColor(0xff, 0x88, 0x00)
                                     << QColor(Qt::black);
        QTest::newRow("orange on navy") << QColor(0xff, 0x88, 0x00) << QColor(0x00, 0x00, 0x80)
                                        << QColor(0xff, 0x88, 0x00) << QColor(0x00, 0x00, 0x80);
    }
    void ok_redraws_open_song()
    {
        QFETCH(QColor, wave_answer);
        QFETCH(QColor, bg_answer);
        QFETCH(QColor, line);
        QFETCH(QColor, bg);
        test::WindowUnderTest w = test::make_window();
        open_tone(w);
        MainWindow &window = *w.window;

        // Shows that a picture of the usual size was there before, so its return after the removal
        // can be compared with it.
        const QImage first = wave_file(window);
        QCOMPARE(first.size(), QSize(1000, 220));
        // Removed, so that only a new drawing can bring it back.
        QVERIFY(QFile::remove(window.temporary_folder() + QStringLiteral("/wave.png")));

        w.dialogs->modal_handler = [&, script = w.dialogs](QDialog &d) {
            if (wave_answer.isValid()) {
                script->colour_answers.enqueue(wave_answer);
                child<QPushButton>(d, "btn_wave")->click();
            }
            if (bg_answer.isValid()) {
                script->colour_answers.enqueue(bg_answer);
                child<QPushButton>(d, "btn_bg")->click();
            }
            press(d, QDialogButtonBox::Ok);
            return d.result();
        };
        window.open_settings();

        // The drawing runs on a worker; the window goes on at once.
        QVERIFY(window.song_session().current_render());
        // Read before the event loop runs again, so the message about the saved settings is still
        // there. It is replaced once the drawing has finished, and the wait below looks for that
        // later text.
        QCOMPARE(status(window),
                 QStringLiteral("設定を保存しました (フォント: 12, 場所選択: OFF, 行頭スペース削除: ON, 行末スペース削除: ON)"));
        QTRY_COMPARE_WITH_TIMEOUT(status(window), QStringLiteral("波形の読み込みが完了しました"), 20000);

        const QImage redrawn = wave_file(window);
        QVERIFY2(!redrawn.isNull(), "the picture was not drawn again");
        QCOMPARE(redrawn.size(), QSize(1000, 220));
        // In the navy row a leftover black pixel differs from the background by (0, 0, -128). Its
        // share towards orange is 0, but its blue is 128 levels off, so it counts as other. A
        // leftover lime pixel fails in the same way, which makes 0 here proof of a complete
        // redraw.
        const ColourCount in_file = count_colours(redrawn, line, bg);
        QCOMPARE(in_file.other, 0);
        // The picture has 1000 * 220 = 220000 pixels. Asking for more than 1000 of each kind rules
        // out an empty or a completely filled picture without depending on the exact shape of the
        // waveform.
        QVERIFY2(in_file.line > 1000, qPrintable(QString::number(in_file.line)));
        QVERIFY2(in_file.background > 1000, qPrintable(QString::number(in_file.background)));
        // The tone fills the full height in the middle of the picture.
        QCOMPARE(redrawn.pixelColor(0, 0).rgb(), bg.rgb());
        QCOMPARE(redrawn.pixelColor(999, 219).rgb(), bg.rgb());

        // The view shows the new picture (left of the playhead it is never covered).
        QVERIFY(window.song_session().picture().has_value());
        const QImage view = wave_view(window);
        // The view must have a real size before a quarter of its width is cut off, or the count
        // could run over an area with next to nothing in it.
        QVERIFY(view.width() > 20 && view.height() > 20);
        const ColourCount on_screen = count_colours(view, line, bg, view.rect().adjusted(view.width() / 4, 0, 0, 0));
        QCOMPARE(on_screen.other, 0);
        QVERIFY(on_screen.line > 0);
        QVERIFY(on_screen.background > 0);
    }

    // Without a colour change nothing is drawn again: no second decode of the song.
    void ok_without_new_colours_draws_nothing()
    {
        test::WindowUnderTest w = test::make_window();
        open_tone(w);
        MainWindow &window = *w.window;
        // With the file gone, its absence after OK shows that nothing was drawn. Comparing its
        // content could not tell an untouched file from one drawn again in the same colours.
        QVERIFY(QFile::remove(window.temporary_folder() + QStringLiteral("/wave.png")));
        // Taken before the dialog opens, for a comparison pixel by pixel at the end. That works
        // only while the view keeps its size.
        const QImage view_before = wave_view(window);

        // A setting that leaves the views' sizes as they are: the whole-song
        // view takes the room the metadata leaves, which a font changes.
        w.dialogs->modal_handler = [&](QDialog &d) {
            child<QCheckBox>(d, "check_ask_path")->setChecked(true);
            press(d, QDialogButtonBox::Ok);
            return d.result();
        };
        window.open_settings();

        // open_tone() has waited for the first render to end, so a render found here could only
        // have been started by OK.
        QVERIFY(!window.song_session().current_render());
        QCOMPARE(status(window),
                 QStringLiteral("設定を保存しました (フォント: 12, 場所選択: ON, 行頭スペース削除: ON, 行末スペース削除: ON)"));
        QVERIFY(!QFileInfo::exists(window.temporary_folder() + QStringLiteral("/wave.png")));
        // The song keeps its picture in memory although the file was removed, and the view goes on
        // showing it.
        QVERIFY(window.song_session().picture().has_value());
        QCOMPARE(wave_view(window), view_before);
    }

    // New colours are drawn from the picture the song already has: the song
    // is not read again, so one that has gone is drawn in them all the same.
    void new_colours_need_no_decode()
    {
        test::WindowUnderTest w = test::make_window();
        // The song gets a file name of its own because the copy is deleted while it is open.
        const QString path = open_tone(w, QStringLiteral("gone.wav"));
        MainWindow &window = *w.window;
        // From here on the song cannot be read again. The message that the waveform is complete,
        // awaited below, can then be reached only by drawing from what the window already holds.
        QVERIFY(QFile::remove(path));
        w.dialogs->modal_handler = [&, script = w.dialogs](QDialog &d) {
            script->colour_answers.enqueue(QColor(0xff, 0x88, 0x00));
            child<QPushButton>(d, "btn_wave")->click();
            press(d, QDialogButtonBox::Ok);
            return d.result();
        };
        window.open_settings();
        QTRY_COMPARE_WITH_TIMEOUT(status(window), QStringLiteral("波形の読み込みが完了しました"), 20000);
        const ColourCount in_file = count_colours(wave_file(window), QColor(0xff, 0x88, 0x00), QColor(Qt::black));
        QCOMPARE(in_file.other, 0);
        QVERIFY(in_file.line > 1000);
        // The peaks of the song must still be there after a redraw that did not read the song.
        QVERIFY(window.song_session().peaks());
    }

    // A picture whose colours lie too close to be drawn again from itself is
    // drawn from the song: when the song can no longer be read the values
    // still count, the old picture stays and the failure is reported like any
    // other drawing error.
    void failed_redraw_keeps_old_picture()
    {
        // Stored before the window is built, so the first picture is drawn in this colour. It
        // differs from the black background by just 32 levels in each channel, whereas the default
        // lime differs by 255 in green; new_colours_need_no_decode() shows that the wider distance
        // is enough for a redraw without the song.
        store().setValue(QStringLiteral("wave_color"), QStringLiteral("#202020"));
        test::WindowUnderTest w = test::make_window();
        const QString path = open_tone(w, QStringLiteral("vanishing.wav"));
        MainWindow &window = *w.window;
        const QString png = window.temporary_folder() + QStringLiteral("/wave.png");
        QFile picture(png);
        QVERIFY(picture.open(QIODevice::ReadOnly));
        // Read while the picture is known to be good. The final check compares the file with these
        // bytes, and a failed drawing must not have replaced or shortened it.
        const QByteArray old_bytes = picture.readAll();
        picture.close();
        QVERIFY(!old_bytes.isEmpty());
        window.statusBar()->clearMessage();

        // Removed after the first picture has arrived and before OK, so the loading succeeds and
        // only the new drawing finds the song gone.
        QVERIFY(QFile::remove(path));
        w.dialogs->modal_handler = [&, script = w.dialogs](QDialog &d) {
            // Font and switch are changed along with the colour to show that the failing drawing
            // does not hold back the other settings.
            child<QSpinBox>(d, "font_size_spin")->setValue(22);
            script->colour_answers.enqueue(QColor(0xff, 0x88, 0x00));
            child<QPushButton>(d, "btn_wave")->click();
            child<QCheckBox>(d, "check_ask_path")->setChecked(true);
            press(d, QDialogButtonBox::Ok);
            return d.result();
        };
        window.open_settings();

        QSettings &s = window.settings_store();
        // In the order of seven_keys. The new colour #ff8800 is stored although the picture on
        // screen keeps the old one.
        const QStringList expected = {QStringLiteral("22"),   QStringLiteral("lf"),   QStringLiteral("#ff8800"),
                                      QStringLiteral("black"), QStringLiteral("true"), QStringLiteral("true"),
                                      QStringLiteral("true")};
        for (int i = 0; i < seven_keys.size(); ++i) {
            QVERIFY2(s.contains(seven_keys[i]), qPrintable(seven_keys[i]));
            QCOMPARE(s.value(seven_keys[i]).toString(), expected[i]);
        }
        QCOMPARE(list_font_size(window), 22);
        // The failure arrives later, while the event loop runs, hence the wait. Just the beginning
        // of the message is compared, because the rest depends on the reason.
        QTRY_VERIFY_WITH_TIMEOUT(status(window).startsWith(QStringLiteral("描画エラー: ")), 20000);
        QCOMPARE(w.dialogs->count(QStringLiteral("information")) + w.dialogs->count(QStringLiteral("warning")), 0);

        QVERIFY(window.song_session().picture().has_value());
        // The old line colour has to be passed in, as the default of the helper is lime. With
        // #202020 over black the count still sees the old picture.
        check_first_picture_kept(window, old_bytes, QColor(0x20, 0x20, 0x20));
    }

    // The stamp delay: shown as stored (within -500..+500 ms), edited or
    // reset to 0, stored by OK only; the next stamp takes the stored value.
    void stamp_delay_field_data()
    {
        // The action column is text with two words of meaning, "none" and "reset"; anything else
        // is turned into a number and set in the field. The after column holds for the window's
        // own value, whether the dialog was left by OK or by Cancel.
        QTest::addColumn<QVariant>("stored"); // invalid: nothing stored
        QTest::addColumn<int>("shown");
        QTest::addColumn<QString>("action"); // "none", "reset" or a value to type
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("after"); // the delay the window uses afterwards

        QTest::newRow("default 0, OK keeps it") << QVariant() << 0 << QStringLiteral("none") << true << 0;
        QTest::newRow("stored value shown and kept") << QVariant(135) << 135 << QStringLiteral("none") << true << 135;
        QTest::newRow("negative value shown") << QVariant(-40) << -40 << QStringLiteral("none") << true << -40;
        QTest::newRow("edited, OK stores") << QVariant(135) << 135 << QStringLiteral("-250") << true << -250;
        QTest::newRow("edited, Cancel keeps the old") << QVariant(135) << 135 << QStringLiteral("-250") << false << 135;
        QTest::newRow("reset, OK stores 0") << QVariant(135) << 135 << QStringLiteral("reset") << true << 0;
        QTest::newRow("reset, Cancel keeps the old") << QVariant(135) << 135 << QStringLiteral("reset") << false << 135;
        // setValue() keeps the value within the field's range, so 900 becomes 500. This differs
        // from typing 900 on the keyboard, which is refused when OK is pressed, as
        // typed_value_out_of_range_is_refused() shows.
        QTest::newRow("set beyond the range stops at its end")
            << QVariant() << 0 << QStringLiteral("900") << true << 500;
        // A stored -800 is shown as -500, and since OK stores what is shown, the store holds -500
        // afterwards.
        QTest::newRow("a store beyond the range shows its end")
            << QVariant(-800) << -500 << QStringLiteral("none") << true << -500;
        QTest::newRow("an unreadable store shows 0") << QVariant(QStringLiteral("soon")) << 0 << QStringLiteral("none")
                                                     << true << 0;
    }
    void stamp_delay_field()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, shown);
        QFETCH(QString, action);
        QFETCH(bool, ok);
        QFETCH(int, after);
        if (stored.isValid())
            store().setValue(QStringLiteral("stamp_delay_ms"), stored);
        auto [dialogs, window] = test::make_window();
        // -1000 lies outside the range of the field, so it cannot be mistaken for a value that was
        // read from it.
        int seen = -1000;
        dialogs->modal_handler = [&](QDialog &d) {
            d.show();
            auto *spin = child<QSpinBox>(d, "stamp_delay_spin");
            [&] {
                QCOMPARE(spin->minimum(), -500);
                QCOMPARE(spin->maximum(), 500);
                QCOMPARE(spin->suffix(), QStringLiteral(" ms"));
                QCOMPARE(child<QPushButton>(d, "btn_stamp_delay_reset")->text(), QStringLiteral("リセット"));
            }();
            // Read before the action, so seen is the value the dialog opened with.
            seen = spin->value();
            if (action == u"reset") {
                child<QPushButton>(d, "btn_stamp_delay_reset")->click();
            } else if (action != u"none") {
                spin->setValue(action.toInt());
            }
            press(d, ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel);
            return d.result();
        };
        window->open_settings();
        QCOMPARE(seen, shown);
        QCOMPARE(window->stamp_delay_ms(), after);
        // After Cancel the raw stored text is compared, not the number, because the store must
        // hold exactly what was put there.
        if (ok)
            QCOMPARE(store().value(QStringLiteral("stamp_delay_ms")).toInt(), after);
        else
            QCOMPARE(store().value(QStringLiteral("stamp_delay_ms")).toString(), stored.toString());
    }

    // Each number field shows its range; a number typed beyond it stays in
    // the field as typed and is refused by name, by OK as by Return, and the
    // dialog keeps every other choice until a number that fits is typed.
    void typed_value_out_of_range_is_refused_data()
    {
        // Each row types a value that must be refused, leaves the field through OK or Return, then
        // types a fitting one. The last two columns name the key and the text that must be stored
        // in the end.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("range");  // the hint beside the field
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("by_return"); // else by a click on OK
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("fitting"); // typed afterwards
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("stored"); // the key's stored text at last

        const QString font = u"歌詞フォントサイズは 8 ～ 48 の範囲で指定してください。"_s;
        const QString delay = u"スタンプ遅延は -500 ～ 500 ms の範囲で指定してください。"_s;
        const QString lead_in = u"助走は 0.0 ～ 5.0 秒の範囲で、0.1 秒単位で指定してください。"_s;
        const QString window = u"合わせる範囲は 0 ～ 300 ms で指定してください。"_s;
        QTest::newRow("font size 999, OK") << u"font_size_spin"_s << u"(8 ～ 48)"_s << u"999"_s << false << font
                                           << u"30"_s << u"lyrics_font_size"_s << u"30"_s;
        QTest::newRow("font size 999, Return") << u"font_size_spin"_s << u"(8 ～ 48)"_s << u"999"_s << true << font
                                               << u"30"_s << u"lyrics_font_size"_s << u"30"_s;
        // The fitting value is the end of the range itself, so the limits count as allowed: 8
        // here, 48 in the next row and 500 for the delay.
        QTest::newRow("font size below the range") << u"font_size_spin"_s << u"(8 ～ 48)"_s << u"5"_s << false
                                                   << font << u"8"_s << u"lyrics_font_size"_s << u"8"_s;
        // An empty field is refused with the same message as a number outside the range.
        QTest::newRow("font size emptied") << u"font_size_spin"_s << u"(8 ～ 48)"_s << QString() << true << font
                                           << u"48"_s << u"lyrics_font_size"_s << u"48"_s;
        QTest::newRow("delay -800, OK") << u"stamp_delay_spin"_s << u"(-500 ～ 500 ms)"_s << u"-800"_s << false
                                        << delay << u"-80"_s << u"stamp_delay_ms"_s << u"-80"_s;
        QTest::newRow("delay 501, Return") << u"stamp_delay_spin"_s << u"(-500 ～ 500 ms)"_s << u"501"_s << true
                                           << delay << u"500"_s << u"stamp_delay_ms"_s << u"500"_s;
        // The field works in seconds while the store holds milliseconds, so 4.5 is stored as 4500.
        // The key ends in _ms for that reason, although the hint beside the field speaks of
        // seconds.
        QTest::newRow("lead-in 7 seconds") << u"replay_lead_in_spin"_s << u"(0.0 ～ 5.0 秒)"_s << u"7"_s << false
                                           << lead_in << u"4.5"_s << u"replay_lead_in_ms"_s << u"4500"_s;
        // 1.25 lies within 0.0 to 5.0 but is not a multiple of 0.1, and it is refused instead of
        // being rounded. The fitting 1.2 is stored as 1200.
        QTest::newRow("lead-in with two decimals") << u"replay_lead_in_spin"_s << u"(0.0 ～ 5.0 秒)"_s << u"1.25"_s
                                                   << true << lead_in << u"1.2"_s << u"replay_lead_in_ms"_s
                                                   << u"1200"_s;
        QTest::newRow("snap window 1000") << u"snap_window_spin"_s << u"(0 ～ 300 ms)"_s << u"1000"_s << false
                                          << window << u"250"_s << u"snap_window_ms"_s << u"250"_s;
    }
    void typed_value_out_of_range_is_refused()
    {
        QFETCH(QString, field);
        QFETCH(QString, range);
        QFETCH(QString, typed);
        QFETCH(bool, by_return);
        QFETCH(QString, message);
        QFETCH(QString, fitting);
        QFETCH(QString, key);
        QFETCH(QString, stored);
        // The field for the snap window is enabled only while snapping is on, as voice_settings()
        // checks. Without this the row for that field could not type anything into it.
        store().setValue(u"snap_stamps_to_onsets"_s, true);
        auto [dialogs, window] = test::make_window();
        // selectAll() leaves out the prefix and suffix, so the typed text replaces the number
        // alone. An empty text would send no key at all, so Delete is pressed to empty the field.
        const auto type_into = [](QAbstractSpinBox *spin, const QString &text) {
            spin->setFocus();
            spin->selectAll();
            if (text.isEmpty())
                QTest::keyClick(spin, Qt::Key_Delete);
            else
                QTest::keyClicks(spin, text);
        };
        // Set at the very end of the inner lambda. Any failed check leaves that lambda early, and
        // so does a dialog that could not be made active leave the handler; in both cases the flag
        // stays false and the QVERIFY after the call fails.
        bool refused = false;
        dialogs->modal_handler = [&](QDialog &d) {
            if (!test::show_active(d))
                return int(QDialog::Rejected);
            auto *spin = child<QAbstractSpinBox>(d, qPrintable(field));
            auto *ok = d.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
            [&] {
                // mid() strips the parentheses from the hint, so "(8 ～ 48)" becomes "8 ～ 48",
                // which has to be the beginning of the tool tip.
                QVERIFY2(spin->toolTip().startsWith(range.mid(1, range.size() - 2)), qPrintable(spin->toolTip()));
                // The labels that start with a parenthesis are the hints beside the number fields.
                // They are collected so that a failure can print what was found.
                QStringList hints;
                for (QLabel *label : d.findChildren<QLabel *>())
                    if (label->text().startsWith(u'('))
                        hints << label->text();
                QVERIFY2(hints.contains(range), qPrintable(hints.join(u' ')));

                child<QCheckBox>(d, "check_trim")->setChecked(false); // a choice that must survive
                type_into(spin, typed);
                // Return goes to the spin box, and the later check on the focus has a meaning only
                // if the focus was there before, so the test waits for it.
                QCOMPARE(QTest::qWaitFor([&] { return spin->hasFocus(); }, 5000), true);
                if (by_return)
                    QTest::keyClick(spin, Qt::Key_Return);
                else
                    QTest::mouseClick(ok, Qt::LeftButton);
                QVERIFY(d.isVisible());
                // The dialog is still open and has not been accepted, so its result is the initial
                // Rejected.
                QCOMPARE(d.result(), int(QDialog::Rejected));
                QCOMPARE(dialogs->count(u"warning"_s), 1);
                QCOMPARE(dialogs->asked.last().title, u"範囲外"_s);
                // The warning names the field and its limits, so each field has its own message.
                // Below, the field's text includes prefix and suffix; they are read through
                // property(), because the common base class of whole-number and decimal fields has
                // no functions for them.
                QCOMPARE(dialogs->asked.last().text, message);
                // What was typed is still there, to be corrected.
                QCOMPARE(spin->text(), spin->property("prefix").toString() + typed + spin->property("suffix").toString());
                // The click on OK may have moved the focus to the button. After the warning it has
                // to be back in the refused field, possibly a moment later, hence the repeated
                // check.
                QTRY_VERIFY(spin->hasFocus());
                QVERIFY(!child<QCheckBox>(d, "check_trim")->isChecked());

                // The same field is corrected and OK pressed once more. The count of warnings must
                // stay at 1, which shows that the second attempt was not refused as well.
                type_into(spin, fitting);
                QTest::mouseClick(ok, Qt::LeftButton);
                QCOMPARE(d.result(), int(QDialog::Accepted));
                QCOMPARE(dialogs->count(u"warning"_s), 1);
                refused = true;
            }();
            return d.result();
        };
        window->open_settings();
        QVERIFY(refused);
        // The expected value is the corrected number in the unit of the store. The trim switch,
        // changed before the refusal, must have been stored along with it.
        QCOMPARE(store().value(key).toString(), stored);
        QCOMPARE(store().value(u"trim_whitespace"_s).toString(), u"false"_s);
    }

    // Off unless stored on; OK stores the box, every other way out keeps the
    // store. The list's choice applies at once.
    void word_tag_boxes_data()
    {
        // ticked is a QVariant and not a bool because there are three cases: set the box, clear
        // it, or leave it as it was shown.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QVariant>("stored"); // invalid: nothing stored
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QVariant>("ticked"); // invalid: left as shown
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("after"); // the stored text afterwards, empty when none

        // The two boxes are expected to behave alike, so the same six rows are made for each of
        // them, twelve in all.
        const std::pair<QString, QString> boxes[] = {
            {QStringLiteral("lrc_without_word_tags"), QStringLiteral("LRC をワード単位のタグなしで保存")},
            {QStringLiteral("hide_word_tags"), QStringLiteral("一覧でワード単位のタグを隠す")},
        };
        for (const auto &[key, caption] : boxes) {
            // Starts a row with key and caption filled in, so that each use adds just the
            // remaining four values. It returns a pointer because the row object belongs to Qt
            // Test and cannot be copied; the caller dereferences it to go on appending.
            const auto row = [&](const char *name) {
                return &(QTest::addRow("%s: %s", qPrintable(key), name) << key << caption);
            };
            *row("default off, OK stores off") << QVariant() << false << QVariant() << true << QStringLiteral("false");
            *row("ticked, OK stores on") << QVariant() << false << QVariant(true) << true << QStringLiteral("true");
            *row("ticked, Cancel stores nothing") << QVariant() << false << QVariant(true) << false << QString();
            *row("stored on shown on and kept") << QVariant(true) << true << QVariant() << true << QStringLiteral("true");
            *row("stored on, unticked, OK stores off")
                << QVariant(true) << true << QVariant(false) << true << QStringLiteral("false");
            *row("unreadable store shows off") << QVariant(QStringLiteral("yes please")) << false << QVariant() << true
                                               << QStringLiteral("false");
        }
    }
    void word_tag_boxes()
    {
        QFETCH(QString, key);
        QFETCH(QString, caption);
        QFETCH(QVariant, stored);
        QFETCH(bool, shown);
        QFETCH(QVariant, ticked);
        QFETCH(bool, ok);
        QFETCH(QString, after);
        if (stored.isValid())
            store().setValue(key, stored);
        auto [dialogs, window] = test::make_window();
        // The optional tells a box that was never looked at from one that was off.
        std::optional<bool> seen;
        dialogs->modal_handler = [&](QDialog &d) {
            d.show();
            // The object name of the box is the settings key with check_ in front, for example
            // check_hide_word_tags. Key and control have to be renamed together.
            auto *box = child<QCheckBox>(d, qPrintable(QStringLiteral("check_") + key));
            [&] { QCOMPARE(box->text(), caption); }();
            seen = box->isChecked();
            if (ticked.isValid())
                box->setChecked(ticked.toBool());
            press(d, ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel);
            return d.result();
        };
        window->open_settings();
        QCOMPARE(seen, std::optional<bool>(shown));
        QSettings &s = window->settings_store();
        // An empty after marks the row that ends with Cancel, where the store must still hold what
        // was there before. With nothing stored both sides are empty texts.
        const QString now_stored = after.isEmpty() ? stored.toString() : after;
        QCOMPARE(s.value(key).toString(), now_stored);
        // Only this key changes how the list is drawn, so the delegate is asked for this one
        // alone. It must agree with the store as soon as open_settings() returns, after Cancel
        // too.
        if (key == QStringLiteral("hide_word_tags")) {
            auto *list = child<QListView>(*window, "list_view");
            auto *delegate = qobject_cast<LineListDelegate *>(list->itemDelegate());
            QVERIFY(delegate);
            QCOMPARE(delegate->word_tags_hidden(), now_stored == QStringLiteral("true"));
        }
    }

    // The spectrogram band (on unless stored off), the snapping of stamps to
    // the voice (off unless stored on) and its window (120 ms, 0 to 300):
    // shown as stored, OK stores them and the window uses them at once,
    // Cancel changes nothing.
    void voice_settings_data()
    {
        // The invalid QVariants leave a control as shown. The after list holds the stored texts in
        // the order band, snapping, window, and an empty text means that the store has to be as it
        // was before the dialog.
        QTest::addColumn<QVariantMap>("stored");
        QTest::addColumn<bool>("shown_band");
        QTest::addColumn<bool>("shown_snap");
        QTest::addColumn<int>("shown_window");
        QTest::addColumn<QVariant>("band");   // invalid: left as shown
        QTest::addColumn<QVariant>("snap");   // invalid: left as shown
        QTest::addColumn<QVariant>("window"); // invalid: left as shown
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QStringList>("after"); // stored band, snap, window; empty text when none
        QTest::newRow("defaults, OK stores them") << QVariantMap{} << true << false << 120 << QVariant() << QVariant()
                                                  << QVariant() << true
                                                  << QStringList{u"true"_s, u"false"_s, u"120"_s};
        QTest::newRow("every control changed, OK")
            << QVariantMap{} << true << false << 120 << QVariant(false) << QVariant(true) << QVariant(45) << true
            << QStringList{u"false"_s, u"true"_s, u"45"_s};
        QTest::newRow("every control changed, Cancel") << QVariantMap{} << true << false << 120 << QVariant(false)
                                                       << QVariant(true) << QVariant(45) << false
                                                       << QStringList{QString(), QString(), QString()};
        QTest::newRow("stored values shown and kept")
            << QVariantMap{{u"show_spectrogram"_s, false}, {u"snap_stamps_to_onsets"_s, true}, {u"snap_window_ms"_s, 200}}
            << false << true << 200 << QVariant() << QVariant() << QVariant() << true
            << QStringList{u"false"_s, u"true"_s, u"200"_s};
        // A stored window outside 0 to 300 is shown as the nearer end, so 900 becomes 300 and the
        // -5 of the next row becomes 0. OK then stores the shown number.
        QTest::newRow("a window beyond the range shows its end")
            << QVariantMap{{u"snap_window_ms"_s, 900}} << true << false << 300 << QVariant() << QVariant() << QVariant()
            << true << QStringList{u"true"_s, u"false"_s, u"300"_s};
        QTest::newRow("a negative window shows 0") << QVariantMap{{u"snap_window_ms"_s, -5}} << true << false << 0
                                                   << QVariant() << QVariant() << QVariant() << true
                                                   << QStringList{u"true"_s, u"false"_s, u"0"_s};
        // Texts that are no switch or number give the defaults, and OK replaces them in the store
        // with the defaults written out.
        QTest::newRow("unreadable values show the defaults")
            << QVariantMap{{u"show_spectrogram"_s, u"maybe"_s}, {u"snap_stamps_to_onsets"_s, u"often"_s},
                           {u"snap_window_ms"_s, u"wide"_s}}
            << true << false << 120 << QVariant() << QVariant() << QVariant() << true
            << QStringList{u"true"_s, u"false"_s, u"120"_s};
        QTest::newRow("a window set beyond the range stops at its end")
            << QVariantMap{} << true << false << 120 << QVariant() << QVariant(true) << QVariant(1000) << true
            << QStringList{u"true"_s, u"true"_s, u"300"_s};
    }
    void voice_settings()
    {
        QFETCH(QVariantMap, stored);
        QFETCH(bool, shown_band);
        QFETCH(bool, shown_snap);
        QFETCH(int, shown_window);
        QFETCH(QVariant, band);
        QFETCH(QVariant, snap);
        QFETCH(QVariant, window);
        QFETCH(bool, ok);
        QFETCH(QStringList, after);
        for (auto it = stored.cbegin(); it != stored.cend(); ++it)
            store().setValue(it.key(), it.value());
        // The name main_window is used because the data column for the snap window has already
        // taken the name window in this function.
        auto [dialogs, main_window] = test::make_window();
        std::optional<std::tuple<bool, bool, int, bool>> seen;
        dialogs->modal_handler = [&](QDialog &d) {
            d.show();
            auto *band_box = child<QCheckBox>(d, "check_show_spectrogram");
            auto *snap_box = child<QCheckBox>(d, "check_snap_to_onsets");
            auto *window_spin = child<QSpinBox>(d, "snap_window_spin");
            [&] {
                QCOMPARE(band_box->text(), u"詳細表示にスペクトログラムを表示"_s);
                QCOMPARE(snap_box->text(), u"スタンプを声の立ち上がりに合わせる"_s);
                QCOMPARE(window_spin->suffix(), u" ms"_s);
            }();
            // Recorded before any control is changed. The fourth value is whether the window's
            // field is enabled, and it is compared with shown_snap below.
            seen = std::tuple(band_box->isChecked(), snap_box->isChecked(), window_spin->value(),
                              window_spin->isEnabled());
            if (band.isValid())
                band_box->setChecked(band.toBool());
            if (snap.isValid())
                snap_box->setChecked(snap.toBool());
            if (window.isValid())
                window_spin->setValue(window.toInt());
            press(d, ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel);
            return d.result();
        };
        main_window->open_settings();
        // The window's own field is enabled only while snapping is on.
        QCOMPARE(seen, (std::optional<std::tuple<bool, bool, int, bool>>(
                           std::tuple(shown_band, shown_snap, shown_window, shown_snap))));
        const QStringList keys{u"show_spectrogram"_s, u"snap_stamps_to_onsets"_s, u"snap_window_ms"_s};
        for (int i = 0; i < keys.size(); ++i) {
            // For the Cancel row the expected text is what was stored before, which is an empty
            // text when the key was absent.
            const QString expected = after.at(i).isEmpty() ? stored.value(keys.at(i)).toString() : after.at(i);
            QCOMPARE(main_window->settings_store().value(keys.at(i)).toString(), expected);
        }
        const Settings &now = main_window->current_settings();
        // After Cancel the band has to stay as it was shown. Both the settings in use and the
        // detail view are asked, since a stored value that never reached the view would still be a
        // failure.
        const bool band_on = ok ? after.at(0) == u"true"_s : shown_band;
        QCOMPARE(now.show_spectrogram, band_on);
        QCOMPARE(child<DetailWaveformWidget>(*main_window, "detail_view")->spectrogram_shown(), band_on);
        // After Cancel the after list holds empty texts, which say nothing about the values in
        // use, so these two comparisons are made for OK alone.
        if (ok) {
            QCOMPARE(now.snap_stamps_to_onsets, after.at(1) == u"true"_s);
            QCOMPARE(now.snap_window_ms, after.at(2).toInt());
        }
    }

    // "ワードの区切り方": the stored choice shown, the chosen one stored and
    // taken by the document's word stamping at once.
    void word_split_setting_data()
    {
        QTest::addColumn<QVariant>("stored");  // invalid: none
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("chosen");   // empty: left as shown
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("after");    // stored afterwards; empty when none
        QTest::addColumn<int>("planned");      // words planned for 君の声を探していた afterwards
        // The same line 君の声を探していた is split three ways: into 9 parts by characters, as it has nine
        // of them, into 8 by words, and into 3 by phrases. Since the numbers differ, the count of
        // planned segments shows which rule the document is using.
        QTest::newRow("nothing stored: ICU's words") << QVariant() << u"words"_s << QString() << true << u"words"_s << 8;
        QTest::newRow("characters stored and kept") << QVariant(u"chars"_s) << u"chars"_s << QString() << true
                                                   << u"chars"_s << 9;
        QTest::newRow("phrases chosen") << QVariant() << u"words"_s << u"phrases"_s << true << u"phrases"_s << 3;
        // Cancel must leave the document with the default split, so the count stays at 8 although
        // phrases was selected in the dialog.
        QTest::newRow("phrases chosen, Cancel") << QVariant() << u"words"_s << u"phrases"_s << false << QString() << 8;
        // The stored text is compared with its case, so "Phrases" is not taken for phrases. It
        // shows as words, and OK then overwrites it with words.
        QTest::newRow("a value edited by hand shows and stores the default")
            << QVariant(u"Phrases"_s) << u"words"_s << QString() << true << u"words"_s << 8;
    }
    void word_split_setting()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, shown);
        QFETCH(QString, chosen);
        QFETCH(bool, ok);
        QFETCH(QString, after);
        QFETCH(int, planned);
        if (stored.isValid())
            store().setValue(u"word_split"_s, stored);
        auto [dialogs, main_window] = test::make_window();
        QString seen;
        dialogs->modal_handler = [&](QDialog &d) {
            d.show();
            auto *combo = child<QComboBox>(d, "word_split_combo");
            // The entry's data is read, not its caption. The data is the text that goes into the
            // store, so the test does not depend on the wording in the list.
            seen = combo->currentData().toString();
            if (!chosen.isEmpty())
                combo->setCurrentIndex(combo->findData(chosen));
            press(d, ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel);
            return d.result();
        };
        main_window->open_settings();
        QCOMPARE(seen, shown);
        QCOMPARE(main_window->settings_store().value(u"word_split"_s).toString(),
                 after.isEmpty() ? stored.toString() : after);
        // The line is put in after the dialog has closed, so its plan is made with the split in
        // force now. The document has to have taken the new rule without the window being built
        // again.
        main_window->lyrics_document().replace_lines({u"君の声を探していた"_s}, u"test"_s);
        QCOMPARE(static_cast<int>(main_window->lyrics_document().segments(0).segments.size()), planned);
    }

    void footer_button_opens_settings()
    {
        auto [dialogs, window] = test::make_window();
        QPushButton *button = nullptr;
        // The button is looked up by its exact caption among all the buttons of the window, and
        // the QVERIFY below stops the test before a null pointer would be clicked.
        for (QPushButton *b : window->findChildren<QPushButton *>())
            if (b->text() == u"設定")
                button = b;
        QVERIFY(button);
        // OK is pressed without any change. The message with the default values must still appear,
        // so OK saves and reports even when nothing was edited.
        dialogs->modal_handler = [](QDialog &d) {
            press(d, QDialogButtonBox::Ok);
            return d.result();
        };
        button->click();
        QCOMPARE(dialogs->count(QStringLiteral("modal")), 1);
        QCOMPARE(dialogs->asked.first().title, QStringLiteral("設定"));
        QCOMPARE(status(*window),
                 QStringLiteral("設定を保存しました (フォント: 12, 場所選択: OFF, 行頭スペース削除: ON, 行末スペース削除: ON)"));
    }
};

// The class is declared in this source file, so the moc output is included after it. The macro
// also creates the application object that the widgets and the clipboard need.
QTEST_MAIN(TestSettingsDialog)
#include "test_settings_dialog.moc"

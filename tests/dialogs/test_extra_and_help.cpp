// The further-functions dialog and the help text.

#include "app/main_window.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/shown_widget.h"
#include "tests/support/test_support.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QListView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace tavrinel;
using tavrinel::test::child;
using tavrinel::test::list_rows;
using tavrinel::test::store;

namespace {

// These captions are how the tests find buttons in the dialog, and they also stand in the expected
// list of extra_dialog_layout(). A caption changed in the dialog has to be changed here too, or
// the lookups by text no longer match.
const QString convert_text = QStringLiteral("全半スペース変換");
const QString follow_text = QStringLiteral("自動追従 ON/OFF 切り替え");
const QString export_text = QStringLiteral("歌詞をタイムスタンプなしでテキストファイルに保存");
const QString calibration_text = QStringLiteral("スタンプ遅延の測定");


// Opens a lyrics file holding content; false when it cannot be written.
[[nodiscard]] bool load_lyrics(test::WindowUnderTest &w, const QString &path, const QByteArray &content)
{
    // A failed write returns before anything is queued, so no file answer is left over for a later
    // file dialog to take by mistake.
    if (!test::write_all(path, content))
        return false;
    // The answer has to be waiting before open_lyrics() runs, because that call asks for its file
    // through the scripted dialogs and takes the path from this queue.
    w.dialogs->file_answers.enqueue(path);
    w.window->open_lyrics();
    return true;
}

} // namespace

// Each test builds its own window over scripted dialogs. Where a test works inside the dialog, it
// installs a modal_handler that receives the dialog while open_extra_functions() is still running;
// the handler's return value stands for the dialog's result. Handlers mostly copy what they see
// into locals, which are checked once the call has returned, because the Qt Test macros leave a
// function with a plain return and so do not fit in a lambda that returns int.
class TestExtraAndHelp : public QObject
{
    Q_OBJECT

private:
    // The folder lives as long as the test object, so files from different tests sit side by side
    // in it. Each test uses file names of its own for that reason.
    QTemporaryDir dir;

private slots:
    void initTestCase()
    {
        // Qt Test calls this once before the first init(), so the settings are switched over
        // before init() clears the store for the first time.
        test::use_private_settings();
        QVERIFY(dir.isValid());
    }
    // Runs before each test function and also before each data row, so a value stored by one row
    // does not reach the next. A test that needs a stored value therefore writes it in its own
    // body, before make_window().
    void init() { store().clear(); }

    void extra_dialog_layout()
    {
        auto [dialogs, window] = test::make_window();
        QStringList texts;
        bool has_close = false;
        // The dialog is inspected without being shown, which is enough here since texts and
        // standard buttons do not depend on visibility.
        dialogs->modal_handler = [&](QDialog &d) {
            auto *box = d.findChild<QDialogButtonBox *>();
            has_close = box && box->standardButtons() == QDialogButtonBox::Close;
            // Buttons belonging to the button box are left out, so texts holds just the function
            // buttons. findChildren() returns them in the order of the object tree, so the
            // comparison below fails for a moved button as well as for an added, missing or
            // renamed one.
            for (QPushButton *b : d.findChildren<QPushButton *>())
                if (!box || !box->buttons().contains(b))
                    texts << b->text();
            return int(QDialog::Rejected);
        };
        window->open_extra_functions();
        QCOMPARE(dialogs->count(QStringLiteral("modal")), 1);
        QCOMPARE(dialogs->asked.first().title, QStringLiteral("その他機能"));
        QCOMPARE(texts, (QStringList{QStringLiteral("下書き (Ctrl+Shift+D)"), QStringLiteral("下書き（ワードも）"), QStringLiteral("歌い手…"), convert_text, follow_text, export_text, QStringLiteral("他の形式で書き出し"),
                                     QStringLiteral("曲に歌詞を埋め込む"), calibration_text,
                                     QStringLiteral("タイムスタンプをずらす"),
                                     QStringLiteral("オフセットをタイムスタンプに反映"),
                                     QStringLiteral("タイミングを確認する次の行を選択 (Ctrl+G)")}));
        QVERIFY(has_close);
    }

    void follow_button_switches_and_closes_data()
    {
        QTest::addColumn<bool>("stored_follow");
        QTest::addColumn<QString>("message");
        // The row gives the stored starting state, while the message names the state after the
        // click: a start of true has to end in the OFF message.
        QTest::newRow("ON to OFF") << true << QStringLiteral("自動追従を OFF にしました");
        QTest::newRow("OFF to ON") << false << QStringLiteral("自動追従を ON にしました");
    }
    void follow_button_switches_and_closes()
    {
        QFETCH(bool, stored_follow);
        QFETCH(QString, message);
        // Stored before the window is built, because the window takes its starting state from the
        // store. The check right after make_window() makes sure that it did, so that the later
        // comparison with !stored_follow really proves a change.
        store().setValue(QStringLiteral("auto_follow_lyrics"), stored_follow);
        auto [dialogs, window] = test::make_window();
        QCOMPARE(window->song_session().follows(), stored_follow);
        // Both start at values the test does not accept, so a handler that never ran cannot pass
        // for a dialog that closed with Rejected.
        bool open_after = true;
        int result = -1;
        dialogs->modal_handler = [&](QDialog &d) {
            // A dialog that was never shown is not visible either, so without this call the check
            // for a closed dialog would pass even if the click did not close it.
            d.show();
            test::button_with_text(d, follow_text)->click();
            open_after = d.isVisible();
            result = d.result();
            return d.result();
        };
        window->open_extra_functions();
        QVERIFY(!open_after);
        // The dialog ends with Rejected although the switch has taken effect. The result therefore
        // says nothing about whether a function was carried out; the session, the store and the
        // status bar are checked for that.
        QCOMPARE(result, int(QDialog::Rejected));
        QCOMPARE(window->song_session().follows(), !stored_follow);
        QCOMPARE(window->settings_store().value(QStringLiteral("auto_follow_lyrics")).toBool(), !stored_follow);
        QCOMPARE(test::status_text(*window), message);
    }

    // Return in a field of the dialog runs no button that edits the lyrics:
    // in the shift field it shifts (a number) or says what is wrong.
    void return_in_a_field_runs_only_the_shift_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("lines_after");
        QTest::addColumn<QString>("status_start");
        const QStringList start = {QStringLiteral("[00:01.00]a b"), QStringLiteral("c d")};
        // Text that is not a whole number leaves the lines as loaded and puts the complaint in the
        // status bar.
        QTest::newRow("letters in the shift field") << QStringLiteral("shift_ms_input") << QStringLiteral("abc") << start
                                                    << QStringLiteral("ずらす量はミリ秒の整数で入力してください");
        // Only the first line carries a timestamp: 1.00 s plus 250 ms gives [00:01.25]. The second
        // line has none and stays as it is, which is why the message counts one line.
        QTest::newRow("a number in the shift field")
            << QStringLiteral("shift_ms_input") << QStringLiteral("250")
            << QStringList{QStringLiteral("[00:01.25]a b"), QStringLiteral("c d")}
            << QStringLiteral("1 行のタイムスタンプを +250ms ずらしました");
        // Nothing is typed into the list, only Return is pressed. An empty status_start means that
        // the status bar must read the same afterwards as before.
        QTest::newRow("the scope list") << QStringLiteral("shift_scope") << QString() << start << QString();
    }
    void return_in_a_field_runs_only_the_shift()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QStringList, lines_after);
        QFETCH(QString, status_start);
        test::WindowUnderTest w = test::make_window();
        // The file is written and loaded again for each row, so a shift made by an earlier row
        // does not change the starting lines of this one.
        QVERIFY(load_lyrics(w, dir.filePath(QStringLiteral("shift.txt")), QByteArrayLiteral("[00:01.00]a b\nc d\n")));
        MainWindow &window = *w.window;
        bool open_after = false;
        w.dialogs->modal_handler = [&](QDialog &d) {
            // Key presses need an active window. When the dialog cannot be made active the handler
            // gives up, open_after keeps its false, and the test fails at the QVERIFY after the
            // call instead of comparing lines that no key could have changed.
            if (!test::show_active(d))
                return int(QDialog::Rejected);
            auto *target = d.findChild<QWidget *>(field);
            target->setFocus();
            if (!typed.isEmpty())
                QTest::keyClicks(target, typed);
            QTest::keyClick(target, Qt::Key_Return);
            // Has to be read before reject(), which closes the dialog in any case and would hide
            // whether Return had already closed it.
            open_after = d.isVisible();
            d.reject();
            return d.result();
        };
        // Taken after the lyrics are loaded, so a message left by the loading belongs to the
        // starting state and is not mistaken for one caused by the Return key.
        const QString status_before = test::status_text(window);
        window.open_extra_functions();
        QVERIFY(open_after);
        QCOMPARE(window.lyric_lines(), lines_after);
        if (status_start.isEmpty())
            QCOMPARE(test::status_text(window), status_before);
        else
            QVERIFY2(test::status_text(window).startsWith(status_start), qPrintable(test::status_text(window)));
    }

    void space_button_stays_open()
    {
        test::WindowUnderTest w = test::make_window();
        // The second line holds an underscore and no space. It has to come through both
        // conversions unchanged.
        QVERIFY(load_lyrics(w, dir.filePath(QStringLiteral("spaces.txt")),
                            QByteArrayLiteral("[00:01.00]a b c\nno_space\n")));
        MainWindow &window = *w.window;
        QCOMPARE(window.lyric_lines(), (QStringList{QStringLiteral("[00:01.00]a b c"), QStringLiteral("no_space")}));

        QStringList after_first, after_second;
        QString first_message, second_message;
        bool open_between = false, open_after = false;
        w.dialogs->modal_handler = [&](QDialog &d) {
            d.show();
            QPushButton *convert = test::button_with_text(d, convert_text);
            convert->click();
            // The state is recorded after each click, while the dialog is still open, because the
            // second click turns the first one's change back. Reading the lines after the call
            // would show just the final state.
            after_first = window.lyric_lines();
            first_message = test::status_text(window);
            open_between = d.isVisible();
            convert->click();
            after_second = window.lyric_lines();
            second_message = test::status_text(window);
            open_after = d.isVisible();
            d.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Close)->click();
            return d.result();
        };
        window.open_extra_functions();
        QVERIFY(open_between);
        QVERIFY(open_after);
        // The spaces between a, b and c have become full-width ones (U+3000), while the timestamp
        // in front of them keeps its text. The second click brings the half-width spaces back, so
        // one button works in both directions.
        QCOMPARE(after_first, (QStringList{QStringLiteral("[00:01.00]a　b　c"), QStringLiteral("no_space")}));
        QCOMPARE(first_message, QStringLiteral("半角スペースを全角に変換しました"));
        QCOMPARE(after_second, (QStringList{QStringLiteral("[00:01.00]a b c"), QStringLiteral("no_space")}));
        QCOMPARE(second_message, QStringLiteral("全角スペースを半角に変換しました"));
        // The list's model is read as well, since the view has to show the converted line and not
        // merely the window's own copy of the lines.
        auto *list = window.findChild<QListView *>(QStringLiteral("list_view"));
        QCOMPARE(list->model()->index(0, 0).data().toString(), QStringLiteral("[00:01.00]a b c"));
    }

    void export_button_writes_text_file()
    {
        test::WindowUnderTest w = test::make_window();
        const QString audio = dir.filePath(QStringLiteral("song.wav"));
        test::make_tone(audio, 0.5);
        w.dialogs->file_answers.enqueue(audio);
        w.window->open_audio();
        // The song counts as ready once its waveform picture is there. It arrives while the event
        // loop runs, hence the polling wait instead of a plain check.
        QTRY_VERIFY_WITH_TIMEOUT(w.window->song_session().picture().has_value(), 60000);
        QVERIFY(load_lyrics(w, dir.filePath(QStringLiteral("song_lyrics.lrc")),
                            QByteArrayLiteral("[ti:t]\n[00:01.00]first  \n[00:02.50][00:03.00]second\n")));
        MainWindow &window = *w.window;

        // The audio is song.wav and the lyrics are song_lyrics.lrc, while the expected file is
        // song.txt: the name of the export comes from the audio file, not from the lyrics file.
        const QString target = dir.filePath(QStringLiteral("song.txt"));
        // Makes sure that the file read at the end was written by this click.
        QFile::remove(target);
        bool open_after = false;
        w.dialogs->modal_handler = [&](QDialog &d) {
            d.show();
            test::button_with_text(d, export_text)->click();
            open_after = d.isVisible();
            return d.result();
        };
        window.open_extra_functions();
        QVERIFY(open_after);
        // The [ti:t] header is left out, the two trailing spaces after "first" are gone, and the
        // line with two timestamps is written once, not once for each stamp.
        QCOMPARE(test::read_all(target), QByteArrayLiteral("first\nsecond\n"));
        QCOMPARE(test::status_text(window), QStringLiteral("保存しました: ") + target);
    }

    // The measurement closes the dialog and opens in its place, pausing the song.
    void calibration_button_opens_the_measurement()
    {
        test::WindowUnderTest w = test::make_window();
        const QString audio = dir.filePath(QStringLiteral("calibration_song.wav"));
        test::make_tone(audio, 5.0);
        QVERIFY(test::open_song(w.dialogs, *w.window, audio));
        MainWindow &window = *w.window;
        // The song is set playing first, so that the pause seen while the measurement is open is
        // really a change.
        window.song_session().player().play_pause();
        QStringList opened;
        bool extra_open_during = true;
        bool song_playing_during = true;
        QDialog *extra = nullptr;
        // The handler runs for both dialogs, and the null pointer tells the first call from the
        // second. In the second call the pointer is used to ask whether the first dialog is still
        // visible, so that dialog object must still exist while the measurement is open, though
        // hidden.
        w.dialogs->modal_handler = [&](QDialog &d) {
            opened << d.windowTitle();
            if (!extra) {
                extra = &d;
                d.show();
                test::button_with_text(d, calibration_text)->click();
                return d.result();
            }
            extra_open_during = extra->isVisible();
            song_playing_during = window.song_session().player().is_play_requested();
            return int(QDialog::Rejected);
        };
        window.open_extra_functions();
        QCOMPARE(opened, (QStringList{QStringLiteral("その他機能"), calibration_text}));
        QVERIFY(!extra_open_during);
        QVERIFY(!song_playing_during);
        // The measurement was left with Rejected, so the key must be absent from the store, not
        // merely hold 0.
        QVERIFY(!window.settings_store().contains(QStringLiteral("stamp_delay_ms")));
    }

    void close_button_closes()
    {
        auto [dialogs, window] = test::make_window();
        bool open_after = true;
        dialogs->modal_handler = [&](QDialog &d) {
            d.show();
            d.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Close)->click();
            open_after = d.isVisible();
            return d.result();
        };
        window->open_extra_functions();
        QVERIFY(!open_after);
        // Nothing but the closing may happen: following keeps its default of on, as init() emptied
        // the store, and no message appears.
        QVERIFY(window->song_session().follows());
        QCOMPARE(test::status_text(*window), QString());
    }

    void help_text_data()
    {
        QTest::addColumn<QString>("modifier");
        QTest::addColumn<QString>("expected");
        const QString template_text = QStringLiteral(
            "【保存処理について】\n"
            "\u3000保存ボタンを押すと、作成した歌詞が現在再生している音声ファイルと同ディレクトリに「音楽ファイル名.lrc」として保存されます。\n"
            "\u3000任意の場所に保存したい場合は、設定ダイアログで「保存時に場所を選択する」にチェックを入れてください。\n"
            "\n"
            "【操作説明】\n"
            "Enter: タイムスタンプ付与\n"
            "Shift+Enter: 間奏スタンプ\n"
            "↑/↓: 選択行移動\n"
            "←/→: 5秒巻戻/早送り\n"
            "Space: 再生/停止\n"
            "MOD+A: 歌詞の自動追従 ON/OFF\n"
            "MOD+I: 新規行挿入\n"
            "Backspace: 選択行削除\n"
            "MOD+Z: 直前の変更を元に戻す\n"
            "MOD+Shift+Z / MOD+Y: 元に戻した変更をやり直す\n"
            "MOD+←/→: 選択行のタイムスタンプ（選択したワードがあればそのワード）を 0.01 秒早く/遅く\n"
            "MOD+Shift+←/→: 選択行のタイムスタンプを 0.1 秒早く/遅く\n"
            "MOD+R: 選択行を少し前から再生\n"
            "MOD+G: タイミングを確認する次の行を選択\n"
            "MOD+K: ワード単位のタイムスタンプ ON/OFF（ON の間、選択行の区切り予定を薄い | で表示、Enter は次のワード、"
            "Shift+Enter は行を終える、MOD+←/→ は最後のワードを調整）\n"
            "Alt+←/→: 選択行の前/次のワードを選択（枠で表示、MOD+←/→ でそのワードを調整）\n"
            "Esc: ワードの選択を解除（枠を消す）。下書きの途中なら下書きを中止\n"
            "MOD+Shift+S: 編集欄: カーソルの位置でワードを分ける\n"
            "MOD+Shift+J: 編集欄: カーソルのワードを次のワードと結合（前のワードの時刻が残る）\n"
            "MOD+= / MOD+-: 詳細波形の拡大/縮小\n"
            "MOD+B: 詳細波形のスペクトログラムを表示/非表示\n"
            "MOD+Shift+D: 下書き: 曲を聴いて、タイムスタンプのない行すべてにタイムスタンプを提案（ワードモードではワードも。Esc で中止、元に戻すで一度に取り消し）\n"
            "MOD+N: 下書きの未確認の次の行（時間順）を選択\n"
            "MOD+Shift+N: 下書きの未確認の行のうち、最も自信のない行を選択\n"
            "MOD+Enter: 選択行の下書きをそのまま確認し、次の未確認の行へ（Enter で打ち直すと確認になり、後の未確認の行が合わせ直される）\n"
            "Alt+S: 選択行の歌い手を次の歌い手に切り替え（最後の次はなし）\n"
            "Alt+Shift+S: 歌い手の一覧: 名前と種類を変え、追加・削除する（OK で一度に反映）\n"
            "Alt+B: 選択行を上の行の背景ボーカルにする/戻す\n"
            "Alt+T: クリップボードの行を選択行からの翻訳として貼り付け\n"
            "Alt+R: クリップボードの行を選択行からの読みとして貼り付け\n"
            "MOD+Alt+S: 名前を付けて保存（保存先を選んで LRC ファイルを書き出す）\n"
            "MOD+PgUp / MOD+PgDown: 曲キューの前/次の曲を歌詞と一緒に開く（未保存の変更は先に確認）\n"
            "MOD+L: 曲キューを表示/非表示\n"
            "MOD+Alt+D: 曲キューの、タイムタグのない歌詞の曲をすべて一曲ずつ下書きし、曲の横に LRC を書き出す（LRC のある曲は飛ばす。もう一度押すと中止）\n"
            "詳細波形: クリックでその位置へ移動、印をドラッグでタイムスタンプを移動（声の立ち上がりから 80 ms 以内ならそこへ、"
            "Shift を押しながらなら合わせない）、印をダブルクリックでその行を選択、"
            "MOD+ホイールで拡大/縮小\n"
            "全体の波形・再生位置バー: クリックでその位置へ移動\n"
            "歌詞の行をダブルクリック: その行のタイムスタンプの位置へ移動\n"
            "\n"
            "バージョン: v1.1.2");
        // Each row replaces every MOD in the template, so MOD+Z becomes Ctrl+Z or command+Z. No
        // other word of the text may contain these three capitals.
        for (const QString &modifier : {QStringLiteral("Ctrl"), QStringLiteral("command")})
            QTest::newRow(qPrintable(modifier)) << modifier
                                                << QString(template_text).replace(QStringLiteral("MOD"), modifier);
    }
    void help_text()
    {
        QFETCH(QString, modifier);
        QFETCH(QString, expected);
        const QString text = tavrinel::help_text(modifier, QStringLiteral("v1.1.2"));
        QCOMPARE(text, expected);
        const QStringList lines = text.split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 44);
        QCOMPARE(lines[1].at(0), QChar(0x3000));
        QCOMPARE(lines[2].at(0), QChar(0x3000));
        QVERIFY(lines[3].isEmpty());
        QVERIFY(lines[42].isEmpty());
        QVERIFY(!text.endsWith(QLatin1Char('\n')));
        QCOMPARE(lines[10], modifier + QStringLiteral("+A: 歌詞の自動追従 ON/OFF"));
        // A second version text shows that the last line comes from the argument and is not fixed
        // in the help.
        QCOMPARE(tavrinel::help_text(modifier, QStringLiteral("v9.9")).split(QLatin1Char('\n')).last(),
                 QStringLiteral("バージョン: v9.9"));
    }

    void show_help_informs_data()
    {
        QTest::addColumn<bool>("by_footer");
        QTest::newRow("command") << false;
        QTest::newRow("footer button") << true;
    }
    void show_help_informs()
    {
        QFETCH(bool, by_footer);
        auto [dialogs, window] = test::make_window();
        if (by_footer)
            test::button_with_text(*window, QStringLiteral("ヘルプ"))->click();
        else
            window->show_help();
        QCOMPARE(dialogs->asked.size(), 1);
        QCOMPARE(dialogs->asked.first().kind, QStringLiteral("information"));
        QCOMPARE(dialogs->asked.first().title, QStringLiteral("ヘルプ"));
#ifdef Q_OS_MACOS
        const QString modifier = QStringLiteral("command");
#else
        const QString modifier = QStringLiteral("Ctrl");
#endif
        const QString text = dialogs->asked.first().text;
        // The wording itself is checked in help_text(), so this comparison is about the modifier
        // and the version that the window passes in.
        QCOMPARE(text, tavrinel::help_text(modifier, QStringLiteral("v1.1.2")));
        QVERIFY(text.endsWith(QStringLiteral("\nバージョン: v1.1.2")));
        // The leading line break ties the match to the start of a line, so the entry for undo
        // cannot be found inside another one.
        QVERIFY(text.contains(QLatin1Char('\n') + modifier + QStringLiteral("+Z: 直前の変更を元に戻す\n")));
    }

    void footer_button_opens_extra_functions()
    {
        auto [dialogs, window] = test::make_window();
        // No handler is installed here, because the kind and title recorded by the scripted
        // dialogs are enough to tell which dialog the button opened.
        test::button_with_text(*window, QStringLiteral("その他機能"))->click();
        QCOMPARE(dialogs->count(QStringLiteral("modal")), 1);
        QCOMPARE(dialogs->asked.first().title, QStringLiteral("その他機能"));
    }
};

// The class with Q_OBJECT is defined in this source file and not in a header, so moc's output has
// to be included at the end, after the class.
QTEST_MAIN(TestExtraAndHelp)
#include "test_extra_and_help.moc"

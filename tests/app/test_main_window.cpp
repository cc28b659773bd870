// The main window as built: texts, layout cells, settings defaults, the font
// rule, the focus release, the mirroring into the edit field and the follow
// display.

#include "app/app_constants.h"
#include "app/line_list_delegate.h"
#include "app/main_window.h"
#include "app/settings_store.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/shown_widget.h"
#include "lyrics/time_tags.h"
#include "tests/support/test_support.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSlider>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>

using namespace tavrinel;
using tavrinel::test::child;
using tavrinel::test::list_rows;
using tavrinel::test::store;

namespace {

// Goes in through the clipboard and the window's own import, so the lines pass the same code as a
// person's paste. It overwrites whatever the clipboard held.
void load_lines(MainWindow &window, const QString &text)
{
    QGuiApplication::clipboard()->setText(text);
    window.import_clipboard();
}

// Shows the window and, once it is the active one, loads the lines; false
// when it never becomes active.
[[nodiscard]] bool show_active_with_lines(MainWindow &window, const QString &text)
{
    if (!tavrinel::test::show_active(window))
        return false;
    load_lines(window, text);
    return true;
}

} // namespace

// Every test makes its own window, over a store that init() has just emptied. What the tests share
// is the temporary folder and the tone in it, both set up once in initTestCase().
class TestMainWindow : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    // Path of the tone, set once in initTestCase() and only read afterwards; the file goes when
    // dir is destroyed.
    QString song;

    // Stamps need a song: opens a short tone, paused at the start.
    [[nodiscard]] bool open_the_song(test::WindowUnderTest &w)
    {
        return test::open_song(w.dialogs, *w.window, song);
    }

private slots:
    void initTestCase()
    {
        // Has to run before init(), which clears the store ahead of the first test: the clear must
        // meet the private settings.
        test::use_private_settings();
        // A failure here ends the run before any test, so the tests can use paths in dir without
        // checking again.
        QVERIFY(dir.isValid());
        song = dir.filePath(QStringLiteral("song.wav"));
        test::make_tone(song, 5.0, 8000);
    }
    // Qt Test calls this before each test function and again before each data row, so a value
    // stored by one row is gone when the next builds its window.
    void init() { store().clear(); }

    void initial_state_and_texts()
    {
        auto [dialogs, window] = test::make_window();
        // windowTitle() returns the raw text: "[*]" is Qt's placeholder, which is shown as a mark
        // only while the window is modified.
        QCOMPARE(window->windowTitle(), QStringLiteral("Tavrinel(Quenby4417)[*]"));
        QVERIFY(!window->isWindowModified());
        QCOMPARE(window->size(), QSize(1200, 760));
        QCOMPARE(child<QLabel>(*window, "time_label")->text(), QStringLiteral("00:00 / 00:00"));
        QCOMPARE(child<QLabel>(*window, "time_label")->alignment(), Qt::AlignCenter);
        QCOMPARE(child<QLineEdit>(*window, "rate_input")->text(), QStringLiteral("1.0"));
        QCOMPARE(child<QLineEdit>(*window, "rate_input")->width(), 60);
        QCOMPARE(child<QLabel>(*window, "volume_label")->text(), QStringLiteral("\u3000音量\u3000:"));
        QCOMPARE(child<QLabel>(*window, "audio_name_label")->text(), QStringLiteral("音声ファイル: (未読み込み)"));
        QCOMPARE(child<QGroupBox>(*window, "meta_box")->title(), QStringLiteral("メタ情報"));
        QCOMPARE(child<QSlider>(*window, "slider")->maximum(), 1000);
        QCOMPARE(child<QSlider>(*window, "slider")->value(), 0);
        QCOMPARE(child<QSlider>(*window, "volume_slider")->toolTip(), QStringLiteral("音量"));
        QCOMPARE(child<QListView>(*window, "list_view")->selectionMode(), QAbstractItemView::SingleSelection);
        QCOMPARE(child<QPushButton>(*window, "btn_apply")->text(), QStringLiteral("反映"));
        QCOMPARE(child<QPushButton>(*window, "btn_timestamp")->text(), QStringLiteral("タイムスタンプ (Enter)"));
        QCOMPARE(child<QPushButton>(*window, "btn_insert")->text(), QStringLiteral("選択行の前に新規行挿入"));
        QCOMPARE(child<QLabel>(*window, "edit_label")->text(), QStringLiteral("選択行編集"));

        const QStringList meta_captions = {QStringLiteral("タイトル [ti]"), QStringLiteral("アーティスト [ar]"),
                                           QStringLiteral("アルバム [al]"), QStringLiteral("作成者 [by]"),
                                           QStringLiteral("オフセット [offset]")};
        auto *form = qobject_cast<QFormLayout *>(child<QGroupBox>(*window, "meta_box")->layout());
        // The cast gives null if the box has another kind of layout, and the lines below use the
        // pointer unchecked.
        QVERIFY(form);
        QCOMPARE(form->rowCount(), 5);
        // Same order as meta_captions, since the loop pairs them by index: row 0 must have the
        // caption with [ti] beside the field named "ti". The field is compared by pointer, so it
        // has to be the very widget that the name finds.
        const char *fields[] = {"ti", "ar", "al", "by", "offset"};
        for (int row = 0; row < 5; ++row) {
            auto *label = qobject_cast<QLabel *>(form->itemAt(row, QFormLayout::LabelRole)->widget());
            QCOMPARE(label->text(), meta_captions[row]);
            QCOMPARE(form->itemAt(row, QFormLayout::FieldRole)->widget(), child<QLineEdit>(*window, fields[row]));
        }
        QCOMPARE(child<QSplitter>(*window, "hsplitter")->count(), 2);
    }

    // The keys the person chooses, from the store at start or from the keys
    // dialog: the shortcuts, the buttons' texts, the tooltips and the help box
    // name them at once, and the old keys are gone.
    void texts_follow_the_keys_data()
    {
        // Chooses the route: true writes the key to the store before the window is built, false
        // hands it to apply_key_bindings() on a finished window. Both must end in the same state.
        QTest::addColumn<bool>("from_store");
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("key");
        // Object name of the action under the default key, built as key_<command>_<key>; it must
        // be missing once the new key is in force.
        QTest::addColumn<QString>("old_action");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("help_line");
        QTest::newRow("stamp, chosen") << false << int(CommandId::stamp) << QStringLiteral("F5")
                                       << QStringLiteral("key_stamp_Return") << QStringLiteral("タイムスタンプ (F5)")
                                       << QStringLiteral("F5: タイムスタンプ付与");
        QTest::newRow("stamp, from the store") << true << int(CommandId::stamp) << QStringLiteral("F5")
                                               << QStringLiteral("key_stamp_Return") << QStringLiteral("タイムスタンプ (F5)")
                                               << QStringLiteral("F5: タイムスタンプ付与");
        QTest::newRow("the footer's delete") << false << int(CommandId::delete_line) << QStringLiteral("Ctrl+D")
                                             << QStringLiteral("key_delete_line_Backspace")
                                             << QStringLiteral("選択行を削除 (Ctrl+D)") << QStringLiteral("Ctrl+D: 選択行削除");
        QTest::newRow("the transport's play") << false << int(CommandId::play_pause) << QStringLiteral("P")
                                              << QStringLiteral("key_play_pause_Space")
                                              << QStringLiteral("再生/一時停止 (P)") << QStringLiteral("P: 再生/停止");
    }
    void texts_follow_the_keys()
    {
        QFETCH(bool, from_store);
        QFETCH(int, id);
        QFETCH(QString, key);
        QFETCH(QString, old_action);
        QFETCH(QString, button);
        QFETCH(QString, help_line);
        const Command &row = command(CommandId(id));
        KeyBindings bindings;
        // Only the command under test goes into chosen.
        bindings.chosen.insert(row.id, {QKeySequence::fromString(key, QKeySequence::PortableText)});
        // Written before make_window(), because this route tests what the window reads while it is
        // built. Each command has its own entry, named after it below the common keys prefix.
        if (from_store)
            store().setValue(settings_keys::keys + QStringLiteral("/") + row.name, key);
        test::WindowUnderTest w = test::make_window();
        MainWindow &window = *w.window;
        // A failing QCOMPARE returns from the function at once, and the guard still puts the
        // default keys back. It is declared after w, so it runs while the window is alive.
        const auto back_to_defaults = qScopeGuard([&] { window.apply_key_bindings({}); });
        // Looks the button up by its command, because its text is what changes in this test. The
        // result is null when no button carries the command.
        const auto button_of = [&]() -> QPushButton * {
            for (QPushButton *candidate : window.findChildren<QPushButton *>()) {
                if (command_of_button(*candidate) == row.id)
                    return candidate;
            }
            return nullptr;
        };
        QPushButton *shown = button_of();
        QVERIFY(shown);
        // The default texts come from the command's own row and an empty KeyBindings, not from the
        // button: in the from_store route the button already names the new key at this point.
        const QString default_text = translated(row.button_text);
        const QString default_tip = translated(row.tooltip) + QStringLiteral(" (%1)").arg(keys_text(row, KeyBindings{}, CTRL_CMD_STRING));
        // With the key from the store the old action should never have been made, so only the
        // dialog route can check that it exists first and then goes.
        if (!from_store) {
            QVERIFY(window.findChild<QAction *>(old_action));
            window.apply_key_bindings(bindings);
        }
        QCOMPARE(window.current_settings().keys, bindings);
        QCOMPARE(shown->text(), button);
        QCOMPARE(shown->toolTip(), translated(row.tooltip) + QStringLiteral(" (%1)").arg(key));
        // No event loop runs between the change and this check, so an action merely left to
        // deleteLater() would still be found.
        QVERIFY(!window.findChild<QAction *>(old_action));
        // For stamp and F5 this asks for key_stamp_F5.
        auto *action = window.findChild<QAction *>(QStringLiteral("key_%1_%2").arg(row.name, key));
        QVERIFY(action);
        QCOMPARE(action->shortcut(), QKeySequence::fromString(key, QKeySequence::PortableText));
        window.show_help();
        // The help text is split into lines and compared line by line, so help_line has to be a
        // whole line, not a part of a longer one.
        QVERIFY(w.dialogs->asked.last().text.split(QLatin1Char('\n')).contains(help_line));
        // Stored for the next start.
        QCOMPARE(read_settings(store()).keys, bindings);

        // Empty bindings mean the default keys. Text, tooltip and action must all come back, and
        // the stored entry must be removed rather than overwritten with the default key, as the
        // last check of this test shows.
        window.apply_key_bindings({});
        QCOMPARE(shown->text(), default_text);
        QCOMPARE(shown->toolTip(), default_tip);
        QVERIFY(window.findChild<QAction *>(old_action));
        QVERIFY(!store().contains(settings_keys::keys + QStringLiteral("/") + row.name));
    }

    void footer_cells_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("text");
        const struct {
            int row, column;
            const char *text;
        } cells[] = {
            {0, 0, "音楽ファイルを開く"},     {0, 1, "歌詞ファイルを開く"},
            {0, 2, "クリップボード取込"},     {1, 0, "間奏タイムスタンプ (Shift+Enter)"},
            {1, 1, "選択行を削除 (BackSpace)"}, {1, 2, "歌詞を全て削除"},
            {2, 0, "lrcファイルを書き出し"},   {2, 1, "歌詞をクリップボードにコピー"},
            {3, 0, "その他機能"},             {3, 1, "設定"},
            {3, 2, "ヘルプ"},
        };
        // The row is named after its cell, such as "1,2", so a failure report tells the place in
        // the grid.
        for (const auto &cell : cells)
            QTest::addRow("%d,%d", cell.row, cell.column) << cell.row << cell.column << QString::fromUtf8(cell.text);
    }

    void footer_cells()
    {
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(QString, text);
        auto [dialogs, window] = test::make_window();
        auto *grid = child<QWidget>(*window, "footer")->findChild<QGridLayout *>();
        QVERIFY(grid);
        QCOMPARE(grid->spacing(), 20);
        // itemAtPosition() returns null for an empty cell and the result is used at once, so the
        // data table may list filled cells only; 2,2 has a test of its own.
        auto *button = qobject_cast<QPushButton *>(grid->itemAtPosition(row, column)->widget());
        QVERIFY(button);
        QCOMPARE(button->text(), text);
        QCOMPARE(button->minimumWidth(), 300);
        QCOMPARE(button->maximumWidth(), 800);
    }

    void footer_third_row_has_an_empty_third_cell()
    {
        auto [dialogs, window] = test::make_window();
        auto *grid = child<QWidget>(*window, "footer")->findChild<QGridLayout *>();
        QCOMPARE(grid->itemAtPosition(2, 2), nullptr);
        // Four rows of three cells less the empty one. A spacer put into the gap would count as an
        // item and make this 12.
        QCOMPARE(grid->count(), 11);
    }

    void footer_buttons_reach_their_commands()
    {
        // With no song and no lines, a click shows itself by the dialog it asks for, by its status
        // message, or by leaving the list empty. The checks read the last dialog or the current
        // message, so each must directly follow its click.
        auto [dialogs, window] = test::make_window();
        auto *grid = child<QWidget>(*window, "footer")->findChild<QGridLayout *>();
        const auto click = [&](int row, int column) {
            qobject_cast<QPushButton *>(grid->itemAtPosition(row, column)->widget())->click();
        };
        click(0, 0);
        QCOMPARE(dialogs->asked.last().title, QStringLiteral("音声を選択"));
        click(0, 1);
        QCOMPARE(dialogs->asked.last().title, QStringLiteral("歌詞ファイルを選択"));
        click(2, 0);
        QCOMPARE(test::status_text(*window), QStringLiteral("先に音声ファイルを開いてください"));
        click(2, 1);
        QCOMPARE(test::status_text(*window), QStringLiteral("コピーする歌詞がありません"));
        click(1, 2);
        QCOMPARE(test::status_text(*window), QStringLiteral("削除する行がありません"));
        click(3, 2);
        QCOMPARE(dialogs->asked.last().kind, QStringLiteral("information"));
        click(3, 1);
        QCOMPARE(dialogs->asked.last().title, QStringLiteral("設定"));
        click(3, 0);
        QCOMPARE(dialogs->asked.last().title, QStringLiteral("その他機能"));
        click(1, 0);
        QVERIFY(window->lyric_lines().isEmpty());
        // The same text was expected after the click on 2,0, but other messages have been expected
        // since, the last of them at 1,2. A leftover message therefore cannot satisfy this check.
        QCOMPARE(test::status_text(*window), QStringLiteral("先に音声ファイルを開いてください"));
        click(1, 1);
        QVERIFY(window->lyric_lines().isEmpty());
    }

    void empty_store_gives_defaults_and_construction_writes_nothing()
    {
        auto [dialogs, window] = test::make_window();
        QCOMPARE(child<QSlider>(*window, "volume_slider")->value(), 100);
        QVERIFY(window->song_session().follows());
        QCOMPARE(child<QListView>(*window, "list_view")->font().pointSize(), 12);
        // Reading a missing setting must not write its default back: the store was emptied by
        // init() and has to be empty still, with the whole window built.
        QVERIFY(store().allKeys().isEmpty());
        QCOMPARE(read_text_setting(store(), settings_keys::wave_color, Settings{}.wave_color), QStringLiteral("lime"));
    }

    void stored_values_take_effect_data()
    {
        // The stored values are QVariants because the rows put numbers, booleans and text under
        // the same keys.
        QTest::addColumn<QVariant>("volume");
        QTest::addColumn<QVariant>("follow");
        QTest::addColumn<QVariant>("font_size");
        QTest::addColumn<int>("expected_volume");
        QTest::addColumn<bool>("expected_follow");
        QTest::addColumn<int>("expected_font");
        QTest::newRow("stored values") << QVariant(35) << QVariant(false) << QVariant(20) << 35 << false << 20;
        // Settings kept in a text format such as INI come back as strings, so "35" and "false"
        // have to work like 35 and false.
        QTest::newRow("values as text") << QVariant(QStringLiteral("35")) << QVariant(QStringLiteral("false"))
                                        << QVariant(QStringLiteral("20")) << 35 << false << 20;
        QTest::newRow("hand-edited words fall back to defaults")
            << QVariant(QStringLiteral("loud")) << QVariant(QStringLiteral("maybe")) << QVariant(QStringLiteral("big"))
            << 100 << true << 12;
        QTest::newRow("volume beyond the slider's range") << QVariant(250) << QVariant(true) << QVariant(12) << 100
                                                           << true << 12;
    }

    void stored_values_take_effect()
    {
        QFETCH(QVariant, volume);
        QFETCH(QVariant, follow);
        QFETCH(QVariant, font_size);
        QFETCH(int, expected_volume);
        QFETCH(bool, expected_follow);
        QFETCH(int, expected_font);
        {
            // The block ends the life of this QSettings before the window is built, and its
            // destructor writes out what is still pending.
            QSettings s = store();
            s.setValue(settings_keys::volume, volume);
            s.setValue(settings_keys::auto_follow_lyrics, follow);
            s.setValue(settings_keys::lyrics_font_size, font_size);
        }
        auto [dialogs, window] = test::make_window();
        QCOMPARE(child<QSlider>(*window, "volume_slider")->value(), expected_volume);
        QCOMPARE(window->song_session().follows(), expected_follow);
        QCOMPARE(child<QListView>(*window, "list_view")->font().pointSize(), expected_font);
        // Moving the slider stores the volume at once, but setting it up must not: with 250
        // stored, the slider shows 100 and the store still says 250.
        QCOMPARE(store().value(settings_keys::volume), volume); // untouched by construction
    }

    void volume_change_is_stored_at_once()
    {
        auto [dialogs, window] = test::make_window();
        child<QSlider>(*window, "volume_slider")->setValue(42);
        // Read back while the window is still open, so a value saved only on closing would fail
        // here.
        QCOMPARE(store().value(settings_keys::volume).toInt(), 42);
    }

    void font_rule()
    {
        auto [dialogs, window] = test::make_window();
        // Taken before the change and compared with the kept widgets below, so enlarging the
        // application font itself, which would reach them too, is noticed.
        const int default_size = QApplication::font().pointSize();
        window->apply_font_size(30);
        const char *resized[] = {"list_view", "edit_line", "edit_label", "play_pos_label", "time_label",
                                 "volume_label", "btn_apply", "btn_timestamp", "btn_insert", "meta_box",
                                 "ti", "ar", "al", "by", "offset", "audio_name_label"};
        for (const char *name : resized)
            QVERIFY2(child<QWidget>(*window, name)->font().pointSize() == 30, name);
        for (QPushButton *button : child<QWidget>(*window, "footer")->findChildren<QPushButton *>())
            QCOMPARE(button->font().pointSize(), 30);
        for (QLabel *label : child<QGroupBox>(*window, "meta_box")->findChildren<QLabel *>())
            QCOMPARE(label->font().pointSize(), 30);
        // These keep the application's size: the transport controls, the sliders and the status
        // texts do not follow the lyrics size.
        const char *kept[] = {"btn_play_pause", "btn_rate_down", "btn_rate_reset", "btn_rate_up", "rate_caption",
                              "rate_input", "slider", "volume_slider", "status", "follow_status_label"};
        for (const char *name : kept)
            QVERIFY2(child<QWidget>(*window, name)->font().pointSize() == default_size, name);

        QFont big = QApplication::font();
        big.setPointSize(30);
        // The expected height is the line height of the application font at 30 points plus 10
        // pixels. Checking the minimum as well makes sure a layout cannot squeeze the label below
        // it.
        QCOMPARE(child<QLabel>(*window, "audio_name_label")->height(), QFontMetrics(big).height() + 10);
        QCOMPARE(child<QLabel>(*window, "audio_name_label")->minimumHeight(), QFontMetrics(big).height() + 10);
    }

    void marquee_height_starts_from_the_stored_font()
    {
        // Stored before the window is built, and apply_font_size() is not called in this test, so
        // construction alone has to set the height.
        store().setValue(settings_keys::lyrics_font_size, 12);
        auto [dialogs, window] = test::make_window();
        QFont font = QApplication::font();
        font.setPointSize(12);
        QCOMPARE(child<QLabel>(*window, "audio_name_label")->maximumHeight(), QFontMetrics(font).height() + 10);
    }

    void selection_is_mirrored_into_the_edit_field()
    {
        auto [dialogs, window] = test::make_window();
        load_lines(*window, QStringLiteral("first\nsecond\nthird"));
        auto *list = child<QListView>(*window, "list_view");
        auto *edit = child<QLineEdit>(*window, "edit_line");
        // Nothing was selected by hand: the import itself leaves the first row selected and
        // mirrored.
        QCOMPARE(edit->text(), QStringLiteral("first"));
        test::set_current_row(*window, 2);
        QCOMPARE(edit->text(), QStringLiteral("third"));
        // Clearing the selection leaves the current index where it was, so the field must follow
        // the selection and not the current row.
        list->clearSelection();
        QCOMPARE(edit->text(), QString());
        test::set_current_row(*window, 1);
        // Empties the document while row 1 is selected. The field must not keep the text of a row
        // that no longer exists.
        window->lyrics_document().replace_lines({}, QStringLiteral("empty"));
        QCOMPARE(edit->text(), QString());
    }

    void follow_display_data()
    {
        QTest::addColumn<bool>("follow");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("style");
        QTest::newRow("on") << true << QStringLiteral("【自動追従: ON】")
                            << QStringLiteral("color: lime; font-weight: bold; margin-right: 10px;");
        QTest::newRow("off") << false << QStringLiteral("【自動追従: OFF】")
                             << QStringLiteral("color: orange; font-weight: bold; margin-right: 10px;");
    }

    void follow_display()
    {
        QFETCH(bool, follow);
        QFETCH(QString, text);
        QFETCH(QString, style);
        store().setValue(settings_keys::auto_follow_lyrics, follow);
        auto [dialogs, window] = test::make_window();
        auto *label = child<QLabel>(*window, "follow_status_label");
        QCOMPARE(label->text(), text);
        QCOMPARE(label->styleSheet(), style);
        // A temporary message leaves the permanent label alone.
        window->statusBar()->showMessage(QStringLiteral("x"), 5000);
        QCOMPARE(label->text(), text);
        QVERIFY(window->statusBar()->findChildren<QLabel *>().contains(label));
    }

    void click_on_the_window_releases_the_text_field()
    {
        auto [dialogs, window] = test::make_window();
        // hasFocus() is true only in the active window, so the test cannot go on without
        // activation.
        QVERIFY(show_active_with_lines(*window, QStringLiteral("one\ntwo")));
        auto *edit = child<QLineEdit>(*window, "edit_line");
        edit->setFocus();
        // Focus may arrive with a later event, so this waits for it instead of checking once.
        QTRY_VERIFY(edit->hasFocus());

        // While the field has the focus Backspace edits the field only.
        QTest::keyClick(edit, Qt::Key_End);
        // Takes the last letter off "one" in the field. The line count below shows that the key
        // did not also run the window's delete command.
        QTest::keyClick(edit, Qt::Key_Backspace);
        QCOMPARE(edit->text(), QStringLiteral("on"));
        QCOMPARE(window->lyric_lines().size(), 2);

        // A press on a plain label reaches the window and clears the focus.
        QTest::mouseClick(child<QLabel>(*window, "time_label"), Qt::LeftButton);
        QVERIFY(!edit->hasFocus());
        // Nor does the pane around the label take the keys.
        QVERIFY(!child<QWidget>(*window, "left_scroller")->hasFocus());
        // The same key, now sent to the window, deletes the selected row 0. The "on" typed into
        // the field was never applied and leaves no trace in the lines.
        QTest::keyClick(window.get(), Qt::Key_Backspace);
        QCOMPARE(window->lyric_lines(), QStringList{QStringLiteral("two")});
    }

    // Return in the edit field applies a typed edit (one undo step, as the
    // apply button) and stamps only when the field holds the line unchanged.
    void return_in_the_edit_field_data()
    {
        QTest::addColumn<QString>("typed"); // appended to the line's text in the field
        QTest::addColumn<QStringList>("lines_after");
        QTest::addColumn<int>("row_after");
        QTest::addColumn<QString>("undo_step"); // the name of the step Return left; empty: a stamp
        QTest::newRow("an unchanged field stamps") << QString()
                                                   << QStringList{QStringLiteral("[00:00.00]one"), QStringLiteral("two")} << 1
                                                   << QString();
        QTest::newRow("a typed edit is applied, not stamped")
            << QStringLiteral("X") << QStringList{QStringLiteral("oneX"), QStringLiteral("two")} << 0 << QStringLiteral("行の編集");
        // The X is typed and removed again, so the field holds "one" as before. What counts is the
        // text compared with the line, not whether the field was ever touched.
        QTest::newRow("an edit typed and typed back stamps")
            << QStringLiteral("X\b") << QStringList{QStringLiteral("[00:00.00]one"), QStringLiteral("two")} << 1 << QString();
    }

    void return_in_the_edit_field()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, lines_after);
        QFETCH(int, row_after);
        QFETCH(QString, undo_step);
        test::WindowUnderTest w = test::make_window();
        // The song is opened first and is still at its start when Return comes, which is why the
        // expected stamps read [00:00.00].
        QVERIFY(open_the_song(w));
        // Bound by reference, since w keeps owning the window and the dialogs.
        auto &[dialogs, window] = w;
        QVERIFY(show_active_with_lines(*window, QStringLiteral("one\ntwo")));
        auto *edit = child<QLineEdit>(*window, "edit_line");
        edit->setFocus();
        QTRY_VERIFY(edit->hasFocus());
        QTest::keyClick(edit, Qt::Key_End);
        // A backspace character in the data becomes a press of the Backspace key; other characters
        // are typed as they are.
        for (const QChar c : typed) {
            if (c == u'\b')
                QTest::keyClick(edit, Qt::Key_Backspace);
            else
                QTest::keyClicks(edit, QString(c));
        }
        // Counted after loading and typing, so only what Return adds is measured: one step,
        // whether it stamps or applies.
        const int steps = window->lyrics_document().history().count();
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(window->lyric_lines(), lines_after);
        QCOMPARE(test::selected_row(*window), row_after);
        // After a stamp the selection has moved to row 1 and the field shows "two"; after an
        // applied edit it stays on row 0 and shows "oneX".
        QCOMPARE(edit->text(), lines_after.at(row_after));
        QCOMPARE(window->lyrics_document().history().count(), steps + 1);
        if (!undo_step.isEmpty()) {
            QCOMPARE(window->lyrics_document().history().undoText(), undo_step);
            // The applied edit is one step: undone, the line is as before.
            window->undo();
            // The outer parentheses are needed: without them the macro would take the comma
            // between the braces as the start of another argument.
            QCOMPARE(window->lyric_lines(), (QStringList{QStringLiteral("one"), QStringLiteral("two")}));
        }
    }

    // Each row starts from the lines a, b, c with b selected, and lines_after and row_after
    // describe the list after a single key press.
    void key_bindings_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QStringList>("lines_after");
        QTest::addColumn<int>("row_after");
        QTest::addColumn<bool>("with_song");
        const QStringList three = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
        QTest::newRow("Return stamps") << int(Qt::Key_Return) << int(Qt::NoModifier)
                                       << QStringList{QStringLiteral("a"), QStringLiteral("[00:00.00]b"), QStringLiteral("c")} << 2 << true;
        // The interlude puts a line holding only a stamp before b. The current row goes from 1 to
        // 2, which is b again, so the next Return would stamp b.
        QTest::newRow("Shift+Return interlude") << int(Qt::Key_Return) << int(Qt::ShiftModifier)
                                                << QStringList{QStringLiteral("a"), QStringLiteral("[00:00.00]"), QStringLiteral("b"), QStringLiteral("c")} << 2 << true;
        QTest::newRow("Return without a song") << int(Qt::Key_Return) << int(Qt::NoModifier) << three << 1 << false;
        QTest::newRow("Shift+Return without a song") << int(Qt::Key_Return) << int(Qt::ShiftModifier) << three << 1 << false;
        QTest::newRow("Up") << int(Qt::Key_Up) << int(Qt::NoModifier) << three << 0 << false;
        QTest::newRow("Down") << int(Qt::Key_Down) << int(Qt::NoModifier) << three << 2 << false;
        // The new empty line takes index 1 and pushes b to 2; the current row stays at 1, so it is
        // the new line that can be filled in next.
        QTest::newRow("Ctrl+I inserts") << int(Qt::Key_I) << int(Qt::ControlModifier)
                                        << QStringList{QStringLiteral("a"), QString(), QStringLiteral("b"), QStringLiteral("c")} << 1 << false;
        // Once b is deleted, c moves up to index 1 and becomes the current row.
        QTest::newRow("Backspace deletes") << int(Qt::Key_Backspace) << int(Qt::NoModifier)
                                           << QStringList{QStringLiteral("a"), QStringLiteral("c")} << 1 << false;
        // Qt tells Key_Enter on the keypad from Key_Return. A song is open here, so the unchanged
        // lines cannot be put down to a missing song.
        QTest::newRow("Keypad Enter is not bound") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << three << 1 << true;
    }

    void key_bindings()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QStringList, lines_after);
        QFETCH(int, row_after);
        QFETCH(bool, with_song);
        test::WindowUnderTest w = test::make_window();
        if (with_song)
            QVERIFY(open_the_song(w));
        auto &[dialogs, window] = w;
        QVERIFY(show_active_with_lines(*window, QStringLiteral("a\nb\nc")));
        auto *list = child<QListView>(*window, "list_view");
        test::set_current_row(*window, 1);
        // Sent to the window and not to the list, so even Up and Down must work as bindings of the
        // window.
        QTest::keyClick(window.get(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(window->lyric_lines(), lines_after);
        QCOMPARE(list->currentIndex().row(), row_after);
    }

    void undo_key_and_follow_action()
    {
        auto [dialogs, window] = test::make_window();
        QVERIFY(show_active_with_lines(*window, QStringLiteral("a\nb")));
        window->delete_line();
        // QKeySequence::Undo stands for the platform's own undo keys, so no fixed combination is
        // written here.
        QTest::keySequence(window.get(), QKeySequence::Undo);
        QCOMPARE(window->lyric_lines(), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));

        // The state is read first and compared with its opposite, so the check does not depend on
        // the default for following.
        const bool before = window->song_session().follows();
        QTest::keyClick(window.get(), Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(window->song_session().follows(), !before);
    }

    // Texts whose width is easily misjudged by adding up characters: kerning pulls A and V
    // together, a combining accent takes no room of its own, and a character beyond the basic
    // plane fills two QChars.
    void rows_are_never_narrower_than_their_text_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("font_size");
        QTest::newRow("kerned latin") << QStringLiteral("AVAVAVAV WAVE To Ty") << 12;
        QTest::newRow("japanese with ideographic spaces") << QStringLiteral("[00:12.34]　君の名前を　呼んだ") << 12;
        QTest::newRow("combining marks") << QStringLiteral("e\u0301e\u0301 cafe\u0301") << 12;
        QTest::newRow("supplementary plane") << QStringLiteral("\U0001F3B5 \U0001D7CE\U0001D7CF") << 12;
        QTest::newRow("large font") << QStringLiteral("[01:02.50]歌詞 lyrics") << 30;
        QTest::newRow("empty") << QString() << 12;
    }

    // Measures a row twice: exactly, with a plain QStyledItemDelegate for each part, and through
    // the list's own delegate. The delegate's width may be somewhat larger but never smaller; the
    // heights must be equal.
    void rows_are_never_narrower_than_their_text()
    {
        QFETCH(QString, text);
        QFETCH(int, font_size);
        auto [dialogs, window] = test::make_window();
        window->apply_font_size(font_size);
        window->show();
        load_lines(*window, QStringLiteral("x\n") + text);
        auto *list = child<QListView>(*window, "list_view");
        // For the empty text, the row with x is measured in its place. The text is then read back
        // from the model, so the comparison uses what the list really holds.
        const QModelIndex row = list->model()->index(text.isEmpty() ? 0 : 1, 0);
        const QString shown = row.data().toString();
        // The leading stamp is drawn in the stamp font, the rest in the list's.
        const qsizetype stamp_length = leading_tags_length(shown);
        QStyleOptionViewItem option;
        option.initFrom(list);
        option.font = list->font();
        option.text = shown.mid(stamp_length);
        option.features |= QStyleOptionViewItem::HasDisplay;
        QStyledItemDelegate plain;
        // An invalid index leaves the option's text as given.
        QSize exact = plain.sizeHint(option, QModelIndex());
        // A row without a stamp keeps room for one.
        QStyleOptionViewItem stamp_option = option;
        stamp_option.font = LineListDelegate::stamp_font(list->font());
        stamp_option.text = stamp_length > 0 ? shown.left(stamp_length) : QStringLiteral("[00:00.00]");
        // Only the bare advance of the stamp is added. The size hint of the text already contains
        // the item's margins, and a second hint would count them twice.
        exact.rwidth() += QFontMetrics(stamp_option.font).horizontalAdvance(stamp_option.text);
        // Stamp and text stand side by side, so widths add up while the taller of the two sets the
        // height.
        exact.setHeight(std::max(exact.height(), plain.sizeHint(stamp_option, QModelIndex()).height()));
        // Every row is as high as one in Japanese, whose fallback font is taller.
        QStyleOptionViewItem japanese_option = option;
        japanese_option.text = QStringLiteral("夜明けのウタ");
        exact.setHeight(std::max(exact.height(), plain.sizeHint(japanese_option, QModelIndex()).height()));
        const QSize estimated = list->itemDelegate()->sizeHint(option, row);
        // Two limits hold the width. With an exact width of 200 and an average character width of
        // 8, the estimate may lie from 200 to 232, that is 220 + 8 + 4.
        QVERIFY2(estimated.width() >= exact.width(),
                 qPrintable(QStringLiteral("%1 < %2").arg(estimated.width()).arg(exact.width())));
        // A little wider is harmless; much wider would leave a needless scroll range.
        QVERIFY(estimated.width() <= exact.width() * 11 / 10 + QFontMetrics(list->font()).averageCharWidth() + 4);
        QCOMPARE(estimated.height(), exact.height());
    }

    void temporary_folder_is_private_and_removed()
    {
        // Declared outside the block because the path is needed after the window is gone.
        QString folder;
        {
            auto [dialogs, window] = test::make_window();
            folder = window->temporary_folder();
            QVERIFY(QFileInfo(folder).isDir());
            // The mask picks out reading and writing by others and reading by the group; none of
            // these bits may be set.
            QCOMPARE(QFileInfo(folder).permissions() & (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup),
                     QFile::Permissions());
        }
        // The block above has destroyed the window, and the folder must have gone with it.
        QVERIFY(!QFileInfo::exists(folder));
    }
};

// Widgets need a full QApplication, which this main creates. The moc include below is required
// because a class with Q_OBJECT is defined in a .cpp file.
QTEST_MAIN(TestMainWindow)
#include "test_main_window.moc"

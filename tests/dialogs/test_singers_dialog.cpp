// The singers dialog: the song's singers shown, names typed, kinds chosen,
// singers added and removed with what a removal does said first, refused
// names said and kept; in the window, OK is one undo step that the list's
// badges and the detail view's marks show at once, and Cancel changes nothing.

#include "app/main_window.h"
#include "app/singers_dialog.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/shown_widget.h"
#include "tests/support/test_support.h"
#include "waveform/detail_waveform_widget.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

using namespace Qt::StringLiterals;
using namespace tavrinel;
using tavrinel::test::child;

// Tests the singers dialog twice over: alone, built from the four-line duet(), and inside a
// MainWindow, where its result has to land in the LyricsDocument. Widgets are found by object
// names that end in the singer's id, so the ids v1, v2 and v1000 tie the fixtures, the edits and
// the expected lists together. The data functions supply an edit or a typed name, and the test of
// the same base name applies it, presses OK or Return and compares chosen() or the problem text.
// The window test answers the modal dialog from a handler, then reads the document, list model and
// detail marks.
Q_DECLARE_METATYPE(QList<tavrinel::Singer>)

namespace {

// One line for each voice in duet(). Voices belong to lines by index, so a line added or moved
// here needs the same change there.
const QStringList LINES = {u"[00:01.00]こんにちは"_s, u"[00:02.00]二人で"_s, u"[00:03.00]世界"_s, u"[00:04.00]みんなで"_s};

// The ids leave a gap between v2 and v1000, and the tests that add a singer expect it to be filled
// by v3.
const Singer AOI{u"v1"_s, u"Aoi"_s, SingerKind::person};
const Singer REN{u"v2"_s, u"Ren"_s, SingerKind::person};
const Singer ALL{u"v1000"_s, u"全員"_s, SingerKind::group};

LineVoice sung_by(const QString &singer)
{
    LineVoice voice;
    voice.singer = singer;
    return voice;
}

LyricsVoices duet()
{
    return LyricsVoices{{AOI, REN, ALL}, {sung_by(u"v1"_s), sung_by(u"v2"_s), sung_by(u"v1"_s), sung_by(u"v1000"_s)}};
}

// Works on its own copy, so the shared constants stay as they are. Without a kind the singer keeps
// the one it had.
Singer named(Singer singer, const QString &name, std::optional<SingerKind> kind = std::nullopt)
{
    singer.name = name;
    if (kind)
        singer.kind = *kind;
    return singer;
}

// Gives null when no field carries that id, so the id must belong to a row the dialog has at that
// moment.
QLineEdit *name_field(QDialog &dialog, const QString &id)
{
    return dialog.findChild<QLineEdit *>(u"singer_name_"_s + id);
}

// Types text over the field's name, as a person selecting it all does
// (QTest types ASCII only; the rest goes in as an input method puts it).
void retype(QLineEdit *field, const QString &text)
{
    // The Delete press matters when the text is empty: the loop then sends nothing, and the old
    // name would otherwise stay selected but unchanged.
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Delete);
    for (const QChar c : text) {
        if (c.unicode() < 0x80)
            QTest::keyClick(field, char(c.unicode()));
        else
            field->insert(QString(c));
    }
}

void press_ok(QDialog &dialog)
{
    dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
}

QString problem_text(QDialog &dialog)
{
    return dialog.findChild<QLabel *>(u"singer_problem"_s)->text();
}

using Edit = std::function<void(SingersDialog &)>;

// The label of the detail view's index-th mark; empty while there is none.
QString mark_label(const DetailWaveformWidget &detail, std::size_t index)
{
    // The bounds check lets a polling comparison run before the marks exist: it sees an empty
    // label and tries again, where at() would throw.
    const auto &markers = detail.marks().markers;
    return index < markers.size() ? markers.at(index).label : QString();
}

} // namespace

class TestSingersDialog : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    QString song;

private slots:
    void initTestCase()
    {
        test::use_private_settings();
        QVERIFY(dir.isValid());
        song = dir.filePath(u"duet.wav"_s);
        test::make_tone(song, 6.0, 8000);
    }

    // Reads the table cell by cell. The casts are unchecked, so column 1 has to hold line edits
    // and column 2 combo boxes.
    void shows_the_song_s_singers()
    {
        SingersDialog dialog(duet());
        QVERIFY(test::show_active(dialog));
        auto *table = dialog.findChild<QTableWidget *>(u"singers_table"_s);
        QCOMPARE(table->rowCount(), 3);
        QStringList ids, names, kinds, lines;
        for (int row = 0; row < table->rowCount(); ++row) {
            ids.append(table->item(row, 0)->text());
            names.append(static_cast<QLineEdit *>(table->cellWidget(row, 1))->text());
            kinds.append(static_cast<QComboBox *>(table->cellWidget(row, 2))->currentText());
            lines.append(table->item(row, 3)->text());
        }
        QCOMPARE(ids, (QStringList{u"v1"_s, u"v2"_s, u"v1000"_s}));
        QCOMPARE(names, (QStringList{u"Aoi"_s, u"Ren"_s, u"全員"_s}));
        QCOMPARE(kinds, (QStringList{u"個人"_s, u"個人"_s, u"グループ"_s}));
        QCOMPARE(lines, (QStringList{u"2"_s, u"1"_s, u"1"_s}));
        // Typing starts in the first name, over it.
        QCOMPARE(QApplication::focusWidget(), name_field(dialog, u"v1"_s));
        // Getting exactly "Aimer" shows that the old name was selected; with the cursor merely
        // placed in the field, "Aoi" would still be part of the text.
        QTest::keyClicks(QApplication::focusWidget(), u"Aimer"_s);
        QCOMPARE(name_field(dialog, u"v1"_s)->text(), u"Aimer"_s);
    }

    void edits_reach_ok_data()
    {
        QTest::addColumn<Edit>("edit");
        QTest::addColumn<QList<Singer>>("chosen");
        QTest::addColumn<QString>("removals"); // what the dialog says of them

        // The row keeps its id and place when renamed, so the lines of v2 need no change.
        QTest::newRow("renamed") << Edit([](SingersDialog &d) { retype(name_field(d, u"v2"_s), u"Yuki"_s); })
                                 << QList<Singer>{AOI, named(REN, u"Yuki"_s), ALL} << QString();
        QTest::newRow("kind chosen") << Edit([](SingersDialog &d) {
            // Index 2 is the entry that yields SingerKind::other.
            d.findChild<QComboBox *>(u"singer_kind_v1000"_s)->setCurrentIndex(2);
        }) << QList<Singer>{AOI, REN, named(ALL, u"全員"_s, SingerKind::other)} << QString();
        // The new singer goes to the end of the list as a person. The focus check comes before the
        // typing because the keys go to whichever widget has the focus.
        QTest::newRow("added, its name typed at once") << Edit([](SingersDialog &d) {
            child<QPushButton>(d, "add_singer")->click();
            QCOMPARE(QApplication::focusWidget(), name_field(d, u"v3"_s));
            QTest::keyClicks(QApplication::focusWidget(), u"Mio"_s);
        }) << QList<Singer>{AOI, REN, ALL, {u"v3"_s, u"Mio"_s, SingerKind::person}} << QString();
        QTest::newRow("removed: its lines are counted first")
            << Edit([](SingersDialog &d) { child<QPushButton>(d, "remove_singer_v1")->click(); })
            << QList<Singer>{REN, ALL}
            << u"「Aoi（v1）」を削除します。歌っている 2 行は歌い手なしになります。\nOK を押すまで歌詞は変わりません。"_s;
        // The new id is v3 although v2 has just been removed, so an id freed in this dialog is not
        // handed out again. The name "Ren" is accepted because its former holder is gone. Each
        // removal adds its own sentence, in the order of the clicks, and the note about OK stands
        // once at the end.
        QTest::newRow("two removed, one added") << Edit([](SingersDialog &d) {
            child<QPushButton>(d, "remove_singer_v2")->click();
            child<QPushButton>(d, "remove_singer_v1000")->click();
            child<QPushButton>(d, "add_singer")->click();
            QTest::keyClicks(name_field(d, u"v3"_s), u"Ren"_s);
        }) << QList<Singer>{AOI, {u"v3"_s, u"Ren"_s, SingerKind::person}}
           << u"「Ren（v2）」を削除します。歌っている 1 行は歌い手なしになります。\n"
              "「全員（v1000）」を削除します。歌っている 1 行は歌い手なしになります。\nOK を押すまで歌詞は変わりません。"_s;
    }

    void edits_reach_ok()
    {
        QFETCH(Edit, edit);
        QFETCH(QList<Singer>, chosen);
        QFETCH(QString, removals);
        SingersDialog dialog(duet());
        QVERIFY(test::show_active(dialog));
        edit(dialog);
        // Read before OK, since the text has to be there while the person can still cancel. Edits
        // without a removal must leave it empty.
        QCOMPARE(dialog.findChild<QLabel *>(u"singer_removals"_s)->text(), removals);
        press_ok(dialog);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.chosen(), chosen);
    }

    void refused_names_keep_the_dialog_open_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        // The cases cover a blank name in two forms and a clash. The ideographic space U+3000
        // counts as blank like the ASCII one, and "aoi" clashes with "Aoi", so letter case does
        // not tell names apart. The clash message quotes the name as typed.
        QTest::newRow("emptied") << u"v2"_s << QString() << u"v2 の名前が空です。名前を入れてください。"_s;
        QTest::newRow("spaces only") << u"v1"_s << u"\u3000 "_s << u"v1 の名前が空です。名前を入れてください。"_s;
        QTest::newRow("another's name") << u"v2"_s << u"aoi"_s
                                        << u"名前「aoi」が v1 と v2 の両方に付いています。別の名前にしてください。"_s;
    }

    void refused_names_keep_the_dialog_open()
    {
        QFETCH(QString, id);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        SingersDialog dialog(duet());
        QVERIFY(test::show_active(dialog));
        // A second, valid edit is made first, so that the refusal can be shown to keep the other
        // rows as well as the faulty one.
        child<QPushButton>(dialog, "add_singer")->click();
        QTest::keyClicks(name_field(dialog, u"v3"_s), u"Mio"_s);
        retype(name_field(dialog, id), typed);
        // Return in the name field is OK.
        QTest::keyClick(name_field(dialog, id), Qt::Key_Return);
        QVERIFY(dialog.isVisible());
        // Rejected is also the result of a dialog that has not finished, so the visibility check
        // above is what shows it is still open.
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(problem_text(dialog), message);
        QCOMPARE(QApplication::focusWidget(), name_field(dialog, id));
        // Nothing typed is lost: mended, OK takes it all.
        QCOMPARE(name_field(dialog, id)->text(), typed);
        QCOMPARE(name_field(dialog, u"v3"_s)->text(), u"Mio"_s);
        retype(name_field(dialog, id), u"Kaho"_s);
        // The message goes as soon as the name is changed, before OK is tried again.
        QCOMPARE(problem_text(dialog), QString());
        QTest::keyClick(name_field(dialog, id), Qt::Key_Return);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QList<Singer> chosen{AOI, REN, ALL, {u"v3"_s, u"Mio"_s, SingerKind::person}};
        (id == u"v1" ? chosen[0] : chosen[1]).name = u"Kaho"_s;
        QCOMPARE(dialog.chosen(), chosen);
    }

    // The message names the singer by id, the one thing a new row has to be known by.
    void an_added_singer_left_unnamed_is_refused()
    {
        SingersDialog dialog(duet());
        QVERIFY(test::show_active(dialog));
        child<QPushButton>(dialog, "add_singer")->click();
        press_ok(dialog);
        QVERIFY(dialog.isVisible());
        QCOMPARE(problem_text(dialog), u"v3 の名前が空です。名前を入れてください。"_s);
    }

    // OK in the window: one undo step, shown at once in the list's badges
    // and the detail view's marks; the further-functions dialog's button
    // opens the same dialog, and Cancel changes nothing.
    void ok_is_one_step_the_views_show_data()
    {
        QTest::addColumn<bool>("from_further_functions");
        QTest::addColumn<bool>("ok");
        QTest::newRow("key's command, OK") << false << true;
        QTest::newRow("further functions' button, OK") << true << true;
        QTest::newRow("Cancel") << false << false;
    }

    // Runs the dialog through a window command and compares the document before and after. The
    // baseline is taken after replace_all, so filling the document does not count as one of the
    // steps.
    void ok_is_one_step_the_views_show()
    {
        QFETCH(bool, from_further_functions);
        QFETCH(bool, ok);
        test::WindowUnderTest t = test::make_window();
        MainWindow &window = *t.window;
        QVERIFY(test::show_active(window, QSize(1200, 760)));
        QVERIFY(test::open_song(t.dialogs, window, song)); // the detail view marks the song's lines
        LyricsDocument &document = window.lyrics_document();
        document.replace_all(LINES, {}, u"open"_s, duet());
        test::set_current_row(window, 2);
        const LyricsVoices before = document.voices();
        const int steps = document.history().count();
        auto *detail = window.findChild<DetailWaveformWidget *>();
        QVERIFY(detail);
        // The label puts a two-letter form of the name before the line's text: "Aoi" gives "Ao",
        // and later "Aimer" gives "Ai". The check is repeated until the marks have caught up with
        // the document.
        QTRY_COMPARE(mark_label(*detail, 0), u"Ao こんにちは"_s);

        QStringList titles;
        // Called for each modal dialog. In the further-functions case click() opens the singers
        // dialog and re-enters this handler before it returns, so the outer title is recorded
        // first and the outer call then reports its own dialog's result.
        t.dialogs->modal_handler = [&](QDialog &d) {
            titles.append(d.windowTitle());
            if (auto *further = d.findChild<QPushButton *>(u"singers_button"_s)) {
                further->click();
                return d.result();
            }
            if (!test::show_active(d))
                return int(QDialog::Rejected);
            retype(name_field(d, u"v1"_s), u"Aimer"_s);
            child<QPushButton>(d, "remove_singer_v2")->click();
            if (ok)
                press_ok(d);
            else
                d.reject();
            return d.result();
        };
        if (from_further_functions)
            window.run_command(CommandId::extra_functions);
        else
            window.run_command(CommandId::edit_singers);
        QCOMPARE(titles, (from_further_functions ? QStringList{u"その他機能"_s, u"歌い手"_s} : QStringList{u"歌い手"_s}));

        if (!ok) {
            QCOMPARE(document.voices(), before);
            QCOMPARE(document.history().count(), steps);
            return;
        }
        QCOMPARE(document.singers(), (QList<Singer>{named(AOI, u"Aimer"_s), ALL}));
        QCOMPARE(document.voice(1).singer, QString());
        QCOMPARE(document.history().count(), steps + 1);
        QCOMPARE(document.history().undoText(), u"歌い手の編集"_s);
        QCOMPARE(test::status_text(window), u"歌い手を変更しました"_s);
        QCOMPARE(test::selected_row(window), 2);
        const QAbstractItemModel *rows = test::list_view(window)->model();
        QCOMPARE(rows->index(0, 0).data(LyricsDocument::SingerNameRole).toString(), u"Ai"_s);
        QVERIFY(!rows->index(1, 0).data(LyricsDocument::SingerRole).isValid());
        QCOMPARE(rows->index(3, 0).data(LyricsDocument::SingerRole).toInt(), 1);
        QTRY_COMPARE(mark_label(*detail, 0), u"Ai こんにちは"_s);
        QCOMPARE(mark_label(*detail, 1), u"二人で"_s);

        // A single undo has to bring back both the old name and the removed singer with its line.
        window.undo();
        QCOMPARE(document.voices(), before);
        QTRY_COMPARE(mark_label(*detail, 0), u"Ao こんにちは"_s);
        QCOMPARE(rows->index(0, 0).data(LyricsDocument::SingerNameRole).toString(), u"Ao"_s);
    }
};

QTEST_MAIN(TestSingersDialog)

#include "test_singers_dialog.moc"

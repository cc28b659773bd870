// The window in English: with the language set to English every text of the
// window (also what its views paint and say to a screen reader), its
// settings and further-functions dialogs and the help box is
// English (only the language's own names stay as they are), and at the size
// of a 1366 x 768 screen every control, and every control of the dialogs,
// shows whole with its text uncut.

#include "app/desktop_start.h"
#include "app/main_window.h"
#include "app/settings_store.h"
#include "app/singers_dialog.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/test_support.h"
#include "waveform/detail_waveform_widget.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRegularExpression>
#include <QSlider>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace tavrinel;

namespace {

// Kana, CJK ideographs, Japanese punctuation and full-width forms.
const QRegularExpression japanese(u"[\\x{3000}-\\x{30ff}\\x{4e00}-\\x{9fff}\\x{ff00}-\\x{ffef}]"_s);

// The language's label and names read the same in every language.
const QStringList language_names = {u"表示言語 / Language"_s, u"日本語"_s, u"システムに従う / System"_s};

QString where(const QObject *object)
{
    return u"%1 %2"_s.arg(QLatin1StringView(object->metaObject()->className()), object->objectName());
}

// Every text of root and its children a person can read, as "where: text".
QStringList readable_texts(QWidget &root)
{
    QStringList texts;
    const auto add = [&](const QObject *object, const QString &text) {
        if (!text.isEmpty())
            texts.append(where(object) + u": "_s + text);
    };
    QList<QWidget *> widgets = root.findChildren<QWidget *>();
    widgets.prepend(&root);
    for (QWidget *widget : std::as_const(widgets)) {
        if (widget->isWindow())
            add(widget, widget->windowTitle());
        add(widget, widget->toolTip());
        // What a screen reader says of it.
        add(widget, widget->accessibleName());
        add(widget, widget->accessibleDescription());
        if (auto *detail = qobject_cast<DetailWaveformWidget *>(widget))
            add(detail, detail->shown_message()); // painted, in place of a label
        if (auto *button = qobject_cast<QAbstractButton *>(widget))
            add(button, button->text());
        if (auto *label = qobject_cast<QLabel *>(widget))
            add(label, label->text());
        if (auto *box = qobject_cast<QGroupBox *>(widget))
            add(box, box->title());
        if (auto *field = qobject_cast<QLineEdit *>(widget))
            add(field, field->placeholderText());
        if (auto *combo = qobject_cast<QComboBox *>(widget)) {
            for (int i = 0; i < combo->count(); ++i)
                add(combo, combo->itemText(i));
        }
        for (QAction *action : widget->actions()) {
            add(action, action->text());
            add(action, action->toolTip());
        }
    }
    return texts;
}

// The singers dialog with all it can say shown: a singer removed (the note
// on its lines) and an added one left without a name refused on OK.
void show_singer_notes(QDialog &dialog)
{
    auto *singers = qobject_cast<SingersDialog *>(&dialog);
    if (!singers)
        return;
    singers->add_singer();
    singers->remove_singer(u"v1"_s);
    singers->accept();
}

// The texts that hold Japanese, other than the language's names.
QStringList japanese_among(const QStringList &texts)
{
    QStringList found;
    for (const QString &text : texts) {
        const QString shown = text.mid(text.indexOf(u": "_s) + 2);
        if (!language_names.contains(shown) && shown.contains(japanese))
            found.append(text);
    }
    return found;
}

// The window's client area on a screen of that size, as fit_to_screen leaves it.
QSize client_size_on(QSize screen)
{
    return screen - QSize(32, 64);
}

bool shows_whole(QWidget *widget, QWidget *window)
{
    const QRect rect(widget->mapTo(window, QPoint(0, 0)), widget->size());
    if (!window->rect().contains(rect))
        return false;
    for (QWidget *up = widget->parentWidget(); up && up != window; up = up->parentWidget()) {
        if (!QRect(up->mapTo(window, QPoint(0, 0)), up->size()).contains(rect))
            return false;
    }
    return true;
}

int widest_line(const QFontMetrics &metrics, const QString &text)
{
    int widest = 0;
    for (const QString &line : text.split(u'\n'))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

// Room for a button's text: its contents less the room its icon takes.
int text_room(QPushButton *button)
{
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    int room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button).width();
    if (!button->icon().isNull())
        room -= button->iconSize().width() + 4;
    return room;
}

// Room for a field's text: its contents less the margins it keeps free.
int text_room(QLineEdit *field)
{
    QStyleOptionFrame option;
    option.initFrom(field);
    option.lineWidth = field->hasFrame() ? field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, field) : 0;
    const QMargins margins = field->textMargins();
    // QLineEdit keeps 2 px free on each side of its text.
    return field->style()->subElementRect(QStyle::SE_LineEditContents, &option, field).width() - margins.left()
        - margins.right() - 4;
}

// Every control of window that lies outside it or cannot show its whole
// text (a button's, a plain label's, an empty field's hint), in words;
// checked counts the controls seen.
QStringList cut_texts(QWidget &window, int &checked)
{
    QStringList cut;
    const auto note = [&](QWidget *widget, const QString &text, int needed, int room) {
        if (needed > room)
            cut.append(u"%1 \"%2\" needs %3 px, has %4"_s.arg(where(widget), text).arg(needed).arg(room));
    };
    for (QWidget *widget : window.findChildren<QWidget *>()) {
        if (!widget->isVisibleTo(&window) || widget->window() != &window)
            continue;
        const bool control = qobject_cast<QAbstractButton *>(widget) || qobject_cast<QLabel *>(widget)
            || qobject_cast<QLineEdit *>(widget) || qobject_cast<QSlider *>(widget)
            || qobject_cast<QListView *>(widget) || qobject_cast<QComboBox *>(widget);
        if (!control)
            continue;
        ++checked;
        if (!shows_whole(widget, &window))
            cut.append(u"outside the window: "_s + where(widget));
        if (auto *button = qobject_cast<QPushButton *>(widget))
            note(button, button->text(), widest_line(button->fontMetrics(), button->text()), text_room(button));
        // A label that does not wrap shows its whole text.
        auto *label = qobject_cast<QLabel *>(widget);
        if (label && label->metaObject() == &QLabel::staticMetaObject && !label->wordWrap()
            && label->textFormat() != Qt::RichText && !Qt::mightBeRichText(label->text()))
            note(label, label->text(), widest_line(label->fontMetrics(), label->text()), label->contentsRect().width());
        if (auto *field = qobject_cast<QLineEdit *>(widget); field && field->text().isEmpty())
            note(field, field->placeholderText(), field->fontMetrics().horizontalAdvance(field->placeholderText()),
                 text_room(field));
    }
    return cut;
}

} // namespace

class TestEnglishWindow : public QObject
{
    Q_OBJECT

    QTemporaryDir folder;
    QString lyrics_path;

private slots:
    void initTestCase()
    {
        test::use_private_settings();
        test::store().setValue(settings_keys::language, u"en"_s);
        QVERIFY(install_saved_language(*qApp));
        // Lyrics of plain ASCII, so that only the program's own texts could be Japanese.
        lyrics_path = folder.filePath(u"song.lrc"_s);
        QVERIFY(test::write_all(lyrics_path, "[00:01.00]First line\n[00:03.50]Second line\nThird line\n"));
    }

    void the_checks_see_japanese()
    {
        QCOMPARE(japanese_among({u"QLabel a: Open"_s, u"QLabel b: 開く"_s, u"QLabel c: 【ON】"_s,
                                 u"QLabel d: カナ"_s, u"QComboBox e: 日本語"_s}),
                 (QStringList{u"QLabel b: 開く"_s, u"QLabel c: 【ON】"_s, u"QLabel d: カナ"_s}));
    }

    void every_text_is_english()
    {
        auto t = test::make_window();
        MainWindow &window = *t.window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(window.load_lyrics(lyrics_path));

        QStringList texts = readable_texts(window);
        t.dialogs->modal_handler = [&](QDialog &dialog) {
            dialog.show();
            show_singer_notes(dialog);
            texts += readable_texts(dialog);
            return int(QDialog::Rejected);
        };
        window.open_settings();
        window.open_extra_functions();
        test::set_current_row(window, 0);
        window.step_singer(); // a singer for the singers dialog to show
        window.edit_singers();
        QCOMPARE(t.dialogs->count(u"modal"_s), 3);
        window.show_help();
        const test::AskedDialog help = t.dialogs->asked.last();
        QCOMPARE(help.kind, u"information"_s);
        texts.append(u"help box title: "_s + help.title);
        for (const QString &line : help.text.split(u'\n'))
            texts.append(u"help box: "_s + line);
        QVERIFY(texts.size() > 100);
        // The language's own names are there, and only they are left Japanese.
        for (const QString &name : language_names)
            QVERIFY2(texts.filter(name).size() == 1, qPrintable(name));
        const QStringList left = japanese_among(texts);
        QVERIFY2(left.isEmpty(), qPrintable(u"%1 texts still Japanese:\n"_s.arg(left.size()) + left.join(u'\n')));
    }

    void english_window_fits_a_small_screen()
    {
        auto t = test::make_window();
        MainWindow &window = *t.window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(window.load_lyrics(lyrics_path));
        const QSize size = client_size_on(QSize(1366, 768));
        window.resize(size);
        QVERIFY(QTest::qWaitFor([&] { return window.size() == size; }));
        QCoreApplication::sendPostedEvents();
        QVERIFY(window.minimumSizeHint().width() <= size.width());
        QVERIFY(window.minimumSizeHint().height() <= size.height());

        int checked = 0;
        const QStringList cut = cut_texts(window, checked);
        QVERIFY(checked > 20);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u'\n')));
    }

    // The settings and further-functions dialogs at the size they open with.
    void english_dialogs_show_their_texts_whole()
    {
        auto t = test::make_window();
        MainWindow &window = *t.window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QStringList cut;
        int checked = 0;
        t.dialogs->modal_handler = [&](QDialog &dialog) {
            dialog.show();
            if (QTest::qWaitForWindowExposed(&dialog)) {
                show_singer_notes(dialog);
                QCoreApplication::sendPostedEvents();
                cut += cut_texts(dialog, checked);
            } else {
                cut.append(u"not shown: "_s + where(&dialog));
            }
            return int(QDialog::Rejected);
        };
        window.open_settings();
        window.open_extra_functions();
        QVERIFY(window.load_lyrics(lyrics_path));
        test::set_current_row(window, 0);
        window.step_singer();
        window.edit_singers();
        QCOMPARE(t.dialogs->count(u"modal"_s), 3);
        QVERIFY(checked > 20);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u'\n')));
    }
};

QTEST_MAIN(TestEnglishWindow)
#include "test_english_window.moc"

// The language of the texts: Japanese unless the setting asks for English
// (or the system's language is not Japanese and the setting follows it), Qt's
// own Japanese only with Japanese, and the settings dialog's choice, stored
// for the next start and announced once.

#include "app/desktop_start.h"
#include "app/display_language.h"
#include "app/main_window.h"
#include "app/settings_store.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/test_support.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QProcess>
#include <QPushButton>
#include <QTranslator>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace tavrinel;
using test::child;

namespace {

// Takes every translator the program installed out of the application again.
void remove_translations()
{
    for (QTranslator *translator : qApp->findChildren<QTranslator *>()) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
}

QStringList button_texts(QWidget &parent)
{
    QStringList texts;
    for (QPushButton *button : parent.findChildren<QPushButton *>())
        texts.append(button->text());
    return texts;
}

// Qt's own Cancel button, in the language of Qt's loaded translation.
QString qt_cancel_text()
{
    QDialogButtonBox box(QDialogButtonBox::Cancel);
    return box.button(QDialogButtonBox::Cancel)->text();
}

// What the program says on its output and error output for arguments.
QString program_says(const QStringList &arguments)
{
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(u"DISPLAY"_s); // the command line needs no window
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(QStringLiteral(TAVRINEL_PROGRAM), arguments);
    if (!program.waitForFinished(60000))
        return u"(did not finish)"_s;
    return QString::fromUtf8(program.readAll());
}

// Presses OK in the settings dialog with the language combo at choice.
std::function<int(QDialog &)> choose_language(int choice)
{
    return [choice](QDialog &dialog) {
        child<QComboBox>(dialog, "language_combo")->setCurrentIndex(choice);
        dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
        return dialog.result();
    };
}

} // namespace

class TestDisplayLanguage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { test::use_private_settings(); }
    void init() { test::store().clear(); }
    void cleanup() { remove_translations(); }

    void setting_means_a_language_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("system");
        QTest::addColumn<bool>("english");
        QTest::newRow("ja on an English system") << u"ja"_s << u"en_US"_s << false;
        QTest::newRow("en on a Japanese system") << u"en"_s << u"ja_JP"_s << true;
        QTest::newRow("system, Japanese") << u"system"_s << u"ja_JP"_s << false;
        QTest::newRow("system, English") << u"system"_s << u"en_GB"_s << true;
        QTest::newRow("system, German") << u"system"_s << u"de_DE"_s << true;
        QTest::newRow("unknown value") << u"fr"_s << u"fr_FR"_s << false;
        QTest::newRow("empty value") << QString() << u"en_US"_s << false;
    }
    void setting_means_a_language()
    {
        QFETCH(QString, setting);
        QFETCH(QString, system);
        QFETCH(bool, english);
        QCOMPARE(ui_language_for(setting, QLocale(system)) == UiLanguage::english, english);
    }

    // The window built after the start's translations speaks the stored language;
    // Qt's own buttons are Japanese only with Japanese.
    void window_speaks_the_stored_language_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<QString>("qt_cancel");
        const QStringList japanese = {u"音楽ファイルを開く"_s, u"歌詞ファイルを開く"_s, u"設定"_s, u"ヘルプ"_s,
                                      u"反映"_s};
        QTest::newRow("nothing stored") << QVariant() << japanese << u"キャンセル"_s;
        QTest::newRow("ja") << QVariant(u"ja"_s) << japanese << u"キャンセル"_s;
        QTest::newRow("unknown value") << QVariant(u"xx"_s) << japanese << u"キャンセル"_s;
        QTest::newRow("en") << QVariant(u"en"_s)
                            << QStringList{u"Open Song"_s, u"Open Lyrics"_s, u"Settings"_s, u"Help"_s, u"Apply"_s}
                            << u"Cancel"_s;
    }
    void window_speaks_the_stored_language()
    {
        QFETCH(QVariant, stored);
        QFETCH(QStringList, buttons);
        QFETCH(QString, qt_cancel);
        if (stored.isValid())
            test::store().setValue(settings_keys::language, stored);
        QVERIFY(install_saved_language(*qApp));
        QCOMPARE(qt_cancel_text(), qt_cancel);
        auto t = test::make_window();
        const QStringList shown = button_texts(*t.window);
        for (const QString &text : std::as_const(buttons))
            QVERIFY2(shown.contains(text), qPrintable(text + u" not among "_s + shown.join(u", "_s)));
        t.window->show_help();
        QCOMPARE(t.dialogs->asked.last().title, buttons.at(3));
    }

    // The command line reads the stored language before it reads the arguments.
    void command_line_speaks_the_stored_language_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("said");
        const QStringList help = {u"--help"_s};
        const QStringList missing = {u"/no/such/song.mp3"_s};
        QTest::newRow("help, nothing stored")
            << QVariant() << help << QStringList{u"曲を再生しながら"_s, u"オプション:"_s};
        QTest::newRow("help, en") << QVariant(u"en"_s) << help
                                  << QStringList{u"Stamps lyrics with time tags"_s, u"Options:"_s, u"Usage:"_s};
        QTest::newRow("missing file, ja") << QVariant(u"ja"_s) << missing
                                          << QStringList{u"ファイルが見つかりません"_s, u"使い方は"_s};
        QTest::newRow("missing file, en") << QVariant(u"en"_s) << missing
                                          << QStringList{u"File not found"_s, u"See tavrinel --help"_s};
    }
    void command_line_speaks_the_stored_language()
    {
        QFETCH(QVariant, stored);
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, said);
        if (stored.isValid())
            test::store().setValue(settings_keys::language, stored);
        test::store().sync();
        const QString output = program_says(arguments);
        for (const QString &text : std::as_const(said))
            QVERIFY2(output.contains(text), qPrintable(output));
    }

    // The language is read before the application exists; the person's keys,
    // stored beside it, are read later and do not get in its way.
    void program_starts_with_chosen_keys_stored()
    {
        test::store().setValue(settings_keys::language, u"en"_s);
        test::store().setValue(settings_keys::keys + u"/stamp"_s, u"F5"_s);
        test::store().sync();
        const QString output = program_says({u"--help"_s});
        QVERIFY2(output.contains(u"Stamps lyrics with time tags"_s), qPrintable(output));
    }

    // The dialog shows the stored choice; a new one is stored for the next
    // start and announced once, while the window keeps its language.
    void dialog_stores_the_choice_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("shown");
        QTest::addColumn<int>("choice");
        QTest::addColumn<QString>("written");
        QTest::addColumn<bool>("announced");
        QTest::newRow("nothing stored, English") << QVariant() << 0 << 1 << u"en"_s << true;
        QTest::newRow("en, system") << QVariant(u"en"_s) << 1 << 2 << u"system"_s << true;
        QTest::newRow("system, Japanese") << QVariant(u"system"_s) << 2 << 0 << u"ja"_s << true;
        QTest::newRow("en kept") << QVariant(u"en"_s) << 1 << 1 << u"en"_s << false;
        QTest::newRow("unknown value kept") << QVariant(u"xx"_s) << 0 << 0 << u"xx"_s << false;
    }
    void dialog_stores_the_choice()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, shown);
        QFETCH(int, choice);
        QFETCH(QString, written);
        QFETCH(bool, announced);
        if (stored.isValid())
            test::store().setValue(settings_keys::language, stored);
        auto t = test::make_window();
        int seen = -1;
        QStringList items;
        t.dialogs->modal_handler = [&](QDialog &dialog) {
            auto *combo = child<QComboBox>(dialog, "language_combo");
            seen = combo->currentIndex();
            for (int i = 0; i < combo->count(); ++i)
                items.append(combo->itemText(i));
            return choose_language(choice)(dialog);
        };
        t.window->open_settings();
        QCOMPARE(seen, shown);
        QCOMPARE(items, (QStringList{u"日本語"_s, u"English"_s, u"システムに従う / System"_s}));
        QCOMPARE(test::store().value(settings_keys::language, u"(none)"_s).toString(),
                 stored.isValid() || announced ? written : u"(none)"_s);
        QCOMPARE(t.dialogs->count(u"information"_s), announced ? 1 : 0);
        if (announced)
            QCOMPARE(t.dialogs->asked.last().text, u"表示言語は次回の起動から変わります。"_s);
        // The same choice again is no change and says nothing more.
        t.dialogs->modal_handler = choose_language(choice);
        t.window->open_settings();
        QCOMPARE(t.dialogs->count(u"information"_s), announced ? 1 : 0);
        // The window keeps the language it started with.
        QVERIFY(button_texts(*t.window).contains(u"音楽ファイルを開く"_s));
    }
};

QTEST_MAIN(TestDisplayLanguage)
#include "test_display_language.moc"

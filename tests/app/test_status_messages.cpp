// The status bar's messages without a window: a lasting message is known as
// shown until another message or a clearing replaces it, a timed one goes by
// itself, and a failure is shown as any message is.

#include "app/status_messages.h"

#include <QStatusBar>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using tavrinel::StatusMessages;

class TestStatusMessages : public QObject
{
    Q_OBJECT

private slots:
    void lasting_message_data()
    {
        // Each step: "L:text" lasting, "T:text" timed, "E:text" failure, "C" clears the bar.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("lasting_shown");

        QTest::newRow("nothing said") << QStringList() << QString() << false;
        QTest::newRow("a lasting message is shown") << QStringList{u"L:opened"_s} << u"opened"_s << true;
        QTest::newRow("a timed message covers it") << QStringList{u"L:opened"_s, u"T:stamped"_s} << u"stamped"_s << false;
        QTest::newRow("a failure covers it") << QStringList{u"L:opened"_s, u"E:unreadable"_s} << u"unreadable"_s << false;
        QTest::newRow("a clearing ends it") << QStringList{u"L:opened"_s, u"C"_s} << QString() << false;
        QTest::newRow("the newest lasting message counts")
            << QStringList{u"L:opened"_s, u"T:stamped"_s, u"L:kept"_s} << u"kept"_s << true;
        QTest::newRow("a timed message alone is no lasting one") << QStringList{u"T:stamped"_s} << u"stamped"_s << false;
        QTest::newRow("an empty lasting message is none") << QStringList{u"L:"_s} << QString() << false;
    }

    void lasting_message()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, shown);
        QFETCH(bool, lasting_shown);

        StatusMessages messages;
        const std::unique_ptr<QStatusBar> bar(messages.bar());
        QCOMPARE(bar->objectName(), u"status"_s);
        for (const QString &step : std::as_const(steps)) {
            const QString text = step.mid(2);
            if (step.startsWith(u"L:"_s))
                messages.show_lasting(text);
            else if (step.startsWith(u"T:"_s))
                messages.show(text, 60'000);
            else if (step.startsWith(u"E:"_s))
                messages.show_error(text, 60'000);
            else
                bar->clearMessage();
        }
        QCOMPARE(bar->currentMessage(), shown);
        QCOMPARE(messages.lasting_shown(), lasting_shown);
    }

    // A timed message goes once its time is up; a lasting one is shown with no time.
    void timed_message_goes()
    {
        StatusMessages messages;
        const std::unique_ptr<QStatusBar> bar(messages.bar());
        messages.show(u"stamped"_s, 50);
        QCOMPARE(bar->currentMessage(), u"stamped"_s);
        QTRY_COMPARE(bar->currentMessage(), QString());
        messages.show_error(u"unreadable"_s, 50);
        QCOMPARE(bar->currentMessage(), u"unreadable"_s);
        QTRY_COMPARE(bar->currentMessage(), QString());
    }
};

QTEST_MAIN(TestStatusMessages)
#include "test_status_messages.moc"

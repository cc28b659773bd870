// The filter that takes files dropped on a widget, without a window: which
// drags the cursor accepts, what a drop hands over, and why the rest is refused.

#include "app/file_drop_filter.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

using namespace Qt::StringLiterals;
using tavrinel::FileDropFilter;
using tavrinel::OpenRequest;

Q_DECLARE_METATYPE(tavrinel::OpenRequest)

class TestFileDropFilter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(folder.isValid());
        for (const QString &name : {u"song.mp3"_s, u"other.flac"_s, u"song.lrc"_s}) {
            QFile file(folder.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("x");
        }
    }

    void drop_data()
    {
        QTest::addColumn<QStringList>("names"); // files of the folder, or whole URLs with "://"
        QTest::addColumn<bool>("text_only");     // the drag carries text, no URLs
        QTest::addColumn<QString>("song");       // file name of the song handed over, or empty
        QTest::addColumn<QString>("lyrics");
        QTest::addColumn<QString>("refusal");    // start of the refusal, empty when taken

        QTest::newRow("a song alone is taken") << QStringList{u"song.mp3"_s} << false << u"song.mp3"_s << QString() << QString();
        QTest::newRow("lyrics and song in any order are taken")
            << QStringList{u"song.lrc"_s, u"song.mp3"_s} << false << u"song.mp3"_s << u"song.lrc"_s << QString();
        QTest::newRow("text that is no file is refused")
            << QStringList() << true << QString() << QString() << u"ファイル以外はドロップで開けません"_s;
        QTest::newRow("two songs are taken for the queue")
            << QStringList{u"song.mp3"_s, u"other.flac"_s} << false << QString() << QString() << QString();
        QTest::newRow("two songs beside lyrics are refused, naming why")
            << QStringList{u"song.mp3"_s, u"other.flac"_s, u"song.lrc"_s} << false << QString() << QString()
            << u"曲は一度に一つだけ開けます"_s;
        QTest::newRow("a web address is refused")
            << QStringList{u"https://example.com/song.mp3"_s} << false << QString() << QString()
            << u"ローカルのファイルではありません"_s;
    }

    void drop()
    {
        QFETCH(QStringList, names);
        QFETCH(bool, text_only);
        QFETCH(QString, song);
        QFETCH(QString, lyrics);
        QFETCH(QString, refusal);

        QWidget target;
        target.resize(100, 100);
        // Qt hands drags only to a widget that takes drops, as the window does.
        target.setAcceptDrops(true);
        auto *filter = new FileDropFilter(&target);
        target.installEventFilter(filter);
        QSignalSpy dragged_off(filter, &FileDropFilter::drag_refused);
        QSignalSpy dropped_off(filter, &FileDropFilter::drop_refused);
        QSignalSpy dropped(filter, &FileDropFilter::dropped);

        QMimeData data;
        if (text_only) {
            data.setText(u"song.mp3"_s);
        } else {
            QList<QUrl> urls;
            for (const QString &name : names)
                urls.append(name.contains(u"://"_s) ? QUrl(name) : QUrl::fromLocalFile(folder.filePath(name)));
            data.setUrls(urls);
        }
        const QPoint middle = target.rect().center();
        QDragEnterEvent enter(middle, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&target, &enter);
        QDragMoveEvent move(middle, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&target, &move);
        QDropEvent drop_event(QPointF(middle), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&target, &drop_event);

        const bool taken = refusal.isEmpty();
        QCOMPARE(enter.isAccepted(), taken);
        QCOMPARE(move.isAccepted(), taken);
        QCOMPARE(drop_event.isAccepted(), taken);
        if (taken) {
            QCOMPARE(enter.dropAction(), Qt::CopyAction);
            QCOMPARE(dragged_off.count(), 0);
            QCOMPARE(dropped_off.count(), 0);
            QCOMPARE(dropped.count(), 1);
            const auto request = dropped.at(0).at(0).value<OpenRequest>();
            QVERIFY(request.ok());
            QCOMPARE(request.song.value_or(QString()), song.isEmpty() ? QString() : folder.filePath(song));
            QCOMPARE(request.lyrics.value_or(QString()), lyrics.isEmpty() ? QString() : folder.filePath(lyrics));
        } else {
            // The cursor refuses on entering, and Qt hands no drop where the drag was refused.
            QCOMPARE(dragged_off.count(), 1);
            const QString why = dragged_off.at(0).at(0).toString();
            QVERIFY2(why.startsWith(refusal), qPrintable(why));
            QCOMPARE(dropped.count(), 0);
            QCOMPARE(dropped_off.count(), 0);
            // A move or a drop that reaches the filter all the same is refused; the drop says why.
            QDragMoveEvent late_move(middle, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QVERIFY(filter->eventFilter(&target, &late_move));
            QVERIFY(!late_move.isAccepted());
            QDropEvent late_drop(QPointF(middle), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QVERIFY(filter->eventFilter(&target, &late_drop));
            QVERIFY(!late_drop.isAccepted());
            QCOMPARE(dropped.count(), 0);
            QCOMPARE(dropped_off.count(), 1);
            QCOMPARE(dropped_off.at(0).at(0).toString(), why);
        }
    }

    // Every other event reaches the widget as before.
    void other_events_pass()
    {
        QWidget target;
        FileDropFilter filter;
        QEvent leave(QEvent::DragLeave);
        QVERIFY(!filter.eventFilter(&target, &leave));
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QVERIFY(!filter.eventFilter(&target, &press));
    }

private:
    QTemporaryDir folder;
};

QTEST_MAIN(TestFileDropFilter)
#include "test_file_drop_filter.moc"

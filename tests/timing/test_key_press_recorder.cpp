// The time of a key press from the window system's time stamp: the age
// arithmetic in 32 bits, and what the recorder remembers of the input.

#include "timing/key_press_recorder.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>

#include <optional>

using namespace tavrinel;

// The age arithmetic is tested on plain numbers without any clock, while the recorder is tested
// with real events sent through the application and stamped from monotonic_ms().
class TestKeyPressRecorder : public QObject
{
    Q_OBJECT

private slots:
    void age_data()
    {
        QTest::addColumn<quint64>("timestamp");
        QTest::addColumn<qint64>("now_ms");
        QTest::addColumn<qint64>("age"); // -1: no usable age

        QTest::newRow("a press 60 ms ago") << quint64(1'000'000) << qint64(1'000'060) << qint64(60);
        QTest::newRow("a press now") << quint64(5000) << qint64(5000) << qint64(0);
        // The limit is inclusive: 5250 - 5000 = 250 still gives an age, while one millisecond more
        // gives none.
        QTest::newRow("the oldest press taken") << quint64(5000) << qint64(5250) << qint64(250);
        QTest::newRow("older than 250 ms") << quint64(5000) << qint64(5251) << qint64(-1);
        QTest::newRow("in the future") << quint64(5001) << qint64(5000) << qint64(-1);
        QTest::newRow("no time stamp") << quint64(0) << qint64(5000) << qint64(-1);
        // X11 sends 32 bits; the monotonic clock has run past 2^32 ms.
        QTest::newRow("the clock past 32 bits") << quint64(100) << qint64((qint64(1) << 32) + 130) << qint64(30);
        // The low 32 bits of the clock are 0x10, and 0x10 - 0xFFFFFFF0 modulo 2^32 is 0x20, so the
        // age is 32 ms. A plain 64-bit subtraction would be far beyond the limit.
        QTest::newRow("the stamp just before the wrap")
            << quint64(0xFFFF'FFF0u) << qint64((qint64(3) << 32) + 0x10) << qint64(32);
        // The difference, 86,395,800 ms, is far over 250, so a stamp counted from another starting
        // point yields no age instead of a wild one.
        QTest::newRow("another clock (ms since the program started)")
            << quint64(4200) << qint64(86'400'000) << qint64(-1);
    }

    void age()
    {
        QFETCH(quint64, timestamp);
        QFETCH(qint64, now_ms);
        QFETCH(qint64, age);
        const std::optional<qint64> got = key_press_age_ms(timestamp, now_ms);
        // Folding "no age" into -1 loses nothing, since a usable age is 0 or more.
        QCOMPARE(got.value_or(-1), age);
    }

    // A shortcut's key reaches the application only as ShortcutOverride; a
    // mouse press after it means the command came from the mouse.
    void remembers_the_last_key_press_data()
    {
        QTest::addColumn<int>("key_event");
        QTest::addColumn<bool>("mouse_after");
        QTest::addColumn<bool>("has_age");
        QTest::newRow("shortcut override") << int(QEvent::ShortcutOverride) << false << true;
        QTest::newRow("key press") << int(QEvent::KeyPress) << false << true;
        QTest::newRow("key release is no press") << int(QEvent::KeyRelease) << false << false;
        QTest::newRow("a mouse press after the key") << int(QEvent::KeyPress) << true << false;
    }

    void remembers_the_last_key_press()
    {
        QFETCH(int, key_event);
        QFETCH(bool, mouse_after);
        QFETCH(bool, has_age);
        // The recorder has to exist before the event is sent. It is never told about the target,
        // so it must notice the press on its way through the application.
        KeyPressRecorder recorder;
        QObject target;
        QVERIFY(!recorder.age_of_last_press_ms());

        QKeyEvent key(QEvent::Type(key_event), Qt::Key_Return, Qt::NoModifier);
        // Back-dating the stamp by 40 ms gives the age a known lower bound. The time of handling
        // would give an age near 0 and fail.
        key.setTimestamp(quint64(monotonic_ms() - 40));
        QCoreApplication::sendEvent(&target, &key);
        if (mouse_after) {
            QMouseEvent click(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::LeftButton,
                              Qt::NoModifier);
            QCoreApplication::sendEvent(&target, &click);
        }

        const std::optional<qint64> age = recorder.age_of_last_press_ms();
        QCOMPARE(age.has_value(), has_age);
        if (age)
            QVERIFY2(*age >= 40 && *age <= 250, qPrintable(QString::number(*age)));
    }
};

QTEST_MAIN(TestKeyPressRecorder)
#include "test_key_press_recorder.moc"

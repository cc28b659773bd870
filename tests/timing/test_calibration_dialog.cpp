// The measurement of the stamp delay through the window, with real libVLC
// playing the generated click track: Return presses posted at known times of
// the track's clock give their median, OK stores it; too few presses say so
// and store nothing, however the dialog is left.

#include "app/main_window.h"
#include "playback/audio_player.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/test_support.h"
#include "timing/calibration_dialog.h"
#include "timing/key_press_recorder.h"
#include "timing/stamp_calibration.h"

#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QThread>
#include <QtTest>

#include <algorithm>

using namespace tavrinel;
using tavrinel::test::child;
using tavrinel::test::store;

namespace {

// How far the clock may move between a press and its handling: a report of
// libVLC in between re-anchors the interpolated clock by a few ms.
constexpr qint64 CLOCK_TOLERANCE_MS = 20;

// Waits until the track's clock reaches at_ms and posts a Return pressed
// then; the GUI thread is busy for a while before it handles the press, as
// a stamp's would be. Returns the clock at the press, or -1 on a timeout.
qint64 press_return_at(CalibrationDialog &dialog, qint64 at_ms)
{
    AudioPlayer &player = dialog.audio_player();
    if (!QTest::qWaitFor([&] { return player.get_time_ms() >= at_ms; }, 10000)) {
        qWarning("the click track's clock stands at %lld ms, short of %lld ms (playing: %d)", player.get_time_ms(), at_ms,
                 int(player.is_playing()));
        return -1;
    }
    const qint64 clock = player.get_time_ms();
    auto *press = new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    press->setTimestamp(static_cast<quint64>(monotonic_ms()));
    QCoreApplication::postEvent(&dialog, press);
    QThread::msleep(40);
    QCoreApplication::processEvents();
    return clock;
}

qint64 median(std::vector<qint64> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The texts of the dialog that are not shown whole: a label shorter than
// its wrapped lines, narrower than its one line, or reaching past the
// dialog or into its buttons.
QString cut_texts(QDialog &dialog)
{
    const QRect buttons = dialog.findChild<QDialogButtonBox *>()->geometry();
    QStringList cut;
    for (QLabel *label : dialog.findChildren<QLabel *>()) {
        const QRect box = label->geometry();
        const bool short_of_room = label->wordWrap() ? box.height() < label->heightForWidth(box.width())
                                                     : box.width() < label->sizeHint().width();
        if (short_of_room || !dialog.rect().contains(box) || box.bottom() >= buttons.top())
            cut << label->text();
    }
    return cut.join(QStringLiteral(" | "));
}

// The texts cut once the dialog has laid itself out again.
QString cut_texts_settled(QDialog &dialog)
{
    (void)QTest::qWaitFor([&] { return cut_texts(dialog).isEmpty(); }, 2000);
    return cut_texts(dialog);
}

QPushButton *ok_button(QDialog &dialog)
{
    return dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
}

} // namespace

class TestCalibrationDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { test::use_private_settings(); }
    void init() { store().clear(); }

    void measures_the_posted_presses_data()
    {
        QTest::addColumn<qint64>("offset"); // of each press from its click
        QTest::newRow("150 ms after each click") << qint64(150);
        QTest::newRow("60 ms before each click") << qint64(-60);
    }

    void measures_the_posted_presses()
    {
        QFETCH(qint64, offset);
        auto [dialogs, window] = test::make_window();
        std::vector<qint64> posted;
        std::optional<int> measured;
        QString progress, result, cut_before, cut_after;
        bool ok_enabled = false;
        dialogs->modal_handler = [&](QDialog &d) {
            auto &dialog = static_cast<CalibrationDialog &>(d);
            d.show();
            cut_before = cut_texts_settled(d);
            child<QPushButton>(d, "btn_start")->click();
            for (const qint64 click : click_times_ms()) {
                const qint64 clock = press_return_at(dialog, click + offset);
                if (clock < 0)
                    return int(QDialog::Rejected);
                posted.push_back(clock - click);
            }
            if (!QTest::qWaitFor([&] { return dialog.is_finished(); }, 10000))
                return int(QDialog::Rejected);
            measured = dialog.measured_delay_ms();
            progress = child<QLabel>(d, "progress_label")->text();
            result = child<QLabel>(d, "result_label")->text();
            cut_after = cut_texts_settled(d);
            ok_enabled = ok_button(d)->isEnabled();
            ok_button(d)->click();
            return d.result();
        };
        window->open_stamp_calibration();

        QCOMPARE(dialogs->count(QStringLiteral("modal")), 1);
        QCOMPARE(dialogs->asked.first().title, QStringLiteral("スタンプ遅延の測定"));
        QCOMPARE(qsizetype(posted.size()), qsizetype(CLICK_COUNT));
        QVERIFY(measured);
        const qint64 expected = median(posted);
        QVERIFY2(std::abs(*measured - expected) <= CLOCK_TOLERANCE_MS,
                 qPrintable(QStringLiteral("measured %1 ms, posted %2 ms").arg(*measured).arg(expected)));
        QVERIFY2(std::abs(expected - offset) <= 40, qPrintable(QString::number(expected)));
        QCOMPARE(progress, QStringLiteral("12 / 12"));
        QCOMPARE(cut_before, QString());
        QCOMPARE(cut_after, QString());
        QVERIFY2(result.startsWith(QStringLiteral("遅延 (中央値): %1 ms / ばらつき (中央絶対偏差): ").arg(*measured)),
                 qPrintable(result));
        QVERIFY(ok_enabled);
        QCOMPARE(store().value(QStringLiteral("stamp_delay_ms")).toInt(), *measured);
        QCOMPARE(window->stamp_delay_ms(), *measured);
        QCOMPARE(test::status_text(*window), QStringLiteral("スタンプ遅延を %1 ms にしました").arg(*measured));
    }

    // Three presses on the last three clicks: the dialog says why there is no
    // result, OK stays shut, and the stored delay stays as it was.
    void too_few_presses_store_nothing_data()
    {
        QTest::addColumn<bool>("forced_accept"); // accepted although OK is shut
        QTest::newRow("Cancel") << false;
        QTest::newRow("accepted without a result") << true;
    }

    void too_few_presses_store_nothing()
    {
        QFETCH(bool, forced_accept);
        store().setValue(QStringLiteral("stamp_delay_ms"), 80);
        auto [dialogs, window] = test::make_window();
        QString progress, result, cut;
        bool ok_enabled = true;
        bool open_after_ok = false;
        dialogs->modal_handler = [&](QDialog &d) {
            auto &dialog = static_cast<CalibrationDialog &>(d);
            d.show();
            child<QPushButton>(d, "btn_start")->click();
            const std::vector<qint64> clicks = click_times_ms();
            dialog.audio_player().set_time_ms(clicks[clicks.size() - 3] - 500);
            for (std::size_t i = clicks.size() - 3; i < clicks.size(); ++i)
                if (press_return_at(dialog, clicks[i] + 100) < 0)
                    return int(QDialog::Rejected);
            if (!QTest::qWaitFor([&] { return dialog.is_finished(); }, 10000))
                return int(QDialog::Rejected);
            progress = child<QLabel>(d, "progress_label")->text();
            result = child<QLabel>(d, "result_label")->text();
            cut = cut_texts_settled(d);
            ok_enabled = ok_button(d)->isEnabled();
            ok_button(d)->click();
            open_after_ok = d.isVisible();
            if (forced_accept)
                d.accept();
            else
                d.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel)->click();
            return d.result();
        };
        window->open_stamp_calibration();

        QCOMPARE(progress, QStringLiteral("3 / 12"));
        QCOMPARE(cut, QString()); // the reason is read whole
        QCOMPARE(result, QStringLiteral("クリックに合った Enter が 3 回しかありません。8 回以上必要です。保存できません。"));
        QVERIFY(!ok_enabled);
        QVERIFY(open_after_ok);
        QCOMPARE(store().value(QStringLiteral("stamp_delay_ms")).toInt(), 80);
        QCOMPARE(window->stamp_delay_ms(), 80);
        QCOMPARE(test::status_text(*window),
                 forced_accept ? QStringLiteral("Enter が足りないため、スタンプ遅延は変更していません") : QString());
    }
};

QTEST_MAIN(TestCalibrationDialog)
#include "test_calibration_dialog.moc"

/*
 * Stands in for the application's dialogs and runs the event loop for benchmarks that drive it
 * without a user. The dialog class answers at once from the path it was built with or from fixed
 * values, so no call blocks. The wait polls a condition between short bursts of event handling.
 */
#pragma once

// What the window benchmarks share: dialogs that answer without a person
// (the song to open, yes, discard) and a wait that lets the events run.

#include "app/user_dialogs.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>

#include <utility>

namespace tavrinel::bench {

class BenchDialogs final : public UserDialogs
{
public:
    explicit BenchDialogs(QString path) : song(std::move(path)) {}
    QString open_file_name(QWidget *, const QString &, const QString &, const QString &) override { return song; }
    QString save_file_name(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    QString save_file_name_with_filter(QWidget *, const QString &, const QString &, const QString &,
                                       QString &) override
    {
        return {};
    }
    bool ask_yes_no(QWidget *, const QString &, const QString &, bool) override { return true; }
    SaveChoice ask_save_changes(QWidget *, const QString &, const QString &) override { return SaveChoice::Discard; }
    void warn(QWidget *, const QString &, const QString &) override {}
    void inform(QWidget *, const QString &, const QString &) override {}
    QColor pick_colour() override { return {}; }
    int run_modal(QDialog &) override { return 0; }

private:
    QString song;
};

// The condition is tested before the clock, so one that already holds returns true even with a
// timeout of 0. The time is looked at once per round, so a slow event handler can stretch the wait
// beyond timeout_ms.
template<typename Condition>
inline bool wait_for(Condition condition, int timeout_ms)
{
    QElapsedTimer since;
    since.start();
    while (!condition()) {
        if (since.elapsed() > timeout_ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // Gives up the processor briefly so that an idle wait does not spin.
        QThread::msleep(2);
    }
    return true;
}

} // namespace tavrinel::bench

#include "tests/hardening/random_kills.h"

#include <QElapsedTimer>
#include <QtTest>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <thread>
#include <vector>

namespace tavrinel::test {

KillTally kill_at_random_moments(const RandomKills &kills, const char *what)
{
    KillTally tally;
    // How long a write takes here, from "ready" to the child's end.
    std::vector<qint64> write_us;
    for (int run = 0; run < 3; ++run) {
        QProcess child;
        kills.start_write(child);
        if (QTest::currentTestFailed())
            return tally;
        QElapsedTimer clock;
        clock.start();
        if (!child.waitForFinished(60000)) {
            QTest::qFail("an uncut write did not end", __FILE__, __LINE__);
            return tally;
        }
        write_us.push_back(clock.nsecsElapsed() / 1000);
        kills.check_uncut(child);
        if (QTest::currentTestFailed())
            return tally;
    }
    std::sort(write_us.begin(), write_us.end());
    double window_us = 1.5 * static_cast<double>(write_us[1]);

    const unsigned seed = std::random_device{}();
    qInfo("uncut %s: %lld us; random seed %u", what, static_cast<long long>(write_us[1]), seed);
    std::mt19937 rng(seed);

    for (int round = 0; round < kills.rounds; ++round) {
        QProcess child;
        kills.start_write(child);
        if (QTest::currentTestFailed())
            return tally;
        // The kill must land at a moment of its own inside the write, which
        // no event marks: a random wait is the point of the test.
        std::uniform_real_distribution<double> moment(0.0, window_us);
        std::this_thread::sleep_for(std::chrono::microseconds(static_cast<qint64>(moment(rng))));
        ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
        if (!child.waitForFinished(60000)) {
            QTest::qFail("a killed child did not end", __FILE__, __LINE__);
            return tally;
        }
        bool got_new = false;
        kills.check_killed(round, child, got_new);
        if (QTest::currentTestFailed())
            return tally;
        if (got_new)
            ++tally.got_new;
        else
            ++tally.kept_old;
        // Keep the kills inside the write: shrink the window after one that came too late.
        if (child.exitStatus() == QProcess::NormalExit) {
            ++tally.finished_first;
            window_us *= 0.8;
        } else {
            window_us *= 1.02;
        }
    }
    return tally;
}

} // namespace tavrinel::test

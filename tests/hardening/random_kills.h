#pragma once

// The harness of the kill tests: a child process writing a file is killed
// with SIGKILL at random moments within the time an uncut write takes, and
// after each kill the test checks what the file holds. The test says how a
// write starts and what each outcome must be; this times the writes, picks
// the moments and keeps the kills inside the write.

#include <QProcess>

#include <functional>

namespace tavrinel::test {

struct RandomKills {
    // Starts a child writing the next version; returns once it is about to
    // write, with the test failed when it could not start.
    std::function<void(QProcess &child)> start_write;
    // Checks a write that the harness let run to its end to time it.
    std::function<void(QProcess &child)> check_uncut = [](QProcess &) {};
    // Checks what the kill in round left (the child has ended, by the kill or
    // by finishing first); got_new is set when the file is the new version.
    std::function<void(int round, QProcess &child, bool &got_new)> check_killed;
    int rounds = 100;
};

struct KillTally {
    int kept_old = 0;       // the file was the old version after the kill
    int got_new = 0;        // the new version, whole
    int finished_first = 0; // the child was done before the kill reached it
};

// Times three uncut writes (what names them in the log), then runs the
// rounds, each killed at a random moment within 1.5 times the middle one:
// the window shrinks after a kill that came too late and grows a little
// after one in time. Stops at the first failed check (the test has failed).
KillTally kill_at_random_moments(const RandomKills &kills, const char *what);

} // namespace tavrinel::test

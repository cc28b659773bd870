// The engine against real libVLC on short generated tones. libVLC plays in
// real time here and reports its position in steps of about 250 ms.

#include "playback/audio_player.h"
#include "tests/support/stale_position.h"
#include "tests/support/test_support.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>

#include <vlc/vlc.h>

#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

using namespace tavrinel;

// libVLC 3.0 accepts every rate it is given, even 0 and negative ones, so a
// refusal can't be provoked. This stand-in refuses the rates that make no
// sense and hands every other call to the real libVLC.
extern "C" int libvlc_media_player_set_rate(libvlc_media_player_t *player, float rate)
{
    if (rate <= 0.0f)
        return -1;
    using SetRate = int (*)(libvlc_media_player_t *, float);
    static const auto real = reinterpret_cast<SetRate>(dlsym(RTLD_NEXT, "libvlc_media_player_set_rate"));
    return real(player, rate);
}

namespace {

// While set, libVLC's state reads "playing" until its input has made the
// start-paused pause: the moment, seen under load, in which a player that is
// still opening looks as if it played.
std::atomic<bool> show_playing_until_the_pause = false;

} // namespace

extern "C" libvlc_state_t libvlc_media_player_get_state(libvlc_media_player_t *player)
{
    using GetState = libvlc_state_t (*)(libvlc_media_player_t *);
    static const auto real = reinterpret_cast<GetState>(dlsym(RTLD_NEXT, "libvlc_media_player_get_state"));
    const libvlc_state_t state = real(player);
    if (show_playing_until_the_pause && (state == libvlc_NothingSpecial || state == libvlc_Opening))
        return libvlc_Playing;
    return state;
}

namespace {

double wall_ms()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// What f writes to file descriptor 1.
QByteArray standard_output_of(const std::function<void()> &f)
{
    QTemporaryFile file;
    if (!file.open())
        return "cannot capture";
    std::fflush(stdout);
    const int saved = dup(1);
    dup2(file.handle(), 1);
    f();
    std::fflush(stdout);
    dup2(saved, 1);
    close(saved);
    file.seek(0);
    return file.readAll();
}

// Clock growth per wall millisecond while libVLC's report stands still,
// measured over pairs of readings at least 40 ms apart within one report.
struct Sample
{
    qint64 reported;
    qint64 clock;
    double wall;
};

std::optional<double> clock_speed(AudioPlayer &engine, double for_ms)
{
    libvlc_media_player_t *vlc = engine.media_player();
    std::vector<Sample> samples;
    const double end = wall_ms() + for_ms;
    while (wall_ms() < end) {
        const qint64 before = libvlc_media_player_get_time(vlc);
        const double wall_before = wall_ms();
        const qint64 clock = engine.get_time_ms();
        const double wall_after = wall_ms();
        // Keep readings that were not interrupted and saw one report.
        if (libvlc_media_player_get_time(vlc) == before && wall_after - wall_before < 0.5)
            samples.push_back({before, clock, (wall_before + wall_after) / 2});
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    double grown = 0, elapsed = 0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        for (std::size_t j = i + 1; j < samples.size() && samples[j].reported == samples[i].reported; ++j) {
            if (samples[j].wall - samples[i].wall >= 40) {
                grown += double(samples[j].clock - samples[i].clock);
                elapsed += samples[j].wall - samples[i].wall;
                i = j - 1;
                break;
            }
        }
    }
    if (elapsed < 100)
        return std::nullopt;
    return grown / elapsed;
}

} // namespace

class TestAudioPlayer : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir;
    QString tone;  // 4 s
    QString short_tone; // 1.5 s
    QString long_tone;  // 40 s

    static void load_paused(AudioPlayer &engine, const QString &path)
    {
        engine.load(path);
        QTRY_VERIFY_WITH_TIMEOUT(engine.get_duration_ms() > 0, 5000);
        // The file opens paused once libVLC has read it.
        QTRY_COMPARE_WITH_TIMEOUT(libvlc_media_player_get_state(engine.media_player()), libvlc_Paused, 5000);
    }

    // Loads, starts and waits for libVLC's first report after the start;
    // the clock reads 0 until then.
    static void load_and_play(AudioPlayer &engine, const QString &path)
    {
        load_paused(engine, path);
        if (QTest::currentTestFailed())
            return;
        engine.play_pause();
        QTRY_VERIFY_WITH_TIMEOUT(engine.is_playing(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(engine.get_time_ms() > 0, 5000);
    }

    // Read over a stretch of libVLC's reports (every 250 ms while playing),
    // with the events delivered, so a start after the pause would show.
    [[nodiscard]] static bool stays_at_the_start(AudioPlayer &engine)
    {
        QElapsedTimer watched;
        watched.start();
        while (watched.elapsed() < 600) {
            if (engine.is_playing() || engine.get_time_ms() != 0)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        return true;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        tone = dir.filePath(QStringLiteral("tone.wav"));
        short_tone = dir.filePath(QStringLiteral("short.wav"));
        test::make_tone(tone, 4.0);
        test::make_tone(short_tone, 1.5);
        long_tone = dir.filePath(QStringLiteral("long.wav"));
        test::make_tone(long_tone, 40.0);
    }

    void before_any_load()
    {
        AudioPlayer engine;
        QCOMPARE(engine.get_time_ms(), -1);
        QCOMPARE(engine.get_duration_ms(), -1);
        QVERIFY(!engine.is_playing());
        QCOMPARE(engine.get_rate(), 1.0);
        // Without a song a play asks nothing of libVLC, which stays as it was.
        engine.play_pause();
        QVERIFY(!engine.is_play_requested());
        QCOMPARE(libvlc_media_player_get_state(engine.media_player()), libvlc_NothingSpecial);
        QVERIFY(!engine.is_playing());
        QCOMPARE(engine.get_time_ms(), -1);
    }

    void load_stands_paused_at_the_start()
    {
        AudioPlayer engine;
        engine.load(tone);
        QTRY_VERIFY_WITH_TIMEOUT(engine.get_duration_ms() > 0, 5000);
        QVERIFY2(qAbs(engine.get_duration_ms() - 4000) <= 50, QByteArray::number(engine.get_duration_ms()).constData());
        QTRY_COMPARE_WITH_TIMEOUT(libvlc_media_player_get_state(engine.media_player()), libvlc_Paused, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(engine.open_settled(), 5000);
        QVERIFY(stays_at_the_start(engine));
    }

    // libVLC shows "playing" for a moment after opening, before the pause
    // lands; a play_pause in that moment must still play. Polled without a
    // pause, to hit a state that lasts a few milliseconds, 50 opens in a row
    // with every core kept busy, as builds beside the program do: that is
    // when libVLC's threads lag the request and the pause comes after it.
    void first_play_pause_after_load_plays()
    {
        AudioPlayer engine;
        libvlc_media_player_t *vlc = engine.media_player();
        const test::BusyCores busy;
        for (int attempt = 0; attempt < 50; ++attempt) {
            engine.load(tone);
            QElapsedTimer waited;
            waited.start();
            libvlc_state_t state = libvlc_media_player_get_state(vlc);
            while ((state == libvlc_NothingSpecial || state == libvlc_Opening) && waited.elapsed() < 5000)
                state = libvlc_media_player_get_state(vlc);
            QVERIFY(state == libvlc_Playing || state == libvlc_Paused);

            engine.play_pause();

            const QByteArray seen = "open " + QByteArray::number(attempt + 1) + ": state " + QByteArray::number(state)
                + " at the play_pause";
            QVERIFY2(QTest::qWaitFor([&] { return libvlc_media_player_get_time(vlc) >= 300; }, 5000), seen.constData());
            QVERIFY2(engine.is_playing(), seen.constData());
        }
    }

    // A play asked for while the file is still opening is kept until libVLC
    // has made its start-paused pause, whatever libVLC shows in that moment;
    // asked for again, it is taken back.
    void play_asked_while_opening_data()
    {
        QTest::addColumn<QString>("moment");
        QTest::addColumn<int>("presses");
        QTest::addColumn<bool>("plays");
        QTest::newRow("before libVLC has started") << "at once" << 1 << true;
        QTest::newRow("before libVLC has started, twice") << "at once" << 2 << false;
        QTest::newRow("before libVLC has started, three times") << "at once" << 3 << true;
        QTest::newRow("while libVLC shows playing") << "shows playing" << 1 << true;
        QTest::newRow("while libVLC shows playing, twice") << "shows playing" << 2 << false;
        QTest::newRow("paused, its event not yet handled") << "paused" << 1 << true;
    }

    void play_asked_while_opening()
    {
        QFETCH(QString, moment);
        QFETCH(int, presses);
        QFETCH(bool, plays);
        AudioPlayer engine;
        libvlc_media_player_t *vlc = engine.media_player();
        QSignalSpy opened(&engine, &AudioPlayer::opened);
        show_playing_until_the_pause = moment == QLatin1String("shows playing");
        const auto shown_as_before = qScopeGuard([] { show_playing_until_the_pause = false; });

        engine.load(tone);
        if (moment == QLatin1String("paused")) {
            // No event is handled in this loop, so the engine learns of the
            // pause from libVLC's state alone.
            QElapsedTimer waited;
            waited.start();
            while (libvlc_media_player_get_state(vlc) != libvlc_Paused && waited.elapsed() < 10000) {
            }
            QCOMPARE(libvlc_media_player_get_state(vlc), libvlc_Paused);
        } else {
            QVERIFY(!engine.open_settled());
        }
        if (moment == QLatin1String("shows playing"))
            QCOMPARE(libvlc_media_player_get_state(vlc), libvlc_Playing);
        for (int press = 0; press < presses; ++press)
            engine.play_pause();
        QCOMPARE(engine.is_play_requested(), plays);

        QTRY_VERIFY_WITH_TIMEOUT(engine.open_settled(), 10000);
        QCOMPARE(opened.count(), 1);
        QCOMPARE(opened.front().front().toBool(), true);
        show_playing_until_the_pause = false;
        if (plays) {
            QVERIFY(QTest::qWaitFor([&] { return libvlc_media_player_get_time(vlc) >= 300; }, 10000));
            QVERIFY(engine.is_playing());
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(libvlc_media_player_get_state(vlc), libvlc_Paused, 10000);
            QVERIFY(stays_at_the_start(engine));
        }
        QCOMPARE(engine.is_play_requested(), plays);
    }

    // A play asked for while a file that cannot play is opening is dropped
    // with the open: nothing plays, and the next play opens it again.
    void play_asked_while_a_bad_file_opens()
    {
        const QString noise = dir.filePath(QStringLiteral("noise.mp3"));
        QByteArray bytes(4096, '\0');
        for (int i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<char>((i * 7919 + 13) % 251);
        QVERIFY(test::write_all(noise, bytes));
        AudioPlayer engine;
        QSignalSpy opened(&engine, &AudioPlayer::opened);
        engine.load(noise);
        engine.play_pause();
        QTRY_VERIFY_WITH_TIMEOUT(engine.open_settled(), 10000);
        QCOMPARE(opened.count(), 1);
        QCOMPARE(opened.front().front().toBool(), false);
        QVERIFY(!engine.is_play_requested());
        QVERIFY(!engine.is_playing());

        engine.play_pause();
        QTRY_COMPARE_WITH_TIMEOUT(opened.count(), 2, 10000);
        QCOMPARE(opened.back().front().toBool(), false);
        QVERIFY(!engine.is_play_requested());
        QVERIFY(!engine.is_playing());
    }

    void clock_follows_the_rate_data()
    {
        QTest::addColumn<double>("rate");
        QTest::newRow("normal") << 1.0;
        QTest::newRow("half") << 0.5;
        QTest::newRow("double") << 2.0;
    }

    void clock_follows_the_rate()
    {
        QFETCH(double, rate);
        AudioPlayer engine;
        engine.set_rate(rate);
        QCOMPARE(engine.get_rate(), rate);
        load_and_play(engine, tone);
        if (QTest::currentTestFailed())
            return;

        const qint64 start_clock = engine.get_time_ms();
        const double start_wall = wall_ms();
        const std::optional<double> speed = clock_speed(engine, 700);
        QVERIFY2(speed, "no two readings within one report");
        QVERIFY2(qAbs(*speed - rate) <= 0.03 * rate, QByteArray::number(*speed).constData());

        // libVLC itself plays at that rate, so the clock keeps to the song.
        const double played = double(engine.get_time_ms() - start_clock);
        const double expected = (wall_ms() - start_wall) * rate;
        QVERIFY2(qAbs(played - expected) <= 300,
                 (QByteArray::number(played) + " ms played, " + QByteArray::number(expected) + " expected").constData());
    }

    void clock_stands_still_while_paused()
    {
        AudioPlayer engine;
        load_and_play(engine, tone);
        if (QTest::currentTestFailed())
            return;
        engine.play_pause();
        QTRY_COMPARE_WITH_TIMEOUT(libvlc_media_player_get_state(engine.media_player()), libvlc_Paused, 5000);
        QVERIFY(!engine.is_playing());
        const qint64 held = engine.get_time_ms();
        QVERIFY(held > 0);
        // Read over more than one report's time: a clock that ran on while
        // paused moves by every millisecond between two readings.
        QElapsedTimer watched;
        watched.start();
        while (watched.elapsed() < 600) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QCOMPARE(engine.get_time_ms(), held);
            QCOMPARE(libvlc_media_player_get_time(engine.media_player()), held);
        }

        // And it runs again from there.
        engine.play_pause();
        QTRY_VERIFY_WITH_TIMEOUT(engine.get_time_ms() > held, 5000);
    }

    void refused_rate_keeps_the_old_one_data()
    {
        QTest::addColumn<double>("accepted");
        QTest::addColumn<double>("refused");
        QTest::newRow("zero after 1.5") << 1.5 << 0.0;
        QTest::newRow("negative after 0.75") << 0.75 << -1.0;
    }

    void refused_rate_keeps_the_old_one()
    {
        QFETCH(double, accepted);
        QFETCH(double, refused);
        AudioPlayer engine;
        load_and_play(engine, tone);
        if (QTest::currentTestFailed())
            return;

        QCOMPARE(standard_output_of([&] { engine.set_rate(accepted); }), QByteArray());
        QCOMPARE(engine.get_rate(), accepted);
        QCOMPARE(standard_output_of([&] { engine.set_rate(refused); }),
                 QStringLiteral("再生速度の変更に失敗しました\n").toUtf8());
        QCOMPARE(engine.get_rate(), accepted);

        const std::optional<double> speed = clock_speed(engine, 500);
        QVERIFY2(speed, "no two readings within one report");
        QVERIFY2(qAbs(*speed - accepted) <= 0.03 * accepted, QByteArray::number(*speed).constData());
    }

    // libVLC under load reports the old position once more after a seek; the
    // clock must never show it. From the seek on, every reading lies between
    // the target and as far as the song can have played since.
    void no_reading_after_a_seek_lies_before_it_data()
    {
        QTest::addColumn<bool>("playing");
        QTest::addColumn<QList<qint64>>("targets");
        const QList<qint64> forward = {8000, 14000, 20000, 26000, 32000};
        const QList<qint64> backward = {30000, 24000, 18000, 12000, 6000};
        QTest::newRow("playing, forward") << true << forward;
        QTest::newRow("playing, backward") << true << backward;
        QTest::newRow("paused, forward") << false << forward;
        QTest::newRow("paused, backward") << false << backward;
    }

    void no_reading_after_a_seek_lies_before_it()
    {
        QFETCH(bool, playing);
        QFETCH(QList<qint64>, targets);
        AudioPlayer engine;
        if (playing)
            load_and_play(engine, long_tone);
        else
            load_paused(engine, long_tone);
        if (QTest::currentTestFailed())
            return;
        const qint64 start = targets.first() - 3000;
        engine.set_time_ms(start);
        QTRY_VERIFY_WITH_TIMEOUT(libvlc_media_player_get_time(engine.media_player()) >= start
                                     && engine.is_playing() == playing,
                                 5000);

        const test::BusyCores busy;
        libvlc_media_player_t *vlc = engine.media_player();
        for (const qint64 target : targets) {
            // libVLC's input thread writes the position when it moves on by
            // a block; a seek in that moment is the one it may overwrite.
            if (playing) {
                const qint64 report = libvlc_media_player_get_time(vlc);
                QTRY_VERIFY_WITH_TIMEOUT(libvlc_media_player_get_time(vlc) != report, 5000);
                const double step_wall = wall_ms();
                const qint64 stepped = libvlc_media_player_get_time(vlc);
                QTRY_VERIFY_WITH_TIMEOUT(libvlc_media_player_get_time(vlc) != stepped, 5000);
                const double period = wall_ms() - step_wall;
                while (wall_ms() - step_wall < 2 * period - 0.5)
                    std::this_thread::sleep_for(std::chrono::microseconds(100));
            }
            const qint64 before = engine.get_time_ms();
            const double seek_wall = wall_ms();
            engine.set_time_ms(target);
            // Past the clock's settle time, so that a stale report it would take afterwards shows too.
            while (wall_ms() - seek_wall < 1300) {
                const qint64 clock = engine.get_time_ms();
                const double reach = (wall_ms() - seek_wall) * engine.get_rate() + 60;
                QVERIFY2(clock >= target && clock <= target + qint64(reach),
                         qPrintable(QStringLiteral("%1 ms after the seek from %2 to %3 the clock read %4")
                                        .arg(wall_ms() - seek_wall, 0, 'f', 1)
                                        .arg(before)
                                        .arg(target)
                                        .arg(clock)));
                std::this_thread::sleep_for(std::chrono::microseconds(500));
            }
        }
    }

    // The same old report, made to come when libVLC has already reported the
    // seek (the report the clock took last is no longer the old one), so a
    // clock that took it would jump back or ahead.
    void clock_holds_the_target_over_an_old_report_data()
    {
        QTest::addColumn<bool>("playing");
        QTest::addColumn<qint64>("from");
        QTest::addColumn<qint64>("target");
        QTest::addColumn<int>("old_reports");
        QTest::newRow("playing, forward") << true << qint64(8000) << qint64(20000) << 1;
        QTest::newRow("playing, backward") << true << qint64(24000) << qint64(6000) << 1;
        QTest::newRow("playing, backward, three old reports") << true << qint64(24000) << qint64(6000) << 3;
        QTest::newRow("paused, forward") << false << qint64(8000) << qint64(20000) << 1;
        QTest::newRow("paused, backward, three old reports") << false << qint64(24000) << qint64(6000) << 3;
    }

    void clock_holds_the_target_over_an_old_report()
    {
        QFETCH(bool, playing);
        QFETCH(qint64, from);
        QFETCH(qint64, target);
        QFETCH(int, old_reports);
        AudioPlayer engine;
        if (playing)
            load_and_play(engine, long_tone);
        else
            load_paused(engine, long_tone);
        if (QTest::currentTestFailed())
            return;
        libvlc_media_player_t *vlc = engine.media_player();
        engine.set_time_ms(from);
        QTRY_VERIFY_WITH_TIMEOUT(libvlc_media_player_get_time(vlc) >= from && engine.is_playing() == playing, 5000);
        const qint64 old = libvlc_media_player_get_time(vlc);
        (void)engine.get_time_ms();

        const double seek_wall = wall_ms();
        const auto check = [&](const char *when) {
            const qint64 clock = engine.get_time_ms();
            const double reach = (wall_ms() - seek_wall) * engine.get_rate() + 60;
            QVERIFY2(clock >= target && clock <= target + qint64(reach),
                     qPrintable(QStringLiteral("%1, %2 ms after the seek from %3 to %4: the clock read %5")
                                    .arg(QLatin1StringView(when))
                                    .arg(wall_ms() - seek_wall, 0, 'f', 1)
                                    .arg(old)
                                    .arg(target)
                                    .arg(clock)));
        };
        engine.set_time_ms(target);
        // libVLC reports the target at once; the clock takes that report
        // (read after it, so never an earlier one).
        QVERIFY(QTest::qWaitFor(
            [&] {
                const qint64 reported = libvlc_media_player_get_time(vlc);
                (void)engine.get_time_ms();
                return reported != old;
            },
            500));

        test::report_old_position(vlc, old, old_reports);
        while (test::old_reports_left() > 0) {
            check("over the old report");
            if (QTest::currentTestFailed())
                return;
        }
        // And the reports after it move the clock on from the target.
        check("after the old report");
        if (playing)
            QTRY_VERIFY_WITH_TIMEOUT(engine.get_time_ms() > target + 300, 5000);
        else
            QCOMPARE(engine.get_time_ms(), target);
    }

    void volume_is_clamped_to_what_a_control_shows_data()
    {
        QTest::addColumn<int>("asked");
        QTest::addColumn<int>("applied");
        QTest::newRow("below 0") << -40 << 0;
        QTest::newRow("0") << 0 << 0;
        QTest::newRow("in range") << 35 << 35;
        QTest::newRow("100") << 100 << 100;
        QTest::newRow("above 100") << 250 << 100;
    }
    void volume_is_clamped_to_what_a_control_shows()
    {
        QFETCH(int, asked);
        QFETCH(int, applied);
        AudioPlayer engine;
        load_and_play(engine, long_tone);
        if (QTest::currentTestFailed())
            return;
        // libVLC reports a volume only once its audio output exists.
        QTRY_VERIFY_WITH_TIMEOUT(libvlc_audio_get_volume(engine.media_player()) >= 0, 5000);
        engine.set_volume(asked);
        QTRY_COMPARE_WITH_TIMEOUT(libvlc_audio_get_volume(engine.media_player()), applied, 5000);
        engine.play_pause();
    }

    void play_pause_after_the_end_restarts()
    {
        AudioPlayer engine;
        libvlc_media_player_t *vlc = engine.media_player();
        load_paused(engine, short_tone);
        if (QTest::currentTestFailed())
            return;
        engine.play_pause();
        QTRY_COMPARE_WITH_TIMEOUT(libvlc_media_player_get_state(vlc), libvlc_Ended, 5000);
        QVERIFY(!engine.is_playing());

        // A plain play of an ended player would leave it ended here.
        engine.play_pause();
        QTRY_VERIFY_WITH_TIMEOUT(engine.is_playing(), 5000);
        QVERIFY(engine.get_duration_ms() > 0);
        // From the beginning, not from where it stopped.
        const qint64 restarted_at = engine.get_time_ms();
        QVERIFY2(restarted_at < engine.get_duration_ms() / 2, qPrintable(QString::number(restarted_at)));
        // It plays to the end once more, and can be restarted again.
        QTRY_COMPARE_WITH_TIMEOUT(libvlc_media_player_get_state(vlc), libvlc_Ended, 5000);
        engine.play_pause();
        QTRY_VERIFY_WITH_TIMEOUT(engine.is_playing(), 5000);
    }
};

QTEST_GUILESS_MAIN(TestAudioPlayer)
#include "test_audio_player.moc"

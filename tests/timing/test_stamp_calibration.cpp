// The stamp delay's arithmetic: pairing scripted presses with the click
// track's clicks, the median and its spread, too few presses, the clamp;
// the click track as a decoder reads it; the delay applied to a stamp.

#include "timing/stamp_calibration.h"
#include "waveform/audio_decode.h"

#include <QTemporaryDir>
#include <QTest>

using namespace tavrinel;

namespace {

using Times = QList<qint64>;

// A press offset[i] ms after (negative: before) click i of the click track.
Times after_clicks(const QList<int> &offsets)
{
    // There may be fewer offsets than clicks, which leaves the later clicks unanswered. More
    // offsets than clicks would make at() throw.
    const std::vector<qint64> clicks = click_times_ms();
    Times presses;
    for (int i = 0; i < offsets.size(); ++i)
        presses.append(clicks.at(static_cast<std::size_t>(i)) + offsets[i]);
    return presses;
}

qint64 click(int i)
{
    return click_times_ms().at(static_cast<std::size_t>(i));
}

} // namespace

// The first two tests settle that the clicks are where click_times_ms() says. The others build on
// those times: presses are made as offsets from clicks, measured by measure_stamp_delay(), put
// into words, and the resulting delay is applied to a position.
class TestStampCalibration : public QObject
{
    Q_OBJECT

private slots:
    void click_times()
    {
        const std::vector<qint64> clicks = click_times_ms();
        // At least three clicks can be missed and a result still be reached.
        QVERIFY(clicks.size() >= std::size_t(MIN_PAIRED_PRESSES) + 3);
        QCOMPARE(clicks.front(), CLICK_LEAD_IN_MS);
        for (std::size_t i = 1; i < clicks.size(); ++i)
            QCOMPARE(clicks[i] - clicks[i - 1], CLICK_INTERVAL_MS);
        // No press can be near two clicks.
        QVERIFY(2 * MAX_PAIRING_DISTANCE_MS < CLICK_INTERVAL_MS);
        // The track must run on long enough for the latest press that can still be paired with the
        // last click.
        QVERIFY(click_track_length_ms() >= clicks.back() + MAX_PAIRING_DISTANCE_MS);
    }

    // The generated file read back by the decoder of the waveform: every
    // click starts at its frame, loud at once, on digital silence.
    void click_track_starts_each_click_at_its_time()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("clicks.wav"));
        QVERIFY(write_click_track(path));

        const std::optional<DecodedAudio> audio = decode_in_process(path, true);
        QVERIFY(audio);
        QCOMPARE(audio->rate, CLICK_TRACK_RATE);
        QCOMPARE(audio->channels.size(), std::size_t(1));
        const std::vector<float> &samples = audio->channels.front();
        // Multiplying before dividing keeps the integer arithmetic from losing the part of the
        // length below a second.
        QCOMPARE(qint64(samples.size()), click_track_length_ms() * CLICK_TRACK_RATE / 1000);

        // An onset: the first sound after at least 100 ms of silence.
        const std::size_t quiet_needed = CLICK_TRACK_RATE / 10;
        std::vector<qint64> onsets_ms;
        // Starting with the full amount of quiet makes a sound at the very first sample count as
        // an onset too, so it could not slip past the comparison below.
        std::size_t quiet = quiet_needed;
        for (std::size_t i = 0; i < samples.size(); ++i) {
            // Exact comparison with zero is meant, because the gaps are digital silence. A zero
            // crossing inside a click adds just one quiet sample, far short of the 100 ms needed
            // for a new onset.
            if (samples[i] == 0.0f) {
                ++quiet;
                continue;
            }
            if (quiet >= quiet_needed) {
                // The very first sample of a click must exceed half of full scale. A click that
                // fades in would sound later than its nominal time.
                QVERIFY2(std::abs(samples[i]) > 0.5f, qPrintable(QString::number(samples[i])));
                // An onset has to fall on a whole millisecond. Otherwise the division in the next
                // step would round down and hide a small offset.
                QCOMPARE(qint64(i) * 1000 % CLICK_TRACK_RATE, qint64(0));
                onsets_ms.push_back(qint64(i) * 1000 / CLICK_TRACK_RATE);
            }
            quiet = 0;
        }
        // Comparing the whole lists catches a missing or an extra click as well as a shifted one.
        QCOMPARE(onsets_ms, click_times_ms());
        // The track ends in silence.
        QCOMPARE(samples.back(), 0.0f);
    }

    void measure_data()
    {
        QTest::addColumn<Times>("presses");
        QTest::addColumn<int>("paired");
        QTest::addColumn<int>("stray");
        QTest::addColumn<int>("repeated");
        QTest::addColumn<bool>("has_result");
        QTest::addColumn<int>("delay");
        QTest::addColumn<int>("spread");
        QTest::addColumn<bool>("clamped");

        // The fifth of nine sorted offsets is 180. The distances from it, sorted, are 0, 20, 20,
        // 40, 40, 60, 60, 80, 80, whose middle gives the spread of 40.
        const Times nine = after_clicks({100, 120, 140, 160, 180, 200, 220, 240, 260});
        QTest::newRow("odd count: the middle press") << nine << 9 << 0 << 0 << true << 180 << 40 << false;
        Times reversed(nine.rbegin(), nine.rend());
        QTest::newRow("presses in any order") << reversed << 9 << 0 << 0 << true << 180 << 40 << false;
        // Sorted, the middle offsets are 150 and 170, so the delay is 160. The middle distances
        // from it are 40 and 50, and their mean of 45 is the spread.
        QTest::newRow("even count: the mean of the middle two")
            << after_clicks({100, 110, 150, 170, 190, 200, 300, 90}) << 8 << 0 << 0 << true << 160 << 45 << false;
        // The median 100.5 becomes 101, and the spread of half a millisecond becomes 1 in the same
        // way.
        QTest::newRow("even count: half a ms rounds up")
            << after_clicks({100, 100, 100, 100, 101, 101, 101, 101}) << 8 << 0 << 0 << true << 101 << 1 << false;
        QTest::newRow("negative delays: presses before the clicks")
            << after_clicks({-50, -60, -70, -80, -90, -100, -110, -120}) << 8 << 0 << 0 << true << -85 << 20
            << false;
        // The median is -2.5 and must become -3. Integer division, which cuts toward zero, would
        // give -2.
        QTest::newRow("negative half a ms rounds away from zero")
            << after_clicks({-3, -3, -3, -3, -2, -2, -2, -2}) << 8 << 0 << 0 << true << -3 << 1 << false;
        // The mean of these offsets would be about 197 ms, but the fifth sorted value remains 150.
        // Five of the nine distances are 0, so the spread is 0 too.
        QTest::newRow("a single far-off press moves the median little")
            << after_clicks({150, 150, 150, 150, 150, 160, 160, 160, 540}) << 9 << 0 << 0 << true << 150 << 0
            << false;

        Times with_strays = after_clicks({150, 150, 150, 150, 150, 150, 150, 150});
        with_strays << 500                  // in the lead-in, 1500 ms before the first click
                    << click(3) + 600       // midway between two clicks
                    << click(5) + 560       // just beyond reach of its click and of the next
                    << click(11) + 4000;    // after the last click
        // The eight regular presses alone decide the result; the four strays are just counted. The
        // press at 560 ms is 10 ms beyond the pairing distance.
        QTest::newRow("stray presses are left out") << with_strays << 8 << 4 << 0 << true << 150 << 0 << false;

        Times doubled = after_clicks({100, 110, 120, 130, 140, 150, 160, 170});
        // These four are near enough to be paired, but their clicks are answered already, so they
        // count as repeated and not as stray. The press kept is both the earlier and the nearer
        // one. The median stays (130 + 140) / 2 = 135.
        doubled << click(0) + 500 << click(1) + 450 << click(2) + 400 << click(3) + 350;
        QTest::newRow("a second press on a click is left out")
            << doubled << 8 << 0 << 4 << true << 135 << 20 << false;

        // Eight paired presses are the least that give a result. The zeros for delay and spread
        // are fillers that measure() does not compare.
        QTest::newRow("too few: seven presses")
            << after_clicks({150, 150, 150, 150, 150, 150, 150}) << 7 << 0 << 0 << false << 0 << 0 << false;
        // The number of presses is eight, but the minimum applies to clicks answered, and the last
        // two presses share click 6.
        Times seven_and_a_double = after_clicks({150, 150, 150, 150, 150, 150, 150});
        seven_and_a_double << click(6) + 300;
        QTest::newRow("too few: eight presses, one a double")
            << seven_and_a_double << 7 << 0 << 1 << false << 0 << 0 << false;
        Times seven_and_a_stray = after_clicks({150, 150, 150, 150, 150, 150, 150});
        seven_and_a_stray << click(9) + 600;
        QTest::newRow("too few: eight presses, one stray")
            << seven_and_a_stray << 7 << 1 << 0 << false << 0 << 0 << false;
        QTest::newRow("too few: no presses") << Times{} << 0 << 0 << 0 << false << 0 << 0 << false;

        // The median is 530 and is cut to 500. The spread of 5 is taken around 530, before the
        // cut: four distances are 0 and four are 10. Around 500 it would be 30.
        QTest::newRow("a median beyond +500 ms is clamped")
            << after_clicks({520, 530, 540, 520, 530, 540, 530, 530}) << 8 << 0 << 0 << true << 500 << 5 << true;
        QTest::newRow("a median beyond -500 ms is clamped")
            << after_clicks({-540, -540, -540, -540, -540, -540, -540, -540}) << 8 << 0 << 0 << true << -500 << 0
            << true;
        // The flag tells whether the value was changed, so a median lying on the limit does not
        // set it.
        QTest::newRow("exactly +500 ms is no clamp")
            << after_clicks({500, 500, 500, 500, 500, 500, 500, 500}) << 8 << 0 << 0 << true << 500 << 0 << false;
        // Pairing reaches 550 ms inclusive, farther than the 500 ms a delay may have. That margin
        // is what lets a median outside the range be noticed and reported as clamped.
        QTest::newRow("the farthest press taken, 550 ms before its click")
            << after_clicks({-550, -550, -550, -550, -550, -550, -550, -550}) << 8 << 0 << 0 << true << -500 << 0
            << true;
    }

    void measure()
    {
        QFETCH(Times, presses);
        QFETCH(int, paired);
        QFETCH(int, stray);
        QFETCH(int, repeated);
        QFETCH(bool, has_result);
        QFETCH(int, delay);
        QFETCH(int, spread);
        QFETCH(bool, clamped);

        const std::vector<qint64> clicks = click_times_ms();
        const std::vector<qint64> press_list(presses.begin(), presses.end());
        const DelayMeasurement m = measure_stamp_delay(clicks, press_list);
        QCOMPARE(m.paired, paired);
        QCOMPARE(m.stray, stray);
        QCOMPARE(m.repeated, repeated);
        QCOMPARE(m.result.has_value(), has_result);
        // Without a result there is no delay, spread or flag to read, and dereferencing the empty
        // optional would be undefined.
        if (!m.result)
            return;
        QCOMPARE(m.result->delay_ms, delay);
        QCOMPARE(m.result->spread_ms, spread);
        QCOMPARE(m.result->clamped, clamped);
    }

    void describe_data()
    {
        QTest::addColumn<Times>("presses");
        QTest::addColumn<QString>("progress");
        QTest::addColumn<QString>("text");

        QTest::newRow("a result")
            << after_clicks({100, 120, 140, 160, 180, 200, 220, 240, 260}) << QStringLiteral("9 / 12")
            << QStringLiteral("遅延 (中央値): 180 ms / ばらつき (中央絶対偏差): 40 ms");
        // The sentence shows the value after clamping, -500, and a second line says that the
        // measured one was out of range.
        QTest::newRow("a clamped result")
            << after_clicks({-540, -540, -540, -540, -540, -540, -540, -540}) << QStringLiteral("8 / 12")
            << QStringLiteral("遅延 (中央値): -500 ms / ばらつき (中央絶対偏差): 0 ms\n測定値が範囲外のため -500 ms にしました");
        // The count is of clicks answered: a press on a click already
        // answered never takes it past the clicks there are.
        Times every_click = after_clicks({100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100});
        // Thirteen presses pair with twelve clicks and leave one repeated. The note on uncounted
        // presses then names both kinds, even though the number of strays is 0.
        every_click << click(11) + 150;
        QTest::newRow("every click and one more press")
            << every_click << QStringLiteral("12 / 12")
            << QStringLiteral("遅延 (中央値): 100 ms / ばらつき (中央絶対偏差): 0 ms\n"
                              "クリックから離れた Enter 0 回と、同じクリックへの 2 回目以降の Enter 1 回は数えていません");
        QTest::newRow("too few") << after_clicks({150, 150, 150}) << QStringLiteral("3 / 12")
                                 << QStringLiteral("クリックに合った Enter が 3 回しかありません。8 回以上必要です。保存できません。");
        // The press at 100 ms falls in the lead-in and is stray, and the one 300 ms after click 0
        // repeats an answered click. Two clicks remain answered, and the note follows the refusal.
        Times with_extras = after_clicks({150, 150});
        with_extras << 100 << click(0) + 300;
        QTest::newRow("too few, with strays and doubles")
            << with_extras << QStringLiteral("2 / 12")
            << QStringLiteral("クリックに合った Enter が 2 回しかありません。8 回以上必要です。保存できません。\n"
                              "クリックから離れた Enter 1 回と、同じクリックへの 2 回目以降の Enter 1 回は数えていません");
    }

    void describe()
    {
        QFETCH(Times, presses);
        QFETCH(QString, progress);
        QFETCH(QString, text);
        const std::vector<qint64> press_list(presses.begin(), presses.end());
        // Both texts come from the same measurement, so the progress and the explanation must
        // agree on the number of paired clicks.
        const DelayMeasurement m = measure_stamp_delay(click_times_ms(), press_list);
        QCOMPARE(measurement_progress(m), progress);
        QCOMPARE(describe_measurement(m), text);
    }

    void apply_data()
    {
        QTest::addColumn<qint64>("position");
        QTest::addColumn<int>("delay");
        QTest::addColumn<double>("rate");
        QTest::addColumn<qint64>("stamp");

        QTest::newRow("no delay") << qint64(5000) << 0 << 1.0 << qint64(5000);
        // A positive delay means the key came late, so it is subtracted: 5000 - 120 = 4880. A
        // negative one moves the stamp forward.
        QTest::newRow("a late person") << qint64(5000) << 120 << 1.0 << qint64(4880);
        QTest::newRow("an early person stamps later") << qint64(5000) << -80 << 1.0 << qint64(5080);
        // The subtraction gives -20, and a stamp before the start of the song is raised to 0.
        QTest::newRow("a delay beyond the position stops at 0") << qint64(100) << 120 << 1.0 << qint64(0);
        QTest::newRow("a delay equal to the position") << qint64(120) << 120 << 1.0 << qint64(0);
        // The delay is in real time and the position in song time, so the rate scales the delay:
        // 120 ms at double speed is 240 ms of song, and 5000 - 240 = 4760.
        QTest::newRow("double speed covers twice the song") << qint64(5000) << 120 << 2.0 << qint64(4760);
        QTest::newRow("half speed covers half") << qint64(5000) << 120 << 0.5 << qint64(4940);
    }

    void apply()
    {
        QFETCH(qint64, position);
        QFETCH(int, delay);
        QFETCH(double, rate);
        QFETCH(qint64, stamp);
        QCOMPARE(apply_stamp_delay(position, delay, rate), stamp);
    }

    void clamp_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("used");
        QTest::newRow("inside") << 250 << 250;
        // Both ends belong to the range: -500 is kept as it is, while -501 is moved to it.
        QTest::newRow("the lower end") << -500 << -500;
        QTest::newRow("above the range") << 900 << 500;
        QTest::newRow("below the range") << -501 << -500;
    }

    void clamp()
    {
        QFETCH(int, stored);
        QFETCH(int, used);
        QCOMPARE(clamp_stamp_delay(stored), used);
    }
};

// No window or GUI event is needed here, so a core application is enough and the tests run without
// a display.
QTEST_GUILESS_MAIN(TestStampCalibration)
#include "test_stamp_calibration.moc"

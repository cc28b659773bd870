// Stamps that land where the voice begins, in the window with a generated
// song whose voice enters at known times over drums and a pad: Return near
// a voice onset (line or word) takes the onset's time and says by how much,
// the stamp delay taken off first; a press outside the window, far from
// every onset, or with the setting off stays where the key put it. A mark
// dragged near an onset lands on it unless Shift is held.

#include "lyrics/time_tags.h"
#include "tests/support/shown_widget.h"
#include "tests/support/voice_material.h"
#include "tests/timing/timing_fixture.h"
#include "waveform/detail_waveform_widget.h"

#include <QtTest>

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace tavrinel;
using test::child;

Q_DECLARE_METATYPE(std::optional<qint64>)

namespace {

const QString SNAPPED = u"声の立ち上がりに合わせました"_s;

// The time a tag written for ms holds.
qint64 tag_time(qint64 ms)
{
    return *first_tag_to_ms(ms_to_tag(ms));
}

} // namespace

class TestVoiceStamps : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    test::VoiceMaterial song;
    test::WindowUnderTest t;

    MainWindow &window() { return *t.window; }
    DetailWaveformWidget &view() { return *child<DetailWaveformWidget>(window(), "detail_view"); }

    // The detected onset nearest to the index'th voice entry of the song.
    qint64 onset_near_entry(std::size_t index)
    {
        const auto onsets = window().song_session().voice_onsets();
        const qint64 entry = song.entries_ms.at(index);
        return *std::min_element(onsets->begin(), onsets->end(),
                                 [entry](qint64 a, qint64 b) { return std::abs(a - entry) < std::abs(b - entry); });
    }

    // The lines loaded with row 0 selected, the song paused at the start.
    bool prepare(const QStringList &lines)
    {
        MainWindow &w = window();
        if (w.song_session().player().is_play_requested())
            w.song_session().player().play_pause();
        if (!test::seek_paused(w, 0) || !test::load_lines(t.dialogs, w, lines))
            return false;
        test::set_current_row(w, 0);
        w.song_session().release_hold();
        return test::selected_row(w) == 0;
    }

    bool press_return_at(qint64 ms)
    {
        if (!test::seek_paused(window(), ms))
            return false;
        QTest::keyClick(t.window.get(), Qt::Key_Return);
        return true;
    }

    void set_word_mode(bool on)
    {
        if (window().word_mode().is_on() != on)
            window().toggle_word_mode();
    }

private slots:
    void initTestCase()
    {
        test::use_private_settings();
        QVERIFY(dir.isValid());
        song = test::sung_song(22050, 6, 27);
        const QString path = dir.filePath(u"voice.wav"_s);
        test::write_wav(song, path);
        t = test::make_window();
        QVERIFY(test::show_active(*t.window, QSize(1200, 800)));
        QVERIFY(test::open_song(t.dialogs, *t.window, path));
        // The render's onsets reach the session and the detail view together.
        QTRY_VERIFY(window().song_session().voice_onsets() && !window().song_session().voice_onsets()->empty());
        QVERIFY(window().song_session().spectrogram());
        QCOMPARE(view().spectrogram(), window().song_session().spectrogram());
        QCOMPARE(std::vector<qint64>(view().voice_onsets().begin(), view().voice_onsets().end()),
                 *window().song_session().voice_onsets());
        // The detected onset is the voice's entry, not a drum hit beside it.
        for (std::size_t i = 0; i < song.entries_ms.size(); ++i)
            QVERIFY2(std::abs(onset_near_entry(i) - song.entries_ms[i]) <= 20, qPrintable(QString::number(i)));
    }

    void init()
    {
        t.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(t.window.get()));
        test::store().clear();
        window().apply_settings(read_settings(test::store()));
        set_word_mode(false);
    }

    void return_lands_on_the_voice_data()
    {
        QTest::addColumn<bool>("words");
        QTest::addColumn<bool>("on");
        QTest::addColumn<int>("window_ms");
        QTest::addColumn<int>("delay");
        QTest::addColumn<qint64>("after_onset"); // where the press lands, the delay taken off
        QTest::addColumn<std::optional<qint64>>("moved");
        const std::optional<qint64> stays;
        QTest::newRow("line, 40 ms late") << false << true << 120 << 0 << qint64{40} << std::optional<qint64>(-40);
        QTest::newRow("line, 60 ms early") << false << true << 120 << 0 << qint64{-60} << std::optional<qint64>(60);
        QTest::newRow("line, the stamp delay taken off first")
            << false << true << 120 << 100 << qint64{30} << std::optional<qint64>(-30);
        QTest::newRow("line, 6 ms late: on the onset already")
            << false << true << 120 << 0 << qint64{6} << std::optional<qint64>(0);
        QTest::newRow("line, outside a narrower window") << false << true << 50 << 0 << qint64{80} << stays;
        QTest::newRow("line, setting off") << false << false << 120 << 0 << qint64{40} << stays;
        QTest::newRow("word, 40 ms late") << true << true << 120 << 0 << qint64{40} << std::optional<qint64>(-40);
        QTest::newRow("word, 90 ms early") << true << true << 120 << 0 << qint64{-90} << std::optional<qint64>(90);
        QTest::newRow("word, setting off") << true << false << 120 << 0 << qint64{40} << stays;
    }
    void return_lands_on_the_voice()
    {
        QFETCH(bool, words);
        QFETCH(bool, on);
        QFETCH(int, window_ms);
        QFETCH(int, delay);
        QFETCH(qint64, after_onset);
        QFETCH(std::optional<qint64>, moved);
        test::set_setting(window(), u"snap_stamps_to_onsets"_s, on);
        test::set_setting(window(), u"snap_window_ms"_s, window_ms);
        test::set_setting(window(), u"stamp_delay_ms"_s, delay);
        set_word_mode(words);
        const qint64 onset = onset_near_entry(2);
        QVERIFY(prepare({words ? u"la la"_s : u"夜明けの歌"_s, u"next"_s}));
        const qint64 key = onset + after_onset;
        QVERIFY(press_return_at(key + delay));

        const qint64 expected = moved && *moved != 0 ? onset : key;
        const QString line = window().lyric_lines().at(0);
        QCOMPARE(first_tag_to_ms(line), std::optional<qint64>(tag_time(expected)));
        const QString snap_text = moved ? u"%1 ms: 声の立ち上がりに合わせました"_s.arg(
                                              *moved > 0 ? u"+"_s + QString::number(*moved) : QString::number(*moved))
                                        : QString();
        const QString status = test::status_text(window());
        if (words) {
            QCOMPARE(line, u"%1<%2>la |la"_s.arg(ms_to_tag(expected), ms_to_tag(expected).mid(1).chopped(1)));
            const QString word = u"ワード 1 / 2: %1"_s.arg(format_time(expected));
            QCOMPARE(status, moved ? word + u" / "_s + snap_text : word);
        } else {
            QCOMPARE(line, ms_to_tag(expected) + u"夜明けの歌"_s);
            if (moved)
                QCOMPARE(status, snap_text);
            else
                QVERIFY2(!status.contains(SNAPPED), qPrintable(status));
        }
    }

    // 250 ms and more from every onset, beside a drum hit: the stamp stays.
    void far_from_every_onset_stays()
    {
        test::set_setting(window(), u"snap_stamps_to_onsets"_s, true);
        test::set_setting(window(), u"snap_window_ms"_s, 300);
        const std::vector<qint64> &onsets = *window().song_session().voice_onsets();
        const auto far = std::find_if(song.drum_hits_ms.begin(), song.drum_hits_ms.end(), [&](qint64 hit) {
            return hit > 1'000 && std::all_of(onsets.begin(), onsets.end(), [hit](qint64 o) { return std::abs(o - hit) > 320; });
        });
        QVERIFY(far != song.drum_hits_ms.end());
        QVERIFY(prepare({u"夜明けの歌"_s, u"next"_s}));
        QVERIFY(press_return_at(*far + 10));
        QCOMPARE(window().lyric_lines().at(0), ms_to_tag(*far + 10) + u"夜明けの歌"_s);
        QVERIFY(!test::status_text(window()).contains(SNAPPED));
    }

    void dragged_mark_lands_on_the_voice_data()
    {
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<bool>("snaps");
        QTest::newRow("near an onset") << Qt::KeyboardModifiers() << true;
        QTest::newRow("Shift: where it is let go") << Qt::KeyboardModifiers(Qt::ShiftModifier) << false;
    }
    void dragged_mark_lands_on_the_voice()
    {
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(bool, snaps);
        const qint64 onset = onset_near_entry(3);
        // A line stamped 60 ms after the onset, the playhead on it.
        const qint64 start = (onset + 60) / 10 * 10;
        QVERIFY(prepare({ms_to_tag(start) + u"夜明けの歌"_s, u"next"_s}));
        QVERIFY(test::seek_paused(window(), start));
        QTRY_COMPARE(view().placed_markers().size(), std::size_t{1});
        const int x = view().placed_markers().front().x;
        const int y = view().height() / 2;
        QTest::mousePress(&view(), Qt::LeftButton, modifiers, QPoint(x, y));
        QTest::mouseMove(&view(), QPoint(x + 1, y));
        QTest::mouseRelease(&view(), Qt::LeftButton, modifiers, QPoint(x + 1, y));
        const std::optional<qint64> now = window().lyrics_document().line_time(0);
        QVERIFY(now);
        if (snaps)
            QCOMPARE(*now, tag_time(onset));
        else
            QVERIFY2(*now >= start && *now <= start + 20, qPrintable(QString::number(*now)));
    }
};

QTEST_MAIN(TestVoiceStamps)
#include "test_voice_stamps.moc"

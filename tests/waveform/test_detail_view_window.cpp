// The detail view in the window against real libVLC playing a generated tone:
// the hint without a song, the placeholder while the song's peaks are on
// their way, the song's peaks once they are there, a retimed mark as one undo
// step on exactly its line, and a double-clicked mark selecting its line.

#include "app/main_window.h"
#include "lyrics/time_tags.h"
#include "playback/audio_player.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/shown_widget.h"
#include "tests/support/test_support.h"
#include "waveform/detail_waveform_widget.h"
#include "waveform/waveform_widget.h"

#include <QDir>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

using namespace tavrinel;
using tavrinel::test::child;

class TestDetailViewWindow : public QObject
{
    Q_OBJECT

    QTemporaryDir folder;
    QString tone;
    test::WindowUnderTest w;

    MainWindow &window() { return *w.window; }
    DetailWaveformWidget &view() { return *child<DetailWaveformWidget>(window(), "detail_view"); }

    const QStringList lines{QStringLiteral("[00:02.00]a"), QStringLiteral("[00:05.00]<00:05.00>b <00:06.00>c"),
                            QStringLiteral("no stamp"), QStringLiteral("[00:09.00][00:30.00]d")};

private slots:
    void initTestCase()
    {
        test::use_private_settings();
        QVERIFY(folder.isValid());
        tone = QDir(folder.path()).filePath(QStringLiteral("tone.wav"));
        test::make_tone(tone, 12.0);
        w = test::make_window();
        QVERIFY(test::show_exposed(window(), QSize(1200, 800)));
    }
    void cleanupTestCase() { w.window.reset(); }

    // Runs first: the song is opened here.
    void hint_then_placeholder_then_the_songs_peaks()
    {
        QCOMPARE(view().shown_message(), QStringLiteral("音楽ファイルを開くと波形が表示されます"));
        // The band shows by default; the view is at least as tall as its strip and band.
        QVERIFY(view().spectrogram_shown());
        QVERIFY(view().height() >= DetailWaveformWidget::STRIP_HEIGHT + DetailWaveformWidget::SPECTROGRAM_HEIGHT);

        window().load_audio(tone);
        // The render runs in its thread; its peaks cannot be here before the window's events run.
        QCOMPARE(view().shown_message(), QStringLiteral("波形を作成中…"));
        QTRY_VERIFY(window().song_session().picture().has_value());
        QTRY_VERIFY(window().song_session().player().get_duration_ms() > 0);
        // Whatever the render delivered is what the view draws from.
        QTRY_COMPARE(view().peaks(), window().song_session().peaks());
        // The spectrogram and the onsets of the same render come with the peaks.
        QCOMPARE(view().spectrogram(), window().song_session().spectrogram());
        QCOMPARE(view().voice_onsets().data(),
                 window().song_session().voice_onsets() ? window().song_session().voice_onsets()->data() : nullptr);
        if (window().song_session().peaks())
            QVERIFY(view().spectrogram() && !view().spectrogram()->is_empty());
        if (window().song_session().peaks())
            QTRY_COMPARE(view().shown_message(), QString());
        else
            QCOMPARE(view().shown_message(), QStringLiteral("波形を作成中…"));
        QTRY_COMPARE(view().song_length(), window().song_session().player().get_duration_ms());
    }

    void marks_follow_the_lines()
    {
        window().lyrics_document().replace_lines(lines, QStringLiteral("open"));
        QTRY_COMPARE(view().marks().markers.size(), std::size_t{3});
        QCOMPARE(view().marks().markers[1].label, QStringLiteral("b c"));
        QCOMPARE(view().marks().word_times, (std::vector<qint64>{5'000, 6'000}));
    }

    void retime_changes_one_line_as_one_step_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("expected"); // empty: nothing changes

        QTest::newRow("a stamped line") << 0 << qint64{3'340} << QStringLiteral("[00:03.34]a");
        QTest::newRow("word tags move with the line")
            << 1 << qint64{4'500} << QStringLiteral("[00:04.50]<00:04.50>b <00:05.50>c");
        QTest::newRow("only the leading stamp of several moves")
            << 3 << qint64{7'000} << QStringLiteral("[00:07.00][00:30.00]d");
        QTest::newRow("to its own time: no step") << 0 << qint64{2'000} << QString();
        QTest::newRow("a line without a stamp: no step") << 2 << qint64{4'000} << QString();
    }
    void retime_changes_one_line_as_one_step()
    {
        QFETCH(int, row);
        QFETCH(qint64, ms);
        QFETCH(QString, expected);

        LyricsDocument &document = window().lyrics_document();
        document.replace_lines(lines, QStringLiteral("open"));
        const int steps_before = document.history().index();

        emit view().retime_requested(row, ms);

        QStringList after = lines;
        if (!expected.isEmpty())
            after[row] = expected;
        CHECK_LINES(window(), after);
        QCOMPARE(document.history().index(), steps_before + (expected.isEmpty() ? 0 : 1));
        if (!expected.isEmpty()) {
            window().undo();
            CHECK_LINES(window(), lines);
        }
    }

    // A word tick let go: the word moves within its neighbours, one undo step.
    void word_retime_is_one_step_within_neighbours_data()
    {
        QTest::addColumn<int>("word");
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("expected"); // empty: nothing changes
        QTest::newRow("the second word") << 1 << qint64{5'500} << QStringLiteral("[00:05.00]<00:05.00>b <00:05.50>c");
        QTest::newRow("the first word takes its line tag along")
            << 0 << qint64{4'200} << QStringLiteral("[00:04.20]<00:04.20>b <00:06.00>c");
        QTest::newRow("never past the next word") << 0 << qint64{8'000}
                                                  << QStringLiteral("[00:06.00]<00:06.00>b <00:06.00>c");
        QTest::newRow("to its own time: no step") << 1 << qint64{6'000} << QString();
    }
    void word_retime_is_one_step_within_neighbours()
    {
        QFETCH(int, word);
        QFETCH(qint64, ms);
        QFETCH(QString, expected);
        LyricsDocument &document = window().lyrics_document();
        document.replace_lines(lines, QStringLiteral("open"));
        // The view knows which ticks belong to which word.
        QTRY_COMPARE(view().marks().word_ticks.size(), std::size_t{2});
        QCOMPARE(view().marks().word_ticks[1].word, 1);
        QCOMPARE(view().marks().word_ticks[0].high_ms, std::optional<qint64>(6'000));
        const int steps_before = document.history().index();

        emit view().word_retime_requested(1, word, ms);

        QStringList after = lines;
        if (!expected.isEmpty())
            after[1] = expected;
        CHECK_LINES(window(), after);
        QCOMPARE(document.history().index(), steps_before + (expected.isEmpty() ? 0 : 1));
        if (!expected.isEmpty()) {
            window().undo();
            CHECK_LINES(window(), lines);
        }
    }

    void retime_stays_within_the_song()
    {
        LyricsDocument &document = window().lyrics_document();
        document.replace_lines(lines, QStringLiteral("open"));
        const qint64 length = window().song_session().player().get_duration_ms();
        QVERIFY(length > 0);
        emit view().retime_requested(0, length + 5'000);
        QCOMPARE(document.lines().at(0), ms_to_tag(length) + QStringLiteral("a"));
    }

    void double_clicked_mark_selects_its_line()
    {
        window().lyrics_document().replace_lines(lines, QStringLiteral("open"));
        test::set_current_row(window(), 0);
        emit view().line_activated(3);
        QCOMPARE(test::selected_row(window()), 3);
        QTRY_COMPARE(view().selected_row(), std::optional<int>(3));
    }

    // Paused, the view keeps the selected line's mark in sight, nudged or
    // not, even far from the playhead; a line without a stamp, or playing,
    // and it follows the playhead.
    void paused_the_view_keeps_the_selected_mark_in_sight()
    {
        MainWindow &win = window();
        AudioPlayer &player = win.song_session().player();
        win.lyrics_document().replace_lines(lines, QStringLiteral("open"));
        const qint64 span = view().span_ms();
        const auto same_span = qScopeGuard([this, span] { view().set_span(span); });
        view().set_span(DETAIL_MIN_SPAN_MS);
        const auto in_view = [this](qint64 ms) { return view().shown_window().axis.column_of(ms).has_value(); };
        if (player.is_play_requested())
            player.play_pause();
        player.set_time_ms(1'000);
        QTRY_VERIFY(test::song_stands_paused(win) && view().position_ms() == 1'000);

        test::set_current_row(win, 3);
        QTRY_VERIFY(in_view(9'000));
        QVERIFY(!in_view(1'000));
        // A nudge moves the mark, not the window under it.
        const DetailWindow before = view().shown_window();
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(&win, Qt::Key_Right, Qt::ControlModifier);
        QCOMPARE(win.lyric_lines().at(3), QStringLiteral("[00:09.03][00:30.00]d"));
        QCoreApplication::processEvents();
        QCOMPARE(view().shown_window(), before);
        QVERIFY(in_view(9'030));

        test::set_current_row(win, 0);
        QTRY_VERIFY(in_view(2'000));
        test::set_current_row(win, 2); // no stamp
        QTRY_VERIFY(in_view(1'000));

        test::set_current_row(win, 3);
        QTRY_VERIFY(in_view(9'030));
        player.play_pause();
        QTRY_VERIFY(player.is_playing());
        QTRY_VERIFY(!view().sight() && in_view(view().position_ms()) && view().position_ms() < 5'000);
        QVERIFY(!in_view(9'030));
        player.play_pause();
    }

    void zoom_keys_change_the_span()
    {
        const qint64 before = view().span_ms();
        QTest::keyClick(&window(), Qt::Key_Minus, Qt::ControlModifier);
        QVERIFY(view().span_ms() > before);
        QTest::keyClick(&window(), Qt::Key_Equal, Qt::ControlModifier);
        QCOMPARE(view().span_ms(), before);
        QTest::keyClick(&window(), Qt::Key_Equal, Qt::ControlModifier);
        QVERIFY(view().span_ms() < before);
    }

    // Runs last: a long song fills both views while it is read, the rest
    // shown as not ready, and the finished song replaces what was shown.
    void a_long_song_fills_the_views_while_it_is_read()
    {
        const QString long_song = QDir(folder.path()).filePath(QStringLiteral("long.wav"));
        test::make_tone(long_song, 240.0);
        struct Seen {
            std::optional<qint64> ready;
            qint64 view_samples = 0;
            bool overview_drawn = false;
            bool finished = false;
        };
        std::vector<Seen> seen;
        QObject context;
        auto *overview = child<WaveformWidget>(window(), "wave_label");
        // After the window's own handlers: what the views took from the report.
        connect(&window().song_session(), &SongSession::render_progress, &context, [&](const PartialSong &) {
            seen.push_back({view().ready_until(), view().peaks() ? view().peaks()->sample_count() : 0,
                            overview->has_background(), window().song_session().picture().has_value()});
        });
        QSignalSpy drawn(&window().song_session(), &SongSession::picture_ready);
        window().load_audio(long_song);
        QVERIFY(drawn.wait(60'000));
        QVERIFY(!seen.empty());
        for (const Seen &s : seen) {
            QVERIFY(!s.finished);
            QVERIFY(s.ready && *s.ready > 0 && *s.ready < 240'000);
            QVERIFY(s.view_samples > 0 && s.view_samples < 240 * 44'100);
            QVERIFY(s.overview_drawn);
        }
        QCOMPARE(view().ready_until(), std::nullopt);
        QCOMPARE(view().peaks(), window().song_session().peaks());
        QCOMPARE(view().peaks()->sample_count(), qint64{240 * 44'100});
    }
};

QTEST_MAIN(TestDetailViewWindow)
#include "test_detail_view_window.moc"

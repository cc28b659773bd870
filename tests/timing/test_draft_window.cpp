// The draft of the whole song in the window: a generated song with a voice
// entering at known times, its first line stamped by the person; the draft
// fills the other lines as one undo step, the review keys walk the drafted
// lines, Return stamps one anew and confirms it and the lines after it are
// fitted again, a save says what is left unconfirmed, the recovery file
// keeps the drafted lines, and Esc stops a draft under way.

#include "lyrics/recovery_autosave.h"
#include "lyrics/recovery_file.h"
#include "lyrics/time_tags.h"
#include "timing/draft_review.h"
#include "timing/draft_runner.h"
#include "tests/support/shown_widget.h"
#include "tests/support/voice_material.h"
#include "waveform/detail_waveform_widget.h"
#include "timing_fixture.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUuid>

using namespace tavrinel;
using namespace Qt::StringLiterals;

class TestDraftWindow : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    test::VoiceMaterial song;
    QString song_path;
    test::WindowUnderTest t;

    MainWindow &window() { return *t.window; }
    DraftReview &review() { return *window().findChild<DraftReview *>(); }
    LyricsDocument &document() { return window().lyrics_document(); }
    QLabel *count_label() { return window().findChild<QLabel *>(u"draft_count_label"_s); }

    // One lyric line per entry of the voice, the first stamped at its entry.
    QStringList song_lines() const
    {
        QStringList lines;
        for (std::size_t i = 0; i < song.entries_ms.size(); ++i)
            lines.append(u"ラ %1"_s.arg(i + 1));
        lines[0] = ms_to_tag(song.entries_ms.front()) + lines[0];
        return lines;
    }

    // Drafts and waits for the draft to be taken.
    [[nodiscard]] bool draft_now()
    {
        window().run_command(CommandId::draft_song);
        return QTest::qWaitFor([&] { return status_text().contains(u"行を下書きしました"_s); }, 60000);
    }

    QString status_text() { return test::status_text(window()); }

    [[nodiscard]] std::vector<int> drafted_rows()
    {
        std::vector<int> rows;
        for (const DraftedStamp &line : review().drafted())
            rows.push_back(line.row);
        return rows;
    }

private slots:
    void initTestCase()
    {
        test::use_private_settings();
        QVERIFY(dir.isValid());
        song = test::sung_song(22050, 8, 41);
        song_path = dir.filePath(u"voice.wav"_s);
        test::write_wav(song, song_path);
    }

    void init()
    {
        t = test::make_window();
        QVERIFY(test::show_active(window(), QSize(1200, 760)));
        test::set_setting(window(), u"snap_stamps_to_onsets"_s, false);
        QVERIFY(test::open_song(t.dialogs, window(), song_path));
        QTRY_VERIFY(window().song_session().spectrogram());
        QVERIFY(test::load_lines(t.dialogs, window(), song_lines()));
    }

    void cleanup()
    {
        window().discard_recovery();
        t = {};
    }

    void drafts_the_lines_without_stamps_as_one_step()
    {
        const QStringList before = document().lines();
        const int steps = document().history().count();
        QVERIFY(draft_now());

        // Every line without a stamp has one now, in order after the person's; the person's is as it was.
        QCOMPARE(document().lines().at(0), before.at(0));
        for (int row = 1; row < document().line_count(); ++row) {
            QVERIFY2(document().line_time(row).has_value(), qPrintable(QString::number(row)));
            QVERIFY(*document().line_time(row) > *document().line_time(row - 1));
        }
        const std::vector<int> expected_rows = {1, 2, 3, 4, 5, 6, 7};
        QCOMPARE(drafted_rows(), expected_rows);
        QVERIFY(!review().is_drafted(0));
        QCOMPARE(document().history().count(), steps + 1);
        QVERIFY(count_label()->isVisible());
        QCOMPARE(count_label()->text(), u"未確認の下書き: 7 行"_s);
        // The draft starts the review at its first line.
        QCOMPARE(test::selected_row(window()), 1);

        // One undo takes the whole draft away, and one redo brings it back, drafted.
        window().undo();
        QCOMPARE(document().lines(), before);
        QCOMPARE(review().unconfirmed_count(), 0);
        QVERIFY(!count_label()->isVisible());
        window().redo();
        QCOMPARE(drafted_rows(), expected_rows);
        QCOMPARE(count_label()->text(), u"未確認の下書き: 7 行"_s);
    }

    void drafts_words_when_asked_data()
    {
        QTest::addColumn<bool>("word_mode");
        QTest::newRow("the button that asks for words") << false;
        QTest::newRow("Ctrl+Shift+D in word mode") << true;
    }
    void drafts_words_when_asked()
    {
        QFETCH(bool, word_mode);
        if (word_mode)
            window().toggle_word_mode();
        window().run_command(word_mode ? CommandId::draft_song : CommandId::draft_song_words);
        QVERIFY(QTest::qWaitFor([&] { return status_text().contains(u"行を下書きしました"_s); }, 60000));
        for (int row = 1; row < document().line_count(); ++row) {
            // "ラ 2": two words, each with its tag, in order, the first at the line's stamp.
            const std::vector<qint64> words = document().times(row).word_tag_times();
            QCOMPARE(words.size(), std::size_t(2));
            QCOMPARE(words.front(), *document().line_time(row));
            QVERIFY(words.back() > words.front());
            QVERIFY(review().is_drafted(row));
        }
        // The person's line keeps its one stamp.
        QVERIFY(document().times(0).word_tag_times().empty());
    }

    void review_keys_walk_the_drafted_lines_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<QString>("command");
        QTest::newRow("next from the person's line") << 0 << u"next"_s;
        QTest::newRow("next from a drafted line") << 3 << u"next"_s;
        QTest::newRow("least sure") << 0 << u"least"_s;
    }
    void review_keys_walk_the_drafted_lines()
    {
        QFETCH(int, from);
        QFETCH(QString, command);
        QVERIFY(draft_now());
        test::set_current_row(window(), from);
        const qint64 from_ms = *document().line_time(from);
        window().run_command(command == u"next" ? CommandId::next_drafted_line : CommandId::least_sure_line);
        const int selected = test::selected_row(window());
        QVERIFY(review().is_drafted(selected));
        if (command == u"next") {
            // The drafted line whose stamp comes first after the line it started from.
            for (const DraftedStamp &line : review().drafted())
                QVERIFY(line.ms <= from_ms || line.ms >= *document().line_time(selected));
            QVERIFY(*document().line_time(selected) > from_ms);
        } else {
            for (const DraftedStamp &line : review().drafted())
                QVERIFY(line.confidence >= *review().confidence(selected));
        }
        QVERIFY2(status_text().contains(u"%1 行目: 下書きの確かさ"_s.arg(selected + 1)), qPrintable(status_text()));
    }

    void confirming_moves_on_and_counts_down()
    {
        QVERIFY(draft_now());
        test::set_current_row(window(), 2);
        const QString line = document().lines().at(2);
        window().run_command(CommandId::confirm_drafted_line);
        QCOMPARE(document().lines().at(2), line);
        QVERIFY(!review().is_drafted(2));
        QCOMPARE(count_label()->text(), u"未確認の下書き: 6 行"_s);
        QCOMPARE(test::selected_row(window()), 3);
        QCOMPARE(status_text(), u"3 行目を確認しました（未確認 6 行）"_s);
        // Not a drafted line any more: nothing to confirm.
        test::set_current_row(window(), 2);
        window().run_command(CommandId::confirm_drafted_line);
        QCOMPARE(status_text(), u"選択行は未確認の下書きではありません"_s);
    }

    void a_correction_confirms_and_fits_the_rest_again_data()
    {
        QTest::addColumn<bool>("by_return");
        QTest::newRow("stamped anew with Return") << true;
        QTest::newRow("its mark dragged in the detail view") << false;
    }

    // In word mode, Return on a drafted line times its words anew from the
    // first, as one step; the lines after it are fitted again.
    void return_in_word_mode_times_a_drafted_line_anew_data()
    {
        QTest::addColumn<bool>("drafted_words");
        QTest::newRow("a line drafted with its words") << true;
        QTest::newRow("a line drafted without words") << false;
    }
    void return_in_word_mode_times_a_drafted_line_anew()
    {
        QFETCH(bool, drafted_words);
        window().run_command(drafted_words ? CommandId::draft_song_words : CommandId::draft_song);
        QVERIFY(QTest::qWaitFor([&] { return status_text().contains(u"行を下書きしました"_s); }, 60000));
        QCOMPARE(document().times(2).has_word_times(), drafted_words);
        window().toggle_word_mode();
        const qint64 corrected = *document().line_time(4) + 200;
        test::set_current_row(window(), 2);
        QVERIFY(test::seek_paused(window(), corrected));
        const int steps = document().history().count();
        window().run_command(CommandId::stamp);
        QCOMPARE(document().lines().at(2), ms_to_tag(corrected) + u"<"_s + ms_to_tag(corrected).mid(1).chopped(1) + u">ラ |3"_s);
        QVERIFY(!review().is_drafted(2));
        // The line stays selected for its next word.
        QCOMPARE(test::selected_row(window()), 2);
        QTRY_VERIFY_WITH_TIMEOUT(status_text().contains(u"3 行目の修正に合わせて"_s), 60000);
        QCOMPARE(document().history().count(), steps + 2);
        for (int row = 3; row < document().line_count(); ++row)
            QVERIFY2(*document().line_time(row) > corrected, qPrintable(QString::number(row)));
    }
    void a_correction_confirms_and_fits_the_rest_again()
    {
        QFETCH(bool, by_return);
        QVERIFY(draft_now());
        // A correction well past where the draft put the next line: the lines after it must move after it.
        const qint64 corrected = *document().line_time(4) + 200;
        const int steps = document().history().count();
        if (by_return) {
            test::set_current_row(window(), 2);
            QVERIFY(test::seek_paused(window(), corrected));
            window().run_command(CommandId::stamp);
        } else {
            emit window().findChild<DetailWaveformWidget *>()->retime_requested(2, corrected);
        }
        QCOMPARE(document().line_time(2), std::optional<qint64>(corrected));
        QVERIFY(!review().is_drafted(2));

        QTRY_VERIFY_WITH_TIMEOUT(status_text().contains(u"3 行目の修正に合わせて"_s), 60000);
        QCOMPARE(document().history().count(), steps + 2);
        // The lines before the correction are as the draft left them, those after it follow it.
        QVERIFY(review().is_drafted(1));
        for (int row = 3; row < document().line_count(); ++row) {
            QVERIFY2(review().is_drafted(row), qPrintable(QString::number(row)));
            QVERIFY2(*document().line_time(row) > corrected, qPrintable(QString::number(row)));
        }
        QCOMPARE(count_label()->text(), u"未確認の下書き: 6 行"_s);
    }

    void a_save_with_unconfirmed_lines_says_so()
    {
        QVERIFY(draft_now());
        window().run_command(CommandId::save_lrc);
        const QString lrc = QDir(dir.path()).filePath(u"voice.lrc"_s);
        QCOMPARE(status_text(), u"保存しました: %1（未確認の下書きが 7 行あります）"_s.arg(lrc));
        // Saved as they are, drafted stamps and all.
        const QString saved = QString::fromUtf8(test::read_all(lrc));
        for (const QString &line : document().lines())
            QVERIFY2(saved.contains(line), qPrintable(line));
        for (int row = 1; row < document().line_count(); ++row)
            review().confirm(row);
        // Yes to writing over the file saved a moment ago.
        t.dialogs->yes_no_answers.enqueue(true);
        window().run_command(CommandId::save_lrc);
        QCOMPARE(status_text(), u"保存しました: %1"_s.arg(lrc));
        QFile::remove(lrc);
    }

    void the_recovery_file_keeps_the_drafted_lines()
    {
        window().recovery_autosave().set_delay_ms(10);
        QVERIFY(draft_now());
        test::set_current_row(window(), 5);
        window().run_command(CommandId::confirm_drafted_line);
        std::vector<RecoveryDraftedLine> expected;
        for (const DraftedStamp &line : review().drafted())
            expected.push_back({line.row, line.ms, line.confidence});
        QCOMPARE(expected.size(), std::size_t(6));
        // The confirmation alone, with no change of the lines, reaches the file.
        const QString file = window().recovery_autosave().file_path();
        RecoverySnapshot on_disk;
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(file) && (on_disk = read_recovery_file(file)).drafted == expected, 10000);
        QCOMPARE(on_disk.lines, document().lines());

        // Left by an instance that died: a new window restores the lines drafted, the confirmed one not.
        const QString dead = QDir(window().recovery_autosave().folder())
                                 .filePath(u"autosave-%1.json"_s.arg(QUuid::createUuid().toString(QUuid::WithoutBraces)));
        write_recovery_file(dead, on_disk);
        test::WindowUnderTest other = test::make_window();
        other.dialogs->yes_no_answers.enqueue(true);
        other.window->offer_recovery();
        QCOMPARE(other.window->lyric_lines(), document().lines());
        const DraftReview &restored = *other.window->findChild<DraftReview *>();
        QCOMPARE(restored.unconfirmed_count(), 6);
        QVERIFY(!restored.is_drafted(5));
        QCOMPARE(restored.confidence(3), review().confidence(3));
        other.window->discard_recovery();
    }

    void esc_stops_a_draft_under_way()
    {
        const QStringList before = document().lines();
        const int steps = document().history().count();
        auto *progress = window().findChild<QProgressBar *>(u"draft_progress"_s);
        window().run_command(CommandId::draft_song);
        QVERIFY(progress->isVisible());
        QVERIFY(window().findChild<DraftRunner *>()->is_running());
        // Esc as the key fires it, before the draft could report.
        window().run_command(CommandId::clear_word_choice);
        QTRY_COMPARE_WITH_TIMEOUT(status_text(), u"下書きを中止しました（歌詞は変わっていません）"_s, 60000);
        QVERIFY(!progress->isVisible());
        QCOMPARE(document().lines(), before);
        QCOMPARE(document().history().count(), steps);
        QCOMPARE(review().unconfirmed_count(), 0);
    }

    void a_song_without_voice_drafts_nothing()
    {
        const test::VoiceMaterial music = test::backing_track(22050, 20.0);
        const QString path = dir.filePath(u"music.wav"_s);
        test::write_wav(music, path);
        test::WindowUnderTest other = test::make_window();
        QVERIFY(test::open_song(other.dialogs, *other.window, path));
        QTRY_VERIFY(other.window->song_session().spectrogram());
        QVERIFY(test::load_lines(other.dialogs, *other.window, song_lines()));
        const int steps = other.window->lyrics_document().history().count();
        other.window->run_command(CommandId::draft_song);
        QTRY_COMPARE_WITH_TIMEOUT(test::status_text(*other.window), u"曲に歌声が見つからないため、下書きできません"_s, 60000);
        QCOMPARE(other.window->lyric_lines(), song_lines());
        QCOMPARE(other.window->lyrics_document().history().count(), steps);
        other.window->discard_recovery();
    }

    void asks_before_drafting_drafted_lines_again_data()
    {
        QTest::addColumn<bool>("again");
        QTest::newRow("only the lines without a stamp") << false;
        QTest::newRow("the drafted lines again") << true;
    }
    void asks_before_drafting_drafted_lines_again()
    {
        QFETCH(bool, again);
        QVERIFY(draft_now());
        // One drafted line's stamp taken away; the others stay drafted.
        document().set_line(4, u"ラ 5"_s, u"edit"_s);
        test::set_current_row(window(), 0);
        t.dialogs->asked.clear();
        t.dialogs->yes_no_answers.enqueue(again);
        const int steps = document().history().count();
        QVERIFY(draft_now());
        QCOMPARE(t.dialogs->asked.size(), 1);
        QVERIFY(t.dialogs->asked.first().text.contains(u"未確認の下書きの行が 6 行あります"_s));
        QCOMPARE(document().history().count(), steps + 1);
        QVERIFY(review().is_drafted(4));
        QCOMPARE(status_text().startsWith(again ? u"7 行を下書きしました"_s : u"1 行を下書きしました"_s), true);
    }
};

QTEST_MAIN(TestDraftWindow)
#include "test_draft_window.moc"

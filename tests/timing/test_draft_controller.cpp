// The draft's room without a window: the review keys walk the drafted lines
// in time order or go to the least sure one, a confirmation moves on to the
// next, the status bar counts the lines left, and a draft that cannot start
// says why. The selection is a small stand-in that records where it was sent.

#include "app/song_session.h"
#include "app/status_messages.h"
#include "lyrics/lyrics_document.h"
#include "timing/draft_controller.h"
#include "timing/draft_review.h"
#include "timing/draft_runner.h"
#include "tests/support/scripted_dialogs.h"

#include <QLabel>
#include <QStatusBar>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace tavrinel;

namespace {

// Stamped out of list order: the drafted lines' time order is 1, 2, 0; the
// last line's stamp is the person's.
const QStringList LINES{u"[00:03.00]three"_s, u"[00:01.00]one"_s, u"[00:02.00]two"_s, u"[00:04.00]four"_s};
// Row, time in ms and sureness, with the times matching the stamps above. Row 1 is both the
// earliest and the least sure; row 3 is left out, so no walk should reach it.
const std::vector<DraftedStamp> DRAFTED{{0, 3000, 0.9}, {1, 1000, 0.3}, {2, 2000, 0.6}};

struct Room {
    explicit Room(const QStringList &lines)
    {
        document.replace_all(lines, {}, u"open"_s);
        // The callbacks capture this and read has_song and selected at each call, so a test can
        // change them after construction, and the Room must stay where it was built.
        draft = std::make_unique<DraftController>(DraftController::Window{
            .document = document,
            .session = session,
            .messages = messages,
            .dialogs = dialogs,
            .has_song_for_stamps = [this] { return has_song; },
            .word_mode_on = [] { return false; },
            .stamp_trim = [] { return LyricsDocument::Trim{}; },
            .selected_row = [this] { return selected; },
            .select_row =
                [this](int row) {
                    // Storing the row makes the next step start from it, as a real selection
                    // would. walked keeps the order and the repeats.
                    selected = row;
                    walked.append(row);
                }});
    }
    ~Room()
    {
        // The controller goes first, while the bar and the members it was given still exist.
        draft.reset();
        delete messages.bar();
    }

    [[nodiscard]] QString status() const { return messages.bar()->currentMessage(); }
    // Found by object name among the bar's children, so it is null if no label has that name.
    [[nodiscard]] QLabel *count_label() const { return messages.bar()->findChild<QLabel *>(u"draft_count_label"_s); }

    LyricsDocument document;
    SongSession session;
    StatusMessages messages;
    test::ScriptedDialogs dialogs;
    bool has_song = true;
    int selected = -1;
    QList<int> walked;
    std::unique_ptr<DraftController> draft;
};

} // namespace

class TestDraftController : public QObject
{
    Q_OBJECT

private slots:
    void the_review_keys_walk_the_drafted_lines_data()
    {
        QTest::addColumn<bool>("least_sure");
        QTest::addColumn<int>("presses");
        QTest::addColumn<QList<int>>("walked");
        QTest::addColumn<QString>("status");

        // With nothing selected, three presses visit 1000, 2000 and 3000 ms, which are rows 1, 2
        // and 0. The message counts rows from 1, and walking confirms nothing, so three stay
        // unconfirmed.
        QTest::newRow("next goes in time order")
            << false << 3 << QList<int>{1, 2, 0} << u"1 行目: 下書きの確かさ 90%（未確認 3 行）"_s;
        QTest::newRow("next starts again at the first after the last")
            << false << 4 << QList<int>{1, 2, 0, 1} << u"2 行目: 下書きの確かさ 30%（未確認 3 行）"_s;
        // The second press selects row 1 again instead of going on to the next least sure, so it
        // is recorded twice.
        QTest::newRow("least sure stays on the least sure")
            << true << 2 << QList<int>{1, 1} << u"2 行目: 下書きの確かさ 30%（未確認 3 行）"_s;
    }
    void the_review_keys_walk_the_drafted_lines()
    {
        QFETCH(bool, least_sure);
        QFETCH(int, presses);
        QFETCH(QList<int>, walked);
        QFETCH(QString, status);

        Room room(LINES);
        room.draft->review().add(DRAFTED);
        for (int press = 0; press < presses; ++press)
            room.draft->select_drafted_line(least_sure);
        QCOMPARE(room.walked, walked);
        QCOMPARE(room.status(), status);
    }

    void a_confirmation_moves_on_until_none_is_left()
    {
        Room room(LINES);
        room.draft->review().add(DRAFTED);
        QCOMPARE(room.count_label()->text(), u"未確認の下書き: 3 行"_s);
        QVERIFY(!room.count_label()->isHidden());

        // Set directly and not through select_row, so walked holds only the moves that the
        // confirmations make.
        room.selected = 1;
        room.draft->confirm_drafted_line();
        QCOMPARE(room.walked, QList<int>{2});
        QCOMPARE(room.status(), u"2 行目を確認しました（未確認 2 行）"_s);
        QCOMPARE(room.count_label()->text(), u"未確認の下書き: 2 行"_s);

        // The first of these confirms row 2 and moves to row 0. The second confirms row 0, the
        // last one, and moves nowhere, so walked gains a single row.
        room.draft->confirm_drafted_line();
        room.draft->confirm_drafted_line();
        QCOMPARE(room.walked, (QList<int>{2, 0}));
        QCOMPARE(room.status(), u"1 行目を確認しました。下書きはすべて確認済みです"_s);
        QCOMPARE(room.draft->review().unconfirmed_count(), 0);
        QVERIFY(room.count_label()->isHidden());

        // Nothing is left to walk or to confirm.
        room.draft->select_drafted_line(false);
        QCOMPARE(room.status(), u"未確認の下書きの行はありません"_s);
        // The selection still stands on row 0, which is confirmed by now.
        room.draft->confirm_drafted_line();
        QCOMPARE(room.status(), u"選択行は未確認の下書きではありません"_s);
        QCOMPARE(room.walked, (QList<int>{2, 0}));
    }

    void a_draft_that_cannot_start_says_why_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("status");

        // The session has no waveform in this case either, so the row also fixes that missing
        // lyrics are reported first.
        QTest::newRow("no lyrics") << QStringList{} << u"下書きする歌詞がありません"_s;
        QTest::newRow("the song's waveform not read yet")
            << QStringList{u"one"_s, u"two"_s} << u"曲の波形を読み終えてから下書きできます"_s;
    }
    void a_draft_that_cannot_start_says_why()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, status);

        Room room(lines);
        // Kept for comparison: a refused draft must leave the lines as they were.
        const QStringList before = room.document.lines();
        room.draft->draft_whole_song(false);
        QCOMPARE(room.status(), status);
        QVERIFY(!room.draft->runner().is_running());
        QCOMPARE(room.document.lines(), before);
    }

    void without_a_song_nothing_is_drafted()
    {
        Room room({u"one"_s});
        // Unlike the two refusals above, this one leaves the status bar empty.
        room.has_song = false;
        room.draft->draft_whole_song(false);
        QVERIFY(!room.draft->runner().is_running());
        QVERIFY(room.status().isEmpty());
    }
};

// The status bar and its label are widgets and need the application object that this macro
// creates.
QTEST_MAIN(TestDraftController)
#include "test_draft_controller.moc"

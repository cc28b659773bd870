// The detail view's controller without a window: a dragged mark retimes its
// line or word within the song and says so, the view keeps the selected
// line's mark in sight while paused, and its messages follow the song.

#include "app/settings_store.h"
#include "app/song_session.h"
#include "lyrics/lyrics_document.h"
#include "lyrics/time_tags.h"
#include "tests/support/signal_texts.h"
#include "tests/support/test_support.h"
#include "waveform/detail_view_controller.h"
#include "waveform/detail_waveform_widget.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace tavrinel;

namespace {

// The controller with no song open, the selection a plain number.
struct Fixture {
    // The controller takes references to the document and session, so both are declared before it
    // and outlive it. The view comes last and is therefore deleted before the controller.
    LyricsDocument document;
    SongSession session;
    int selected = -1;
    // The lambda reads selected when it is called, so a test may change the number after
    // construction. It holds this, so the fixture must stay where it was built.
    DetailViewController controller{document, session, Settings{}, [this] { return selected; }};
    // The view is the layout's to own; here the fixture's.
    std::unique_ptr<DetailWaveformWidget> view{controller.view()};

    explicit Fixture(const QStringList &lines) { document.replace_lines(lines, u"open"_s); }
};

} // namespace

using tavrinel::test::texts;

class TestDetailViewController : public QObject
{
    Q_OBJECT

private slots:
    void dragged_line_mark_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QStringList>("messages");

        const QStringList lines{u"[00:02.00]a"_s, u"b"_s};
        // Tags hold hundredths of a second, so 3'340 ms is written as 03.34 without loss.
        QTest::newRow("a stamped line moves and says where")
            << 0 << qint64{3'340} << QStringList{u"[00:03.34]a"_s, u"b"_s} << QStringList{u"タイムスタンプ: 00:03.34"_s};
        QTest::newRow("before the start it is held at 0")
            << 0 << qint64{-500} << QStringList{u"[00:00.00]a"_s, u"b"_s} << QStringList{u"タイムスタンプ: 00:00.00"_s};
        // 2'000 ms is the time the tag already holds, so the message depends on a real change, not
        // on the drag alone.
        QTest::newRow("to its own time nothing changes and nothing is said")
            << 0 << qint64{2'000} << lines << QStringList();
        // Row 1 exists but has no tag to move: the drag does not add one, and the person is told
        // why.
        QTest::newRow("a line without a stamp says so")
            << 1 << qint64{4'000} << lines << QStringList{u"行頭にタイムスタンプがありません"_s};
        // There are only rows 0 and 1; a row outside them is ignored without a message, unlike an
        // unstamped line.
        QTest::newRow("a row past the end is left alone") << 2 << qint64{4'000} << lines << QStringList();
        QTest::newRow("no row is left alone") << -1 << qint64{4'000} << lines << QStringList();
    }
    void dragged_line_mark()
    {
        QFETCH(int, row);
        QFETCH(qint64, ms);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, messages);

        Fixture f({u"[00:02.00]a"_s, u"b"_s});
        QSignalSpy said(&f.controller, &DetailViewController::status_message);
        // As the view reports a mark let go.
        emit f.view->retime_requested(row, ms);
        // Checked without waiting, so the controller must have handled the signal by the time emit
        // returns.
        QCOMPARE(f.document.lines(), expected);
        QCOMPARE(texts(said), messages);
    }

    void dragged_word_mark()
    {
        Fixture f({u"[00:01.00]<00:01.00>b <00:02.00>c <00:03.00>d"_s});
        QSignalSpy said(&f.controller, &DetailViewController::status_message);
        // The word's index counts from 0, so 1 is c, which the message calls word 2.
        emit f.view->word_retime_requested(0, 1, 1'500);
        QCOMPARE(f.document.lines(), QStringList{u"[00:01.00]<00:01.00>b <00:01.50>c <00:03.00>d"_s});
        // Never past the word after it.
        emit f.view->word_retime_requested(0, 1, 9'000);
        // 9'000 is held at the next word's 3'000. Equal times are allowed; only passing the
        // neighbour is not.
        QCOMPARE(f.document.lines(), QStringList{u"[00:01.00]<00:01.00>b <00:03.00>c <00:03.00>d"_s});
        QCOMPARE(texts(said),
                 (QStringList{u"ワード 2 のタイムスタンプ: 00:01.50"_s, u"ワード 2 のタイムスタンプ: 00:03.00"_s}));
    }

    // With a song open, a mark let go past its end or before its start stays within it.
    void dragged_marks_stay_within_the_song()
    {
        // Declared before the fixture, so the folder is removed only after the session using its
        // files is gone.
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString tone = QDir(folder.path()).filePath(u"tone.wav"_s);
        test::make_tone(tone, 3.0);
        Fixture f({u"[00:01.00]a"_s, u"[00:01.00]<00:01.00>b <00:02.00>c"_s});
        f.session.open(tone, PictureStyle{QDir(folder.path()).filePath(u"wave.png"_s), 100, 20, u"lime"_s, u"black"_s});
        // The length is not known as soon as open() returns, and the limits below depend on it, so
        // the test waits for it.
        QTRY_VERIFY_WITH_TIMEOUT(f.session.player().get_duration_ms() > 0, 20'000);
        // The player's own length is used for the expected tags, as it need not match the
        // generated tone to the millisecond.
        const qint64 length = f.session.player().get_duration_ms();

        emit f.view->retime_requested(0, length + 5'000);
        QCOMPARE(f.document.lines().at(0), ms_to_tag(length) + u"a"_s);
        emit f.view->retime_requested(0, -700);
        QCOMPARE(f.document.lines().at(0), u"[00:00.00]a"_s);
        // The last word has no word after it: the song's end holds it.
        emit f.view->word_retime_requested(1, 1, length + 5'000);
        // ms_to_tag() writes square brackets for a line's tag; a word's tag has angle ones, so
        // they are exchanged here.
        QCOMPARE(f.document.lines().at(1), u"[00:01.00]<00:01.00>b "_s + ms_to_tag(length).replace(u'[', u'<').replace(u']', u'>') + u"c"_s);
        // The picture's path lies in the temporary folder, so no render may still be alive when
        // the fixture and folder are torn down.
        QTRY_VERIFY(f.session.renders_alive() == 0);
    }

    void paused_view_keeps_the_selected_mark_in_sight_data()
    {
        QTest::addColumn<int>("selected");
        QTest::addColumn<std::optional<qint64>>("sight");

        // The sight is the selected mark's 5'000, not the 4'000 at which the song stands.
        QTest::newRow("a stamped line") << 1 << std::optional<qint64>(5'000);
        QTest::newRow("a line without a stamp") << 2 << std::optional<qint64>();
        QTest::newRow("no selection") << -1 << std::optional<qint64>();
    }
    void paused_view_keeps_the_selected_mark_in_sight()
    {
        QFETCH(int, selected);
        QFETCH(std::optional<qint64>, sight);

        Fixture f({u"[00:02.00]a"_s, u"[00:05.00]b"_s, u"c"_s});
        f.selected = selected;
        f.controller.follow(4'000, 60'000);
        QCOMPARE(f.view->sight(), sight);
        // The song's length reaches the view in the rows without a sight too.
        QCOMPARE(f.view->song_length(), qint64{60'000});
    }

    void marks_and_messages()
    {
        Fixture f({u"[00:02.00]a"_s, u"[00:05.00]<00:05.00>b <00:06.00>c"_s, u"d"_s});
        QCOMPARE(f.view->shown_message(), u"音楽ファイルを開くと波形が表示されます"_s);
        f.controller.show_marks();
        // Three lines give two markers, because d has no time.
        QCOMPARE(f.view->marks().markers.size(), std::size_t{2});
        // The label is the line's text with its line and word tags taken out.
        QCOMPARE(f.view->marks().markers[1].label, u"b c"_s);
        // Only word tags count here: the first line's 2'000 is missing, and 5'000 comes from the
        // tag on b.
        QCOMPARE(f.view->marks().word_times, (std::vector<qint64>{5'000, 6'000}));
        QCOMPARE(f.view->marks().word_ticks.size(), std::size_t{2});

        f.controller.show_render_started(Settings{});
        QCOMPARE(f.view->shown_message(), u"波形を作成中…"_s);
        f.controller.show_render_error(u"壊れています"_s);
        QCOMPARE(f.view->shown_message(), u"描画エラー: 壊れています"_s);
        // Goes back to the opening prompt, so an earlier song's error does not stay on view.
        f.controller.show_song_missing();
        QCOMPARE(f.view->shown_message(), u"音楽ファイルを開くと波形が表示されます"_s);
    }
};

// The view is a widget, so the tests need the QApplication this main creates.
QTEST_MAIN(TestDetailViewController)
#include "test_detail_view_controller.moc"

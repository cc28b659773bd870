// Word tags in the lyrics list, drawn in a real (off-screen) window: faint or
// left out by the setting, and the words of the line being sung lit as the
// song's position passes their times (real libVLC, a generated tone).

#include "app/line_list_delegate.h"
#include "tests/support/shown_widget.h"
#include "tests/timing/timing_fixture.h"

#include <QImage>
#include <QItemSelectionModel>
#include <QtTest>

using namespace tavrinel;

namespace {

// Words start at 10, 12 and 14 s and the closing tag is at 16 s. The positions used below fall
// between these times, so the expected number of lit words can be read off this line.
const QString sung_line = QStringLiteral("[00:10.00]<00:10.00>夜明けの <00:12.00>歌が <00:14.00>聴こえる<00:16.00>");
// The text of sung_line without its four word tags, so any difference in width or ink between the
// two rows comes from the tags.
const QString same_words_plain = QStringLiteral("[00:10.00]夜明けの 歌が 聴こえる");

LineListDelegate *delegate_of(MainWindow &window)
{
    return qobject_cast<LineListDelegate *>(test::list_view(window)->itemDelegate());
}

QImage row_image(MainWindow &window, int row)
{
    // The repaint is immediate, so changed settings, selection or sung words are on screen before
    // the grab. Column 0 of the result is the row's left edge, and RGB32 makes the pixels opaque
    // for the colour comparisons.
    QListView *list = test::list_view(window);
    list->viewport()->repaint();
    return list->viewport()->grab(test::row_rect(window, row)).toImage().convertToFormat(QImage::Format_RGB32);
}

// Red, green and blue must each be within the tolerance on their own. With a tolerance of 40, a
// channel of 100 accepts 60 to 140, and one channel outside its range rejects the pixel.
bool near(QRgb pixel, const QColor &colour, int tolerance)
{
    return std::abs(qRed(pixel) - colour.red()) <= tolerance && std::abs(qGreen(pixel) - colour.green()) <= tolerance
        && std::abs(qBlue(pixel) - colour.blue()) <= tolerance;
}

// A measure of how much text is drawn in the colour. The tolerance of 40 takes in slightly blended
// glyph edges, while edges blended further towards the background are left out, so counts are
// compared with each other or with zero and not with fixed numbers.
int pixels_near(const QImage &image, const QColor &colour)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            count += near(image.pixel(x, y), colour, 40) ? 1 : 0;
    }
    return count;
}

// The rightmost column with ink of the text (darker than the white row).
int last_ink_column(const QImage &image)
{
    // Scans from the right and stops at the first column with a grey below 160. Marks drawn
    // lighter than that are passed over, but they still push the words after them to the right, so
    // the result shows the room they take. A row without ink gives -1.
    for (int x = image.width() - 1; x >= 0; --x) {
        for (int y = 0; y < image.height(); ++y) {
            if (qGray(image.pixel(x, y)) < 160)
                return x;
        }
    }
    return -1;
}

// The same threshold from the left, which finds where the line stamp begins whatever margin the
// row has. A row without ink gives -1.
int first_ink_column(const QImage &image)
{
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            if (qGray(image.pixel(x, y)) < 160)
                return x;
        }
    }
    return -1;
}

// The darkest grey over columns [from, to).
int darkest(const QImage &image, int from, int to)
{
    // White is the starting value, so a range that is empty after clamping to the image gives 255,
    // the same as a blank area.
    int result = 255;
    for (int x = std::max(from, 0); x < std::min(to, image.width()); ++x) {
        for (int y = 0; y < image.height(); ++y)
            result = std::min(result, qGray(image.pixel(x, y)));
    }
    return result;
}

} // namespace

// One window and one song serve all cases, so the setting, the lines and the selection carry over
// from one case to the next. A case therefore sets the tags, loads its lines and picks the
// selected row before it measures.
class TestWordDisplay : public QObject
{
    Q_OBJECT

private:
    // Declared before the window so that it is destroyed after it, which keeps the song file in
    // place while the player may have it open.
    QTemporaryDir dir;
    test::WindowUnderTest shared;

    MainWindow &window() { return *shared.window; }

    void hide_tags(bool hidden)
    {
        test::set_setting(window(), QStringLiteral("hide_word_tags"), hidden);
    }

    // Paused at ms, with one tick run so the list shows that moment.
    bool show_moment(qint64 ms)
    {
        // The wait ends when libVLC reports exactly this position, or fails after ten seconds. The
        // tick is then called directly, so the list is up to date on return and the case does not
        // depend on a timer.
        if (!test::seek_paused(window(), ms))
            return false;
        window().on_tick();
        return true;
    }

private slots:
    void initTestCase()
    {
        test::use_private_settings();
        QVERIFY(dir.isValid());
        const QString song = dir.filePath(QStringLiteral("song.wav"));
        // Thirty seconds covers the latest position sought here, 21 s.
        test::make_tone(song, 30.0, 22050);
        shared = test::make_window();
        QVERIFY(test::show_exposed(window(), QSize(1200, 800)));
        QVERIFY(test::open_song(shared.dialogs, window(), song));
        // The call is a toggle, so it is made just when the follow is on. With the follow off, the
        // selection stays on the row a case chose, and the selection decides which colours a row
        // is drawn in.
        if (window().song_session().follows())
            window().toggle_auto_follow();
    }

    void cleanupTestCase() { shared = {}; }

    void words_light_as_their_times_pass_data()
    {
        // Row is the sung row with word tags, or -1 when there is none. Sung counts the words
        // whose time has passed: at 12'500 the times 10'000 and 12'000 have, which gives 2. The
        // end tag adds no word, so 18'000 still gives 3.
        QTest::addColumn<qint64>("position");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("sung");

        QTest::newRow("before the line") << qint64(5'000) << -1 << 0;
        QTest::newRow("first word") << qint64(10'500) << 0 << 1;
        QTest::newRow("two words") << qint64(12'500) << 0 << 2;
        QTest::newRow("all three") << qint64(14'500) << 0 << 3;
        QTest::newRow("past the end tag, before the next line") << qint64(18'000) << 0 << 3;
        QTest::newRow("the next line has no word tags") << qint64(21'000) << -1 << 0;
    }

    void words_light_as_their_times_pass()
    {
        QFETCH(qint64, position);
        QFETCH(int, row);
        QFETCH(int, sung);
        hide_tags(false);
        QVERIFY(test::load_lines(shared.dialogs, window(), {sung_line, QStringLiteral("[00:20.00]plain line")}));
        // Row 1 is selected so that row 0 is painted in its unselected colours, the ones
        // sung_colour(false) belongs to.
        test::set_current_row(window(), 1);
        QVERIFY(show_moment(position));
        QCOMPARE(delegate_of(window())->sung_row(), row);
        QCOMPARE(delegate_of(window())->sung_words(), sung);
        // The delegate's state was checked above; this checks that it reaches the screen. The zero
        // case also requires that plain text and tags stay out of the sung colour's tolerance.
        const int lit = pixels_near(row_image(window(), 0), LineListDelegate::sung_colour(false));
        if (sung == 0)
            QCOMPARE(lit, 0);
        else
            QVERIFY2(lit > 0, "no word drawn in the sung colour");
    }

    void more_words_lit_cover_more_of_the_row()
    {
        hide_tags(false);
        QVERIFY(test::load_lines(shared.dialogs, window(), {sung_line, QStringLiteral("[00:20.00]plain line")}));
        test::set_current_row(window(), 1);
        int before = 0;
        // Each position is half a second after another word starts. Starting from zero, the first
        // must light something and each later one strictly more than the one before.
        for (const qint64 position : {10'500, 12'500, 14'500}) {
            QVERIFY(show_moment(position));
            const int lit = pixels_near(row_image(window(), 0), LineListDelegate::sung_colour(false));
            QVERIFY2(lit > before, qPrintable(QStringLiteral("at %1 ms: %2 lit pixels, before %3").arg(position).arg(lit).arg(before)));
            before = lit;
        }
        // Selected, the sung words take the colour that reads on the selection.
        test::set_current_row(window(), 0);
        // The song is still at 14'500, so the same three words are sung and only the colour they
        // are looked for in changes.
        QVERIFY(pixels_near(row_image(window(), 0), LineListDelegate::sung_colour(true)) > 0);
    }

    // A line being stamped: only its stamped word is lit, never the words
    // after its '|' that are not timed yet.
    void the_unstamped_rest_stays_plain()
    {
        hide_tags(false);
        const QString being_stamped = QStringLiteral("[00:10.00]<00:10.00>夜明け|の|歌|が|聴こえる");
        const QString first_word_alone = QStringLiteral("[00:10.00]<00:10.00>夜明け");
        QVERIFY(test::load_lines(shared.dialogs, window(),
                                 {being_stamped, first_word_alone, QStringLiteral("[00:20.00]plain line")}));
        test::set_current_row(window(), 2);
        QVERIFY(show_moment(10'500));
        // Both lines are stamped 10 s, and the later one counts as the line being sung. That gives
        // a reference count for the first word by itself.
        QCOMPARE(delegate_of(window())->sung_row(), 1);
        const int lit_alone = pixels_near(row_image(window(), 1), LineListDelegate::sung_colour(false));
        QVERIFY(lit_alone > 0);
        // The same moment with the longer line as the one being sung.
        window().lyrics_document().set_line(1, QStringLiteral("untimed"), QStringLiteral("test"));
        // Row 1 has lost its stamp, so row 0 becomes the sung line. At 10'600 its one timed word
        // has still started, so the same glyphs should be lit as before.
        QVERIFY(show_moment(10'600));
        QCOMPARE(delegate_of(window())->sung_row(), 0);
        const int lit_rest = pixels_near(row_image(window(), 0), LineListDelegate::sung_colour(false));
        // Three pixels of slack allow for small drawing differences; another lit word would add
        // far more.
        QVERIFY2(std::abs(lit_rest - lit_alone) <= 3,
                 qPrintable(QStringLiteral("%1 lit pixels, the first word alone %2").arg(lit_rest).arg(lit_alone)));
    }

    void hidden_word_tags_take_no_room()
    {
        // One second is before the first stamp, so no word is lit and the ink measured is that of
        // plain text and tags.
        QVERIFY(show_moment(1'000));
        QVERIFY(test::load_lines(shared.dialogs, window(), {sung_line, same_words_plain}));
        // No row is selected, so both are drawn on white and a selection background cannot be
        // taken for ink.
        test::set_current_row(window(), -1);
        QListView *list = test::list_view(window());

        hide_tags(false);
        // The size hint is measured as well as the ink, since a row could drop its tags on screen
        // and still reserve their width.
        const int faint_width = list->sizeHintForIndex(list->model()->index(0, 0)).width();
        const int faint_ink = last_ink_column(row_image(window(), 0));
        hide_tags(true);
        QVERIFY(delegate_of(window())->word_tags_hidden());
        const int hidden_width = list->sizeHintForIndex(list->model()->index(0, 0)).width();
        const int hidden_ink = last_ink_column(row_image(window(), 0));
        const int plain_width = list->sizeHintForIndex(list->model()->index(1, 0)).width();
        const int plain_ink = last_ink_column(row_image(window(), 1));

        // Four tags of ten characters disappear, so the text must end well to the left. Matching
        // the plain row within two pixels then shows that no gap is left where they stood.
        QVERIFY2(hidden_ink < faint_ink - 50, qPrintable(QStringLiteral("%1 vs %2").arg(hidden_ink).arg(faint_ink)));
        QVERIFY2(std::abs(hidden_ink - plain_ink) <= 2, qPrintable(QStringLiteral("%1 vs %2").arg(hidden_ink).arg(plain_ink)));
        QVERIFY(hidden_width < faint_width);
        QVERIFY2(std::abs(hidden_width - plain_width) <= 2,
                 qPrintable(QStringLiteral("%1 vs %2").arg(hidden_width).arg(plain_width)));
        // The lines themselves keep their tags.
        QCOMPARE(window().lyric_lines().at(0), sung_line);
        hide_tags(false);
    }

    // Everything after the stamp in these lines is a mark, not a word.
    void word_marks_are_drawn_fainter_than_the_stamp_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("hidden");
        // The stamp and word tag are the same in each row, so the rows differ only in the split
        // points and the setting. The last row keeps its '|' to be found although the word tag
        // before it is hidden.
        QTest::newRow("a word tag") << QStringLiteral("[00:10.00]<00:10.00>") << false;
        QTest::newRow("split points left by word stamping")
            << QStringLiteral("[00:10.00]<00:10.00>||||") << false;
        QTest::newRow("split points stay when word tags are hidden")
            << QStringLiteral("[00:10.00]<00:10.00>||||") << true;
    }

    void word_marks_are_drawn_fainter_than_the_stamp()
    {
        QFETCH(QString, line);
        QFETCH(bool, hidden);
        hide_tags(hidden);
        QVERIFY(show_moment(1'000));
        QVERIFY(test::load_lines(shared.dialogs, window(), {line, QStringLiteral("x")}));
        test::set_current_row(window(), 1);
        const QImage image = row_image(window(), 0);
        const int left = first_ink_column(image);
        // Measured in the stamp's own font, this puts the border between stamp and marks at left +
        // stamp_width. The two pixels left out on either side keep a blended edge of one part from
        // being counted for the other.
        const int stamp_width = QFontMetrics(LineListDelegate::stamp_font(test::list_view(window())->font()))
                                    .horizontalAdvance(QStringLiteral("[00:10.00]"));
        const int stamp_ink = darkest(image, left, left + stamp_width - 2);
        const int tag_ink = darkest(image, left + stamp_width + 2, image.width());
        // The stamp must be dark, the marks more than 60 greys lighter, and something must be
        // drawn at all: a stamp of 40 needs marks from 101 to 249. A blank area gives 255 and
        // fails the last condition.
        QVERIFY2(stamp_ink < 80 && tag_ink > stamp_ink + 60 && tag_ink < 250,
                 qPrintable(QStringLiteral("stamp %1, marks %2").arg(stamp_ink).arg(tag_ink)));
        hide_tags(false);
    }
};

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// after it.
QTEST_MAIN(TestWordDisplay)
#include "test_word_display.moc"

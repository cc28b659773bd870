// Which words of the line being sung have begun, as the tick lights them:
// the line's word times come from the document, so an edit of the sung line
// shows at the next tick. (How many words a line's tags begin at a time is
// tested with the document's times.)

#include "lyrics/lyrics_document.h"
#include "timing/sung_words.h"

#include <QTest>

using namespace tavrinel;

class TestSungWords : public QObject
{
    Q_OBJECT

private slots:
    void follows_rows_positions_and_edits()
    {
        LyricsDocument document;
        document.replace_lines({QStringLiteral("[00:10.00]<00:10.00>夜明けの <00:12.00>歌が <00:14.00>聴こえる<00:16.00>"),
                                QStringLiteral("[00:20.00]plain"),
                                QStringLiteral("[00:30.00]<00:30.00>one <00:31.00>two")},
                               QStringLiteral("test"));

        QCOMPARE(sung_words_at(document, std::nullopt, 5'000), SungWords{});
        QCOMPARE(sung_words_at(document, 0, 10'500), (SungWords{0, 1}));
        QCOMPARE(sung_words_at(document, 0, 11'000), (SungWords{0, 1}));
        QCOMPARE(sung_words_at(document, 0, 12'000), (SungWords{0, 2}));

        // An edit of the sung line is read at the next tick.
        document.set_line(0, QStringLiteral("[00:10.00]<00:10.00>夜明けの <00:12.50>歌が <00:14.00>聴こえる<00:16.00>"),
                          QStringLiteral("edit"));
        QCOMPARE(sung_words_at(document, 0, 12'000), (SungWords{0, 1}));

        QCOMPARE(sung_words_at(document, 1, 20'500), SungWords{}); // a line without word tags lights nothing
        QCOMPARE(sung_words_at(document, 2, 31'000), (SungWords{2, 2}));
        QCOMPARE(sung_words_at(document, 7, 31'000), SungWords{}); // a row past the list lights nothing
        QCOMPARE(sung_words_at(document, -1, 31'000), SungWords{});
    }
};

QTEST_GUILESS_MAIN(TestSungWords)
#include "test_sung_words.moc"

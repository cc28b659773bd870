// What becomes of the lyrics in the list when a song opens, by the song they
// belong to: the same file under another path is the same song.

#include "app/lyrics_song_tie.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace tavrinel;
using Arrival = LyricsSongTie::Arrival;

// QTest::addColumn and QFETCH carry the enum in a metatype, so it is declared here at global
// scope, before the class first uses it as a column type.
Q_DECLARE_METATYPE(tavrinel::LyricsSongTie::Arrival)

class TestLyricsSongTie : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        // The row "sub/../a.wav" passes through this folder, so it has to exist for the path to
        // resolve on systems that walk it step by step.
        QVERIFY(QDir(dir.path()).mkdir(u"sub"_s));
        for (const QString &name : {u"a.wav"_s, u"b.wav"_s})
            QVERIFY(QFile(dir.filePath(name)).open(QIODevice::WriteOnly));
        QVERIFY(QFile::link(dir.filePath(u"a.wav"_s), dir.filePath(u"link.wav"_s)));
    }

    void arrival_data()
    {
        QTest::addColumn<QString>("tied_to"); // empty: no song
        QTest::addColumn<bool>("list_empty");
        QTest::addColumn<QString>("opened");
        QTest::addColumn<Arrival>("arrival");
        QTest::newRow("an empty list loads the song's own") << u"a.wav"_s << true << u"b.wav"_s << Arrival::load_beside;
        QTest::newRow("an empty list of no song too") << QString() << true << u"b.wav"_s << Arrival::load_beside;
        QTest::newRow("lyrics of no song stay") << QString() << false << u"b.wav"_s << Arrival::keep;
        QTest::newRow("the same song again") << u"a.wav"_s << false << u"a.wav"_s << Arrival::keep;
        QTest::newRow("the same song through a link") << u"a.wav"_s << false << u"link.wav"_s << Arrival::keep;
        QTest::newRow("the same song by another path") << u"a.wav"_s << false << u"sub/../a.wav"_s << Arrival::keep;
        QTest::newRow("another song's lyrics give way") << u"a.wav"_s << false << u"b.wav"_s << Arrival::replace;
        // gone.wav is never created, so the tie points at a path with no file behind it.
        QTest::newRow("a song that is gone is another song") << u"gone.wav"_s << false << u"b.wav"_s
                                                             << Arrival::replace;
    }
    void arrival()
    {
        QFETCH(QString, tied_to);
        QFETCH(bool, list_empty);
        QFETCH(QString, opened);
        QFETCH(Arrival, arrival);
        LyricsSongTie tie;
        // A tie that never saw a song stands for "no song". The guard matters because filePath()
        // of an empty name would give the folder itself.
        if (!tied_to.isEmpty())
            tie.tie(dir.filePath(tied_to));
        QCOMPARE(tie.arrival(dir.filePath(opened), list_empty), arrival);
        tie.untie();
        // Once untied, only list_empty decides: the row "another song's lyrics give way" gives
        // replace above and keep here.
        QCOMPARE(tie.arrival(dir.filePath(opened), list_empty), list_empty ? Arrival::load_beside : Arrival::keep);
    }
};

// A QCoreApplication is enough, as no widget is made.
QTEST_GUILESS_MAIN(TestLyricsSongTie)
#include "test_lyrics_song_tie.moc"

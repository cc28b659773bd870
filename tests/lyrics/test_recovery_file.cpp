// The recovery file's format: what is written reads back identical, and
// anything else (empty, cut, another version, wrong types, unknown or huge
// content) is refused whole with a reason the user can read.

#include "lyrics/recovery_file.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace tavrinel;

// The data table below has a column of this type, and QTest carries column values as QVariant, so
// the type must be declared to the meta-type system. The macro specialises a Qt template and
// therefore stands outside the unnamed namespace.
Q_DECLARE_METATYPE(tavrinel::RecoverySnapshot)

namespace {

// A valid snapshot that other cases start from. It has three lines, so valid rows run from 0 to 2,
// and the bounds tried on drafted rows below depend on that count. The middle line is empty and
// the last starts with blanks, which a reader that trims or drops lines would lose.
RecoverySnapshot sample()
{
    // The initialisers go by position: lines, metadata, song path, time. The drafted stamps and
    // the voices keep their defaults here; cases that need them set them on a copy.
    return RecoverySnapshot{
        {u"[00:01.20]夜明けの歌"_s, u""_s, u"  [00:03.45] 二行目"_s},
        LyricsMetadata{u"題名"_s, u"歌手"_s, u"アルバム"_s, u"作成者"_s, u"+120"_s},
        u"/music/夜明け の歌.mp3"_s,
        QDateTime(QDate(2024, 1, 31), QTime(23, 59, 58, 125), Qt::UTC),
    };
}

// The sample as the writer writes it, changed by edit, as bytes.
QByteArray edited(const std::function<void(QJsonObject &)> &edit)
{
    // Starting from the encoder's own output means that a refused case differs from an accepted
    // file by the edit alone, so the refusal can be laid to that edit.
    QJsonObject root = QJsonDocument::fromJson(encode_recovery(sample())).object();
    edit(root);
    return QJsonDocument(root).toJson();
}

// Does for the nested metadata object what edited does for the root, through which it also goes.
QByteArray with_metadata(const std::function<void(QJsonObject &)> &edit)
{
    return edited([&](QJsonObject &root) {
        // toObject returns a separate copy, so changing it leaves root as it was. The insert below
        // puts it back under the same key; without it the case would hand over the plain sample,
        // which decodes without complaint.
        QJsonObject metadata = root.value(u"metadata"_s).toObject();
        edit(metadata);
        root.insert(u"metadata"_s, metadata);
    });
}

} // namespace

// Methods ending in _data fill a table, and the method of the same name without the suffix runs
// once per row. The temporary folder belongs to the test object, so files written by one row are
// still there for the next, and the folder goes when the object does.
class TestRecoveryFile : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void reads_back_what_it_wrote_data()
    {
        // The column's name must match the variable named in QFETCH, which looks it up by that
        // text.
        QTest::addColumn<RecoverySnapshot>("snapshot");
        // A snapshot without a song holds nullopt, which is a different thing from an empty path:
        // the empty path is among the refused cases further down.
        QTest::newRow("empty document without a song")
            << RecoverySnapshot{{}, {}, std::nullopt, QDateTime(QDate(2000, 1, 1), QTime(0, 0), Qt::UTC)};
        QTest::newRow("Japanese lines, metadata and song") << sample();
        // The _s literal carries its length, so the text goes on past the embedded NUL. The
        // metadata value written as a doubled backslash and u0000 is six plain characters and must
        // not come back as a NUL, and "-0" must stay text rather than become a number.
        QTest::newRow("control characters, quotes, backslashes, emoji and empty lines")
            << RecoverySnapshot{{QString(u"nul\0here"_s), u"tab\there\r"_s, u"\"quoted\" \\ back"_s, u""_s,
                                 u"🎤 😀"_s, u"    "_s, u"</script>{\"lines\":[]}"_s},
                                LyricsMetadata{u"\n"_s, u"]"_s, u"\\u0000"_s, u"\u3000"_s, u"-0"_s},
                                u"C:\\曲\\a \"b\".flac"_s,
                                QDateTime(QDate(2024, 6, 1), QTime(12, 0, 0, 999), Qt::UTC)};
        QStringList many;
        // The minute is i % 100 padded to two digits: i = 7 gives "[07:00.00]行 7" and i = 123
        // gives "[23:00.00]行 123". Stamps repeat every hundred lines while the texts stay
        // distinct, so a line lost or moved shows up in the comparison.
        for (int i = 0; i < 10000; ++i)
            many.append(u"[%1:00.00]行 %2"_s.arg(i % 100, 2, 10, QLatin1Char('0')).arg(i));
        RecoverySnapshot drafted = sample();
        // An entry is row, milliseconds and confidence. Row 0 at 1200 matches the stamp 00:01.20
        // and row 2 at 3450 matches 00:03.45. The confidence 1.0 is the upper bound and must be
        // accepted, where 1.5 is refused below.
        drafted.drafted = {{0, 1200, 0.25}, {2, 3450, 1.0}};
        QTest::newRow("lines whose stamps are drafted") << drafted;
        RecoverySnapshot voiced = sample();
        // The ids are neither consecutive nor in order, and v4 has no name, so the list has to
        // come back as it was given rather than sorted or filled in. The three line voices go with
        // the sample's three lines, the middle one without a singer.
        voiced.voices = LyricsVoices{{{u"v1"_s, u"Aimer"_s, SingerKind::person},
                                      {u"v3"_s, u"Yuki Kajiura \"YK\" 梶浦"_s, SingerKind::group},
                                      {u"v1000"_s, u"全員 🎤"_s, SingerKind::other},
                                      {u"v4"_s, {}, SingerKind::person}},
                                     {LineVoice{u"v3"_s, false, {}}, LineVoice{}, LineVoice{u"v1000"_s, false, {}}}};
        QTest::newRow("singers named, of every kind, one without a name") << voiced;
        // The current time has milliseconds, so this row fails if the stored time is cut to whole
        // seconds.
        QTest::newRow("ten thousand lines")
            << RecoverySnapshot{many, {}, u"song.wav"_s, QDateTime::currentDateTimeUtc()};
    }

    void reads_back_what_it_wrote()
    {
        QFETCH(RecoverySnapshot, snapshot);
        // The bytes are checked in memory first; a failure here lies in the format, one further
        // down in the handling of the file.
        QCOMPARE(decode_recovery(encode_recovery(snapshot)), snapshot);

        // On the first row neither nested nor folder exists, so the write has to create both.
        // Later rows find the previous row's file under the same name and so test replacing it.
        const QString path = m_dir.filePath(u"nested/folder/autosave.json"_s);
        write_recovery_file(path, snapshot);
        const RecoverySnapshot read = read_recovery_file(path);
        // Comparing field by field makes a failure name the part that differs, which the
        // whole-snapshot comparison above does not.
        QCOMPARE(read.lines, snapshot.lines);
        QCOMPARE(read.metadata, snapshot.metadata);
        QCOMPARE(read.audio_path, snapshot.audio_path);
        QCOMPARE(read.saved_at, snapshot.saved_at);
        QCOMPARE(read.drafted, snapshot.drafted);
        QCOMPARE(read.voices, snapshot.voices);
        // Replaced whole: nothing of QSaveFile's temporary file is left beside it.
        QCOMPARE(QDir(m_dir.filePath(u"nested/folder"_s)).entryList(QDir::Files), QStringList{u"autosave.json"_s});
    }

    // Written again, the file stays its owner's, with its permission bits.
    void rewriting_keeps_owner_and_mode()
    {
        // Changing a file's owner needs privileges, so without root this is reported as skipped
        // rather than failed.
        if (::geteuid() != 0)
            QSKIP("only root can give a file to another user");
        const QString path = m_dir.filePath(u"owned/autosave.json"_s);
        const QByteArray name = QFile::encodeName(path);
        write_recovery_file(path, sample());
        // The number needs no account behind it. It differs from root's 0, so a file left to the
        // writing process would be told apart below.
        QCOMPARE(::chown(name.constData(), 12345, 12345), 0);
        QCOMPARE(::chmod(name.constData(), 0600), 0);
        // This second write is the one under test. A fresh file put in the old one's place would
        // belong to root, so owner, group and mode hold only if the writer carries them over.
        write_recovery_file(path, sample());
        struct stat after {};
        QCOMPARE(::stat(name.constData(), &after), 0);
        QCOMPARE(uint(after.st_uid), 12345u);
        QCOMPARE(uint(after.st_gid), 12345u);
        // st_mode also holds the file type; the mask keeps the permission bits, so 0100600 becomes
        // 0600.
        QCOMPARE(uint(after.st_mode & 07777), 0600u);
        QCOMPARE(read_recovery_file(path).lines, sample().lines);
    }

    // Each row pairs bytes with the reason expected for them, so a file refused for the wrong
    // reason fails as well.
    void refuses_what_it_did_not_write_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason"); // the start of the message

        const QByteArray whole = encode_recovery(sample());
        QTest::newRow("empty file") << QByteArray() << u"空のファイルです"_s;
        QTest::newRow("cut in the middle") << whole.left(whole.size() / 2) << u"JSON として読めません"_s;
        // The last closing brace is the root object's own, so everything inside is complete and
        // just the end is lacking.
        QTest::newRow("cut before the last brace") << whole.left(whole.lastIndexOf('}')) << u"JSON として読めません"_s;
        // A reader that stopped at the end of the object would accept this one.
        QTest::newRow("garbage after the object") << whole + "x" << u"JSON として読めません"_s;
        // Not an empty file: these 4096 bytes get past that case and must fail as JSON.
        QTest::newRow("zero bytes") << QByteArray(4096, '\0') << u"JSON として読めません"_s;
        QTest::newRow("an array, not an object") << QByteArray("[1, 2]") << u"JSON のオブジェクトではありません"_s;
        QTest::newRow("another program's JSON")
            << edited([](QJsonObject &o) { o.insert(u"format"_s, u"other"_s); })
            << u"Tavrinel の復元ファイルではありません"_s;
        QTest::newRow("no format name") << edited([](QJsonObject &o) { o.remove(u"format"_s); })
                                        << u"Tavrinel の復元ファイルではありません"_s;
        QTest::newRow("a newer version") << edited([](QJsonObject &o) { o.insert(u"version"_s, 2); })
                                         << u"この版では読めない形式です（版 2、読めるのは版 1）"_s;
        // The expected reason is the version, not the unknown key "words". The version therefore
        // has to be judged before the keys, or a later format would be reported as a damaged file.
        QTest::newRow("a newer version with keys of its own")
            << edited([](QJsonObject &o) {
                   o.insert(u"version"_s, 3);
                   o.insert(u"words"_s, QJsonArray{});
               })
            << u"この版では読めない形式です（版 3、読めるのは版 1）"_s;
        // This and the next three are not whole version numbers from 1 up that an int can hold, so
        // they get a reason of their own instead of being called a newer version.
        QTest::newRow("version zero") << edited([](QJsonObject &o) { o.insert(u"version"_s, 0); })
                                      << u"版の番号が読めません"_s;
        QTest::newRow("version as text") << edited([](QJsonObject &o) { o.insert(u"version"_s, u"1"_s); })
                                         << u"版の番号が読めません"_s;
        QTest::newRow("fractional version") << edited([](QJsonObject &o) { o.insert(u"version"_s, 1.5); })
                                            << u"版の番号が読めません"_s;
        QTest::newRow("huge version") << edited([](QJsonObject &o) { o.insert(u"version"_s, 1e300); })
                                      << u"版の番号が読めません"_s;
        // The reason names the key, not the hundred thousand characters stored under it.
        QTest::newRow("unexpected key") << edited([](QJsonObject &o) { o.insert(u"extra"_s, QString(100000, u'x')); })
                                        << u"ファイルに想定外の項目「extra」があります"_s;
        QTest::newRow("no lines") << edited([](QJsonObject &o) { o.remove(u"lines"_s); })
                                  << u"ファイルに項目「lines」がありません"_s;
        QTest::newRow("lines as one text") << edited([](QJsonObject &o) { o.insert(u"lines"_s, u"a\nb"_s); })
                                           << u"項目「lines」が配列ではありません"_s;
        QTest::newRow("a number among the lines")
            << edited([](QJsonObject &o) { o.insert(u"lines"_s, QJsonArray{u"a"_s, 2, u"c"_s}); })
            << u"2 行目が文字列ではありません"_s;
        QTest::newRow("a null line") << edited([](QJsonObject &o) { o.insert(u"lines"_s, QJsonArray{QJsonValue()}); })
                                     << u"1 行目が文字列ではありません"_s;
        QTest::newRow("metadata as a list") << edited([](QJsonObject &o) { o.insert(u"metadata"_s, QJsonArray{}); })
                                            << u"項目「metadata」がオブジェクトではありません"_s;
        QTest::newRow("title as a number") << with_metadata([](QJsonObject &m) { m.insert(u"ti"_s, 5); })
                                           << u"項目「ti」が文字列ではありません"_s;
        QTest::newRow("no offset") << with_metadata([](QJsonObject &m) { m.remove(u"offset"_s); })
                                   << u"metadata に項目「offset」がありません"_s;
        QTest::newRow("a sixth metadata field") << with_metadata([](QJsonObject &m) { m.insert(u"length"_s, u"3:00"_s); })
                                                << u"metadata に想定外の項目「length」があります"_s;
        QTest::newRow("song path as a number") << edited([](QJsonObject &o) { o.insert(u"audio_path"_s, 7); })
                                               << u"項目「audio_path」が文字列ではありません"_s;
        QTest::newRow("empty song path") << edited([](QJsonObject &o) { o.insert(u"audio_path"_s, u""_s); })
                                         << u"音声ファイルのパスが空です"_s;
        // Puts the value into the sample under "drafted". The value is captured by copy since the
        // inner function is run by edited.
        const auto with_drafted = [](const QJsonValue &value) {
            return edited([value](QJsonObject &o) { o.insert(u"drafted"_s, value); });
        };
        // A valid entry for the last row of the sample; the cases below spoil one member of it at
        // a time.
        const QJsonObject good{{u"row"_s, 2}, {u"ms"_s, 3450}, {u"confidence"_s, 0.5}};
        // The untouched entry comes first and the changed one second. Each reason below names the
        // second item, which shows that the first was accepted and that counting starts at 1.
        const auto changed = [good](const QString &name, const QJsonValue &value) {
            QJsonObject entry = good;
            entry.insert(name, value);
            return QJsonArray{good, entry};
        };
        QTest::newRow("drafted lines as one object") << with_drafted(good) << u"項目「drafted」が配列ではありません"_s;
        // With three lines the last row is 2, so 3 is the first one past the end; the next case
        // tries -1 on the other side.
        QTest::newRow("a drafted row past the lines")
            << with_drafted(changed(u"row"_s, 3)) << u"下書きの 2 番目の項目が読めません"_s;
        QTest::newRow("a drafted row below the first")
            << with_drafted(changed(u"row"_s, -1)) << u"下書きの 2 番目の項目が読めません"_s;
        QTest::newRow("a drafted time as text")
            << with_drafted(changed(u"ms"_s, u"3450"_s)) << u"下書きの 2 番目の項目が読めません"_s;
        QTest::newRow("a confidence above one")
            << with_drafted(changed(u"confidence"_s, 1.5)) << u"下書きの 2 番目の項目が読めません"_s;
        QTest::newRow("a drafted entry with a key of its own")
            << with_drafted(changed(u"words"_s, 1)) << u"下書きの 2 番目の項目が読めません"_s;
        QTest::newRow("a drafted entry that is no object")
            << with_drafted(QJsonArray{good, 7}) << u"下書きの 2 番目の項目が読めません"_s;
        QTest::newRow("unreadable time") << edited([](QJsonObject &o) { o.insert(u"saved_at"_s, u"yesterday"_s); })
                                         << u"保存時刻が読めません"_s;
    }

    void refuses_what_it_did_not_write()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        // QFAIL records the failure and returns from the test method, so a decode that does not
        // throw cannot pass unnoticed.
        try {
            (void)decode_recovery(bytes);
            QFAIL("read without complaint");
        } catch (const UserFacingError &e) {
            // The column holds just the start of the message, so the text may go on with details;
            // on a mismatch the whole message is printed.
            QVERIFY2(e.message().startsWith(reason), qPrintable(e.message()));
        }
    }

    void refuses_a_file_too_large_before_reading_it()
    {
        // Sparse: the size is there without the bytes.
        const QString path = m_dir.filePath(u"huge.json"_s);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // One byte over the bound, the smallest size that must be refused. The content reads as
        // zeros, which would be refused as JSON if it were parsed, so the exact message below
        // tells which check spoke.
        QVERIFY(file.resize(RECOVERY_FILE_MAX_BYTES + 1));
        file.close();
        try {
            (void)read_recovery_file(path);
            QFAIL("read without complaint");
        } catch (const UserFacingError &e) {
            QCOMPARE(e.message(), u"ファイルが大きすぎます（%1 バイト）"_s.arg(RECOVERY_FILE_MAX_BYTES + 1));
        }
    }

    void refuses_a_missing_file()
    {
        // A missing file must raise the error that can be shown to the user, not come back as an
        // empty snapshot.
        QVERIFY_THROWS_EXCEPTION(UserFacingError, (void)read_recovery_file(m_dir.filePath(u"missing.json"_s)));
    }
};

// Runs the tests under a core application, so no display is needed. The moc file is included below
// because the class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TestRecoveryFile)
#include "test_recovery_file.moc"

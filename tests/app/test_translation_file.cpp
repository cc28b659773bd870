// The English translation covers the program: lupdate, run over every source
// folder into a copy of translations/tavrinel_en.ts, finds no text without
// its English (new, unfinished or empty) and no entry that no source text
// uses any more (vanished or obsolete).

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

const QStringList source_folders = {u"app"_s, u"common"_s, u"lyrics"_s, u"playback"_s,
                                    u"timing"_s, u"waveform"_s};

// Every entry of a .ts text that is not a finished English text of a source
// text in use, as "context: source (why)".
QStringList unfinished_entries(const QString &ts)
{
    QStringList problems;
    QXmlStreamReader xml(ts);
    QString context;
    QString source;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == u"name") {
            context = xml.readElementText();
        } else if (xml.name() == u"source") {
            source = xml.readElementText();
        } else if (xml.name() == u"translation") {
            const QString type = xml.attributes().value(u"type"_s).toString();
            const QString text = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            QString why;
            if (!type.isEmpty())
                why = type; // unfinished, vanished or obsolete
            else if (text.trimmed().isEmpty())
                why = u"empty"_s;
            if (!why.isEmpty())
                problems.append(u"%1: %2 (%3)"_s.arg(context, source, why));
        }
    }
    if (xml.hasError())
        problems.append(u"unreadable: %1"_s.arg(xml.errorString()));
    return problems;
}

QString ts_of(const QString &messages)
{
    return u"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE TS>\n"
           "<TS version=\"2.1\" language=\"en\" sourcelanguage=\"ja\">\n<context>\n<name>Tests</name>\n%1"
           "</context>\n</TS>\n"_s.arg(messages);
}

} // namespace

class TestTranslationFile : public QObject
{
    Q_OBJECT

private slots:
    // The reading of a .ts: each kind of missing English is named, a finished one is not.
    void finds_unfinished_entries_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("expected");
        QTest::newRow("finished") << u"<message><source>保存</source><translation>Save</translation></message>"_s
                                  << QString();
        QTest::newRow("finished plural")
            << u"<message numerus=\"yes\"><source>%n 行</source><translation><numerusform>%n line</numerusform>"
               "<numerusform>%n lines</numerusform></translation></message>"_s
            << QString();
        QTest::newRow("new") << u"<message><source>保存</source><translation type=\"unfinished\"></translation></message>"_s
                             << u"Tests: 保存 (unfinished)"_s;
        QTest::newRow("unfinished with a text")
            << u"<message><source>保存</source><translation type=\"unfinished\">Save</translation></message>"_s
            << u"Tests: 保存 (unfinished)"_s;
        QTest::newRow("empty") << u"<message><source>保存</source><translation></translation></message>"_s
                               << u"Tests: 保存 (empty)"_s;
        QTest::newRow("vanished")
            << u"<message><source>破棄</source><translation type=\"vanished\">Discard</translation></message>"_s
            << u"Tests: 破棄 (vanished)"_s;
        QTest::newRow("obsolete")
            << u"<message><source>破棄</source><translation type=\"obsolete\">Discard</translation></message>"_s
            << u"Tests: 破棄 (obsolete)"_s;
    }
    void finds_unfinished_entries()
    {
        QFETCH(QString, message);
        QFETCH(QString, expected);
        QCOMPARE(unfinished_entries(ts_of(message)), expected.isEmpty() ? QStringList() : QStringList{expected});
    }

    // lupdate over the program's sources leaves the repository's file finished.
    void every_text_has_its_english()
    {
        const QString repository_ts = QStringLiteral(TAVRINEL_SOURCE_DIR "/translations/tavrinel_en.ts");
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString copy = folder.filePath(u"tavrinel_en.ts"_s);
        QVERIFY(QFile::copy(repository_ts, copy));
        QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);

        QProcess lupdate;
        lupdate.setWorkingDirectory(QStringLiteral(TAVRINEL_SOURCE_DIR));
        lupdate.setProcessChannelMode(QProcess::MergedChannels);
        // Without -no-obsolete: an entry no source text uses stays, marked vanished.
        lupdate.start(QStringLiteral(TAVRINEL_LUPDATE),
                      QStringList{u"-source-language"_s, u"ja"_s, u"-target-language"_s, u"en"_s, u"-locations"_s,
                                  u"none"_s, u"-extensions"_s, u"cpp,h"_s, u"-I"_s, u"."_s}
                          + source_folders + QStringList{u"-ts"_s, copy});
        QVERIFY2(lupdate.waitForFinished(240000), "lupdate did not finish");
        const QByteArray said = lupdate.readAll();
        QVERIFY2(lupdate.exitStatus() == QProcess::NormalExit && lupdate.exitCode() == 0, said.constData());

        QFile updated(copy);
        QVERIFY(updated.open(QIODevice::ReadOnly));
        const QStringList problems = unfinished_entries(QString::fromUtf8(updated.readAll()));
        QVERIFY2(problems.isEmpty(),
                 qPrintable(u"%1 entries of translations/tavrinel_en.ts need work:\n"_s.arg(problems.size())
                            + problems.join(u'\n')));
    }
};

QTEST_GUILESS_MAIN(TestTranslationFile)
#include "test_translation_file.moc"

/*
 * Gives the tests a private settings folder, runs outside programs and checks how they ended, and
 * loads the processor. The ffmpeg helpers build on each other: make_tone goes through run_ffmpeg,
 * and ffprobe_tags through ffmpeg_tool and run_tool. run_ffmpeg aborts the test binary on failure,
 * while the other process helpers report it in their result or as a failed check. For a child that
 * talks line by line, start_until_ready comes first and next_line reads what follows.
 */
#include "tests/support/test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace tavrinel::test {

void use_private_settings()
{
    // Static, so the folder lasts until the process ends and a second call points at the same one.
    // QSettings objects that exist already keep their old path, so this call has to come before
    // them.
    static QTemporaryDir folder;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder.path());
    qputenv("XDG_CONFIG_HOME", folder.path().toLocal8Bit());
    // The user's data folder (QStandardPaths' data locations, where the
    // recovery files live) goes to the same private place; child processes
    // inherit both.
    qputenv("XDG_DATA_HOME", QDir(folder.path()).filePath(QStringLiteral("data")).toLocal8Bit());
}

void run_ffmpeg(const QStringList &arguments)
{
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral(TAVRINEL_FFMPEG),
                 QStringList{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y")} + arguments);
    // waitForFinished is also false when ffmpeg could not start. The exit status is tested before
    // the exit code because the code means nothing after a crash.
    if (!ffmpeg.waitForFinished(120000) || ffmpeg.exitStatus() != QProcess::NormalExit || ffmpeg.exitCode() != 0) {
        std::fprintf(stderr, "ffmpeg failed: %s\n%s\n", qPrintable(arguments.join(QLatin1Char(' '))),
                     ffmpeg.readAllStandardError().constData());
        std::abort();
    }
}

QString ffmpeg_tool(const QString &name)
{
    return QFileInfo(QStringLiteral(TAVRINEL_FFMPEG)).dir().filePath(name);
}

QByteArray run_tool(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return "failed: " + process.readAllStandardError();
    return process.readAllStandardOutput();
}

QMap<QString, QString> ffprobe_tags(const QString &path)
{
    const QByteArray json =
        run_tool(ffmpeg_tool(QStringLiteral("ffprobe")),
                 {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                  QStringLiteral("format_tags:stream_tags"), QStringLiteral("-of"), QStringLiteral("json"), path});
    // The "failed: " text of run_tool is not JSON, so a failed ffprobe gives an empty object here
    // and an empty map to the caller.
    const QJsonObject root = QJsonDocument::fromJson(json).object();
    QMap<QString, QString> tags;
    const auto take = [&tags](const QJsonObject &object) {
        const QJsonObject t = object.value(QStringLiteral("tags")).toObject();
        // insert replaces an earlier value, so a stream's tag wins over the container's of the
        // same name, and a later stream's over an earlier one's: TITLE in the container and title
        // in a stream end as the stream's title.
        for (auto it = t.begin(); it != t.end(); ++it)
            tags.insert(it.key().toLower(), it.value().toString());
    };
    take(root.value(QStringLiteral("format")).toObject());
    for (const QJsonValue &stream : root.value(QStringLiteral("streams")).toArray())
        take(stream.toObject());
    return tags;
}

QByteArray read_all(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<unreadable>");
    return file.readAll();
}

bool write_all(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

void make_tone(const QString &path, double seconds, int rate, int channels, double frequency)
{
    run_ffmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                QStringLiteral("sine=frequency=%1:sample_rate=%2:duration=%3").arg(frequency).arg(rate).arg(seconds),
                QStringLiteral("-ac"), QString::number(channels), path});
}

bool start_until_ready(QProcess &child, const QString &program, const QStringList &arguments)
{
    child.setProgram(program);
    child.setArguments(arguments);
    // The child's error output goes straight to the test's own, so the lines read here come from
    // its standard output alone.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start();
    if (!child.waitForStarted(30000))
        return false;
    // Output can arrive in pieces, so this waits until a whole line is buffered; the minute starts
    // again with each piece.
    while (!child.canReadLine()) {
        if (!child.waitForReadyRead(60000))
            return false;
    }
    return child.readLine() == "ready\n";
}

QByteArray next_line(QProcess &child)
{
    while (!child.canReadLine()) {
        if (!child.waitForReadyRead(60000))
            return {};
    }
    // trimmed takes spaces off both ends as well as the line end, and a blank line reads as empty
    // too.
    return child.readLine().trimmed();
}

void rerun_as_unprivileged_user()
{
    // Qt Test takes "function:row" on the command line, which limits the child to the current
    // function and data row.
    const QString function = QString::fromLatin1(QTest::currentTestFunction());
    QString selected = function;
    if (const char *tag = QTest::currentDataTag())
        selected += QLatin1Char(':') + QString::fromUtf8(tag);
    QProcess as_user;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The child cannot count on the parent's home or runtime folder, which belong to another user.
    env.insert(QStringLiteral("HOME"), QDir::tempPath());
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    as_user.setProcessEnvironment(env);
    as_user.setProcessChannelMode(QProcess::MergedChannels);
    as_user.start(QStringLiteral("setpriv"), {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                              QStringLiteral("--clear-groups"),
                                              QCoreApplication::applicationFilePath(), selected});
    QVERIFY2(as_user.waitForFinished(120000), "the run as nobody did not end within two minutes");
    const QByteArray output = as_user.readAll();
    bool passed = false;
    // The opening bracket ends the name, so a test called save is not taken for saveAs.
    const QByteArray passed_line = "::" + function.toUtf8() + '(';
    for (const QByteArray &line : output.split('\n')) {
        if (line.startsWith("QINFO") || line.startsWith("FAIL") || line.startsWith("SKIP") || line.startsWith("   "))
            qInfo("as nobody: %s", line.constData());
        if (line.startsWith("PASS   : ") && line.contains(passed_line))
            passed = true;
    }
    // QVERIFY2 returns from this helper alone, so the calling test has to return by itself
    // afterwards. The PASS line is wanted besides exit code 0, because a skipped test ends with 0
    // as well.
    QVERIFY2(as_user.exitStatus() == QProcess::NormalExit && as_user.exitCode() == 0, output.constData());
    QVERIFY2(passed, output.constData());
}

BusyCores::BusyCores()
{
    // hardware_concurrency may return 0 when the count is unknown; max then makes it one core and
    // two threads. Eight cores give sixteen.
    const unsigned count = 2 * std::max(1u, std::thread::hardware_concurrency());
    for (unsigned i = 0; i < count; ++i)
        threads.emplace_back([this] {
            // volatile keeps the compiler from removing a loop whose result nobody reads.
            volatile unsigned spin = 1;
            while (!stop.load(std::memory_order_relaxed))
                spin = spin * 1664525u + 1013904223u;
        });
}

BusyCores::~BusyCores()
{
    // Has to be set before the joins, which would otherwise wait forever for loops that do not
    // end.
    stop = true;
    for (std::thread &t : threads)
        t.join();
}

} // namespace tavrinel::test

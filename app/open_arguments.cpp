/*
 * Turns command-line arguments, dropped URLs and plain paths into an OpenRequest or a CommandLine,
 * looking at the file system but opening nothing. Dropped URLs and the paths of a normal start
 * meet in sort_open_paths(), which first lets queue_request() claim folders and groups of songs
 * and otherwise fills one song slot and one lyrics slot. Failures travel as translated text inside
 * the result. parse_command_line() adds the exit code to them: 2 for wrong usage, 1 for files that
 * cannot be opened.
 */
#include "app/open_arguments.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace tavrinel {

namespace {

// For messages only: the paths handed on in a request keep Qt's forward slashes.
QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// Why the path cannot be opened, or nothing when it can.
std::optional<QString> refusal(const QFileInfo &file)
{
    // The order picks the right message: a folder also exists, and a missing file is also not a
    // regular one, so the folder test comes first and the existence test before isFile().
    if (file.isDir())
        return QCoreApplication::translate("OpenArguments", "フォルダは開けません: %1").arg(native(file.filePath()));
    if (!file.exists())
        return QCoreApplication::translate("OpenArguments", "ファイルが見つかりません: %1")
            .arg(native(file.filePath()));
    if (!file.isFile())
        return QCoreApplication::translate("OpenArguments", "通常のファイルではありません: %1")
            .arg(native(file.filePath()));
    if (!file.isReadable())
        return QCoreApplication::translate("OpenArguments", "ファイルを読めません: %1").arg(native(file.filePath()));
    return std::nullopt;
}

// "2 two" before "10 ten": runs of digits compare by their value, the rest
// without regard to case.
bool before_by_name(const QString &a, const QString &b)
{
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        // A digit run against a text run is compared as text.
        const bool digits = a.at(i).isDigit() && b.at(j).isDigit();
        qsizetype i_end = i;
        qsizetype j_end = j;
        // Each run holds the characters of the same kind as its first one, so it is never empty
        // and the loop moves on every time.
        while (i_end < a.size() && a.at(i_end).isDigit() == a.at(i).isDigit())
            ++i_end;
        while (j_end < b.size() && b.at(j_end).isDigit() == b.at(j).isDigit())
            ++j_end;
        QStringView run_a = QStringView(a).mid(i, i_end - i);
        QStringView run_b = QStringView(b).mid(j, j_end - j);
        int order = 0;
        // Comparing by length and then by text needs no conversion to an integer, so a run of
        // digits of any length cannot overflow. Leading zeros go first, but one digit stays: "007"
        // against "10" becomes "7" against "10", and the shorter run is the smaller number.
        if (digits) {
            while (run_a.size() > 1 && run_a.front() == u'0')
                run_a = run_a.mid(1);
            while (run_b.size() > 1 && run_b.front() == u'0')
                run_b = run_b.mid(1);
            order = run_a.size() != run_b.size() ? (run_a.size() < run_b.size() ? -1 : 1) : run_a.compare(run_b);
        } else {
            order = run_a.compare(run_b, Qt::CaseInsensitive);
        }
        if (order != 0)
            return order < 0;
        i = i_end;
        j = j_end;
    }
    // One name has run out with everything before it equal, so the one with less left comes first:
    // "song" before "song 2".
    if ((a.size() - i) != (b.size() - j))
        return a.size() - i < b.size() - j;
    // Names that tied so far, such as "01" and "1" or "A" and "a", still get a fixed order.
    // std::sort does not keep equal elements in place, so without this their order could vary.
    return a < b;
}

// Starts from a new request, so a song or lyrics file already sorted is not handed on along with
// the error.
OpenRequest failed(const QString &why)
{
    OpenRequest request;
    request.error = why;
    return request;
}

std::optional<QString> sibling_with_suffix(const QFileInfo &file, const QStringList &suffixes)
{
    const QDir folder = file.absoluteDir();
    // Cuts off only the last suffix: "a.b.mp3" gives "a.b", and the file looked for is "a.b.lrc".
    const QString base = file.completeBaseName();
    for (const QString &suffix : suffixes) {
        const QFileInfo candidate(folder.filePath(base + QLatin1Char('.') + suffix));
        // The first suffix with a readable file wins; an unreadable one is passed over for the
        // next.
        if (candidate.isFile() && candidate.isReadable())
            return candidate.absoluteFilePath();
    }
    return std::nullopt;
}

// Qt's own options for every GUI program (QGuiApplication and QApplication
// take them from the command line themselves); the parser leaves them alone.
QStringList without_qt_gui_options(const QStringList &arguments)
{
    // These take a value, either after "=" or as the next argument, which has to be dropped with
    // them. Left in, it would be taken for a path to open.
    static const QStringList with_value = {
        QStringLiteral("platform"),  QStringLiteral("platformpluginpath"), QStringLiteral("platformtheme"),
        QStringLiteral("plugin"),    QStringLiteral("qwindowgeometry"),    QStringLiteral("qwindowicon"),
        QStringLiteral("qwindowtitle"), QStringLiteral("session"),          QStringLiteral("display"),
        QStringLiteral("name"),      QStringLiteral("geometry"),           QStringLiteral("style"),
        QStringLiteral("stylesheet")};
    static const QStringList alone = {QStringLiteral("reverse"), QStringLiteral("widgetcount"),
                                      QStringLiteral("nograb"), QStringLiteral("dograb")};
    QStringList kept;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        // The first argument is the program, which the parser expects to find there, so it stays
        // whatever it looks like.
        if (i == 0 || !argument.startsWith(QLatin1Char('-'))) {
            kept.append(argument);
            continue;
        }
        // What follows "--" is positional, so a file named "-style" is kept there. The "--" itself
        // stays in for the parser to see.
        if (argument == QStringLiteral("--")) {
            kept.append(arguments.mid(i));
            break;
        }
        // One dash or two name the same option. A lone "-", as in "-o -", leaves an empty name,
        // matches nothing and is kept.
        QString name = argument.mid(argument.startsWith(QStringLiteral("--")) ? 2 : 1);
        const qsizetype equals = name.indexOf(QLatin1Char('='));
        if (equals >= 0) {
            // "--style=fusion" is a single argument, so nothing after it is skipped;
            // "--output=x.lrc" is not in the list and falls through to be kept.
            if (with_value.contains(name.left(equals)))
                continue;
        } else if (with_value.contains(name)) {
            ++i; // and its value
            continue;
        } else if (alone.contains(name)) {
            continue;
        }
        kept.append(argument);
    }
    return kept;
}

} // namespace

const QStringList &audio_extensions()
{
    // The order decides which song matching_song_path() picks when several share a base name: an
    // mp3 before a flac. Entries must be lower case, as has_audio_extension() lowers the suffix
    // before it looks.
    static const QStringList extensions = {QStringLiteral("mp3"), QStringLiteral("wav"), QStringLiteral("ogg"),
                                           QStringLiteral("flac"), QStringLiteral("m4a")};
    return extensions;
}

QString audio_dialog_filter()
{
    QStringList patterns;
    for (const QString &extension : audio_extensions())
        patterns.append(QStringLiteral("*.") + extension);
    // Two filters parted by ";;", the form QFileDialog takes; the first reads "Audio (*.mp3 *.wav
    // *.ogg *.flac *.m4a)".
    return QStringLiteral("Audio (%1);;All files (*.*)").arg(patterns.join(QLatin1Char(' ')));
}

bool has_audio_extension(const QString &path)
{
    return audio_extensions().contains(QFileInfo(path).suffix().toLower());
}

QStringList songs_of_paths(const QStringList &paths)
{
    // The order of paths is kept and sorting is done within one folder at a time. A song named
    // twice comes out twice.
    QStringList songs;
    for (const QString &path : paths) {
        const QFileInfo info(path);
        if (info.isDir()) {
            QStringList names;
            for (const QFileInfo &entry : QDir(path).entryInfoList(QDir::Files | QDir::Readable)) {
                if (has_audio_extension(entry.fileName()))
                    names.append(entry.fileName());
            }
            std::sort(names.begin(), names.end(), before_by_name);
            // Made absolute so that the songs do not depend on the working directory later.
            const QDir folder(info.absoluteFilePath());
            for (const QString &name : std::as_const(names))
                songs.append(folder.absoluteFilePath(name));
        } else if (info.isFile() && has_audio_extension(path)) {
            songs.append(info.absoluteFilePath());
        }
    }
    return songs;
}

// Returns nothing when the paths are not for the queue, and the caller then sorts them one by one,
// where refusal() words what is wrong with a bad path. A folder without songs is different: it
// gives a request with an error, which ends the matter.
std::optional<OpenRequest> queue_request(const QStringList &paths)
{
    qsizetype folders = 0;
    qsizetype songs = 0;
    for (const QString &path : paths) {
        const QFileInfo file(path);
        if (file.isDir())
            ++folders;
        else if (file.isFile() && file.isReadable() && has_audio_extension(path))
            ++songs;
        else
            return std::nullopt;
    }
    // A single song is opened, not queued; two songs or one folder are enough for the queue.
    if (folders == 0 && songs < 2)
        return std::nullopt;
    OpenRequest request;
    request.queue = songs_of_paths(paths);
    // Folders were counted without looking inside, so it shows only here that they hold no songs.
    if (request.queue.isEmpty()) {
        QStringList named;
        for (const QString &path : paths)
            named.append(native(path));
        request.error = QCoreApplication::translate("OpenArguments", "フォルダに曲がありません: %1")
                            .arg(named.join(QStringLiteral(", ")));
    }
    return request;
}

OpenRequest sort_open_paths(const QStringList &paths)
{
    if (paths.isEmpty())
        return failed(QCoreApplication::translate("OpenArguments", "開けるファイルがありません"));
    // Has to come before the loop, where refusal() turns down any folder.
    if (std::optional<OpenRequest> queued = queue_request(paths))
        return *std::move(queued);
    OpenRequest request;
    for (const QString &path : paths) {
        const QFileInfo file(path);
        if (const std::optional<QString> why = refusal(file))
            return failed(*why);
        // A reference to the slot itself, so the test for a second file and the assignment below
        // serve both kinds.
        std::optional<QString> &slot = has_audio_extension(path) ? request.song : request.lyrics;
        // The same file given twice counts as two. Two songs get here only when something else
        // kept them from the queue: "a.mp3", "b.mp3" and "c.txt" fail at "b.mp3".
        if (slot) {
            const QString twice = has_audio_extension(path)
                ? QCoreApplication::translate("OpenArguments", "曲は一度に一つだけ開けます: %1, %2")
                : QCoreApplication::translate("OpenArguments", "歌詞ファイルは一度に一つだけ開けます: %1, %2");
            return failed(twice.arg(native(*slot), native(file.absoluteFilePath())));
        }
        slot = file.absoluteFilePath();
    }
    return request;
}

OpenRequest sort_dropped_urls(const QList<QUrl> &urls)
{
    QStringList paths;
    for (const QUrl &url : urls) {
        if (!url.isLocalFile())
            return failed(QCoreApplication::translate("OpenArguments", "ローカルのファイルではありません: %1")
                              .arg(url.toDisplayString()));
        paths.append(url.toLocalFile());
    }
    // A drop without URLs fails there as an empty list.
    return sort_open_paths(paths);
}

std::optional<QString> matching_lyrics_path(const QString &song)
{
    return sibling_with_suffix(QFileInfo(song), {QStringLiteral("lrc"), QStringLiteral("txt")});
}

std::optional<QString> matching_song_path(const QString &lyrics)
{
    return sibling_with_suffix(QFileInfo(lyrics), audio_extensions());
}

namespace {

// Checks the usage alone: whether the paths exist or can be read is not looked at, and they are
// passed on as typed.
CommandLine draft_command_line(const QStringList &paths, const QString &output, bool words, bool force, bool all)
{
    CommandLine result;
    // Begins as a usage error, so an early return has only to set its text; the two successful
    // ends reset both action and exit code.
    result.action = CommandLine::Action::Fail;
    result.exit_code = 2;
    if (all) {
        if (paths.size() != 1) {
            result.text = QCoreApplication::translate("OpenArguments", "--draft --all にはフォルダを一つ指定します");
            return result;
        }
        if (!output.isEmpty() || force) {
            result.text = QCoreApplication::translate(
                "OpenArguments", "--draft --all は各曲の横に LRC を書き出すので、-o と --force は使えません");
            return result;
        }
        result.action = CommandLine::Action::Draft;
        result.exit_code = 0;
        result.draft.song = paths.at(0);
        result.draft.words = words;
        result.draft.all = true;
        return result;
    }
    // The order counts here, unlike for opening: the first path is taken as the song whatever its
    // extension.
    if (paths.size() != 2) {
        result.text = QCoreApplication::translate("OpenArguments", "--draft には曲と歌詞ファイルをこの順に一つずつ指定します");
        return result;
    }
    if (output.isEmpty()) {
        result.text = QCoreApplication::translate("OpenArguments", "--draft には書き出し先 -o OUT が要ります");
        return result;
    }
    result.action = CommandLine::Action::Draft;
    result.exit_code = 0;
    // Filled by position, so it follows the order of members in DraftCommand; all keeps its
    // default of false.
    result.draft = {paths.at(0), paths.at(1), output, words, force};
    return result;
}

} // namespace

CommandLine parse_command_line(const QStringList &arguments, const QString &version)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QCoreApplication::translate("OpenArguments",
                                    "曲を再生しながら歌詞にタイムタグを付け、LRC ファイルを書き出します。\n"
                                    "曲と歌詞ファイルは順不同で指定できます。\n"
                                    "曲をいくつも、またはフォルダを指定すると、その曲を曲キューに加えます。"));
    parser.addPositionalArgument(QStringLiteral("SONG"),
                                 QCoreApplication::translate("OpenArguments", "開く曲 (%1)")
                                     .arg(audio_extensions().join(QStringLiteral(", "))),
                                 QStringLiteral("[SONG]"));
    parser.addPositionalArgument(QStringLiteral("LYRICS"),
                                 QCoreApplication::translate("OpenArguments", "開く歌詞ファイル (.lrc, .txt など)"),
                                 QStringLiteral("[LYRICS]"));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version_option = parser.addVersionOption();
    const QCommandLineOption draft_option(
        QStringLiteral("draft"),
        QCoreApplication::translate("OpenArguments",
                                    "ウィンドウを開かずに、曲 SONG と歌詞 LYRICS から全行のタイムタグの下書きを作り、"
                                    "-o のファイルに LRC で書き出します (打ってあるタイムタグはそのまま残します)"));
    const QCommandLineOption words_option(
        QStringLiteral("words"), QCoreApplication::translate("OpenArguments", "--draft で単語ごとのタイムタグも下書きします"));
    // The long name stands last because the message about options without --draft names an option
    // by its last name.
    const QCommandLineOption output_option(
        {QStringLiteral("o"), QStringLiteral("output")},
        QCoreApplication::translate("OpenArguments", "--draft の書き出し先 (- で標準出力)"), QStringLiteral("OUT"));
    const QCommandLineOption force_option(
        QStringLiteral("force"), QCoreApplication::translate("OpenArguments", "--draft で既にある書き出し先を上書きします"));
    const QCommandLineOption all_option(
        QStringLiteral("all"),
        QCoreApplication::translate("OpenArguments",
                                    "--draft でフォルダ FOLDER の歌詞のある曲をすべて下書きし、LRC のない曲の横に "
                                    "<曲名>.lrc を書き出します (タイムタグのある歌詞の曲は飛ばします)"));
    parser.addOptions({draft_option, words_option, output_option, force_option, all_option});

    CommandLine result;
    // parse() reports back, where process() would print and end the program itself; here the
    // caller does that from the result.
    if (!parser.parse(without_qt_gui_options(arguments))) {
        result.action = CommandLine::Action::Fail;
        result.text = parser.errorText();
        result.exit_code = 2;
        return result;
    }
    // addHelpOption() also registers "help-all" but returns only the help option, so the other is
    // asked for by name. Help and version come before the usage checks, so "--draft --help" prints
    // the help instead of complaining about paths.
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
        result.action = CommandLine::Action::Print;
        result.text = parser.helpText();
        return result;
    }
    if (parser.isSet(version_option)) {
        result.action = CommandLine::Action::Print;
        result.text = QStringLiteral("tavrinel %1\n").arg(version);
        return result;
    }
    const QStringList paths = parser.positionalArguments();
    // Returns before sort_open_paths(), so the files of a draft are never sorted or checked here.
    if (parser.isSet(draft_option))
        return draft_command_line(paths, parser.value(output_option), parser.isSet(words_option),
                                  parser.isSet(force_option), parser.isSet(all_option));
    for (const QCommandLineOption *only_for_draft : {&words_option, &output_option, &force_option, &all_option}) {
        if (parser.isSet(*only_for_draft)) {
            result.action = CommandLine::Action::Fail;
            result.text = QCoreApplication::translate("OpenArguments", "--%1 は --draft と一緒にだけ使えます")
                              .arg(only_for_draft->names().constLast());
            result.exit_code = 2;
            return result;
        }
    }
    // A start without files: the action stays Run with an empty request, whose ok() is true.
    if (paths.isEmpty())
        return result;
    result.request = sort_open_paths(paths);
    // Tested before the request's own error, so three lyrics files are reported as too many, with
    // exit code 2, and not as two lyrics files with 1. More than two paths pass only when they
    // filled the queue.
    if (paths.size() > 2 && result.request.queue.isEmpty()) {
        result.action = CommandLine::Action::Fail;
        result.text = QCoreApplication::translate("OpenArguments", "開けるのは曲と歌詞ファイルの二つまでです");
        result.exit_code = 2;
        return result;
    }
    if (!result.request.ok()) {
        result.action = CommandLine::Action::Fail;
        result.text = result.request.error;
        result.exit_code = 1;
    }
    return result;
}

} // namespace tavrinel

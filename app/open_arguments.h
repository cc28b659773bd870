#pragma once

// Which of the files handed to the program (dropped on the window or named on
// its command line) is the song and which the lyrics, the command-line parser,
// and the song's matching lyrics file beside it (and the other way round).
// No widgets: the window and main() only act on what these decide.

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace tavrinel {

// The extensions the open-audio dialog offers, lower case, without the dot.
[[nodiscard]] const QStringList &audio_extensions();
// The open-audio dialog's filter, built from audio_extensions().
[[nodiscard]] QString audio_dialog_filter();
// Whether the file's extension is one of audio_extensions(), in any case.
[[nodiscard]] bool has_audio_extension(const QString &path);

// At most one song and one lyrics file to open, or songs for the queue, or
// why none may be opened.
struct OpenRequest {
    std::optional<QString> song;
    std::optional<QString> lyrics;
    QStringList queue; // the songs of folders or of several songs, in order
    QString error; // empty when the request may be carried out

    [[nodiscard]] bool ok() const { return error.isEmpty(); }
};

// An audio file is the song; any other file is the lyrics. Folders and
// songs alone, with a folder among them or more than one song, are songs for
// the queue (none at all fails). A missing or unreadable file, a folder or
// two songs beside lyrics, two lyrics files or no file at all make the whole
// request fail, so that nothing is half opened.
[[nodiscard]] OpenRequest sort_open_paths(const QStringList &paths);
// The same for dropped URLs; one that is not a local file fails the request.
[[nodiscard]] OpenRequest sort_dropped_urls(const QList<QUrl> &urls);

// The songs of paths in order: a folder gives its songs by name, numbers by
// their value ("2" before "10"), not those of folders inside it; a song
// stays; anything else is no song and is left out.
[[nodiscard]] QStringList songs_of_paths(const QStringList &paths);

// The lyrics file beside the song with its base name: .lrc first, then .txt.
[[nodiscard]] std::optional<QString> matching_lyrics_path(const QString &song);
// The song beside the lyrics file with its base name, in the order of audio_extensions().
[[nodiscard]] std::optional<QString> matching_song_path(const QString &lyrics);

// A draft of the whole song written without a window: --draft SONG LYRICS -o OUT.
struct DraftCommand {
    QString song;
    QString lyrics;
    QString output; // "-": the standard output
    bool words = false; // draft word tags too
    bool force = false; // replace an existing output file
    // --all: every song of the folder (song) drafted beside itself, no lyrics or output named.
    bool all = false;
};

// What the command line asks for.
struct CommandLine {
    enum class Action { Run, Print, Fail, Draft };
    Action action = Action::Run;
    QString text;        // printed to the output (Print) or the error output (Fail)
    OpenRequest request; // the files to open (Run)
    DraftCommand draft;  // the draft to write (Draft)
    int exit_code = 0;   // for Print and Fail
};

// arguments as QCoreApplication::arguments() gives them, the program first.
[[nodiscard]] CommandLine parse_command_line(const QStringList &arguments, const QString &version);

} // namespace tavrinel

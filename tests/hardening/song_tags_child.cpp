// Helper process of the tag kill test: reads an LRC document, says "ready"
// on standard output, then writes it into the song's tags with the
// program's own routine. The test kills it at a random moment.
//
//   song_tags_child SONG DOCUMENT

#include "lyrics/lyrics_file.h"
#include "lyrics/song_tags.h"

#include <QCoreApplication>
#include <QString>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: song_tags_child SONG DOCUMENT\n");
        return 2;
    }
    tavrinel::ParsedLyrics document;
    try {
        document = tavrinel::parse_lrc_or_txt(args[2]);
    } catch (const tavrinel::UserFacingError &e) {
        std::fprintf(stderr, "%s\n", e.message().toUtf8().constData());
        return 2;
    }
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    try {
        tavrinel::write_lyrics_to_song(args[1], document.metadata, document.lines, QStringLiteral("lf"));
    } catch (const tavrinel::SongTagError &e) {
        std::fprintf(stderr, "%s\n", tavrinel::song_tag_error_message(e).toUtf8().constData());
        return 1;
    }
    return 0;
}

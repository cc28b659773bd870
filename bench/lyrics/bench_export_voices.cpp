// Exporting 100,000 lines with voices and layers in each format: three
// singers (one a group) taking turns, every line with a translation and
// every other one with a romanisation, one row in five background vocals of
// the line above, one line in four timed word by word. Each format's voiced
// cues, bytes and written file, and the enhanced LRC's lines and bytes,
// against the 300 ms an export may take; the same lines without voices are
// measured beside them, for the cost of the voices.

#include "lyrics/line_voices.h"
#include "lyrics/lyric_cues.h"
#include "lyrics/lyrics_file.h"
#include "lyrics/subtitle_export.h"
#include "lyrics/time_tags.h"
#include "lyrics/word_tags.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace Qt::StringLiterals;
using namespace tavrinel;

namespace {

constexpr int LINES = 100000;
constexpr double TARGET_MS = 300.0;
constexpr int RUNS = 7;

struct Song {
    QStringList lines;
    LyricsVoices voices;
};

Song make_song()
{
    Song song;
    song.lines.reserve(LINES);
    song.voices.singers = {{u"v1"_s, u"Aoi"_s, SingerKind::person},
                           {u"v2"_s, u"Ren"_s, SingerKind::person},
                           {u"v1000"_s, u"全員"_s, SingerKind::group}};
    song.voices.lines.reserve(LINES);
    for (int i = 0; i < LINES; ++i) {
        const qint64 ms = qint64(i) * 2000;
        LineVoice voice;
        if (i % 5 == 4) {
            voice.background = true;
            song.lines.append(ms_to_tag(ms) + ms_to_word_tag(ms) + u"ooh "_s + ms_to_word_tag(ms + 500) + u"ah"_s
                              + ms_to_word_tag(ms + 1200));
        } else if (i % 4 == 0) {
            song.lines.append(ms_to_tag(ms) + ms_to_word_tag(ms) + u"夜明けの "_s + ms_to_word_tag(ms + 400)
                              + u"歌が "_s + ms_to_word_tag(ms + 900) + u"聴こえる %1"_s.arg(i)
                              + ms_to_word_tag(ms + 1700));
        } else {
            song.lines.append(ms_to_tag(ms) + u"歌詞の行 %1 some words of the song"_s.arg(i));
        }
        if (!voice.background)
            voice.singer = song.voices.singers.at(i % 3).id;
        voice.set_layer(LayerKind::translation, u"the translation of line %1"_s.arg(i), u"en"_s);
        if (i % 2 == 0)
            voice.set_layer(LayerKind::roman, u"yoake no uta ga %1"_s.arg(i), u"ja-Latn"_s);
        song.voices.lines.append(voice);
    }
    return song;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Median wall-clock milliseconds of RUNS runs of make, the size of what it made.
std::pair<double, qsizetype> measure(const std::function<QByteArray()> &make, const QString &path)
{
    std::vector<double> times;
    qsizetype size = 0;
    for (int run = 0; run < RUNS; ++run) {
        QElapsedTimer clock;
        clock.start();
        const QByteArray bytes = make();
        write_file_atomically(path, bytes);
        times.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
        size = bytes.size();
    }
    return {median(times), size};
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const Song song = make_song();
    const LyricsMetadata metadata{u"題名"_s, u"歌手"_s, u"アルバム"_s, {}, {}};
    CueOptions options;
    options.song_length_ms = qint64(LINES) * 2000 + 5000;
    QTemporaryDir dir;

    std::printf("%d lines with voices and layers; median of %d runs (cues, bytes and file), target %.0f ms\n", LINES,
                RUNS, TARGET_MS);
    std::vector<double> cue_ms;
    for (int run = 0; run < RUNS; ++run) {
        QElapsedTimer clock;
        clock.start();
        const QList<VoicedCue> cues = build_voiced_cues(song.lines, song.voices, options);
        cue_ms.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
    }
    std::printf("  voiced cues alone: %.1f ms\n", median(cue_ms));
    std::printf("  %-6s %9s %12s %8s %16s %8s\n", "", "size", "with voices", "ratio", "without voices", "ratio");
    const auto row = [&](const char *name, const std::function<QByteArray(const LyricsVoices &)> &make) {
        const QString path = QDir(dir.path()).filePath(u"lyrics."_s + QString::fromUtf8(name));
        const auto [voiced_ms, size] = measure([&] { return make(song.voices); }, path);
        const auto [plain_ms, plain_size] = measure([&] { return make(LyricsVoices{}); }, path);
        (void)plain_size;
        std::printf("  %-6s %6.1f MB %9.1f ms %8.2f %13.1f ms %8.2f\n", name,
                    static_cast<double>(size) / (1024.0 * 1024.0), voiced_ms, voiced_ms / TARGET_MS, plain_ms,
                    voiced_ms / plain_ms);
    };
    for (const ExportFormatInfo &info : EXPORT_FORMATS) {
        row(info.suffix.mid(1).toUtf8().constData(), [&](const LyricsVoices &voices) {
            return build_voiced_export_bytes(info.format, build_voiced_cues(song.lines, voices, options), metadata,
                                             voices.singers, u"crlf"_s);
        });
    }
    row("lrc", [&](const LyricsVoices &voices) {
        return build_lrc_bytes(metadata, write_voiced_lrc(song.lines, voices), u"crlf"_s);
    });
    std::printf("  (the last column: with voices against without)\n");
    return 0;
}

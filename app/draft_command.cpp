/*
 * Runs the drafts asked for on the command line. A single song goes through run_draft_command:
 * lyrics read, song heard, lines drafted, and the LRC sent to a file or to standard output. A
 * folder goes through draft_beside_song, one song after another, with a line of result for each.
 * Both ways meet in draft_inputs, which prepares the lines for the draft, and with_draft, which
 * puts its stamps back into them. Messages and progress go to err, so that out carries only the
 * results.
 */
#include "app/draft_command.h"

#include "app/draft_beside.h"

#include "lyrics/line_times.h"
#include "lyrics/lyrics_file.h"
#include "lyrics/time_tags.h"
#include "lyrics/word_segments.h"
#include "lyrics/word_tags.h"
#include "waveform/audio_decode.h"
#include "waveform/spectrogram.h"
#include "waveform/voice_onsets.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <unistd.h>

namespace tavrinel {

namespace {

// One line: a decoder's error carries its command and output on lines after the first.
QString first_line(const QString &text)
{
    return text.section(QLatin1Char('\n'), 0, 0).trimmed();
}

void say(std::FILE *err, const QString &message)
{
    std::fprintf(err, "tavrinel: %s\n", qPrintable(first_line(message)));
}

// The shares of the work: decoding is the longest, then the spectrogram.
constexpr double DECODE_SHARE = 0.5;
// The three shares add up to 0.9; the remaining 0.1 is left for the drafting itself.
constexpr double SPECTROGRAM_SHARE = 0.3;
constexpr double ONSETS_SHARE = 0.1;

// A percentage that rewrites itself on one line of a terminal. When the stream is a file or a pipe
// it stays silent, so logs get no carriage returns. Call end() before anything else is printed, or
// the text would run on in the same line.
class Progress
{
public:
    explicit Progress(std::FILE *err)
        : stream(err)
        , shown(isatty(fileno(err)) == 1)
    {
    }
    void show(double done)
    {
        if (!shown)
            return;
        // Clamped first, so a value slightly outside 0..1 cannot show -1 % or 101 %; 0.847 shows
        // as 85 %.
        const int percent = static_cast<int>(std::lround(std::clamp(done, 0.0, 1.0) * 100.0));
        // Many calls fall on the same percent; only a change is printed.
        if (percent == last)
            return;
        last = percent;
        std::fprintf(stream, "\r%s", qPrintable(QCoreApplication::translate("DraftCommand", "下書きしています… %1 %").arg(percent)));
        // The text has no newline, so without the flush it could stay in the buffer.
        std::fflush(stream);
    }
    void end()
    {
        // With nothing shown yet there is no line to finish, and no empty one is printed.
        if (shown && last >= 0) {
            std::fputs("\n", stream);
            std::fflush(stream);
        }
    }

private:
    std::FILE *stream;
    bool shown;
    // -1 is no percentage, so the first call prints even at 0 %.
    int last = -1;
};

} // namespace

// Gives one input per line, blank ones included, so that an input's index is also its line's row;
// leaving a line out would shift the stamps of those after it.
std::vector<DraftLineInput> draft_inputs(const QStringList &lines)
{
    std::vector<DraftLineInput> inputs;
    inputs.reserve(static_cast<std::size_t>(lines.size()));
    for (const QString &line : lines) {
        DraftLineInput input;
        input.text = line_text_without_tags(line, true, true);
        input.blank = input.text.trimmed().isEmpty();
        const LineTimes times = read_line_times(line);
        // A time already in the line becomes its anchor: the line's first tag, or else the first
        // word that has one. With word starts of (none, 12000, 13000) the anchor is 12000; a line
        // without times gets none.
        if (times.first_tag) {
            input.anchor_ms = times.first_tag;
        } else {
            for (const std::optional<qint64> &word : times.word_starts) {
                if (word) {
                    input.anchor_ms = word;
                    break;
                }
            }
        }
        inputs.push_back(input);
    }
    return inputs;
}

// Returns a copy of the lines in which the drafted ones carry their new stamps. Lines the draft
// does not name keep their text and tags as they are.
QStringList with_draft(const QStringList &lines, const DraftResult &draft, WordSplit split)
{
    QStringList out = lines;
    for (const DraftedLine &drafted : draft.lines) {
        // A row outside the lines is passed over instead of being used as an index.
        if (drafted.row < 0 || drafted.row >= out.size())
            continue;
        // The old tags go first, so a line drafted again does not end up with two sets.
        QString text = line_text_without_tags(out.at(drafted.row), true, true);
        if (!drafted.word_starts_ms.empty()) {
            const LineSegments parts = segment_line(text, split);
            // The draft and the split may disagree on the number of words: with 5 starts and 4
            // segments the first 4 are used, and with 3 starts the fourth word gets no tag.
            const auto count = std::min<std::size_t>(drafted.word_starts_ms.size(),
                                                     static_cast<std::size_t>(parts.segments.size()));
            // From the last word back, so that the places before stay where they are.
            for (auto w = static_cast<qsizetype>(count) - 1; w >= 0; --w) {
                const WordSegment &segment = parts.segments.at(w);
                text.replace(segment.mark_start, segment.mark_length,
                             ms_to_word_tag(drafted.word_starts_ms[static_cast<std::size_t>(w)]));
            }
        }
        // The line's tag comes last, because the segments' places were counted in the text without
        // it.
        out[drafted.row] = ms_to_tag(drafted.start_ms) + text;
    }
    return out;
}

// Drafts every song found in the folder, each beside itself. One that fails is reported and the
// run goes on; the exit status tells at the end whether any did.
int run_draft_all_command(const QString &folder, bool words, std::FILE *out, std::FILE *err)
{
    const QString shown_folder = QDir::toNativeSeparators(folder);
    if (!QFileInfo(folder).isDir()) {
        say(err, QCoreApplication::translate("DraftCommand", "フォルダが見つかりません: %1").arg(shown_folder));
        return 1;
    }
    const QStringList songs = songs_of_paths({folder});
    if (songs.isEmpty()) {
        say(err, QCoreApplication::translate("DraftCommand", "フォルダに曲がありません: %1").arg(shown_folder));
        // A folder without songs is worth a message but is no failure.
        return 0;
    }
    DraftOptions options;
    options.words = words;
    int drafted = 0;
    int skipped = 0;
    int failed = 0;
    for (const QString &song : songs) {
        // A new one for each song, so its count starts again from nothing shown.
        Progress progress(err);
        const SongDraftOutcome outcome =
            draft_beside_song(song, options, {}, [&progress](double done) { progress.show(done); });
        // Ends the percentage's line first, since out and err are often the same terminal.
        progress.end();
        const QString name = QFileInfo(song).fileName();
        QString line;
        switch (outcome.kind) {
        case SongDraftOutcome::Kind::drafted:
            ++drafted;
            line = QCoreApplication::translate("DraftCommand", "下書きしました: %1 → %2")
                       .arg(name, QFileInfo(outcome.written).fileName());
            break;
        case SongDraftOutcome::Kind::skipped:
            ++skipped;
            line = QCoreApplication::translate("DraftCommand", "飛ばしました: %1 (%2)").arg(name, outcome.reason);
            break;
        case SongDraftOutcome::Kind::failed:
        // The stop token passed above is empty and can never ask for a stop, so this case is here
        // for completeness and counts as a failure.
        case SongDraftOutcome::Kind::stopped:
            ++failed;
            line = QCoreApplication::translate("DraftCommand", "失敗しました: %1 (%2)").arg(name, first_line(outcome.reason));
            break;
        }
        std::fprintf(out, "%s\n", qPrintable(line));
        // Lets a reader of a pipe see each song as it is done, not all of them at the end.
        std::fflush(out);
    }
    std::fprintf(out, "%s\n",
                 qPrintable(QCoreApplication::translate("DraftCommand", "下書き %1 曲、飛ばした曲 %2、失敗 %3 曲")
                                .arg(drafted)
                                .arg(skipped)
                                .arg(failed)));
    std::fflush(out);
    // Skipped songs do not count: 3 drafted, 2 skipped and 0 failed gives 0, while a single
    // failure gives 1.
    return failed > 0 ? 1 : 0;
}

int run_draft_command(const DraftCommand &request, std::FILE *out, std::FILE *err)
{
    // Here request.song is the folder; the lyrics, output and force of the request are not used.
    if (request.all)
        return run_draft_all_command(request.song, request.words, out, err);
    const bool to_output = request.output == QStringLiteral("-");
    // Asked before the long work, so that nobody waits for a draft that cannot be written.
    if (!to_output && !request.force && QFileInfo::exists(request.output)) {
        say(err, QCoreApplication::translate("DraftCommand", "書き出し先がすでにあります (上書きするには --force): %1")
                     .arg(QDir::toNativeSeparators(request.output)));
        return 1;
    }
    ParsedLyrics lyrics;
    try {
        // The lyrics are read before the song for the same reason: a mistake in them shows at
        // once.
        lyrics = parse_lrc_or_txt(request.lyrics);
    } catch (const UserFacingError &error) {
        say(err, error.message()); // it names the file and why

        return 1;
    }

    Progress progress(err);
    progress.show(0.0);
    Spectrogram spectrogram;
    try {
        spectrogram = song_spectrogram(request.song);
    } catch (const UserFacingError &error) {
        progress.end();
        say(err, error.message());
        return 1;
    }
    // song_spectrogram reports nothing while it works, so the display goes from 0 % straight to 80
    // %.
    progress.show(DECODE_SHARE + SPECTROGRAM_SHARE);
    const std::vector<VoiceOnset> onsets = detect_voice_onsets_with_strength(spectrogram);
    progress.show(DECODE_SHARE + SPECTROGRAM_SHARE + ONSETS_SHARE);

    // Unlike a draft beside a song, lyrics with stamps are accepted here; their times go in as
    // anchors.
    const std::vector<DraftLineInput> inputs = draft_inputs(lyrics.lines);
    DraftOptions options;
    options.words = request.words;
    const DraftResult draft = draft_song(spectrogram, onsets, inputs, options, {}, [&progress](double done) {
        // Fills the last tenth: done = 0.5 gives 0.9 + 0.1 * 0.5, shown as 95 %.
        progress.show(DECODE_SHARE + SPECTROGRAM_SHARE + ONSETS_SHARE +
                      (1.0 - DECODE_SHARE - SPECTROGRAM_SHARE - ONSETS_SHARE) * done);
    });
    // Before the messages below, which would otherwise follow the percentage on its line.
    progress.end();
    if (!draft.voice_found) {
        say(err, QCoreApplication::translate("DraftCommand", "曲に歌声が見つかりません: %1").arg(QDir::toNativeSeparators(request.song)));
        return 1;
    }

    const QByteArray bytes = drafted_lrc_bytes(lyrics, draft, options);
    if (to_output) {
        // The flush is checked as well as the count, because buffered output may meet a full disk
        // or a closed pipe only when it is flushed.
        if (std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), out) !=
                static_cast<std::size_t>(bytes.size()) ||
            std::fflush(out) != 0) {
            say(err, QCoreApplication::translate("DraftCommand", "標準出力に書き出せません"));
            return 1;
        }
        return 0;
    }
    try {
        write_file_atomically(request.output, bytes);
    } catch (const UserFacingError &error) {
        say(err, QCoreApplication::translate("DraftCommand", "書き出せません: %1").arg(error.message()));
        return 1;
    }
    return 0;
}

} // namespace tavrinel

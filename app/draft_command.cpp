#include "app/draft_command.h"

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
constexpr double SPECTROGRAM_SHARE = 0.3;
constexpr double ONSETS_SHARE = 0.1;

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
        const int percent = static_cast<int>(std::lround(std::clamp(done, 0.0, 1.0) * 100.0));
        if (percent == last)
            return;
        last = percent;
        std::fprintf(stream, "\r%s", qPrintable(QCoreApplication::translate("DraftCommand", "下書きしています… %1 %").arg(percent)));
        std::fflush(stream);
    }
    void end()
    {
        if (shown && last >= 0) {
            std::fputs("\n", stream);
            std::fflush(stream);
        }
    }

private:
    std::FILE *stream;
    bool shown;
    int last = -1;
};

} // namespace

std::vector<DraftLineInput> draft_inputs(const QStringList &lines)
{
    std::vector<DraftLineInput> inputs;
    inputs.reserve(static_cast<std::size_t>(lines.size()));
    for (const QString &line : lines) {
        DraftLineInput input;
        input.text = line_text_without_tags(line, true, true);
        input.blank = input.text.trimmed().isEmpty();
        const LineTimes times = read_line_times(line);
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

QStringList with_draft(const QStringList &lines, const DraftResult &draft, WordSplit split)
{
    QStringList out = lines;
    for (const DraftedLine &drafted : draft.lines) {
        if (drafted.row < 0 || drafted.row >= out.size())
            continue;
        QString text = line_text_without_tags(out.at(drafted.row), true, true);
        if (!drafted.word_starts_ms.empty()) {
            const LineSegments parts = segment_line(text, split);
            const auto count = std::min<std::size_t>(drafted.word_starts_ms.size(),
                                                     static_cast<std::size_t>(parts.segments.size()));
            // From the last word back, so that the places before stay where they are.
            for (auto w = static_cast<qsizetype>(count) - 1; w >= 0; --w) {
                const WordSegment &segment = parts.segments.at(w);
                text.replace(segment.mark_start, segment.mark_length,
                             ms_to_word_tag(drafted.word_starts_ms[static_cast<std::size_t>(w)]));
            }
        }
        out[drafted.row] = ms_to_tag(drafted.start_ms) + text;
    }
    return out;
}

int run_draft_command(const DraftRequest &request, std::FILE *out, std::FILE *err)
{
    const bool to_output = request.output == QStringLiteral("-");
    if (!to_output && !request.force && QFileInfo::exists(request.output)) {
        say(err, QCoreApplication::translate("DraftCommand", "書き出し先がすでにあります (上書きするには --force): %1")
                     .arg(QDir::toNativeSeparators(request.output)));
        return 1;
    }
    ParsedLyrics lyrics;
    try {
        lyrics = parse_lrc_or_txt(request.lyrics);
    } catch (const UserFacingError &error) {
        say(err, error.message()); // it names the file and why

        return 1;
    }

    Progress progress(err);
    progress.show(0.0);
    DecodedAudio audio;
    try {
        audio = load_audio_any(request.song, std::nullopt, true);
    } catch (const UserFacingError &error) {
        progress.end();
        const QString song = QDir::toNativeSeparators(request.song);
        say(err, QFileInfo::exists(request.song)
                     ? QCoreApplication::translate("DraftCommand", "曲を読めません: %1 (%2)").arg(song, first_line(error.message()))
                     : QCoreApplication::translate("DraftCommand", "曲が見つかりません: %1").arg(song));
        return 1;
    }
    progress.show(DECODE_SHARE);
    const Spectrogram spectrogram = Spectrogram::from_samples_released(audio.channels.front(), audio.rate);
    audio = DecodedAudio{};
    progress.show(DECODE_SHARE + SPECTROGRAM_SHARE);
    const std::vector<VoiceOnset> onsets = detect_voice_onsets_with_strength(spectrogram);
    progress.show(DECODE_SHARE + SPECTROGRAM_SHARE + ONSETS_SHARE);

    const std::vector<DraftLineInput> inputs = draft_inputs(lyrics.lines);
    DraftOptions options;
    options.words = request.words;
    const DraftResult draft = draft_song(spectrogram, onsets, inputs, options, {}, [&progress](double done) {
        progress.show(DECODE_SHARE + SPECTROGRAM_SHARE + ONSETS_SHARE +
                      (1.0 - DECODE_SHARE - SPECTROGRAM_SHARE - ONSETS_SHARE) * done);
    });
    progress.end();
    if (!draft.voice_found) {
        say(err, QCoreApplication::translate("DraftCommand", "曲に歌声が見つかりません: %1").arg(QDir::toNativeSeparators(request.song)));
        return 1;
    }

    const QByteArray bytes =
        build_lrc_bytes(lyrics.metadata, with_draft(lyrics.lines, draft, options.word_split), QStringLiteral("lf"));
    if (to_output) {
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

/*
 * Makes one LRC for one song without asking anything. draft_beside_song runs the cheap checks
 * first (an LRC there, lyrics found, no stamps yet), then the long work of decoding and drafting,
 * and last hands the bytes to write_new_file. The helpers throw UserFacingError, which it turns
 * into an outcome with a reason, so a caller working through many songs can go on to the next. A
 * stop is looked at between the steps.
 */
#include "app/draft_beside.h"

#include "app/draft_command.h"
#include "app/open_arguments.h"
#include "app/song_queue.h"
#include "common/user_facing_error.h"
#include "lyrics/song_tags.h"
#include "waveform/audio_decode.h"
#include "waveform/song_analysis.h"
#include "waveform/spectrogram.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstring>
#include <exception>
#include <unistd.h>

namespace tavrinel {

namespace {

// An error's text may run over several lines, while a reason has room for one.
QString first_line(const QString &text)
{
    return text.section(QLatin1Char('\n'), 0, 0).trimmed();
}

// The shares of the work: decoding and hearing the song is most of it.
constexpr double HEARING_SHARE = 0.8;

} // namespace

// Read as the render reads it, block by block: the mono mix's spectrogram
// and, for a stereo song, the voice heard from the middle, never holding the
// song's samples.
Spectrogram song_spectrogram(const QString &song)
{
    SongAnalysis analysis(1);
    try {
        stream_audio_any(song, analysis);
    } catch (const UserFacingError &error) {
        // Whether the file exists is asked only after reading failed, to choose between the two
        // messages.
        const QString name = QDir::toNativeSeparators(song);
        throw UserFacingError(QFileInfo::exists(song) ? QCoreApplication::translate("DraftBeside", "曲を読めません: %1 (%2)").arg(name, first_line(error.message()))
                                                      : QCoreApplication::translate("DraftBeside", "曲が見つかりません: %1").arg(name));
    }
    const SongAnalysis::Result heard = analysis.finish({});
    // A song whose analysis gives no spectrogram yields an empty one, not an error.
    return heard.song.spectrogram ? *heard.song.spectrogram : Spectrogram{};
}

QByteArray drafted_lrc_bytes(const ParsedLyrics &lyrics, const DraftResult &draft, const DraftOptions &options)
{
    // The words are split by the same options the draft was made with, so that its word starts
    // meet the right words.
    return build_lrc_bytes(lyrics.metadata, with_draft(lyrics.lines, draft, options.word_split), QStringLiteral("lf"));
}

void write_new_file(const QString &path, const QByteArray &bytes)
{
    const QString target = QDir::toNativeSeparators(path);
    // An early answer for the usual case; the link below is what really keeps an existing file
    // from being replaced.
    if (QFileInfo::exists(path))
        throw UserFacingError(QCoreApplication::translate("DraftBeside", "書き出し先がすでにあります: %1").arg(target));
    // Written whole under another name, then linked to its own: the link
    // fails when a file of that name came meanwhile, where a rename would
    // replace it.
    QTemporaryFile part(QFileInfo(path).absolutePath() + QStringLiteral("/.tavrinel-draft-XXXXXX"));
    // The temporary file lies in the target's own folder because a hard link cannot cross file
    // systems.
    if (!part.open())
        throw UserFacingError(QCoreApplication::translate("DraftBeside", "書き出せません: %1 (%2)").arg(target, part.errorString()));
    // A short write, a failed flush or a failed sync ends here, before the target's name exists,
    // so no partial file can appear under it.
    if (part.write(bytes) != bytes.size() || !part.flush() || ::fsync(part.handle()) != 0)
        throw UserFacingError(QCoreApplication::translate("DraftBeside", "書き出せません: %1 (%2)").arg(target, part.errorString()));
    if (::link(QFile::encodeName(part.fileName()).constData(), QFile::encodeName(path).constData()) != 0) {
        // errno is kept at once, since the calls that build the message may change it.
        const int why = errno;
        throw UserFacingError(why == EEXIST ? QCoreApplication::translate("DraftBeside", "書き出し先がすでにあります: %1").arg(target)
                                            : QCoreApplication::translate("DraftBeside", "書き出せません: %1 (%2)").arg(target, QString::fromLocal8Bit(std::strerror(why))));
    }
    // part removes its own name as it goes.
}

QString lrc_beside(const QString &song)
{
    const QFileInfo info(song);
    // Only the last suffix goes: "a.b.flac" gives "a.b.lrc".
    return info.dir().filePath(info.completeBaseName() + QStringLiteral(".lrc"));
}

SongDraftOutcome draft_beside_song(const QString &song, const DraftOptions &options, std::stop_token stop,
                                   const std::function<void(double)> &progress)
{
    using Kind = SongDraftOutcome::Kind;
    // Leaves written and lines empty, as every outcome but drafted needs.
    auto outcome = [](Kind kind, const QString &reason) {
        SongDraftOutcome result;
        result.kind = kind;
        result.reason = reason;
        return result;
    };
    const QString target = lrc_beside(song);
    if (QFileInfo::exists(target))
        return outcome(Kind::skipped, QCoreApplication::translate("DraftBeside", "LRC がすでにあります"));

    ParsedLyrics lyrics;
    bool found = false;
    if (const std::optional<QString> beside = matching_lyrics_path(song)) {
        // The suffix is compared without case, so "song.LRC" also counts as an LRC where the file
        // system tells it from the target "song.lrc".
        if (QFileInfo(*beside).suffix().compare(QStringLiteral("lrc"), Qt::CaseInsensitive) == 0)
            return outcome(Kind::skipped, QCoreApplication::translate("DraftBeside", "LRC がすでにあります"));
        try {
            lyrics = parse_lrc_or_txt(*beside);
        } catch (const UserFacingError &error) {
            // Lyrics that are there but cannot be read fail the song; its tags are not tried
            // instead.
            return outcome(Kind::failed, QCoreApplication::translate("DraftBeside", "歌詞を読めません: %1").arg(first_line(error.message())));
        }
        found = true;
    } else {
        try {
            // Tags are asked only when no lyrics file lies beside the song.
            if (std::optional<SongLyrics> tags = read_lyrics_from_song(song)) {
                lyrics = std::move(tags->lyrics);
                found = true;
            }
        } catch (const std::exception &) {
            // Tags that cannot be read hold no lyrics; whether the song is audio the decoding tells.
        }
    }
    const LyricsProgress stamped = count_stamped_lines(lyrics.lines);
    // Lyrics in which no line counts as a lyric line are treated like none at all.
    if (!found || stamped.lines == 0)
        return outcome(Kind::skipped, QCoreApplication::translate("DraftBeside", "歌詞がありません"));
    // One stamped line is enough to pass the song over, so stamps set by hand are not mixed with
    // drafted ones.
    if (stamped.stamped > 0)
        return outcome(Kind::skipped, QCoreApplication::translate("DraftBeside", "歌詞にタイムタグがあります"));
    // The last look before decoding, which takes no stop token: a stop asked for during it is
    // noticed only when it has finished.
    if (stop.stop_requested())
        return outcome(Kind::stopped, {});

    if (progress)
        progress(0.0);
    Spectrogram spectrogram;
    try {
        spectrogram = song_spectrogram(song);
    } catch (const UserFacingError &error) {
        return outcome(Kind::failed, error.message());
    }
    if (stop.stop_requested())
        return outcome(Kind::stopped, {});
    const std::vector<VoiceOnset> onsets = detect_voice_onsets_with_strength(spectrogram);
    if (progress)
        progress(HEARING_SHARE);
    const std::vector<DraftLineInput> inputs = draft_inputs(lyrics.lines);
    // The draft's own 0..1 is mapped onto the last fifth: done = 0.5 shows 0.8 + 0.2 * 0.5 = 0.9.
    const DraftResult draft = draft_song(spectrogram, onsets, inputs, options, stop, [&progress](double done) {
        if (progress)
            progress(HEARING_SHARE + (1.0 - HEARING_SHARE) * done);
    });
    // Looked at before the result is used, so a draft cut short is told as stopped and not as a
    // song without a voice. After this point a stop no longer prevents the writing.
    if (stop.stop_requested())
        return outcome(Kind::stopped, {});
    if (!draft.voice_found)
        return outcome(Kind::failed, QCoreApplication::translate("DraftBeside", "曲に歌声が見つかりません"));
    try {
        // An LRC that appeared since the first check makes this throw, and the song counts as
        // failed, not skipped.
        write_new_file(target, drafted_lrc_bytes(lyrics, draft, options));
    } catch (const UserFacingError &error) {
        return outcome(Kind::failed, first_line(error.message()));
    }
    SongDraftOutcome result = outcome(Kind::drafted, {});
    result.written = target;
    result.lines = draft.lines;
    if (progress)
        progress(1.0);
    return result;
}

} // namespace tavrinel

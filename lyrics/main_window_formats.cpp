// The lyrics for other programs: subtitles and karaoke (SubRip, WebVTT, ASS,
// TTML) written from the stamped lines, and the lyrics inside the song's own
// tags, written on request and read when a song opens into an empty list.

#include "app/app_constants.h"
#include "app/main_window.h"
#include "app/settings_store.h"
#include "lyrics/lyric_cues.h"
#include "lyrics/song_tags.h"
#include "lyrics/stamp_shift.h"
#include "lyrics/subtitle_export.h"
#include "lyrics/text_rules.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

#include <cstdio>

namespace tavrinel {

using namespace Qt::StringLiterals;

namespace {

// The index of a filter text in the export table; -1 for any other text.
int export_filter_index(const QString &filter)
{
    for (std::size_t i = 0; i < EXPORT_FORMATS.size(); ++i) {
        if (export_filter(EXPORT_FORMATS[i]) == filter)
            return int(i);
    }
    return -1;
}

} // namespace

std::optional<std::pair<QString, ExportFormat>> MainWindow::choose_other_format_target()
{
    const ExportFormatInfo &first = EXPORT_FORMATS.front();
    const QFileInfo song(*session->path());
    const QString proposed_name = song.completeBaseName() + first.suffix.toString();
    const QString &remembered = config.last_export_dir;
    const QString initial = !remembered.isEmpty() && QFileInfo(remembered).isDir()
        ? QDir(remembered).filePath(proposed_name)
        : song.dir().filePath(proposed_name);

    QString filter = export_filter(first);
    const QString chosen = dialogs->save_file_name_with_filter(this, tr("他の形式で書き出し"), initial,
                                                               export_filters(), filter);
    if (chosen.isEmpty()) {
        show_status(tr("書き出しをキャンセルしました"), STATUS_TOAST_SHOWTIME);
        return std::nullopt;
    }
    // A filter the table does not know (none chosen) counts as the first one.
    const int filter_index = std::max(export_filter_index(filter), 0);
    const ExportFormat format = export_format_for(chosen, filter_index).value_or(first.format);
    const QString target = export_path_for(chosen, format);

    // The dialog asked about the name as typed; a suffix added to it names
    // another file, which is asked about here.
    const QFileInfo existing(target);
    if (target != chosen && (existing.exists() || existing.isSymLink())) {
        const QString question = tr("%1 は既に存在します。\n上書きしてよろしいですか？").arg(existing.fileName());
        if (!dialogs->ask_yes_no(this, tr("上書き確認"), question)) {
            show_status(tr("書き出しをキャンセルしました"), STATUS_TOAST_SHOWTIME);
            return std::nullopt;
        }
    }
    config.last_export_dir = QFileInfo(target).absolutePath();
    write_settings(settings, config, {settings_keys::last_export_dir});
    return std::pair{target, format};
}

void MainWindow::export_other_format()
{
    if (!session->is_open()) {
        show_status(tr("先に音声ファイルを開いてください"), STATUS_TOAST_SHOWTIME);
        return;
    }
    const LyricsMetadata metadata = current_metadata();
    CueOptions options;
    if (const qint64 length = session->player().get_duration_ms(); length > 0)
        options.song_length_ms = length;
    // The times are written as players read the LRC, the offset taken off.
    if (!is_blank(metadata.offset)) {
        const std::optional<qint64> offset_ms = parse_whole_ms(metadata.offset);
        if (!offset_ms) {
            show_error(tr("オフセットはミリ秒の整数で入力してください (例: 500): 「%1」").arg(metadata.offset),
                       STATUS_TOAST_SHOWTIME);
            return;
        }
        options.offset_ms = *offset_ms;
    }
    const LyricsVoices voices = document.voices();
    const QList<VoicedCue> cues = build_voiced_cues(document.lines(), voices, options);
    if (cues.isEmpty()) {
        show_status(tr("書き出す歌詞がありません"), STATUS_TOAST_SHOWTIME);
        return;
    }
    const std::optional<std::pair<QString, ExportFormat>> target = choose_other_format_target();
    if (!target)
        return;
    const QString left_out = voices_left_out_message(target->second, voices);
    (void)write_export(target->first,
                       build_voiced_export_bytes(target->second, cues, metadata, voices.singers, newline_setting()),
                       left_out.isEmpty() ? tr("書き出しました: %1") : tr("書き出しました: %1") + u" ("_s + left_out + u')');
}

void MainWindow::embed_lyrics_in_song()
{
    if (!session->is_open()) {
        show_status(tr("先に音声ファイルを開いてください"), STATUS_TOAST_SHOWTIME);
        return;
    }
    if (document.lines().isEmpty()) {
        show_status(tr("曲に書き込む歌詞がありません"), STATUS_TOAST_SHOWTIME);
        return;
    }
    const QString song = *session->path();
    const QString name = QFileInfo(song).fileName();
    if (!dialogs->ask_yes_no(this, tr("曲に歌詞を埋め込む"),
                             tr("「%1」に歌詞を書き込みます。よろしいですか？").arg(name))) {
        show_status(tr("曲への書き込みをキャンセルしました"), STATUS_TOAST_SHOWTIME);
        return;
    }
    // The whole song is copied: a long one takes a moment.
    QString failure;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        write_lyrics_to_song(song, current_metadata(), lines_as_lrc(), newline_setting());
    } catch (const SongTagError &e) {
        failure = song_tag_error_message(e);
    }
    QGuiApplication::restoreOverrideCursor();
    if (!failure.isEmpty()) {
        show_error(failure, STATUS_TOAST_SHOWTIME);
        return;
    }
    // The new file took the song's name by a rename: libVLC reads on from the
    // file it opened, which stays whole without a name until the song closes,
    // and its audio is the same bytes, so the song plays on undisturbed.
    show_status(tr("曲に歌詞を書き込みました: %1").arg(name), STATUS_TOAST_SHOWTIME);
}

bool MainWindow::open_lyrics_from_tags(const QString &song)
{
    std::optional<SongLyrics> found;
    try {
        found = read_lyrics_from_song(song);
    } catch (const SongTagError &e) {
        // Opening the song says what is wrong with it; the tags are only a bonus.
        std::fprintf(stderr, "%s\n", qPrintable(song_tag_error_message(e)));
        return false;
    }
    if (!found || found->lyrics.lines.isEmpty())
        return false;
    // The lyrics are kept in the song: there is nothing to lose yet.
    take_lyrics(std::move(found->lyrics), tr("曲のタグから歌詞を読み込む", "undo step"), true, {});
    show_lasting_status(tr("曲のタグから歌詞を読み込みました: %1").arg(QFileInfo(song).fileName()));
    return true;
}

} // namespace tavrinel

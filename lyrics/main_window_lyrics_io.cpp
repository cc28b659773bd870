// Opening lyrics files (LRC, text, SubRip and WebVTT) and writing the lyrics
// out: LRC, plain text, clipboard.

#include "app/app_constants.h"
#include "app/main_window.h"
#include "app/metadata_fields.h"
#include "app/queue_controller.h"
#include "timing/draft_controller.h"
#include "timing/draft_review.h"
#include "timing/timing_check.h"
#include "app/settings_store.h"
#include "lyrics/ass_import.h"
#include "lyrics/lyrics_file.h"
#include "lyrics/subtitle_import.h"
#include "lyrics/text_rules.h"
#include "lyrics/time_tags.h"
#include "lyrics/ttml_import.h"
#include "lyrics/word_tags.h"
#include "waveform/path_rules.h"

#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListView>
#include <QStatusBar>

#include <algorithm>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace tavrinel {

// The lines as they leave the program as LRC, for saving, copying and embedding in the song. The
// document itself is not changed.
QStringList MainWindow::lines_as_lrc() const
{
    // As they are, or with the word tags removed for players that know line tags only.
    // Singers, background rows and layers go in as enhanced LRC writes them.
    const QStringList &lines = document.lines();
    if (!config.lrc_without_word_tags)
        return write_voiced_lrc(lines, document.voices());
    // Holds exactly one entry for each document line, in the same order, because the voices are
    // matched to the lines by row. Dropping a line here would shift singers and layers onto the
    // wrong lines.
    QStringList line_level;
    line_level.reserve(lines.size());
    for (const QString &line : lines)
        line_level.append(line_level_lrc(line));
    return write_voiced_lrc(line_level, document.voices());
}

LyricsDocument::Trim MainWindow::stamp_trim() const
{
    return {config.trim_whitespace, config.trim_trailing_whitespace};
}

// Unsaved work is settled before the file dialog appears, and a refusal there ends the command. A
// matching song is looked for only after the lyrics have loaded.
void MainWindow::open_lyrics()
{
    if (!settle_unsaved_changes())
        return;
    // An open song's folder wins over the folder remembered from the last lyrics file.
    const QString start_dir = session->is_open() ? QFileInfo(*session->path()).absolutePath()
                                         : config.last_lyrics_dir;
    QString path = dialogs->open_file_name(this, tr("歌詞ファイルを選択"), start_dir,
                                           tr("Lyrics (*.lrc *.txt *.srt *.vtt *.ttml *.ass);;LRC / Text (*.lrc *.txt);;"
                                              "Subtitles (*.srt *.vtt);;TTML / ASS (*.ttml *.ass *.ssa);;All files (*.*)"));
    if (path.isEmpty())
        return;
#ifndef Q_OS_WIN
    path = _resolve_path_fuzzy(path);
#endif
    // Stored before loading, so the folder is remembered even when the file turns out to be
    // unreadable. The path is already resolved at this point.
    config.last_lyrics_dir = QFileInfo(path).absolutePath();
    write_settings(settings, config, {settings_keys::last_lyrics_dir});
    if (load_lyrics(path))
        open_matching_song(path);
}

// Reads the file completely before the document is touched: on a read error the message is shown,
// false is returned and the present lyrics stay as they were.
bool MainWindow::load_lyrics(const QString &path)
{
    const std::optional<SubtitleFormat> subtitles = subtitle_format_of(path);
    const bool ttml = is_ttml_path(path);
    const bool ass = is_ass_path(path);
    ParsedLyrics parsed;
    QString skipped;
    try {
        // The path alone picks the reader: TTML first, then ASS, then the subtitle formats.
        // Everything else is read as LRC or plain text.
        if (ttml) {
            parsed = read_ttml_file(path);
        } else if (ass) {
            parsed = read_ass_file(path);
        } else if (subtitles) {
            ImportedSubtitles imported = read_subtitle_file(path, *subtitles);
            parsed.lines = std::move(imported.lines);
            skipped = skipped_cues_message(imported.skipped);
        } else {
            parsed = parse_lrc_or_txt(path);
        }
    } catch (const UserFacingError &e) {
        show_error(e.message(), STATUS_TOAST_SHOWTIME);
        return false;
    }
    // Counted here because parsed is moved into take_lyrics() below and must not be read after
    // that.
    const qsizetype line_count = parsed.lines.size();
    // Subtitles and TTML are not the LRC yet: they stay unsaved until saved as one.
    const bool other_format = subtitles || ttml || ass;
    take_lyrics(std::move(parsed),
                other_format ? tr("字幕ファイルを開く", "undo step") : tr("歌詞ファイルを開く", "undo step"),
                !other_format, skipped);
    if (!skipped.isEmpty())
        std::fprintf(stderr, "%s: %s\n", qPrintable(QDir::toNativeSeparators(path)), qPrintable(skipped));
    // Only imported formats get this lasting status with the line count. Cues that were skipped
    // are also listed on stderr above, which only the subtitle reader can cause.
    if (other_format) {
        show_lasting_status(messages.with_load_note(tr("字幕 %1 を %n 行の歌詞として読み込みました", nullptr, int(line_count))
                                       .arg(QFileInfo(path).fileName())));
    }
    return true;
}

// Common end of loading from a file and from the song's tags. Lines, metadata and voices are
// replaced under one step name, so a single undo brings back all of them.
void MainWindow::take_lyrics(ParsedLyrics parsed, const QString &step_name, bool saved, const QString &note)
{
    for (QString &line : parsed.lines)
        line = trim_leading_white_space(line);
    document.replace_all(parsed.lines, parsed.metadata, step_name, parsed.voices);
    // Must follow the replacement, since it is the newly loaded state that counts as saved.
    // Marking earlier would leave freshly opened lyrics looking modified.
    if (saved)
        document.mark_saved();
    select_first_line();
    messages.set_load_note(note);
    // Lyrics opened while a song is open are that song's.
    lyrics_tie.tie(session->path());
}

void MainWindow::select_first_line()
{
    if (document.lines().isEmpty())
        return;
    set_current_row(0);
    scroll_to_row(0, true);
}

// Moves what is typed in the metadata fields into the document; show_document_metadata() goes the
// other way.
void MainWindow::commit_metadata_fields()
{
    document.set_metadata(metadata_fields->typed(), tr("メタ情報の編集", "undo step"));
}

void MainWindow::show_document_metadata()
{
    metadata_fields->show_metadata(document.metadata());
}

// Finds the file to write, or returns nullopt after reporting that the user cancelled. A song must
// be open, because the default name comes from its path. The member pointer lets LRC and text
// share this code while each remembers its own folder.
std::optional<QString> MainWindow::choose_export_target(const QString &suffix, QString Settings::*remembered_dir,
                                                        const QString &caption, const QString &filter,
                                                        bool ask_path)
{
    const QString default_target = replace_suffix(*session->path(), suffix);
    const QString cancelled = tr("保存をキャンセルしました");

    if (ask_path) {
        // A reference into config: assigning to it below changes the setting itself, and
        // write_settings() then stores that one key.
        QString &remembered = config.*remembered_dir;
        // The remembered folder is used only while it still exists, and only the folder changes: a
        // default of /music/a.lrc with /lyrics remembered proposes /lyrics/a.lrc.
        const QString initial = !remembered.isEmpty() && QFileInfo(remembered).isDir()
            ? QDir(remembered).filePath(QFileInfo(default_target).fileName())
            : default_target;
        const QString chosen = dialogs->save_file_name(this, caption, initial, filter);
        if (chosen.isEmpty()) {
            show_status(cancelled, STATUS_TOAST_SHOWTIME);
            return std::nullopt;
        }
        remembered = QFileInfo(chosen).absolutePath();
        write_settings(settings, config, {settings_key_of(remembered_dir)});
        return chosen;
    }

    const QFileInfo existing(default_target);
    // exists() follows links and is false for a link whose target is gone, so isSymLink() is
    // needed to ask about that name too.
    if (existing.exists() || existing.isSymLink()) {
        const QString question = tr("%1 は既に存在します。\n上書きしてよろしいですか？").arg(existing.fileName());
        if (!dialogs->ask_yes_no(this, tr("上書き確認"), question)) {
            show_status(cancelled, STATUS_TOAST_SHOWTIME);
            return std::nullopt;
        }
    }
    return default_target;
}

// Writes the bytes and reports the result; done_text needs a %1, which receives the full native
// path. On failure the user is offered save_elsewhere if there is one, otherwise just warned.
bool MainWindow::write_export(const QString &target, const QByteArray &bytes, const QString &done_text,
                              void (MainWindow::*save_elsewhere)())
{
    try {
        write_file_atomically(target, bytes);
    } catch (const UserFacingError &e) {
        show_error(e.message(), STATUS_TOAST_SHOWTIME);
        const QString title = tr("保存できませんでした");
        if (!save_elsewhere) {
            dialogs->warn(this, title, e.message());
        } else if (dialogs->ask_yes_no(this, title, e.message() + u"\n\n"_s + tr("別の場所に保存しますか？"), true)) {
            (this->*save_elsewhere)();
        }
        // False even if the save elsewhere succeeded: that command runs the whole save again and
        // does its own follow-up, so the caller must not mark anything for the target that failed.
        return false;
    }
    show_status(with_timing_note(done_text.arg(QDir::toNativeSeparators(QFileInfo(target).absoluteFilePath())),
                                 document.lines()),
                STATUS_TOAST_SHOWTIME);
    return true;
}

LyricsMetadata MainWindow::current_metadata()
{
    // A field still being edited counts: what the user sees is what is written.
    commit_metadata_fields();
    return document.metadata();
}

QString MainWindow::newline_setting() const
{
    return config.newline;
}

// Returns true when saving may go on, either because no line would be taken for metadata or
// because the user accepts it.
bool MainWindow::confirm_lines_read_as_metadata(const QStringList &lines)
{
    const QList<qsizetype> found = lines_read_as_metadata(lines);
    if (found.isEmpty())
        return true;
    // Keeps the dialog short: with 7 such lines the first 5 are quoted, each cut to 60 characters,
    // and a last entry counts the other 2. Row numbers are shown from 1.
    constexpr qsizetype shown = 5;
    QStringList named;
    for (qsizetype i = 0; i < std::min(shown, found.size()); ++i)
        named.append(tr("%1 行目: %2").arg(found.at(i) + 1).arg(lines.at(found.at(i)).left(60)));
    if (found.size() > shown)
        named.append(tr("ほか %n 行", nullptr, int(found.size() - shown)));
    const QString question =
        tr("次の行は、このファイルを開き直すとメタ情報（曲名・歌手など）として読まれ、歌詞から消えます。\n\n%1\n\n"
           "このまま保存しますか？")
            .arg(named.join(u'\n'));
    if (dialogs->ask_yes_no(this, tr("メタ情報として読まれる行"), question))
        return true;
    show_status(tr("保存をキャンセルしました"), STATUS_TOAST_SHOWTIME);
    return false;
}

void MainWindow::save_lrc()
{
    save_lrc_asking(config.ask_save_path);
}

// Asks for the path whatever the setting says, which is why write_export() can use it as the way
// out when a write fails.
void MainWindow::save_lrc_as()
{
    save_lrc_asking(true);
}

void MainWindow::save_lrc_asking(bool ask_path)
{
    if (!session->is_open()) {
        show_status(tr("先に音声ファイルを開いてください"), STATUS_TOAST_SHOWTIME);
        return;
    }
    // Taken once, so that the lines checked for metadata are the very lines that are written.
    const QStringList lines = lines_as_lrc();
    if (!confirm_lines_read_as_metadata(lines))
        return;
    const std::optional<QString> target =
        choose_export_target(QStringLiteral(".lrc"), &Settings::last_save_lrc_dir,
                             tr("LRCファイルを保存"), tr("Lyrics (*.lrc);;All files (*.*)"), ask_path);
    if (!target)
        return;
    // Saved as they are; the status says that some stamps are not checked yet.
    const int unconfirmed = draft->review().unconfirmed_count();
    const QString done = unconfirmed > 0 ? tr("保存しました: %1（未確認の下書きが %n 行あります）", nullptr, unconfirmed)
                                         : tr("保存しました: %1");
    // Building the bytes commits the metadata fields and may change the document. The saved mark
    // therefore comes after it, and all three follow-ups depend on the write having succeeded.
    if (write_export(*target, build_lrc_bytes(current_metadata(), lines, newline_setting()), done,
                     &MainWindow::save_lrc_as)) {
        document.mark_saved();
        lyrics_tie.tie(*session->path());
        queue->note_song_saved(*target);
    }
}

void MainWindow::save_txt()
{
    save_txt_asking(config.ask_save_path);
}

void MainWindow::save_txt_as()
{
    save_txt_asking(true);
}

// Writes the lines without their tags. The stamps are missing from the result, so unlike the LRC
// save it does not mark the document as saved, and the outcome of the write is not used.
void MainWindow::save_txt_asking(bool ask_path)
{
    if (!session->is_open()) {
        show_status(tr("先に音声ファイルを開いてください"), STATUS_TOAST_SHOWTIME);
        return;
    }
    const QStringList &lines = document.lines();
    if (lines.isEmpty()) {
        show_status(tr("書き出す歌詞がありません"), STATUS_TOAST_SHOWTIME);
        return;
    }
    // Leading and trailing white space are trimmed by separate settings, so one can be kept while
    // the other is removed.
    const LyricsDocument::Trim trim = stamp_trim();
    QStringList bare;
    bare.reserve(lines.size());
    for (const QString &line : std::as_const(lines))
        bare.append(line_text_without_tags(line, trim.leading, trim.trailing));
    if (!confirm_lines_read_as_metadata(bare))
        return;
    const std::optional<QString> target =
        choose_export_target(QStringLiteral(".txt"), &Settings::last_save_txt_dir,
                             tr("テキストファイルを保存"),
                             tr("Text Files (*.txt);;All files (*.*)"), ask_path);
    if (!target)
        return;
    (void)write_export(*target, build_plain_bytes(bare, newline_setting()), tr("保存しました: %1"),
                       &MainWindow::save_txt_as);
}

// Needs no open song, unlike saving to a file. The clipboard gets the same LRC content that a save
// would write.
void MainWindow::copy_to_clipboard()
{
    if (document.lines().isEmpty()) {
        show_status(tr("コピーする歌詞がありません"), STATUS_TOAST_SHOWTIME);
        return;
    }
    const QByteArray lrc = build_lrc_bytes(current_metadata(), lines_as_lrc(), newline_setting());
    QGuiApplication::clipboard()->setText(QString::fromUtf8(lrc), QClipboard::Clipboard);
    // A copy counts as a save, so the document is clean afterwards. It must come after
    // current_metadata(), which may itself have changed the document.
    document.mark_saved();
    show_status(with_timing_note(tr("歌詞データをクリップボードにコピーしました"), document.lines()), STATUS_TOAST_SHOWTIME);
}

} // namespace tavrinel

// Autosave of the unsaved lyrics to the recovery file, and the offer at start
// to restore what an instance that ended without saving left behind.

#include "app/main_window.h"
#include "lyrics/recovery_autosave.h"
#include "lyrics/recovery_file.h"
#include "timing/draft_controller.h"
#include "timing/draft_review.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStatusBar>

namespace tavrinel {

namespace {

// The program's AppDataLocation (the organisation and name of its settings
// store) spelt out, so that it does not depend on the executable's name.
QString recovery_folder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("Quenby4417/Tavrinel/recovery"));
}

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

void MainWindow::start_autosave()
{
    autosave = std::make_unique<RecoveryAutosave>(recovery_folder(), [this]() -> std::optional<RecoverySnapshot> {
        if (!document.is_modified())
            return std::nullopt;
        std::vector<RecoveryDraftedLine> drafted;
        for (const DraftedStamp &line : draft->review().drafted())
            drafted.push_back({line.row, line.ms, line.confidence});
        return RecoverySnapshot{document.lines(), document.metadata(), session->path(),
                                QDateTime::currentDateTimeUtc(), std::move(drafted), document.voices()};
    });
    // The autosave is the context: it goes before the document, whose undo
    // stack still reports a change of its clean state while it is destroyed.
    RecoveryAutosave *writer = autosave.get();
    connect(&document, &LyricsDocument::changed, writer, &RecoveryAutosave::schedule);
    // A confirmed line changes what the file keeps of the draft.
    connect(&draft->review(), &DraftReview::changed, writer, &RecoveryAutosave::schedule);
    // Saved, copied as LRC, opened from a file, or undone back to any of
    // those: the document is on disk and needs no recovery file.
    connect(&document, &LyricsDocument::modified_changed, writer, [writer](bool modified) {
        if (!modified)
            writer->discard();
    });
    connect(autosave.get(), &RecoveryAutosave::write_failed, this, [this](const QString &message) {
        show_error(message, 0);
    });
}

void MainWindow::discard_recovery()
{
    autosave->discard();
}

void MainWindow::offer_recovery()
{
    std::optional<ClaimedRecoveryFile> claimed = claim_newest_dead_recovery_file(autosave->folder());
    if (!claimed)
        return;
    const QDateTime now = QDateTime::currentDateTime();

    RecoverySnapshot snapshot;
    try {
        snapshot = read_recovery_file(claimed->path);
    } catch (const UserFacingError &e) {
        const std::optional<QString> aside = move_recovery_file_aside(claimed->path, QStringLiteral("damaged"), now);
        const QString message = tr("前回の復元ファイルが壊れていて読めません（%1）。%2")
                                    .arg(e.message(), aside ? tr("%1 に移しました").arg(native(*aside))
                                                            : tr("%1 に残しています").arg(native(claimed->path)));
        show_error(message, 0);
        return;
    }

    const QString song = snapshot.audio_path ? QFileInfo(*snapshot.audio_path).fileName() : tr("なし");
    const QString question =
        tr("前回、保存されないまま終了した歌詞があります。\n"
           "自動保存: %1（%n 行、曲: %3）\n\n"
           "復元しますか？「いいえ」を選んでもファイルは消さずに残します。",
           nullptr, int(snapshot.lines.size()))
            .arg(snapshot.saved_at.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), song);
    // Yes by default: a Return given out of habit keeps the work.
    if (!dialogs->ask_yes_no(this, tr("歌詞の復元"), question, true)) {
        const std::optional<QString> aside = move_recovery_file_aside(claimed->path, QStringLiteral("recovered"), now);
        show_status(aside ? tr("復元しなかった歌詞を %1 に残しました").arg(native(*aside))
                          : tr("復元しなかった歌詞は %1 に残っています").arg(native(claimed->path)),
                    0);
        return;
    }

    document.replace_all(snapshot.lines, snapshot.metadata, tr("歌詞の復元", "undo step"), snapshot.voices);
    std::vector<DraftedStamp> drafted;
    for (const RecoveryDraftedLine &line : snapshot.drafted)
        drafted.push_back({line.row, line.ms, line.confidence});
    draft->review().add(drafted);
    select_first_line();
    // This instance's recovery file now holds the restored work until its next write.
    if (!autosave->adopt(claimed->path))
        (void)move_recovery_file_aside(claimed->path, QStringLiteral("recovered"), now);

    QString message = tr("歌詞を復元しました（%n 行）。保存するまで未保存の扱いです", nullptr, int(snapshot.lines.size()));
    if (snapshot.audio_path) {
        if (QFileInfo(*snapshot.audio_path).isFile()) {
            load_audio(*snapshot.audio_path);
            lyrics_tie.tie(*snapshot.audio_path);
        } else
            message += tr("。曲 %1 が見つからないため開いていません").arg(native(*snapshot.audio_path));
    }
    show_status(message, 0);
}

} // namespace tavrinel

// The draft of the whole song in the window: the command that drafts every
// line without a stamp on the draft's thread (its progress in the status
// bar, Esc to stop it), the review keys that walk the drafted lines, and the
// refit of the drafted lines after a correction.

#include "app/app_constants.h"
#include "app/line_list_delegate.h"
#include "app/lyrics_list_words.h"
#include "app/main_window.h"
#include "timing/draft_review.h"
#include "timing/draft_runner.h"
#include "timing/word_mode_controller.h"
#include "waveform/detail_view_controller.h"
#include "waveform/waveform_widget.h"

#include <QLabel>
#include <QListView>
#include <QProgressBar>
#include <QStatusBar>

#include <algorithm>

namespace tavrinel {

namespace {

// A drafted line's confidence as the status names it.
QString percent(double confidence)
{
    // The clamp comes first, so a confidence outside 0 to 1 still reads as 0 or 100; 0.456 gives
    // "46". The percent sign is left to the caller's text.
    return QString::number(std::lround(std::clamp(confidence, 0.0, 1.0) * 100));
}

} // namespace

// Makes the review and the runner first, since the delegate, the detail view and the connections
// below are handed these pointers. The runner's three signals then drive the progress bar, and
// finished() leads on to take_draft().
void MainWindow::connect_draft()
{
    draft_review = new DraftReview(document, this);
    draft_runner = new DraftRunner(this);
    list_words->delegate()->set_draft_review(draft_review);
    // The rule asks the review at each call and keeps no copy, so a line confirmed a moment ago no
    // longer counts as drafted.
    detail->set_drafted_rule([this](int row) { return draft_review->is_drafted(row); });
    connect(detail.get(), &DetailViewController::drafted_line_retimed, this, &MainWindow::refit_after_correction);

    auto *progress = new QProgressBar;
    progress->setObjectName(QStringLiteral("draft_progress"));
    progress->setRange(0, 100);
    progress->setMaximumWidth(220);
    progress->setFormat(tr("下書き %p%（Esc で中止）"));
    // No taller than the labels beside it: the status bar takes its height
    // from every widget it holds, shown or not, and the window must fit a
    // 1366 x 768 screen.
    progress->setMaximumHeight(progress->fontMetrics().height());
    progress->hide();
    // The status bar becomes the parent of the widget, which was made without one, and so deletes
    // it.
    messages.bar()->addPermanentWidget(progress);
    auto *count = new QLabel;
    count->setObjectName(QStringLiteral("draft_count_label"));
    count->hide();
    messages.bar()->addPermanentWidget(count);

    // Hooked to the document as well as to the review, so the count is read again after either
    // changes. The label stays hidden until one of them first signals with lines left.
    const auto show_count = [this, count] {
        const int left = draft_review->unconfirmed_count();
        count->setVisible(left > 0);
        count->setText(tr("未確認の下書き: %n 行", nullptr, left));
    };
    connect(&document, &LyricsDocument::changed, count, show_count);
    connect(draft_review, &DraftReview::changed, count, show_count);
    connect(draft_review, &DraftReview::changed, this, [this] {
        list_view->viewport()->update();
        show_stamp_markers();
    });

    connect(draft_runner, &DraftRunner::progress, progress,
            [progress](double fraction) { progress->setValue(static_cast<int>(std::lround(fraction * 100))); });
    // The request comes back with the result, so take_draft() judges the rows and lines this run
    // was started with, not those of a later request.
    connect(draft_runner, &DraftRunner::finished, this, [this, progress](const DraftRequest &request, const DraftResult &result) {
        progress->hide();
        take_draft(request, result);
    });
    connect(draft_runner, &DraftRunner::cancelled, this, [this, progress](const DraftRequest &request) {
        progress->hide();
        show_status(request.kind == DraftRequest::Kind::whole_song ? tr("下書きを中止しました（歌詞は変わっていません）")
                                                                   : tr("下書きの合わせ直しを中止しました"),
                    STATUS_TOAST_SHOWTIME);
    });
    // Shown for a whole-song draft only: a refit is over before it could be read.
    connect(draft_runner, &DraftRunner::progress, progress, [this, progress] {
        progress->setMaximumHeight(progress->fontMetrics().height());
        // running_kind() is an optional, and an empty one equals no kind. A progress report that
        // is delivered after its run has ended therefore hides the bar and does not bring it back.
        progress->setVisible(draft_runner->running_kind() == DraftRequest::Kind::whole_song);
    });
}

// Each check that fails says why in the status bar and leaves the document alone. Past them, the
// method marks the rows to draft, turns the rest into anchors and hands the request to the runner;
// the stamps are written later, in take_draft().
void MainWindow::draft_whole_song(bool words)
{
    if (!has_song_for_stamps())
        return;
    if (document.line_count() == 0) {
        show_status(tr("下書きする歌詞がありません"), STATUS_TOAST_SHOWTIME);
        return;
    }
    // Only a whole-song run turns the command away. A refit still going is cancelled by start()
    // below, since a draft of the song matters more than it.
    if (draft_runner->running_kind() == DraftRequest::Kind::whole_song) {
        show_status(tr("下書きの途中です（Esc で中止）"), STATUS_TOAST_SHOWTIME);
        return;
    }
    const std::shared_ptr<const Spectrogram> spectrogram = session->spectrogram();
    if (!spectrogram) {
        show_status(tr("曲の波形を読み終えてから下書きできます"), STATUS_TOAST_SHOWTIME);
        return;
    }
    // Stays false when no drafted line is waiting, so the question is asked only if its answer can
    // make a difference.
    bool again = false;
    if (const int drafted = draft_review->unconfirmed_count(); drafted > 0)
        again = dialogs->ask_yes_no(this, tr("下書き"),
                                    tr("未確認の下書きの行が %n 行あります。それらも下書きし直しますか？\n"
                                       "「いいえ」では、タイムスタンプのない行だけを下書きします。",
                                       nullptr, drafted));

    DraftRequest request;
    std::vector<bool> free_rows(static_cast<std::size_t>(document.line_count()), false);
    for (int row = 0; row < document.line_count(); ++row) {
        const bool without_stamp = !document.line_time(row);
        // A stamp set by hand or already confirmed is not free and serves the draft as an anchor.
        // With "yes" the unconfirmed drafted rows are free too, and their old stamps do not bind
        // the new run.
        if (without_stamp || (again && draft_review->is_drafted(row)))
            free_rows[static_cast<std::size_t>(row)] = true;
    }
    request.lines = draft_inputs(document, free_rows);
    for (int row = 0; row < document.line_count(); ++row) {
        // A blank line is a rest, not a line to stamp.
        if (free_rows[static_cast<std::size_t>(row)] && !request.lines[static_cast<std::size_t>(row)].blank)
            request.rows.push_back(row);
    }
    // Reached when each line has a stamp, and also when the only lines without one are blank.
    if (request.rows.empty()) {
        show_status(tr("タイムスタンプのない行がありません"), STATUS_TOAST_SHOWTIME);
        return;
    }
    request.kind = DraftRequest::Kind::whole_song;
    request.spectrogram = spectrogram;
    // The caller can ask for word times outright; otherwise word mode decides.
    request.options.words = words || word_controller->state().is_on();
    request.options.word_split = document.word_split();
    // draft_to_take() compares these with the lines at the end of the run, so they must be the
    // same lines that draft_inputs() read above, with no edit in between.
    request.lines_at_start = document.lines();
    draft_runner->start(std::move(request));
    show_status(tr("下書き中...（Esc で中止）"), 0);
}

void MainWindow::refit_after_correction(int row)
{
    // Confirmed before the rows are gathered, so the corrected line is not among the drafted ones
    // and its new stamp is an anchor for the fit. With rows 3, 5 and 6 drafted and row 3
    // corrected, rows 5 and 6 are fitted anew.
    draft_review->confirm(row);
    // A whole-song draft under way already passes over the corrected line.
    if (draft_runner->running_kind() == DraftRequest::Kind::whole_song)
        return;
    const std::shared_ptr<const Spectrogram> spectrogram = session->spectrogram();
    const std::vector<int> rows = draft_review->drafted_after(row);
    if (rows.empty() || !spectrogram)
        return;
    std::vector<bool> free_rows(static_cast<std::size_t>(document.line_count()), false);
    bool words = word_controller->state().is_on();
    for (const int refit : rows) {
        free_rows[static_cast<std::size_t>(refit)] = true;
        // Word times are one option for the whole run, so a single row that has them asks for them
        // on behalf of each row refitted, even with word mode off.
        words = words || document.times(refit).has_word_times();
    }
    DraftRequest request;
    request.kind = DraftRequest::Kind::refit;
    request.spectrogram = spectrogram;
    request.lines = draft_inputs(document, free_rows);
    request.options.words = words;
    request.options.word_split = document.word_split();
    request.rows = rows;
    request.lines_at_start = document.lines();
    // Kept for the status text alone, which names the line whose correction led to the refit.
    request.corrected_row = row;
    draft_runner->start(std::move(request));
}

void MainWindow::take_draft(const DraftRequest &request, const DraftResult &result)
{
    // A refit starts by itself after a correction, so when it brings nothing it ends without a
    // message; only the draft the person asked for explains itself.
    const bool whole = request.kind == DraftRequest::Kind::whole_song;
    if (!result.voice_found) {
        if (whole)
            show_status(tr("曲に歌声が見つからないため、下書きできません"), STATUS_TOAST_SHOWTIME);
        return;
    }
    // Compared with the lines as they are now. Empty stamps with passed_over above 0 mean that
    // edits ruled the rows out; with passed_over at 0 the draft had nothing for them.
    const TakenDraft taken = draft_to_take(request, result, document.lines());
    if (taken.stamps.empty()) {
        if (whole)
            show_status(taken.passed_over > 0 ? tr("下書きの間に歌詞が変わったため、下書きを取りやめました")
                                              : tr("下書きできる行がありませんでした"),
                        STATUS_TOAST_SHOWTIME);
        return;
    }
    // front() relies on the empty check above; the stamps are in list order, so this is the
    // topmost drafted row.
    const int first = taken.stamps.front().row;
    document.stamp_lines(taken.stamps, stamp_trim(), whole ? tr("下書き") : tr("下書きの合わせ直し"), first);
    draft_review->add(taken.drafted);
    const int unsure = static_cast<int>(std::count_if(taken.drafted.begin(), taken.drafted.end(), [](const DraftedStamp &line) {
        return line.confidence < DraftReview::UNSURE_BELOW;
    }));
    if (!whole) {
        show_status(tr("%1 行目の修正に合わせて、後の %n 行を合わせ直しました", nullptr, int(taken.stamps.size()))
                        .arg(request.corrected_row + 1),
                    STATUS_TOAST_SHOWTIME);
        return;
    }
    QString message = tr("%n 行を下書きしました", nullptr, int(taken.stamps.size()));
    if (unsure > 0)
        message += tr("（うち自信のない行 %n 行）", nullptr, unsure);
    if (taken.passed_over > 0)
        message += tr("。下書きの間に変わった %n 行はそのままです", nullptr, taken.passed_over);
    // The key in use, which the person may have changed.
    if (const QString keys = keys_text(command(CommandId::next_drafted_line), CTRL_CMD_STRING); !keys.isEmpty())
        message += tr("。%1 で次の未確認の行へ").arg(keys);
    show_status(message, 0);
    // -1 lies before row 0, so the search for a line to look at begins at the top of the list. The
    // hold keeps the follow from taking the selection away at the next tick.
    if (const std::optional<int> start = draft_review->next_unconfirmed(-1)) {
        set_current_row(*start);
        scroll_to_row(*start, true);
        session->hold(*start);
    }
}

void MainWindow::select_drafted_line(bool least_sure)
{
    // The least sure line is sought in the whole review, wherever the selection is; the other way
    // goes on from the selected row.
    const std::optional<int> row = least_sure ? draft_review->least_sure() : draft_review->next_unconfirmed(selected_row());
    if (!row) {
        show_status(tr("未確認の下書きの行はありません"), STATUS_TOAST_SHOWTIME);
        return;
    }
    set_current_row(*row);
    scroll_to_row(*row, true);
    session->hold(*row);
    // tr() fills in %n, then one arg() call fills %1 and %2 together. The percent sign after %2 is
    // plain text and belongs to the confidence.
    show_status(tr("%1 行目: 下書きの確かさ %2%（未確認 %n 行）", nullptr, draft_review->unconfirmed_count())
                    .arg(QString::number(*row + 1), percent(draft_review->confidence(*row).value_or(0.0))),
                STATUS_TOAST_SHOWTIME);
}

void MainWindow::confirm_drafted_line()
{
    const int row = selected_row();
    if (row < 0 || !draft_review->is_drafted(row)) {
        show_status(tr("選択行は未確認の下書きではありません"), STATUS_TOAST_SHOWTIME);
        return;
    }
    draft_review->confirm(row);
    // Counted after the confirmation, so the line just confirmed is no longer in it and 0 means
    // that the review is done.
    const int left = draft_review->unconfirmed_count();
    // With no further line the selection stays where it is, and the status below still names the
    // confirmed row.
    if (const std::optional<int> next = draft_review->next_unconfirmed(row)) {
        set_current_row(*next);
        scroll_to_row(*next, true);
        session->hold(*next);
    }
    show_status(left > 0 ? tr("%1 行目を確認しました（未確認 %n 行）", nullptr, left).arg(row + 1)
                         : tr("%1 行目を確認しました。下書きはすべて確認済みです").arg(row + 1),
                STATUS_TOAST_SHOWTIME);
}

} // namespace tavrinel

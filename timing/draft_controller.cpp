// The draft of the whole song: the command, its progress and its end in the
// status bar, the walk through the drafted lines and the refit after a
// correction.

#include "timing/draft_controller.h"

#include "app/app_constants.h"
#include "app/command_table.h"
#include "app/song_session.h"
#include "app/status_messages.h"
#include "app/user_dialogs.h"
#include "timing/draft_review.h"
#include "timing/draft_runner.h"

#include <QLabel>
#include <QProgressBar>
#include <QStatusBar>

#include <algorithm>

namespace tavrinel {

namespace {

// A drafted line's confidence as the status names it.
QString percent(double confidence)
{
    // Clamping first keeps the figure within 0 to 100, and rounding takes it to the nearest whole:
    // 0.456 gives 46, 1.2 gives 100.
    return QString::number(std::lround(std::clamp(confidence, 0.0, 1.0) * 100));
}

} // namespace

// The review is built from window.document, so window has to be initialised before it, which the
// order of the members in the class ensures. The parameter has another name so that the
// initialisers after the move read the member and not the emptied argument. The status widgets
// come last because they connect to both the review and the runner.
DraftController::DraftController(Window parts, QObject *parent)
    : QObject(parent)
    , window(std::move(parts))
    , m_review(new DraftReview(window.document, this))
    , m_runner(new DraftRunner(this))
{
    add_status_widgets();
}

void DraftController::go_to(int row)
{
    window.select_row(row);
    window.session.hold(row);
}

void DraftController::add_status_widgets()
{
    auto *progress = new QProgressBar;
    progress->setObjectName(QStringLiteral("draft_progress"));
    // The runner reports a fraction from 0 to 1, and the slot below scales it to this range: 0.37
    // sets the bar to 37.
    progress->setRange(0, 100);
    progress->setMaximumWidth(220);
    progress->setFormat(tr("下書き %p%（Esc で中止）"));
    // No taller than the labels beside it: the status bar takes its height
    // from every widget it holds, shown or not, and the window must fit a
    // 1366 x 768 screen.
    progress->setMaximumHeight(progress->fontMetrics().height());
    progress->hide();
    // The bar and the label are created without a parent; the status bar becomes their owner here.
    window.messages.bar()->addPermanentWidget(progress);
    auto *count = new QLabel;
    count->setObjectName(QStringLiteral("draft_count_label"));
    count->hide();
    window.messages.bar()->addPermanentWidget(count);

    // The count is worked out anew from the review each time, and the label disappears at zero.
    const auto show_count = [this, count] {
        const int left = m_review->unconfirmed_count();
        count->setVisible(left > 0);
        count->setText(tr("未確認の下書き: %n 行", nullptr, left));
    };
    // Both signals are needed. An undo changes which stamps are still the drafted ones without the
    // review emitting anything, and a confirmation changes the review without touching the
    // document.
    connect(&window.document, &LyricsDocument::changed, count, show_count);
    connect(m_review, &DraftReview::changed, count, show_count);

    connect(m_runner, &DraftRunner::progress, progress,
            [progress](double fraction) { progress->setValue(static_cast<int>(std::lround(fraction * 100))); });
    // The runner clears its running request before it emits this, so whatever take_draft() leads
    // to may start another run.
    connect(m_runner, &DraftRunner::finished, this, [this, progress](const DraftRequest &request, const DraftResult &result) {
        progress->hide();
        take_draft(request, result);
    });
    // The runner emits this in place of finished, so take_draft() is not reached and no stamp of
    // the stopped run gets into the document.
    connect(m_runner, &DraftRunner::cancelled, this, [this, progress](const DraftRequest &request) {
        progress->hide();
        window.messages.show(request.kind == DraftRequest::Kind::whole_song
                                 ? tr("下書きを中止しました（歌詞は変わっていません）")
                                 : tr("下書きの合わせ直しを中止しました"),
                             STATUS_TOAST_SHOWTIME);
    });
    // Shown for a whole-song draft only: a refit is over before it could be read.
    connect(m_runner, &DraftRunner::progress, progress, [this, progress] {
        // The height is measured anew at each report, so it follows the font the bar has now and
        // not the one it was built with.
        progress->setMaximumHeight(progress->fontMetrics().height());
        // The runner emits a progress of 0 as soon as a run starts, with its kind already set, so
        // the bar appears at once and not at the first step of the work.
        progress->setVisible(m_runner->running_kind() == DraftRequest::Kind::whole_song);
    });
}

void DraftController::draft_whole_song(bool words)
{
    if (!window.has_song_for_stamps())
        return;
    if (window.document.line_count() == 0) {
        window.messages.show(tr("下書きする歌詞がありません"), STATUS_TOAST_SHOWTIME);
        return;
    }
    // Only a whole-song run turns the command away. A refit still under way is superseded by the
    // start() below, and its result is dropped.
    if (m_runner->running_kind() == DraftRequest::Kind::whole_song) {
        window.messages.show(tr("下書きの途中です（Esc で中止）"), STATUS_TOAST_SHOWTIME);
        return;
    }
    // The request shares ownership of the spectrogram, so the thread can go on reading it even if
    // the session lets go of its own.
    const std::shared_ptr<const Spectrogram> spectrogram = window.session.spectrogram();
    if (!spectrogram) {
        window.messages.show(tr("曲の波形を読み終えてから下書きできます"), STATUS_TOAST_SHOWTIME);
        return;
    }
    // Stays false when no drafted line is left, in which case the question is not asked.
    bool again = false;
    if (const int drafted = m_review->unconfirmed_count(); drafted > 0)
        again = window.dialogs.ask_yes_no(window.dialog_parent, tr("下書き"),
                                          tr("未確認の下書きの行が %n 行あります。それらも下書きし直しますか？\n"
                                             "「いいえ」では、タイムスタンプのない行だけを下書きします。",
                                             nullptr, drafted));

    DraftRequest request;
    // A free row is one whose time the draft may choose; draft_inputs() hands over the stamps of
    // the others as fixed times. With row 0 stamped by hand, row 1 drafted and row 2 without a
    // stamp, a "no" above frees row 2 alone and a "yes" frees rows 1 and 2.
    std::vector<bool> free_rows(static_cast<std::size_t>(window.document.line_count()), false);
    for (int row = 0; row < window.document.line_count(); ++row) {
        const bool without_stamp = !window.document.line_time(row);
        if (without_stamp || (again && m_review->is_drafted(row)))
            free_rows[static_cast<std::size_t>(row)] = true;
    }
    // The inputs cover every line of the document, not just the free ones, so they can be indexed
    // by row below.
    request.lines = draft_inputs(window.document, free_rows);
    for (int row = 0; row < window.document.line_count(); ++row) {
        // A blank line is a rest, not a line to stamp.
        if (free_rows[static_cast<std::size_t>(row)] && !request.lines[static_cast<std::size_t>(row)].blank)
            request.rows.push_back(row);
    }
    // Reached when each line has a stamp to keep or is blank.
    if (request.rows.empty()) {
        window.messages.show(tr("タイムスタンプのない行がありません"), STATUS_TOAST_SHOWTIME);
        return;
    }
    request.kind = DraftRequest::Kind::whole_song;
    request.spectrogram = spectrogram;
    request.options.words = words || window.word_mode_on();
    request.options.word_split = window.document.word_split();
    // A copy of the text as it is now. When the run ends, draft_to_take() compares it with the
    // lines of that moment and passes over the ones edited meanwhile, or takes nothing at all if
    // the number of lines differs.
    request.lines_at_start = window.document.lines();
    m_runner->start(std::move(request));
    window.messages.show(tr("下書き中...（Esc で中止）"), 0);
}

// The corrected row is not among the free ones, so its new stamp goes into the request as a fixed
// time that the refitted lines have to agree with.
void DraftController::refit_after_correction(int row)
{
    m_review->confirm(row);
    // A whole-song draft under way already passes over the corrected line.
    if (m_runner->running_kind() == DraftRequest::Kind::whole_song)
        return;
    const std::shared_ptr<const Spectrogram> spectrogram = window.session.spectrogram();
    // With row 3 corrected, rows 4 and 5 drafted, row 6 without a stamp, row 7 drafted and row 8
    // stamped by hand, this gives 4, 5 and 7.
    const std::vector<int> rows = m_review->drafted_after(row);
    if (rows.empty() || !spectrogram)
        return;
    std::vector<bool> free_rows(static_cast<std::size_t>(window.document.line_count()), false);
    bool words = window.word_mode_on();
    for (const int refit : rows) {
        free_rows[static_cast<std::size_t>(refit)] = true;
        // One line with word times is enough to ask for words in the whole refit; otherwise its
        // words would get no new times to go with the moved line.
        words = words || window.document.times(refit).has_word_times();
    }
    DraftRequest request;
    request.kind = DraftRequest::Kind::refit;
    request.spectrogram = spectrogram;
    request.lines = draft_inputs(window.document, free_rows);
    request.options.words = words;
    request.options.word_split = window.document.word_split();
    request.rows = rows;
    request.lines_at_start = window.document.lines();
    // Kept for the message in take_draft(), which names the line that set off the refit.
    request.corrected_row = row;
    m_runner->start(std::move(request));
}

void DraftController::take_draft(const DraftRequest &request, const DraftResult &result)
{
    const bool whole = request.kind == DraftRequest::Kind::whole_song;
    // A refit ends without a word here and below, since the person did not ask for it by a
    // command.
    if (!result.voice_found) {
        if (whole)
            window.messages.show(tr("曲に歌声が見つからないため、下書きできません"), STATUS_TOAST_SHOWTIME);
        return;
    }
    // Compared with the lines as they are now, not as they were when the run started.
    const TakenDraft taken = draft_to_take(request, result, window.document.lines());
    if (taken.stamps.empty()) {
        if (whole)
            window.messages.show(taken.passed_over > 0 ? tr("下書きの間に歌詞が変わったため、下書きを取りやめました")
                                                       : tr("下書きできる行がありませんでした"),
                                 STATUS_TOAST_SHOWTIME);
        return;
    }
    // The rows of a request are gathered in ascending order and draft_to_take() keeps that order,
    // so the front one is the topmost line stamped.
    const int first = taken.stamps.front().row;
    // The stamps go in before the review gets its entries, so that when add() emits changed() the
    // lines already hold the drafted times and are counted.
    window.document.stamp_lines(taken.stamps, window.stamp_trim(), whole ? tr("下書き") : tr("下書きの合わせ直し"), first);
    m_review->add(taken.drafted);
    const int unsure = static_cast<int>(std::count_if(taken.drafted.begin(), taken.drafted.end(), [](const DraftedStamp &line) {
        return line.confidence < DraftReview::UNSURE_BELOW;
    }));
    if (!whole) {
        window.messages.show(tr("%1 行目の修正に合わせて、後の %n 行を合わせ直しました", nullptr, int(taken.stamps.size()))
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
    window.messages.show(message, 0);
    // Row -1 makes the search begin before every time, so the walk starts at the earliest drafted
    // line of the song, which need not be the topmost in the list.
    if (const std::optional<int> start = m_review->next_unconfirmed(-1))
        go_to(*start);
}

void DraftController::select_drafted_line(bool least_sure)
{
    // The walk starts from the selected row whether that line is drafted or not.
    const std::optional<int> row = least_sure ? m_review->least_sure() : m_review->next_unconfirmed(window.selected_row());
    if (!row) {
        window.messages.show(tr("未確認の下書きの行はありません"), STATUS_TOAST_SHOWTIME);
        return;
    }
    go_to(*row);
    // Rows count from zero inside the program and from one in the messages.
    window.messages.show(tr("%1 行目: 下書きの確かさ %2%（未確認 %n 行）", nullptr, m_review->unconfirmed_count())
                             .arg(QString::number(*row + 1), percent(m_review->confidence(*row).value_or(0.0))),
                         STATUS_TOAST_SHOWTIME);
}

void DraftController::confirm_drafted_line()
{
    const int row = window.selected_row();
    if (row < 0 || !m_review->is_drafted(row)) {
        window.messages.show(tr("選択行は未確認の下書きではありません"), STATUS_TOAST_SHOWTIME);
        return;
    }
    m_review->confirm(row);
    // Counted after the confirmation, so the line just confirmed is no longer included.
    const int left = m_review->unconfirmed_count();
    // The confirmed row keeps its stamp, so the search goes on from its time although the review
    // has dropped it. After the last drafted line it wraps to the first, and with none left the
    // selection stays.
    if (const std::optional<int> next = m_review->next_unconfirmed(row))
        go_to(*next);
    window.messages.show(left > 0 ? tr("%1 行目を確認しました（未確認 %n 行）", nullptr, left).arg(row + 1)
                                  : tr("%1 行目を確認しました。下書きはすべて確認済みです").arg(row + 1),
                         STATUS_TOAST_SHOWTIME);
}

} // namespace tavrinel

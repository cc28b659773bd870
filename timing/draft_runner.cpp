#include "timing/draft_runner.h"

#include "lyrics/time_tags.h"
#include "lyrics/word_tags.h"
#include "waveform/spectrogram.h"

#include <QThread>

#include <cmath>
#include <stop_token>

namespace tavrinel {

// One run: reads only its request, writes only its result, and reports by
// queued signal through the runner.
class DraftThread : public QThread
{
    Q_OBJECT

public:
    DraftThread(DraftRequest request_, std::shared_ptr<const SongVoice> heard_, QObject *parent)
        : QThread(parent)
        , request(std::move(request_))
        , heard(std::move(heard_))
    {
    }

    void stop() { stopper.request_stop(); }
    [[nodiscard]] bool stopped() const { return stopper.stop_requested(); }

    const DraftRequest request;
    // Given when the song was heard before, else made by the run.
    std::shared_ptr<const SongVoice> heard;
    DraftResult result;

signals:
    void progressed(double fraction);

protected:
    void run() override
    {
        if (!request.spectrogram)
            return;
        int shown = -1;
        const auto report = [this, &shown](double fraction) {
            // A step of a percent at most a hundred times a run.
            const int percent = static_cast<int>(std::floor(std::clamp(fraction, 0.0, 1.0) * 100));
            if (percent != shown) {
                shown = percent;
                emit progressed(percent / 100.0);
            }
        };
        const std::stop_token stop = stopper.get_token();
        if (!heard) {
            // The onsets are read again with their strengths: the window keeps only the clear ones' times.
            SongVoice voice = SongVoice::analyse(*request.spectrogram, stop,
                                                 [&report](double fraction) { report(0.9 * fraction); });
            if (stop.stop_requested())
                return;
            heard = std::make_shared<const SongVoice>(std::move(voice));
        }
        result = draft_lines(*heard, request.lines, request.options, stop);
        report(1.0);
    }

private:
    std::stop_source stopper;
};

DraftRunner::~DraftRunner()
{
    // The window closes: every run still going, superseded ones too, is
    // stopped and waited for before its thread object goes with the runner.
    for (DraftThread *thread : findChildren<DraftThread *>(Qt::FindDirectChildrenOnly)) {
        thread->stop();
        thread->wait();
    }
}

std::optional<DraftRequest::Kind> DraftRunner::running_kind() const
{
    if (!running)
        return std::nullopt;
    return running->request.kind;
}

void DraftRunner::start(DraftRequest request)
{
    if (running) {
        // Superseded: it ends on its own and deletes itself; nothing it finds is taken.
        running->stop();
        disconnect(running, nullptr, this, nullptr);
        running = nullptr;
    }
    const std::shared_ptr<const Spectrogram> heard_spectrogram = heard_song.lock();
    const bool same_song = heard && heard_spectrogram && heard_spectrogram == request.spectrogram;
    auto *thread = new DraftThread(std::move(request), same_song ? heard : nullptr, this);
    running = thread;
    connect(thread, &DraftThread::progressed, this, [this, thread](double fraction) {
        if (thread == running)
            emit progress(fraction);
    });
    connect(thread, &QThread::finished, this, [this, thread] {
        if (thread == running) {
            running = nullptr;
            if (thread->heard) {
                heard_song = thread->request.spectrogram;
                heard = thread->heard;
            }
            if (thread->stopped() || !thread->request.spectrogram)
                emit cancelled(thread->request);
            else
                emit finished(thread->request, thread->result);
        }
    });
    // A superseded run, cut off from the runner, still goes once it ends.
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start(QThread::LowPriority);
    emit progress(0.0);
}

void DraftRunner::cancel()
{
    if (running)
        running->stop();
}

TakenDraft draft_to_take(const DraftRequest &request, const DraftResult &result, const QStringList &lines_now)
{
    TakenDraft taken;
    if (lines_now.size() != request.lines_at_start.size()) {
        taken.passed_over = static_cast<int>(request.rows.size());
        return taken;
    }
    std::vector<const DraftedLine *> by_row(static_cast<std::size_t>(lines_now.size()), nullptr);
    for (const DraftedLine &line : result.lines) {
        if (line.row >= 0 && line.row < lines_now.size())
            by_row[static_cast<std::size_t>(line.row)] = &line;
    }
    for (const int row : request.rows) {
        if (row < 0 || row >= lines_now.size())
            continue;
        const DraftedLine *line = by_row[static_cast<std::size_t>(row)];
        if (!line)
            continue;
        if (lines_now.at(row) != request.lines_at_start.at(row)) {
            ++taken.passed_over;
            continue;
        }
        // The review knows a drafted line by the time its tag reads back as.
        const qint64 written = first_tag_to_ms(ms_to_tag(line->start_ms)).value_or(line->start_ms);
        taken.stamps.push_back({row, written, line->word_starts_ms});
        taken.drafted.push_back({row, written, std::clamp(line->confidence, 0.0, 1.0)});
    }
    return taken;
}

std::vector<DraftLineInput> draft_inputs(const LyricsDocument &document, const std::vector<bool> &free_rows)
{
    std::vector<DraftLineInput> inputs;
    inputs.reserve(static_cast<std::size_t>(document.line_count()));
    for (int row = 0; row < document.line_count(); ++row) {
        const QString text = remove_word_tags(remove_leading_tags(document.lines().at(row), true, true));
        const bool is_free = static_cast<std::size_t>(row) < free_rows.size() && free_rows[static_cast<std::size_t>(row)];
        inputs.push_back({text, text.trimmed().isEmpty(), is_free ? std::nullopt : document.line_time(row)});
    }
    return inputs;
}

} // namespace tavrinel

#include "draft_runner.moc"

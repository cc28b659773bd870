#include "timing/calibration_dialog.h"

#include "playback/audio_player.h"
#include "timing/key_press_recorder.h"

#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavrinel {

namespace {

// Often enough to see the end of the clicks soon after the last one's reach.
constexpr int TICK_MS = 50;
// Wide enough for the introduction's lines to wrap at their sentences.
constexpr int DIALOG_WIDTH_PX = 460;

} // namespace

CalibrationDialog::CalibrationDialog(const QString &track_path, QWidget *parent)
    : QDialog(parent)
    , player(std::make_unique<AudioPlayer>())
    , presses(new KeyPressRecorder(this))
{
    setWindowTitle(tr("スタンプ遅延の測定"));
    // Modal also when shown without exec, so the window's Return shortcut stays out.
    setModal(true);
    auto *layout = new QVBoxLayout(this);

    auto *intro = new QLabel(tr("「開始」を押すとクリック音が約 %1 秒ごとに %2 回鳴ります。\n"
                                "クリックが聞こえたら、そのたびに Enter を押してください (%3 回以上)。")
                                 .arg(QString::number(double(CLICK_INTERVAL_MS) / 1000.0))
                                 .arg(CLICK_COUNT)
                                 .arg(MIN_PAIRED_PRESSES));
    intro->setWordWrap(true);
    layout->addWidget(intro);

    btn_start = new QPushButton(tr("開始"));
    btn_start->setObjectName(QStringLiteral("btn_start"));
    connect(btn_start, &QPushButton::clicked, this, &CalibrationDialog::start);
    layout->addWidget(btn_start);

    progress_label = new QLabel(measurement_progress(current));
    progress_label->setObjectName(QStringLiteral("progress_label"));
    layout->addWidget(progress_label);
    result_label = new QLabel;
    result_label->setObjectName(QStringLiteral("result_label"));
    result_label->setWordWrap(true);
    layout->addWidget(result_label);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    btn_ok = buttons->button(QDialogButtonBox::Ok);
    btn_ok->setEnabled(false);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // Return is the press being measured, never a button's.
    for (QPushButton *button : findChildren<QPushButton *>()) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }

    setMinimumWidth(DIALOG_WIDTH_PX * 3 / 4);
    resize(DIALOG_WIDTH_PX, 0);
    fit_to_text();

    player->load(track_path);
    tick.setInterval(TICK_MS);
    connect(&tick, &QTimer::timeout, this, &CalibrationDialog::on_tick);
}

CalibrationDialog::~CalibrationDialog() = default;

void CalibrationDialog::start()
{
    press_times.clear();
    current = {};
    finished = false;
    running = true;
    player->set_time_ms(0);
    if (!player->is_play_requested())
        player->play_pause();
    btn_start->setText(tr("やり直す"));
    show_measurement();
    tick.start();
}

std::optional<int> CalibrationDialog::measured_delay_ms() const
{
    if (!current.result)
        return std::nullopt;
    return current.result->delay_ms;
}

void CalibrationDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        QDialog::keyPressEvent(event);
        return;
    }
    event->accept();
    // A held key repeats; only the press itself answers a click.
    if (!running || event->isAutoRepeat())
        return;
    press_times.push_back(key_press_position_ms(*player, *presses));
    current = measure_stamp_delay(clicks, press_times);
    show_measurement();
}

void CalibrationDialog::done(int result)
{
    tick.stop();
    running = false;
    if (player->is_play_requested())
        player->play_pause();
    QDialog::done(result);
}

void CalibrationDialog::on_tick()
{
    if (!running
        || (player->get_time_ms() < clicks.back() + MAX_PAIRING_DISTANCE_MS && !player->has_ended()))
        return;
    // No later press can belong to a click (or the track is over).
    running = false;
    finished = true;
    tick.stop();
    if (player->is_play_requested())
        player->play_pause();
    show_measurement();
}

void CalibrationDialog::show_measurement()
{
    progress_label->setText(measurement_progress(current));
    // Too few presses are a reason only once no more can come.
    if (finished || current.result)
        result_label->setText(describe_measurement(current));
    else
        result_label->clear();
    btn_ok->setEnabled(measured_delay_ms().has_value());
    fit_to_text();
}

void CalibrationDialog::fit_to_text()
{
    // A window does not grow by itself for a wrapped label's new lines: the
    // result would be cut off under the buttons.
    layout()->activate();
    const int needed = heightForWidth(width());
    if (needed <= 0)
        return;
    setMinimumHeight(needed);
    if (height() < needed)
        resize(width(), needed);
}

} // namespace tavrinel

/*
 * Turns the moves of two sliders, the clicks of the buttons and the text of the rate field into
 * signals, and shows the position, rate and volume it is given. The two directions are kept apart:
 * show_position, show_no_song and show_volume block their slider's signals while they set it, so a
 * shown value does not come back as a request. Milliseconds become thousandths of the song on the
 * way to the slider, and a listener needs the song's length to turn them back. A typed rate passes
 * through read_typed_rate, whose verdict decides which signal goes out.
 */
#include "playback/transport_bar.h"

#include "lyrics/time_tags.h"

#include <QDoubleValidator>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tavrinel {

namespace {

// The playing time's label changes its text on every tick, and a label in a
// layout asks the whole window to be laid out again on every new text. It
// stands in a holder of its own instead, which has no layout and which it
// fills: its size hint is the label's, asked for again only on a new font.
class LabelHolder final : public QWidget
{
public:
    explicit LabelHolder(QLabel *label)
        : m_label(label)
    {
        // The label becomes the holder's child, so it is moved, shown and deleted with it. Taking
        // over its size policy makes the bar's layout treat the holder as it would the label.
        label->setParent(this);
        setSizePolicy(label->sizePolicy());
    }
    [[nodiscard]] QSize sizeHint() const override { return m_label->sizeHint(); }
    [[nodiscard]] QSize minimumSizeHint() const override { return m_label->minimumSizeHint(); }

protected:
    // With no layout inside, this is what gives the label its size.
    void resizeEvent(QResizeEvent *) override { m_label->setGeometry(rect()); }

private:
    QLabel *m_label;
};

} // namespace

TypedRate read_typed_rate(const QString &text)
{
    // The C locale reads "1.5" alike under every system language, and rejecting group separators
    // makes "1,000" not a number instead of a thousand.
    QLocale c_locale = QLocale::c();
    c_locale.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double rate = c_locale.toDouble(text.trimmed(), &ok);
    if (!ok)
        return {TypedRate::Verdict::not_a_number, 0.0};
    // A NaN fails both comparisons, so it is refused explicitly.
    if (std::isnan(rate) || rate < MIN_RATE || rate > MAX_RATE)
        return {TypedRate::Verdict::out_of_range, rate};
    // Both bounds are accepted themselves: 0.5 and 5.0 pass, 0.49 is out of range.
    return {TypedRate::Verdict::accepted, rate};
}

QString rate_text(double rate)
{
    return QString::number(rate, 'f', 2);
}

TransportBar::TransportBar(QWidget *parent)
    : QWidget(parent)
{
    // The helper returns the base type, so callers cast back to the type they have just created.
    const auto named = [](QWidget *widget, const char *name) {
        widget->setObjectName(QLatin1StringView(name));
        return widget;
    };
    m_position_label = static_cast<QLabel *>(named(new QLabel(tr("再生位置:")), "play_pos_label"));
    m_slider = static_cast<QSlider *>(named(new QSlider(Qt::Horizontal), "slider"));
    m_slider->setRange(0, 1000);
    // valueChanged also fires for a setValue from code, which is why the show methods need their
    // blockers.
    connect(m_slider, &QSlider::valueChanged, this, &TransportBar::seek_requested);
    m_time_label = static_cast<QLabel *>(named(new QLabel(QStringLiteral("00:00 / 00:00")), "time_label"));
    m_time_label->setAlignment(Qt::AlignCenter);

    QPushButton *play_pause = command_button(CommandId::play_pause, "btn_play_pause");
    auto *rate_caption = named(new QLabel(tr("速度:")), "rate_caption");
    m_rate_input = static_cast<QLineEdit *>(named(new QLineEdit(QStringLiteral("1.0")), "rate_input"));
    m_rate_input->setFixedWidth(60);
    auto *rate_validator = new QDoubleValidator(m_rate_input);
    // The validator gets no range, so a number such as 9 can still finish the edit and reach
    // read_rate_field, which reports why it is refused.
    rate_validator->setDecimals(2);
    m_rate_input->setValidator(rate_validator);
    m_rate_input->setAlignment(Qt::AlignCenter);
    connect(m_rate_input, &QLineEdit::editingFinished, this, &TransportBar::read_rate_field);

    m_volume_slider = static_cast<QSlider *>(named(new QSlider(Qt::Horizontal), "volume_slider"));
    m_volume_slider->setRange(0, 100);
    m_volume_slider->setToolTip(tr("音量"));
    connect(m_volume_slider, &QSlider::valueChanged, this, &TransportBar::volume_changed);
    m_volume_label = static_cast<QLabel *>(named(new QLabel(tr("　音量　:")), "volume_label"));

    // The widgets and rows are created without a parent; joining this layout makes the widgets
    // children of the bar, which then deletes them.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *position_row = new QHBoxLayout;
    position_row->addWidget(m_position_label);
    position_row->addWidget(m_slider, 1);
    layout->addLayout(position_row);
    m_time_holder = new LabelHolder(m_time_label);
    layout->addWidget(m_time_holder);
    layout->addWidget(play_pause);
    auto *rate_row = new QHBoxLayout;
    rate_row->addWidget(command_button(CommandId::rate_down, "btn_rate_down"));
    rate_row->addWidget(command_button(CommandId::rate_reset, "btn_rate_reset"));
    rate_row->addWidget(command_button(CommandId::rate_up, "btn_rate_up"));
    rate_row->addWidget(rate_caption);
    rate_row->addWidget(m_rate_input);
    layout->addLayout(rate_row);
    auto *volume_row = new QHBoxLayout;
    volume_row->addWidget(m_volume_label);
    volume_row->addWidget(m_volume_slider, 1);
    layout->addLayout(volume_row);
}

QPushButton *TransportBar::command_button(CommandId id, const char *object_name)
{
    auto *button = new QPushButton(button_text(command(id)));
    mark_command_button(*button, id);
    button->setObjectName(QLatin1StringView(object_name));
    // The id is captured by value, since the connection outlives this call.
    connect(button, &QPushButton::clicked, this, [this, id] { emit command_requested(id); });
    return button;
}

void TransportBar::show_position(qint64 position_ms, qint64 length_ms)
{
    // 45000 of 180000 ms gives 0.25 and puts the slider at 250. A position past the end stays at
    // 1000, and an unknown length gives 0 instead of a division by zero.
    const double ratio = length_ms > 0
        ? std::clamp(static_cast<double>(position_ms) / static_cast<double>(length_ms), 0.0, 1.0)
        : 0.0;
    {
        // Unblocked, each tick would ask for a seek to a rounded place: 50123 of 180000 ms shows
        // as 278, which stands for 50040. The inner scope lifts the block straight after.
        const QSignalBlocker blocker(m_slider);
        m_slider->setValue(static_cast<int>(ratio * 1000));
    }
    m_time_label->setText(format_time(position_ms) + QStringLiteral(" / ") + format_time(std::max<qint64>(length_ms, 0)));
}

void TransportBar::show_no_song()
{
    {
        const QSignalBlocker blocker(m_slider);
        m_slider->setValue(0);
    }
    m_time_label->setText(QStringLiteral("00:00 / 00:00"));
}

void TransportBar::show_rate(double rate)
{
    // setText does not emit editingFinished, so a rate shown here is not read back as a typed one.
    m_rate_input->setText(rate_text(rate));
}

void TransportBar::show_volume(int percent)
{
    const QSignalBlocker blocker(m_volume_slider);
    m_volume_slider->setValue(percent);
}

void TransportBar::set_label_font(const QFont &font)
{
    for (QWidget *label : {static_cast<QWidget *>(m_position_label), static_cast<QWidget *>(m_time_label),
                           static_cast<QWidget *>(m_volume_label)})
        label->setFont(font);
    // The holder has no layout to notice the new font, so the bar's layout must be told to ask for
    // its size hint again.
    m_time_holder->updateGeometry();
}

void TransportBar::read_rate_field()
{
    const TypedRate typed = read_typed_rate(m_rate_input->text());
    if (typed.verdict == TypedRate::Verdict::accepted)
        emit rate_entered(typed.rate);
    else
        emit rate_refused(typed.verdict);
}

} // namespace tavrinel

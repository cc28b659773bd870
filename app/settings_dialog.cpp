/*
 * Builds a form from a Settings record and hands back an edited copy; nothing here writes to the
 * store. The constructor fills the controls from the record, and chosen() reads them back over the
 * copy kept in current. The colours and the key bindings have no control that holds them, so picks
 * are kept in members that chosen() copies out. Number fields are also listed in ranges, which
 * accept() walks before it lets the dialog close.
 */
#include "app/settings_dialog.h"

#include "app/keys_dialog.h"

#include "app/app_constants.h"
#include "app/display_language.h"
#include "app/range_spin_box.h"
#include "app/settings_store.h"
#include "app/user_dialogs.h"
#include "lyrics/lyrics_file.h"
#include "lyrics/word_segments.h"
#include "timing/stamp_calibration.h"
#include "waveform/voice_onsets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tavrinel {

namespace {

QString wave_colour_caption(const QString &colour)
{
    return SettingsDialog::tr("波形の色: %1").arg(colour);
}

QString background_colour_caption(const QString &colour)
{
    return SettingsDialog::tr("背景色: %1").arg(colour);
}

// The field with its range beside it, also as its tooltip.
QHBoxLayout *with_range(QAbstractSpinBox *field, const QString &range)
{
    // The row has no parent yet: the caller must add it to a layout, which then takes ownership of
    // the row and gives the field and the hint their parent widget.
    auto *row = new QHBoxLayout;
    row->addWidget(field, 1);
    auto *hint = new QLabel(QStringLiteral("(%1)").arg(range));
    row->addWidget(hint);
    field->setToolTip(SettingsDialog::tr("%1 の範囲で指定します").arg(range));
    return row;
}

} // namespace

// Controls appear in the order they are added here, and ranges grows in the same order, so
// accept() reports the topmost bad number first. user_dialogs is kept by reference and must
// outlive the dialog, while settings is copied.
SettingsDialog::SettingsDialog(const Settings &settings, UserDialogs &user_dialogs, QWidget *parent)
    : QDialog(parent)
    , dialogs(user_dialogs)
    , current(settings)
    , wave_color(settings.wave_color)
    , wave_bg_color(settings.wave_bg_color)
{
    setWindowTitle(tr("設定"));
    resize(300, 260);
    auto *layout = new QVBoxLayout(this);

    layout->addWidget(new QLabel(tr("歌詞フォントサイズ:")));
    font_size_spin = new RangeSpinBox;
    font_size_spin->setObjectName(QStringLiteral("font_size_spin"));
    font_size_spin->setRange(SettingsLimits::lyrics_font_size_min, SettingsLimits::lyrics_font_size_max);
    font_size_spin->setValue(settings.lyrics_font_size); // clamped to the range by the spin box
    layout->addLayout(with_range(font_size_spin, tr("8 ～ 48")));
    // The 8 and 48 in the hint and in this message are plain text, while setRange takes its bounds
    // from SettingsLimits: a new limit there must be written into both texts too.
    ranges.append({font_size_spin, tr("歌詞フォントサイズは 8 ～ 48 の範囲で指定してください。")});

    btn_wave = new QPushButton(wave_colour_caption(wave_color));
    btn_wave->setObjectName(QStringLiteral("btn_wave"));
    connect(btn_wave, &QPushButton::clicked, this, &SettingsDialog::select_wave_color);
    layout->addWidget(btn_wave);
    btn_bg = new QPushButton(background_colour_caption(wave_bg_color));
    btn_bg->setObjectName(QStringLiteral("btn_bg"));
    connect(btn_bg, &QPushButton::clicked, this, &SettingsDialog::select_wave_bg_color);
    layout->addWidget(btn_bg);

    layout->addWidget(new QLabel(tr("改行コード:")));
    newline_combo = new QComboBox;
    newline_combo->setObjectName(QStringLiteral("newline_combo"));
    // chosen() reads this box by position, index 0 as "lf" and anything else as "crlf", so the
    // order of the two items matters.
    newline_combo->addItems({QStringLiteral("LF (Unix)"), QStringLiteral("CRLF (Windows)")});
    // The choice the writers will make, so the dialog never shows LF for a file written with CR LF.
    newline_combo->setCurrentIndex(line_break_of_setting(settings.newline) == LineBreak::crlf ? 1 : 0);
    layout->addWidget(newline_combo);

    layout->addWidget(new QLabel(tr("ワードの区切り方:")));
    word_split_combo = new QComboBox;
    word_split_combo->setObjectName(QStringLiteral("word_split_combo"));
    // The stored name travels as item data, so the visible text can be translated and the items
    // reordered without changing what chosen() returns.
    word_split_combo->addItem(tr("単語 (words)"), word_split_name(WordSplit::words));
    word_split_combo->addItem(tr("1 文字ずつ (chars)"), word_split_name(WordSplit::chars));
    word_split_combo->addItem(tr("文節 (phrases)"), word_split_name(WordSplit::phrases));
    // A value edited by hand that names no choice shows the split in use.
    word_split_combo->setCurrentIndex(
        word_split_combo->findData(word_split_name(word_split_from_name(settings.word_split).value_or(WordSplit::words))));
    layout->addWidget(word_split_combo);

    // Appends a box at the present end of the form, so the place of each call in the constructor
    // decides where its box appears.
    const auto add_check = [layout](const char *name, const QString &text, bool ticked) {
        auto *box = new QCheckBox(text);
        box->setObjectName(QLatin1StringView(name));
        box->setChecked(ticked);
        layout->addWidget(box);
        return box;
    };
    check_ask_path = add_check("check_ask_path", tr("保存時に場所を選択する"), settings.ask_save_path);
    check_trim = add_check("check_trim", tr("タイムスタンプ付与時に行頭スペースを削除"), settings.trim_whitespace);
    check_trim_trailing = add_check("check_trim_trailing", tr("タイムスタンプ付与時に行末スペースを削除"),
                                    settings.trim_trailing_whitespace);
    check_lrc_without_word_tags = add_check("check_lrc_without_word_tags",
                                            tr("LRC をワード単位のタグなしで保存"),
                                            settings.lrc_without_word_tags);
    check_hide_word_tags = add_check("check_hide_word_tags", tr("一覧でワード単位のタグを隠す"),
                                     settings.hide_word_tags);

    layout->addWidget(new QLabel(tr("行の再生し直し (%1+R) の助走:").arg(CTRL_CMD_STRING)));
    replay_lead_in_spin = new RangeDoubleSpinBox;
    replay_lead_in_spin->setObjectName(QStringLiteral("replay_lead_in_spin"));
    replay_lead_in_spin->setRange(0.0, 5.0);
    replay_lead_in_spin->setDecimals(1);
    replay_lead_in_spin->setSingleStep(0.1);
    replay_lead_in_spin->setSuffix(tr(" 秒"));
    // Dividing by 1000.0 keeps the fraction: 1500 gives 1.5, where integer division would give 1.
    // The field rounds to the one decimal set above, so a stored 1234 shows as 1.2 and chosen()
    // returns 1200.
    replay_lead_in_spin->setValue(settings.replay_lead_in_ms / 1000.0); // clamped to the range by the spin box
    layout->addLayout(with_range(replay_lead_in_spin, tr("0.0 ～ 5.0 秒")));
    ranges.append({replay_lead_in_spin,
                   tr("助走は 0.0 ～ 5.0 秒の範囲で、0.1 秒単位で指定してください。")});
    layout->addWidget(new QLabel(tr("スタンプ遅延 (各タイムスタンプから引く時間):")));
    stamp_delay_spin = new RangeSpinBox;
    stamp_delay_spin->setObjectName(QStringLiteral("stamp_delay_spin"));
    stamp_delay_spin->setRange(MIN_STAMP_DELAY_MS, MAX_STAMP_DELAY_MS);
    stamp_delay_spin->setSuffix(QStringLiteral(" ms"));
    stamp_delay_spin->setValue(settings.stamp_delay_ms); // clamped to the range by the spin box
    const QString delay_range = tr("%1 ～ %2 ms").arg(MIN_STAMP_DELAY_MS).arg(MAX_STAMP_DELAY_MS);
    QHBoxLayout *delay_row = with_range(stamp_delay_spin, delay_range);
    ranges.append({stamp_delay_spin, tr("スタンプ遅延は %1 の範囲で指定してください。").arg(delay_range)});
    auto *delay_reset = new QPushButton(tr("リセット"));
    delay_reset->setObjectName(QStringLiteral("btn_stamp_delay_reset"));
    // The reset changes the field only; like the other edits it reaches the settings through
    // chosen().
    connect(delay_reset, &QPushButton::clicked, stamp_delay_spin, [this] { stamp_delay_spin->setValue(0); });
    delay_row->addWidget(delay_reset);
    layout->addLayout(delay_row);

    check_show_spectrogram = add_check("check_show_spectrogram", tr("詳細表示にスペクトログラムを表示"),
                                       settings.show_spectrogram);
    check_snap_to_onsets = add_check("check_snap_to_onsets", tr("スタンプを声の立ち上がりに合わせる"),
                                     settings.snap_stamps_to_onsets);
    auto *snap_row = new QHBoxLayout;
    snap_row->addWidget(new QLabel(tr("合わせる範囲 (前後):")));
    snap_window_spin = new RangeSpinBox;
    snap_window_spin->setObjectName(QStringLiteral("snap_window_spin"));
    snap_window_spin->setRange(0, static_cast<int>(VOICE_SNAP_MAX_MS));
    snap_window_spin->setSingleStep(10);
    snap_window_spin->setSuffix(QStringLiteral(" ms"));
    snap_window_spin->setValue(settings.snap_window_ms); // clamped to the range by the spin box
    // toggled fires on a change only, and the box got its tick before the connection below, so the
    // starting state has to be set by hand.
    snap_window_spin->setEnabled(settings.snap_stamps_to_onsets);
    connect(check_snap_to_onsets, &QCheckBox::toggled, snap_window_spin, &QWidget::setEnabled);
    const QString snap_range = tr("0 ～ %1 ms").arg(VOICE_SNAP_MAX_MS);
    snap_row->addLayout(with_range(snap_window_spin, snap_range), 1);
    layout->addLayout(snap_row);
    ranges.append({snap_window_spin, tr("合わせる範囲は %1 で指定してください。").arg(snap_range)});

    // The language's label and names read the same in every language, so that
    // a person who cannot read the current one still finds their own.
    auto *language_box = new QGroupBox(QStringLiteral("表示言語 / Language"));
    language_box->setObjectName(QStringLiteral("language_box"));
    language_combo = new QComboBox;
    language_combo->setObjectName(QStringLiteral("language_combo"));
    language_combo->addItem(QStringLiteral("日本語"), language_setting::japanese);
    language_combo->addItem(QStringLiteral("English"), language_setting::english);
    language_combo->addItem(QStringLiteral("システムに従う / System"), language_setting::system);
    // A value edited by hand that names no choice shows Japanese, the language
    // it means, and stays as it is unless another choice is made.
    language_shown = std::max(0, language_combo->findData(settings.language));
    // findData gives -1 for an unknown value and max turns that into 0, the Japanese entry;
    // chosen() later compares against this index.
    language_combo->setCurrentIndex(language_shown);
    (new QVBoxLayout(language_box))->addWidget(language_combo);
    layout->addWidget(language_box);

    // A working copy: choose_keys() replaces this one, and current.keys stays as given.
    keys = settings.keys;
    // The keys are chosen in a dialog of their own and taken with this one's OK.
    auto *keys_button = new QPushButton(button_text(command(CommandId::key_settings)) + QStringLiteral("…"));
    keys_button->setObjectName(QStringLiteral("btn_key_settings"));
    keys_button->setToolTip(tooltip_text(command(CommandId::key_settings), CTRL_CMD_STRING));
    connect(keys_button, &QPushButton::clicked, this, &SettingsDialog::choose_keys);
    layout->addWidget(keys_button);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    // accept is virtual, so this pointer to QDialog's member still runs SettingsDialog::accept and
    // its range check.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

// Stops at the first field that fails, so one OK gives at most one warning. With 60 in the font
// size field, whose limit is 48, the warning appears, the field gets the focus and the return
// skips QDialog::accept, the call that would close the dialog.
void SettingsDialog::accept()
{
    // A number beyond its field's range is named, never cut to fit; the
    // dialog stays open with everything the person set.
    for (const Range &range : std::as_const(ranges)) {
        // A disabled field cannot be corrected by the person, so it is passed over: with snapping
        // off, a bad snap window does not block OK.
        if (!range.field->isEnabled() || range.field->hasAcceptableInput())
            continue;
        dialogs.warn(this, tr("範囲外"), range.message);
        range.field->setFocus(Qt::OtherFocusReason);
        range.field->selectAll();
        return;
    }
    QDialog::accept();
}

// A cancelled pick leaves both the colour and the caption alone; a new colour must change both,
// since the dialog shows it through the caption.
void SettingsDialog::select_wave_color()
{
    if (const std::optional<QString> picked = pick_colour_name()) {
        wave_color = *picked;
        btn_wave->setText(wave_colour_caption(wave_color));
    }
}

void SettingsDialog::select_wave_bg_color()
{
    if (const std::optional<QString> picked = pick_colour_name()) {
        wave_bg_color = *picked;
        btn_bg->setText(background_colour_caption(wave_bg_color));
    }
}

// An invalid colour is how a cancelled pick arrives. name() gives the form #rrggbb, so a pick
// replaces a stored word such as lime by a hex text.
std::optional<QString> SettingsDialog::pick_colour_name() const
{
    const QColor picked = dialogs.pick_colour();
    if (!picked.isValid())
        return std::nullopt;
    return picked.name();
}

Settings SettingsDialog::chosen() const
{
    // Starting from the given record carries through what the dialog has no control for, such as
    // the volume, the last folders and the window geometry.
    Settings chosen = current;
    chosen.lyrics_font_size = font_size_spin->value();
    chosen.word_split = word_split_combo->currentData().toString();
    chosen.newline = newline_combo->currentIndex() == 0 ? QStringLiteral("lf") : QStringLiteral("crlf");
    chosen.wave_color = wave_color;
    chosen.wave_bg_color = wave_bg_color;
    chosen.ask_save_path = check_ask_path->isChecked();
    chosen.trim_whitespace = check_trim->isChecked();
    chosen.trim_trailing_whitespace = check_trim_trailing->isChecked();
    // Values such as 1.2 have no exact double, so a product can land just under the whole number;
    // rounding gives 1200 where a plain cast could lose a millisecond.
    chosen.replay_lead_in_ms = static_cast<int>(std::lround(replay_lead_in_spin->value() * 1000.0));
    chosen.stamp_delay_ms = stamp_delay_spin->value();
    chosen.lrc_without_word_tags = check_lrc_without_word_tags->isChecked();
    chosen.hide_word_tags = check_hide_word_tags->isChecked();
    chosen.show_spectrogram = check_show_spectrogram->isChecked();
    chosen.snap_stamps_to_onsets = check_snap_to_onsets->isChecked();
    chosen.snap_window_ms = snap_window_spin->value();
    // A stored "fr" is shown as index 0; if the box still stands at 0 on OK, "fr" is returned and
    // not the item's own value.
    if (language_combo->currentIndex() != language_shown)
        chosen.language = language_combo->currentData().toString();
    chosen.keys = keys;
    return chosen;
}

// KeysDialog starts from the keys picked so far, so opening it again shows earlier changes. Its
// result is taken only on acceptance.
void SettingsDialog::choose_keys()
{
    KeysDialog dialog(keys, this);
    if (dialogs.run_modal(dialog) == QDialog::Accepted)
        keys = dialog.chosen();
}

} // namespace tavrinel

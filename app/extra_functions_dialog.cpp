/*
 * Builds a column of buttons in the constructor and turns clicks into signals; no lyrics are
 * changed here. Three ways of closing exist side by side: some buttons reject and then emit, some
 * emit and then reject, and some emit and leave the dialog open. The shift button also reads
 * input, and it passes the field's raw text on, so parsing the amount is left to whoever receives
 * the signal. The loop at the end works on the finished set of buttons and has to come after the
 * last one is added.
 */
#include "app/extra_functions_dialog.h"

#include "app/app_constants.h"
#include "app/command_table.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavrinel {

ExtraFunctionsDialog::ExtraFunctionsDialog(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(tr("その他機能"));
    resize(300, 150);
    auto *layout = new QVBoxLayout(this);

    auto *draft = new QPushButton(tr("下書き (%1)").arg(keys_text(command(CommandId::draft_song), CTRL_CMD_STRING)));
    draft->setObjectName(QStringLiteral("draft_button"));
    draft->setToolTip(tr("曲を聴いて、タイムスタンプのない行すべてにタイムスタンプを提案します。あなたが付けたタイムスタンプは変えずに手がかりにします"));
    // reject() comes first, so the dialog is hidden before a directly connected slot starts the
    // work. The bool says whether words are drafted too: this button passes false, the next one
    // true.
    connect(draft, &QPushButton::clicked, this, [this] {
        reject();
        emit draft_requested(false);
    });
    layout->addWidget(draft);
    const Command &draft_words_row = command(CommandId::draft_song_words);
    auto *draft_words = new QPushButton(button_text(draft_words_row));
    draft_words->setObjectName(QStringLiteral("draft_words_button"));
    draft_words->setToolTip(tooltip_text(draft_words_row, CTRL_CMD_STRING));
    connect(draft_words, &QPushButton::clicked, this, [this] {
        reject();
        emit draft_requested(true);
    });
    layout->addWidget(draft_words);
    const Command &singers_row = command(CommandId::edit_singers);
    auto *singers = new QPushButton(button_text(singers_row));
    singers->setObjectName(QStringLiteral("singers_button"));
    singers->setToolTip(tooltip_text(singers_row, CTRL_CMD_STRING));
    connect(singers, &QPushButton::clicked, this, [this] {
        reject();
        emit singers_requested();
    });
    layout->addWidget(singers);


    auto *convert = new QPushButton(tr("全半スペース変換"));
    // Signal connected to signal: the checked argument of clicked is dropped, as the target takes
    // none, and nothing calls reject().
    connect(convert, &QPushButton::clicked, this, &ExtraFunctionsDialog::convert_spaces_requested);
    layout->addWidget(convert);
    auto *follow = new QPushButton(tr("自動追従 ON/OFF 切り替え"));
    // Here the signal goes out before the dialog closes, so a directly connected slot runs while
    // the dialog is still up.
    connect(follow, &QPushButton::clicked, this, [this] {
        emit toggle_follow_requested();
        reject();
    });
    layout->addWidget(follow);
    auto *save_text = new QPushButton(tr("歌詞をタイムスタンプなしでテキストファイルに保存"));
    connect(save_text, &QPushButton::clicked, this, &ExtraFunctionsDialog::save_text_requested);
    layout->addWidget(save_text);
    auto *export_other = new QPushButton(tr("他の形式で書き出し"));
    export_other->setToolTip(tr("SubRip (.srt)、WebVTT (.vtt)、ASS カラオケ (.ass)、TTML (.ttml) で書き出します"));
    connect(export_other, &QPushButton::clicked, this, &ExtraFunctionsDialog::export_other_format_requested);
    layout->addWidget(export_other);
    auto *embed = new QPushButton(tr("曲に歌詞を埋め込む"));
    embed->setToolTip(tr("歌詞を曲のタグに書き込みます (MP3, FLAC, Ogg Vorbis, Opus, M4A)"));
    connect(embed, &QPushButton::clicked, this, &ExtraFunctionsDialog::embed_in_song_requested);
    layout->addWidget(embed);
    auto *calibrate = new QPushButton(tr("スタンプ遅延の測定"));
    connect(calibrate, &QPushButton::clicked, this, [this] {
        reject();
        emit stamp_calibration_requested();
    });
    layout->addWidget(calibrate);

    auto *stamps = new QGroupBox(tr("タイムスタンプの修正"));
    auto *stamps_layout = new QVBoxLayout(stamps);
    auto *shift_form = new QFormLayout;
    auto *shift_ms = new QLineEdit;
    shift_ms->setObjectName(QStringLiteral("shift_ms_input"));
    shift_ms->setPlaceholderText(tr("例: -250 (早く) / 250 (遅く)"));
    shift_form->addRow(tr("ずらす量 (ミリ秒):"), shift_ms);
    auto *shift_scope = new QComboBox;
    shift_scope->setObjectName(QStringLiteral("shift_scope"));
    // The order of the entries matters: the shift button tells them apart by index.
    shift_scope->addItems({tr("全行"), tr("選択行以降")});
    shift_form->addRow(tr("対象:"), shift_scope);
    stamps_layout->addLayout(shift_form);
    auto *shift = new QPushButton(tr("タイムスタンプをずらす"));
    connect(shift, &QPushButton::clicked, this, [this, shift_ms, shift_scope] {
        // Index 0 (all lines) sends false, index 1 (from the selected line on) sends true. A text
        // such as "-250" leaves as typed, sign included.
        emit shift_stamps_requested(shift_ms->text(), shift_scope->currentIndex() == 1);
    });
    stamps_layout->addWidget(shift);
    auto *offset = new QPushButton(tr("オフセットをタイムスタンプに反映"));
    connect(offset, &QPushButton::clicked, this, &ExtraFunctionsDialog::apply_offset_requested);
    stamps_layout->addWidget(offset);
    auto *next_issue = new QPushButton(tr("タイミングを確認する次の行を選択 (%1+G)").arg(CTRL_CMD_STRING));
    connect(next_issue, &QPushButton::clicked, this, [this] {
        emit next_timing_issue_requested();
        reject();
    });
    stamps_layout->addWidget(next_issue);
    layout->addWidget(stamps);

    // Return in the shift field shifts; no button is the dialog's default,
    // so Return anywhere else changes nothing in the lyrics.
    connect(shift_ms, &QLineEdit::returnPressed, shift, &QPushButton::click);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // A push button inside a dialog is auto-default unless told otherwise, so Return in the shift
    // field could press another button as well. findChildren searches the whole tree and so
    // reaches the buttons in the group box and the Close button too; a button added below this
    // loop would keep its auto-default.
    for (QPushButton *button : findChildren<QPushButton *>()) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
}

} // namespace tavrinel

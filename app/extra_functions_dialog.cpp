#include "app/extra_functions_dialog.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavrinel {

ExtraFunctionsDialog::ExtraFunctionsDialog(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("その他機能"));
    resize(300, 150);
    auto *layout = new QVBoxLayout(this);

    auto *convert = new QPushButton(QStringLiteral("全半スペース変換"));
    connect(convert, &QPushButton::clicked, this, &ExtraFunctionsDialog::convert_spaces_requested);
    layout->addWidget(convert);
    auto *follow = new QPushButton(QStringLiteral("自動追従 ON/OFF 切り替え"));
    connect(follow, &QPushButton::clicked, this, [this] {
        emit toggle_follow_requested();
        reject();
    });
    layout->addWidget(follow);
    auto *save_text = new QPushButton(QStringLiteral("歌詞をタイムスタンプなしでテキストファイルに保存"));
    connect(save_text, &QPushButton::clicked, this, &ExtraFunctionsDialog::save_text_requested);
    layout->addWidget(save_text);
    auto *calibrate = new QPushButton(QStringLiteral("スタンプ遅延の測定"));
    connect(calibrate, &QPushButton::clicked, this, [this] {
        reject();
        emit stamp_calibration_requested();
    });
    layout->addWidget(calibrate);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

} // namespace tavrinel

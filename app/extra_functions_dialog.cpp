#include "app/extra_functions_dialog.h"

#include "app/main_window.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavrinel {

ExtraFunctionsDialog::ExtraFunctionsDialog(MainWindow *parent)
    : QDialog(parent)
    , window(parent)
{
    setWindowTitle(QStringLiteral("その他機能"));
    resize(300, 150);
    auto *layout = new QVBoxLayout(this);

    auto *convert = new QPushButton(QStringLiteral("全半スペース変換"));
    connect(convert, &QPushButton::clicked, this, &ExtraFunctionsDialog::on_convert_spaces);
    layout->addWidget(convert);
    auto *follow = new QPushButton(QStringLiteral("自動追従 ON/OFF 切り替え"));
    connect(follow, &QPushButton::clicked, this, &ExtraFunctionsDialog::on_toggle_follow);
    layout->addWidget(follow);
    auto *save_text = new QPushButton(QStringLiteral("歌詞をタイムスタンプなしでテキストファイルに保存"));
    connect(save_text, &QPushButton::clicked, window, &MainWindow::save_txt);
    layout->addWidget(save_text);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void ExtraFunctionsDialog::on_convert_spaces()
{
    window->convert_spaces();
}

void ExtraFunctionsDialog::on_toggle_follow()
{
    window->toggle_auto_follow();
    reject();
}

} // namespace tavrinel

#include "app/footer_bar.h"

#include "app/open_arguments.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavrinel {

FooterBar::FooterBar(QWidget *parent)
    : QWidget(parent)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(8, 6, 8, 6);
    outer->setSpacing(4);
    auto *row = new QHBoxLayout;
    m_grid = new QGridLayout;
    m_grid->setSpacing(20);
    row->addStretch(1);
    row->addLayout(m_grid);
    row->addStretch(1);
    outer->addLayout(row);
    outer->addStretch();

    const auto bind = [this](int r, int c, const QString &text, void (FooterBar::*request)()) {
        connect(add_button(r, c, text), &QPushButton::clicked, this, request);
    };
    bind(0, 0, QStringLiteral("音楽ファイルを開く"), &FooterBar::open_audio_requested);
    bind(0, 1, QStringLiteral("歌詞ファイルを開く"), &FooterBar::open_lyrics_requested);
    bind(0, 2, QStringLiteral("クリップボード取込"), &FooterBar::import_clipboard_requested);
    bind(1, 0, QStringLiteral("間奏タイムスタンプ (Shift+Enter)"), &FooterBar::stamp_blank_requested);
    bind(1, 1, QStringLiteral("選択行を削除 (BackSpace)"), &FooterBar::delete_line_requested);
    bind(1, 2, QStringLiteral("歌詞を全て削除"), &FooterBar::clear_all_requested);
    bind(2, 0, QStringLiteral("lrcファイルを書き出し"), &FooterBar::save_lrc_requested);
    bind(2, 1, QStringLiteral("歌詞をクリップボードにコピー"), &FooterBar::copy_requested);
    bind(3, 0, QStringLiteral("その他機能"), &FooterBar::extra_functions_requested);
    bind(3, 1, QStringLiteral("設定"), &FooterBar::settings_requested);
    bind(3, 2, QStringLiteral("ヘルプ"), &FooterBar::help_requested);
}

QPushButton *FooterBar::add_button(int row, int column, const QString &text)
{
    auto *button = new QPushButton(text, this);
    button->setMinimumWidth(300);
    button->setMaximumWidth(800);
    m_grid->addWidget(button, row, column);
    return button;
}

void FooterBar::add_tooltips()
{
    struct Tip {
        int row;
        int column;
        const char *text;
    };
    static constexpr Tip tips[] = {
        {0, 0, "曲を開きます (%1)。ファイルをウィンドウにドロップしても開けます"},
        {0, 1, "歌詞ファイル (.lrc, .txt) を開きます。ファイルをウィンドウにドロップしても開けます"},
        {0, 2, "クリップボードの文字を歌詞として取り込みます"},
        {1, 0, "間奏の空行にタイムタグを付けます (Shift+Enter)"},
        {1, 1, "選択行を削除します (BackSpace)"},
        {1, 2, "歌詞をすべて削除します"},
        {2, 0, "タイムタグ付きの歌詞を曲と同じ名前の .lrc に書き出します"},
        {2, 1, "タイムタグ付きの歌詞をクリップボードにコピーします"},
        {3, 0, "空白の変換、自動追従の切り替え、テキスト書き出し、タイムスタンプの修正、スタンプ遅延の測定"},
        {3, 1, "文字の大きさ、波形の色、改行コードなどの設定"},
        {3, 2, "キー操作の一覧とバージョン"},
    };
    for (const Tip &tip : tips) {
        if (QLayoutItem *item = m_grid->itemAtPosition(tip.row, tip.column)) {
            if (QWidget *button = item->widget()) {
                QString text = QString::fromUtf8(tip.text);
                if (text.contains(QLatin1String("%1"))) // the offered audio types, one list for every place
                    text = text.arg(audio_extensions().join(QStringLiteral(", ")));
                button->setToolTip(text);
            }
        }
    }
}

} // namespace tavrinel

#include "app/footer_bar.h"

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

} // namespace tavrinel

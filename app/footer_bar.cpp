#include "app/footer_bar.h"

#include "app/main_window.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavrinel {

FooterBar::FooterBar(MainWindow *parent)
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

    const auto bind = [this](int r, int c, const QString &text, auto command) {
        connect(add_button(r, c, text), &QPushButton::clicked, parentWidget(), command);
    };
    bind(0, 0, QStringLiteral("音楽ファイルを開く"), [parent] { parent->open_audio(); });
    bind(0, 1, QStringLiteral("歌詞ファイルを開く"), [parent] { parent->open_lyrics(); });
    bind(0, 2, QStringLiteral("クリップボード取込"), [parent] { parent->import_clipboard(); });
    bind(1, 0, QStringLiteral("間奏タイムスタンプ (Shift+Enter)"), [parent] { parent->stamp_blank(); });
    bind(1, 1, QStringLiteral("選択行を削除 (BackSpace)"), [parent] { parent->delete_line(); });
    bind(1, 2, QStringLiteral("歌詞を全て削除"), [parent] { parent->clear_all_lines(); });
    bind(2, 0, QStringLiteral("lrcファイルを書き出し"), [parent] { parent->save_lrc(); });
    bind(2, 1, QStringLiteral("歌詞をクリップボードにコピー"), [parent] { parent->copy_to_clipboard(); });
    bind(3, 0, QStringLiteral("その他機能"), [parent] { parent->open_extra_functions(); });
    bind(3, 1, QStringLiteral("設定"), [parent] { parent->open_settings(); });
    bind(3, 2, QStringLiteral("ヘルプ"), [parent] { parent->show_help(); });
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

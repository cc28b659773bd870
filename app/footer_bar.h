#pragma once

// The eleven command buttons under the two panes, in a centred grid. Each
// button only says what the user asked for; the window carries it out.

#include <QWidget>

class QGridLayout;
class QPushButton;

namespace tavrinel {

class FooterBar : public QWidget
{
    Q_OBJECT

public:
    explicit FooterBar(QWidget *parent = nullptr);

    [[nodiscard]] QGridLayout *grid() const { return m_grid; }
    // Tooltips that say what each button does and its key.
    void add_tooltips();

signals:
    void open_audio_requested();
    void open_lyrics_requested();
    void import_clipboard_requested();
    void stamp_blank_requested();
    void delete_line_requested();
    void clear_all_requested();
    void save_lrc_requested();
    void copy_requested();
    void extra_functions_requested();
    void settings_requested();
    void help_requested();

private:
    QPushButton *add_button(int row, int column, const QString &text);

    QGridLayout *m_grid = nullptr;
};

} // namespace tavrinel

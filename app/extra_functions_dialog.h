#pragma once

// Commands that have no footer button: space conversion, the follow switch
// and the plain-text export. The dialog only says what was asked for.

#include <QDialog>

namespace tavrinel {

class ExtraFunctionsDialog : public QDialog
{
    Q_OBJECT

public:
    explicit ExtraFunctionsDialog(QWidget *parent = nullptr);

signals:
    // The dialog stays open after a conversion and after the text export.
    void convert_spaces_requested();
    void save_text_requested();
    // The dialog closes after the follow switch.
    void toggle_follow_requested();
};

} // namespace tavrinel

#pragma once

// Commands that have no footer button: space conversion, the follow switch
// and the plain-text export.

#include <QDialog>

namespace tavrinel {

class MainWindow;

class ExtraFunctionsDialog : public QDialog
{
    Q_OBJECT

public:
    explicit ExtraFunctionsDialog(MainWindow *parent);

    void on_convert_spaces();
    void on_toggle_follow();

private:
    MainWindow *window = nullptr;
};

} // namespace tavrinel

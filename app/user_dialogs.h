#pragma once

// Every modal question the main window asks goes through this seam: the
// program uses Qt's own dialogs, tests answer them.

#include <QColor>
#include <QString>

class QDialog;
class QWidget;

namespace tavrinel {

class UserDialogs
{
public:
    enum class SaveChoice { Save, Discard, Cancel };

    virtual ~UserDialogs() = default;

    // An empty text means the user cancelled.
    virtual QString open_file_name(QWidget *parent, const QString &caption, const QString &dir,
                                   const QString &filter) = 0;
    virtual QString save_file_name(QWidget *parent, const QString &caption, const QString &dir,
                                   const QString &filter) = 0;
    // A folder to open; empty when cancelled (and from a seam that offers none).
    virtual QString folder_name(QWidget *parent, const QString &caption, const QString &dir)
    {
        (void)parent;
        (void)caption;
        (void)dir;
        return {};
    }
    // A save dialog with several filters: selected_filter names the one shown
    // first and, once the user chose, the one chosen.
    virtual QString save_file_name_with_filter(QWidget *parent, const QString &caption, const QString &dir,
                                               const QString &filters, QString &selected_filter) = 0;
    // Yes and No, No the default unless yes_by_default; true only for Yes.
    virtual bool ask_yes_no(QWidget *parent, const QString &title, const QString &text,
                            bool yes_by_default = false) = 0;
    // Save (保存), Discard (破棄) and Cancel (キャンセル), Save the default;
    // closing the box counts as Cancel.
    virtual SaveChoice ask_save_changes(QWidget *parent, const QString &title, const QString &text) = 0;
    virtual void warn(QWidget *parent, const QString &title, const QString &text) = 0;
    virtual void inform(QWidget *parent, const QString &title, const QString &text) = 0;
    // Qt's colour dialog; an invalid colour means the user cancelled.
    virtual QColor pick_colour() = 0;
    // Runs a dialog modally and returns its result code.
    virtual int run_modal(QDialog &dialog) = 0;
};

class QtUserDialogs final : public UserDialogs
{
public:
    QString open_file_name(QWidget *parent, const QString &caption, const QString &dir,
                           const QString &filter) override;
    QString save_file_name(QWidget *parent, const QString &caption, const QString &dir,
                           const QString &filter) override;
    QString folder_name(QWidget *parent, const QString &caption, const QString &dir) override;
    QString save_file_name_with_filter(QWidget *parent, const QString &caption, const QString &dir,
                                       const QString &filters, QString &selected_filter) override;
    bool ask_yes_no(QWidget *parent, const QString &title, const QString &text, bool yes_by_default = false) override;
    SaveChoice ask_save_changes(QWidget *parent, const QString &title, const QString &text) override;
    void warn(QWidget *parent, const QString &title, const QString &text) override;
    void inform(QWidget *parent, const QString &title, const QString &text) override;
    QColor pick_colour() override;
    int run_modal(QDialog &dialog) override;
};

} // namespace tavrinel

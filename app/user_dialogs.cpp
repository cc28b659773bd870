/*
 * Answers the UserDialogs questions with Qt's stock dialogs. Each call blocks until the user is
 * done and keeps nothing for the next one, so the methods can be called in any order. Most pass
 * their arguments straight to Qt, while ask_save_changes builds its own box to put its own words
 * on the buttons.
 */
#include "app/user_dialogs.h"

#include <QColorDialog>
#include <QCoreApplication>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace tavrinel {

QString QtUserDialogs::open_file_name(QWidget *parent, const QString &caption, const QString &dir,
                                      const QString &filter)
{
    return QFileDialog::getOpenFileName(parent, caption, dir, filter);
}

QString QtUserDialogs::save_file_name(QWidget *parent, const QString &caption, const QString &dir,
                                      const QString &filter)
{
    return QFileDialog::getSaveFileName(parent, caption, dir, filter);
}

QString QtUserDialogs::folder_name(QWidget *parent, const QString &caption, const QString &dir)
{
    return QFileDialog::getExistingDirectory(parent, caption, dir);
}

QString QtUserDialogs::save_file_name_with_filter(QWidget *parent, const QString &caption, const QString &dir,
                                                  const QString &filters, QString &selected_filter)
{
    return QFileDialog::getSaveFileName(parent, caption, dir, filters, &selected_filter);
}

bool QtUserDialogs::ask_yes_no(QWidget *parent, const QString &title, const QString &text, bool yes_by_default)
{
    // Escape or closing the box comes back as No, so it gives false even when yes_by_default makes
    // Enter mean Yes.
    return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No,
                                 yes_by_default ? QMessageBox::Yes : QMessageBox::No)
        == QMessageBox::Yes;
}

UserDialogs::SaveChoice QtUserDialogs::ask_save_changes(QWidget *parent, const QString &title, const QString &text)
{
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel,
                    parent);
    // button() finds only buttons named in the constructor's set and returns null for others, so
    // keep that set and these calls in step. The Japanese text is also the translation key, shown
    // as it stands when no translation is loaded.
    box.button(QMessageBox::Save)->setText(QCoreApplication::translate("UserDialogs", "保存"));
    box.button(QMessageBox::Discard)->setText(QCoreApplication::translate("UserDialogs", "破棄"));
    box.button(QMessageBox::Cancel)->setText(QCoreApplication::translate("UserDialogs", "キャンセル"));
    box.setDefaultButton(QMessageBox::Save);
    box.setEscapeButton(QMessageBox::Cancel);
    // exec() returns the standard button's value, which setText leaves alone, so the switch works
    // in any language.
    switch (box.exec()) {
    case QMessageBox::Save:
        return SaveChoice::Save;
    case QMessageBox::Discard:
        return SaveChoice::Discard;
    default:
        return SaveChoice::Cancel;
    }
}

void QtUserDialogs::warn(QWidget *parent, const QString &title, const QString &text)
{
    QMessageBox::warning(parent, title, text);
}

void QtUserDialogs::inform(QWidget *parent, const QString &title, const QString &text)
{
    QMessageBox::information(parent, title, text);
}

QColor QtUserDialogs::pick_colour()
{
    // Without arguments the dialog has no parent window and starts on white.
    return QColorDialog::getColor();
}

int QtUserDialogs::run_modal(QDialog &dialog)
{
    // exec() runs a nested event loop: timers and queued events may change program state before it
    // returns.
    return dialog.exec();
}

} // namespace tavrinel

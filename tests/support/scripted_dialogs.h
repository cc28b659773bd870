#pragma once

// Answers the main window's modal questions from a script instead of a
// person, and records what was asked.

#include "app/user_dialogs.h"

#include <QColor>
#include <QDialog>
#include <QList>
#include <QQueue>
#include <QString>

#include <functional>

namespace tavrinel::test {

struct AskedDialog {
    QString kind; // "open", "save", "question", "save-changes", "warning", "information", "colour", "modal"
    QString title;
    QString text;      // question or message text; the start folder or path for file dialogs
    QString filter;
    bool yes_by_default = false; // a question whose default button is Yes
};

class ScriptedDialogs final : public UserDialogs
{
public:
    // Answers, taken in order; an empty queue answers "cancel" / No.
    QQueue<QString> file_answers;
    // The filter chosen in a save dialog with filters; an empty queue keeps
    // the one the dialog showed first.
    QQueue<QString> filter_answers;
    QQueue<bool> yes_no_answers;
    // An empty queue answers Cancel.
    QQueue<SaveChoice> save_changes_answers;
    QQueue<QColor> colour_answers;
    // Runs in place of exec(); returns the dialog's result code.
    std::function<int(QDialog &)> modal_handler = [](QDialog &) { return int(QDialog::Rejected); };

    QList<AskedDialog> asked;
    // The filter the last save dialog with filters showed first.
    QString shown_filter;

    QString open_file_name(QWidget *, const QString &caption, const QString &dir, const QString &filter) override
    {
        asked.append({QStringLiteral("open"), caption, dir, filter});
        return file_answers.isEmpty() ? QString() : file_answers.dequeue();
    }
    QString folder_name(QWidget *, const QString &caption, const QString &dir) override
    {
        asked.append({QStringLiteral("folder"), caption, dir, {}});
        return file_answers.isEmpty() ? QString() : file_answers.dequeue();
    }
    QString save_file_name(QWidget *, const QString &caption, const QString &dir, const QString &filter) override
    {
        asked.append({QStringLiteral("save"), caption, dir, filter});
        return file_answers.isEmpty() ? QString() : file_answers.dequeue();
    }
    QString save_file_name_with_filter(QWidget *, const QString &caption, const QString &dir, const QString &filters,
                                       QString &selected_filter) override
    {
        asked.append({QStringLiteral("save"), caption, dir, filters});
        shown_filter = selected_filter;
        if (!filter_answers.isEmpty())
            selected_filter = filter_answers.dequeue();
        return file_answers.isEmpty() ? QString() : file_answers.dequeue();
    }
    bool ask_yes_no(QWidget *, const QString &title, const QString &text, bool yes_by_default = false) override
    {
        asked.append({QStringLiteral("question"), title, text, {}, yes_by_default});
        return !yes_no_answers.isEmpty() && yes_no_answers.dequeue();
    }
    SaveChoice ask_save_changes(QWidget *, const QString &title, const QString &text) override
    {
        asked.append({QStringLiteral("save-changes"), title, text, {}});
        return save_changes_answers.isEmpty() ? SaveChoice::Cancel : save_changes_answers.dequeue();
    }
    void warn(QWidget *, const QString &title, const QString &text) override
    {
        asked.append({QStringLiteral("warning"), title, text, {}});
    }
    void inform(QWidget *, const QString &title, const QString &text) override
    {
        asked.append({QStringLiteral("information"), title, text, {}});
    }
    QColor pick_colour() override
    {
        asked.append({QStringLiteral("colour"), {}, {}, {}});
        return colour_answers.isEmpty() ? QColor() : colour_answers.dequeue();
    }
    int run_modal(QDialog &dialog) override
    {
        asked.append({QStringLiteral("modal"), dialog.windowTitle(), {}, {}});
        return modal_handler(dialog);
    }

    [[nodiscard]] int count(const QString &kind) const
    {
        int n = 0;
        for (const AskedDialog &d : asked)
            n += d.kind == kind ? 1 : 0;
        return n;
    }
};

} // namespace tavrinel::test

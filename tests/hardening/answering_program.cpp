// The program as the tests start it, never installed: the same start as the
// installed one, with its yes/no questions answered by the environment.
// TAVRINEL_ANSWER_QUESTIONS=yes or no answers each one so and writes the
// question and the answer to the error output; every other dialog is Qt's.

#include "app/desktop_start.h"
#include "app/user_dialogs.h"

#include <QByteArray>

#include <cstdio>
#include <memory>

namespace {

class EnvironmentAnswers final : public tavrinel::UserDialogs
{
public:
    QString open_file_name(QWidget *parent, const QString &caption, const QString &dir, const QString &filter) override
    {
        return qt.open_file_name(parent, caption, dir, filter);
    }
    QString save_file_name(QWidget *parent, const QString &caption, const QString &dir, const QString &filter) override
    {
        return qt.save_file_name(parent, caption, dir, filter);
    }
    QString save_file_name_with_filter(QWidget *parent, const QString &caption, const QString &dir,
                                       const QString &filters, QString &selected_filter) override
    {
        return qt.save_file_name_with_filter(parent, caption, dir, filters, selected_filter);
    }
    bool ask_yes_no(QWidget *parent, const QString &title, const QString &text, bool yes_by_default) override
    {
        const QByteArray answer = qgetenv("TAVRINEL_ANSWER_QUESTIONS");
        if (answer != "yes" && answer != "no")
            return qt.ask_yes_no(parent, title, text, yes_by_default);
        std::fprintf(stderr, "question: %s\n%s\nanswer: %s\n", qUtf8Printable(title), qUtf8Printable(text),
                     answer.constData());
        std::fflush(stderr);
        return answer == "yes";
    }
    SaveChoice ask_save_changes(QWidget *parent, const QString &title, const QString &text) override
    {
        return qt.ask_save_changes(parent, title, text);
    }
    void warn(QWidget *parent, const QString &title, const QString &text) override { qt.warn(parent, title, text); }
    void inform(QWidget *parent, const QString &title, const QString &text) override { qt.inform(parent, title, text); }
    QColor pick_colour() override { return qt.pick_colour(); }
    int run_modal(QDialog &dialog) override { return qt.run_modal(dialog); }

private:
    tavrinel::QtUserDialogs qt;
};

} // namespace

int main(int argc, char *argv[])
{
    return tavrinel::run_program(argc, argv, std::make_unique<EnvironmentAnswers>());
}

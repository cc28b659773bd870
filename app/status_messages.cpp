/*
 * Drives one QStatusBar and remembers the last lasting text, so that a later message can be told
 * apart from it.
 */
#include "app/status_messages.h"

#include <QStatusBar>

#include <cstdio>

namespace tavrinel {

StatusMessages::StatusMessages()
    : m_bar(new QStatusBar)
{
    m_bar->setObjectName(QStringLiteral("status"));
}

void StatusMessages::show(const QString &text, int timeout_ms)
{
    m_bar->showMessage(text, timeout_ms);
}

void StatusMessages::show_lasting(const QString &text)
{
    m_lasting = text;
    m_bar->showMessage(text, 0);
}

bool StatusMessages::lasting_shown() const
{
    // Without the emptiness test, an idle bar's empty text would equal an unset m_lasting.
    return !m_lasting.isEmpty() && m_bar->currentMessage() == m_lasting;
}

void StatusMessages::show_error(const QString &message, int timeout_ms)
{
    std::fprintf(stderr, "%s\n", qPrintable(message));
    show(message, timeout_ms);
}

QString StatusMessages::with_load_note(const QString &message) const
{
    // arg() fills only the literal, so a %1 inside message stays as it is.
    return m_load_note.isEmpty() ? message : message + QStringLiteral(" (%1)").arg(m_load_note);
}

} // namespace tavrinel

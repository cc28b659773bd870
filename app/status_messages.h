#pragma once

// The window's status bar messages: one shown for a while, one that stays
// until something else is said, and failures, which go to the error output
// too. A lasting message (what the program did on its own that the person
// should read) is not covered by news of less weight: lasting_shown() says
// whether it is still the one shown.

#include <QString>

class QStatusBar;

namespace tavrinel {

class StatusMessages
{
public:
    // Makes the bar; the window takes it and owns it.
    StatusMessages();

    [[nodiscard]] QStatusBar *bar() const { return m_bar; }

    // Shown for timeout_ms, or until replaced when 0.
    void show(const QString &text, int timeout_ms);
    void show_lasting(const QString &text);
    [[nodiscard]] bool lasting_shown() const;
    // A failure the user must see: the status bar, and the error output for logs.
    void show_error(const QString &message, int timeout_ms);
    // What the last lyrics file's reading passed over (cues of a subtitle
    // file), for the status that follows it; empty when nothing.
    void set_load_note(const QString &note) { m_load_note = note; }
    // message, followed by that note, if there is one.
    [[nodiscard]] QString with_load_note(const QString &message) const;

private:
    QStatusBar *m_bar = nullptr;
    // The last message shown by show_lasting.
    QString m_lasting;
    QString m_load_note;
};

} // namespace tavrinel

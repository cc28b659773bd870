#pragma once

#include <QString>

#include <stdexcept>

namespace tavrinel {

// A failure to read, write or decode whose message() is written for the
// person using the program: the libraries throw it, the window shows it.
class UserFacingError : public std::runtime_error
{
public:
    explicit UserFacingError(const QString &message)
        : std::runtime_error(message.toStdString())
        , m_message(message)
    {
    }
    [[nodiscard]] QString message() const { return m_message; }

private:
    QString m_message;
};

} // namespace tavrinel

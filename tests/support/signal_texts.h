#pragma once

// The texts a signal carried as its first argument, in the order it sent them.

#include <QList>
#include <QSignalSpy>
#include <QStringList>
#include <QVariant>

namespace tavrinel::test {

[[nodiscard]] inline QStringList texts(const QSignalSpy &said)
{
    QStringList heard;
    for (const QList<QVariant> &message : said)
        heard.append(message.at(0).toString());
    return heard;
}

} // namespace tavrinel::test

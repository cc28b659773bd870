#pragma once

// The two large documents the recovery write child writes in turn, so that
// the test knows each whole file it may find.

#include <QString>
#include <QStringList>

namespace tavrinel::test {

inline constexpr int LARGE_RECOVERY_LINES = 100000;

inline QStringList large_recovery_lines(int version)
{
    QStringList lines;
    lines.reserve(LARGE_RECOVERY_LINES);
    for (int i = 0; i < LARGE_RECOVERY_LINES; ++i)
        lines.append(QStringLiteral("[%1:%2.00]版 %3 の %4 行目")
                         .arg(i / 60 % 100, 2, 10, QLatin1Char('0'))
                         .arg(i % 60, 2, 10, QLatin1Char('0'))
                         .arg(version)
                         .arg(i));
    return lines;
}

} // namespace tavrinel::test

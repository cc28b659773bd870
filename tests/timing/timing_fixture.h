#pragma once

// Shared steps of the timing tests: lines loaded through the clipboard, a
// generated song opened through the scripted dialog, and a look at the
// manual-mode timer.

#include "app/main_window.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/test_support.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QSettings>
#include <QSlider>
#include <QTest>

#include <vlc/vlc.h>

namespace tavrinel::test {

inline void set_trims(MainWindow &window, bool leading, bool trailing)
{
    set_setting(window, QStringLiteral("trim_whitespace"), leading);
    set_setting(window, QStringLiteral("trim_trailing_whitespace"), trailing);
}

inline QLineEdit *edit_of(MainWindow &window)
{
    return window.findChild<QLineEdit *>(QStringLiteral("edit_line"));
}

inline QLabel *label_of(MainWindow &window, const char *name)
{
    return window.findChild<QLabel *>(QString::fromLatin1(name));
}

inline QSlider *slider_of(MainWindow &window)
{
    return window.findChild<QSlider *>(QStringLiteral("slider"));
}

// Replaces the lines through a clipboard import, confirming the overwrite.
// The import selects row 0, which switches the follow off. An empty list
// can only be had from a fresh window.
inline bool load_lines(ScriptedDialogs *dialogs, MainWindow &window, const QStringList &lines)
{
    if (lines.isEmpty())
        return window.lyric_lines().isEmpty();
    QGuiApplication::clipboard()->setText(lines.join(QLatin1Char('\n')));
    if (!window.lyric_lines().isEmpty())
        dialogs->yes_no_answers.enqueue(true);
    window.import_clipboard();
    dialogs->yes_no_answers.clear();
    return window.lyric_lines() == lines && list_rows(window) == lines;
}

// libVLC's own report, without the interpolation.
inline qint64 reported_ms(MainWindow &window)
{
    return libvlc_media_player_get_time(window.song_session().player().media_player());
}

// Seeks the paused engine and waits until libVLC reports the target.
inline bool seek_paused(MainWindow &window, qint64 ms)
{
    window.song_session().player().set_time_ms(ms);
    return QTest::qWaitFor([&] { return reported_ms(window) == ms; }, 10000);
}

} // namespace tavrinel::test

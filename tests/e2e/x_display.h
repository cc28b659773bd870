#pragma once

// A private X server (Xvfb) with a connection of our own to it: screenshots,
// window geometry, the key presses a window receives (with the server's time
// stamps) and the close request a window manager would send.

#include <QImage>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <stdexcept>
#include <vector>

struct xcb_connection_t;

namespace tavrinel::e2e {

// A step of the session that went wrong; the message says what and where.
class Failure : public std::runtime_error {
public:
    explicit Failure(const QString &message) : std::runtime_error(message.toStdString()) {}
};

// Makes a child process end with the test, even when the test is killed.
void end_with_parent(QProcess &process);

struct KeyPress {
    std::uint32_t server_ms = 0; // X server time of the event
    std::uint16_t state = 0;     // modifier mask at the press
};

using WindowId = std::uint32_t;

class XDisplay {
public:
    XDisplay() = default;
    ~XDisplay();
    XDisplay(const XDisplay &) = delete;
    XDisplay &operator=(const XDisplay &) = delete;

    // Starts Xvfb on a display number that Xvfb picks itself, so parallel runs never collide.
    void start(const QString &xvfb, const QString &xdotool_program, const QString &log_path, int width, int height);
    void stop();

    [[nodiscard]] QString name() const { return display_name; }

    // xdotool on this display; throws on failure. search() tolerates "nothing found".
    QString xdotool(const QStringList &arguments) const;
    [[nodiscard]] std::vector<WindowId> search(const QStringList &arguments) const;

    [[nodiscard]] QImage grab() const;
    [[nodiscard]] QRect geometry(WindowId window) const;

    // Key presses delivered to window from now on are recorded with their server time.
    void watch_key_presses(WindowId window);
    // Reads the events that arrived; returns every press recorded so far.
    const std::vector<KeyPress> &key_presses();

    // What a window manager does for its close button: WM_DELETE_WINDOW, after checking
    // that the window takes part in that protocol.
    void request_close(WindowId window);

private:
    std::uint32_t atom(const char *name) const;

    QProcess server;
    QString xdotool_path;
    QString display_name;
    xcb_connection_t *connection = nullptr;
    std::uint32_t root = 0;
    int screen_width = 0;
    int screen_height = 0;
    std::vector<KeyPress> presses;
};

} // namespace tavrinel::e2e

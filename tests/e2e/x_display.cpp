/*
 * Runs a private Xvfb server and talks to it by two routes: xcb requests on one connection that
 * XDisplay owns, and xdotool processes pointed at the display through their environment. start()
 * comes first, since it fills in the display name, connection, root window and screen size that
 * the other methods read. Key presses are selected by watch_key_presses() and pile up on the
 * connection until key_presses() drains them into a list that only grows. stop() drops the
 * connection before it ends the server, and errors reach the caller as Failure.
 */
#include "tests/e2e/x_display.h"

#include <QDeadlineTimer>
#include <QProcessEnvironment>

#include <xcb/xcb.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sys/prctl.h>

namespace tavrinel::e2e {

namespace {

// xcb hands out replies allocated with malloc, so they must go back through free() and not delete.
struct FreeDeleter {
    void operator()(void *p) const { std::free(p); }
};
template<typename T>
using XcbReply = std::unique_ptr<T, FreeDeleter>;

} // namespace

// Must be called before process.start(): the modifier runs in the child between fork and exec. The
// kernel then sends SIGTERM when the thread that started the child ends, so no cleanup code in the
// parent has to run.
void end_with_parent(QProcess &process)
{
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
}

XDisplay::~XDisplay()
{
    // Repeats nothing after an explicit stop(), because both halves of stop() look at the current
    // state first.
    stop();
}

void XDisplay::start(const QString &xvfb, const QString &xdotool_program, const QString &log_path, int width,
                     int height)
{
    xdotool_path = xdotool_program;
    screen_width = width;
    screen_height = height;
    server.setProgram(xvfb);
    // "-displayfd 1" sends the chosen number to standard output, the pipe read below. A width of
    // 1280 and a height of 800 give "1280x800x24"; grab() depends on that depth of 24.
    server.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                         QStringLiteral("0"), QStringLiteral("%1x%2x24").arg(width).arg(height),
                         QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    server.setStandardErrorFile(log_path);
    end_with_parent(server);
    server.start();
    // This shows only that the program was launched; whether it accepts connections is known once
    // the number arrives.
    if (!server.waitForStarted(20000))
        throw Failure(QStringLiteral("Xvfb did not start: %1").arg(server.errorString()));

    // Xvfb writes the display number it took once it accepts connections.
    QByteArray number;
    // Output may come in pieces, so the loop collects until the newline: "9" and then "9\n" become
    // ":99". The short waits of 200 ms let it notice an exited server long before the 30 seconds
    // are over.
    const QDeadlineTimer deadline(30000);
    while (!number.contains('\n')) {
        if (deadline.hasExpired() || server.state() != QProcess::Running)
            throw Failure(QStringLiteral("Xvfb gave no display number (log: %1)").arg(log_path));
        server.waitForReadyRead(200);
        number += server.readAllStandardOutput();
    }
    display_name = QStringLiteral(":%1").arg(QString::fromLatin1(number.trimmed()));

    int screen_number = 0;
    // xcb_connect() returns an object even when it fails, so a null test would miss the error. The
    // object stays in the member, and stop() releases it in both cases.
    connection = xcb_connect(display_name.toLatin1().constData(), &screen_number);
    if (xcb_connection_has_error(connection))
        throw Failure(QStringLiteral("cannot connect to the X server %1").arg(display_name));
    const xcb_setup_t *setup = xcb_get_setup(connection);
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(setup);
    // The iterator starts at screen 0 and is stepped forward to the one that xcb_connect()
    // reported.
    for (int i = 0; i < screen_number; ++i)
        xcb_screen_next(&it);
    root = it.data->root;
    // grab() hands the server's bytes to QImage without swapping them, so another byte order has
    // to be refused here.
    if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST)
        throw Failure(QStringLiteral("the X server stores pixels most significant byte first"));
}

// Can be called before start() or twice. The server gets 10 seconds to end by itself and is killed
// after that.
void XDisplay::stop()
{
    if (connection) {
        xcb_disconnect(connection);
        connection = nullptr;
    }
    if (server.state() != QProcess::NotRunning) {
        server.terminate();
        if (!server.waitForFinished(10000)) {
            server.kill();
            server.waitForFinished(5000);
        }
    }
}

// Gives back the trimmed standard output. A program that cannot be launched also makes
// waitForFinished() return false, so it is reported as "did not finish", like a timeout or a
// crash.
QString XDisplay::xdotool(const QStringList &arguments) const
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Set for the child alone; the DISPLAY of the test process stays as it is.
    environment.insert(QStringLiteral("DISPLAY"), display_name);
    process.setProcessEnvironment(environment);
    end_with_parent(process);
    process.start(xdotool_path, arguments);
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit)
        throw Failure(QStringLiteral("xdotool %1 did not finish").arg(arguments.join(QLatin1Char(' '))));
    if (process.exitCode() != 0)
        throw Failure(QStringLiteral("xdotool %1 failed (%2): %3")
                          .arg(arguments.join(QLatin1Char(' ')))
                          .arg(process.exitCode())
                          .arg(QString::fromLocal8Bit(process.readAllStandardError())));
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// Does not go through xdotool(), which throws on any non-zero exit status, while here such a
// status may just mean an empty result.
std::vector<WindowId> XDisplay::search(const QStringList &arguments) const
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display_name);
    process.setProcessEnvironment(environment);
    end_with_parent(process);
    process.start(xdotool_path, QStringList{QStringLiteral("search")} + arguments);
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit)
        throw Failure(QStringLiteral("xdotool search %1 did not finish").arg(arguments.join(QLatin1Char(' '))));
    // Exit status 1 with no output means that no window matched.
    std::vector<WindowId> found;
    const QStringList lines = QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &line : lines) {
        // Lines that are not a plain decimal number are skipped.
        bool ok = false;
        const uint id = line.trimmed().toUInt(&ok);
        if (ok)
            found.push_back(id);
    }
    if (process.exitCode() != 0 && !found.empty())
        throw Failure(QStringLiteral("xdotool search %1 failed").arg(arguments.join(QLatin1Char(' '))));
    return found;
}

QImage XDisplay::grab() const
{
    // The mask ~0u asks for all bit planes, and Z_PIXMAP delivers whole pixels, row by row.
    const xcb_get_image_cookie_t cookie =
        xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, root, 0, 0, std::uint16_t(screen_width),
                      std::uint16_t(screen_height), ~0u);
    xcb_generic_error_t *error = nullptr;
    const XcbReply<xcb_get_image_reply_t> reply(xcb_get_image_reply(connection, cookie, &error));
    std::free(error);
    if (!reply)
        throw Failure(QStringLiteral("cannot read the screen of %1").arg(display_name));
    const int length = xcb_get_image_data_length(reply.get());
    // The view below assumes four bytes per pixel and no row padding: 1280 by 800 must give
    // 4096000 bytes.
    if (reply->depth != 24 || length != screen_width * screen_height * 4)
        throw Failure(QStringLiteral("unexpected screen format: depth %1, %2 bytes").arg(reply->depth).arg(length));
    // 24-bit colour in 32-bit little-endian pixels is QImage's RGB32 on this host.
    static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN);
    const QImage view(xcb_get_image_data(reply.get()), screen_width, screen_height, screen_width * 4,
                      QImage::Format_RGB32);
    // The view only points into the reply, which is freed on return, so the caller needs a deep
    // copy.
    return view.copy();
}

QRect XDisplay::geometry(WindowId window) const
{
    xcb_generic_error_t *error = nullptr;
    const XcbReply<xcb_get_geometry_reply_t> size(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), &error));
    std::free(error);
    // The position in a geometry reply is relative to the parent window, so the window's own
    // corner (0, 0) is translated to root coordinates instead.
    const XcbReply<xcb_translate_coordinates_reply_t> origin(xcb_translate_coordinates_reply(
        connection, xcb_translate_coordinates(connection, window, root, 0, 0), &error));
    std::free(error);
    if (!size || !origin)
        throw Failure(QStringLiteral("window %1 has no geometry").arg(window));
    return QRect(origin->dst_x, origin->dst_y, size->width, size->height);
}

void XDisplay::watch_key_presses(WindowId window)
{
    const std::uint32_t mask = XCB_EVENT_MASK_KEY_PRESS;
    // The checked request waits for the server's answer, so the selection is in force on return.
    // Event masks are kept per client, so the one the window's own program chose is untouched.
    xcb_generic_error_t *error = xcb_request_check(
        connection, xcb_change_window_attributes_checked(connection, window, XCB_CW_EVENT_MASK, &mask));
    if (error) {
        std::free(error);
        throw Failure(QStringLiteral("cannot watch the key presses of window %1").arg(window));
    }
}

const std::vector<KeyPress> &XDisplay::key_presses()
{
    // Polling does not block; the loop ends when no event is queued. Other kinds of event are
    // dropped, but still have to be freed.
    while (xcb_generic_event_t *event = xcb_poll_for_event(connection)) {
        // The top bit marks events made with SendEvent; masking it off counts those presses too.
        if ((event->response_type & 0x7f) == XCB_KEY_PRESS) {
            const auto *press = reinterpret_cast<const xcb_key_press_event_t *>(event);
            presses.push_back({press->time, press->state});
        }
        std::free(event);
    }
    return presses;
}

std::uint32_t XDisplay::atom(const char *atom_name) const
{
    xcb_generic_error_t *error = nullptr;
    // The 0 means "create it if it does not exist", so a missing reply is an error and not an
    // unknown name.
    const XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, std::uint16_t(std::strlen(atom_name)), atom_name), &error));
    std::free(error);
    if (!reply)
        throw Failure(QStringLiteral("no atom %1").arg(QLatin1StringView(atom_name)));
    return reply->atom;
}

void XDisplay::request_close(WindowId window)
{
    const std::uint32_t protocols = atom("WM_PROTOCOLS");
    const std::uint32_t delete_window = atom("WM_DELETE_WINDOW");

    xcb_generic_error_t *error = nullptr;
    // Reads up to 64 units of 32 bits, which is 64 atoms. The length comes back in bytes, so 8
    // bytes are 2 atoms.
    const XcbReply<xcb_get_property_reply_t> property(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, protocols, XCB_ATOM_ATOM, 0, 64), &error));
    std::free(error);
    bool takes_part = false;
    // A window without the property answers with format 0 and so fails the check below.
    if (property && property->format == 32) {
        const auto *atoms = static_cast<const std::uint32_t *>(xcb_get_property_value(property.get()));
        const int count = xcb_get_property_value_length(property.get()) / 4;
        for (int i = 0; i < count; ++i)
            takes_part = takes_part || atoms[i] == delete_window;
    }
    if (!takes_part)
        throw Failure(QStringLiteral("window %1 does not list WM_DELETE_WINDOW in WM_PROTOCOLS").arg(window));

    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = protocols;
    message.data.data32[0] = delete_window;
    message.data.data32[1] = XCB_CURRENT_TIME;
    // With an empty event mask the server delivers the message to the client that created the
    // window.
    xcb_send_event(connection, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&message));
    // The send is only buffered and no reply is awaited, so without the flush it could stay in
    // this process.
    xcb_flush(connection);
}

} // namespace tavrinel::e2e

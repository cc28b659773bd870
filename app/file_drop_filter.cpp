/*
 * Answers drag and drop events by building an OpenRequest from the mime data at each stage and
 * checking ok(). Data without URLs gets a fixed error text, anything else goes through
 * sort_dropped_urls. The enter, move and drop events end here whether accepted or not, while the
 * signals carry the reason or the request.
 */
#include "app/file_drop_filter.h"

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>

namespace tavrinel {

namespace {

OpenRequest request_of(const QMimeData *data)
{
    if (!data || !data->hasUrls()) {
        OpenRequest none;
        // The window's text, translated with its own.
        none.error = QCoreApplication::translate("tavrinel::MainWindow", "ファイル以外はドロップで開けません");
        return none;
    }
    return sort_dropped_urls(data->urls());
}

} // namespace

bool FileDropFilter::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::DragEnter: {
        auto *enter = static_cast<QDragEnterEvent *>(event);
        const OpenRequest request = request_of(enter->mimeData());
        if (request.ok()) {
            enter->acceptProposedAction();
            return true;
        }
        // The cursor refuses; the status bar says why.
        emit drag_refused(request.error);
        // Ignored, yet returned as handled: true keeps the watched object from answering the event
        // itself.
        enter->ignore();
        return true;
    }
    case QEvent::DragMove: {
        auto *move = static_cast<QDragMoveEvent *>(event);
        // No signal here, since moves arrive many times in one drag and the reason was given on
        // entry.
        if (request_of(move->mimeData()).ok())
            move->acceptProposedAction();
        else
            move->ignore();
        return true;
    }
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        const OpenRequest request = request_of(drop->mimeData());
        if (!request.ok()) {
            emit drop_refused(request.error);
            drop->ignore();
            return true;
        }
        drop->acceptProposedAction();
        emit dropped(request);
        return true;
    }
    default:
        return QObject::eventFilter(watched, event);
    }
}

} // namespace tavrinel

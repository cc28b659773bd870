#pragma once

// Files dropped on the window: a drag that carries files (a song, lyrics, or
// both) is taken; anything else is refused, and the refusal says why. The
// filter watches the window's drag and drop events and hands over what the
// drop asks to open; the window opens it.

#include "app/open_arguments.h"

#include <QObject>
#include <QString>

namespace tavrinel {

class FileDropFilter : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    // A drag that the cursor refuses, and why.
    void drag_refused(const QString &why);
    // A drop that opens nothing, and why.
    void drop_refused(const QString &why);
    void dropped(const OpenRequest &request);
};

} // namespace tavrinel

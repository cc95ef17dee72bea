#include "mainwindow/Icon.h"

#include <QSize>
#include <QString>

QIcon VornixIcon() {
    // Each size is drawn for its own pixel grid; QIcon loads a file only when that size is
    // asked for, so a window that never needs the 256 px picture never decodes it.
    QIcon icon;
    for (int size : {16, 32, 48, 64, 128, 256}) {
        icon.addFile(QStringLiteral(":/vornix/icons/vornix-%1.png").arg(size), QSize(size, size));
    }
    return icon;
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/Icon.h"

#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QResource>
#include <QString>

#include <iterator>
#include <utility>

namespace {

// The sizes window managers take from a window; the larger ones come from the icon theme.
constexpr int kSizes[] = {16, 32, 48, 64};

// Raw RGBA renderings of assets/vornix.svg: a PNG would bring the image-format plugin scan
// and a decoder into every start for four tiny pictures.
QImage Rendering(int size) {
    const QResource resource(QStringLiteral(":/vornix/icons/vornix-%1.rgba").arg(size));
    const QByteArray bytes = resource.uncompressedData();
    if (bytes.size() != qsizetype(size) * size * 4) return {};
    const QImage view(reinterpret_cast<const uchar*>(bytes.constData()), size, size, size * 4,
                      QImage::Format_RGBA8888);
    return view.convertToFormat(QImage::Format_ARGB32_Premultiplied);  // a copy: bytes go away
}

// Builds a picture only when one is asked for, so a platform that shows no window icons
// (Wayland, offscreen) never builds any.
class VornixIconEngine : public QIconEngine {
public:
    QPixmap pixmap(const QSize& size, QIcon::Mode, QIcon::State) override {
        if (size.isEmpty()) return {};
        int pick = kSizes[std::size(kSizes) - 1];
        for (int s : kSizes) {
            if (s >= size.width() && s >= size.height()) {
                pick = s;
                break;
            }
        }
        QImage image = Rendering(pick);
        if (image.isNull()) return {};
        if (image.size() != size) {
            image = image.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        }
        return QPixmap::fromImage(std::move(image));
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        const qreal ratio = painter->device()->devicePixelRatioF();
        QPixmap pm = pixmap((QSizeF(rect.size()) * ratio).toSize(), mode, state);
        pm.setDevicePixelRatio(ratio);
        painter->drawPixmap(rect, pm);
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        QList<QSize> sizes;
        for (int s : kSizes) sizes.append(QSize(s, s));
        return sizes;
    }

    QString key() const override { return QStringLiteral("VornixIconEngine"); }
    QIconEngine* clone() const override { return new VornixIconEngine; }
};

}  // namespace

QIcon VornixIcon() {
    return QIcon(new VornixIconEngine);
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/Application.h"

#include <QApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QImageReader>
#include <QLibraryInfo>
#include <QLocale>
#include <QPixmap>
#include <QPixmapCache>
#include <QStyle>
#include <QStyleFactory>
#include <QTranslator>
#include <memory>

#include "widgets/Fonts.h"

void InstallTranslations(QApplication& app) {
    // A Chinese program whatever the locale: the file dialogs' type names and Qt's formats.
    // The program's own numbers never pass through QLocale.
    QLocale::setDefault(
        QLocale(QLocale::Chinese, QLocale::TraditionalChineseScript, QLocale::Taiwan));
    // Menus, message boxes and file dialogs keep the desktop's face and size, with the
    // Traditional forms of the Han characters.
    QApplication::setFont(WithTraditionalForms(QApplication::font()));
    // A platform theme (qt6ct) sets its font once the event loop runs: the forms follow it.
    class FollowFont : public QObject {
    public:
        using QObject::QObject;
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (watched == qApp && event->type() == QEvent::ApplicationFontChange) {
                const QFont font = WithTraditionalForms(QApplication::font());
                if (font.families() != QApplication::font().families()) {
                    QApplication::setFont(font);
                }
            }
            return false;
        }
    };
    app.installEventFilter(new FollowFont(&app));
    auto* translator = new QTranslator(&app);
    if (translator->load(QLocale(QLocale::Chinese, QLocale::Taiwan), QStringLiteral("qtbase"),
                         QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        app.installTranslator(translator);
    } else {
        delete translator;  // without it Qt's own texts stay English; nothing else changes
    }
}

QString PixmapCacheKey(const QString& fileName) {
    const QFileInfo info(fileName);
    QString key = QStringLiteral("qt_pixmap") + info.absoluteFilePath();
    // Each value's bytes in memory order, low nibble first, as Qt writes them.
    const auto hex = [&key](auto value) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(&value);
        for (std::size_t i = 0; i < sizeof value; ++i) {
            key += QLatin1Char("0123456789abcdef"[bytes[i] & 0xf]);
            key += QLatin1Char("0123456789abcdef"[bytes[i] >> 4]);
        }
    };
    hex(uint(info.lastModified().toSecsSinceEpoch()));
    hex(quint64(info.size()));
    hex(uint(0));  // a pixmap, not a bitmap
    return key;
}

void PreloadStylePixmaps() {
    if (QApplication::style()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) != 0)
        return;
    const QString frame =
        QStringLiteral(":/qt-project.org/styles/commonstyle/images/fusion_groupbox.png");
    QImageReader reader(frame, "png");
    reader.setAutoDetectImageFormat(false);  // the built-in reader only, no plugin
    const QImage image = reader.read();
    if (!image.isNull()) QPixmapCache::insert(PixmapCacheKey(frame), QPixmap::fromImage(image));
}

QPalette DesignedPalette() {
    static const QPalette palette = [] {
        const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
        QPalette light = fusion->standardPalette();
        light.setResolveMask(~QPalette::ResolveMask(0));
        return light;
    }();
    return palette;
}

void UseDesignedLook() {
    // The layout is fixed in twips: another style's margins and marks would cut captions.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    // Set only where the desktop's differs: setting even the same palette costs the first
    // frame about 0.75 M instructions (callgrind), all of it in drawing.
    if (QApplication::palette() != DesignedPalette()) QApplication::setPalette(DesignedPalette());
}

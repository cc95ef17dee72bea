// SPDX-License-Identifier: GPL-3.0-or-later
#include "chart/widgets/ChartFile.h"

#include <algorithm>

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <QLibrary>
#include <QPainter>
#include <QWidget>

#include "chart/widgets/SvgModuleApi.h"
#include "common/SafeFile.h"

namespace ChartFile {

namespace {

// Turns a kept chart into PNG or SVG bytes and writes them to disk. SaveAs asks for a path, Save
// picks the format by the path's ending, and SvgBytes or PngBytes builds the whole content in
// memory before SafeFile touches the target. SVG comes from a library loaded at run time, which
// gets PaintInto as a callback, so both formats are painted by PaintPicture. Failures come back as
// an empty optional, then as the text that SaveAs shows.
void PaintInto(QPainter* painter, const void* context) {
    painter->setRenderHint(QPainter::Antialiasing);
    PaintPicture(*painter, *static_cast<const ChartPicture*>(context));
}

// Loaded on the first SVG save and kept: the module and Qt SVG stay off the start-up path.
VornixSvgBytesFunction SvgEntry(QString* problem) {
    static QLibrary module;
    // Only a success is remembered: while this is null, each call searches the folders again, so
    // one added later is still tried.
    static VornixSvgBytesFunction entry = nullptr;
    if (entry) return entry;
    QStringList tried;
    for (const QString& folder : ModuleFolders()) {
        const QString path = QDir(folder).filePath(QString::fromLatin1(kModuleName));
        // Skipped without a note, so an empty `tried` means that no folder held the module; a file
        // that fails to load or lacks the entry leaves its error text instead.
        if (!QFileInfo::exists(path)) continue;
        module.setFileName(path);
        entry = reinterpret_cast<VornixSvgBytesFunction>(module.resolve(kVornixSvgEntry));
        if (entry) return entry;
        tried << module.errorString();
    }
    if (problem) {
        *problem = tried.isEmpty()
                       ? QStringLiteral("找不到 SVG 模組 %1").arg(QString::fromLatin1(kModuleName))
                       : tried.join(QLatin1Char('\n'));
    }
    return nullptr;
}

bool IsSvg(const QString& path) {
    return path.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive);
}

}  // namespace

QStringList& ModuleFolders() {
    // Built on the first call, which needs the application object for its path. Callers get the
    // list itself, so their additions last.
    static QStringList folders = [] {
        const QString bin = QCoreApplication::applicationDirPath();
        return QStringList{bin, QDir(bin).filePath(QStringLiteral(VORNIX_MODULE_DIR_FROM_BIN))};
    }();
    return folders;
}

qreal PngRatio(qreal screenRatio) {
    // A ratio below 1 counts as 1: 1.5 gives 3, while 0.75 gives 2.
    return 2 * std::max<qreal>(1, screenRatio);
}

std::optional<QByteArray> PngBytes(const ChartPicture& picture, qreal ratio) {
    if (picture.IsNull()) return std::nullopt;
    const QImage image = PictureImage(picture, ratio);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The built-in PNG writer: no image-format plugin is loaded for it.
    if (!image.save(&buffer, "PNG")) return std::nullopt;
    return bytes;
}

std::optional<QByteArray> SvgBytes(const ChartPicture& picture, const QString& title,
                                   QString* problem) {
    if (picture.IsNull()) return std::nullopt;
    const VornixSvgBytesFunction entry = SvgEntry(problem);
    if (!entry) return std::nullopt;
    QByteArray bytes;
    // The picture travels as an untyped pointer; its type must match the cast in PaintInto.
    if (!entry(&picture.Size, &title, PaintInto, &picture, &bytes)) {
        if (problem) *problem = QStringLiteral("SVG 無法產生");
        return std::nullopt;
    }
    return bytes;
}

QString Save(const ChartPicture& picture, const QString& path, qreal screenRatio,
             const QString& title) {
    const QString name = QFileInfo(path).fileName();
    QString problem;
    const std::optional<QByteArray> bytes =
        IsSvg(path) ? SvgBytes(picture, title, &problem) : PngBytes(picture, PngRatio(screenRatio));
    if (!bytes) {
        QString text = QStringLiteral("無法產生圖表 %1，圖表未儲存!!").arg(name);
        // Still empty for a null picture or a failed PNG, which give no reason.
        if (!problem.isEmpty()) text += QStringLiteral("\r\n") + problem;
        return text;
    }
    if (const FileResult written = SafeFile::WriteWhole(path, *bytes); !written) {
        return QStringLiteral("無法寫入 %1，圖表未儲存!!\r\n原因：%2")
            .arg(name, FileProblemText(written.Error()));
    }
    return {};
}

bool SaveAs(QWidget* parent, const ChartPicture& picture, const QString& proposedName,
            const QString& title, const SaveDialog& dialog) {
    QString filter;
    const QString path = dialog.Ask(parent, QStringLiteral("儲存圖表"), proposedName,
                                    QStringLiteral("PNG 圖片 (*.png);;SVG 圖片 (*.svg)"), &filter);
    if (path.isEmpty()) return false;
    // Without a parent the screen counts as 1, so a PNG gets ratio 2.
    const qreal ratio = parent ? parent->devicePixelRatioF() : 1;
    const QString failure = Save(picture, path, ratio, title);
    if (failure.isEmpty()) return true;
    dialog.Warn(parent, failure);
    return false;
}

}  // namespace ChartFile

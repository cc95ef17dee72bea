// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "chart/widgets/ChartPicture.h"
#include "widgets/SaveDialog.h"

class QWidget;

// Saving a chart as a picture: PNG at twice the screen's pixel ratio or more, or SVG.
namespace ChartFile {

// Where the SVG module is looked for, first to last: beside the executable (the build tree),
// then where the package installs it, relative to the executable. Tests add their build's.
QStringList& ModuleFolders();
inline constexpr const char* kModuleName = "libvornix_svg.so";

std::optional<QByteArray> PngBytes(const ChartPicture& picture, qreal ratio);
// nullopt when the module cannot be loaded or the SVG not made; `problem` says which.
std::optional<QByteArray> SvgBytes(const ChartPicture& picture, const QString& title,
                                   QString* problem = nullptr);

// The pixel ratio of a saved PNG for a screen of `screenRatio`.
qreal PngRatio(qreal screenRatio);

// Writes the picture to `path` as PNG or, for a name ending in .svg, SVG, through the safe
// save. Returns an empty text on success, else the message for the user.
QString Save(const ChartPicture& picture, const QString& path, qreal screenRatio,
             const QString& title);

// The save dialog, then the save; a failure is told with dialog.Warn. False when nothing
// was saved.
bool SaveAs(QWidget* parent, const ChartPicture& picture, const QString& proposedName,
            const QString& title, const SaveDialog& dialog);

}  // namespace ChartFile

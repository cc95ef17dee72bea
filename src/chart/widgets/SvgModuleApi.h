// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>

class QPainter;

// The one entry of the SVG module: paints through `paint` onto an SVG of `size` logical
// pixels and gives the file's bytes.
using VornixSvgPaint = void (*)(QPainter* painter, const void* context);
using VornixSvgBytesFunction = bool (*)(const QSize* size, const QString* title,
                                        VornixSvgPaint paint, const void* context, QByteArray* out);
inline constexpr const char* kVornixSvgEntry = "VornixSvgBytes";

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>
#include <QString>

class QComboBox;
class QWidget;

// `font` made smaller, step by step, until `text` takes at most `width` logical pixels: a
// caption cut off by its control or by what lies in front of it then reads whole. Faces
// differ in width, so the size is measured, not assumed; a text that fits keeps the font.
QFont FitToWidth(QFont font, const QString& text, qreal width);

// Every captioned label of `window` whose caption is wider than the label gets a font sized to
// fit; the others keep theirs.
void FitLabelCaptions(QWidget* window);

// The list's font sized so that its widest item reads whole in the closed list.
void FitListItems(QComboBox* list);

// Every frame whose caption's ink would reach under a control lying in front of the frame's
// top gets its caption font sized down until the ink ends above it.
void FitFrameCaptions(QWidget* window);

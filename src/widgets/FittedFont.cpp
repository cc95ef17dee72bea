// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/FittedFont.h"

#include <algorithm>
#include <utility>

#include <QAbstractButton>
#include <QComboBox>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionGroupBox>

namespace {

// Below this a caption is no longer worth reading; it then stays cut instead.
constexpr int kSmallestPixels = 8;
constexpr qreal kSmallestPoints = 6;

// The first and the last row past the ink of a label's caption in `font`, laid out as the
// label lays it out, relative to the label's top and not cut off at its edges.
std::pair<int, int> InkRows(const QLabel* label, const QFont& font) {
    const int pad = label->height();
    QImage image(label->width(), label->height() + 2 * pad, QImage::Format_Grayscale8);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QRect(0, pad, label->width(), label->height()),
                     int(label->alignment()) | Qt::TextDontClip, label->text());
    painter.end();
    int first = -1;
    int last = -1;
    for (int y = 0; y < image.height(); ++y) {
        const uchar* row = image.constScanLine(y);
        for (int x = 0; x < image.width(); ++x) {
            if (row[x] < 160) {
                if (first < 0) first = y;
                last = y;
                break;
            }
        }
    }
    if (first < 0) return {0, 0};
    return {first - pad, last + 1 - pad};
}

// Whether a control hides what lies behind it: option buttons, check boxes and labels draw
// only their mark and text, the others their whole rectangle.
bool Covers(const QWidget* control) {
    if (qobject_cast<const QLabel*>(control)) return control->autoFillBackground();
    if (auto* button = qobject_cast<const QAbstractButton*>(control)) {
        return !button->inherits("QRadioButton") && !button->inherits("QCheckBox");
    }
    return true;
}

// Where a frame's caption ink ends, and the top of the highest control that lies beneath
// the caption and would hide part of it.
struct FrameCaptionRoom {
    qreal InkBottom = 0;
    int ControlTop = 0;
};

FrameCaptionRoom CaptionRoomOf(const QGroupBox* frame, const QFont& font) {
    QStyleOptionGroupBox option;
    option.initFrom(frame);
    option.fontMetrics = QFontMetrics(font);
    option.text = frame->title();
    option.lineWidth = 1;
    option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
    const QRect label = frame->style()->subControlRect(QStyle::CC_GroupBox, &option,
                                                       QStyle::SC_GroupBoxLabel, frame);
    // The caption is written from the top of its rectangle; its smoothed edge and another
    // pixel ratio can take it about a pixel lower, which the caller leaves room for.
    const QFontMetricsF metrics(font);
    FrameCaptionRoom room;
    room.InkBottom =
        label.top() + metrics.ascent() + metrics.tightBoundingRect(frame->title()).bottom();
    room.ControlTop = frame->height();
    for (const QWidget* child : frame->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (Covers(child) && child->geometry().left() <= label.right() &&
            child->geometry().right() >= label.left()) {
            room.ControlTop = std::min(room.ControlTop, child->y());
        }
    }
    return room;
}

}  // namespace

QFont FitToWidth(QFont font, const QString& text, qreal width) {
    const auto fits = [&](const QFont& f) {
        return QFontMetricsF(f).horizontalAdvance(text) <= width;
    };
    if (fits(font)) return font;
    if (font.pixelSize() > 0) {
        for (int px = font.pixelSize() - 1; px >= kSmallestPixels; --px) {
            font.setPixelSize(px);
            if (fits(font)) break;
        }
    } else {
        for (qreal pt = font.pointSizeF() - 0.25; pt >= kSmallestPoints; pt -= 0.25) {
            font.setPointSizeF(pt);
            if (fits(font)) break;
        }
    }
    return font;
}

void FitLabelCaptions(QWidget* window) {
    for (QLabel* label : window->findChildren<QLabel*>()) {
        if (label->text().isEmpty()) continue;
        const qreal room = label->contentsRect().width();
        if (QFontMetricsF(label->font()).horizontalAdvance(label->text()) > room) {
            label->setFont(FitToWidth(label->font(), label->text(), room));
        }
        // A label centres the font's line, not its ink. In a face whose line is much taller
        // than a label as short as the design's (Noto CJK) the ink reaches past the label's
        // foot; such a caption is sized down until its ink lies within the label, give or take
        // the pixel row that the Ming faces' own ink overhangs there too.
        const qreal smallest = label->font().pointSizeF() - 2;
        QFont font = label->font();
        while (QFontMetricsF(font).height() > label->height() && font.pointSizeF() > smallest) {
            const auto [top, bottom] = InkRows(label, font);
            if (top >= -1 && bottom <= label->height() + 1) break;
            font.setPointSizeF(font.pointSizeF() - 0.25);
        }
        if (font != label->font()) label->setFont(font);
    }
}

void FitListItems(QComboBox* list) {
    QStyleOptionComboBox option;
    option.initFrom(list);
    option.editable = list->isEditable();
    const qreal room =
        list->style()
            ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, list)
            .width();
    const QFontMetricsF metrics(list->font());
    QString widest;
    for (int i = 0; i < list->count(); ++i) {
        if (metrics.horizontalAdvance(list->itemText(i)) > metrics.horizontalAdvance(widest)) {
            widest = list->itemText(i);
        }
    }
    if (metrics.horizontalAdvance(widest) > room) {
        list->setFont(FitToWidth(list->font(), widest, room));
    }
}

void FitFrameCaptions(QWidget* window) {
    for (QGroupBox* frame : window->findChildren<QGroupBox*>()) {
        if (frame->title().isEmpty()) continue;
        QFont font = frame->font();
        const qreal smallest = font.pointSizeF() - 1.5;
        const auto reachesUnder = [frame](const QFont& f) {
            const FrameCaptionRoom room = CaptionRoomOf(frame, f);
            return room.InkBottom > room.ControlTop - 1;
        };
        while (font.pointSizeF() > smallest && reachesUnder(font)) {
            font.setPointSizeF(font.pointSizeF() - 0.25);
        }
        if (font == frame->font()) continue;
        // Only the caption changes: the controls inside keep the font they had from the frame.
        for (QWidget* child : frame->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (!child->testAttribute(Qt::WA_SetFont)) child->setFont(frame->font());
        }
        frame->setFont(font);
    }
}

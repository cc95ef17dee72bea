// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/FittedFont.h"

#include <algorithm>

#include <QAbstractButton>
#include <QComboBox>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QLabel>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionGroupBox>

namespace {

// Below this a caption is no longer worth reading; it then stays cut instead.
constexpr int kSmallestPixels = 8;
constexpr qreal kSmallestPoints = 6;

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
        // than its ink (Noto CJK) the ink sits low, and a label as short as the design's cuts
        // off its foot; such a caption is raised until its ink is centred.
        const QFontMetricsF metrics(label->font());
        const QRectF ink = metrics.tightBoundingRect(label->text());
        const qreal height = label->height();
        const qreal baseline = (height - metrics.height()) / 2 + metrics.ascent();
        const qreal top = baseline + ink.top();
        const qreal bottom = baseline + ink.bottom();
        if (top >= 0 && bottom <= height) continue;
        // The label centres its line in its contents: a margin below of twice the rise.
        const int raise = qRound((top + bottom - height) / 2);
        if (raise > 0) label->setContentsMargins(0, 0, 0, 2 * raise);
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

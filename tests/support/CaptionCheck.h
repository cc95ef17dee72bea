// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Whether a control's caption reads whole: the room its control gives it against the width it
// takes, and where a frame's caption ends as drawn. Shared by the layout tests.

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionGroupBox>
#include <algorithm>

namespace CaptionCheck {

// The width a control gives its caption, and the width the caption takes.
struct CaptionFit {
    qreal Room = 0;
    qreal Needed = 0;
};

// Where the style puts a frame's caption.
inline QRect CaptionRect(const QGroupBox* frame) {
    QStyleOptionGroupBox opt;
    opt.initFrom(frame);
    opt.text = frame->title();
    opt.lineWidth = 1;
    opt.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
    return frame->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel,
                                          frame);
}

inline CaptionFit FitOf(QWidget* w) {
    CaptionFit fit;
    QStyle* style = w->style();
    if (auto* label = qobject_cast<QLabel*>(w)) {
        fit.Room = label->contentsRect().width();
        fit.Needed = QFontMetricsF(label->font()).horizontalAdvance(label->text());
    } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
        const QRect title = CaptionRect(group);
        fit.Room = std::min(title.width(), group->width() - title.left());
        fit.Needed = QFontMetricsF(group->font()).horizontalAdvance(group->title());
    } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
        QStyleOptionComboBox opt;
        opt.initFrom(combo);
        opt.editable = false;
        fit.Room =
            style->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, combo)
                .width();
        for (int i = 0; i < combo->count(); ++i) {
            fit.Needed = std::max(
                fit.Needed, QFontMetricsF(combo->font()).horizontalAdvance(combo->itemText(i)));
        }
    } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        QStyleOptionButton opt;
        opt.initFrom(button);
        opt.text = button->text();
        const auto element = qobject_cast<QPushButton*>(button) ? QStyle::SE_PushButtonContents
                             : button->inherits("QRadioButton") ? QStyle::SE_RadioButtonContents
                                                                : QStyle::SE_CheckBoxContents;
        fit.Room = style->subElementRect(element, &opt, button).width();
        fit.Needed = QFontMetricsF(button->font()).horizontalAdvance(button->text());
    }
    return fit;
}

// Where a frame's caption ends as drawn (the controls inside hidden), and the top of the
// highest control beneath the caption that would hide part of it, in logical pixels.
struct FrameCaption {
    qreal Bottom = 0;
    int ControlTop = 0;
};

inline FrameCaption DrawnCaption(QGroupBox* frame) {
    const QRect label = CaptionRect(frame);
    FrameCaption caption;
    caption.ControlTop = frame->height();
    const QList<QWidget*> inside = frame->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* c : inside) {
        // Option buttons, check boxes and plain labels draw only their mark and text.
        const bool covers = qobject_cast<QLabel*>(c)
                                ? c->autoFillBackground()
                                : !c->inherits("QRadioButton") && !c->inherits("QCheckBox");
        if (covers && c->x() <= label.right() && c->geometry().right() >= label.left()) {
            caption.ControlTop = std::min(caption.ControlTop, c->y());
        }
    }
    for (QWidget* c : inside) c->hide();
    QWidget* window = frame->window();
    const QImage image =
        window->grab(QRect(frame->mapTo(window, QPoint(0, 0)), frame->size())).toImage();
    for (QWidget* c : inside) c->show();
    const qreal ratio = image.devicePixelRatio();
    const QColor back = frame->palette().color(QPalette::Window);
    const auto distance = [&back](const QColor& c) {
        return std::abs(c.red() - back.red()) + std::abs(c.green() - back.green()) +
               std::abs(c.blue() - back.blue());
    };
    const auto differs = [&distance](const QColor& c) { return distance(c) > 60; };
    // Down to the frame's own top line, which runs below the caption; it is found at the
    // right, away from the caption.
    const int probe = int((frame->width() - 6) * ratio);
    const int most = std::min(image.height(), int((caption.ControlTop + 8) * ratio));
    int rows = 0;
    while (rows < most && distance(image.pixelColor(probe, rows)) <= 12) ++rows;
    for (int y = 0; y < rows; ++y) {
        for (int x = int((label.left() + 2) * ratio); x < int(label.right() * ratio); ++x) {
            if (differs(image.pixelColor(x, y))) caption.Bottom = (y + 1) / ratio;
        }
    }
    return caption;
}
}  // namespace CaptionCheck

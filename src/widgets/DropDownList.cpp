// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/DropDownList.h"

#include <QAbstractItemView>
#include <QChildEvent>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QTimer>

#include "widgets/FittedFont.h"

DropDownList::DropDownList(QWidget* parent) : QComboBox(parent) {
    setEditable(false);
}

void DropDownList::SetColors(const QColor& background, const QColor& text) {
    QPalette p = palette();
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        for (auto role : {QPalette::Base, QPalette::Window, QPalette::Button}) {
            p.setColor(group, role, background);
        }
        for (auto role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText}) {
            p.setColor(group, role, text);
        }
    }
    p.setColor(QPalette::Disabled, QPalette::Base, background);
    setPalette(p);
    // The list opens in a window of its own, which does not take the box's palette. It takes
    // the colours as it opens: asking for the view here would build that window, its list
    // view and their scroll bars at start-up (about 0.7 M instructions and 0.4 MB).
    m_listPalette = p;
}

void DropDownList::FitItemsOnceDrawn() {
    m_fitPending = true;
}

void DropDownList::FitItemsNow() {
    if (!m_fitPending) return;
    m_fitPending = false;
    FitListItems(this);
}

void DropDownList::SetListName(const QString& name) {
    m_listName = name;
    NameList();
}

// Only a list that exists already: findChild never builds it.
void DropDownList::NameList() {
    if (auto* list = findChild<QAbstractItemView*>()) list->setAccessibleName(m_listName);
}

// The list is made as a child of the box and is still being constructed when it is added, so
// it is named once its construction has ended.
void DropDownList::childEvent(QChildEvent* event) {
    QComboBox::childEvent(event);
    if (event->added() && !m_listName.isEmpty()) {
        QMetaObject::invokeMethod(this, &DropDownList::NameList, Qt::QueuedConnection);
    }
}

void DropDownList::showPopup() {
    NameList();
    FitItemsNow();
    if (m_listPalette) {
        view()->setPalette(*m_listPalette);
        view()->window()->setPalette(*m_listPalette);
    }
    QComboBox::showPopup();
}

void DropDownList::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    // The frame, focus frame and arrow button as the style draws a list one can type into;
    // that look keeps the field flat. The text is drawn as for a choose-only list.
    QStyleOptionComboBox opt;
    initStyleOption(&opt);
    QStyleOptionComboBox field = opt;
    field.editable = true;
    painter.drawComplexControl(QStyle::CC_ComboBox, field);
    const QRect text =
        style()->subControlRect(QStyle::CC_ComboBox, &field, QStyle::SC_ComboBoxEditField, this);
    painter.fillRect(text, palette().color(QPalette::Base));
    painter.drawControl(QStyle::CE_ComboBoxLabel, opt);
    if (m_fitPending && !m_fitQueued) {
        m_fitQueued = true;
        QTimer::singleShot(0, this, &DropDownList::FitItemsNow);
    }
}

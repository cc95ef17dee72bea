// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QComboBox>
#include <QPalette>
#include <optional>

// A choose-only drop-down list drawn as a field in its own colours: the closed box shows its
// text on a flat background (the palette's Base, text in Text) beside the arrow button, where
// the style would shade the whole box as a push button; the open list uses the same colours.
class DropDownList : public QComboBox {
    Q_OBJECT
public:
    explicit DropDownList(QWidget* parent = nullptr);

    // Base and Text of the closed box and of its open list.
    void SetColors(const QColor& background, const QColor& text);

    void showPopup() override;

    // The accessible name of the open list. Asking for view() builds the list's popup, which
    // the start-up spares (Qt makes it on the first opening, or when a screen reader looks),
    // so the name is given once the list exists.
    void SetListName(const QString& name);

    // Sizes the font as FitListItems does, but only once the box has first been drawn:
    // measuring every item shapes texts that the first frame does not show (2.7 M instructions,
    // a fortieth of the start-up's). A list opened before then is sized as it opens.
    void FitItemsOnceDrawn();

protected:
    void paintEvent(QPaintEvent* event) override;
    void childEvent(QChildEvent* event) override;

private:
    void FitItemsNow();
    void NameList();

    std::optional<QPalette> m_listPalette;
    bool m_fitPending = false;
    bool m_fitQueued = false;
    QString m_listName;
};

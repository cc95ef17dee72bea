// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/Announcer.h"

#include "widgets/Accessible.h"

Announcer::Announcer(QWidget* parent) : QWidget(parent) {
    InstallAccessibleInterfaces();
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    hide();
}

void Announcer::Announce(const QString& title, const QString& text) {
    setAccessibleName(title);
    setAccessibleDescription(text);
    // Qt's AT-SPI bridge turns the showing into object:state-changed:showing, which screen
    // readers (Orca among them) speak for a notification wherever the focus is. Hidden again
    // at once, it never lies over the result it tells of.
    if (!window()->isVisible()) return;
    show();
    hide();
}

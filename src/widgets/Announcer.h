// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

// Tells screen readers of a new result without moving the keyboard focus: a notification that
// shows for an instant with the result as its description. It draws nothing and takes neither
// clicks nor the focus, so nothing on screen changes.
class Announcer : public QWidget {
    Q_OBJECT
public:
    explicit Announcer(QWidget* parent = nullptr);

    // `title` names what the news is about (the frame's caption), `text` is the news itself.
    void Announce(const QString& title, const QString& text);
};

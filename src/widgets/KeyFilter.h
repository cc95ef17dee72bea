// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

// Drops every typed character but digits, backspace and (optionally) ".", and the
// clipboard and Ctrl shortcuts; keys that type nothing (arrows, Home, End, Delete,
// Tab) keep working. The boxes it guards also take no input-method text.
class KeyFilter : public QObject {
    Q_OBJECT
public:
    enum class Accept { DigitsAndPoint, DigitsOnly };
    explicit KeyFilter(Accept accept, QObject* parent = nullptr);

    // Installs the filter on the box and switches its input method off.
    void Guard(class QWidget* box);

    // The character rule on the signed 16-bit character code.
    static bool CharacterPasses(qint16 code, Accept accept);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Accept m_accept;
};

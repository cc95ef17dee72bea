// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/FixedSize.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace {

constexpr Qt::WindowStates kTaken = Qt::WindowMaximized | Qt::WindowFullScreen;

// Watches one window of fixed size.
class Keeper : public QObject {
public:
    Keeper(QWidget* window, QSize size) : QObject(window), m_window(window), m_size(size) {
        window->installEventFilter(this);
        // Emitted as soon as the title bar asks, before the compositor answers: the size
        // limits must be gone by the time its maximized size arrives.
        connect(window->windowHandle(), &QWindow::windowStateChanged, this,
                [this](Qt::WindowState state) {
                    if (Qt::WindowStates(state) & kTaken) Release();
                });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_window && event->type() == QEvent::Resize) Resized();
        return false;
    }

private:
    void Release() {
        m_window->setMinimumSize(0, 0);
        m_window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        m_released = true;
    }

    void Resized() {
        if (!m_released) return;
        const Qt::WindowStates states = m_window->windowHandle()->windowStates();
        if (states & kTaken) {
            if (m_window->size() == m_size) return;  // the compositor's size is still to come
            // The compositor's size has been taken: now ask to be normal again.
            QPointer<QWidget> window(m_window);
            QTimer::singleShot(0, m_window, [window] {
                if (window) window->setWindowState(window->windowState() & ~kTaken);
            });
        } else if (m_window->size() == m_size) {
            // Back at its size by the compositor's word: only now may the limits return.
            m_released = false;
            m_window->setFixedSize(m_size);
        }
    }

    QWidget* m_window;
    QSize m_size;
    bool m_released = false;
};

class Watcher : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Show || !watched->isWidgetType()) return false;
        auto* w = static_cast<QWidget*>(watched);
        if (!w->isWindow() || !w->windowHandle() || w->property(kWatched).toBool()) return false;
        if (w->minimumSize() != w->maximumSize()) return false;
        w->setProperty(kWatched, true);
        new Keeper(w, w->minimumSize());
        return false;
    }

private:
    static constexpr const char* kWatched = "vornixFixedSizeKept";
};

}  // namespace

void KeepFixedSizeWhenMaximized(bool anyPlatform) {
    if (!anyPlatform && !QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return;
    qApp->installEventFilter(new Watcher(qApp));
}

#pragma once

// Helpers for tests that drive real windows offscreen.

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

namespace GuiTest {

// Runs `answer` on the next modal widget that opens; fails the test instead of hanging
// when none opens within the time.
inline void OnNextModal(std::function<void(QWidget*)> answer, int timeoutMs = 5000) {
    auto* timer = new QTimer;
    auto started = std::make_shared<QElapsedTimer>();
    started->start();
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, started, answer, timeoutMs] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            timer->stop();
            timer->deleteLater();
            QPointer<QWidget> guard(modal);
            answer(modal);
            // A failed check inside `answer` returns early: close the window anyway, so the
            // failure is reported instead of the run hanging in its event loop.
            if (guard && guard->isVisible()) {
                if (auto* dialog = qobject_cast<QDialog*>(guard.data())) {
                    dialog->reject();
                } else {
                    guard->close();
                }
            }
        } else if (started->elapsed() > timeoutMs) {
            timer->stop();
            timer->deleteLater();
            qFatal("expected a modal window, none opened");
        }
    });
    timer->start();
}

// A modal window left open by a test would hang the run: close it and fail loudly.
inline void FailOnStrayModal() {
    if (QWidget* modal = QApplication::activeModalWidget()) {
        const QString name = modal->objectName();
        modal->close();
        QFAIL(qPrintable(QStringLiteral("unexpected modal window %1").arg(name)));
    }
}

// Every file test works in a fresh current directory, as the program does in the user's.
class ScopedCurrentDir {
public:
    ScopedCurrentDir() : m_old(QDir::currentPath()) { QDir::setCurrent(m_dir.path()); }
    ~ScopedCurrentDir() { QDir::setCurrent(m_old); }
    QString Path() const { return m_dir.path(); }
    QString File(const QString& name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    QString m_old;
};

}  // namespace GuiTest

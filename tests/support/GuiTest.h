// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Helpers for tests that drive real windows offscreen.

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QList>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>

#include <memory>
#include "support/TestFiles.h"
#include "widgets/Application.h"
#include "widgets/SaveDialog.h"

namespace GuiTest {

namespace Detail {

// Modal windows a test announced with OnNextModal: answers still waiting for theirs, and the
// windows they took.
inline int& PendingAnswers() {
    static int pending = 0;
    return pending;
}

inline QList<QPointer<QWidget>>& AnsweredModals() {
    static QList<QPointer<QWidget>> answered;
    return answered;
}

inline void Dismiss(QWidget* modal) {
    if (auto* dialog = qobject_cast<QDialog*>(modal)) {
        dialog->reject();
    } else {
        modal->close();
    }
}

}  // namespace Detail

// Runs `answer` on the next modal widget that opens; fails the test instead of hanging
// when none opens within the time.
inline void OnNextModal(std::function<void(QWidget*)> answer, int timeoutMs = 5000) {
    auto* timer = new QTimer;
    auto started = std::make_shared<QElapsedTimer>();
    started->start();
    ++Detail::PendingAnswers();
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, started, answer, timeoutMs] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && !Detail::AnsweredModals().contains(modal)) {
            timer->stop();
            timer->deleteLater();
            --Detail::PendingAnswers();
            Detail::AnsweredModals().append(modal);
            QPointer<QWidget> guard(modal);
            // A modal is found as soon as it is modal, which on a slow run is before it is
            // shown and has the focus; a user, and so the answer, acts only after that.
            if (!QTest::qWaitFor([&] { return !guard || guard->isActiveWindow(); }, 2000)) {
                QTest::qFail("the modal window was never shown with the focus", __FILE__, __LINE__);
            } else if (guard) {
                answer(modal);
            }
            // A failed check inside `answer` returns early: close the window anyway, so the
            // failure is reported instead of the run hanging in its event loop.
            if (guard && guard->isVisible()) Detail::Dismiss(guard);
        } else if (started->elapsed() > timeoutMs) {
            timer->stop();
            timer->deleteLater();
            --Detail::PendingAnswers();
            qFatal("expected a modal window, none opened");
        }
    });
    timer->start();
}

// Runs `answer` on the next popup (a context menu, an open list) while it is shown; fails the
// test and closes the popup instead of hanging when `answer` leaves it open, and fails when
// none opens within the time.
inline void OnNextPopup(std::function<void(QWidget*)> answer, int timeoutMs = 5000) {
    auto* timer = new QTimer;
    auto started = std::make_shared<QElapsedTimer>();
    started->start();
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, started, answer, timeoutMs] {
        QWidget* popup = QApplication::activePopupWidget();
        if (popup) {
            timer->stop();
            timer->deleteLater();
            QPointer<QWidget> guard(popup);
            answer(popup);
            if (guard && guard->isVisible()) {
                guard->close();
                QTest::qFail("the popup was left open", __FILE__, __LINE__);
            }
        } else if (started->elapsed() > timeoutMs) {
            timer->stop();
            timer->deleteLater();
            QTest::qFail("expected a popup, none opened", __FILE__, __LINE__);
        }
    });
    timer->start();
}

// A modal window that no test announced would block the run until ctest's timeout: within
// a few tenths of a second the watchdog fails the running test and closes the window.
class ModalWatchdog : public QObject {
public:
    explicit ModalWatchdog(QObject* parent) : QObject(parent) {
        m_timer.setInterval(50);
        QObject::connect(&m_timer, &QTimer::timeout, this, &ModalWatchdog::Check);
        m_timer.start();
    }

private:
    static constexpr int kGraceMs = 300;  // an announced answer polls every 10 ms

    void Check() {
        Detail::AnsweredModals().removeAll(nullptr);
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || Detail::AnsweredModals().contains(modal) || Detail::PendingAnswers() > 0) {
            m_seen = nullptr;
            return;
        }
        if (m_seen != modal) {
            m_seen = modal;
            m_since.start();
            return;
        }
        if (m_since.elapsed() < kGraceMs) return;
        m_seen = nullptr;
        const QString what = QStringLiteral("unexpected modal window \"%1\" (%2): %3")
                                 .arg(modal->windowTitle(), modal->objectName(),
                                      QLatin1String(modal->metaObject()->className()));
        QTest::qFail(qPrintable(what), __FILE__, __LINE__);
        Detail::Dismiss(modal);
    }

    QTimer m_timer;
    QPointer<QWidget> m_seen;
    QElapsedTimer m_since;
};

// A modal window left open by a test would hang the run: close it and fail loudly.
inline void FailOnStrayModal() {
    if (QWidget* modal = QApplication::activeModalWidget()) {
        const QString name = modal->objectName();
        modal->close();
        QFAIL(qPrintable(QStringLiteral("unexpected modal window %1").arg(name)));
    }
}

using TestFiles::ScopedCurrentDir;

// The control of that name below `root`; a missing one ends the run, as every later step
// would fail on it.
template <typename T>
T* Control(const QObject* root, const char* name) {
    T* w = root->findChild<T*>(QLatin1String(name));
    if (!w) qFatal("no control %s", name);
    return w;
}

// Before the application exists: a GUI test started by hand on a machine without a
// display runs offscreen, as under ctest.
inline void PrepareEnvironment() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
}

// The application as the program sets it up (its look and Qt's Chinese texts), and the
// watchdog; the dialogs' remembered folder in a private file.
inline void SetUp(QApplication& app) {
    // The save dialogs' last folder in a folder of the run's own, never the tester's.
    static QTemporaryDir config;
    SaveFolderSettingsPath() = config.filePath(QStringLiteral("vornix.conf"));
    UseDesignedLook();
    InstallTranslations(app);
    new ModalWatchdog(&app);
}

}  // namespace GuiTest

// main() of a GUI test: offscreen unless told otherwise, Qt's Chinese texts, the watchdog.
#define VX_GUI_TEST_MAIN(TestClass)             \
    int main(int argc, char* argv[]) {          \
        GuiTest::PrepareEnvironment();          \
        QApplication app(argc, argv);           \
        GuiTest::SetUp(app);                    \
        TestClass test;                         \
        QTEST_SET_MAIN_SOURCE_PATH              \
        return QTest::qExec(&test, argc, argv); \
    }

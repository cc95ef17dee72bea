// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow/MainMenu.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>

#include "chart/widgets/ChartFile.h"
#include "chart/widgets/ChartSurface.h"
#include "history/widgets/HistoryChartView.h"
#include "history/widgets/HistoryExport.h"
#include "history/widgets/frmHistory.h"
#include "weightlog/DataFiles.h"
#include "widgets/Placement.h"

namespace {

bool IsMenuKey(const QKeyEvent* key) {
    return (key->key() == Qt::Key_Menu && key->modifiers() == Qt::NoModifier) ||
           (key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier);
}

bool HasDots(const ChartPicture& picture) {
    for (const CanvasCall& c : picture.Calls) {
        if (c.What == CanvasCall::Circle && c.Filled) return true;
    }
    return false;
}

}  // namespace

MainMenu::MainMenu(QWidget* window, ChartSurface* chart, QWidget* resultBox,
                   std::function<HistoryChart::Method()> method, std::function<QDate()> today)
    : QObject(window),
      m_windowWidget(window),
      m_chart(chart),
      m_resultBox(resultBox),
      m_method(std::move(method)),
      m_today(std::move(today)) {
    const auto make = [this](const char* name, const QString& text, QKeyCombination key) {
        auto* action = new QAction(text, m_windowWidget);
        action->setObjectName(QLatin1String(name));
        action->setShortcut(QKeySequence(key));
        m_windowWidget->addAction(action);
        return action;
    };
    // No save of the program replaces its own data files.
    OwnDataFiles() = DataFiles();
    m_history = make("actHistory", QStringLiteral("歷史紀錄…"), Qt::CTRL | Qt::Key_H);
    m_export = make("actExport", QStringLiteral("匯出歷史紀錄…"), Qt::CTRL | Qt::Key_E);
    m_import = make("actImport", QStringLiteral("匯入紀錄…"), Qt::CTRL | Qt::Key_I);
    m_saveChart = make("actSaveChart", QStringLiteral("儲存圖表…"), Qt::CTRL | Qt::Key_S);
    m_saveChart->setEnabled(false);  // until "開始繪製" has drawn a chart
    connect(m_history, &QAction::triggered, this, &MainMenu::OpenHistory);
    connect(m_export, &QAction::triggered, this, &MainMenu::Export);
    connect(m_import, &QAction::triggered, this, &MainMenu::Import);
    connect(m_saveChart, &QAction::triggered, this, &MainMenu::SaveChart);
    WatchAll();
}

void MainMenu::WatchAll() {
    // Keys reach only controls that take the focus; right clicks matter on the chart and the
    // result box. Labels and frames are left alone, so start-up pays for no more than these.
    m_windowWidget->installEventFilter(this);
    for (QWidget* w : m_windowWidget->findChildren<QWidget*>()) {
        if (w->focusPolicy() != Qt::NoFocus || w == m_chart) w->installEventFilter(this);
    }
    if (auto* area = qobject_cast<QAbstractScrollArea*>(m_resultBox)) {
        area->viewport()->installEventFilter(this);
    }
}

bool MainMenu::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::Close && watched == m_windowWidget && m_window) {
        m_window->close();
        return false;
    }
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress &&
        type != QEvent::ContextMenu) {
        return false;
    }
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget) return false;
    const bool inHistory = m_window && widget->window() == m_window;
    if (widget->window() != m_windowWidget && !inHistory) return false;
    // The text boxes would take Ctrl+E (the end of the line, on X11) before the shortcut; the
    // program's keys are the window's wherever the focus is, in the history window too.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QKeySequence typed(key->keyCombination());
        QList<QAction*> keys = ProgramActions();
        if (!inHistory) keys << m_saveChart;
        for (const QAction* a : std::as_const(keys)) {
            if (a->shortcut() == typed) {
                event->ignore();
                return true;
            }
        }
    }
    if (inHistory) return false;  // its own context menus are its own
    if (event->type() == QEvent::KeyPress && IsMenuKey(static_cast<QKeyEvent*>(event))) {
        QWidget* focus = QApplication::focusWidget();
        QWidget* at = focus && focus->window() == m_windowWidget ? focus : m_windowWidget;
        Popup(at->mapToGlobal(QPoint(at->width() / 2, at->height() / 2)));
        return true;
    }
    if (event->type() == QEvent::ContextMenu) {
        auto* menu = static_cast<QContextMenuEvent*>(event);
        if (menu->reason() == QContextMenuEvent::Keyboard) {
            Popup(menu->globalPos());
            return true;
        }
        // A right click: on the chart or on the result box (its text area included); the
        // text boxes and the rest keep what they do.
        const auto* area = qobject_cast<QAbstractScrollArea*>(m_resultBox);
        if (widget == m_chart || widget == m_resultBox || (area && widget == area->viewport())) {
            Popup(menu->globalPos());
            return true;
        }
    }
    return false;
}

void MainMenu::Popup(const QPoint& globalPos) {
    if (!m_menu) {
        m_menu = new QMenu(m_windowWidget);
        m_menu->setObjectName(QStringLiteral("MainMenu"));
        m_menu->setAccessibleName(QStringLiteral("功能表"));
        m_menu->addActions({m_history, m_export, m_import, m_saveChart});
    }
    m_menu->popup(globalPos);
}

void MainMenu::NoteChartDrawn() {
    const ChartPicture picture = m_chart->Picture();
    // A message in red is no chart: the one drawn before stays the one to save.
    if (!HasDots(picture)) return;
    m_lastChart = picture;
    m_saveChart->setEnabled(true);
}

void MainMenu::NoteRecording() {
    if (m_window && m_window->isVisible()) {
        m_window->Reload();
        m_window->ShowNewest();
    }
}

MainMenu::~MainMenu() {
    delete m_window;  // a window of its own, not a child of the main window
}

QList<QAction*> MainMenu::ProgramActions() const {
    // The main window's shortcuts but its own chart's save: the history window saves its own.
    QList<QAction*> shared;
    for (QAction* a : m_windowWidget->actions()) {
        if (a != m_saveChart && !a->shortcut().isEmpty()) shared << a;
    }
    return shared;
}

void MainMenu::OpenHistory() {
    if (!m_window) {
        // Without a parent: a child window would be a transient of the main window, which
        // weston then centres over it and keeps the keyboard in, while the main window is
        // clicked. It closes with the main window and goes with this menu.
        m_window = new frmHistory(m_method, m_windowWidget->screen());
        m_window->setAttribute(Qt::WA_QuitOnClose, false);
        m_window->Dialog = Dialog;
        m_window->ImportDialogs = ImportDialogs;
        m_window->Today = m_today;
        m_window->addActions(ProgramActions());
        // Beside its chart's save in the chart's menu, so the window shows where imports are.
        m_window->Chart()->addAction(m_import);
        m_window->installEventFilter(this);
        for (QWidget* w : m_window->findChildren<QWidget*>()) {
            if (w->focusPolicy() != Qt::NoFocus) w->installEventFilter(this);
        }
        // Beside the main window, within the screen: placed before it is shown, so the window
        // manager takes the position as given.
        PlaceBeside(m_window, m_windowWidget);
    } else if (!m_window->isVisible()) {
        m_window->Reload();
    }
    // A window minimized by the window manager stays unmapped on X11 through show() alone.
    if (m_window->isMinimized()) {
        m_window->setWindowState(m_window->windowState() & ~Qt::WindowMinimized);
    }
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void MainMenu::Export() {
    ExportHistory(m_windowWidget, Dialog, m_today());
}

// In the history window, which shows the entries at once and whose Ctrl+Z undoes the import.
void MainMenu::Import() {
    OpenHistory();
    m_window->ImportFile();
}

void MainMenu::SaveChart() {
    if (m_lastChart.IsNull()) return;
    const QString proposed = DatedProposal(QStringLiteral("vornix-chart-%1.png"), m_today());
    ChartFile::SaveAs(m_windowWidget, m_lastChart, proposed, QStringLiteral("管制圖表"), Dialog);
}

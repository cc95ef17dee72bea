// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

#include <QDate>
#include <QObject>
#include <QPointer>

#include "chart/widgets/ChartPicture.h"
#include "history/HistoryChart.h"
#include "history/widgets/frmHistory.h"
#include "widgets/SaveDialog.h"

class QAction;
class QMenu;
class QWidget;
class ChartSurface;

// The main window's context menu: "歷史紀錄…", "匯出歷史紀錄…" and "儲存圖表…", with their
// shortcuts. It opens with a right click on the chart or the result box, and with the Menu
// key or Shift+F10 anywhere in the window; the text boxes keep their own on a right click.
// The history window is made when it is first opened.
class MainMenu : public QObject {
    Q_OBJECT
public:
    MainMenu(QWidget* window, ChartSurface* chart, QWidget* resultBox,
             std::function<HistoryChart::Method()> method, std::function<QDate()> today);
    ~MainMenu() override;

    // After "開始繪製": what the surface now shows is the chart to save.
    void NoteChartDrawn();
    // After a recording that reached the history: an open history window shows it.
    void NoteRecording();

    QAction* HistoryAction() const { return m_history; }
    QAction* ExportAction() const { return m_export; }
    QAction* ImportAction() const { return m_import; }
    QAction* SaveChartAction() const { return m_saveChart; }
    frmHistory* HistoryWindow() const { return m_window; }
    const ChartPicture& LastChart() const { return m_lastChart; }
    // The main window's actions with a shortcut that work from the history window too
    // (Ctrl+H, Ctrl+E and whatever else the main window gets), all but its chart's save.
    QList<QAction*> ProgramActions() const;

    // Seams for tests: the save dialogs and the warnings, here and in the history window, and
    // the import's dialogs.
    SaveDialog Dialog = SaveDialog::Standard();
    ImportSeams ImportDialogs = ImportSeams::Standard();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OpenHistory();
    void Export();
    void Import();
    void SaveChart();
    void Popup(const QPoint& globalPos);
    void WatchAll();

    QWidget* m_windowWidget;
    ChartSurface* m_chart;
    QWidget* m_resultBox;
    std::function<HistoryChart::Method()> m_method;
    std::function<QDate()> m_today;
    QAction* m_history = nullptr;
    QAction* m_export = nullptr;
    QAction* m_import = nullptr;
    QAction* m_saveChart = nullptr;
    QMenu* m_menu = nullptr;
    QPointer<frmHistory> m_window;
    ChartPicture m_lastChart;
};

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <vector>

#include <QDate>
#include <QWidget>

#include "history/HistoryChart.h"
#include "history/HistoryFile.h"
#include "history/HistoryView.h"
#include "history/widgets/ImportDialog.h"
#include "widgets/SaveDialog.h"

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QScreen;
class QTableWidget;
class Announcer;
class HistoryChartView;

// The history window "歷史紀錄": one log's weights over a range on a calendar axis, with the
// trend, the range's figures and its entries. Not modal; it reads the history itself.
class frmHistory : public QWidget {
    Q_OBJECT
public:
    // `method` gives the main window's sex and method for the standard limits; the window is
    // sized for `screen` (the main window's), the primary screen when none is given.
    explicit frmHistory(std::function<HistoryChart::Method()> method, QScreen* screen = nullptr,
                        const QString& historyPath = kHistoryFile);

    // Reads the history file again and shows it; the range and the log chosen stay.
    void Reload();

    // Brings the newest entry's row into view, as after a recording.
    void ShowNewest();

    // Seams for tests.
    SaveDialog Dialog = SaveDialog::Standard();
    ImportSeams ImportDialogs = ImportSeams::Standard();
    std::function<QDate()> Today = [] { return QDate::currentDate(); };

    const HistoryView::Selection& Shown() const { return m_selection; }
    HistoryChartView* Chart() const { return PicHistory; }
    // The selected rows of the table as tab-separated text, newest first.
    QString SelectedRowsText() const;
    void SaveChart();
    // "匯入紀錄…": a file into the record, as one change.
    void ImportFile();
    // What a screen reader is told after a change of range, log or display: the chart's
    // description and the figures.
    QString News() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

private:
    void BuildControls();
    void ShowChoice();
    void ShowChoiceAndTell();
    void FillLogs();
    void CopyRows();

    QLabel* lblRange = nullptr;
    QComboBox* cboRange = nullptr;
    QLabel* lblLog = nullptr;
    QComboBox* cboLog = nullptr;
    QCheckBox* chkTrend = nullptr;
    QPushButton* cmdSave = nullptr;
    QLabel* lblMessage = nullptr;
    HistoryChartView* PicHistory = nullptr;
    QGroupBox* fraFigures = nullptr;
    std::vector<std::pair<QLabel*, QLabel*>> m_figures;
    QTableWidget* tblEntries = nullptr;
    Announcer* m_announcer = nullptr;
    QAction* m_saveAction = nullptr;

    std::function<HistoryChart::Method()> m_method;
    QString m_path;
    HistoryRead m_read;
    std::vector<int> m_logs;
    int m_shownLog = 0;  // 0: the current log
    HistoryView::Selection m_selection;
    bool m_placed = false;
};

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <QDate>
#include <QWidget>

#include "history/HistoryChart.h"
#include "history/HistoryFile.h"
#include "history/HistoryReport.h"
#include "history/HistoryView.h"
#include "history/LogInfo.h"
#include "history/widgets/ImportDialog.h"
#include "weightlog/RecordChange.h"
#include "widgets/SaveDialog.h"

struct ChartPicture;

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QPushButton;
class QScreen;
class QTableView;
class QUndoStack;
class Announcer;
class HistoryChartView;
class HistoryTableModel;

// The history window "歷史紀錄": one log's weights over a range on a calendar axis, with the
// trend, the range's figures and its entries, which the table changes (edit, delete, add, move,
// undo and redo). Not modal; it reads the history itself.
// The log the window shows, kept between choices of range and display; TakesAll when the
// record's entries went into it (a history of one log).
struct KeptLog {
    std::shared_ptr<const HistoryView::Selection> Log;
    bool TakesAll = false;
};
KeptLog KeepLog(std::vector<HistoryEntry>& entries, int log);
// The record with the log the window shows first.
struct PreparedRecord {
    RecordState State;
    KeptLog Kept;
};
PreparedRecord Prepare(RecordState state);

class frmHistory : public QWidget {
    Q_OBJECT
public:
    // `method` gives the main window's sex and method for the standard limits; the window is
    // sized for `screen` (the main window's), the primary screen when none is given.
    explicit frmHistory(std::function<HistoryChart::Method()> method, QScreen* screen = nullptr,
                        const QString& historyPath = kHistoryFile);
    ~frmHistory() override;

    // Reads the history file again and shows it; the range and the log chosen stay.
    void Reload();

    // Shows a record already read (as a change gives it back): only the rows that differ
    // change, and the chart.
    void ShowState(RecordState state);

    // Brings the newest entry's row into view, as after a recording.
    void ShowNewest();

    // Seams for tests. Dialog.Warn also tells of a change that could not be saved.
    SaveDialog Dialog = SaveDialog::Standard();
    ImportSeams ImportDialogs = ImportSeams::Standard();
    std::function<QDate()> Today = [] { return QDate::currentDate(); };
    // 「目標體重…」 and 「重新命名…」 ask for a text (nullopt: cancelled); 「列印…」 prints
    // the report (false: cancelled or failed, already told).
    std::function<std::optional<QString>(QWidget*, const QString&)> AskGoal;
    std::function<std::optional<QString>(QWidget*, const QString&)> AskName;
    std::function<bool(QWidget*, const HistoryReport::Content&, const ChartPicture&)> Print;

    HistoryView::Display ShownDisplay() const { return m_display; }
    // The shown log's facts as hwlogs.ini holds them (defaults for a log it does not hold).
    LogInfo ShownInfo() const;
    // The report as 列印… prints it.
    HistoryReport::Content ReportContent() const;
    std::vector<std::pair<QString, QString>> StatisticsLines(const LogInfo& info) const;
    ChartPicture ReportChart() const;
    void SetGoal();
    void Rename();
    void PrintReport();
    // The question before a delete: true for 是.
    std::function<bool(QWidget* parent, const QString& text)> Ask;
    // The log the chosen rows move to: one of `logs`, or `next` for a new log; 0 cancels.
    std::function<int(QWidget* parent, const std::vector<int>& logs, int next)> ChooseLog;

    // The changes, as the keys and the context menu make them.
    void EditCurrent();
    void DeleteSelected();
    void AddEntry();
    void MoveSelected();
    void Undo();
    void Redo();
    // The last refusal under the table, or empty.
    QString Refusal() const;

    const HistoryView::Selection& Shown() const { return *m_selection; }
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
    void ShowPrepared(PreparedRecord prepared);
    void BuildControls();
    void ShowChoice();
    void ShowChoiceAndTell();
    void FillLogs();
    void CopyRows();
    void BuildLongViewControls();
    // Saves the shown log's facts; false, told, when hwlogs.ini could not be read or written.
    bool SaveInfo(const LogInfo& info);
    ::Sex LogSex() const;
    int LogMethod() const;
    void DrawChart();
    void HandBackFreed();
    int ShownLog() const;
    // Every entry of the history, whichever of the record and the kept log holds them.
    std::vector<HistoryEntry> AllEntries() const;
    std::vector<HistoryEntry> SelectedEntries() const;
    // Saves the change through CommitChange and shows the record as saved; false when it was
    // refused or could not be saved, which the window then says.
    bool Commit(const HistoryChange::Delta& change);
    bool Change(const HistoryChange::Plan& plan, const QString& what);
    void ShowRefusal(const QString& text);
    void UpdateActions();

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
    QLabel* lblFrom = nullptr;
    QDateEdit* dtFrom = nullptr;
    QLabel* lblTo = nullptr;
    QDateEdit* dtTo = nullptr;
    QLabel* lblDisplay = nullptr;
    QComboBox* cboDisplay = nullptr;
    QLabel* lblSex = nullptr;
    QComboBox* cboSex = nullptr;
    QLabel* lblMethod = nullptr;
    QComboBox* cboMethod = nullptr;
    QPushButton* cmdGoal = nullptr;
    QPushButton* cmdRename = nullptr;
    QPushButton* cmdPrint = nullptr;
    QLabel* lblShownRange = nullptr;
    QAction* m_printAction = nullptr;
    QTableView* tblEntries = nullptr;
    HistoryTableModel* m_model = nullptr;
    QLabel* lblRefusal = nullptr;
    QPushButton* cmdAdd = nullptr;
    QUndoStack* m_undo = nullptr;
    QAction* m_editAction = nullptr;
    QAction* m_deleteAction = nullptr;
    QAction* m_addAction = nullptr;
    QAction* m_moveAction = nullptr;
    QAction* m_undoAction = nullptr;
    QAction* m_redoAction = nullptr;
    Announcer* m_announcer = nullptr;
    QAction* m_saveAction = nullptr;

    std::function<HistoryChart::Method()> m_method;
    QString m_path;
    QString m_logPath;
    RecordState m_state;
    std::vector<int> m_logs;
    int m_shownLog = 0;  // 0: the current log
    // Shared with the chart, which draws from it at every resize.
    std::shared_ptr<const HistoryView::Selection> m_selection =
        std::make_shared<const HistoryView::Selection>();
    bool m_placed = false;
    LogInfoRead m_info;
    bool m_infoTold = false;  // the defaults are said once a window
    // The user's display for each range; a range not chosen for starts on its default.
    std::map<int, HistoryView::Display> m_displayChosen;
    HistoryView::Display m_display = HistoryView::Display::Daily;
    // The shown log's entries and trend, kept between choices of range and display; 全部
    // shows it as it is.
    int m_cachedLog = -1;
    std::shared_ptr<const HistoryView::Selection> m_log =
        std::make_shared<const HistoryView::Selection>();
    bool m_entriesInLog = false;  // m_state.Entries moved into m_log: a history of one log
    // What the chart was drawn with, so that an activation redraws only what changed.
    std::optional<Star::ChartSettings> m_drawnSettings;
    HistoryChart::Method m_drawnMethod;
    QDate m_todayShown;
};

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QDate>
#include <QDialog>

#include "history/HistoryChange.h"
#include "history/HistoryFile.h"
#include "history/HistoryImport.h"
#include "history/WeightTable.h"
#include "weightlog/WeightLog.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// "匯入紀錄": what a weight table holds and what its import would do, with the log, the
// height and the replace choice. Shown after the file dialog; 匯入 accepts, and the caller
// saves Result().
class ImportDialog : public QDialog {
    Q_OBJECT
public:
    ImportDialog(const QString& file, const std::vector<HistoryEntry>& history, int currentLog,
                 const QDate& today, QWidget* parent = nullptr);

    const ImportResult& Result() const { return m_result; }
    const WeightTable::Table& Table() const { return m_table; }
    QPushButton* ImportButton() const { return cmdImport; }

private:
    void ReadTable();
    void FillLogs();
    void Plan();
    void ShowLogHeight();
    ImportChoice Choice() const;

    QLabel* lblForm = nullptr;
    QLabel* lblColumns = nullptr;
    QLabel* lblOrder = nullptr;
    QComboBox* cboOrder = nullptr;
    QComboBox* cboLog = nullptr;
    QLineEdit* txtHeight = nullptr;
    QCheckBox* chkReplace = nullptr;
    QLabel* lblCounts = nullptr;
    QLabel* lblProblem = nullptr;
    QPlainTextEdit* txtLines = nullptr;
    QPushButton* cmdImport = nullptr;
    QPushButton* cmdCancel = nullptr;

    QString m_file;
    std::vector<HistoryEntry> m_history;
    int m_currentLog;
    QDate m_today;
    WeightTable::Table m_table;
    ImportResult m_result;
    bool m_heightTyped = false;
};

// The file dialog, then the import dialog, as seams that tests preset.
struct ImportSeams {
    // The file chosen to import, or an empty text when the user cancels.
    std::function<QString(QWidget* parent)> AskFile;
    // Shows the dialog; true for 匯入.
    std::function<bool(ImportDialog& dialog)> Confirm;
    std::function<void(QWidget* parent, const QString& text)> Warn;
    static ImportSeams Standard();
};

// Asks for a file and what to do with it. The change for the caller to commit as one step,
// or nullopt when nothing is to be imported (cancelled, or said why in a box).
std::optional<HistoryChange::Delta> AskImport(QWidget* parent, const ImportSeams& seams,
                                              const QDate& today,
                                              const QString& historyPath = kHistoryFile,
                                              const QString& logPath = kWeightLogFile);

// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/widgets/ImportDialog.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "common/NumberText.h"
#include "weightlog/RecordChange.h"
#include "widgets/Controls.h"
#include "widgets/Fonts.h"
#include "widgets/Icon.h"
#include "widgets/SaveDialog.h"

using Controls::Make;

namespace {

// Shows what importing a table file would change in the history and returns that change without
// applying it. AskImport loads the record, asks for the file, opens the dialog and turns its
// result into a Delta. Inside the dialog, ReadTable fills m_table from the file, Choice collects
// the settings from the controls, and Plan combines both into m_result, which drives the messages
// and the import button. Each change of a control runs Plan again, so m_result matches what is on
// screen when the dialog closes.
constexpr Rgb kMessageRed{192, 0, 0};
// Enough to see what kind of lines fail; the command line lists them all.
constexpr int kListedLines = 20;

// The combo's data for "the file's own log numbers" and "a new log".
constexpr int kFileLogs = 0;
// Real logs carry their own number as the combo's data, so these two markers work only while log
// numbers start at 1.
constexpr int kNewLog = -1;

}  // namespace

// The controls are built and filled first and connected last, so filling them does not start a
// plan on a half-built dialog.
ImportDialog::ImportDialog(const QString& file, const std::vector<HistoryEntry>& history,
                           int currentLog, const QDate& today, QWidget* parent)
    : QDialog(parent), m_file(file), m_history(history), m_currentLog(currentLog), m_today(today) {
    setObjectName(QStringLiteral("ImportDialog"));
    setWindowTitle(QStringLiteral("匯入紀錄"));
    setAccessibleName(windowTitle());
    setWindowIcon(VornixIcon());
    setFont(MingFont(9.75));

    auto* lblFile =
        Make<QLabel>(this, "lblFile", QStringLiteral("檔案：%1").arg(QFileInfo(file).fileName()));
    lblFile->setToolTip(file);
    lblForm = Make<QLabel>(this, "lblForm");
    lblForm->setWordWrap(true);
    lblColumns = Make<QLabel>(this, "lblColumns");
    lblColumns->setWordWrap(true);

    lblOrder = Make<QLabel>(this, "lblOrder", QStringLiteral("日期順序："));
    cboOrder = Make<QComboBox>(this, "cboOrder");
    // Must stay the first item: Plan takes index 0 to mean that no order has been chosen.
    cboOrder->addItem(QStringLiteral("請選擇"), int(WeightTable::DayOrder::Unknown));
    cboOrder->addItem(QStringLiteral("日/月/年"), int(WeightTable::DayOrder::DayFirst));
    cboOrder->addItem(QStringLiteral("月/日/年"), int(WeightTable::DayOrder::MonthFirst));
    lblOrder->setBuddy(cboOrder);

    auto* lblLog = Make<QLabel>(this, "lblLog", QStringLiteral("匯入至："));
    cboLog = Make<QComboBox>(this, "cboLog");
    lblLog->setBuddy(cboLog);
    auto* lblHeight = Make<QLabel>(this, "lblHeight", QStringLiteral("沒有身高時使用（公分）："));
    txtHeight = Make<QLineEdit>(this, "txtHeight");
    // As the main window's height box: digits and "." only, five characters at most.
    txtHeight->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9.]{0,5}")), txtHeight));
    txtHeight->setMaxLength(5);
    lblHeight->setBuddy(txtHeight);
    chkReplace = Make<QCheckBox>(this, "chkReplace",
                                 QStringLiteral("日期相同但體重不同時，以檔案中的體重取代"));

    lblCounts = Make<QLabel>(this, "lblCounts");
    lblCounts->setWordWrap(true);
    lblProblem = Make<QLabel>(this, "lblProblem");
    lblProblem->setWordWrap(true);
    lblProblem->setPalette(Controls::WithText(lblProblem->palette(), kMessageRed));
    lblProblem->setTextInteractionFlags(Qt::TextSelectableByMouse);
    txtLines = Make<QPlainTextEdit>(this, "txtLines");
    txtLines->setReadOnly(true);
    txtLines->setAccessibleName(QStringLiteral("無法讀取的行"));
    txtLines->setMinimumHeight(90);

    auto* buttons = new QDialogButtonBox(this);
    cmdImport = buttons->addButton(QStringLiteral("匯入"), QDialogButtonBox::AcceptRole);
    cmdImport->setObjectName(QStringLiteral("cmdImport"));
    cmdCancel = buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    // Accepting only closes the dialog; the change is picked up afterwards through Result().
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignLeft);
    form->addRow(lblOrder, cboOrder);
    form->addRow(lblLog, cboLog);
    form->addRow(lblHeight, txtHeight);
    auto* all = new QVBoxLayout(this);
    all->addWidget(lblFile);
    all->addWidget(lblForm);
    all->addWidget(lblColumns);
    all->addLayout(form);
    all->addWidget(chkReplace);
    all->addWidget(lblCounts);
    all->addWidget(lblProblem);
    all->addWidget(txtLines, 1);
    all->addWidget(buttons);
    setMinimumWidth(520);

    // The order matters: FillLogs needs to know whether the table has log numbers, ShowLogHeight
    // needs a chosen log, and Plan needs the table, the log and the height.
    ReadTable();
    FillLogs();
    ShowLogHeight();
    Plan();
    // Another day order changes how the dates are read, so the file is read again before planning.
    // The log list is not refilled, which keeps the user's choice of log.
    connect(cboOrder, &QComboBox::currentIndexChanged, this, [this] {
        ReadTable();
        Plan();
    });
    // The height comes first because Plan reads it from the box.
    connect(cboLog, &QComboBox::currentIndexChanged, this, [this] {
        ShowLogHeight();
        Plan();
    });
    // textEdited is sent for the user's typing but not for setText, so a height filled in by
    // ShowLogHeight does not count as typed.
    connect(txtHeight, &QLineEdit::textEdited, this, [this] {
        m_heightTyped = true;
        Plan();
    });
    connect(chkReplace, &QCheckBox::toggled, this, &ImportDialog::Plan);
}

// Reads the whole file anew with the order now in the combo, which is Unknown on the first call.
// It replaces m_table, so Plan has to run after it.
void ImportDialog::ReadTable() {
    const auto order = WeightTable::DayOrder(cboOrder->currentData().toInt());
    m_table = WeightTable::ReadFile(m_file, order);
    // Asked only while the file's own dates leave the order open.
    const bool ask = m_table.NeedsDayOrder || order != WeightTable::DayOrder::Unknown;
    lblOrder->setVisible(ask);
    cboOrder->setVisible(ask);
    lblForm->setText(m_table.Ok ? QStringLiteral("格式：%1").arg(WeightTable::FormText(m_table))
                                : QString());
    QStringList columns = WeightTable::ColumnTexts(m_table);
    lblColumns->setText(columns.isEmpty()
                            ? QString()
                            : QStringLiteral("欄位：%1").arg(columns.join(QStringLiteral("、"))));
}

// Offers each log of the history once, and the current log even when it has no entries yet.
// Entries from logs 3, 1 and 3 with current log 2 give 1, 2, 3.
void ImportDialog::FillLogs() {
    std::vector<int> logs;
    for (const HistoryEntry& e : m_history) logs.push_back(e.Log);
    logs.push_back(std::max(m_currentLog, 1));
    std::sort(logs.begin(), logs.end());
    // std::unique drops only neighbouring duplicates, so the sort has to come before it.
    logs.erase(std::unique(logs.begin(), logs.end()), logs.end());
    // The first item added to an empty combo becomes the current one, so this choice is
    // preselected when the file has log numbers.
    if (m_table.HasLog) cboLog->addItem(QStringLiteral("檔案中的紀錄檔編號"), kFileLogs);
    for (int log : logs) {
        cboLog->addItem(log == m_currentLog ? QStringLiteral("紀錄檔 %1（目前）").arg(log)
                                            : QStringLiteral("紀錄檔 %1").arg(log),
                        log);
    }
    // After the sort the last number is the highest: a history with logs 1 and 2 and current log 4
    // offers 5. The number is for the label only; Choice passes on just that a new log is wanted.
    const int highest = m_history.empty() ? 0 : logs.back();
    cboLog->addItem(QStringLiteral("新的紀錄檔 %1").arg(highest + 1), kNewLog);
    // The file's own numbers first when it has them, else the current log.
    if (!m_table.HasLog) cboLog->setCurrentIndex(std::max(0, cboLog->findData(m_currentLog)));
}

// The chosen log's newest height, unless the user has typed one.
void ImportDialog::ShowLogHeight() {
    if (m_heightTyped) return;
    const int log = cboLog->currentData().toInt();
    const HistoryEntry* newest = nullptr;
    for (const HistoryEntry& e : m_history) {
        // With "<=" the later of two entries on the same date wins. The markers for the file's own
        // logs and for a new log match no log numbered from 1, so the box is then left empty.
        if (e.Log == log && (!newest || newest->Date <= e.Date)) newest = &e;
    }
    txtHeight->setText(newest ? NumberText::DoubleText(newest->Height) : QString());
}

// Translates the combo's markers into a target. For the file's own log numbers `Into` keeps its
// default value.
ImportChoice ImportDialog::Choice() const {
    ImportChoice choice;
    const int log = cboLog->currentData().toInt();
    if (log == kNewLog) {
        choice.Into = ImportChoice::Target::NewLog;
    } else if (log != kFileLogs) {
        choice.Into = ImportChoice::Target::Log;
        choice.Log = log;
    }
    choice.Height = NumberText::ParseLeadingNumber(txtHeight->text());
    choice.Replace = chkReplace->isChecked();
    return choice;
}

// Works out the import afresh from the current table and controls, then brings every message and
// button in line with it. Nothing is written to the history here, so it can run on each keystroke.
void ImportDialog::Plan() {
    const ImportChoice choice = Choice();
    QString problem;
    // An empty height is accepted and left to PlanImport. Both ends count as valid: 135 and 210
    // pass, 134.9 does not. Since the test is negated, a value that is not a number would be
    // refused too.
    if (!txtHeight->text().isEmpty() && !(choice.Height >= 135 && choice.Height <= 210)) {
        problem = QStringLiteral("身高必須在 135 到 210 公分之間");
        // Drops the earlier plan, so its counts and unreadable lines do not stay beside the
        // message about the height.
        m_result = {};
    } else {
        m_result = PlanImport(m_history, m_currentLog, m_table, choice, m_today);
        if (!m_result.Ok) problem = m_result.Problem;
    }
    // Comes last so that it replaces any other problem: until the order is chosen, the dates
    // themselves are in doubt.
    if (m_table.NeedsDayOrder && cboOrder->currentIndex() == 0) {
        problem = QStringLiteral("無法判斷日期是日/月/年還是月/日/年，請選擇日期順序");
    }
    lblProblem->setText(problem);
    lblProblem->setVisible(!problem.isEmpty());
    lblCounts->setText(
        m_result.Ok ? QStringLiteral("將新增 %1 筆，已存在 %2 筆，不同 %3 筆%4，無法讀取 %5 筆")
                          .arg(m_result.Added)
                          .arg(m_result.Existing)
                          .arg(m_result.Different)
                          .arg(m_result.Replaced > 0
                                   ? QStringLiteral("（取代 %1 筆）").arg(m_result.Replaced)
                                   : QString())
                          .arg(m_result.Unreadable)
                    : QString());
    QStringList lines;
    for (const auto& bad : m_result.Bad) {
        // With 25 unreadable lines, 20 are listed and a last line tells of the other 5. With
        // exactly 20 the loop ends before this test, so no such line is added.
        if (lines.size() == kListedLines) {
            lines << QStringLiteral("…另有 %1 行無法讀取").arg(m_result.Bad.size() - kListedLines);
            break;
        }
        lines << bad.Text;
    }
    txtLines->setPlainText(lines.join(QLatin1Char('\n')));
    txtLines->setVisible(!lines.isEmpty());
    // An open day order sets `problem` without clearing m_result, so the plan being Ok is not
    // enough by itself. A plan that changes nothing cannot be imported either.
    cmdImport->setEnabled(m_result.Ok && m_result.Changes() && problem.isEmpty());
    // The default button moves with the state, so Enter falls on Cancel while there is nothing to
    // import.
    cmdImport->setDefault(cmdImport->isEnabled());
    cmdCancel->setDefault(!cmdImport->isEnabled());
}

// The real dialogs. AskImport reaches the user only through these three functions, so a caller can
// supply others and run the same steps without windows.
ImportSeams ImportSeams::Standard() {
    ImportSeams seams;
    // Where the save dialogs open, never the data folder; within the screen, in Chinese.
    seams.AskFile = [](QWidget* parent) {
        return AskOpenName(parent, QStringLiteral("匯入紀錄"),
                           QStringLiteral("表格檔 (*.csv *.txt *.tsv);;所有檔案 (*)"));
    };
    seams.Confirm = [](ImportDialog& dialog) { return dialog.exec() == QDialog::Accepted; };
    seams.Warn = [](QWidget* parent, const QString& text) {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("說明"), text, QMessageBox::Ok,
                        parent);
        box.setObjectName(QStringLiteral("ImportWarning"));
        box.exec();
    };
    return seams;
}

// Gives the entries to remove and to insert, or nothing when the user cancels, a file cannot be
// read or there is nothing to change. Applying the Delta is left to the caller.
std::optional<HistoryChange::Delta> AskImport(QWidget* parent, const ImportSeams& seams,
                                              const QDate& today, const QString& historyPath,
                                              const QString& logPath) {
    // The record first: one that cannot be read takes no import, and is said so at once.
    const RecordState record = LoadRecord(historyPath, logPath);
    if (!record.Ok) {
        seams.Warn(parent, QStringLiteral("無法讀取歷史紀錄檔 %1，紀錄未匯入!!\r\n原因：%2")
                               .arg(kHistoryFile, record.Problem));
        return std::nullopt;
    }
    const QString file = seams.AskFile(parent);
    // No file chosen counts as a cancel, so no warning is shown.
    if (file.isEmpty()) return std::nullopt;
    // The constructor already reads the table and makes the first plan, so an unreadable file is
    // reported below without the dialog being shown.
    ImportDialog dialog(file, record.Entries, record.CurrentLog, today, parent);
    if (!dialog.Table().Ok) {
        seams.Warn(parent, QStringLiteral("無法讀取 %1，紀錄未匯入!!\r\n原因：%2")
                               .arg(QFileInfo(file).fileName(), dialog.Table().Problem));
        return std::nullopt;
    }
    if (!seams.Confirm(dialog)) return std::nullopt;
    const ImportResult& result = dialog.Result();
    // Tested again because Confirm can be any function: a yes from it does not prove that the
    // import button was enabled.
    if (!result.Ok || !result.Changes()) return std::nullopt;
    return HistoryChange::Delta{result.Removed, result.Inserted};
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/widgets/frmHistory.h"

#include <algorithm>

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QVBoxLayout>

#include "chart/widgets/ChartFile.h"
#include "common/NumberText.h"
#include "history/widgets/HistoryChartView.h"
#include "history/widgets/HistoryPrint.h"
#include "settings/Star.h"
#include "widgets/Announcer.h"
#include "widgets/Controls.h"
#include "widgets/Fonts.h"
#include "widgets/Icon.h"
#include "widgets/Placement.h"

namespace {

using Controls::Make;
using HistoryView::Range;

constexpr QSize kWantedSize{840, 560};
// Room the window manager's frame takes at most, so that the whole window fits the screen.
constexpr QSize kFrameRoom{40, 70};

// In the order of HistoryReport::StatisticsLines.
const char* const kFigureNames[] = {"lblFirstDate",   "lblLastDate",   "lblCount",
                                    "lblLowest",      "lblHighest",    "lblAverage",
                                    "lblTrendChange", "lblWeeklyRate", "lblGoalDistance",
                                    "lblGoalDate",    "lblBmi",        "lblLimitsFrom"};
const char* const kFigureCaptions[] = {"起始日期：", "結束日期：", "筆數：",     "最低體重：",
                                       "最高體重：", "平均體重：", "趨勢變化：", "每週變化：",
                                       "距離目標：", "預計達成：", "BMI：",      "界限依據："};

QString InfoUnreadable(const QString& problem) {
    return QStringLiteral("無法讀取紀錄檔資訊 %1，使用預設的名稱與性別!! 原因：%2")
        .arg(kLogInfoFile, problem);
}

std::optional<QString> AskText(QWidget* parent, const QString& title, const QString& label,
                               const QString& current) {
    bool ok = false;
    const QString text =
        QInputDialog::getText(parent, title, label, QLineEdit::Normal, current, &ok);
    if (!ok) return std::nullopt;
    return text;
}

QString Unreadable(const QString& problem) {
    return QStringLiteral("無法讀取歷史紀錄檔 %1!! 原因：%2").arg(kHistoryFile, problem);
}

// The message's red, darker than the chart's pure red: 5.6:1 on the window's grey, where
// (255, 0, 0) reads at 3.4:1 only.
constexpr Rgb kMessageRed{192, 0, 0};

}  // namespace

frmHistory::frmHistory(std::function<HistoryChart::Method()> method, QScreen* screen,
                       const QString& historyPath)
    : QWidget(nullptr, Qt::Window), m_method(std::move(method)), m_path(historyPath) {
    if (screen) setScreen(screen);
    setObjectName(QStringLiteral("frmHistory"));
    setWindowTitle(QStringLiteral("歷史紀錄"));
    setAccessibleName(windowTitle());
    setWindowIcon(VornixIcon());
    setFont(MingFont(9.75));
    BuildControls();
    Reload();
}

void frmHistory::BuildControls() {
    lblRange = Make<QLabel>(this, "lblRange", QStringLiteral("範圍："));
    cboRange = Make<QComboBox>(this, "cboRange");
    for (Range r : {Range::Days30, Range::Days90, Range::Year, Range::All}) {
        cboRange->addItem(HistoryView::RangeName(r), int(r));
    }
    cboRange->addItem(QStringLiteral("自訂…"), int(Range::Custom));
    // A quarter of a year: long enough for a direction, short enough to see single days.
    cboRange->setCurrentIndex(1);
    lblLog = Make<QLabel>(this, "lblLog", QStringLiteral("紀錄檔："));
    cboLog = Make<QComboBox>(this, "cboLog");
    chkTrend = Make<QCheckBox>(this, "chkTrend", QStringLiteral("趨勢線"));
    chkTrend->setChecked(true);
    cmdSave = Make<QPushButton>(this, "cmdSave", QStringLiteral("儲存圖表…"));
    cmdSave->setAutoDefault(false);

    lblMessage = Make<QLabel>(this, "lblMessage");
    lblMessage->setWordWrap(true);
    lblMessage->setPalette(Controls::WithText(lblMessage->palette(), kMessageRed));
    lblMessage->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblMessage->hide();

    PicHistory = new HistoryChartView(this);
    PicHistory->setObjectName(QStringLiteral("PicHistory"));
    // Focusable so that a screen reader user reaches it and hears what it shows.
    PicHistory->setFocusPolicy(Qt::StrongFocus);

    fraFigures = Make<QGroupBox>(this, "fraFigures", QStringLiteral("統計"));
    // Two columns of captions and values: twelve figures in one would not fit a small screen.
    auto* form = new QGridLayout(fraFigures);
    form->setVerticalSpacing(2);
    const int perColumn = int(std::size(kFigureNames) + 1) / 2;
    for (std::size_t i = 0; i < std::size(kFigureNames); ++i) {
        auto* caption = new QLabel(QString::fromUtf8(kFigureCaptions[i]), fraFigures);
        auto* value = Make<QLabel>(fraFigures, kFigureNames[i]);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        caption->setBuddy(value);
        const int row = int(i) % perColumn;
        const int column = int(i) / perColumn * 2;
        form->addWidget(caption, row, column);
        form->addWidget(value, row, column + 1);
        m_figures.emplace_back(caption, value);
    }

    tblEntries = Make<QTableWidget>(this, "tblEntries");
    tblEntries->setColumnCount(3);
    tblEntries->setHorizontalHeaderLabels(
        {QStringLiteral("日期"), QStringLiteral("身高（公分）"), QStringLiteral("體重（公斤）")});
    tblEntries->verticalHeader()->hide();
    tblEntries->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    tblEntries->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tblEntries->setSelectionBehavior(QAbstractItemView::SelectRows);
    tblEntries->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tblEntries->setTabKeyNavigation(false);
    tblEntries->installEventFilter(this);

    BuildLongViewControls();
    // Two rows, so that the window still fits a screen of 640 by 400; the dates only for
    // 自訂….
    auto* top = new QHBoxLayout;
    top->addWidget(lblRange);
    top->addWidget(cboRange);
    top->addSpacing(8);
    top->addWidget(lblLog);
    top->addWidget(cboLog);
    top->addSpacing(8);
    top->addWidget(lblDisplay);
    top->addWidget(cboDisplay);
    top->addSpacing(8);
    top->addWidget(chkTrend);
    top->addStretch(1);
    top->addWidget(cmdSave);
    auto* second = new QHBoxLayout;
    second->addWidget(lblFrom);
    second->addWidget(dtFrom);
    second->addWidget(lblTo);
    second->addWidget(dtTo);
    second->addWidget(lblSex);
    second->addWidget(cboSex);
    second->addWidget(lblMethod);
    second->addWidget(cboMethod);
    second->addStretch(1);
    second->addWidget(cmdGoal);
    second->addWidget(cmdRename);
    second->addWidget(cmdPrint);
    auto* middle = new QHBoxLayout;
    middle->addWidget(PicHistory, 1);
    middle->addWidget(fraFigures, 0, Qt::AlignTop);
    auto* all = new QVBoxLayout(this);
    all->addLayout(top);
    all->addLayout(second);
    all->addWidget(lblShownRange);
    all->addWidget(lblMessage);
    all->addLayout(middle, 3);
    all->addWidget(tblEntries, 2);

    // Names for screen readers; the labels name the lists beside them.
    const std::pair<QWidget*, const char*> names[] = {
        {cboRange, "範圍"},           {cboLog, "紀錄檔"},       {chkTrend, "趨勢線"},
        {cmdSave, "儲存圖表"},        {PicHistory, "歷史圖表"}, {fraFigures, "統計"},
        {tblEntries, "歷史紀錄明細"}, {lblMessage, "訊息"},
    };
    for (const auto& [w, name] : names) w->setAccessibleName(QString::fromUtf8(name));
    lblRange->setBuddy(cboRange);
    lblLog->setBuddy(cboLog);
    setTabOrder(cboRange, dtFrom);
    setTabOrder(dtFrom, dtTo);
    setTabOrder(dtTo, cboLog);
    setTabOrder(cboLog, cboDisplay);
    setTabOrder(cboDisplay, chkTrend);
    setTabOrder(chkTrend, cboSex);
    setTabOrder(cboSex, cboMethod);
    setTabOrder(cboMethod, cmdGoal);
    setTabOrder(cmdGoal, cmdRename);
    setTabOrder(cmdRename, cmdSave);
    setTabOrder(cmdSave, cmdPrint);
    setTabOrder(cmdPrint, PicHistory);
    setTabOrder(PicHistory, tblEntries);

    // Ctrl+S here saves this chart; the chart's own context menu offers the same.
    m_saveAction = new QAction(QStringLiteral("儲存圖表…"), this);
    m_saveAction->setObjectName(QStringLiteral("actSaveHistoryChart"));
    m_saveAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    addAction(m_saveAction);
    PicHistory->addAction(m_saveAction);
    PicHistory->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(m_saveAction, &QAction::triggered, this, &frmHistory::SaveChart);
    connect(cmdSave, &QPushButton::clicked, this, &frmHistory::SaveChart);

    // Esc and Ctrl+W close it, as they close a document's window elsewhere on the desktop.
    auto* close = new QAction(QStringLiteral("關閉"), this);
    close->setObjectName(QStringLiteral("actCloseHistory"));
    close->setShortcuts({QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)});
    addAction(close);
    connect(close, &QAction::triggered, this, &QWidget::close);

    // Qt 6.4 tells a screen reader nothing of a list's new choice; the news says it.
    m_announcer = new Announcer(this);
    m_announcer->setObjectName(QStringLiteral("historyNews"));
    connect(cboRange, &QComboBox::currentIndexChanged, this, [this] { ShowChoiceAndTell(); });
    connect(chkTrend, &QCheckBox::toggled, this, [this] { ShowChoiceAndTell(); });
    connect(cboLog, &QComboBox::activated, this, [this](int index) {
        // The newest log is followed as it changes; an older one stays chosen.
        m_shownLog = index == cboLog->count() - 1 ? 0 : cboLog->itemData(index).toInt();
        ShowChoiceAndTell();
    });

    // As large as wanted, as far as the screen allows.
    const QRect screen = this->screen()->availableGeometry();
    resize(std::min(kWantedSize.width(), screen.width() - kFrameRoom.width()),
           std::min(kWantedSize.height(), screen.height() - kFrameRoom.height()));
}

void frmHistory::BuildLongViewControls() {
    lblFrom = Make<QLabel>(this, "lblFrom", QStringLiteral("從："));
    dtFrom = Make<QDateEdit>(this, "dtFrom");
    lblTo = Make<QLabel>(this, "lblTo", QStringLiteral("到："));
    dtTo = Make<QDateEdit>(this, "dtTo");
    for (QDateEdit* d : {dtFrom, dtTo}) {
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
        d->setMinimumDate(QDate(1, 1, 1));
        d->setMaximumDate(QDate(9999, 12, 31));
    }
    lblFrom->setBuddy(dtFrom);
    lblTo->setBuddy(dtTo);
    lblDisplay = Make<QLabel>(this, "lblDisplay", QStringLiteral("顯示："));
    cboDisplay = Make<QComboBox>(this, "cboDisplay");
    for (auto d : {HistoryView::Display::Daily, HistoryView::Display::Weekly,
                   HistoryView::Display::Monthly}) {
        cboDisplay->addItem(HistoryView::DisplayName(d), int(d));
    }
    lblDisplay->setBuddy(cboDisplay);
    lblSex = Make<QLabel>(this, "lblSex", QStringLiteral("性別："));
    cboSex = Make<QComboBox>(this, "cboSex");
    cboSex->addItem(QStringLiteral("女性"), 2);
    cboSex->addItem(QStringLiteral("男性"), 1);
    lblSex->setBuddy(cboSex);
    lblMethod = Make<QLabel>(this, "lblMethod", QStringLiteral("方法："));
    cboMethod = Make<QComboBox>(this, "cboMethod");
    for (int m = 0; m <= 4; ++m) cboMethod->addItem(HistoryReport::MethodName(m), m);
    lblMethod->setBuddy(cboMethod);
    cmdGoal = Make<QPushButton>(this, "cmdGoal", QStringLiteral("目標體重…"));
    cmdRename = Make<QPushButton>(this, "cmdRename", QStringLiteral("重新命名…"));
    cmdPrint = Make<QPushButton>(this, "cmdPrint", QStringLiteral("列印…"));
    for (QPushButton* b : {cmdGoal, cmdRename, cmdPrint}) b->setAutoDefault(false);
    lblShownRange = Make<QLabel>(this, "lblShownRange");
    lblShownRange->setTextInteractionFlags(Qt::TextSelectableByMouse);

    const std::pair<QWidget*, const char*> names[] = {
        {dtFrom, "從"},          {dtTo, "到"},        {cboDisplay, "顯示"},
        {cboSex, "性別"},        {cboMethod, "方法"}, {cmdGoal, "目標體重"},
        {cmdRename, "重新命名"}, {cmdPrint, "列印"},  {lblShownRange, "顯示範圍"},
    };
    for (const auto& [w, name] : names) w->setAccessibleName(QString::fromUtf8(name));

    // Ctrl+P prints, as in any document window.
    m_printAction = new QAction(QStringLiteral("列印…"), this);
    m_printAction->setObjectName(QStringLiteral("actPrintHistory"));
    m_printAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    addAction(m_printAction);
    PicHistory->addAction(m_printAction);
    connect(m_printAction, &QAction::triggered, this, &frmHistory::PrintReport);
    connect(cmdPrint, &QPushButton::clicked, this, &frmHistory::PrintReport);
    connect(cmdGoal, &QPushButton::clicked, this, &frmHistory::SetGoal);
    connect(cmdRename, &QPushButton::clicked, this, &frmHistory::Rename);

    connect(dtFrom, &QDateEdit::dateChanged, this, [this] { ShowChoiceAndTell(); });
    connect(dtTo, &QDateEdit::dateChanged, this, [this] { ShowChoiceAndTell(); });
    // The user's choice stands for the range it was made for.
    connect(cboDisplay, &QComboBox::activated, this, [this](int index) {
        m_displayChosen[cboRange->currentData().toInt()] =
            static_cast<HistoryView::Display>(cboDisplay->itemData(index).toInt());
        ShowChoiceAndTell();
    });
    connect(cboSex, &QComboBox::activated, this, [this](int index) {
        LogInfo info = ShownInfo();
        info.Sex = cboSex->itemData(index).toInt();
        SaveInfo(info);
        ShowChoiceAndTell();
    });
    connect(cboMethod, &QComboBox::activated, this, [this](int index) {
        LogInfo info = ShownInfo();
        info.Method = cboMethod->itemData(index).toInt();
        SaveInfo(info);
        ShowChoiceAndTell();
    });

    AskGoal = [](QWidget* parent, const QString& current) {
        return AskText(parent, QStringLiteral("目標體重"),
                       QStringLiteral("這份紀錄檔的目標體重（25 至 250 公斤），留空則清除目標："),
                       current);
    };
    AskName = [](QWidget* parent, const QString& current) {
        return AskText(parent, QStringLiteral("重新命名"),
                       QStringLiteral("紀錄檔名稱（最多 40 字），留空則恢復預設名稱："), current);
    };
    Print = [](QWidget* parent, const HistoryReport::Content& content, const ChartPicture& chart) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setDocName(content.Name + QStringLiteral("　") + content.Range);
        QPrintDialog dialog(&printer, parent);
        dialog.setWindowTitle(QStringLiteral("列印報表"));
        if (dialog.exec() != QDialog::Accepted) return false;
        return PaintReport(printer, content, chart);
    };
}

int frmHistory::ShownLog() const {
    return m_logs.empty() ? 0 : (m_shownLog != 0 ? m_shownLog : m_logs.back());
}

LogInfo frmHistory::ShownInfo() const {
    return InfoOf(m_info.Logs, ShownLog());
}

// A log without a sex of its own (recorded before hwlogs.ini, or the file unreadable) takes
// the main window's, as the history did before.
::Sex frmHistory::LogSex() const {
    const int sex = ShownInfo().Sex;
    if (sex == 1) return ::Sex::Male;
    if (sex == 2) return ::Sex::Female;
    return m_method().Sex;
}

int frmHistory::LogMethod() const {
    const int method = ShownInfo().Method;
    if (method >= 0 && method <= 4) return method;
    // The golden ratio gives no limits; the list's first method stands in, as on the chart.
    const int main = m_method().Index;
    return main >= 0 && main <= 4 ? main : 0;
}

bool frmHistory::SaveInfo(const LogInfo& info) {
    const QString path = LogInfoPath(m_path);
    if (!m_info.Ok) {
        Dialog.Warn(this, QStringLiteral("無法讀取紀錄檔資訊 %1，變更未儲存!!\r\n原因：%2")
                              .arg(kLogInfoFile, m_info.Problem));
        return false;
    }
    std::vector<LogInfo> logs = m_info.Logs;
    SetInfo(logs, info);
    QString problem;
    if (!SaveLogInfo(logs, problem, path)) {
        Dialog.Warn(this, QStringLiteral("無法儲存紀錄檔資訊 %1，變更未儲存!!\r\n原因：%2")
                              .arg(kLogInfoFile, problem));
        return false;
    }
    m_info.Logs = logs;
    m_info.Missing = false;
    return true;
}

void frmHistory::SetGoal() {
    if (m_logs.empty()) return;
    const LogInfo info = ShownInfo();
    const std::optional<QString> typed =
        AskGoal(this, info.Goal ? NumberText::DoubleText(*info.Goal) : QString());
    if (!typed) return;
    LogInfo changed = info;
    const QString text = typed->trimmed();
    if (text.isEmpty()) {
        changed.Goal.reset();
    } else {
        const double goal = NumberText::ParseLeadingNumber(text);
        // The weight box's bounds; anything after the number is a mistake, not a unit.
        const bool number = NumberText::HasLeadingNumber(text.toStdString()) &&
                            NumberText::DoubleText(goal) == NumberText::DoubleText(text.toDouble());
        if (!number || !(goal >= 25 && goal <= 250)) {
            Dialog.Warn(this, QStringLiteral("目標體重須為 25 至 250 公斤之間的數字!!"));
            return;
        }
        changed.Goal = goal;
    }
    if (SaveInfo(changed)) ShowChoiceAndTell();
}

void frmHistory::Rename() {
    if (m_logs.empty()) return;
    const LogInfo info = ShownInfo();
    const std::optional<QString> typed = AskName(this, LogName(info));
    if (!typed) return;
    LogInfo changed = info;
    if (typed->trimmed().isEmpty()) {
        changed.Name.clear();
    } else {
        changed.Name = CleanLogName(*typed);
        if (changed.Name.isEmpty()) {
            Dialog.Warn(this, QStringLiteral("紀錄檔名稱最多 40 字，且不可換行!!"));
            return;
        }
    }
    if (!SaveInfo(changed)) return;
    FillLogs();
    ShowChoiceAndTell();
}

HistoryReport::Content frmHistory::ReportContent() const {
    const auto range = static_cast<Range>(cboRange->currentData().toInt());
    const HistoryChart::Limits limits =
        HistoryChart::LimitsFor(Star::Live(), {LogSex(), LogMethod()},
                                m_selection.Empty() ? 0 : m_selection.Entries.back().Height);
    const auto lines = HistoryReport::StatisticsLines(
        m_selection, m_logEntries, ShownInfo().Goal,
        HistoryReport::LimitsSource(static_cast<int>(LogSex()), LogMethod(), limits.Standard,
                                    limits.Custom),
        &m_logTrend);
    return HistoryReport::Build(LogName(ShownInfo()), m_selection, range, m_display, lines,
                                Today());
}

ChartPicture frmHistory::ReportChart() const {
    if (m_selection.Empty()) return {};
    const auto range = static_cast<Range>(cboRange->currentData().toInt());
    HistoryChart::View view;
    view.Display = m_display;
    view.Trend = chkTrend->isChecked();
    view.Goal = ShownInfo().Goal;
    view.Title = HistoryReport::ChartTitle(LogName(ShownInfo()),
                                           HistoryView::RangeTitle(range, m_selection));
    return HistoryChartPicture({kReportChartWidth, kReportChartHeight}, m_selection, Star::Live(),
                               HistoryChart::LimitsFor(Star::Live(), {LogSex(), LogMethod()},
                                                       m_selection.Entries.back().Height),
                               view);
}

void frmHistory::PrintReport() {
    if (!m_printAction->isEnabled()) return;
    Print(this, ReportContent(), ReportChart());
}

bool frmHistory::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    KeepOnScreenUntilActivated(this, event, m_placed);
    // Back from the main window, where the settings, the sex or the method may have changed:
    // the chart takes them up (the file is read again only after a recording).
    if (event->type() == QEvent::WindowActivate) ShowChoice();
    return handled;
}

void frmHistory::Reload() {
    m_read = ReadHistory(m_path);
    m_info = ReadLogInfo(LogInfoPath(m_path));
    m_cachedLog = -1;
    if (!m_read.Ok) {
        lblMessage->setText(Unreadable(m_read.Problem));
        lblMessage->show();
        m_read.Entries.clear();
    } else if (!m_info.Ok && !m_infoTold) {
        // Said once: the names and sexes are the defaults until the file reads again.
        m_infoTold = true;
        lblMessage->setText(InfoUnreadable(m_info.Problem));
        lblMessage->show();
    } else if (m_info.Ok) {
        lblMessage->clear();
        lblMessage->hide();
    }
    FillLogs();
    ShowChoice();
}

void frmHistory::FillLogs() {
    m_logs = HistoryView::LogNumbers(m_read.Entries);
    cboLog->clear();
    for (int log : m_logs) cboLog->addItem(LogName(InfoOf(m_info.Logs, log)), log);
    const int chosen = cboLog->findData(m_shownLog);
    cboLog->setCurrentIndex(m_shownLog != 0 && chosen >= 0 ? chosen : cboLog->count() - 1);
    if (m_shownLog != 0 && chosen < 0) m_shownLog = 0;
    // A choice of log only when there is one to make.
    const bool several = m_logs.size() > 1;
    lblLog->setVisible(several);
    cboLog->setVisible(several);
}

void frmHistory::ShowChoice() {
    const auto range = static_cast<Range>(cboRange->currentData().toInt());
    const bool trend = chkTrend->isChecked();
    const int log = ShownLog();
    if (log != m_cachedLog) {
        m_logEntries = HistoryView::LogEntries(m_read.Entries, log);
        m_logTrend = HistoryView::Trend(m_logEntries);
        m_cachedLog = log;
    }
    // 自訂… starts on the range shown before it.
    const bool custom = range == Range::Custom;
    if (custom && !dtFrom->isVisible() && m_selection.From.isValid()) {
        const QSignalBlocker fromBlocked(dtFrom), toBlocked(dtTo);
        dtFrom->setDate(m_selection.From);
        dtTo->setDate(m_selection.To);
    }
    for (QWidget* w : {static_cast<QWidget*>(lblFrom), static_cast<QWidget*>(dtFrom),
                       static_cast<QWidget*>(lblTo), static_cast<QWidget*>(dtTo)}) {
        w->setVisible(custom);
    }
    m_selection =
        HistoryView::Select(m_logEntries, m_logTrend, range, dtFrom->date(), dtTo->date());
    const auto chosen = m_displayChosen.find(int(range));
    m_display = chosen != m_displayChosen.end()
                    ? chosen->second
                    : HistoryView::DefaultDisplay(range, m_selection.Entries.size());
    {
        const QSignalBlocker blocked(cboDisplay);
        cboDisplay->setCurrentIndex(cboDisplay->findData(int(m_display)));
    }
    const LogInfo info = ShownInfo();
    {
        const QSignalBlocker sexBlocked(cboSex), methodBlocked(cboMethod);
        cboSex->setCurrentIndex(cboSex->findData(static_cast<int>(LogSex())));
        cboMethod->setCurrentIndex(cboMethod->findData(LogMethod()));
    }
    const bool any = !m_logs.empty();
    for (QWidget* w : {static_cast<QWidget*>(cboSex), static_cast<QWidget*>(cboMethod),
                       static_cast<QWidget*>(cmdGoal), static_cast<QWidget*>(cmdRename)}) {
        w->setEnabled(any && m_read.Ok);
    }
    lblShownRange->setText(any ? LogName(info) + QStringLiteral("：") +
                                     HistoryView::RangeTitle(range, m_selection)
                               : QString());
    lblShownRange->setToolTip(lblShownRange->text());
    const HistoryChart::Limits limits =
        HistoryChart::LimitsFor(Star::Live(), {LogSex(), LogMethod()},
                                m_selection.Empty() ? 0 : m_selection.Entries.back().Height);

    if (!m_read.Ok) {
        // The message above says it once; the chart stays empty, and a reader on it hears why.
        PicHistory->ShowMessage(QString(), Star::Live());
        PicHistory->setAccessibleDescription(lblMessage->text());
    } else {
        HistoryChart::View view;
        view.Display = m_display;
        view.Trend = trend;
        view.Goal = info.Goal;
        PicHistory->ShowSelection(m_selection, Star::Live(), limits, view);
        PicHistory->setAccessibleDescription(HistoryView::Describe(m_selection, range, trend));
    }

    // A chart to save only where there is one: not a message, not an empty history.
    const bool chart = m_read.Ok && !m_selection.Empty();
    cmdSave->setEnabled(chart);
    m_saveAction->setEnabled(chart);
    cmdPrint->setEnabled(chart);
    m_printAction->setEnabled(chart);

    const auto lines = HistoryReport::StatisticsLines(
        m_selection, m_logEntries, info.Goal,
        HistoryReport::LimitsSource(static_cast<int>(LogSex()), LogMethod(), limits.Standard,
                                    limits.Custom),
        &m_logTrend);
    for (std::size_t i = 0; i < m_figures.size(); ++i) {
        auto [caption, value] = m_figures[i];
        QString text;
        for (const auto& [name, figure] : lines) {
            if (name + QStringLiteral("：") == caption->text()) text = figure;
        }
        value->setText(text);
        // Each value with its caption, which a reader's flat review otherwise misses.
        QString name = caption->text();
        if (value->text().isEmpty()) {
            name.chop(1);  // without the colon
        } else {
            name += value->text();
        }
        value->setAccessibleName(name);
    }

    // Newest first.
    const auto& entries = m_selection.Entries;
    tblEntries->clearContents();
    tblEntries->setRowCount(int(entries.size()));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const HistoryEntry& e = entries[entries.size() - 1 - i];
        const QString cells[] = {e.Date.toString(QStringLiteral("yyyy/MM/dd")),
                                 NumberText::DoubleText(e.Height),
                                 NumberText::SingleText(e.Weight)};
        for (int c = 0; c < 3; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            item->setTextAlignment(c == 0 ? Qt::AlignLeft | Qt::AlignVCenter
                                          : Qt::AlignRight | Qt::AlignVCenter);
            tblEntries->setItem(int(i), c, item);
        }
    }
}

void frmHistory::ShowNewest() {
    // Rows run newest first.
    if (tblEntries->rowCount() > 0) tblEntries->scrollTo(tblEntries->model()->index(0, 0));
}

void frmHistory::ShowChoiceAndTell() {
    ShowChoice();
    m_announcer->Announce(windowTitle(), News());
}

QString frmHistory::News() const {
    QStringList figures;
    for (const auto& [caption, value] : m_figures) {
        if (!value->text().isEmpty()) figures << value->accessibleName();
    }
    QString news = PicHistory->accessibleDescription();
    if (!figures.isEmpty()) news += QStringLiteral("。") + figures.join(QStringLiteral("，"));
    return news;
}

QString frmHistory::SelectedRowsText() const {
    QList<int> rows;
    for (const QModelIndex& index : tblEntries->selectionModel()->selectedRows()) {
        rows << index.row();
    }
    std::sort(rows.begin(), rows.end());
    // Table rows run newest first; the selection's entries oldest first.
    const int count = int(m_selection.Entries.size());
    std::vector<int> entries;
    for (int row : rows) entries.push_back(count - 1 - row);
    return HistoryView::Tsv(m_selection.Entries, entries);
}

void frmHistory::CopyRows() {
    const QString text = SelectedRowsText();
    if (!text.isEmpty()) QGuiApplication::clipboard()->setText(text);
}

bool frmHistory::eventFilter(QObject* watched, QEvent* event) {
    if (watched == tblEntries && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) {
        CopyRows();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void frmHistory::SaveChart() {
    if (!m_saveAction->isEnabled()) return;  // no chart, nothing to save
    const QString proposed = DatedProposal(QStringLiteral("vornix-history-chart-%1.png"), Today());
    // The saved chart names whose it is and what range it shows.
    const auto range = static_cast<Range>(cboRange->currentData().toInt());
    const QString title = HistoryReport::ChartTitle(LogName(ShownInfo()),
                                                    HistoryView::RangeTitle(range, m_selection));
    ChartFile::SaveAs(this, PicHistory->TitledPicture(title), proposed, windowTitle(), Dialog);
}

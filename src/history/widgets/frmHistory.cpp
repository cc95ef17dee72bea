// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/widgets/frmHistory.h"

#include <algorithm>
#include <future>
#include <system_error>
#include <utility>

#if defined(__GLIBC__)
#endif

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QUndoStack>
#include <QVBoxLayout>

#include "chart/widgets/ChartFile.h"
#include "common/NumberText.h"
#include "history/widgets/HistoryChartView.h"
#include "history/widgets/HistoryPrint.h"
#include "history/widgets/HistoryTableModel.h"
#include "settings/Star.h"
#include "weightlog/RecordChange.h"
#include "widgets/Announcer.h"
#include "widgets/Controls.h"
#include "widgets/Fonts.h"
#include "widgets/Icon.h"
#include "widgets/Placement.h"

namespace {

using Controls::Make;
using HistoryView::Range;

// Shows one log's weights over a chosen range as a chart, a column of figures and a table, and
// lets the user save the chart or copy rows. Reload reads the file into m_read, FillLogs rebuilds
// the list of logs from it, and ShowChoice cuts m_selection out of it and fills the three views. A
// change of range, log or trend, or a return to the window, runs ShowChoice alone on the entries
// in memory. The controls must be built before the first Reload, and copying relies on the table
// and m_selection having been filled together.
constexpr QSize kWantedSize{840, 560};
// Room the window manager's frame takes at most, so that the whole window fits the screen.
constexpr QSize kFrameRoom{40, 70};

// In the order of HistoryReport::StatisticsLines, then the count of future dates.
const char* const kFigureNames[] = {
    "lblFirstDate", "lblLastDate",    "lblCount",      "lblLowest",       "lblHighest",
    "lblAverage",   "lblTrendChange", "lblWeeklyRate", "lblGoalDistance", "lblGoalDate",
    "lblBmi",       "lblLimitsFrom",  "lblFuture"};
const char* const kFigureCaptions[] = {"起始日期：",      "結束日期：", "筆數：",     "最低體重：",
                                       "最高體重：",      "平均體重：", "趨勢變化：", "每週變化：",
                                       "距離目標：",      "預計達成：", "BMI：",      "界限依據：",
                                       "日期在今天之後："};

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

// As the main window's boxes: digits and "." only, five characters at most.
constexpr int kNumberChars = 5;
constexpr int kDateChars = 10;

// hwdata.csv lies beside the history.
QString LogPathBeside(const QString& historyPath) {
    const qsizetype slash = historyPath.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? kWeightLogFile : historyPath.left(slash + 1) + kWeightLogFile;
}

// Digits and "." only, as the main window's boxes take them; Enter still reaches the editor
// and the dialog, which the main window's key filter keeps from its boxes.
void GuardNumberBox(QLineEdit* box) {
    box->setMaxLength(kNumberChars);
    box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    box->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9.]{0,%1}").arg(kNumberChars)), box));
    box->setAttribute(Qt::WA_InputMethodEnabled, false);
}

// One change on the undo stack. The window saves each change before it moves the stack, so
// that a change that cannot be saved never counts as done: undo() and redo() only follow.
class ChangeCommand : public QUndoCommand {
public:
    ChangeCommand(HistoryChange::Delta change, const QString& text) : m_change(std::move(change)) {
        setText(text);
    }
    const HistoryChange::Delta& Change() const { return m_change; }
    void undo() override {}
    void redo() override {}

private:
    HistoryChange::Delta m_change;
};

// The cell editors: numbers take the main window's keys; Esc reverts the cell rather than
// closing the window.
class EntryDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        auto* box = new QLineEdit(parent);
        box->setFrame(false);
        if (index.column() == HistoryTableModel::DateColumn) {
            box->setMaxLength(kDateChars);
        } else {
            GuardNumberBox(box);
        }
        box->setAccessibleName(
            index.model()->headerData(index.column(), Qt::Horizontal, Qt::DisplayRole).toString());
        Q_UNUSED(option);
        return box;
    }

protected:
    bool eventFilter(QObject* editor, QEvent* event) override {
        if (event->type() == QEvent::ShortcutOverride &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            event->accept();
            return true;
        }
        return QStyledItemDelegate::eventFilter(editor, event);
    }
};

// The table fetches its rows as it is scrolled; what reaches every row or the oldest one
// (Ctrl+A, Ctrl+End) fetches them all first.
class EntryTable : public QTableView {
public:
    using QTableView::QTableView;
    void selectAll() override {
        Entries()->FetchAll();
        QTableView::selectAll();
    }

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override {
        if (action == MoveEnd && (modifiers & Qt::ControlModifier)) Entries()->FetchAll();
        return QTableView::moveCursor(action, modifiers);
    }

private:
    HistoryTableModel* Entries() const { return static_cast<HistoryTableModel*>(model()); }
};

bool AskStandard(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::Question, QStringLiteral("說明"), text, QMessageBox::NoButton,
                    parent);
    box.setObjectName(QStringLiteral("DeleteQuestion"));
    QAbstractButton* yes = box.addButton(QStringLiteral("是(&Y)"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("否(&N)"), QMessageBox::NoRole);
    box.setDefaultButton(no);
    box.setEscapeButton(no);
    box.exec();
    return box.clickedButton() == yes;
}

int ChooseLogStandard(QWidget* parent, const std::vector<int>& logs, int next) {
    QStringList items;
    for (int log : logs) items << QStringLiteral("紀錄檔 %1").arg(log);
    items << QStringLiteral("新的紀錄檔 %1").arg(next);
    bool ok = false;
    const QString item = QInputDialog::getItem(parent, QStringLiteral("移至其他紀錄檔"),
                                               QStringLiteral("移至："), items, 0, false, &ok);
    if (!ok) return 0;
    const qsizetype at = items.indexOf(item);
    return at < qsizetype(logs.size()) ? logs[std::size_t(at)] : next;
}

}  // namespace

// A history of one log is that log: its entries are then held once, in the kept log.
KeptLog KeepLog(std::vector<HistoryEntry>& entries, int log) {
    const bool one = std::all_of(entries.begin(), entries.end(),
                                 [log](const HistoryEntry& e) { return e.Log == log; });
    if (one && !entries.empty()) {
        return {std::make_shared<const HistoryView::Selection>(
                    HistoryView::Whole(std::exchange(entries, {}))),
                true};
    }
    return {std::make_shared<const HistoryView::Selection>(
                HistoryView::Whole(HistoryView::LogEntries(entries, log))),
            false};
}

// The record and its current log, which the window shows first, made ready off the window.
PreparedRecord Prepare(RecordState state) {
    PreparedRecord prepared;
    if (state.Ok) prepared.Kept = KeepLog(state.Entries, state.CurrentLog);
    prepared.State = std::move(state);
    return prepared;
}

frmHistory::frmHistory(std::function<HistoryChart::Method()> method, QScreen* screen,
                       const QString& historyPath)
    : QWidget(nullptr, Qt::Window),
      m_method(std::move(method)),
      m_path(historyPath),
      m_logPath(LogPathBeside(historyPath)) {
    // The record is file reading alone (QtCore, nothing of this window): read while the
    // window and its controls are made. Without a thread to be had, it is read after them.
    std::future<PreparedRecord> record;
    try {
        record = std::async(std::launch::async, [path = m_path, logPath = m_logPath] {
            return Prepare(LoadRecord(path, logPath));
        });
    } catch (const std::system_error&) {
    }
    Ask = AskStandard;
    ChooseLog = ChooseLogStandard;
    if (screen) setScreen(screen);
    setObjectName(QStringLiteral("frmHistory"));
    setWindowTitle(QStringLiteral("歷史紀錄"));
    setAccessibleName(windowTitle());
    setWindowIcon(VornixIcon());
    setFont(MingFont(9.75));
    BuildControls();
    if (record.valid()) {
        // While the record is still being read: the style's polish and each control's own
        // sizes (its text's metrics), which the first show would otherwise work out after it.
        // The layouts are left alone, so that none keeps a size from before the figures.
        ensurePolished();
        for (QWidget* w : findChildren<QWidget*>()) {
            (void)w->minimumSizeHint();
            (void)w->sizeHint();
        }
    }
    ShowPrepared(record.valid() ? record.get() : Prepare(LoadRecord(m_path, m_logPath)));
}

frmHistory::~frmHistory() {
    // The stack's clearing at its end would ask after controls already gone.
    m_undo->disconnect(this);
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
    // Two columns of captions and values: thirteen figures in one would not fit a small
    // screen.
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

    tblEntries = Make<EntryTable>(this, "tblEntries");
    m_model = new HistoryTableModel(this);
    m_model->Edit = [this](const HistoryEntry& entry, HistoryChange::Column column,
                           const QString& text) {
        return Change(HistoryChange::Edit(AllEntries(), entry, column, text, Today()),
                      QStringLiteral("編輯"));
    };
    tblEntries->setModel(m_model);
    tblEntries->setItemDelegate(new EntryDelegate(tblEntries));
    tblEntries->verticalHeader()->hide();
    tblEntries->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // Every row is one line of the same height: the view never measures rows it does not show.
    tblEntries->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    tblEntries->verticalHeader()->setDefaultSectionSize(tblEntries->fontMetrics().height() + 6);
    tblEntries->setEditTriggers(QAbstractItemView::EditKeyPressed |
                                QAbstractItemView::DoubleClicked);
    tblEntries->setSelectionBehavior(QAbstractItemView::SelectRows);
    tblEntries->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tblEntries->setTabKeyNavigation(false);
    tblEntries->setWordWrap(false);
    tblEntries->installEventFilter(this);

    lblRefusal = Make<QLabel>(this, "lblRefusal");
    lblRefusal->setWordWrap(true);
    lblRefusal->setPalette(Controls::WithText(lblRefusal->palette(), kMessageRed));
    lblRefusal->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblRefusal->hide();
    cmdAdd = Make<QPushButton>(this, "cmdAdd", QStringLiteral("新增紀錄…"));
    cmdAdd->setAutoDefault(false);
    // Its own width, whether the message beside it shows or not.
    cmdAdd->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    BuildLongViewControls();
    // Short rows, so that the window still fits a screen of 640 by 400; the dates, only for
    // 自訂…, beside the range's name.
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
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(lblRefusal, 1);
    bottom->addWidget(cmdAdd, 0, Qt::AlignRight | Qt::AlignTop);
    auto* all = new QVBoxLayout(this);
    all->addLayout(top);
    all->addLayout(second);
    auto* third = new QHBoxLayout;
    third->addWidget(lblFrom);
    third->addWidget(dtFrom);
    third->addWidget(lblTo);
    third->addWidget(dtTo);
    third->addWidget(lblShownRange, 1);
    all->addLayout(third);
    all->addWidget(lblMessage);
    all->addLayout(middle, 3);
    all->addWidget(tblEntries, 2);
    all->addLayout(bottom);

    // Names for screen readers; the labels name the lists beside them.
    const std::pair<QWidget*, const char*> names[] = {
        {cboRange, "範圍"},           {cboLog, "紀錄檔"},       {chkTrend, "趨勢線"},
        {cmdSave, "儲存圖表"},        {PicHistory, "歷史圖表"}, {fraFigures, "統計"},
        {tblEntries, "歷史紀錄明細"}, {lblMessage, "訊息"},     {cmdAdd, "新增紀錄"},
        {lblRefusal, "變更訊息"},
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
    setTabOrder(tblEntries, cmdAdd);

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

    // The changes: the table's keys and its context menu; undo and redo anywhere in the window.
    m_undo = new QUndoStack(this);
    const auto change = [this](const char* name, const QString& text, QList<QKeySequence> keys,
                               QWidget* owner, Qt::ShortcutContext context,
                               void (frmHistory::*slot)()) {
        auto* action = new QAction(text, this);
        action->setObjectName(QLatin1String(name));
        action->setShortcuts(keys);
        action->setShortcutContext(context);
        owner->addAction(action);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    const auto table = Qt::WidgetWithChildrenShortcut;
    m_editAction = change("actEditEntry", QStringLiteral("編輯"), {QKeySequence(Qt::Key_F2)},
                          tblEntries, table, &frmHistory::EditCurrent);
    m_deleteAction =
        change("actDeleteEntries", QStringLiteral("刪除"), {QKeySequence(Qt::Key_Delete)},
               tblEntries, table, &frmHistory::DeleteSelected);
    m_addAction = change("actAddEntry", QStringLiteral("新增紀錄…"), {QKeySequence(Qt::Key_Insert)},
                         tblEntries, table, &frmHistory::AddEntry);
    // A key of its own, as every item of the menu has one; M for move.
    m_moveAction =
        change("actMoveEntries", QStringLiteral("移至其他紀錄檔…"),
               {QKeySequence(Qt::CTRL | Qt::Key_M)}, tblEntries, table, &frmHistory::MoveSelected);
    m_undoAction = change("actUndo", QStringLiteral("復原"), {QKeySequence(Qt::CTRL | Qt::Key_Z)},
                          this, Qt::WindowShortcut, &frmHistory::Undo);
    m_redoAction =
        change("actRedo", QStringLiteral("取消復原"),
               {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)},
               this, Qt::WindowShortcut, &frmHistory::Redo);
    tblEntries->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tblEntries, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu(this);
        menu.addActions({m_editAction, m_deleteAction, m_addAction, m_moveAction});
        menu.addSeparator();
        menu.addActions({m_undoAction, m_redoAction});
        menu.exec(tblEntries->viewport()->mapToGlobal(at));
    });
    connect(cmdAdd, &QPushButton::clicked, this, &frmHistory::AddEntry);
    connect(m_undo, &QUndoStack::indexChanged, this, [this] { UpdateActions(); });
    connect(tblEntries->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { UpdateActions(); });

    // Qt 6.4 tells a screen reader nothing of a list's new choice; the news says it.
    m_announcer = new Announcer(this);
    m_announcer->setObjectName(QStringLiteral("historyNews"));
    m_announcer->setAccessibleName(windowTitle());
    // The lists the two drop-downs open, named as the drop-downs are.
    cboRange->view()->setAccessibleName(QStringLiteral("範圍清單"));
    cboLog->view()->setAccessibleName(QStringLiteral("紀錄檔清單"));
    connect(cboRange, &QComboBox::currentIndexChanged, this, [this] { ShowChoiceAndTell(); });
    connect(chkTrend, &QCheckBox::toggled, this, [this] { ShowChoiceAndTell(); });
    connect(cboLog, &QComboBox::activated, this, [this](int index) {
        // The log hwdata.csv holds is followed as it changes; another one stays chosen.
        const int log = cboLog->itemData(index).toInt();
        m_shownLog = log == m_state.CurrentLog ? 0 : log;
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
    // The lists the drop-downs open, named as the drop-downs are.
    cboDisplay->view()->setAccessibleName(QStringLiteral("顯示清單"));
    cboSex->view()->setAccessibleName(QStringLiteral("性別清單"));
    cboMethod->view()->setAccessibleName(QStringLiteral("方法清單"));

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
    Print = [this](QWidget* parent, const HistoryReport::Content& content,
                   const ChartPicture& chart) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setDocName(PrintDocName(content));
        QPrintDialog dialog(&printer, parent);
        dialog.setWindowTitle(QStringLiteral("列印報表"));
        if (dialog.exec() != QDialog::Accepted) return false;
        QString problem;
        if (PrintReportTo(printer, content, chart, problem)) return true;
        Dialog.Warn(parent, QStringLiteral("報表未列印!!\r\n原因：%1").arg(problem));
        return false;
    };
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
    // Read again: an editor or a sync client may have changed the file since the window read
    // it, and an unreadable file is never replaced.
    m_info = ReadLogInfo(path);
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
    return HistoryReport::Build(LogName(ShownInfo()), *m_selection, range, m_display,
                                StatisticsLines(ShownInfo()), Today());
}

// 統計 as the window shows it and the report prints it.
std::vector<std::pair<QString, QString>> frmHistory::StatisticsLines(const LogInfo& info) const {
    const HistoryChart::Limits limits =
        HistoryChart::LimitsFor(Star::Live(), {LogSex(), LogMethod()},
                                m_selection->Empty() ? 0 : m_selection->Entries.back().Height);
    return HistoryReport::StatisticsLines(
        *m_selection, *m_log, info.Goal,
        HistoryReport::LimitsSource(static_cast<int>(LogSex()), LogMethod(), limits.Standard,
                                    limits.Custom));
}

ChartPicture frmHistory::ReportChart() const {
    if (m_selection->Empty()) return {};
    const auto range = static_cast<Range>(cboRange->currentData().toInt());
    HistoryChart::View view;
    view.Display = m_display;
    view.Trend = chkTrend->isChecked();
    view.Goal = ShownInfo().Goal;
    view.Title = HistoryReport::ChartTitle(LogName(ShownInfo()),
                                           HistoryView::RangeTitle(range, *m_selection));
    return HistoryChartPicture({kReportChartWidth, kReportChartHeight}, *m_selection, Star::Live(),
                               HistoryChart::LimitsFor(Star::Live(), {LogSex(), LogMethod()},
                                                       m_selection->Entries.back().Height),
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
    // the chart takes them up (the file is read again only after a recording). Nothing else
    // is redrawn, so the table keeps its place and selection.
    if (event->type() == QEvent::WindowActivate) {
        const HistoryChart::Method method = m_method();
        if (!m_drawnSettings || !(*m_drawnSettings == Star::Live()) ||
            method.Sex != m_drawnMethod.Sex || method.Index != m_drawnMethod.Index) {
            DrawChart();
        }
        if (Today() != m_todayShown) {
            m_todayShown = Today();
            m_model->SetToday(m_todayShown);
            ShowChoice();
        }
    }
    return handled;
}

// The read's lines and the copies a new record replaced are freed in many small blocks, which
// glibc keeps resident unless asked; a 4 MiB history would otherwise hold tens of megabytes.
// Asked once the window rests, so that the trim's own walk is not part of a choice's frame.
void frmHistory::HandBackFreed() {
    if (PicHistory) PicHistory->HandBackFreed();
}

void frmHistory::Reload() {
    ShowState(LoadRecord(m_path, m_logPath));
}

void frmHistory::ShowState(RecordState state) {
    ShowPrepared(Prepare(std::move(state)));
}

void frmHistory::ShowPrepared(PreparedRecord prepared) {
    m_state = std::move(prepared.State);
    m_entriesInLog = prepared.Kept.TakesAll;
    m_log =
        prepared.Kept.Log ? prepared.Kept.Log : std::make_shared<const HistoryView::Selection>();
    m_cachedLog = prepared.Kept.Log ? m_state.CurrentLog : -1;
    m_info = ReadLogInfo(LogInfoPath(m_path));
    if (!m_state.Ok) {
        lblMessage->setText(Unreadable(m_state.Problem));
        lblMessage->show();
        m_state.Entries.clear();
    } else if (!m_info.Ok && !m_infoTold) {
        // Said once: the names and sexes are the defaults until the file reads again.
        m_infoTold = true;
        lblMessage->setText(InfoUnreadable(m_info.Problem));
        lblMessage->show();
    } else if (m_info.Ok) {
        lblMessage->clear();
        lblMessage->hide();
    }
    m_model->SetEditable(m_state.Ok);
    m_todayShown = Today();
    m_model->SetToday(m_todayShown);
    FillLogs();
    ShowChoice();
    // A history that cannot be read entirely is never rewritten.
    if (!m_state.Ok) ShowRefusal(QStringLiteral("歷史紀錄檔無法完整讀取，紀錄無法變更"));
    UpdateActions();
}

void frmHistory::FillLogs() {
    m_logs = m_entriesInLog ? std::vector<int>{m_log->Log->Log()}
                            : HistoryView::LogNumbers(m_state.Entries);
    cboLog->clear();
    for (int log : m_logs) cboLog->addItem(LogName(InfoOf(m_info.Logs, log)), log);
    const int chosen = cboLog->findData(m_shownLog);
    if (m_shownLog != 0 && chosen < 0) m_shownLog = 0;
    cboLog->setCurrentIndex(cboLog->findData(ShownLog()));
    // A choice of log only when there is one to make.
    const bool several = m_logs.size() > 1;
    lblLog->setVisible(several);
    cboLog->setVisible(several);
}

std::vector<HistoryEntry> frmHistory::AllEntries() const {
    return m_entriesInLog ? m_log->Log->Entries() : m_state.Entries;
}

int frmHistory::ShownLog() const {
    return m_shownLog != 0 ? m_shownLog : m_state.CurrentLog;
}

void frmHistory::ShowChoice() {
    const auto range = static_cast<Range>(cboRange->currentData().toInt());
    const int log = ShownLog();
    // 自訂… starts on the range shown before it.
    const bool custom = range == Range::Custom;
    if (custom && !dtFrom->isVisible() && m_selection->From.isValid()) {
        const QSignalBlocker fromBlocked(dtFrom), toBlocked(dtTo);
        dtFrom->setDate(m_selection->From);
        dtTo->setDate(m_selection->To);
    }
    for (QWidget* w : {static_cast<QWidget*>(lblFrom), static_cast<QWidget*>(dtFrom),
                       static_cast<QWidget*>(lblTo), static_cast<QWidget*>(dtTo)}) {
        w->setVisible(custom);
    }
    if (log != m_cachedLog) {
        if (m_entriesInLog) {
            m_state.Entries = m_log->Log->Entries();
            m_entriesInLog = false;
        }
        m_log.reset();
        KeptLog kept = KeepLog(m_state.Entries, log);
        m_log = std::move(kept.Log);
        m_entriesInLog = kept.TakesAll;
        m_cachedLog = log;
    }
    m_selection = range == Range::All
                      ? m_log
                      : std::make_shared<const HistoryView::Selection>(
                            HistoryView::Select(*m_log, range, dtFrom->date(), dtTo->date()));
    const auto chosen = m_displayChosen.find(int(range));
    m_display = chosen != m_displayChosen.end()
                    ? chosen->second
                    : HistoryView::DefaultDisplay(range, m_selection->Entries.size());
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
        w->setEnabled(any && m_state.Ok);
    }
    lblShownRange->setText(any ? LogName(info) + QStringLiteral("：") +
                                     HistoryView::RangeTitle(range, *m_selection)
                               : QString());
    lblShownRange->setToolTip(lblShownRange->text());
    DrawChart();

    const auto lines = StatisticsLines(info);
    for (std::size_t i = 0; i < m_figures.size(); ++i) {
        auto [caption, value] = m_figures[i];
        QString text;
        for (const auto& [name, figure] : lines) {
            if (name + QStringLiteral("：") == caption->text()) text = figure;
        }
        if (!text.isEmpty()) {
            value->setText(text);
        } else if (value->objectName() == QLatin1String("lblFuture")) {
            // Dates after today block the one-a-day rule: the count tells a user why.
            const HistoryView::LogSeries* shown = m_log->Log.get();
            const int future = shown ? int(shown->size() - shown->UpperBound(Today())) : 0;
            value->setText(m_selection->Empty() ? QString() : QStringLiteral("%1 筆").arg(future));
        } else {
            value->setText(QString());
        }
        // Each value with its caption, which a reader's flat review otherwise misses.
        QString name = caption->text();
        if (value->text().isEmpty()) {
            name.chop(1);  // without the colon
        } else {
            name += value->text();
        }
        value->setAccessibleName(name);
    }

    // The rows that changed, and the same entry at the top of the view as before.
    const int top = tblEntries->rowAt(0);
    const QDate anchor = top > 0 ? m_model->EntryAt(top).Date : QDate();
    m_model->SetEntries(m_selection);
    // A screen reader counts the rows fetched so far; the description gives them all.
    tblEntries->setAccessibleDescription(QStringLiteral("共 %1 筆").arg(m_model->EntryCount()));
    if (anchor.isValid()) {
        const int row = m_model->RowOf(anchor);
        m_model->FetchTo(row);
        if (row >= 0 && row != tblEntries->rowAt(0)) {
            tblEntries->scrollTo(m_model->index(row, 0), QAbstractItemView::PositionAtTop);
        }
    }
    HandBackFreed();
}

void frmHistory::DrawChart() {
    const auto range = static_cast<Range>(cboRange->currentData().toInt());
    const bool trend = chkTrend->isChecked();
    m_drawnSettings = Star::Live();
    m_drawnMethod = m_method();
    if (!m_state.Ok) {
        // The message above says it once; the chart stays empty, and a reader on it hears why.
        PicHistory->ShowMessage(QString(), Star::Live());
        PicHistory->setAccessibleDescription(lblMessage->text());
    } else {
        const double height = m_selection->Empty() ? 0 : m_selection->Entries.back().Height;
        // The log's own sex and the history window's method; the main window's only where the
        // log has none.
        HistoryChart::View view;
        view.Display = m_display;
        view.Trend = trend;
        view.Goal = ShownInfo().Goal;
        PicHistory->ShowSelection(
            m_selection, Star::Live(),
            HistoryChart::LimitsFor(Star::Live(), {LogSex(), LogMethod()}, height), view);
        PicHistory->setAccessibleDescription(HistoryView::Describe(*m_selection, range, trend));
    }

    // A chart to save only where there is one: not a message, not an empty history.
    const bool chart = m_state.Ok && !m_selection->Empty();
    cmdSave->setEnabled(chart);
    m_saveAction->setEnabled(chart);
    cmdPrint->setEnabled(chart);
    m_printAction->setEnabled(chart);
}

void frmHistory::ShowNewest() {
    // Rows run newest first.
    if (m_model->rowCount() > 0) tblEntries->scrollTo(m_model->index(0, 0));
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
    const int count = int(m_selection->Entries.size());
    std::vector<int> entries;
    for (int row : rows) entries.push_back(count - 1 - row);
    return HistoryView::Tsv(m_selection->Entries, entries);
}

void frmHistory::CopyRows() {
    const QString text = SelectedRowsText();
    if (!text.isEmpty()) QGuiApplication::clipboard()->setText(text);
}

bool frmHistory::eventFilter(QObject* watched, QEvent* event) {
    if (watched == tblEntries && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::Copy)) {
            CopyRows();
            return true;
        }
        // Enter edits the current cell, as F2 does; in the editor it commits.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            key->modifiers() == Qt::NoModifier && tblEntries->hasFocus()) {
            EditCurrent();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void frmHistory::ImportFile() {
    const auto change = AskImport(this, ImportDialogs, Today(), m_path, m_logPath);
    if (!change) return;
    // One step on the undo stack, as any other change.
    ShowRefusal(QString());
    if (change->Empty() || !Commit(*change)) {
        Reload();
        return;
    }
    m_undo->push(new ChangeCommand(*change, QStringLiteral("匯入紀錄")));
    if (change->Added.empty()) return;
    // What came in, whatever its dates: the whole log it went into. The current log is the
    // one a recording follows.
    const QSignalBlocker quiet(cboRange);
    cboRange->setCurrentIndex(cboRange->findData(int(Range::All)));
    const int log = change->Added.back().Log;
    m_shownLog = log == m_state.CurrentLog ? 0 : log;
    FillLogs();
    ShowChoice();
}

void frmHistory::SaveChart() {
    if (!m_saveAction->isEnabled()) return;  // no chart, nothing to save
    const QString proposed = DatedProposal(QStringLiteral("vornix-history-chart-%1.png"), Today());
    // The saved chart names whose it is and what range it shows.
    const auto range = static_cast<Range>(cboRange->currentData().toInt());
    const QString title = HistoryReport::ChartTitle(LogName(ShownInfo()),
                                                    HistoryView::RangeTitle(range, *m_selection));
    ChartFile::SaveAs(this, PicHistory->TitledPicture(title), proposed, windowTitle(), Dialog);
}

QString frmHistory::Refusal() const {
    return lblRefusal->isVisible() ? lblRefusal->text() : QString();
}

void frmHistory::ShowRefusal(const QString& text) {
    lblRefusal->setText(text);
    lblRefusal->setVisible(!text.isEmpty());
    if (!text.isEmpty()) m_announcer->Announce(windowTitle(), text);
}

void frmHistory::UpdateActions() {
    const bool open = m_state.Ok;
    const bool chosen = open && tblEntries->selectionModel()->hasSelection();
    m_editAction->setEnabled(open && m_model->rowCount() > 0);
    m_deleteAction->setEnabled(chosen);
    m_moveAction->setEnabled(chosen);
    m_addAction->setEnabled(open);
    cmdAdd->setEnabled(open);
    m_undoAction->setEnabled(open && m_undo->canUndo());
    m_redoAction->setEnabled(open && m_undo->canRedo());
}

std::vector<HistoryEntry> frmHistory::SelectedEntries() const {
    std::vector<HistoryEntry> chosen;
    for (const QModelIndex& index : tblEntries->selectionModel()->selectedRows()) {
        chosen.push_back(m_model->EntryAt(index.row()));
    }
    return chosen;
}

bool frmHistory::Commit(const HistoryChange::Delta& change) {
    const RecordCommit commit = CommitChange(change, m_path, m_logPath);
    if (!commit.Ok) {
        ShowRefusal(QString());
        Dialog.Warn(this, CommitProblemText(commit));
        return false;
    }
    ShowState(commit.State);
    // The waiting days went in with this save; one the history held otherwise is named.
    if (const QString kept = WaitingKeptText(commit.State.KeptWaiting); !kept.isEmpty())
        Dialog.Warn(this, kept);
    return true;
}

bool frmHistory::Change(const HistoryChange::Plan& plan, const QString& what) {
    ShowRefusal(plan.Refusal);
    if (plan.Change.Empty()) return false;
    if (!Commit(plan.Change)) return false;
    m_undo->push(new ChangeCommand(plan.Change, what));
    // A move that left some rows says which, after the change.
    ShowRefusal(plan.Refusal);
    return true;
}

void frmHistory::EditCurrent() {
    if (!m_editAction->isEnabled()) return;
    QModelIndex at = tblEntries->currentIndex();
    if (!at.isValid()) at = m_model->index(0, HistoryTableModel::WeightColumn);
    tblEntries->setCurrentIndex(at);
    tblEntries->edit(at);
}

void frmHistory::DeleteSelected() {
    if (!m_deleteAction->isEnabled()) return;
    const std::vector<HistoryEntry> chosen = SelectedEntries();
    if (chosen.empty()) return;
    if (!Ask(this, QStringLiteral("確定要刪除選取的 %1 筆紀錄嗎？").arg(chosen.size()))) return;
    const int row = tblEntries->currentIndex().row();
    if (Change(HistoryChange::Delete(AllEntries(), chosen), QStringLiteral("刪除"))) {
        // The row after the deleted ones becomes the current one, as in a list of files.
        const int next = std::min(row, m_model->EntryCount() - 1);
        m_model->FetchTo(next);
        if (next >= 0) {
            tblEntries->selectionModel()->setCurrentIndex(
                m_model->index(next, std::max(0, tblEntries->currentIndex().column())),
                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        }
    }
}

void frmHistory::AddEntry() {
    if (!m_addAction->isEnabled()) return;
    const int log = ShownLog();
    const auto logEntries = HistoryView::LogEntries(AllEntries(), log);

    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("dlgAddEntry"));
    dialog.setWindowTitle(QStringLiteral("新增紀錄"));
    // Typed as in the table's cells; a later day than today is refused when OK is pressed.
    auto* date = Make<QLineEdit>(&dialog, "txtAddDate");
    date->setMaxLength(kDateChars);
    date->setText(Today().toString(QStringLiteral("yyyy/MM/dd")));
    auto* height = Make<QLineEdit>(&dialog, "txtAddHeight");
    auto* weight = Make<QLineEdit>(&dialog, "txtAddWeight");
    for (QLineEdit* box : {height, weight}) GuardNumberBox(box);
    if (!logEntries.empty()) height->setText(NumberText::DoubleText(logEntries.back().Height));
    auto* refusal = Make<QLabel>(&dialog, "lblAddRefusal");
    refusal->setPalette(Controls::WithText(refusal->palette(), kMessageRed));
    refusal->setWordWrap(true);
    refusal->hide();
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("確定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    auto* form = new QFormLayout(&dialog);
    form->addRow(QStringLiteral("日期："), date);
    form->addRow(QStringLiteral("身高："), height);
    form->addRow(QStringLiteral("體重："), weight);
    form->addRow(refusal);
    form->addRow(buttons);
    date->setAccessibleName(QStringLiteral("日期"));
    height->setAccessibleName(QStringLiteral("身高"));
    weight->setAccessibleName(QStringLiteral("體重"));
    weight->setFocus();

    HistoryChange::Plan plan;
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, [&] {
        plan = HistoryChange::Add(AllEntries(), log, date->text(), height->text(), weight->text(),
                                  Today());
        // A refused entry keeps the dialog open with its reason.
        refusal->setText(plan.Refusal);
        refusal->setVisible(!plan.Refusal.isEmpty());
        dialog.adjustSize();
        if (plan.Refusal.isEmpty()) dialog.accept();
    });
    if (dialog.exec() != QDialog::Accepted) return;
    if (Change(plan, QStringLiteral("新增紀錄"))) {
        const int row = m_model->RowOf(plan.Change.Added.front().Date);
        m_model->FetchTo(row);
        if (row >= 0) {
            tblEntries->selectionModel()->setCurrentIndex(
                m_model->index(row, HistoryTableModel::DateColumn),
                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            tblEntries->scrollTo(m_model->index(row, 0));
        }
    }
}

void frmHistory::MoveSelected() {
    if (!m_moveAction->isEnabled()) return;
    const std::vector<HistoryEntry> chosen = SelectedEntries();
    if (chosen.empty()) return;
    std::vector<int> others;
    for (int log : m_logs) {
        if (log != ShownLog()) others.push_back(log);
    }
    const int target = ChooseLog(this, others, HistoryChange::NextLog(AllEntries()));
    if (target == 0) return;
    Change(HistoryChange::Move(AllEntries(), chosen, target), QStringLiteral("移至其他紀錄檔"));
}

void frmHistory::Undo() {
    if (!m_undoAction->isEnabled()) return;
    const auto* command = static_cast<const ChangeCommand*>(m_undo->command(m_undo->index() - 1));
    ShowRefusal(QString());
    if (Commit(HistoryChange::Inverse(command->Change()))) m_undo->undo();
}

void frmHistory::Redo() {
    if (!m_redoAction->isEnabled()) return;
    const auto* command = static_cast<const ChangeCommand*>(m_undo->command(m_undo->index()));
    ShowRefusal(QString());
    if (Commit(command->Change())) m_undo->redo();
}

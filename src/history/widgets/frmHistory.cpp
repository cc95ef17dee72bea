// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/widgets/frmHistory.h"

#include <algorithm>

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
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

constexpr QSize kWantedSize{840, 560};
// Room the window manager's frame takes at most, so that the whole window fits the screen.
constexpr QSize kFrameRoom{40, 70};

const char* const kFigureNames[] = {"lblFirstDate", "lblLastDate", "lblCount",       "lblLowest",
                                    "lblHighest",   "lblAverage",  "lblTrendChange", "lblFuture"};
const char* const kFigureCaptions[] = {"起始日期：", "結束日期：",      "筆數：",
                                       "最低體重：", "最高體重：",      "平均體重：",
                                       "趨勢變化：", "日期在今天之後："};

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

frmHistory::frmHistory(std::function<HistoryChart::Method()> method, QScreen* screen,
                       const QString& historyPath)
    : QWidget(nullptr, Qt::Window),
      m_method(std::move(method)),
      m_path(historyPath),
      m_logPath(LogPathBeside(historyPath)) {
    Ask = AskStandard;
    ChooseLog = ChooseLogStandard;
    if (screen) setScreen(screen);
    setObjectName(QStringLiteral("frmHistory"));
    setWindowTitle(QStringLiteral("歷史紀錄"));
    setAccessibleName(windowTitle());
    setWindowIcon(VornixIcon());
    setFont(MingFont(9.75));
    BuildControls();
    Reload();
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
    auto* form = new QFormLayout(fraFigures);
    form->setLabelAlignment(Qt::AlignLeft);
    for (std::size_t i = 0; i < std::size(kFigureNames); ++i) {
        auto* caption = new QLabel(QString::fromUtf8(kFigureCaptions[i]), fraFigures);
        auto* value = Make<QLabel>(fraFigures, kFigureNames[i]);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        caption->setBuddy(value);
        form->addRow(caption, value);
        m_figures.emplace_back(caption, value);
    }

    tblEntries = Make<QTableView>(this, "tblEntries");
    m_model = new HistoryTableModel(this);
    m_model->Edit = [this](const HistoryEntry& entry, HistoryChange::Column column,
                           const QString& text) {
        return Change(HistoryChange::Edit(m_state.Entries, entry, column, text, Today()),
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

    auto* top = new QHBoxLayout;
    top->addWidget(lblRange);
    top->addWidget(cboRange);
    top->addSpacing(8);
    top->addWidget(lblLog);
    top->addWidget(cboLog);
    top->addSpacing(8);
    top->addWidget(chkTrend);
    top->addStretch(1);
    top->addWidget(cmdSave);
    auto* middle = new QHBoxLayout;
    middle->addWidget(PicHistory, 1);
    middle->addWidget(fraFigures, 0, Qt::AlignTop);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(lblRefusal, 1);
    bottom->addWidget(cmdAdd, 0, Qt::AlignRight | Qt::AlignTop);
    auto* all = new QVBoxLayout(this);
    all->addLayout(top);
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
    setTabOrder(cboRange, cboLog);
    setTabOrder(cboLog, chkTrend);
    setTabOrder(chkTrend, cmdSave);
    setTabOrder(cmdSave, PicHistory);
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

void frmHistory::Reload() {
    ShowState(LoadRecord(m_path, m_logPath));
}

void frmHistory::ShowState(RecordState state) {
    m_state = std::move(state);
    if (!m_state.Ok) {
        lblMessage->setText(Unreadable(m_state.Problem));
        lblMessage->show();
        m_state.Entries.clear();
    } else {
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
    m_logs = HistoryView::LogNumbers(m_state.Entries);
    cboLog->clear();
    for (int log : m_logs) cboLog->addItem(QStringLiteral("紀錄檔 %1").arg(log), log);
    const int chosen = cboLog->findData(m_shownLog);
    if (m_shownLog != 0 && chosen < 0) m_shownLog = 0;
    cboLog->setCurrentIndex(cboLog->findData(ShownLog()));
    // A choice of log only when there is one to make.
    const bool several = m_logs.size() > 1;
    lblLog->setVisible(several);
    cboLog->setVisible(several);
}

int frmHistory::ShownLog() const {
    return m_shownLog != 0 ? m_shownLog : m_state.CurrentLog;
}

void frmHistory::ShowChoice() {
    const auto range = static_cast<Range>(cboRange->currentData().toInt());
    m_selection = HistoryView::Select(HistoryView::LogEntries(m_state.Entries, ShownLog()), range);
    DrawChart();

    const auto lines = HistoryView::FigureLines(HistoryView::FiguresOf(m_selection));
    for (std::size_t i = 0; i < m_figures.size(); ++i) {
        auto [caption, value] = m_figures[i];
        if (i < lines.size()) {
            value->setText(lines[i].second);
        } else if (i == lines.size() && value->objectName() == QLatin1String("lblFuture")) {
            // Dates after today block the one-a-day rule: the count tells a user why.
            const int future = HistoryChange::FutureCount(m_state.Entries, ShownLog(), Today());
            value->setText(m_selection.Empty() ? QString() : QStringLiteral("%1 筆").arg(future));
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
    m_model->SetEntries(m_selection.Entries);
    if (anchor.isValid()) {
        const int row = m_model->RowOf(anchor);
        if (row >= 0 && row != tblEntries->rowAt(0)) {
            tblEntries->scrollTo(m_model->index(row, 0), QAbstractItemView::PositionAtTop);
        }
    }
}

void frmHistory::DrawChart() {
    const auto range = static_cast<Range>(cboRange->currentData().toInt());
    const bool trend = chkTrend->isChecked();
    m_drawnSettings = Star::Live();
    m_drawnMethod = m_method();
    m_drawnTrend = trend;
    if (!m_state.Ok) {
        // The message above says it once; the chart stays empty, and a reader on it hears why.
        PicHistory->ShowMessage(QString(), Star::Live());
        PicHistory->setAccessibleDescription(lblMessage->text());
    } else {
        const double height = m_selection.Empty() ? 0 : m_selection.Entries.back().Height;
        PicHistory->ShowSelection(m_selection, Star::Live(),
                                  HistoryChart::LimitsFor(Star::Live(), m_drawnMethod, height),
                                  trend);
        PicHistory->setAccessibleDescription(HistoryView::Describe(m_selection, range, trend));
    }

    // A chart to save only where there is one: not a message, not an empty history.
    const bool chart = m_state.Ok && !m_selection.Empty();
    cmdSave->setEnabled(chart);
    m_saveAction->setEnabled(chart);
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
    ChartFile::SaveAs(this, PicHistory->Picture(), proposed, windowTitle(), Dialog);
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
    if (Change(HistoryChange::Delete(m_state.Entries, chosen), QStringLiteral("刪除"))) {
        // The row after the deleted ones becomes the current one, as in a list of files.
        const int next = std::min(row, m_model->rowCount() - 1);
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
    const auto logEntries = HistoryView::LogEntries(m_state.Entries, log);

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
        plan = HistoryChange::Add(m_state.Entries, log, date->text(), height->text(),
                                  weight->text(), Today());
        // A refused entry keeps the dialog open with its reason.
        refusal->setText(plan.Refusal);
        refusal->setVisible(!plan.Refusal.isEmpty());
        dialog.adjustSize();
        if (plan.Refusal.isEmpty()) dialog.accept();
    });
    if (dialog.exec() != QDialog::Accepted) return;
    if (Change(plan, QStringLiteral("新增紀錄"))) {
        const int row = m_model->RowOf(plan.Change.Added.front().Date);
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
    const int target = ChooseLog(this, others, HistoryChange::NextLog(m_state.Entries));
    if (target == 0) return;
    Change(HistoryChange::Move(m_state.Entries, chosen, target), QStringLiteral("移至其他紀錄檔"));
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

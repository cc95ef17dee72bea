// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/widgets/frmHistory.h"

#include <algorithm>

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

#include "chart/widgets/ChartFile.h"
#include "common/NumberText.h"
#include "history/widgets/HistoryChartView.h"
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

const char* const kFigureNames[] = {"lblFirstDate", "lblLastDate", "lblCount",      "lblLowest",
                                    "lblHighest",   "lblAverage",  "lblTrendChange"};
const char* const kFigureCaptions[] = {"起始日期：", "結束日期：", "筆數：",    "最低體重：",
                                       "最高體重：", "平均體重：", "趨勢變化："};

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
    auto* all = new QVBoxLayout(this);
    all->addLayout(top);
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
    setTabOrder(cboRange, cboLog);
    setTabOrder(cboLog, chkTrend);
    setTabOrder(chkTrend, cmdSave);
    setTabOrder(cmdSave, PicHistory);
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
    m_announcer->setAccessibleName(windowTitle());
    // The lists the two drop-downs open, named as the drop-downs are.
    cboRange->view()->setAccessibleName(QStringLiteral("範圍清單"));
    cboLog->view()->setAccessibleName(QStringLiteral("紀錄檔清單"));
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
    if (!m_read.Ok) {
        lblMessage->setText(Unreadable(m_read.Problem));
        lblMessage->show();
        m_read.Entries.clear();
    } else {
        lblMessage->clear();
        lblMessage->hide();
    }
    FillLogs();
    ShowChoice();
}

void frmHistory::FillLogs() {
    m_logs = HistoryView::LogNumbers(m_read.Entries);
    cboLog->clear();
    for (int log : m_logs) cboLog->addItem(QStringLiteral("紀錄檔 %1").arg(log), log);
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
    const int log = m_logs.empty() ? 0 : (m_shownLog != 0 ? m_shownLog : m_logs.back());
    m_selection = HistoryView::Select(HistoryView::LogEntries(m_read.Entries, log), range);

    if (!m_read.Ok) {
        // The message above says it once; the chart stays empty, and a reader on it hears why.
        PicHistory->ShowMessage(QString(), Star::Live());
        PicHistory->setAccessibleDescription(lblMessage->text());
    } else {
        const double height = m_selection.Empty() ? 0 : m_selection.Entries.back().Height;
        PicHistory->ShowSelection(m_selection, Star::Live(),
                                  HistoryChart::LimitsFor(Star::Live(), m_method(), height), trend);
        PicHistory->setAccessibleDescription(HistoryView::Describe(m_selection, range, trend));
    }

    // A chart to save only where there is one: not a message, not an empty history.
    const bool chart = m_read.Ok && !m_selection.Empty();
    cmdSave->setEnabled(chart);
    m_saveAction->setEnabled(chart);

    const auto lines = HistoryView::FigureLines(HistoryView::FiguresOf(m_selection));
    for (std::size_t i = 0; i < m_figures.size(); ++i) {
        auto [caption, value] = m_figures[i];
        value->setText(i < lines.size() ? lines[i].second : QString());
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

void frmHistory::ImportFile() {
    const QString folder = QFileInfo(m_path).path();
    const QString logPath =
        folder == QStringLiteral(".") ? kWeightLogFile : folder + QLatin1Char('/') + kWeightLogFile;
    const auto change = AskImport(this, ImportDialogs, Today(), m_path, logPath);
    if (!change) return;
    const RecordCommit commit = CommitChange(*change, m_path, logPath);
    if (!commit.Ok) {
        Dialog.Warn(this, CommitProblemText(commit));
    } else if (!change->Added.empty()) {
        // What came in, whatever its dates: the whole log it went into.
        const QSignalBlocker quiet(cboRange);
        cboRange->setCurrentIndex(cboRange->findData(int(Range::All)));
        m_shownLog = change->Added.back().Log;
    }
    Reload();
    // The newest log is the one a recording follows.
    if (!m_logs.empty() && m_shownLog == m_logs.back()) m_shownLog = 0;
}

void frmHistory::SaveChart() {
    if (!m_saveAction->isEnabled()) return;  // no chart, nothing to save
    const QString proposed = DatedProposal(QStringLiteral("vornix-history-chart-%1.png"), Today());
    ChartFile::SaveAs(this, PicHistory->Picture(), proposed, windowTitle(), Dialog);
}

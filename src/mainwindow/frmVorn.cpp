// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow/frmVorn.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>

#include "assessment/AnalysisCommand.h"
#include "chart/widgets/ChartSurface.h"
#include "common/Twips.h"
#include "common/Version.h"
#include "mainwindow/MainMenu.h"
#include "settings/Star.h"
#include "settings/widgets/frmSet.h"
#include "weightlog/ControlChart.h"
#include "weightlog/RecordCommand.h"
#include "widgets/Accessible.h"
#include "widgets/Announcer.h"
#include "widgets/Controls.h"
#include "widgets/DropDownList.h"
#include "widgets/FittedFont.h"
#include "widgets/Fonts.h"
#include "widgets/Icon.h"
#include "widgets/KeyFilter.h"
#include "widgets/Placement.h"
#include "widgets/TextBox.h"

namespace {

using Controls::Make;
using Controls::Place;
using Controls::StackFrontToBack;
using Controls::WithColor;

constexpr int kClientWidth = 3465;
constexpr int kClientHeight = 4275;
constexpr int kClientLeft = 4080;
constexpr int kClientTop = 2115;

const QString kGoldenItem = QStringLiteral("性感黃金比例");

// The banner's addresses sit under a reserved example domain. One banner line a source line:
// clang-format off
const QString kBanner = QStringLiteral(
    "Vornix Ver " VORNIX_VERSION "　[1999.2.28]\r\n"
    "\r\n"
    "[HomePage]\r\n"
    "https://vornix.example.com/\r\n"
    "\r\n"
    "[E-mail Address]\r\n"
    "support@vornix.example.com\r\n");
// clang-format on

QString Displayed(const QString& text) {
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return shown;
}

// The result box keeps its place and size, but its text and scroll bar end above the two
// buttons that lie in front of its lower part, so the last line can always be scrolled to.
class ResultBox : public QTextEdit {
public:
    using QTextEdit::QTextEdit;

    // `y` in the box's own coordinates: the top of what covers it.
    void KeepTextAbove(int y) {
        const int strip = std::max(0, height() - frameWidth() - y + 1);
        setViewportMargins(0, 0, 0, strip);
        if (!m_barEnd) {
            m_barEnd = new QWidget;
            addScrollBarWidget(m_barEnd, Qt::AlignBottom);
        }
        m_barEnd->setFixedHeight(strip);
    }

    // Faces with tall ascenders and descenders (Noto CJK) would fit fewer report lines
    // than the Ming face the box was designed for; their lines are set closer, at a little
    // more than one em, where the Ming face's own spacing is one em.
    void SetLinesCloser() {
        const qreal natural = QFontMetricsF(font()).lineSpacing();
        const qreal designed = std::round(QFontInfo(font()).pixelSize() * 1.1);
        if (natural <= designed) return;
        QTextBlockFormat lines;
        lines.setLineHeight(designed, QTextBlockFormat::FixedHeight);
        QTextCursor all(document());
        all.select(QTextCursor::Document);
        all.mergeBlockFormat(lines);
    }

private:
    QWidget* m_barEnd = nullptr;
};

}  // namespace

frmVorn::frmVorn(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("frmVorn"));
    setWindowTitle(QStringLiteral("Vornix v" VORNIX_VERSION));
    setWindowIcon(VornixIcon());
    setFont(MingFont(9.75));
    setFixedSize(Twips::ToPixels(kClientWidth), Twips::ToPixels(kClientHeight));
    setGeometry(Twips::ToPixels(kClientLeft), Twips::ToPixels(kClientTop), width(), height());
    InstallAccessibleInterfaces();

    BuildControls();
    // The history, its export and the chart's picture: a context menu and shortcuts, so the
    // designed layout stays as it is.
    m_menu = new MainMenu(
        this, PicAns, txtAns,
        [this] {
            return HistoryChart::Method{m_state.Sex, cboMode->currentIndex()};
        },
        [this] { return Today(); });

    // Startup: the window's own values, then the chart settings.
    m_state.Sex = Sex::Female;
    m_state.Height = 0;
    m_state.Weight = 0;
    m_viewMode = View::ResultBox;
    cboMode->setCurrentIndex(0);
    LoadSettings();

    txtHigh->setFocus();
}

frmVorn::~frmVorn() = default;

void frmVorn::BuildControls() {
    const QFont small = MingFont(9);
    const QFont smallBold = MingFont(9, true);

    cmdClean = Make<QPushButton>(this, "cmdClean", QStringLiteral("結束"));
    Place(cmdClean, 2590, 1125, 700, 320);
    cmdSet = Make<QPushButton>(this, "cmdSet", QStringLiteral("設定"));
    Place(cmdSet, 2590, 690, 700, 320);
    cmdRun = Make<QPushButton>(this, "cmdRun", QStringLiteral("分析"));
    Place(cmdRun, 2590, 270, 700, 320);
    fraRun = Make<QGroupBox>(this, "fraRun");
    Place(fraRun, 2485, 75, 915, 1485);
    fraRun->setFont(small);

    fraData = Make<QGroupBox>(this, "fraData", QStringLiteral("基本資料"));
    Place(fraData, 60, 75, 2455, 1485);
    optMan = Make<QRadioButton>(fraData, "optMan", QStringLiteral("男性"));
    Place(optMan, 1545, 345, 690, 180);
    txtWeight = Make<TextBox>(fraData, "txtWeight");
    Place(txtWeight, 810, 1005, 735, 270);
    txtHigh = Make<TextBox>(fraData, "txtHigh");
    Place(txtHigh, 810, 660, 735, 270);
    optWom = Make<QRadioButton>(fraData, "optWom", QStringLiteral("女性"));
    Place(optWom, 780, 300, 810, 285);
    lblWeight = Make<QLabel>(fraData, "lblWeight", QStringLiteral("體重："));
    Place(lblWeight, 180, 1050, 600, 195);
    lblKg = Make<QLabel>(fraData, "lblKg", QStringLiteral("公斤"));
    Place(lblKg, 1650, 1050, 510, 195);
    lblCm = Make<QLabel>(fraData, "lblCm", QStringLiteral("公分"));
    Place(lblCm, 1650, 700, 525, 195);
    lblHigh = Make<QLabel>(fraData, "lblHigh", QStringLiteral("身高："));
    Place(lblHigh, 180, 705, 600, 195);
    lblSex = Make<QLabel>(fraData, "lblSex", QStringLiteral("性別："));
    Place(lblSex, 180, 350, 600, 195);

    fraAns = Make<QGroupBox>(this, "fraAns", QStringLiteral("結果分析"));
    Place(fraAns, 60, 2085, 3340, 2145);
    cmdLoad = Make<QPushButton>(fraAns, "cmdLoad", QStringLiteral("資料列管"));
    Place(cmdLoad, 200, 1700, 900, 270);
    cmdLoad->setFont(small);
    cmdAns = Make<QPushButton>(fraAns, "cmdAns", QStringLiteral("管制圖表"));
    Place(cmdAns, 2230, 1700, 900, 270);
    cmdAns->setFont(small);
    auto* resultBox = Make<ResultBox>(fraAns, "txtAns");
    txtAns = resultBox;
    Place(txtAns, 100, 240, kChartWidth, kChartHeight);
    PicAns = new ChartSurface(kChartWidth, kChartHeight, fraAns);
    PicAns->setObjectName(QStringLiteral("PicAns"));
    Place(PicAns, 100, 240, kChartWidth, kChartHeight);
    PicAns->hide();  // view T: behind the result box it is not there for a screen reader either
    m_announcer = new Announcer(fraAns);
    m_announcer->setObjectName(QStringLiteral("ansNews"));
    Place(m_announcer, 100, 240, kChartWidth, kChartHeight);

    fraMode = Make<QGroupBox>(this, "fraMode");
    Place(fraMode, 60, 1440, 3340, 555);
    auto* list = Make<DropDownList>(fraMode, "cboMode");
    list->SetColors(QColor(255, 255, 192), QColor(0, 0, 64));
    list->FitItemsOnceDrawn();
    cboMode = list;
    Place(cboMode, 1150, 165, 2080, 315);
    lblMode = Make<QLabel>(fraMode, "lblMode", QStringLiteral("測量方式："));
    Place(lblMode, 180, 240, 1015, 195);

    StackFrontToBack({cmdClean, cmdSet, cmdRun, fraRun, fraData, fraAns, fraMode});
    StackFrontToBack(
        {optMan, txtWeight, txtHigh, optWom, lblWeight, lblKg, lblCm, lblHigh, lblSex});
    StackFrontToBack({cmdLoad, cmdAns, txtAns, PicAns});
    StackFrontToBack({cboMode, lblMode});
    // A frame hides what lies behind it, as every other control does.
    for (QGroupBox* frame : {fraRun, fraData, fraAns, fraMode}) frame->setAutoFillBackground(true);

    // Height and weight boxes.
    m_keyFilter = new KeyFilter(KeyFilter::Accept::DigitsAndPoint, this);
    for (QLineEdit* box : {txtHigh, txtWeight}) {
        box->setMaxLength(5);
        box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        box->setFont(smallBold);
        box->setPalette(WithColor(box->palette(), QPalette::Base, {192, 255, 255}));
        m_keyFilter->Guard(box);
    }

    // Result box: read-only but selectable and copyable, plain text only.
    txtAns->setReadOnly(true);
    txtAns->setAcceptRichText(false);
    txtAns->setUndoRedoEnabled(false);
    txtAns->setTabChangesFocus(true);
    txtAns->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // The strip below the text keeps the box's colour.
    const Rgb ansBack{192, 255, 192};
    txtAns->setPalette(WithColor(WithColor(txtAns->palette(), QPalette::Base, ansBack),
                                 QPalette::Window, ansBack));
    txtAns->setAutoFillBackground(true);
    resultBox->KeepTextAbove(cmdLoad->y() - txtAns->y());
    SetAnsColor({0, 128, 0});
    SetAnsText(kBanner);
    PicAns->setFocusPolicy(Qt::NoFocus);
    // Texts drawn on the chart end where the buttons in front of it begin.
    PicAns->KeepTextClearOf({cmdLoad->geometry().translated(-PicAns->pos()),
                             cmdAns->geometry().translated(-PicAns->pos())});

    // Method list, with the item data beside each item.
    const std::pair<const char*, int> items[] = {{"標準體重計算法", 0},    {"體格檢查計算法", 1},
                                                 {"理想體重計算法", 2},    {"BMI 身體質量指數", 3},
                                                 {"LOEENZ 體重測試法", 0}, {"性感黃金比例", 0}};
    for (const auto& [text, value] : items) cboMode->addItem(QString::fromUtf8(text), value);

    // Enter clicks only the focused button; no button is the default or the cancel button.
    for (QPushButton* b : {cmdClean, cmdSet, cmdRun, cmdLoad, cmdAns}) b->setAutoDefault(true);

    // The start selection is set before the handlers are connected.
    optWom->setChecked(true);
    connect(optMan, &QRadioButton::toggled, this, [this](bool on) {
        if (on) optMan_Click();
    });
    connect(optWom, &QRadioButton::toggled, this, [this](bool on) {
        if (on) optWom_Click();
    });
    connect(cmdAns, &QPushButton::clicked, this, &frmVorn::cmdAns_Click);
    connect(cmdClean, &QPushButton::clicked, this, [this] { close(); });
    connect(cmdRun, &QPushButton::clicked, this, &frmVorn::cmdRun_Click);
    connect(cmdLoad, &QPushButton::clicked, this, &frmVorn::cmdLoad_Click);
    connect(cmdSet, &QPushButton::clicked, this, &frmVorn::cmdSet_Click);
    // Qt 6.4 tells a screen reader nothing when Up or Down changes a closed list's choice.
    connect(cboMode, &QComboBox::activated, this,
            [this] { m_announcer->Announce(cboMode->accessibleName(), cboMode->currentText()); });

    // Names for screen readers and automation: the caption, or the label beside the control.
    const std::pair<QWidget*, const char*> names[] = {
        {cmdClean, "結束"},    {cmdSet, "設定"},        {cmdRun, "分析"},     {fraRun, "指令"},
        {optMan, "男性"},      {optWom, "女性"},        {txtHigh, "身高"},    {txtWeight, "體重"},
        {lblHigh, "身高："},   {lblWeight, "體重："},   {lblCm, "公分"},      {lblKg, "公斤"},
        {lblSex, "性別："},    {txtAns, "結果分析"},    {PicAns, "管制圖表"}, {fraMode, "測量方式"},
        {cboMode, "測量方式"}, {lblMode, "測量方式："},
    };
    // The captioned frames fraData and fraAns are named by their captions, which then also
    // name the controls inside them ("labelled by") and follow every change of the caption.
    for (const auto& [w, name] : names) w->setAccessibleName(QString::fromUtf8(name));
    cboMode->SetListName(QStringLiteral("測量方式清單"));
    txtAns->verticalScrollBar()->setAccessibleName(QStringLiteral("垂直捲軸"));
    txtAns->horizontalScrollBar()->setAccessibleName(QStringLiteral("水平捲軸"));
    // The units beside the boxes belong to them.
    txtHigh->setAccessibleDescription(lblCm->text());
    txtWeight->setAccessibleDescription(lblKg->text());
    lblHigh->setBuddy(txtHigh);
    lblWeight->setBuddy(txtWeight);
    lblMode->setBuddy(cboMode);
    // A face wider or taller than the Ming design would cut a caption.
    FitLabelCaptions(this);
    FitFrameCaptions(this);

    // Keyboard order by tab index; frames and labels take no focus.
    const QWidget* order[] = {txtHigh,  txtWeight, cmdRun, optWom, optMan, cboMode,
                              cmdClean, cmdSet,    txtAns, cmdAns, cmdLoad};
    for (std::size_t i = 0; i + 1 < std::size(order); ++i) {
        setTabOrder(const_cast<QWidget*>(order[i]), const_cast<QWidget*>(order[i + 1]));
    }
}

void frmVorn::SetAnsText(const QString& text) {
    m_ansText = text;
    txtAns->setPlainText(Displayed(text));
    static_cast<ResultBox*>(txtAns)->SetLinesCloser();
}

void frmVorn::SetAnsColor(Rgb color) {
    m_ansColor = color;
    txtAns->setPalette(WithColor(txtAns->palette(), QPalette::Text, color));
}

void frmVorn::optMan_Click() {
    m_state.Sex = Sex::Male;
    if (cboMode->currentIndex() == 5) cboMode->setCurrentIndex(0);
    cboMode->removeItem(5);
}

void frmVorn::optWom_Click() {
    m_state.Sex = Sex::Female;
    cboMode->addItem(kGoldenItem, 0);
}

void frmVorn::cmdAns_Click() {
    if (m_viewMode == View::ResultBox) {
        if (m_state.Sex == Sex::Female) {
            if (cboMode->currentIndex() == 5) cboMode->setCurrentIndex(0);
            cboMode->removeItem(5);
        }
        txtAns->lower();
        txtAns->hide();  // behind the chart it takes no focus
        PicAns->show();
        m_viewMode = View::Chart;
        fraAns->setTitle(QStringLiteral("管制圖表"));
        cmdAns->setText(QStringLiteral("結果分析"));
        cmdLoad->setText(QStringLiteral("開始繪製"));
        for (QWidget* w :
             std::initializer_list<QWidget*>{txtHigh, txtWeight, cmdRun, optMan, optWom}) {
            w->setEnabled(false);
        }
    } else if (m_viewMode == View::Chart) {
        if (m_state.Sex == Sex::Female) cboMode->addItem(kGoldenItem, 0);
        PicAns->lower();
        PicAns->hide();
        txtAns->show();
        m_viewMode = View::ResultBox;
        fraAns->setTitle(QStringLiteral("結果分析"));
        cmdAns->setText(QStringLiteral("管制圖表"));
        cmdLoad->setText(QStringLiteral("資料列管"));
        for (QWidget* w :
             std::initializer_list<QWidget*>{txtHigh, txtWeight, cmdRun, optMan, optWom}) {
            w->setEnabled(true);
        }
    }
}

void frmVorn::cmdRun_Click() {
    const AnalysisOutcome outcome = RunAnalysis(m_state, txtHigh->text(), txtWeight->text(),
                                                cboMode->currentIndex(), cboMode->currentText());
    PicAns->Clear();
    switch (outcome.What) {
        case AnalysisOutcome::RefuseHeight:
            txtHigh->clear();
            txtHigh->setFocus();
            break;
        case AnalysisOutcome::RefuseWeight:
            txtWeight->clear();
            txtWeight->setFocus();
            break;
        case AnalysisOutcome::ShowText:
            SetAnsColor(outcome.Result.Color);
            SetAnsText(outcome.Result.Text);
            m_announcer->Announce(fraAns->title(), txtAns->toPlainText());
            break;
        case AnalysisOutcome::Nothing:
            break;
    }
}

bool frmVorn::AskNewLogQuestion() {
    if (AskNewLog) return AskNewLog(this);
    QMessageBox box(QMessageBox::Warning, QStringLiteral("說明"),
                    QStringLiteral("Sorry!本軟體目前僅能監控一位使用者的紀錄\r\n"
                                   "您是否要要重新開啟一個紀錄檔!?\r\n"
                                   "P.S.所開啟的新檔將覆蓋舊檔!!"),
                    QMessageBox::Yes | QMessageBox::No, this);
    box.setObjectName(QStringLiteral("NewLogQuestion"));
    if (auto* icon = box.findChild<QLabel*>(QStringLiteral("qt_msgboxex_icon_label"))) {
        icon->setAccessibleName(QStringLiteral("警告"));
        icon->setAccessibleDescription(QStringLiteral("警告圖示"));
    }
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void frmVorn::cmdLoad_Click() {
    if (m_viewMode == View::Chart) {
        DrawChart();
        return;
    }
    const RecordOutcome outcome =
        RecordTodaysEntry(m_state, m_log, Today(), [this] { return AskNewLogQuestion(); });
    if (outcome.Color) SetAnsColor(*outcome.Color);
    if (outcome.ShowText) {
        SetAnsText(outcome.Text);
        m_announcer->Announce(fraAns->title(), txtAns->toPlainText());
    }
    if (!outcome.HistoryWarning.isEmpty()) ShowHistoryWarning(outcome.HistoryWarning);
    if (outcome.HistoryRecorded) m_menu->NoteRecording();
}

// A box, not a line in the result box: the new log leaves the result box as it was, and
// a recording that the history missed must not pass unseen.
void frmVorn::ShowHistoryWarning(const QString& text) {
    QMessageBox box(QMessageBox::Warning, QStringLiteral("說明"), text, QMessageBox::Ok, this);
    box.setObjectName(QStringLiteral("HistoryWarning"));
    box.setDefaultButton(QMessageBox::Ok);
    box.exec();
}

void frmVorn::DrawChart() {
    const ChartOutcome outcome = ReadAndDrawControlChart(
        *PicAns, Star::Live(), m_state, m_log, cboMode->currentIndex(), cboMode->currentText());
    if (outcome.Caption) fraAns->setTitle(*outcome.Caption);
    PicAns->setAccessibleDescription(outcome.Description);
    m_announcer->Announce(fraAns->title(), outcome.Description);
    // A message is no chart: the menu keeps the chart drawn before as the one to save.
    m_menu->NoteChartDrawn();
}

bool frmVorn::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    KeepOnScreenUntilActivated(this, event, m_placed);
    return handled;
}

void frmVorn::cmdSet_Click() {
    OpenSettingsDialog(this);
}

void frmVorn::LoadSettings() {
    // A settings file that cannot be created or read leaves the defaults in force; the
    // chart works with them and nothing is lost, so start-up says nothing.
    Star::LoadSettingsFile(Star::Live());
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/widgets/frmSet.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTimer>

#include "common/Color.h"
#include "common/NumberText.h"
#include "common/Rounding.h"
#include "common/Twips.h"
#include "widgets/Accessible.h"
#include "widgets/Application.h"
#include "widgets/ClickableLabel.h"
#include "widgets/Controls.h"
#include "widgets/FittedFont.h"
#include "widgets/Fonts.h"
#include "widgets/Icon.h"
#include "widgets/KeyFilter.h"
#include "widgets/Placement.h"
#include "widgets/ScrollBar.h"
#include "widgets/TextBox.h"
#include "widgets/WindowHints.h"

namespace {

using Controls::Make;
using Controls::Place;
using Controls::StackFrontToBack;
using Controls::WithColor;
using Controls::WithText;

constexpr int kClientWidth = 3465;
constexpr int kClientHeight = 4425;

// Each control keeps its own font and colours, as designed: nothing is inherited from the
// frame it sits in (a frame's caption font and colour are the frame's alone).
QFont Own(QFont font) {
    font.setResolveMask(QFont::AllPropertiesResolved);
    return font;
}

QPalette Own(QPalette palette) {
    palette.setResolveMask(~QPalette::ResolveMask(0));
    return palette;
}

// The number text of a value, or the nearest text that a box of `maxLength` can hold.
QString FittedText(double value, int maxLength, bool& shortened) {
    const QString full = NumberText::DoubleText(value);
    shortened = full.size() > maxLength;
    if (!shortened) return full;
    for (int digits = 14; digits >= 1; --digits) {
        const std::string text = NumberText::Format(value, digits, true);
        if (int(text.size()) <= maxLength) return QString::fromStdString(text);
    }
    if (std::fabs(value) < 1) return QStringLiteral("0");
    return value < 0 ? QStringLiteral("-") + QString(maxLength - 1, QLatin1Char('9'))
                     : QString(maxLength, QLatin1Char('9'));
}

// A swatch's colour in words, for screen readers.
QString ColorWords(Rgb color) {
    return QStringLiteral("紅 %1，綠 %2，藍 %3").arg(color.Red).arg(color.Green).arg(color.Blue);
}

}  // namespace

frmSetState& SettingsDialogState() {
    static frmSetState state;
    return state;
}

frmSet::frmSet(frmSetState& state, Star::ChartSettings& settings, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_state(state),
      m_settings(settings) {
    setObjectName(QStringLiteral("frmSet"));
    setWindowTitle(QStringLiteral("基本繪圖設定"));
    setWindowIcon(VornixIcon());
    setFixedSize(Twips::ToPixels(kClientWidth), Twips::ToPixels(kClientHeight));
    setSizeGripEnabled(false);
    InstallAccessibleInterfaces();
    BuildControls();
}

frmSet::~frmSet() {
    // The controls go in QWidget's destructor, and the focus moves while they go.
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
}

void frmSet::BuildControls() {
    const QFont ui = Own(UiFont());  // the platform's user-interface font, as designed
    const QFont ming = Own(MingFont(9.75));
    const QFont mingBold = Own(MingFont(9.75, true));
    const QPalette base = Own(DesignedPalette());
    setPalette(base);

    fraColor = Make<QGroupBox>(this, "fraColor", QStringLiteral("定義顏色"));
    Place(fraColor, 60, 3090, 3345, 1260);
    hsbB = Make<ScrollBar>(fraColor, "hsbB");
    Place(hsbB, 675, 1010, 2500, 170);
    hsbG = Make<ScrollBar>(fraColor, "hsbG");
    Place(hsbG, 675, 780, 2500, 170);
    hsbR = Make<ScrollBar>(fraColor, "hsbR");
    Place(hsbR, 675, 550, 2500, 170);
    lblNsC = Make<ClickableLabel>(fraColor, "lblNsC");
    Place(lblNsC, 1560, 270, 200, 200);
    lblB = Make<QLabel>(fraColor, "lblB", QStringLiteral("藍(B)"));
    Place(lblB, 195, 1010, 450, 165);
    lblG = Make<QLabel>(fraColor, "lblG", QStringLiteral("綠(G)"));
    Place(lblG, 195, 780, 450, 165);
    lblR = Make<QLabel>(fraColor, "lblR", QStringLiteral("紅(R)"));
    Place(lblR, 195, 550, 450, 165);
    lblBkC = Make<ClickableLabel>(fraColor, "lblBkC");
    Place(lblBkC, 3030, 270, 195, 195);
    lblLkC = Make<ClickableLabel>(fraColor, "lblLkC");
    Place(lblLkC, 2385, 270, 195, 195);
    lblVoC = Make<ClickableLabel>(fraColor, "lblVoC");
    Place(lblVoC, 720, 270, 195, 195);
    lblBak = Make<QLabel>(fraColor, "lblBak", QStringLiteral("底色"));
    Place(lblBak, 2625, 270, 390, 180);
    lblLnk = Make<QLabel>(fraColor, "lblLnk", QStringLiteral("連接線"));
    Place(lblLnk, 1785, 270, 585, 180);
    lblNic = Make<QLabel>(fraColor, "lblNic", QStringLiteral("完美值"));
    Place(lblNic, 960, 270, 585, 180);
    lblVor = Make<QLabel>(fraColor, "lblVor", QStringLiteral("管制線"));
    Place(lblVor, 120, 270, 585, 180);

    fraLine = Make<QGroupBox>(this, "fraLine", QStringLiteral("管制界線"));
    Place(fraLine, 60, 60, 2455, 1665);
    chkVorn = Make<QCheckBox>(fraLine, "chkVorn", QStringLiteral("顯示完美值"));
    Place(chkVorn, 230, 1290, 1320, 240);
    optUser = Make<QRadioButton>(fraLine, "optUser", QStringLiteral("自訂"));
    Place(optUser, 1280, 255, 765, 255);
    optNor = Make<QRadioButton>(fraLine, "optNor", QStringLiteral("標準值"));
    Place(optNor, 215, 255, 945, 285);
    txtUp = Make<TextBox>(fraLine, "txtUp");
    Place(txtUp, 1070, 570, 765, 285);
    txtDown = Make<TextBox>(fraLine, "txtDown");
    Place(txtDown, 1070, 900, 765, 285);
    lblKg1 = Make<QLabel>(fraLine, "lblKg1", QStringLiteral("Kg"));
    Place(lblKg1, 1910, 630, 330, 255);
    lblKg2 = Make<QLabel>(fraLine, "lblKg2", QStringLiteral("Kg"));
    Place(lblKg2, 1910, 960, 345, 225);
    lblUp = Make<QLabel>(fraLine, "lblUp", QStringLiteral("下限："));
    Place(lblUp, 485, 945, 660, 240);
    lblDown = Make<QLabel>(fraLine, "lblDown", QStringLiteral("上限："));
    Place(lblDown, 485, 610, 630, 210);

    fraDo = Make<QGroupBox>(this, "fraDo");
    Place(fraDo, 2485, 60, 915, 1665);
    cmdUn = Make<QPushButton>(fraDo, "cmdUn", QStringLiteral("預設"));
    Place(cmdUn, 105, 1185, 700, 345);
    cmdNo = Make<QPushButton>(fraDo, "cmdNo", QStringLiteral("取消"));
    Place(cmdNo, 105, 705, 700, 345);
    cmdYes = Make<QPushButton>(fraDo, "cmdYes", QStringLiteral("確定"));
    Place(cmdYes, 105, 225, 700, 345);

    fraMode = Make<QGroupBox>(this, "fraMode", QStringLiteral("瀏覽設定"));
    Place(fraMode, 60, 1785, 3340, 1245);
    chkLinkPoint = Make<QCheckBox>(fraMode, "chkLinkPoint", QStringLiteral("連接各資料點"));
    Place(chkLinkPoint, 1775, 285, 1395, 255);
    chkOutPoint = Make<QCheckBox>(fraMode, "chkOutPoint", QStringLiteral("標示超出界限的點"));
    Place(chkOutPoint, 200, 555, 1770, 315);
    txtPan = Make<TextBox>(fraMode, "txtPan");
    Place(txtPan, 2830, 855, 330, 285);
    chkShowVor = Make<QCheckBox>(fraMode, "chkShowVor", QStringLiteral("顯示管制界限"));
    Place(chkShowVor, 200, 285, 1410, 300);
    lblPn2 = Make<QLabel>(fraMode, "lblPn2", QStringLiteral("顯示幾筆資料在畫面上(10~30)"));
    Place(lblPn2, 195, 885, 2550, 195);

    StackFrontToBack({fraColor, fraLine, fraDo, fraMode});
    // A frame hides what lies behind it, as every other control does.
    for (QGroupBox* frame : {fraColor, fraLine, fraDo, fraMode}) frame->setAutoFillBackground(true);
    StackFrontToBack({hsbB, hsbG, hsbR, lblNsC, lblB, lblG, lblR, lblBkC, lblLkC, lblVoC, lblBak,
                      lblLnk, lblNic, lblVor});
    StackFrontToBack({chkVorn, optUser, optNor, txtUp, txtDown, lblKg1, lblKg2, lblUp, lblDown});
    StackFrontToBack({cmdUn, cmdNo, cmdYes});
    StackFrontToBack({chkLinkPoint, chkOutPoint, txtPan, chkShowVor, lblPn2});

    // Names for screen readers: the label beside each box and bar ("上限：" stands beside
    // txtUp), so controls of one frame can be told apart; each swatch by the colour it sets,
    // so that it does not sound like the caption beside it.
    const std::pair<QWidget*, const char*> names[] = {
        {txtUp, "上限"},        {txtDown, "下限"},      {txtPan, "顯示幾筆資料在畫面上"},
        {hsbR, "紅色"},         {hsbG, "綠色"},         {hsbB, "藍色"},
        {lblVoC, "管制線顏色"}, {lblNsC, "完美值顏色"}, {lblLkC, "連接線顏色"},
        {lblBkC, "圖表底色"},   {fraDo, "指令"},
    };
    for (const auto& [w, name] : names) w->setAccessibleName(QString::fromUtf8(name));
    // The unit beside the limit boxes, as the main window's boxes have theirs: heard as the
    // word, where the caption "Kg" would be spelt out. The range "(10~30)" said in words.
    txtUp->setAccessibleDescription(QStringLiteral("公斤"));
    txtDown->setAccessibleDescription(QStringLiteral("公斤"));
    txtPan->setAccessibleDescription(QStringLiteral("可輸入 10 至 30"));
    lblDown->setBuddy(txtUp);
    lblUp->setBuddy(txtDown);
    lblPn2->setBuddy(txtPan);

    // Fonts: the named Ming face where given, the platform's font everywhere else.
    for (QWidget* w : findChildren<QWidget*>()) w->setFont(ui);
    for (QWidget* w : std::initializer_list<QWidget*>{fraColor, lblBak, lblLnk, lblNic, lblVor,
                                                      fraLine, chkVorn, optUser, optNor, lblKg1,
                                                      lblKg2, lblUp, lblDown, fraMode, lblPn2}) {
        w->setFont(ming);
    }
    for (QLineEdit* box : {txtUp, txtDown, txtPan}) box->setFont(mingBold);

    // Colours.
    for (QWidget* w : findChildren<QWidget*>()) w->setPalette(base);
    fraColor->setPalette(WithText(base, {128, 128, 0}));
    fraLine->setPalette(WithText(base, {192, 0, 0}));
    fraMode->setPalette(WithText(base, {0, 128, 0}));
    lblB->setPalette(WithText(base, {0, 0, 255}));
    lblG->setPalette(WithText(base, {0, 192, 0}));
    lblR->setPalette(WithText(base, {255, 0, 0}));
    for (QLabel* l : {lblKg1, lblKg2, lblUp, lblDown}) l->setPalette(WithText(base, {0, 0, 128}));
    for (QLineEdit* box : {txtUp, txtDown, txtPan}) {
        box->setPalette(WithColor(base, QPalette::Base, {192, 192, 255}));
        box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    for (ClickableLabel* swatch : {lblVoC, lblNsC, lblLkC, lblBkC}) {
        swatch->setFrameStyle(QFrame::Box | QFrame::Plain);
        swatch->setLineWidth(1);
        swatch->setAutoFillBackground(true);
        swatch->setFocusPolicy(Qt::TabFocus);  // the space bar then chooses it, as a click does
    }

    // Number boxes.
    txtUp->setMaxLength(5);
    txtDown->setMaxLength(5);
    txtPan->setMaxLength(2);
    txtUp->setEnabled(false);
    txtDown->setEnabled(false);
    m_keyFilter = new KeyFilter(KeyFilter::Accept::DigitsOnly, this);
    m_keyFilter->Guard(txtUp);
    m_keyFilter->Guard(txtDown);
    txtPan->setAttribute(Qt::WA_InputMethodEnabled, false);  // no filter, but no composed text
    // Getting the focus selects the whole text, so that typing replaces the old value.
    for (TextBox* box : {txtUp, txtDown, txtPan}) {
        connect(box, &TextBox::gotFocus, box, &QLineEdit::selectAll);
    }
    optNor->installEventFilter(this);
    optUser->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, &frmSet::OptionFocusChanged);

    // Colour bars: a click gives the focus, and the focus arrives before the value changes.
    for (QScrollBar* bar : {hsbR, hsbG, hsbB}) {
        bar->setRange(0, 255);
        bar->setSingleStep(1);
        bar->setPageStep(5);
        bar->setFocusPolicy(Qt::StrongFocus);
        bar->installEventFilter(this);
        connect(bar, &QScrollBar::valueChanged, this, &frmSet::UpdateColorSwatch);
        connect(bar, &QScrollBar::sliderMoved, this, &frmSet::UpdateColorSwatch);
    }

    // No default and no cancel button: a focused button takes Enter itself.
    for (QPushButton* b : {cmdUn, cmdNo, cmdYes}) {
        b->setAutoDefault(false);
        b->setDefault(false);
        b->installEventFilter(this);
    }

    connect(optNor, &QRadioButton::toggled, this, [this](bool on) {
        if (on) optNor_Click();
    });
    connect(optUser, &QRadioButton::toggled, this, [this](bool on) {
        if (on) optUser_Click();
    });
    connect(lblVoC, &ClickableLabel::clicked, this, [this] { Swatch_Click(1); });
    connect(lblNsC, &ClickableLabel::clicked, this, [this] { Swatch_Click(2); });
    connect(lblLkC, &ClickableLabel::clicked, this, [this] { Swatch_Click(3); });
    connect(lblBkC, &ClickableLabel::clicked, this, [this] { Swatch_Click(4); });
    connect(cmdUn, &QPushButton::clicked, this, &frmSet::cmdUn_Click);
    connect(cmdYes, &QPushButton::clicked, this, &frmSet::cmdYes_Click);
    connect(cmdNo, &QPushButton::clicked, this, &frmSet::cmdNo_Click);

    // Keyboard order by tab index; frames and captioned labels take no focus. The swatches
    // come after every other stop, from left to right, so the keyboard reaches each colour.
    QWidget* const order[] = {cmdNo,   optNor,     optUser,      txtUp,       txtDown,
                              chkVorn, chkShowVor, chkLinkPoint, chkOutPoint, txtPan,
                              cmdYes,  cmdUn,      hsbR,         hsbG,        hsbB,
                              lblVoC,  lblNsC,     lblLkC,       lblBkC};
    for (std::size_t i = 0; i + 1 < std::size(order); ++i) setTabOrder(order[i], order[i + 1]);
    cmdNo->setFocus();

    // Last, with every control as it will be drawn: a caption wider than its label, as
    // lblPn2's in the Ming faces at 9.75 pt, is sized down so that it reads whole, closing
    // parenthesis included; a frame's caption likewise where a control in front would cut it.
    FitLabelCaptions(this);
    FitFrameCaptions(this);
}

void frmSet::Load() {
    m_state.EditTarget = 1;
    ShowEditTarget();
    const Star::ChartSettings& s = m_settings;
    const WorkingColorSet colors = ColorsOf(s);
    m_state.WorkingColors = colors;
    // With the bars live from the last opening, these changes rewrite the Vorn working colour.
    SetBars(colors.VornRed, colors.VornGreen, colors.VornBlue);
    PaintSwatches(colors);

    if (s.Mode() == Star::LimitMode::Standard) {
        optNor->setChecked(true);
    } else if (s.Mode() == Star::LimitMode::Custom) {
        optUser->setChecked(true);
    }
    chkVorn->setChecked(Star::IsOn(s.VornLine));
    chkShowVor->setChecked(Star::IsOn(s.ShowNormal));
    chkLinkPoint->setChecked(Star::IsOn(s.LinkAllPoint));
    chkOutPoint->setChecked(Star::IsOn(s.MarkOutPoint));

    // Opening alone already settles ShowNormal to "Y" or "N".
    m_settings.ShowNormal = Star::FlagText(chkShowVor->isChecked());

    SetNumberText(txtUp, s.UpLine, m_upHeld);
    SetNumberText(txtDown, s.DownLine, m_downHeld);
    SetNumberText(txtPan, double(s.ShowPoint), m_panHeld);
}

void frmSet::SetNumberText(QLineEdit* box, double value, bool& held) {
    box->disconnect(this);
    box->setText(FittedText(value, box->maxLength(), held));
    if (held) {
        // The stored value stands until the text changes, by typing or by Defaults.
        connect(box, &QLineEdit::textChanged, this, [&held] { held = false; });
    }
}

void frmSet::PlaceAt(QPoint outerTopLeft) {
    move(pos().x(), outerTopLeft.y());
    move(outerTopLeft);
    m_pin = outerTopLeft;
    m_pinned = true;
}

void frmSet::keyPressEvent(QKeyEvent* event) {
    // Escape closes nothing here.
    if (event->matches(QKeySequence::Cancel)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void frmSet::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    ForbidUserMove(this);  // before the window manager maps the dialog
    // The focus cue shows from the start, not only after the first Tab.
    setAttribute(Qt::WA_KeyboardFocusChange);
}

void frmSet::moveEvent(QMoveEvent* event) {
    QDialog::moveEvent(event);
    // For a window manager that lets the user move it anyway, a move away from its place is
    // undone, once per place: where the window manager puts it back after a correction
    // (a position it insists on), it stays, so the two cannot move it back and forth for ever.
    if (m_pinned && isVisible() && pos() != m_pin && pos() != m_correctedFrom) {
        QTimer::singleShot(0, this, [this] {
            if (!m_pinned || pos() == m_pin || pos() == m_correctedFrom) return;
            m_correctedFrom = pos();
            move(m_pin);
        });
    }
}

bool frmSet::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        const bool tabbed = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason;
        if (tabbed && (watched == optNor || watched == optUser)) {
            m_optionTabbed = reason;  // settled in OptionFocusChanged, which knows the old focus
        } else if (watched == hsbR || watched == hsbG || watched == hsbB) {
            m_state.BarsLive = true;
        }
    } else if (event->type() == QEvent::KeyPress &&
               (watched == cmdYes || watched == cmdNo || watched == cmdUn)) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            static_cast<QPushButton*>(watched)->click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmSet::OptionFocusChanged(QWidget* old, QWidget* now) {
    if (!m_optionTabbed || (now != optNor && now != optUser)) return;
    const bool forward = *m_optionTabbed == Qt::TabFocusReason;
    m_optionTabbed.reset();
    // The two options are one tab stop, and it is the selected option: Tab from the
    // selected one goes on past its partner, Tab from elsewhere lands on the selected one.
    QRadioButton* here = static_cast<QRadioButton*>(now);
    QRadioButton* other = here == optNor ? optUser : optNor;
    if (here->isChecked() || !other->isChecked()) return;
    if (old == other) {
        focusNextPrevChild(forward);
    } else {
        other->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    }
}

bool frmSet::TargetOf(int editTarget, Target& target) {
    WorkingColorSet& w = m_state.WorkingColors;
    switch (editTarget) {
        case 1:
            target = {&w.VornRed, &w.VornGreen, &w.VornBlue, lblVoC};
            return true;
        case 2:
            target = {&w.NiceRed, &w.NiceGreen, &w.NiceBlue, lblNsC};
            return true;
        case 3:
            target = {&w.LinkRed, &w.LinkGreen, &w.LinkBlue, lblLkC};
            return true;
        case 4:
            target = {&w.BackRed, &w.BackGreen, &w.BackBlue, lblBkC};
            return true;
        default:
            return false;
    }
}

void frmSet::PaintSwatch(ClickableLabel* swatch, double red, double green, double blue) {
    // A part outside 0..255 shows as the nearest end; the stored part is left alone.
    const Rgb shown = FormColor(red, green, blue);
    swatch->setPalette(WithColor(swatch->palette(), QPalette::Window, shown));
    swatch->setAccessibleDescription(ColorWords(shown));
}

void frmSet::ShowEditTarget() {
    // Screen readers hear which swatch the bars edit as its checked state.
    const std::pair<ClickableLabel*, int> swatches[] = {
        {lblVoC, 1}, {lblNsC, 2}, {lblLkC, 3}, {lblBkC, 4}};
    for (const auto& [swatch, target] : swatches) swatch->SetChosen(m_state.EditTarget == target);
}

void frmSet::PaintSwatches(const WorkingColorSet& c) {
    PaintSwatch(lblVoC, c.VornRed, c.VornGreen, c.VornBlue);
    PaintSwatch(lblNsC, c.NiceRed, c.NiceGreen, c.NiceBlue);
    PaintSwatch(lblLkC, c.LinkRed, c.LinkGreen, c.LinkBlue);
    PaintSwatch(lblBkC, c.BackRed, c.BackGreen, c.BackBlue);
}

void frmSet::SetBars(double red, double green, double blue) {
    // In this order: each bar whose value changes raises its own change event.
    const Rgb shown = FormColor(red, green, blue);
    hsbR->setValue(shown.Red);
    hsbG->setValue(shown.Green);
    hsbB->setValue(shown.Blue);
}

void frmSet::optNor_Click() {
    txtUp->setEnabled(false);
    txtDown->setEnabled(false);
}

void frmSet::optUser_Click() {
    txtUp->setEnabled(true);
    txtDown->setEnabled(true);
}

void frmSet::UpdateColorSwatch() {
    if (!m_state.BarsLive) return;
    Target t;
    if (!TargetOf(m_state.EditTarget, t)) return;
    *t.Red = hsbR->value();
    *t.Green = hsbG->value();
    *t.Blue = hsbB->value();
    PaintSwatch(t.Swatch, hsbR->value(), hsbG->value(), hsbB->value());
}

void frmSet::Swatch_Click(std::int16_t editTarget) {
    m_state.EditTarget = editTarget;
    ShowEditTarget();
    cmdYes->setFocus();
    m_state.BarsLive = false;
    Target t;
    if (TargetOf(editTarget, t)) SetBars(*t.Red, *t.Green, *t.Blue);
}

void frmSet::cmdUn_Click() {
    optNor->setChecked(true);
    chkVorn->setChecked(false);
    chkShowVor->setChecked(true);
    chkLinkPoint->setChecked(true);
    chkOutPoint->setChecked(false);
    txtPan->setText(QStringLiteral("15"));
    cmdYes->setFocus();
    m_state.BarsLive = false;
    const WorkingColorSet defaults = ColorsOf(Star::DefaultChartSettings());
    m_state.WorkingColors = defaults;
    SetBars(defaults.VornRed, defaults.VornGreen, defaults.VornBlue);
    PaintSwatches(defaults);
}

void frmSet::cmdYes_Click() {
    SettingsEntries entries;
    entries.Standard = optNor->isChecked();
    entries.UpText = txtUp->text();
    entries.DownText = txtDown->text();
    entries.PanText = txtPan->text();
    entries.UpHeld = m_upHeld;
    entries.DownHeld = m_downHeld;
    entries.PanHeld = m_panHeld;
    entries.VornLine = chkVorn->isChecked();
    entries.ShowNormal = chkShowVor->isChecked();
    entries.LinkAllPoint = chkLinkPoint->isChecked();
    entries.MarkOutPoint = chkOutPoint->isChecked();
    entries.Colors = m_state.WorkingColors;
    const SettingsOutcome outcome = ConfirmSettings(entries, m_settings);

    QLineEdit* refused = outcome.What == SettingsOutcome::RefuseUp     ? txtUp
                         : outcome.What == SettingsOutcome::RefuseDown ? txtDown
                         : outcome.What == SettingsOutcome::RefusePan  ? txtPan
                                                                       : nullptr;
    if (refused) {
        refused->setSelection(0, int(refused->text().size()));
        refused->setFocus();
        return;
    }
    m_settings = outcome.Settings;
    m_saveFailed = !Star::SaveSettingsFile(m_settings);
    accept();
}

void frmSet::cmdNo_Click() {
    reject();
}

void OpenSettingsDialog(QWidget* mainWindow) {
    frmSet dialog(SettingsDialogState(), Star::Live(), mainWindow);
    dialog.Load();
    // Over the main window's corner; on a small screen moved just enough to stay within it,
    // since the user cannot move the dialog.
    dialog.PlaceAt(
        CornerOnScreen(mainWindow, mainWindow->frameGeometry().topLeft(), dialog.size()));
    dialog.exec();
    if (dialog.SaveFailed()) {
        QMessageBox::warning(
            mainWindow, QStringLiteral("說明"),
            QStringLiteral("無法寫入設定檔 vxset.ini，本次設定僅在程式結束前有效!!"));
    }
}

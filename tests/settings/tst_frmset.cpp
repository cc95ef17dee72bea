// SPDX-License-Identifier: GPL-3.0-or-later
#include <QAccessible>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTimer>

#include <memory>
#include <optional>

#include "common/NumberText.h"
#include "common/Twips.h"
#include "settings/Star.h"
#include "settings/widgets/frmSet.h"
#include "support/GuiTest.h"
#include "widgets/Fonts.h"

using Star::ChartSettings;
using TestFiles::ReadFile;

// Drives the settings dialog frmSet with simulated clicks and key presses and checks what it
// shows, what it keeps in its state object, what OK stores in the settings and what lands in
// vxset.ini. Most tests go through Open(), which builds the dialog over m_state and m_settings, so
// a test can open it twice on one state and see what carries over. The tests near the end call
// OpenSettingsDialog() on Star::Live() instead; they must register their handler with
// GuiTest::OnNextModal() before that call, because the handler works the dialog while it is up.
// init() and cleanup() surround each test and each data row, so nothing passes from one to the
// next through the members.
Q_DECLARE_METATYPE(Star::ChartSettings)

namespace {

// Reads the palette's Window role, not painted pixels, so a focus cue drawn on the swatch does not
// disturb the result. A swatch coloured by other means, such as a style sheet, would not be seen
// here.
QColor SwatchColor(QWidget* swatch) {
    return swatch->palette().color(QPalette::Window);
}

// Asks the current style where an arrow or the thumb lies, so that clicks land on it whatever the
// style's metrics are. The option is filled by hand because QScrollBar keeps its own
// initStyleOption() protected. The rectangle is in the bar's coordinates and holds for the present
// value; the thumb's rectangle must be fetched again once the value changes.
QRect BarPart(QScrollBar* bar, QStyle::SubControl part) {
    QStyleOptionSlider opt;
    opt.initFrom(bar);
    opt.subControls = QStyle::SC_All;
    opt.orientation = bar->orientation();
    opt.minimum = bar->minimum();
    opt.maximum = bar->maximum();
    opt.sliderPosition = bar->sliderPosition();
    opt.sliderValue = bar->value();
    opt.singleStep = bar->singleStep();
    opt.pageStep = bar->pageStep();
    opt.upsideDown = false;
    // The horizontal flag is set without looking at the bar, so the helper fits horizontal bars
    // like the three colour bars here.
    opt.state |= QStyle::State_Horizontal;
    return bar->style()->subControlRect(QStyle::CC_ScrollBar, &opt, part, bar);
}

}  // namespace

// Qt Test runs each private slot as a test and calls a slot with the suffix _data first to fill
// that test's table. One object serves the whole run, which is why the members are reset in init()
// and cleanup() and not in a constructor.
class tst_frmSet : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void window();
    void controls_data();
    void controls();
    void frontToBack();
    void fontsAndColours_data();
    void fontsAndColours();
    void tabOrder();
    void loadShowsSettings();
    void okChecks_data();
    void okChecks();
    void okStoresAndWrites();
    void defaultsKeepLimits();
    void nextBarMoveAfterDefaults();
    void swatchFollowsDraggedThumb();
    void swatchClickShowsColourWithoutEditing();
    void swatchesByKeyboard_data();
    void swatchesByKeyboard();
    void liveBarsRewriteVornAtNextLoad();
    void coloursOutsideTheBarRange();
    void numbersTooLongForTheirBox();
    void typingIntoTheBoxes();
    void keysOfTheDialog();
    void cannotBeMoved();
    void correctsAWindowManagerOnlyOnce();
    void barKeys_data();
    void barKeys();
    void focusCues();
    void framesHideWhatLiesBehind();
    void cancelledDialogChangesOnlyShowNormal_data();
    void cancelledDialogChangesOnlyShowNormal();
    void opensAtMainWindowCorner();
    void failedWriteWarnsAfterClosing();
    void controlsHaveDistinctNames();

private:
    frmSet* Open(const ChartSettings& settings);
    // Looks a control up by object name in the dialog that is open now. The pointer dies with that
    // dialog, so fetch it again after another Open().
    template <typename T>
    T* C(const char* name) {
        return GuiTest::Control<T>(m_dialog.get(), name);
    }
    void Type(const char* box, const QString& text);
    void ClickBarArrow(const char* bar, QStyle::SubControl arrow);

    // Optional so that a directory can be entered for one test and left again after it; the tests
    // name vxset.ini by relative path.
    std::optional<GuiTest::ScopedCurrentDir> m_dir;
    // Kept across Open() on purpose: liveBarsRewriteVornAtNextLoad() depends on the state
    // outliving the dialog that changed it.
    frmSetState m_state;
    ChartSettings m_settings;
    // Declared after m_state and m_settings, which the dialog works on, so that it is destroyed
    // before them.
    std::unique_ptr<frmSet> m_dialog;
};

// The emptied state stands for the first opening in a program run, with the bars not yet live. A
// test that needs another state sets it after this and before Open().
void tst_frmSet::init() {
    m_dir.emplace();
    m_state = {};
    m_settings = Star::DefaultChartSettings();
}

// Runs after a failed test as well. The dialog is destroyed before the check for leftover modal
// windows, and the directory is left last, when no dialog remains that could write into it.
void tst_frmSet::cleanup() {
    m_dialog.reset();
    GuiTest::FailOnStrayModal();
    m_dir.reset();
}

// Replaces any open dialog with a new one on a copy of the given settings, so the caller's own
// object stays as a reference to compare m_settings with. The old dialog goes first, because it
// works on the m_settings that the next line overwrites. Passing m_settings itself is fine: the
// assignment then changes nothing. m_state is left as the previous dialog had it.
frmSet* tst_frmSet::Open(const ChartSettings& settings) {
    m_dialog.reset();
    m_settings = settings;
    m_dialog = std::make_unique<frmSet>(m_state, m_settings);
    m_dialog->Load();
    // cannotBeMoved() and correctsAWindowManagerOnlyOnce() expect this same position, so change
    // them together.
    m_dialog->PlaceAt({40, 30});
    m_dialog->show();
    // Many tests ask for the focus widget, which exists only while a window is active. QVERIFY
    // cannot be used here, since it returns without a value and this method returns a pointer.
    if (!QTest::qWaitForWindowActive(m_dialog.get())) qFatal("dialog not active");
    return m_dialog.get();
}

// Replaces the text by key presses, so the box's key filter and length limit act on it as they do
// on a user's typing; setText() would bypass the filter. The box must be enabled, which for the
// two limit boxes means that the custom option is selected.
void tst_frmSet::Type(const char* box, const QString& text) {
    auto* edit = C<QLineEdit>(box);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

// A real press gives the bar the focus, and that is what makes the bars live. Calling setValue()
// moves the bar without this, a difference that nextBarMoveAfterDefaults() tests.
void tst_frmSet::ClickBarArrow(const char* bar, QStyle::SubControl arrow) {
    auto* b = C<QScrollBar>(bar);
    QTest::mouseClick(b, Qt::LeftButton, {}, BarPart(b, arrow).center());
}

void tst_frmSet::window() {
    frmSet* d = Open(Star::DefaultChartSettings());
    QCOMPARE(d->windowTitle(), QStringLiteral("基本繪圖設定"));
    // A twip is 1/1440 inch, so at 96 dots per inch the 3465 by 4425 twips come to 231 by 295
    // pixels.
    QCOMPARE(d->size(), QSize(Twips::ToPixels(3465), Twips::ToPixels(4425)));
    // Equal minimum and maximum sizes are what makes the dialog impossible to resize.
    QCOMPARE(d->minimumSize(), d->maximumSize());
    const Qt::WindowFlags flags = d->windowFlags();
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!d->windowIcon().isNull());
    QCOMPARE(QApplication::focusWidget(), C<QPushButton>("cmdNo"));
    // QDialog makes its push buttons auto-default unless told otherwise, and Enter in a text box
    // would then press one of them. keysOfTheDialog() relies on this being off for each button.
    for (QPushButton* b : d->findChildren<QPushButton*>()) {
        QVERIFY2(!b->autoDefault() && !b->isDefault(), qPrintable(b->objectName()));
    }
}

// Positions are in twips and relative to the container, not to the dialog. For a text box the
// caption column holds the text it shows with the default settings, so a changed default must be
// changed here too.
void tst_frmSet::controls_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("container");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QRect>("twips");
    // The captions are Chinese and need decoding as UTF-8, while the object names are plain ASCII.
    const auto row = [](const char* name, const char* container, const char* caption, int l, int t,
                        int w, int h) {
        QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(container)
                            << QString::fromUtf8(caption) << QRect(l, t, w, h);
    };
    // The rows run from front to back within each container, the same order that frontToBack()
    // expects.
    row("fraColor", "frmSet", "定義顏色", 60, 3090, 3345, 1260);
    row("hsbB", "fraColor", "", 675, 1010, 2500, 170);
    row("hsbG", "fraColor", "", 675, 780, 2500, 170);
    row("hsbR", "fraColor", "", 675, 550, 2500, 170);
    row("lblNsC", "fraColor", "", 1560, 270, 200, 200);
    row("lblB", "fraColor", "藍(B)", 195, 1010, 450, 165);
    row("lblG", "fraColor", "綠(G)", 195, 780, 450, 165);
    row("lblR", "fraColor", "紅(R)", 195, 550, 450, 165);
    row("lblBkC", "fraColor", "", 3030, 270, 195, 195);
    row("lblLkC", "fraColor", "", 2385, 270, 195, 195);
    row("lblVoC", "fraColor", "", 720, 270, 195, 195);
    row("lblBak", "fraColor", "底色", 2625, 270, 390, 180);
    row("lblLnk", "fraColor", "連接線", 1785, 270, 585, 180);
    row("lblNic", "fraColor", "完美值", 960, 270, 585, 180);
    row("lblVor", "fraColor", "管制線", 120, 270, 585, 180);
    row("fraLine", "frmSet", "管制界線", 60, 60, 2455, 1665);
    row("chkVorn", "fraLine", "顯示完美值", 230, 1290, 1320, 240);
    row("optUser", "fraLine", "自訂", 1280, 255, 765, 255);
    row("optNor", "fraLine", "標準值", 215, 255, 945, 285);
    row("txtUp", "fraLine", "60", 1070, 570, 765, 285);
    row("txtDown", "fraLine", "50", 1070, 900, 765, 285);
    row("lblKg1", "fraLine", "Kg", 1910, 630, 330, 255);
    row("lblKg2", "fraLine", "Kg", 1910, 960, 345, 225);
    // These two names run against their captions: lblUp reads "下限：" (lower limit) and stands at
    // 945 beside txtDown at 900, while lblDown reads "上限：" (upper limit) and stands at 610 beside
    // txtUp at 570. Pairing label and box by name would swap the limits.
    row("lblUp", "fraLine", "下限：", 485, 945, 660, 240);
    row("lblDown", "fraLine", "上限：", 485, 610, 630, 210);
    // The frame starts at 2485, but fraLine reaches to 60 + 2455 = 2515, so the two overlap by 30
    // twips. Which one is in front matters there; framesHideWhatLiesBehind() looks at that strip.
    row("fraDo", "frmSet", "", 2485, 60, 915, 1665);
    row("cmdUn", "fraDo", "預設", 105, 1185, 700, 345);
    row("cmdNo", "fraDo", "取消", 105, 705, 700, 345);
    row("cmdYes", "fraDo", "確定", 105, 225, 700, 345);
    row("fraMode", "frmSet", "瀏覽設定", 60, 1785, 3340, 1245);
    row("chkLinkPoint", "fraMode", "連接各資料點", 1775, 285, 1395, 255);
    row("chkOutPoint", "fraMode", "標示超出界限的點", 200, 555, 1770, 315);
    row("txtPan", "fraMode", "15", 2830, 855, 330, 285);
    row("chkShowVor", "fraMode", "顯示管制界限", 200, 285, 1410, 300);
    row("lblPn2", "fraMode", "顯示幾筆資料在畫面上(10~30)", 195, 885, 2550, 195);
}

void tst_frmSet::controls() {
    QFETCH(QString, name);
    QFETCH(QString, container);
    QFETCH(QString, caption);
    QFETCH(QRect, twips);
    Open(Star::DefaultChartSettings());
    // Searched as a plain QWidget because the rows mix frames, bars, labels, boxes and buttons.
    auto* w = m_dialog->findChild<QWidget*>(name);
    QVERIFY(w);
    QCOMPARE(w->parentWidget()->objectName(), container);
    // Left, top, width and height are converted one by one. Deriving the width from two converted
    // edges could differ by a pixel through rounding.
    QCOMPARE(w->geometry(), QRect(Twips::ToPixels(twips.x()), Twips::ToPixels(twips.y()),
                                  Twips::ToPixels(twips.width()), Twips::ToPixels(twips.height())));
    // Stays empty for a scroll bar, which matches none of the casts, and so equals the empty
    // caption of its row; QString treats a null and an empty string as equal.
    QString text;
    if (auto* g = qobject_cast<QGroupBox*>(w)) text = g->title();
    if (auto* b = qobject_cast<QAbstractButton*>(w)) text = b->text();
    if (auto* l = qobject_cast<QLabel*>(w)) text = l->text();
    if (auto* e = qobject_cast<QLineEdit*>(w)) text = e->text();
    QCOMPARE(text, caption);
}

void tst_frmSet::frontToBack() {
    Open(Star::DefaultChartSettings());
    // A parent's child list runs in stacking order with the topmost widget last, hence the
    // reversal. Objects that are not widgets and widgets without a name are left out, so helpers
    // inside the dialog do not break the comparison.
    const auto order = [](QWidget* container) {
        QStringList backToFront;
        for (QObject* o : container->children()) {
            if (o->isWidgetType() && !o->objectName().isEmpty()) backToFront << o->objectName();
        }
        std::reverse(backToFront.begin(), backToFront.end());
        return backToFront.join(QLatin1Char(' '));
    };
    QCOMPARE(order(m_dialog.get()), QStringLiteral("fraColor fraLine fraDo fraMode"));
    QCOMPARE(order(C<QGroupBox>("fraColor")),
             QStringLiteral("hsbB hsbG hsbR lblNsC lblB lblG lblR lblBkC lblLkC lblVoC lblBak "
                            "lblLnk lblNic lblVor"));
    QCOMPARE(order(C<QGroupBox>("fraLine")),
             QStringLiteral("chkVorn optUser optNor txtUp txtDown lblKg1 lblKg2 lblUp lblDown"));
    QCOMPARE(order(C<QGroupBox>("fraDo")), QStringLiteral("cmdUn cmdNo cmdYes"));
    QCOMPARE(order(C<QGroupBox>("fraMode")),
             QStringLiteral("chkLinkPoint chkOutPoint txtPan chkShowVor lblPn2"));
}

// Qt hands a parent's font and palette down to its children. Several rows therefore check that a
// frame's caption colour or font does not reach the controls inside it, such as chkVorn in the red
// fraLine or chkShowVor in the green fraMode.
void tst_frmSet::fontsAndColours_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("ming");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<QColor>("text");  // invalid: the dialog's own text colour
    QTest::addColumn<QColor>("base");  // invalid: not a text box
    // A default-constructed QColor is invalid, which the test reads as "nothing special expected".
    const QColor none;
    QTest::newRow("fraColor caption") << "fraColor" << true << false << QColor(128, 128, 0) << none;
    QTest::newRow("fraLine caption") << "fraLine" << true << false << QColor(192, 0, 0) << none;
    QTest::newRow("fraMode caption") << "fraMode" << true << false << QColor(0, 128, 0) << none;
    QTest::newRow("fraDo plain") << "fraDo" << false << false << none << none;
    QTest::newRow("bar not in frame font") << "hsbR" << false << false << none << none;
    QTest::newRow("lblR red") << "lblR" << false << false << QColor(255, 0, 0) << none;
    QTest::newRow("lblG green") << "lblG" << false << false << QColor(0, 192, 0) << none;
    QTest::newRow("lblB blue") << "lblB" << false << false << QColor(0, 0, 255) << none;
    QTest::newRow("lblVor Ming") << "lblVor" << true << false << none << none;
    QTest::newRow("lblBak Ming") << "lblBak" << true << false << none << none;
    QTest::newRow("chkVorn Ming, not the frame's red")
        << "chkVorn" << true << false << none << none;
    QTest::newRow("optNor Ming") << "optNor" << true << false << none << none;
    QTest::newRow("lblKg1 navy") << "lblKg1" << true << false << QColor(0, 0, 128) << none;
    QTest::newRow("lblUp navy") << "lblUp" << true << false << QColor(0, 0, 128) << none;
    QTest::newRow("txtUp bold on lavender")
        << "txtUp" << true << true << none << QColor(192, 192, 255);
    QTest::newRow("txtPan bold on lavender")
        << "txtPan" << true << true << none << QColor(192, 192, 255);
    QTest::newRow("chkShowVor platform font, not the frame's green")
        << "chkShowVor" << false << false << none << none;
    QTest::newRow("lblPn2 Ming") << "lblPn2" << true << false << none << none;
    QTest::newRow("cmdYes platform font") << "cmdYes" << false << false << none << none;
}

void tst_frmSet::fontsAndColours() {
    QFETCH(QString, name);
    QFETCH(bool, ming);
    QFETCH(bool, bold);
    QFETCH(QColor, text);
    QFETCH(QColor, base);
    frmSet* d = Open(Star::DefaultChartSettings());
    auto* w = d->findChild<QWidget*>(name);
    QVERIFY(w);
    // The Ming family list: "新細明體" first where it exists, else the Ming faces installed.
    QCOMPARE(w->font().families() == MingFont(9.75).families(), ming);
    // A caption wider than its label in the designed font (lblPn2's in the Ming faces) is
    // sized down until it fits; every other control keeps the designed font.
    const QFont designed = ming ? MingFont(9.75) : d->font();
    auto* label = qobject_cast<QLabel*>(w);
    // The contents rectangle leaves out the label's frame and margins, so it is the width that the
    // text can really use. The zero for other controls is not used, since the condition below asks
    // for a label first.
    const qreal room = label ? label->contentsRect().width() : 0;
    // Measured in the designed font, not in the one the label has now. A label already sized down
    // would fit by its own font and would then wrongly be held to the designed size.
    if (label && QFontMetricsF(designed).horizontalAdvance(label->text()) > room) {
        QVERIFY(w->font().pointSizeF() < designed.pointSizeF());
        QVERIFY(QFontMetricsF(w->font()).horizontalAdvance(label->text()) <= room);
    } else {
        if (ming) QCOMPARE(w->font().pointSizeF(), 9.75);
        if (!ming) QCOMPARE(w->font(), d->font());
    }
    QCOMPARE(w->font().bold(), bold);
    const QColor expectedText =
        text.isValid() ? text : d->palette().color(QPalette::Active, QPalette::WindowText);
    // The group is named because a disabled widget would otherwise answer with its Disabled
    // colours, and the limit boxes are disabled under the default settings.
    QCOMPARE(w->palette().color(QPalette::Active, QPalette::WindowText), expectedText);
    if (base.isValid()) {
        QCOMPARE(w->palette().color(QPalette::Active, QPalette::Base), base);
        // The cast is good only for text boxes, so a row may give a base colour only if its
        // control is a QLineEdit.
        QCOMPARE(static_cast<QLineEdit*>(w)->alignment() & Qt::AlignHorizontal_Mask,
                 Qt::AlignRight);
    }
}

void tst_frmSet::tabOrder() {
    // Returns steps + 1 names, beginning with the control that has the focus before the first key.
    // Each key goes to whichever control has the focus then, so a second walk continues where the
    // first one ended.
    const auto walk = [](Qt::Key key, int steps) {
        QStringList visited{QApplication::focusWidget()->objectName()};
        for (int i = 0; i < steps; ++i) {
            QTest::keyClick(QApplication::focusWidget(), key);
            visited << QApplication::focusWidget()->objectName();
        }
        return visited.join(QLatin1Char(' '));
    };
    ChartSettings s = Star::DefaultChartSettings();
    // Custom mode enables the two limit boxes, which puts them into the walk. There are 18 stops
    // in this mode, so 18 Tabs come back to cmdNo.
    s.Normal = "M";
    Open(s);
    // The two options are one tab stop: the selected one.
    // The four swatches come last, from left to right.
    QCOMPARE(walk(Qt::Key_Tab, 18),
             QStringLiteral("cmdNo optUser txtUp txtDown chkVorn chkShowVor chkLinkPoint "
                            "chkOutPoint txtPan cmdYes cmdUn hsbR hsbG hsbB lblVoC lblNsC lblLkC "
                            "lblBkC cmdNo"));
    QCOMPARE(walk(Qt::Key_Backtab, 8),
             QStringLiteral("cmdNo lblBkC lblLkC lblNsC lblVoC hsbB hsbG hsbR cmdUn"));
    C<QLineEdit>("txtUp")->setFocus();
    QCOMPARE(walk(Qt::Key_Backtab, 2), QStringLiteral("txtUp optUser cmdNo"));

    // In standard mode the limit boxes are disabled and drop out of the order, so Tab goes from
    // optNor straight to chkVorn.
    s.Normal = "A";
    Open(s);
    QCOMPARE(walk(Qt::Key_Tab, 3), QStringLiteral("cmdNo optNor chkVorn chkShowVor"));
    QCOMPARE(walk(Qt::Key_Backtab, 3), QStringLiteral("chkShowVor chkVorn optNor cmdNo"));
    // With neither option selected the stop is the first; the arrow keys reach the other.
    s.Normal = "x";
    Open(s);
    QCOMPARE(walk(Qt::Key_Tab, 2), QStringLiteral("cmdNo optNor chkVorn"));
}

// Sets most fields to values that differ from the defaults, so a control left at its default state
// would be noticed.
void tst_frmSet::loadShowsSettings() {
    ChartSettings s = Star::DefaultChartSettings();
    s.Normal = "M";
    s.VornLine = "Y";
    s.LinkAllPoint = "N";
    s.MarkOutPoint = "Y";
    s.UpLine = 70.5;
    s.DownLine = 40;
    s.ShowPoint = 20;
    s.VornRed = 10.5;  // shown rounded to even, kept as it is
    s.VornGreen = 20;
    s.VornBlue = 30;
    s.NiceRed = 1;
    s.LinkGreen = 2;
    s.BackBlue = 3;
    // A leftover choice from an earlier opening; loading must go back to target 1, the limit-line
    // colour.
    m_state.EditTarget = 3;
    Open(s);
    QCOMPARE(m_state.EditTarget, std::int16_t(1));
    // The working colours run Vorn, Nice, Link, Back, each as red, green, blue. They take the
    // settings unrounded: 10.5 stays here while the bar and the swatch show 10.
    QCOMPARE(m_state.WorkingColors,
             (WorkingColorSet{10.5, 20, 30, 1, 200, 0, 0, 2, 255, 255, 255, 3}));
    QCOMPARE(C<QScrollBar>("hsbR")->value(), 10);
    QCOMPARE(C<QScrollBar>("hsbG")->value(), 20);
    QCOMPARE(C<QScrollBar>("hsbB")->value(), 30);
    QCOMPARE(SwatchColor(C<QLabel>("lblVoC")), QColor(10, 20, 30));
    QCOMPARE(SwatchColor(C<QLabel>("lblNsC")), QColor(1, 200, 0));
    QCOMPARE(SwatchColor(C<QLabel>("lblLkC")), QColor(0, 2, 255));
    QCOMPARE(SwatchColor(C<QLabel>("lblBkC")), QColor(255, 255, 3));
    QVERIFY(C<QRadioButton>("optUser")->isChecked());
    QVERIFY(C<QLineEdit>("txtUp")->isEnabled());
    QVERIFY(C<QLineEdit>("txtDown")->isEnabled());
    QVERIFY(C<QCheckBox>("chkVorn")->isChecked());
    QVERIFY(C<QCheckBox>("chkShowVor")->isChecked());
    QVERIFY(!C<QCheckBox>("chkLinkPoint")->isChecked());
    QVERIFY(C<QCheckBox>("chkOutPoint")->isChecked());
    QCOMPARE(C<QLineEdit>("txtUp")->text(), QStringLiteral("70.5"));
    QCOMPARE(C<QLineEdit>("txtDown")->text(), QStringLiteral("40"));
    QCOMPARE(C<QLineEdit>("txtPan")->text(), QStringLiteral("20"));
    // Loading alone must not change the live settings, not even by writing back the rounded 10.
    QCOMPARE(m_settings, s);

    // The other modes: "A" selects the standard option; anything else selects none.
    for (const char* mode : {"A", "a", " A"}) {
        s.Normal = mode;
        Open(s);
        const bool standard = s.Normal == "A";
        QCOMPARE(C<QRadioButton>("optNor")->isChecked(), standard);
        QVERIFY(!C<QRadioButton>("optUser")->isChecked());
        QVERIFY(!C<QLineEdit>("txtUp")->isEnabled());
        QVERIFY(!C<QLineEdit>("txtDown")->isEnabled());
    }
}

// Each row gives the stored mode, the three box texts and the box that OK must refuse.
void tst_frmSet::okChecks_data() {
    QTest::addColumn<QByteArray>("mode");
    QTest::addColumn<QString>("up");
    QTest::addColumn<QString>("down");
    QTest::addColumn<QString>("pan");
    QTest::addColumn<QString>("refused");  // empty: OK passes
    // The whole table of checks runs guiless beside ConfirmSettings; these rows prove that the
    // dialog selects and focuses the box the command refuses.
    QTest::newRow("upper 151 refused") << QByteArray("M") << "151"
                                       << "35"
                                       << "15"
                                       << "txtUp";
    QTest::newRow("lower 34 refused") << QByteArray("M") << "60"
                                      << "34"
                                      << "15"
                                      << "txtDown";
    QTest::newRow("9 points refused") << QByteArray("A") << "60"
                                      << "50"
                                      << "9"
                                      << "txtPan";
    // The mode "?" selects neither option, so the limit boxes are disabled, yet OK still checks
    // the limits and refuses 151.
    QTest::newRow("unknown mode is taken as custom") << QByteArray("?") << "151"
                                                     << "35"
                                                     << "15"
                                                     << "txtUp";
}

void tst_frmSet::okChecks() {
    QFETCH(QByteArray, mode);
    QFETCH(QString, up);
    QFETCH(QString, down);
    QFETCH(QString, pan);
    QFETCH(QString, refused);
    ChartSettings s = Star::DefaultChartSettings();
    s.Normal = mode;
    frmSet* d = Open(s);
    // setText() is used instead of Type() because the limit boxes are disabled in two of the rows
    // and would take no key presses.
    C<QLineEdit>("txtUp")->setText(up);
    C<QLineEdit>("txtDown")->setText(down);
    C<QLineEdit>("txtPan")->setText(pan);
    QTest::mouseClick(C<QPushButton>("cmdYes"), Qt::LeftButton);

    if (refused.isEmpty()) {
        QVERIFY(!d->isVisible());
        QCOMPARE(d->result(), int(QDialog::Accepted));
        QCOMPARE(m_settings.UpLine, NumberText::ParseLeadingNumber(up));
        QCOMPARE(m_settings.DownLine, NumberText::ParseLeadingNumber(down));
        QCOMPARE(m_settings.ShowPoint, std::int16_t(pan.toInt()));
        QCOMPARE(m_settings.Normal, mode == "A" ? QByteArray("A") : QByteArray("M"));
        // The line ends on both sides make the match cover a whole line, so a longer key or a
        // longer value does not pass.
        QVERIFY(
            ReadFile(QStringLiteral("vxset.ini"))
                .contains("\r\nUpLine=" + NumberText::FormatSetting(m_settings.UpLine) + "\r\n"));
        return;
    }
    QVERIFY(d->isVisible());
    // A refused OK has no partial effect: the dialog stays open, the settings are as before and no
    // file appears.
    QCOMPARE(m_settings, s);
    QVERIFY(!QFileInfo::exists(QStringLiteral("vxset.ini")));
    auto* box = C<QLineEdit>(refused.toLatin1().constData());
    // With the whole text selected, the next key typed replaces the refused value. The selection
    // is made in a disabled box too.
    QCOMPARE(box->selectedText(), box->text());
    if (box->isEnabled()) {
        QCOMPARE(QApplication::focusWidget(), box);
    } else {
        // Neither option selected: the refused limit box stays disabled and cannot take it.
        QCOMPARE(QApplication::focusWidget(), C<QPushButton>("cmdYes"));
    }
}

void tst_frmSet::okStoresAndWrites() {
    frmSet* d = Open(Star::DefaultChartSettings());
    // This has to come before the limits are typed, because their boxes are disabled until the
    // custom option is selected.
    QTest::mouseClick(C<QRadioButton>("optUser"), Qt::LeftButton);
    Type("txtUp", QStringLiteral("80"));
    Type("txtDown", QStringLiteral("45"));
    Type("txtPan", QStringLiteral("25"));
    // One click turns each box to the opposite of its default: chkVorn and chkOutPoint go on,
    // chkShowVor and chkLinkPoint go off. The expected letters below follow from that, with
    // chkShowVor stored as ShowNormal.
    for (const char* box : {"chkVorn", "chkShowVor", "chkLinkPoint", "chkOutPoint"}) {
        QTest::mouseClick(C<QCheckBox>(box), Qt::LeftButton);
    }
    // Choosing the perfect-value swatch puts its colour (255, 200, 0) on the bars; one step down
    // on red gives the 254 expected below, with green and blue unchanged.
    QTest::mouseClick(C<QLabel>("lblNsC"), Qt::LeftButton);
    ClickBarArrow("hsbR", QStyle::SC_ScrollBarSubLine);
    QTest::mouseClick(C<QPushButton>("cmdYes"), Qt::LeftButton);
    QVERIFY(!d->isVisible());

    // Starting from the defaults means that a field the test did not touch is compared as well.
    ChartSettings expected = Star::DefaultChartSettings();
    expected.Normal = "M";
    expected.UpLine = 80;
    expected.DownLine = 45;
    expected.ShowPoint = 25;
    expected.VornLine = "Y";
    expected.ShowNormal = "N";
    expected.LinkAllPoint = "N";
    expected.MarkOutPoint = "Y";
    expected.NiceRed = 254;
    QCOMPARE(m_settings, expected);
    QCOMPARE(ReadFile(QStringLiteral("vxset.ini")), Star::SettingsFileBytes(expected));
    QVERIFY(!d->SaveFailed());
}

// The defaults button resets options, colours and the number of points but leaves both limits as
// typed. It works on the dialog alone; the settings follow at OK.
void tst_frmSet::defaultsKeepLimits() {
    ChartSettings s = Star::DefaultChartSettings();
    s.Normal = "M";
    s.VornLine = "Y";
    s.ShowNormal = "N";
    s.LinkAllPoint = "N";
    s.MarkOutPoint = "Y";
    s.ShowPoint = 22;
    s.VornRed = 9;
    s.NiceGreen = 9;
    s.LinkBlue = 9;
    s.BackRed = 9;
    Open(s);
    Type("txtUp", QStringLiteral("70"));
    Type("txtDown", QStringLiteral("40"));
    // Chooses target 4 before the reset, to show that the button keeps this choice although it
    // puts another colour on the bars.
    QTest::mouseClick(C<QLabel>("lblBkC"), Qt::LeftButton);
    QTest::mouseClick(C<QPushButton>("cmdUn"), Qt::LeftButton);

    QVERIFY(C<QRadioButton>("optNor")->isChecked());
    QVERIFY(!C<QLineEdit>("txtUp")->isEnabled());
    QVERIFY(!C<QLineEdit>("txtDown")->isEnabled());
    QCOMPARE(C<QLineEdit>("txtUp")->text(), QStringLiteral("70"));
    QCOMPARE(C<QLineEdit>("txtDown")->text(), QStringLiteral("40"));
    QVERIFY(!C<QCheckBox>("chkVorn")->isChecked());
    QVERIFY(C<QCheckBox>("chkShowVor")->isChecked());
    QVERIFY(C<QCheckBox>("chkLinkPoint")->isChecked());
    QVERIFY(!C<QCheckBox>("chkOutPoint")->isChecked());
    QCOMPARE(C<QLineEdit>("txtPan")->text(), QStringLiteral("15"));
    QCOMPARE(QApplication::focusWidget(), C<QPushButton>("cmdYes"));
    // After the reset the bars no longer edit anything until one of them gets the focus.
    // Otherwise, setting them to the limit-line colour would write that colour into the
    // background, which is still the chosen target.
    QCOMPARE(m_state.BarsLive, false);
    QCOMPARE(m_state.EditTarget, std::int16_t(4));
    QCOMPARE(m_state.WorkingColors,
             (WorkingColorSet{0, 180, 0, 255, 200, 0, 0, 145, 255, 255, 255, 210}));
    // The bars show the default limit-line colour although the background is chosen.
    QCOMPARE(C<QScrollBar>("hsbR")->value(), 0);
    QCOMPARE(C<QScrollBar>("hsbG")->value(), 180);
    QCOMPARE(C<QScrollBar>("hsbB")->value(), 0);
    QCOMPARE(SwatchColor(C<QLabel>("lblVoC")), QColor(0, 180, 0));
    QCOMPARE(SwatchColor(C<QLabel>("lblNsC")), QColor(255, 200, 0));
    QCOMPARE(SwatchColor(C<QLabel>("lblLkC")), QColor(0, 145, 255));
    QCOMPARE(SwatchColor(C<QLabel>("lblBkC")), QColor(255, 255, 210));
    // Nothing live changes before OK.
    QCOMPARE(m_settings, s);

    QTest::mouseClick(C<QPushButton>("cmdYes"), Qt::LeftButton);
    ChartSettings expected = Star::DefaultChartSettings();
    // The limits 70 and 40 are stored although their boxes are disabled in standard mode.
    expected.UpLine = 70;
    expected.DownLine = 40;
    QCOMPARE(m_settings, expected);
}

void tst_frmSet::nextBarMoveAfterDefaults() {
    Open(Star::DefaultChartSettings());
    QTest::mouseClick(C<QLabel>("lblBkC"), Qt::LeftButton);
    QTest::mouseClick(C<QPushButton>("cmdUn"), Qt::LeftButton);
    // A bar move without a bar getting the focus changes nothing.
    C<QScrollBar>("hsbR")->setValue(7);
    QCOMPARE(m_state.WorkingColors.BackRed, 255.0);
    // Puts the red bar back to 0, so the bars again hold (0, 180, 0) when the next click makes
    // them live.
    C<QScrollBar>("hsbR")->setValue(0);

    // The press focuses the bar, which makes the bars live, and then steps green from 180 to 181.
    // A live move writes the values of the three bars together, so the background goes from (255,
    // 255, 210) to (0, 181, 0) in one step.
    ClickBarArrow("hsbG", QStyle::SC_ScrollBarAddLine);
    QCOMPARE(QApplication::focusWidget(), C<QScrollBar>("hsbG"));
    QCOMPARE(m_state.BarsLive, true);
    QCOMPARE(C<QScrollBar>("hsbG")->value(), 181);
    // The background turns into the bars' green, not a variation of the default background.
    QCOMPARE(m_state.WorkingColors.BackRed, 0.0);
    QCOMPARE(m_state.WorkingColors.BackGreen, 181.0);
    QCOMPARE(m_state.WorkingColors.BackBlue, 0.0);
    QCOMPARE(SwatchColor(C<QLabel>("lblBkC")), QColor(0, 181, 0));
    QCOMPARE(SwatchColor(C<QLabel>("lblVoC")), QColor(0, 180, 0));
    QCOMPARE(m_state.WorkingColors.VornGreen, 180.0);

    QTest::mouseClick(C<QPushButton>("cmdYes"), Qt::LeftButton);
    QCOMPARE(m_settings.BackRed, 0.0);
    QCOMPARE(m_settings.BackGreen, 181.0);
    QCOMPARE(m_settings.BackBlue, std::int16_t(0));
}

void tst_frmSet::swatchFollowsDraggedThumb() {
    Open(Star::DefaultChartSettings());
    const WorkingColorSet before = m_state.WorkingColors;
    // The click does three things: it makes the joining lines the target, puts their colour (0,
    // 145, 255) on the bars and moves the focus to cmdYes. It edits no colour and does not make
    // the bars live.
    QTest::mouseClick(C<QLabel>("lblLkC"), Qt::LeftButton);
    QCOMPARE(m_state.EditTarget, std::int16_t(3));
    QCOMPARE(m_state.BarsLive, false);
    QCOMPARE(QApplication::focusWidget(), C<QPushButton>("cmdYes"));
    QCOMPARE(C<QScrollBar>("hsbR")->value(), 0);
    QCOMPARE(C<QScrollBar>("hsbG")->value(), 145);
    QCOMPARE(C<QScrollBar>("hsbB")->value(), 255);
    QCOMPARE(m_state.WorkingColors, before);

    auto* bar = C<QScrollBar>("hsbG");
    auto* swatch = C<QLabel>("lblLkC");
    // Taken once, before the press. During the drag the mouse position is carried on from here and
    // not read from the thumb again.
    QPoint at = BarPart(bar, QStyle::SC_ScrollBarSlider).center();
    QTest::mousePress(bar, Qt::LeftButton, {}, at);
    QCOMPARE(m_state.BarsLive, true);
    QVERIFY(bar->isSliderDown());
    int last = bar->value();
    for (int step = 0; step < 3; ++step) {
        // Twelve pixels to the left is far enough on a bar this short to lower the value at each
        // step, so the check can ask for a strictly smaller one.
        at += QPoint(-12, 0);
        QTest::mouseMove(bar, at);
        QVERIFY2(bar->value() < last, qPrintable(QString::number(bar->value())));
        last = bar->value();
        // During the drag, not only at its end.
        QVERIFY(bar->isSliderDown());
        QCOMPARE(SwatchColor(swatch), QColor(0, last, 255));
        QCOMPARE(m_state.WorkingColors.LinkGreen, double(last));
    }
    QTest::mouseRelease(bar, Qt::LeftButton, {}, at);
    // Letting go at the last position must not move the thumb again.
    QCOMPARE(bar->value(), last);
    QCOMPARE(m_state.WorkingColors.LinkRed, 0.0);
    QCOMPARE(m_state.WorkingColors.LinkBlue, 255.0);
    QCOMPARE(SwatchColor(C<QLabel>("lblVoC")), QColor(0, 180, 0));
}

void tst_frmSet::swatchClickShowsColourWithoutEditing() {
    Open(Star::DefaultChartSettings());
    const WorkingColorSet defaults = m_state.WorkingColors;
    // First opening: the bars are not live yet.
    QVERIFY(!m_state.BarsLive);
    // The bar moves, but without a live bar the working colours and the swatch stay as they were.
    C<QScrollBar>("hsbR")->setValue(99);
    QCOMPARE(m_state.WorkingColors, defaults);
    QCOMPARE(SwatchColor(C<QLabel>("lblVoC")), QColor(0, 180, 0));

    // Choosing a swatch overwrites what the bars showed, so the stray 99 gives way to 255.
    QTest::mouseClick(C<QLabel>("lblNsC"), Qt::LeftButton);
    QCOMPARE(C<QScrollBar>("hsbR")->value(), 255);
    QCOMPARE(C<QScrollBar>("hsbG")->value(), 200);
    QCOMPARE(C<QScrollBar>("hsbB")->value(), 0);
    QCOMPARE(m_state.WorkingColors, defaults);

    ClickBarArrow("hsbB", QStyle::SC_ScrollBarAddLine);
    QCOMPARE(m_state.WorkingColors.NiceBlue, 1.0);
    QCOMPARE(SwatchColor(C<QLabel>("lblNsC")), QColor(255, 200, 1));

    // The captioned label beside a swatch does not choose it.
    QTest::mouseClick(C<QLabel>("lblVor"), Qt::LeftButton);
    // Still the perfect value chosen before, as the click on the caption had no effect.
    QCOMPARE(m_state.EditTarget, std::int16_t(2));
    QTest::mouseClick(C<QLabel>("lblVoC"), Qt::LeftButton);
    QCOMPARE(m_state.EditTarget, std::int16_t(1));
    // The bars are live by now, and still the change of target only shows the new colour: the edit
    // to NiceBlue stays and the limit-line colour is not written over.
    QCOMPARE(C<QScrollBar>("hsbG")->value(), 180);
    QCOMPARE(m_state.WorkingColors.NiceBlue, 1.0);
}

void tst_frmSet::swatchesByKeyboard_data() {
    QTest::addColumn<QString>("swatch");
    QTest::addColumn<int>("target");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("lblVoC control lines") << "lblVoC" << 1 << QColor(0, 180, 0);
    QTest::newRow("lblNsC perfect value") << "lblNsC" << 2 << QColor(255, 200, 0);
    QTest::newRow("lblLkC joining lines") << "lblLkC" << 3 << QColor(0, 145, 255);
    QTest::newRow("lblBkC background") << "lblBkC" << 4 << QColor(255, 255, 210);
}

// Runs once for each swatch: reach it by Tab, choose it with the space bar, then edit one step by
// keyboard and check that OK stores the result under the right colour.
void tst_frmSet::swatchesByKeyboard() {
    QFETCH(QString, swatch);
    QFETCH(int, target);
    QFETCH(QColor, colour);
    Open(Star::DefaultChartSettings());
    auto* label = C<QLabel>(qPrintable(swatch));
    // Taken while cmdNo has the focus, as the picture to compare the focused swatch with.
    const QImage unfocused = label->grab().toImage();
    // Tab from "取消" reaches it after all the other stops.
    for (int i = 0; i < 20 && QApplication::focusWidget() != label; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    QCOMPARE(QApplication::focusWidget(), label);
    // The focus shows on the swatch itself.
    QVERIFY(label->grab().toImage() != unfocused);

    // The space bar chooses it as a click does: the bars show its colour, "確定" has the focus.
    QTest::keyClick(label, Qt::Key_Space);
    QCOMPARE(int(m_state.EditTarget), target);
    QCOMPARE(QApplication::focusWidget(), C<QPushButton>("cmdYes"));
    QCOMPARE(QColor(C<QScrollBar>("hsbR")->value(), C<QScrollBar>("hsbG")->value(),
                    C<QScrollBar>("hsbB")->value()),
             colour);

    // On to the red bar by keyboard; its arrow key edits the chosen colour.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    auto* red = C<QScrollBar>("hsbR");
    QCOMPARE(QApplication::focusWidget(), red);
    // Up or Down steps the bar, whichever way a full part still can go.
    QTest::keyClick(red, Qt::Key_Up);
    // The red parts in the table are 0 or 255, both at an end of the bar, so one of the two keys
    // has no effect. The second key is sent only if the first did nothing, which leaves exactly
    // one step.
    if (red->value() == colour.red()) QTest::keyClick(red, Qt::Key_Down);
    QVERIFY(std::abs(red->value() - colour.red()) == 1);
    const QColor edited(red->value(), colour.green(), colour.blue());
    QCOMPARE(SwatchColor(label), edited);
    C<QPushButton>("cmdYes")->click();
    // The colours are stored as numbers, not as a QColor. The ones compared here are whole numbers
    // from 0 to 255, so the casts lose nothing.
    const QColor stored =
        target == 1
            ? QColor(int(m_settings.VornRed), int(m_settings.VornGreen), int(m_settings.VornBlue))
        : target == 2
            ? QColor(int(m_settings.NiceRed), int(m_settings.NiceGreen), int(m_settings.NiceBlue))
        : target == 3
            ? QColor(int(m_settings.LinkRed), int(m_settings.LinkGreen), int(m_settings.LinkBlue))
            : QColor(int(m_settings.BackRed), int(m_settings.BackGreen), int(m_settings.BackBlue));
    QCOMPARE(stored, edited);
}

// Shows that live bars carry over to the next opening and then change the limit-line colour while
// it is being loaded. The whole effect depends on Open() not resetting m_state.
void tst_frmSet::liveBarsRewriteVornAtNextLoad() {
    ChartSettings s = Star::DefaultChartSettings();
    s.VornRed = 12.5;
    s.VornGreen = 300;
    Open(s);
    // On the first load the bars are not live, so the odd values 12.5 and 300 are kept although
    // the bars can only show 12 and 255.
    QCOMPARE(m_state.WorkingColors.VornRed, 12.5);
    QCOMPARE(m_state.WorkingColors.VornGreen, 300.0);
    ClickBarArrow("hsbB", QStyle::SC_ScrollBarAddLine);  // bars live, Vorn becomes (12, 255, 1)
    QCOMPARE(m_state.WorkingColors.VornRed, 12.0);
    QTest::mouseClick(C<QPushButton>("cmdNo"), Qt::LeftButton);
    // Cancelling throws the edit away, so the second load starts from the same settings as the
    // first.
    QCOMPARE(m_settings, s);

    // Live bars survive the closing: the next load's bar settings write the rounded colour.
    QCOMPARE(m_state.BarsLive, true);
    Open(s);
    QCOMPARE(m_state.WorkingColors.VornRed, 12.0);
    QCOMPARE(m_state.WorkingColors.VornGreen, 255.0);
    // Blue is 0 and not the 1 from the cancelled edit, so the colour was loaded afresh and then
    // passed through the bars: 12.5 became 12 and 300 became 255.
    QCOMPARE(m_state.WorkingColors.VornBlue, 0.0);
    QCOMPARE(SwatchColor(C<QLabel>("lblVoC")), QColor(12, 255, 0));
}

// A colour part outside 0 to 255 is shown as the nearest end of that range, and a half rounds to
// the even number, so 254.5 shows as 254. The stored number stays until a bar is moved.
void tst_frmSet::coloursOutsideTheBarRange() {
    ChartSettings s = Star::DefaultChartSettings();
    s.BackRed = 300;
    s.BackGreen = -5;
    s.BackBlue = 999;
    s.NiceRed = 254.5;
    Open(s);
    QCOMPARE(SwatchColor(C<QLabel>("lblBkC")), QColor(255, 0, 255));
    QCOMPARE(SwatchColor(C<QLabel>("lblNsC")), QColor(254, 200, 0));
    QTest::mouseClick(C<QLabel>("lblBkC"), Qt::LeftButton);
    QCOMPARE(C<QScrollBar>("hsbR")->value(), 255);
    QCOMPARE(C<QScrollBar>("hsbG")->value(), 0);
    QCOMPARE(C<QScrollBar>("hsbB")->value(), 255);
    QTest::mouseClick(C<QLabel>("lblNsC"), Qt::LeftButton);
    QTest::mouseClick(C<QPushButton>("cmdYes"), Qt::LeftButton);
    // Shown as the nearest colour, stored unchanged without a bar edit.
    QCOMPARE(m_settings, s);

    Open(s);
    QTest::mouseClick(C<QLabel>("lblBkC"), Qt::LeftButton);
    // A step on green alone replaces the entire background by what the bars hold: 300 becomes 255,
    // -5 becomes 0 and then 1, and 999 becomes 255.
    ClickBarArrow("hsbG", QStyle::SC_ScrollBarAddLine);
    QTest::mouseClick(C<QPushButton>("cmdYes"), Qt::LeftButton);
    QCOMPARE(m_settings.BackRed, 255.0);
    QCOMPARE(m_settings.BackGreen, 1.0);
    QCOMPARE(m_settings.BackBlue, std::int16_t(255));
}

// A box has a short length limit, so the dialog keeps the loaded number beside the text and uses
// it at OK unless the box has been changed. Otherwise, opening and confirming would quietly
// shorten stored values.
void tst_frmSet::numbersTooLongForTheirBox() {
    ChartSettings s = Star::DefaultChartSettings();
    s.Normal = "M";
    s.UpLine = 60.125;
    s.DownLine = 0.000001;
    Open(s);
    QCOMPARE(C<QLineEdit>("txtUp")->text(), QStringLiteral("60.12"));
    QCOMPARE(C<QLineEdit>("txtDown")->text(), QStringLiteral("0"));
    // Typing gives up the held 0.000001 for this box, while txtUp is left alone and keeps its
    // 60.125.
    Type("txtDown", QStringLiteral("50"));
    QTest::mouseClick(C<QPushButton>("cmdYes"), Qt::LeftButton);
    QCOMPARE(m_settings.UpLine, 60.125);  // untouched box: the stored value stands
    QCOMPARE(m_settings.DownLine, 50.0);

    s = Star::DefaultChartSettings();
    s.UpLine = 1234567;
    s.DownLine = -123456;
    s.ShowPoint = 12345;
    Open(s);
    // A whole number that is too long shows as the largest one that fits: five characters for the
    // limits, where the minus sign takes one of them, and two for the number of points.
    QCOMPARE(C<QLineEdit>("txtUp")->text(), QStringLiteral("99999"));
    QCOMPARE(C<QLineEdit>("txtDown")->text(), QStringLiteral("-9999"));
    QCOMPARE(C<QLineEdit>("txtPan")->text(), QStringLiteral("99"));
    QTest::mouseClick(C<QPushButton>("cmdYes"), Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), C<QLineEdit>("txtPan"));  // 12345 is out of range
    QCOMPARE(C<QLineEdit>("txtPan")->selectedText(), QStringLiteral("99"));
    QTest::mouseClick(C<QPushButton>("cmdUn"), Qt::LeftButton);  // "15" replaces the held value
    QTest::mouseClick(C<QPushButton>("cmdYes"), Qt::LeftButton);
    QCOMPARE(m_settings.ShowPoint, std::int16_t(15));
    // In standard mode OK does not refuse limits that lie far outside the range, and it stores the
    // held numbers instead of the shown 99999 and -9999.
    QCOMPARE(m_settings.UpLine, 1234567.0);
    QCOMPARE(m_settings.DownLine, -123456.0);
}

// The limit boxes accept digits and editing keys only; the points box takes other characters and
// leaves the checking to OK.
void tst_frmSet::typingIntoTheBoxes() {
    ChartSettings s = Star::DefaultChartSettings();
    s.Normal = "M";
    Open(s);
    auto* up = C<QLineEdit>("txtUp");
    auto* pan = C<QLineEdit>("txtPan");
    // An input method commits text without ordinary key presses, so text entered through it would
    // get past a filter on keys.
    QVERIFY(!up->testAttribute(Qt::WA_InputMethodEnabled));
    C<QRadioButton>("optUser")->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), up);
    QCOMPARE(up->selectedText(), QStringLiteral("60"));  // typing replaces the old value
    // The first key replaces the selected 60. Of the rest only the 5 gets through: letter, point,
    // minus, blank and comma are dropped, leaving 75.
    QTest::keyClicks(up, QStringLiteral("7a.5- ,"));
    QCOMPARE(up->text(), QStringLiteral("75"));
    QTest::keyClick(up, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(up->text(), QStringLiteral("75"));
    QTest::keyClick(up, Qt::Key_Backspace);
    QCOMPARE(up->text(), QStringLiteral("7"));
    // The box holds five characters, so after the 7 there is room for 1234 and the last two digits
    // are lost.
    QTest::keyClicks(up, QStringLiteral("123456"));
    QCOMPARE(up->text(), QStringLiteral("71234"));

    // The points box has no key filter, only its limit of two.
    pan->setFocus();
    QCOMPARE(pan->selectedText(), QStringLiteral("15"));
    // The a replaces the selected 15, the 1 fills the second place and the 2 no longer fits.
    QTest::keyClicks(pan, QStringLiteral("a12"));
    QCOMPARE(pan->text(), QStringLiteral("a1"));
    // Focus by the program selects as well (the OK refusal relies on the box's own focus too).
    C<QPushButton>("cmdYes")->setFocus();
    C<QLineEdit>("txtDown")->setFocus();
    QCOMPARE(C<QLineEdit>("txtDown")->selectedText(), QStringLiteral("50"));
}

// The keyboard must not close the dialog by accident: Escape does nothing, and Enter acts only on
// a button that has the focus.
void tst_frmSet::keysOfTheDialog() {
    frmSet* d = Open(Star::DefaultChartSettings());
    // QDialog normally treats Escape as a rejection, so the dialog has to hold this key back
    // itself.
    QTest::keyClick(C<QPushButton>("cmdNo"), Qt::Key_Escape);
    QVERIFY(d->isVisible());
    auto* pan = C<QLineEdit>("txtPan");
    Type("txtPan", QStringLiteral("20"));
    QTest::keyClick(pan, Qt::Key_Escape);
    QTest::keyClick(pan, Qt::Key_Return);
    // Qt::Key_Enter with the keypad modifier is the Enter of the number pad, a different key code
    // from Return, so both are tried.
    QTest::keyClick(pan, Qt::Key_Enter, Qt::KeypadModifier);
    QVERIFY(d->isVisible());
    QCOMPARE(m_settings, Star::DefaultChartSettings());

    // Enter clicks the focused button, whichever it is.
    C<QPushButton>("cmdUn")->setFocus();
    QTest::keyClick(C<QPushButton>("cmdUn"), Qt::Key_Return);
    QCOMPARE(pan->text(), QStringLiteral("15"));
    QVERIFY(d->isVisible());
    Type("txtPan", QStringLiteral("20"));
    C<QPushButton>("cmdYes")->setFocus();
    QTest::keyClick(C<QPushButton>("cmdYes"), Qt::Key_Enter, Qt::KeypadModifier);
    QVERIFY(!d->isVisible());
    QCOMPARE(d->result(), int(QDialog::Accepted));
    QCOMPARE(m_settings.ShowPoint, std::int16_t(20));

    // The space bar right after opening presses "取消".
    d = Open(m_settings);
    Type("txtPan", QStringLiteral("25"));
    C<QPushButton>("cmdNo")->setFocus();
    QTest::keyClick(C<QPushButton>("cmdNo"), Qt::Key_Space);
    QVERIFY(!d->isVisible());
    QCOMPARE(d->result(), int(QDialog::Rejected));
    QCOMPARE(m_settings.ShowPoint, std::int16_t(20));
}

void tst_frmSet::cannotBeMoved() {
    frmSet* d = Open(Star::DefaultChartSettings());
    QCOMPARE(d->pos(), QPoint(40, 30));
    d->move(200, 150);
    // The way back may come through the event loop after move() has returned, so the position is
    // polled and not compared at once.
    QTRY_COMPARE(d->pos(), QPoint(40, 30));
}

// If the dialog corrected its position each time, it and such a window manager would move it to
// and fro without end. The rule tested is one correction, after which the dialog gives in.
void tst_frmSet::correctsAWindowManagerOnlyOnce() {
    frmSet* d = Open(Star::DefaultChartSettings());
    // A window manager that puts the dialog back where it wants it after each correction.
    const QPoint insisted(200, 150);
    int moves = 0;
    struct Insist : QObject {
        QPoint Pin, Place;
        int* Moves;
        bool eventFilter(QObject* o, QEvent* e) override {
            if (e->type() == QEvent::Move) {
                ++*Moves;
                auto* w = static_cast<QWidget*>(o);
                // The timer with no delay puts the answer after the current move event, as a
                // window manager would, instead of moving the dialog from inside its own event
                // handling.
                if (w->pos() == Pin) QTimer::singleShot(0, w, [w, p = Place] { w->move(p); });
            }
            // The event goes on to the dialog, which has to see the move in order to correct it.
            return false;
        }
    } wm;
    wm.Pin = QPoint(40, 30);
    wm.Place = insisted;
    wm.Moves = &moves;
    d->installEventFilter(&wm);
    d->move(insisted);
    // A fixed wait is needed because the point is that nothing more happens; polling for a
    // position could stop too early.
    QTest::qWait(300);
    d->removeEventFilter(&wm);
    // Moved back once, put there again, and left there: no endless back and forth.
    QCOMPARE(d->pos(), insisted);
    // The expected sequence has three moves: away to (200, 150), back to (40, 30) and away again.
    // The limit of four leaves room for one more event, while an endless exchange would go far
    // beyond it within the wait.
    QVERIFY2(moves <= 4, qPrintable(QString::number(moves)));
}

void tst_frmSet::barKeys_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("value");
    // hsbG starts at 180, the default control-limit green.
    QTest::newRow("Left lowers by 1") << int(Qt::Key_Left) << 179;
    QTest::newRow("Right raises by 1") << int(Qt::Key_Right) << 181;
    // One page is 5 and one line is 1, so from 180 the page keys give 175 and 185.
    QTest::newRow("Page Up lowers by 5") << int(Qt::Key_PageUp) << 175;
    QTest::newRow("Page Down raises by 5") << int(Qt::Key_PageDown) << 185;
}

void tst_frmSet::barKeys() {
    QFETCH(int, key);
    QFETCH(int, value);
    Open(Star::DefaultChartSettings());
    auto* bar = C<QScrollBar>("hsbG");
    QCOMPARE(bar->value(), 180);
    // The focus is set on the neighbouring bar and moved on by Tab, so hsbG gets it from the
    // keyboard. That must make the bars live just as a mouse press does, or the working colour
    // would not follow.
    C<QScrollBar>("hsbR")->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), bar);
    QTest::keyClick(bar, Qt::Key(key));
    QCOMPARE(bar->value(), value);
    QCOMPARE(m_state.WorkingColors.VornGreen, double(value));
    QTest::mouseClick(C<QPushButton>("cmdYes"), Qt::LeftButton);
    QCOMPARE(m_settings.VornGreen, double(value));
}

// Compares pictures of the controls with and without the focus, so it notices a cue that is
// missing without knowing what it looks like.
void tst_frmSet::focusCues() {
    Open(Star::DefaultChartSettings());
    auto* no = C<QPushButton>("cmdNo");
    auto* bar = C<QScrollBar>("hsbR");
    // The dialog's first focus is on "取消", and it shows.
    QCOMPARE(QApplication::focusWidget(), no);
    const QImage noFocused = no->grab().toImage();
    const QImage barPlain = bar->grab().toImage();
    // The mouse reason is the harder case, because some styles draw a focus mark only after
    // keyboard use.
    bar->setFocus(Qt::MouseFocusReason);
    QVERIFY(no->grab().toImage() != noFocused);
    // A focused bar shows it, however the focus came.
    QVERIFY(bar->grab().toImage() != barPlain);
    C<QScrollBar>("hsbG")->setFocus(Qt::TabFocusReason);
    // The bar looks exactly as before once the focus has left, so the difference found above came
    // from the focus and not from a changed value.
    QCOMPARE(bar->grab().toImage(), barPlain);
}

void tst_frmSet::framesHideWhatLiesBehind() {
    frmSet* d = Open(Star::DefaultChartSettings());
    // fraLine lies in front of fraDo, which reaches under its right edge.
    auto* front = C<QGroupBox>("fraLine");
    C<QScrollBar>("hsbR")->setFocus();  // stays put when fraDo and "取消" go
    // Grabs the dialog, not the frame alone, because only then could fraDo behind it show in the
    // overlapping strip.
    const QImage with = d->grab(front->geometry()).toImage();
    C<QGroupBox>("fraDo")->hide();
    QCOMPARE(d->grab(front->geometry()).toImage(), with);
}

void tst_frmSet::cancelledDialogChangesOnlyShowNormal_data() {
    QTest::addColumn<bool>("titleBar");
    QTest::newRow("取消") << false;
    QTest::newRow("title-bar close") << true;
}

// Makes several edits and one refused OK, then cancels. The live settings must come out as they
// went in, apart from ShowNormal, and no file may be written.
void tst_frmSet::cancelledDialogChangesOnlyShowNormal() {
    QFETCH(bool, titleBar);
    ChartSettings before = Star::DefaultChartSettings();
    // Neither "Y" nor "N", so the box loads unchecked and the field ends up as "N" even after
    // cancelling.
    before.ShowNormal = "x";
    before.Normal = "M";
    before.UpLine = 80;
    before.ShowPoint = 20;
    before.LinkRed = 12.5;
    Star::Live() = before;
    // A plain widget stands in as the parent window for the dialog.
    QWidget main;
    main.setGeometry(300, 200, 231, 285);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));

    // Set inside the handler and checked at the end. Without it the test would pass with nothing
    // tested if the dialog did not open.
    bool ran = false;
    // A QVERIFY or QCOMPARE that fails in here leaves just the handler, not the test function.
    GuiTest::OnNextModal([&](QWidget* modal) {
        ran = true;
        auto* d = qobject_cast<frmSet*>(modal);
        QVERIFY(d);
        const auto c = [d](const char* name) {
            return d->findChild<QWidget*>(QLatin1String(name));
        };
        QVERIFY(!static_cast<QCheckBox*>(c("chkShowVor"))->isChecked());
        QTest::mouseClick(c("lblLkC"), Qt::LeftButton);
        QTest::mouseClick(
            c("hsbR"), Qt::LeftButton, {},
            BarPart(static_cast<QScrollBar*>(c("hsbR")), QStyle::SC_ScrollBarAddLine).center());
        auto* pan = static_cast<QLineEdit*>(c("txtPan"));
        pan->setFocus();
        // The focus has selected the old 20, so the 9 replaces it and is not added to it.
        QTest::keyClicks(pan, QStringLiteral("9"));
        QTest::mouseClick(c("cmdYes"), Qt::LeftButton);  // refused: 9 points
        QCOMPARE(QApplication::focusWidget(), pan);
        // The reset ticks chkShowVor, yet "N" is expected afterwards, so on cancelling the value
        // does not come from the box.
        QTest::mouseClick(c("cmdUn"), Qt::LeftButton);
        if (titleBar) {
            d->close();
        } else {
            QTest::mouseClick(c("cmdNo"), Qt::LeftButton);
        }
    });
    OpenSettingsDialog(&main);
    QVERIFY(ran);
    ChartSettings expected = before;
    expected.ShowNormal = "N";
    QCOMPARE(Star::Live(), expected);
    QVERIFY(!QFileInfo::exists(QStringLiteral("vxset.ini")));
}

void tst_frmSet::opensAtMainWindowCorner() {
    Star::Live() = Star::DefaultChartSettings();
    QWidget main;
    main.setGeometry(310, 170, 231, 285);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    bool ran = false;
    GuiTest::OnNextModal([&](QWidget* modal) {
        ran = true;
        QCOMPARE(modal->objectName(), QStringLiteral("frmSet"));
        // The outer frames are compared, title bars included, so the corners match whatever
        // decoration the window system adds.
        QCOMPARE(modal->frameGeometry().topLeft(), main.frameGeometry().topLeft());
        QVERIFY(modal->isModal());
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("cmdNo"));
        // Presses cmdNo, which has the first focus, and so closes the dialog and lets
        // OpenSettingsDialog() return.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    });
    OpenSettingsDialog(&main);
    QVERIFY(ran);
    QCOMPARE(Star::Live(), Star::DefaultChartSettings());
}

void tst_frmSet::failedWriteWarnsAfterClosing() {
    Star::Live() = Star::DefaultChartSettings();
    // A directory under the file's name makes the write fail without any need for special
    // permissions.
    QVERIFY(QDir().mkdir(QStringLiteral("vxset.ini")));
    QWidget main;
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    bool warned = false;
    GuiTest::OnNextModal([&](QWidget* modal) {
        auto* pan = modal->findChild<QLineEdit*>(QStringLiteral("txtPan"));
        pan->setFocus();
        QTest::keyClicks(pan, QStringLiteral("20"));
        // Registered before the click on cmdYes, since the warning can come up as soon as that
        // click is handled. The pointer modal is captured by value because it is a parameter of
        // the outer handler, which may have returned by the time the box appears.
        GuiTest::OnNextModal([&, modal](QWidget* box) {
            warned = true;
            auto* message = qobject_cast<QMessageBox*>(box);
            QVERIFY(message);
            QCOMPARE(message->windowTitle(), QStringLiteral("說明"));
            QCOMPARE(message->text(),
                     QStringLiteral("無法寫入設定檔 vxset.ini，本次設定僅在程式結束前有效!!"));
            QCOMPARE(message->icon(), QMessageBox::Warning);
            QVERIFY(!modal->isVisible());  // the dialog closed first
            // Closes the message box, without which OpenSettingsDialog() would not come back.
            message->accept();
        });
        QTest::mouseClick(modal->findChild<QPushButton*>(QStringLiteral("cmdYes")), Qt::LeftButton);
    });
    OpenSettingsDialog(&main);
    QVERIFY(warned);
    QCOMPARE(Star::Live().ShowPoint, std::int16_t(20));  // in effect for this run
    // The failed write must leave what stood in its place alone, so the directory is still there.
    QVERIFY(QFileInfo(QStringLiteral("vxset.ini")).isDir());
}

// A screen reader announces controls by their accessible names. The bars and swatches have no text
// of their own, so each needs a name set for it, and no two controls may share one.
void tst_frmSet::controlsHaveDistinctNames() {
    Open(Star::DefaultChartSettings());
    QSet<QString> seen;
    for (const char* name :
         {"txtUp", "txtDown", "txtPan", "hsbR", "hsbG", "hsbB", "lblVoC", "lblNsC", "lblLkC",
          "lblBkC", "chkVorn", "optNor", "optUser", "cmdYes", "cmdNo", "cmdUn"}) {
        QAccessibleInterface* a =
            QAccessible::queryAccessibleInterface(m_dialog->findChild<QWidget*>(name));
        QVERIFY2(a, name);
        const QString text = a->text(QAccessible::Name);
        // The control's object name is passed as the failure message, because the loop would
        // otherwise not tell which one failed.
        QVERIFY2(!text.isEmpty() && !seen.contains(text), name);
        seen.insert(text);
    }
    // The upper limit is typed beside the label "上限：".
    QCOMPARE(QAccessible::queryAccessibleInterface(C<QLineEdit>("txtUp"))->text(QAccessible::Name),
             QStringLiteral("上限"));
}

// The generated .moc is included below because the class with Q_OBJECT is defined in this source
// file and not in a header.
VX_GUI_TEST_MAIN(tst_frmSet)
#include "tst_frmset.moc"

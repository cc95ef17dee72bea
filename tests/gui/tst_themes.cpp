// SPDX-License-Identifier: GPL-3.0-or-later
// The two windows under a desktop's theme: a dark colour scheme (qt6ct's "darker" with its
// font), a dark style and another light style (Adwaita). Every caption and typed text reads
// (contrast measured on the drawn pixels), no caption is cut, no control takes the desktop's
// font. ctest runs this once per theme (VX_THEME names it) and once with none; a theme that is
// not installed skips and says so.
#include <QtTest>

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGlyphRun>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QRawFont>
#include <QStyleFactory>
#include <QTextEdit>
#include <QTextLayout>
#include <memory>

#include "history/widgets/HistoryChartView.h"
#include "history/widgets/frmHistory.h"
#include "mainwindow/frmVorn.h"
#include "settings/Star.h"
#include "settings/widgets/frmSet.h"
#include "support/CaptionCheck.h"
#include "support/GuiTest.h"
#include "widgets/Fonts.h"

namespace {

// WCAG 2 relative luminance and contrast ratio.
qreal Luminance(const QColor& c) {
    const auto channel = [](int v) {
        const qreal s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}

qreal Contrast(const QColor& a, const QColor& b) {
    const qreal la = Luminance(a);
    const qreal lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Where a control draws its text, in its own coordinates.
QRect TextArea(QWidget* w) {
    QStyle* style = w->style();
    if (auto* frame = qobject_cast<QGroupBox*>(w)) return CaptionCheck::CaptionRect(frame);
    if (auto* label = qobject_cast<QLabel*>(w)) return label->contentsRect();
    if (auto* box = qobject_cast<QLineEdit*>(w)) return box->rect().adjusted(3, 3, -3, -3);
    if (auto* text = qobject_cast<QTextEdit*>(w)) {
        return QRect(text->viewport()->mapTo(text, QPoint(0, 0)), text->viewport()->size());
    }
    if (auto* combo = qobject_cast<QComboBox*>(w)) {
        QStyleOptionComboBox opt;
        opt.initFrom(combo);
        opt.editable = false;
        return style->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField,
                                     combo);
    }
    auto* button = qobject_cast<QAbstractButton*>(w);
    QStyleOptionButton opt;
    opt.initFrom(button);
    opt.text = button->text();
    const auto element = qobject_cast<QPushButton*>(button)    ? QStyle::SE_PushButtonContents
                         : qobject_cast<QRadioButton*>(button) ? QStyle::SE_RadioButtonContents
                                                               : QStyle::SE_CheckBoxContents;
    return style->subElementRect(element, &opt, button);
}

// The contrast of a text as drawn: its background is the commonest colour of the picture, its
// ink the colour there that stands out most from it. Thin strokes never reach the full ink
// colour, so a text measures below the contrast of its two colours.
qreal ImageContrast(const QImage& image, QColor* ink = nullptr, QColor* back = nullptr) {
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) ++counts[image.pixel(x, y) | 0xff000000u];
    }
    QRgb commonest = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) most = it.value(), commonest = it.key();
    }
    qreal best = 1;
    QColor bestInk(commonest);
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        const qreal c = Contrast(QColor(it.key()), QColor(commonest));
        if (c > best) best = c, bestInk = QColor(it.key());
    }
    if (ink) *ink = bestInk;
    if (back) *back = QColor(commonest);
    return best;
}

QString TextOf(QWidget* w) {
    if (auto* frame = qobject_cast<QGroupBox*>(w)) return frame->title();
    if (auto* label = qobject_cast<QLabel*>(w)) return label->text();
    if (auto* box = qobject_cast<QLineEdit*>(w)) return box->text();
    if (auto* text = qobject_cast<QTextEdit*>(w)) return text->toPlainText().section(u'\n', 0, 0);
    if (auto* combo = qobject_cast<QComboBox*>(w)) return combo->currentText();
    return qobject_cast<QAbstractButton*>(w)->text();
}

// The same text in the same font, as the design colours it: what the designed look measures.
QImage DesignedText(QWidget* w, const QColor& text, const QColor& back) {
    const QSize size = TextArea(w).size();
    const qreal ratio = w->devicePixelRatioF();
    QImage image(size * ratio, QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(back);
    QPainter painter(&image);
    painter.setFont(w->font());
    painter.setPen(text);
    painter.drawText(QRect(QPoint(0, 0), size), Qt::AlignLeft | Qt::AlignVCenter, TextOf(w));
    return image;
}

struct Designed {
    QColor Text;
    QColor Back;
};

const QColor kBlack(0, 0, 0);
const QColor kWindow(239, 239, 239);  // the light grey of the default set-up

}  // namespace

class TestThemes : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void designedStyle();
    void textsRead_data();
    void textsRead();
    void captionsWhole_data();
    void captionsWhole();
    void noDesktopFont();
    void historyMessageReads();
    void traditionalForms_data();
    void traditionalForms();

private:
    QWidget* Window(bool dialog) {
        return dialog ? static_cast<QWidget*>(m_dialog.get()) : m_main.get();
    }

    std::unique_ptr<GuiTest::ScopedCurrentDir> m_dir;
    std::unique_ptr<frmVorn> m_main;
    frmSetState m_state;
    Star::ChartSettings m_settings = Star::DefaultChartSettings();
    std::unique_ptr<frmSet> m_dialog;
};

void TestThemes::initTestCase() {
    const QString theme = qEnvironmentVariable("VX_THEME");
    if (theme == QLatin1String("qt6ct")) {
        // qt6ct puts its font in place once the event loop runs.
        QTest::qWait(50);
        if (QApplication::font().family() != QLatin1String("DejaVu LGC Sans"))
            QSKIP("qt6ct is not installed or did not take its settings");
    } else if (!theme.isEmpty()) {
        if (!QStyleFactory::keys().contains(theme, Qt::CaseInsensitive))
            QSKIP(qPrintable(QStringLiteral("the style %1 is not installed").arg(theme)));
        QCOMPARE(qEnvironmentVariable("QT_STYLE_OVERRIDE"), theme);
    }
    qInfo("theme: %s", theme.isEmpty() ? "none" : qPrintable(theme));
}

void TestThemes::init() {
    m_dir = std::make_unique<GuiTest::ScopedCurrentDir>();
    m_main = std::make_unique<frmVorn>();
    m_main->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
    GuiTest::Control<QLineEdit>(m_main.get(), "txtHigh")->setText(QStringLiteral("170"));
    GuiTest::Control<QLineEdit>(m_main.get(), "txtWeight")->setText(QStringLiteral("65.5"));
    m_dialog = std::make_unique<frmSet>(m_state, m_settings);
    m_dialog->Load();
    // The limit boxes are enabled, with their texts, only for the user's own limits.
    GuiTest::Control<QRadioButton>(m_dialog.get(), "optUser")->setChecked(true);
    m_dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_dialog.get()));
}

void TestThemes::cleanup() {
    GuiTest::FailOnStrayModal();
    m_dialog.reset();
    m_main.reset();
    m_dir.reset();
}

// The layout is fitted to one style: every control draws in it.
void TestThemes::designedStyle() {
    for (QWidget* window : {Window(false), Window(true)}) {
        QCOMPARE(window->style()->name(), QStringLiteral("fusion"));
        QCOMPARE(window->palette().color(QPalette::Window), kWindow);
        for (QWidget* w : window->findChildren<QWidget*>()) {
            QVERIFY2(w->style()->name() == QLatin1String("fusion"), qPrintable(w->objectName()));
        }
    }
}

void TestThemes::textsRead_data() {
    QTest::addColumn<bool>("dialog");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QColor>("designedText");
    QTest::addColumn<QColor>("designedBack");
    const auto row = [](bool dialog, const char* name, const Designed& d) {
        QTest::newRow(name) << dialog << QString::fromLatin1(name) << d.Text << d.Back;
    };
    for (const char* name :
         {"cmdClean", "cmdSet", "cmdRun", "fraData", "optMan", "optWom", "lblWeight", "lblKg",
          "lblCm", "lblHigh", "lblSex", "fraAns", "cmdLoad", "cmdAns", "lblMode"}) {
        row(false, name, {kBlack, kWindow});
    }
    row(false, "txtHigh", {kBlack, {192, 255, 255}});
    row(false, "txtWeight", {kBlack, {192, 255, 255}});
    row(false, "txtAns", {{0, 128, 0}, {192, 255, 192}});
    row(false, "cboMode", {{0, 0, 64}, {255, 255, 192}});
    row(true, "fraColor", {{128, 128, 0}, kWindow});
    row(true, "fraLine", {{192, 0, 0}, kWindow});
    row(true, "fraMode", {{0, 128, 0}, kWindow});
    row(true, "lblB", {{0, 0, 255}, kWindow});
    row(true, "lblG", {{0, 192, 0}, kWindow});
    row(true, "lblR", {{255, 0, 0}, kWindow});
    for (const char* name : {"lblKg1", "lblKg2", "lblUp", "lblDown"}) {
        row(true, name, {{0, 0, 128}, kWindow});
    }
    for (const char* name :
         {"lblBak", "lblLnk", "lblNic", "lblVor", "chkVorn", "optUser", "optNor", "cmdUn", "cmdNo",
          "cmdYes", "chkLinkPoint", "chkOutPoint", "chkShowVor", "lblPn2"}) {
        row(true, name, {kBlack, kWindow});
    }
    for (const char* name : {"txtUp", "txtDown", "txtPan"}) {
        row(true, name, {kBlack, {192, 192, 255}});
    }
}

// At least 4.5:1, or where the design itself is lower (綠(G), 紅(R), 定義顏色, 瀏覽設定 and
// the banner's green), no less than the design's own contrast, both measured on pixels.
void TestThemes::textsRead() {
    QFETCH(bool, dialog);
    QFETCH(QString, name);
    QFETCH(QColor, designedText);
    QFETCH(QColor, designedBack);
    auto* w = Window(dialog)->findChild<QWidget*>(name);
    QVERIFY(w);
    QColor ink;
    QColor back;
    const qreal measured = ImageContrast(w->grab(TextArea(w) & w->rect()).toImage(), &ink, &back);
    const qreal designed = ImageContrast(DesignedText(w, designedText, designedBack));
    const qreal floor = std::min(4.5, designed);
    qInfo("%s: %.2f (%s on %s), designed %.2f", qPrintable(name), measured, qPrintable(ink.name()),
          qPrintable(back.name()), designed);
    // Where a stroke meets the pixel grid differs by a fraction of a pixel between the two.
    QVERIFY2(measured >= floor * 0.97, qPrintable(QStringLiteral("%1 on %2: %3, at least %4 wanted")
                                                      .arg(ink.name(), back.name())
                                                      .arg(measured, 0, 'f', 2)
                                                      .arg(floor, 0, 'f', 2)));
}

void TestThemes::captionsWhole_data() {
    QTest::addColumn<bool>("dialog");
    QTest::addColumn<QString>("name");
    for (const char* name :
         {"cmdClean", "cmdSet", "cmdRun", "fraData", "optMan", "optWom", "lblWeight", "lblKg",
          "lblCm", "lblHigh", "lblSex", "fraAns", "cmdLoad", "cmdAns", "cboMode", "lblMode"}) {
        QTest::newRow(name) << false << QString::fromLatin1(name);
    }
    for (const char* name :
         {"fraColor", "lblB",    "lblG",         "lblR",        "lblBak",     "lblLnk",
          "lblNic",   "lblVor",  "fraLine",      "chkVorn",     "optUser",    "optNor",
          "lblKg1",   "lblKg2",  "lblUp",        "lblDown",     "cmdUn",      "cmdNo",
          "cmdYes",   "fraMode", "chkLinkPoint", "chkOutPoint", "chkShowVor", "lblPn2"}) {
        QTest::newRow(name) << true << QString::fromLatin1(name);
    }
}

void TestThemes::captionsWhole() {
    QFETCH(bool, dialog);
    QFETCH(QString, name);
    auto* w = Window(dialog)->findChild<QWidget*>(name);
    QVERIFY(w);
    using CaptionCheck::FitOf;
    if (qobject_cast<QComboBox*>(w)) QTRY_VERIFY(FitOf(w).Needed <= FitOf(w).Room);
    const CaptionCheck::CaptionFit fit = FitOf(w);
    QVERIFY(fit.Needed > 0);
    QVERIFY2(fit.Needed <= fit.Room,
             qPrintable(QStringLiteral("caption takes %1 px, its control gives %2 px")
                            .arg(fit.Needed)
                            .arg(fit.Room)));
    if (auto* frame = qobject_cast<QGroupBox*>(w)) {
        const CaptionCheck::FrameCaption caption = CaptionCheck::DrawnCaption(frame);
        QVERIFY2(caption.Bottom > 0, "the caption is drawn");
        QVERIFY2(caption.Bottom <= caption.ControlTop, "a control in front cuts the caption");
    }
}

// The desktop's font reaches no control: each has the Ming face or the default set-up's font.
void TestThemes::noDesktopFont() {
    const QFont desktop = QApplication::font();
    if (desktop.family() == UiFont().family() && desktop.pointSizeF() == UiFont().pointSizeF())
        QSKIP("the desktop's font is the default set-up's");
    for (QWidget* window : {Window(false), Window(true)}) {
        for (QWidget* w : window->findChildren<QWidget*>()) {
            if (w->objectName().isEmpty()) continue;  // a part of a control, drawing no text
            const QFont f = w->font();
            QVERIFY2(f.family() != desktop.family() && f.pointSizeF() <= 9.75,
                     qPrintable(QStringLiteral("%1: %2 %3 pt")
                                    .arg(w->objectName(), f.family())
                                    .arg(f.pointSizeF())));
        }
    }
}

// The history window's message about an unreadable line, as drawn: at least 4.5:1 on the
// window under every theme, and said once, not again inside the chart.
void TestThemes::historyMessageReads() {
    QVERIFY(TestFiles::WriteFile(kHistoryFile,
                                 "date,height_cm,weight_kg,log\r\n2026-13-01,170,62,1\r\n"));
    frmHistory history([] { return HistoryChart::Method{}; });
    history.show();
    QVERIFY(QTest::qWaitForWindowExposed(&history));
    auto* message = GuiTest::Control<QLabel>(&history, "lblMessage");
    QVERIFY(message->isVisible());
    QColor ink;
    QColor back;
    const qreal measured = ImageContrast(message->grab().toImage(), &ink, &back);
    qInfo("message: %.2f (%s on %s)", measured, qPrintable(ink.name()), qPrintable(back.name()));
    QVERIFY2(measured >= 4.5 * 0.97, qPrintable(QString::number(measured, 'f', 2)));
    const QImage chart = history.Chart()->grab().toImage();
    QCOMPARE(ImageContrast(chart), 1.0);  // one colour: nothing written in it
}

void TestThemes::traditionalForms_data() {
    QTest::addColumn<QString>("what");
    for (const char* what : {"menu", "message box", "file dialog", "settings caption"}) {
        QTest::newRow(what) << QString::fromLatin1(what);
    }
}

// Under C.UTF-8 (as ctest runs this) fontconfig gives Han characters a Japanese face, whose 糸,
// 錄 and 說 differ from the Traditional forms; every control and dialog takes a Traditional one.
void TestThemes::traditionalForms() {
    QFETCH(QString, what);
    std::unique_ptr<QWidget> made;
    QWidget* w = nullptr;
    if (what == QLatin1String("menu")) {
        made = std::make_unique<QMenu>();
    } else if (what == QLatin1String("message box")) {
        made = std::make_unique<QMessageBox>(QMessageBox::Warning, QStringLiteral("說明"),
                                             QStringLiteral("紀錄"));
    } else if (what == QLatin1String("file dialog")) {
        auto dialog = std::make_unique<QFileDialog>();
        dialog->setOption(QFileDialog::DontUseNativeDialog);
        made = std::move(dialog);
    } else {
        w = GuiTest::Control<QWidget>(m_dialog.get(), "lblR");
    }
    if (made) {
        made->ensurePolished();
        w = made.get();
    }
    QTextLayout layout(QStringLiteral("糸錄說"), w->font());
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    QVERIFY(!runs.isEmpty());
    for (const QGlyphRun& run : runs) {
        const QString face = run.rawFont().familyName();
        const bool traditional =
            face.contains(QLatin1String(" TC")) || face.contains(QLatin1String(" TW")) ||
            face.contains(QStringLiteral("明體")) || face == QLatin1String("PMingLiU");
        QVERIFY2(traditional, qPrintable(QStringLiteral("%1: %2").arg(what, face)));
    }
}

VX_GUI_TEST_MAIN(TestThemes)
#include "tst_themes.moc"

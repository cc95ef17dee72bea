// SPDX-License-Identifier: GPL-3.0-or-later
// The two windows with one Ming face at a time: nothing cut, nothing hidden behind the
// result-area buttons. ctest runs this once with each face alone (VX_LAYOUT_FONT names it,
// FONTCONFIG_FILE shows only its folder) and once with the fonts the machine has.

#include <QtTest>

#include <QAbstractButton>
#include <QAbstractTextDocumentLayout>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionGroupBox>
#include <QTextBlock>
#include <QTextEdit>
#include <memory>

#include "chart/widgets/ChartSurface.h"
#include "mainwindow/frmVorn.h"
#include "settings/Star.h"
#include "settings/widgets/frmSet.h"
#include "support/CaptionCheck.h"
#include "support/GuiTest.h"
#include "widgets/Fonts.h"

using CaptionCheck::CaptionFit;
using CaptionCheck::DrawnCaption;
using CaptionCheck::FitOf;
using CaptionCheck::FrameCaption;

// Measures whether texts fit their controls when the windows are drawn with one particular font
// face. The face is checked once at the start, and then each test row gets a fresh main window in
// its own scoped current directory. The tests drive that window through its real boxes and buttons
// and read back widget geometry, caption measurements or the pixels of the chart image. Positions
// are brought into one coordinate system before they are compared, and design values in twips are
// divided by 15 to get pixels.
class TestFontLayout : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this once before the rows, while init and cleanup run around each data row, so
    // no row sees the text or the view another one left.
    void initTestCase();
    void init();
    void cleanup();
    void reportEndsAboveTheButtons_data();
    void reportEndsAboveTheButtons();
    void captionsFit_data();
    void captionsFit();
    void chartDateLabelEndsBeforeTheButton();

private:
    // The pointer belongs to the window that init made and is dead once cleanup has destroyed that
    // window.
    template <typename T>
    T* Child(const char* name) {
        return GuiTest::Control<T>(m_window.get(), name);
    }

    // Declared before the window so that implicit destruction also takes the window first and the
    // directory last, the same order as in cleanup.
    std::unique_ptr<GuiTest::ScopedCurrentDir> m_dir;
    std::unique_ptr<frmVorn> m_window;
};

// QFontInfo gives the family that was really matched, while the QFont itself would only repeat the
// one asked for. An unset VX_LAYOUT_FONT gives an empty string, and then whatever face the machine
// supplies is accepted.
void TestFontLayout::initTestCase() {
    const QString wanted = qEnvironmentVariable("VX_LAYOUT_FONT");
    const QString face = QFontInfo(MingFont(9.75)).family();
    // Skipping here skips the whole class, because Qt Test runs no test function after a skip in
    // initTestCase. Measuring a substitute face would give a result under the wrong font's name.
    if (!wanted.isEmpty() && face != wanted) {
        QSKIP(qPrintable(QStringLiteral("the font \"%1\" is not installed (the windows got \"%2\")")
                             .arg(wanted, face)));
    }
    qInfo("Ming face: %s", qPrintable(face));
}

// The directory comes first because the window's start-up writes its settings file into the
// current directory. The wait matters because the tests measure geometry and drawing, which are
// settled only once the window is on screen.
void TestFontLayout::init() {
    m_dir = std::make_unique<GuiTest::ScopedCurrentDir>();
    m_window = std::make_unique<frmVorn>();
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

// The modal check runs while the window still exists, and the window goes while its directory is
// still the current one.
void TestFontLayout::cleanup() {
    GuiTest::FailOnStrayModal();
    m_window.reset();
    m_dir.reset();
}

// A method of -1 means that no analysis is run, so the row measures the text the window starts
// with. The other rows cover the last method of the list and a report meant to be long enough to
// need scrolling.
void TestFontLayout::reportEndsAboveTheButtons_data() {
    QTest::addColumn<QString>("height");
    QTest::addColumn<QString>("weight");
    QTest::addColumn<int>("method");
    QTest::newRow("banner") << ""
                            << "" << -1;
    QTest::newRow("woman of 160 cm, golden ratio") << "160"
                                                   << "50" << 5;
    QTest::newRow("long report: 135.5 cm, 101.4 kg") << "135.5"
                                                     << "101.4" << 0;
}

// The text box is taller than the space above the buttons, so its own geometry proves nothing.
// What counts is the viewport inside it, the last line after scrolling, the scroll bar and the
// line pitch.
void TestFontLayout::reportEndsAboveTheButtons() {
    QFETCH(QString, height);
    QFETCH(QString, weight);
    QFETCH(int, method);
    // Both boxes are filled and the method chosen before the click, since the report is made from
    // what they hold at that moment.
    if (method >= 0) {
        QTest::keyClicks(Child<QLineEdit>("txtHigh"), height);
        QTest::keyClicks(Child<QLineEdit>("txtWeight"), weight);
        Child<QComboBox>("cboMode")->setCurrentIndex(method);
        QTest::mouseClick(Child<QPushButton>("cmdRun"), Qt::LeftButton);
        QVERIFY(m_window->AnsText().size() > 60);
    }
    auto* frame = Child<QGroupBox>("fraAns");
    auto* box = Child<QTextEdit>("txtAns");
    const int buttonsTop =
        std::min(Child<QPushButton>("cmdLoad")->y(), Child<QPushButton>("cmdAns")->y());
    // The box keeps its designed place; its text area ends above the buttons.
    QCOMPARE(box->geometry(), QRect(7, 16, 209, 120));
    // The viewport's corner is mapped into the frame because the buttons' y is counted from there
    // too. The box covers rows 16 to 135, and buttons designed at 1700 twips start at row 113, so
    // the viewport has to stop well short of the box.
    const QRect text(box->viewport()->mapTo(frame, QPoint(0, 0)), box->viewport()->size());
    // QRect::bottom() is the last row inside the rectangle, so a text area ending at row 112 with
    // buttons from row 113 passes: they touch without overlapping.
    QVERIFY2(text.bottom() < buttonsTop,
             qPrintable(QStringLiteral("text area ends at %1, buttons at %2")
                            .arg(text.bottom())
                            .arg(buttonsTop)));
    // Scrolled to the end, the last line lies wholly within the text area.
    QScrollBar* bar = box->verticalScrollBar();
    // Scrolling has to come before cursorRect, which answers for the current scroll position;
    // unscrolled, the end of a long report would lie below the viewport.
    bar->setValue(bar->maximum());
    QTextCursor end(box->document());
    end.movePosition(QTextCursor::End);
    // cursorRect counts from the viewport's corner; adding that corner's place in the frame makes
    // the line comparable with both the text area and the buttons.
    const QRect last = box->cursorRect(end).translated(text.topLeft());
    QVERIFY2(last.bottom() < buttonsTop && text.contains(last),
             qPrintable(QStringLiteral("last line %1..%2").arg(last.top()).arg(last.bottom())));
    // A report that fits shows no scroll bar, and the geometry of a hidden one would mean nothing.
    if (bar->isVisible()) {
        const QRect barRect(bar->mapTo(frame, QPoint(0, 0)), bar->size());
        QVERIFY2(barRect.bottom() < buttonsTop, "the down arrow lies above the buttons");
    }
    // Lines as close as the Ming design sets them: a line takes at most 1.1 em.
    const qreal em = QFontInfo(box->font()).pixelSize();
    // The distance from the first line to the next, within a block or to the next block.
    const QTextBlock first = box->document()->firstBlock();
    const QTextLayout* layout = first.layout();
    // Without a laid-out line the lineAt calls below would have nothing to read.
    QVERIFY(layout->lineCount() > 0);
    // If the first paragraph wraps, two of its own lines give the pitch. If it is a single line,
    // the distance between the tops of the first two blocks gives it, which needs a text of at
    // least two paragraphs.
    const qreal pitch =
        layout->lineCount() > 1
            ? layout->lineAt(1).y() - layout->lineAt(0).y()
            : box->document()->documentLayout()->blockBoundingRect(first.next()).top() -
                  box->document()->documentLayout()->blockBoundingRect(first).top();
    // Below one em the lines would run into each other. For an em of 13 px the upper limit is
    // round(14.3) + 0.01 = 14.01, so pitches of 13 and 14 px pass and 15 fails; the 0.01 absorbs
    // floating-point error.
    QVERIFY2(pitch >= em && pitch <= std::round(em * 1.1) + 0.01,
             qPrintable(QString::number(pitch)));
}

// The flag says which window to search for the control, since the names of the two windows go into
// one table.
void TestFontLayout::captionsFit_data() {
    QTest::addColumn<bool>("dialog");
    QTest::addColumn<QString>("name");
    const auto row = [](bool dialog, const char* name) {
        QTest::newRow(name) << dialog << QString::fromLatin1(name);
    };
    for (const char* name :
         {"cmdClean", "cmdSet", "cmdRun", "fraData", "optMan", "optWom", "lblWeight", "lblKg",
          "lblCm", "lblHigh", "lblSex", "fraAns", "cmdLoad", "cmdAns", "cboMode", "lblMode"}) {
        row(false, name);
    }
    for (const char* name :
         {"fraColor", "lblB",    "lblG",         "lblR",        "lblBak",     "lblLnk",
          "lblNic",   "lblVor",  "fraLine",      "chkVorn",     "optUser",    "optNor",
          "lblKg1",   "lblKg2",  "lblUp",        "lblDown",     "cmdUn",      "cmdNo",
          "cmdYes",   "fraMode", "chkLinkPoint", "chkOutPoint", "chkShowVor", "lblPn2"}) {
        row(true, name);
    }
}

// For a dialog row the settings window is opened beside the main window, and from there on the
// lookup and the measuring are the same for both.
void TestFontLayout::captionsFit() {
    QFETCH(bool, dialog);
    QFETCH(QString, name);
    std::unique_ptr<frmSet> settings;
    QWidget* window = m_window.get();
    if (dialog) {
        frmSetState state;
        Star::ChartSettings chart = Star::DefaultChartSettings();
        settings = std::make_unique<frmSet>(state, chart);
        settings->Load();
        settings->show();
        QVERIFY(QTest::qWaitForWindowExposed(settings.get()));
        window = settings.get();
    }
    auto* w = window->findChild<QWidget*>(name);
    QVERIFY(w);
    // The method list is sized just after it is first drawn.
    if (qobject_cast<QComboBox*>(w)) QTRY_VERIFY(FitOf(w).Needed <= FitOf(w).Room);
    const CaptionFit fit = FitOf(w);
    // A caption measured as zero wide would fit any control, so an empty or unmeasured text must
    // fail here first.
    QVERIFY(fit.Needed > 0);
    QVERIFY2(fit.Needed <= fit.Room,
             qPrintable(QStringLiteral("caption takes %1 px, its control gives %2 px")
                            .arg(fit.Needed)
                            .arg(fit.Room)));
    // A frame's caption, as drawn, ends above the controls in front of the frame's top.
    if (auto* frame = qobject_cast<QGroupBox*>(w)) {
        // The caption is measured as drawn, not from the font's height. A bottom of 0 means
        // nothing was found, which would otherwise pass the comparison with the control's top.
        const FrameCaption caption = DrawnCaption(frame);
        QVERIFY2(caption.Bottom > 0, "the caption is drawn");
        QVERIFY2(caption.Bottom <= caption.ControlTop,
                 qPrintable(QStringLiteral("caption drawn down to %1 px, a control from %2 px")
                                .arg(caption.Bottom)
                                .arg(caption.ControlTop)));
    }
    // A view change puts the other captions on the same buttons and frame.
    if (!dialog && (name == QLatin1String("cmdLoad") || name == QLatin1String("cmdAns") ||
                    name == QLatin1String("fraAns"))) {
        // The click turns the result view into the chart view, and the same control is measured
        // again with its new text. Each row has its own window, so the view need not be switched
        // back.
        QTest::mouseClick(Child<QPushButton>("cmdAns"), Qt::LeftButton);
        const CaptionFit other = FitOf(w);
        QVERIFY2(other.Needed <= other.Room, "in the chart view");
    }
}

// The label is checked twice, first by computing its width in the font the surface picks and then
// by counting coloured pixels on the image, so an error in the font metrics cannot hide an
// overlap.
void TestFontLayout::chartDateLabelEndsBeforeTheButton() {
    QVERIFY(TestFiles::WriteFile(kWeightLogFile,
                                 TestFiles::DaysLogFile({{"2027/01/30", "160", "52.5"},
                                                         {"2027/01/29", "160", "53"},
                                                         {"2027/01/28", "160", "54.2"}})));
    // The view has to change first: the second button draws the chart only in the chart view and
    // would record an entry in the result view.
    QTest::mouseClick(Child<QPushButton>("cmdAns"), Qt::LeftButton);
    QTest::mouseClick(Child<QPushButton>("cmdLoad"), Qt::LeftButton);
    auto* surface = Child<ChartSurface>("PicAns");
    const QString label = QStringLiteral("01/28-01/30");
    // "結果分析" lies in front of the surface from x 2130 twips on.
    const qreal edge = Child<QPushButton>("cmdAns")->x() - surface->x();
    // The button stands at 2230 / 15 = 148.67, rounded to 149, and the surface at 100 / 15 = 6.67,
    // rounded to 7. The difference is 142 px, exactly 2130 / 15.
    QCOMPARE(edge, 2130 / 15.0);
    // The label starts at 1100 / 15 = 73.33 px, which leaves it 68.67 px before the button.
    const QFont font = surface->TextFont(1100, 1500, 10, label);
    QVERIFY2(1100 / 15.0 + QFontMetricsF(font).horizontalAdvance(label) <= edge,
             qPrintable(QStringLiteral("label at %1 pt").arg(font.pointSizeF())));
    // And on the image: the label's colour (155, 155, 110) left of the button, none under it.
    const QImage image = surface->Image();
    // The image is in device pixels while the positions are logical ones. At a ratio of 2 the
    // button's edge at 142 px is column 284 of the image.
    const qreal ratio = image.devicePixelRatio();
    int before = 0;
    int under = 0;
    // The scan starts at the label's top left corner, so marks above it or to its left are not
    // counted.
    for (int y = int(1500 / 15.0 * ratio); y < image.height(); ++y) {
        for (int x = int(1100 / 15.0 * ratio); x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // The label's (155, 155, 110) passes all three tests, while a light background such as
            // (255, 255, 210) fails on red and on blue. The close red and green keep out strongly
            // tinted marks. The bool adds 0 or 1 to the counter of the side the pixel is on.
            const bool ink = c.red() < 235 && c.blue() < 190 && std::abs(c.red() - c.green()) < 8;
            (x < edge * ratio ? before : under) += ink;
        }
    }
    // Without a minimum amount of ink, a chart that drew no label at all would pass the check that
    // none lies under the button.
    QVERIFY2(before > 20, "the date label is drawn");
    QCOMPARE(under, 0);
}

VX_GUI_TEST_MAIN(TestFontLayout)
#include "tst_fontlayout.moc"

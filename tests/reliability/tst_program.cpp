// SPDX-License-Identifier: GPL-3.0-or-later
// The program itself in a hostile folder: a second copy started in the same folder says so
// and ends before it touches a file, the start clears what killed saves left, and a FIFO or
// a device node in place of a file neither hangs the window nor is opened.

#include <QtTest>

#include <QGroupBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <memory>

#include "ReliabilitySupport.h"
#include "chart/widgets/ChartSurface.h"
#include "history/HistoryFile.h"
#include "mainwindow/DataFolderClaim.h"
#include "mainwindow/frmVorn.h"
#include "settings/Star.h"
#include "support/GuiTest.h"

using namespace Reliability;
using TestFiles::DaysLogFile;

namespace {

const QString kAccessFailed = QStringLiteral("無法存取紀錄檔 hwdata.csv，資料未登錄!!");
const QString kFolderInUse = QStringLiteral(
    "另一個 Vornix 正在使用此資料夾的 hwdata.csv、vxset.ini、hwhistory.csv、hwlogs.ini 與 "
    "hwpending.csv，請使用已開啟的視窗!!");

// The program, started in the current folder as a desktop would start it.
class Program {
public:
    Program() {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        m_process.setProcessEnvironment(env);
        m_process.start(QStringLiteral(VX_PROGRAM), {});
        m_process.waitForStarted();
    }
    ~Program() { Kill(); }
    bool Running() const { return m_process.state() == QProcess::Running; }
    // Killed, as a crash ends it.
    void Kill() {
        m_process.kill();
        m_process.waitForFinished();
    }

private:
    QProcess m_process;
};

// The window's start writes vxset.ini when it is missing: the sign that it got that far.
bool StartedUp() {
    QElapsedTimer timer;
    timer.start();
    while (!QFileInfo::exists(Star::kSettingsFile) && timer.elapsed() < 10000) {
        QTest::qWait(20);
    }
    return QFileInfo::exists(Star::kSettingsFile);
}

struct SpecialCase {
    Special Kind;
    bool Linked;
};

// `name`, or a link by that name, is a special file; false when this machine cannot make it.
bool MakeAt(const QString& name, const SpecialCase& c) {
    const QString node = c.Linked ? name + QStringLiteral(".node") : name;
    if (!MakeSpecial(node, c.Kind)) return false;
    return !c.Linked || QFile::link(node, name);
}

void AddSpecials() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("linked");
    QTest::newRow("FIFO") << int(Special::Fifo) << false;
    QTest::newRow("link to a FIFO") << int(Special::Fifo) << true;
    QTest::newRow("character device") << int(Special::CharDevice) << false;
    QTest::newRow("link to a block device") << int(Special::BlockDevice) << true;
    QTest::newRow("socket") << int(Special::Socket) << false;
}

#define VX_MAKE_SPECIAL(name)                                                                   \
    do {                                                                                        \
        QFETCH(int, kind);                                                                      \
        QFETCH(bool, linked);                                                                   \
        if (!MakeAt(name, {Special(kind), linked})) {                                           \
            if (errno == EPERM) QSKIP("mknod is not permitted for this user: run as root");     \
            QFAIL(qPrintable(QStringLiteral("cannot make %1: %2").arg(name, strerror(errno)))); \
        }                                                                                       \
        if (Special(kind) == Special::Fifo) {                                                   \
            m_watcher = std::make_unique<FifoWatcher>(name);                                    \
            QVERIFY(m_watcher->Blocked());                                                      \
        }                                                                                       \
    } while (0)

}  // namespace

class TestProgram : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void secondCopySaysSoAndEnds();
    void startClearsStaleTemporaries();
    void specialSettingsFileAtStart_data() { AddSpecials(); }
    void specialSettingsFileAtStart();
    void specialLogOnClick_data() { AddSpecials(); }
    void specialLogOnClick();

private:
    template <typename T>
    T* Child(const char* name) {
        return GuiTest::Control<T>(m_window.get(), name);
    }
    void StartWindow() {
        m_window = std::make_unique<frmVorn>();
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    std::unique_ptr<TestFiles::ScopedCurrentDir> m_dir;
    std::unique_ptr<FifoWatcher> m_watcher;
    std::unique_ptr<frmVorn> m_window;
};

void TestProgram::init() {
    m_dir = std::make_unique<TestFiles::ScopedCurrentDir>();
    Star::Live() = Star::ChartSettings{};
}

void TestProgram::cleanup() {
    GuiTest::FailOnStrayModal();
    m_window.reset();
    if (m_watcher) QVERIFY2(m_watcher->NeverOpened(), "the FIFO was opened");
    m_watcher.reset();
    m_dir.reset();
}

// While one copy runs, a second start in its folder shows a box and ends without reading or
// writing a file; once the first is gone, even killed, the next start runs normally.
void TestProgram::secondCopySaysSoAndEnds() {
    Program first;
    QVERIFY(StartedUp());
    QVERIFY(QFile::remove(Star::kSettingsFile));  // so that a second start would show

    bool shown = false;
    GuiTest::OnNextModal([&](QWidget* modal) {
        shown = true;
        auto* box = qobject_cast<QMessageBox*>(modal);
        QVERIFY(box);
        QCOMPARE(box->windowTitle(), QStringLiteral("說明"));
        QCOMPARE(box->text(), kFolderInUse);
        // Every data file, so that one added later is named too.
        for (const QString& file : DataFiles())
            QVERIFY2(box->text().contains(file), qPrintable(file));
        QCOMPARE(box->icon(), QMessageBox::Information);
        box->accept();
    });
    {
        DataFolder::Claim claim;
        QVERIFY(!ClaimDataFolder(claim));
    }
    QVERIFY(shown);

    // The real second program stops at its box.
    Program second;
    QTest::qWait(1500);
    QVERIFY(second.Running());
    QVERIFY(!QFileInfo::exists(Star::kSettingsFile));
    second.Kill();

    first.Kill();
    {
        DataFolder::Claim claim;
        QVERIFY(ClaimDataFolder(claim));  // no box: the watchdog fails on one
    }
    Program third;
    QVERIFY(StartedUp());
}

// What saves killed before their rename left goes at the next start; copies a person made,
// named as Qt names a temporary file, and the files themselves, stay through three starts.
void TestProgram::startClearsStaleTemporaries() {
    const QByteArray log = DaysLogFile({{"2024/03/30", "170", "61.5"}});
    QVERIFY(WriteFile(kWeightLogFile, log));
    const QByteArray history = "date,height_cm,weight_kg,log\r\n2024-03-30,170,61.5,1\r\n";
    QVERIFY(WriteFile(kHistoryFile, history));
    QStringList copies = {
        QStringLiteral("hwdata.csv.OldLog"), QStringLiteral("hwdata.csv.JanFeb"),
        QStringLiteral("hwdata.csv.bakOLD"), QStringLiteral("vxset.ini.MyCopy"),
        QStringLiteral("hwdata.csv.aZafrR"), QStringLiteral("hwhistory.csv.pLmoKn")};
    for (const QString& copy : copies) QVERIFY(WriteFile(copy, copy.toLatin1()));
    for (const char* name : {".hwdata.csv.vornix-aZ4frR", ".vxset.ini.vornix-QwErTy",
                             ".hwhistory.csv.vornix-pLm0Kn"}) {
        QVERIFY(WriteFile(QString::fromLatin1(name), log));
    }
    for (int start = 1; start <= 3; ++start) {
        Program program;
        QVERIFY(StartedUp());
        program.Kill();
        QStringList left = Leftovers(m_dir->Path(), kWeightLogFile);
        left.sort();
        QStringList expected = copies + QStringList{Star::kSettingsFile, kHistoryFile};
        expected.sort();
        QCOMPARE(left, expected);
        for (const QString& copy : copies) QCOMPARE(ReadFile(copy), copy.toLatin1());
    }
    QCOMPARE(ReadFile(kWeightLogFile), log);
    QCOMPARE(ReadFile(kHistoryFile), history);
}

// The window comes up with the default settings at once; the settings OK applies the new
// settings and warns, as for any file it cannot write.
void TestProgram::specialSettingsFileAtStart() {
    VX_MAKE_SPECIAL(Star::kSettingsFile);
    const QString before = Identity(Star::kSettingsFile);
    {
        const HangGuard guard;
        StartWindow();
    }
    QCOMPARE(Star::Live(), Star::DefaultChartSettings());

    bool warned = false;
    GuiTest::OnNextModal([&](QWidget* dialog) {
        auto* pan = dialog->findChild<QLineEdit*>(QStringLiteral("txtPan"));
        pan->setFocus();
        QTest::keyClicks(pan, QStringLiteral("20"));
        GuiTest::OnNextModal([&](QWidget* modal) {
            warned = true;
            auto* box = qobject_cast<QMessageBox*>(modal);
            QVERIFY(box);
            QCOMPARE(box->text(),
                     QStringLiteral("無法寫入設定檔 vxset.ini，本次設定僅在程式結束前有效!!"));
            box->accept();
        });
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("cmdYes")),
                          Qt::LeftButton);
    });
    {
        const HangGuard guard;
        QTest::mouseClick(Child<QPushButton>("cmdSet"), Qt::LeftButton);
    }
    QVERIFY(warned);
    QCOMPARE(Star::Live().ShowPoint, std::int16_t(20));
    QCOMPARE(Identity(Star::kSettingsFile), before);
}

// Recording says it cannot use the log, in red; the chart says it cannot read it.
void TestProgram::specialLogOnClick() {
    VX_MAKE_SPECIAL(kWeightLogFile);
    const QString before = Identity(kWeightLogFile);
    StartWindow();
    QTest::keyClicks(Child<QLineEdit>("txtHigh"), "170");
    QTest::keyClicks(Child<QLineEdit>("txtWeight"), "62");
    QTest::mouseClick(Child<QPushButton>("cmdRun"), Qt::LeftButton);
    {
        const HangGuard guard;
        QTest::mouseClick(Child<QPushButton>("cmdLoad"), Qt::LeftButton);
        QCOMPARE(m_window->AnsText(), kAccessFailed);
        QCOMPARE(m_window->AnsColor(), (Rgb{255, 0, 0}));
        QTest::mouseClick(Child<QPushButton>("cmdAns"), Qt::LeftButton);
        QTest::mouseClick(Child<QPushButton>("cmdLoad"), Qt::LeftButton);
    }
    const QImage image = Child<ChartSurface>("PicAns")->Image();
    int red = 0;
    for (int y = 0; y < image.height() / 4; ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            red += c.red() > 200 && c.green() < 120 && c.blue() < 120;
        }
    }
    QVERIFY2(red > 10, "the red message stands at the top left");
    QCOMPARE(Identity(kWeightLogFile), before);
}

VX_GUI_TEST_MAIN(TestProgram)
#include "tst_program.moc"

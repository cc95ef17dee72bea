// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringList>
#include <cstdio>
#include <optional>

#include "common/Version.h"
#include "history/widgets/HistoryReportCommand.h"
#include "mainwindow/DataFolderClaim.h"
#include "mainwindow/DesktopFolder.h"
#include "mainwindow/PlatformChoice.h"
#include "mainwindow/frmVorn.h"
#include "widgets/Application.h"
#include "widgets/FixedSize.h"

namespace {

constexpr int kUsageError = 2;  // wrong arguments, as the usual command-line tools do

void Print(std::FILE* stream, const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

// Qt's own options are left to QApplication, which takes them out of argv.
void AcceptQtOptions(QCommandLineParser& parser) {
    const char* const withValue[] = {
        "style",         "stylesheet", "platform",        "platformpluginpath",
        "platformtheme", "plugin",     "qwindowgeometry", "qwindowicon",
        "qwindowtitle",  "session",    "geometry",        "qmljsdebugger"};
    const char* const flags[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};
    for (const char* name : withValue) {
        QCommandLineOption option(QString::fromLatin1(name), QString(), QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    for (const char* name : flags) {
        QCommandLineOption option(QString::fromLatin1(name));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
}

// --help, --version and wrong arguments end the program here, before anything opens a display
// or touches a file; otherwise the window starts.
// A --report request is handed back in `report` for main to run with a GUI application, which
// the PDF's fonts need.
std::optional<int> HandleCommandLine(int& argc, char* argv[], ReportRequest& report) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Vornix, a body-weight assistant with a Traditional Chinese interface.\n"
                       "It keeps hwdata.csv and vxset.ini in the current folder; started as\n"
                       "'vornix --desktop' (the menu's vornix-desktop), in $XDG_DATA_HOME/vornix,\n"
                       "by default ~/.local/share/vornix, which it creates."));
    // -platform, -style: Qt's single-dash spelling.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Displays this help and exits."));
    const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Displays the version and exits."));
    const QCommandLineOption reportTo(
        QStringLiteral("report"),
        QStringLiteral("Writes the history window's report of the current log to FILE.pdf, as\n"
                       "its print does (one A4 page and the table's further pages), without a\n"
                       "window. Exit status: 0 when written, 1 with the reason on standard\n"
                       "error."),
        QStringLiteral("FILE.pdf"));
    const QCommandLineOption range(
        QStringLiteral("range"),
        QStringLiteral("With --report: 30, 90 (the default), 365 or all days, or FROM:TO as\n"
                       "yyyy-mm-dd:yyyy-mm-dd."),
        QStringLiteral("RANGE"));
    const QCommandLineOption display(
        QStringLiteral("display"),
        QStringLiteral("With --report: daily, weekly or monthly (default: as the window starts,\n"
                       "weekly for a year of over 120 entries, monthly for all of over 400).\n"
                       "Without --report, the X display, as for any Qt program."),
        QStringLiteral("WHAT"));
    const QCommandLineOption reportLog(
        QStringLiteral("log"), QStringLiteral("With --report: log N (default: the current log)."),
        QStringLiteral("N"));
    parser.addOption(help);
    parser.addOption(version);
    for (const QCommandLineOption* o : {&reportTo, &range, &display, &reportLog}) {
        parser.addOption(*o);
    }
    AcceptQtOptions(parser);

    const bool parsed = parser.parse(arguments);
    // Without --report, -display is Qt's (the X display), which QApplication takes.
    const bool reportOnly = parsed && (parser.isSet(range) || parser.isSet(reportLog));
    if (parsed && parser.positionalArguments().isEmpty() && !parser.isSet(help) &&
        !parser.isSet(version) && !reportOnly) {
        if (!parser.isSet(reportTo)) return std::nullopt;
        report.File = parser.value(reportTo);
        return std::nullopt;
    }

    // No platform plugin: only the executable's name in the usage line needs an application.
    QCoreApplication core(argc, argv);
    const QString name = QCoreApplication::applicationName();
    QString error;
    if (!parsed) {
        error = parser.errorText();
    } else if (!parser.positionalArguments().isEmpty()) {
        error = QStringLiteral("Unexpected argument '%1'.")
                    .arg(parser.positionalArguments().constFirst());
    } else if (reportOnly && !parser.isSet(reportTo)) {
        error = QStringLiteral("--range and --log go with --report.");
    } else if (parser.isSet(reportTo) && !parser.isSet(help) && !parser.isSet(version)) {
        report.File = parser.value(reportTo);
        if (parser.isSet(range)) report.Range = parser.value(range);
        report.Display = parser.value(display);
        if (parser.isSet(reportLog)) {
            bool ok = false;
            report.Log = parser.value(reportLog).toInt(&ok);
            if (!ok || report.Log < 1) report.Log = -1;
        }
        error = ReportUsageProblem(report);
        if (error.isEmpty()) return std::nullopt;
    }
    if (!error.isEmpty()) {
        report = {};
        Print(stderr,
              QStringLiteral("%1: %2\nTry '%1 --help' for more information.\n").arg(name, error));
        return kUsageError;
    }
    if (parser.isSet(help)) {
        Print(stdout, parser.helpText());
    } else {
        Print(stdout, QStringLiteral("%1 %2\n").arg(name, QCoreApplication::applicationVersion()));
    }
    return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication::setApplicationName(QStringLiteral("vornix"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VORNIX_VERSION));
    const bool desktop = DesktopFolder::TakeOption(argc, argv);
    ReportRequest report;
    if (const std::optional<int> exitCode = HandleCommandLine(argc, argv, report)) return *exitCode;
    if (!report.File.isEmpty()) {
        // No window: the offscreen platform gives the fonts without a display.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        QGuiApplication app(argc, argv);
        // No box without a window: the reason on standard error alone.
        if (desktop) {
            if (const auto problem = DesktopFolder::Enter()) {
                Print(stderr,
                      QStringLiteral("vornix: %1：%2\n").arg(problem->Folder, problem->Reason));
                return 1;
            }
        }
        QString problem;
        const int status = RunReport(report, QDate::currentDate(), problem);
        if (status != 0) Print(stderr, QStringLiteral("vornix: %1\n").arg(problem));
        return status;
    }

    PreferX11(argc, argv);
    QApplication app(argc, argv);
    UseDesignedLook();
    KeepFixedSizeWhenMaximized();
    // Ties the window to the installed desktop entry (task bars, Wayland).
    QGuiApplication::setDesktopFileName(QStringLiteral("com.example.vornix"));
    InstallTranslations(app);
    if (desktop) {
        if (const auto problem = DesktopFolder::Enter()) {
            DesktopFolder::Report(*problem);
            return 1;
        }
    }
    DataFolder::Claim claim;  // held until the program ends
    if (!ClaimDataFolder(claim)) return 0;
    PreloadStylePixmaps();
    frmVorn window;
    window.show();
    return app.exec();
}

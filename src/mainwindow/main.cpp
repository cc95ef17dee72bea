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
#include "mainwindow/HistoryCommands.h"
#include "mainwindow/PlatformChoice.h"
#include "mainwindow/frmVorn.h"
#include "widgets/Application.h"
#include "widgets/FixedSize.h"

namespace {

// Decides from the command line what one run does, then does it: print help or version, import or
// export the history, write a report, or open the main window. HandleCommandLine finishes the
// short commands itself and returns their exit code. An empty result hands control back to main,
// where a filled report.File selects the report and an empty one the window. Qt allows one
// application object at a time, so the parser's own is gone before main makes the GUI one. In each
// kind of run started with the desktop option, the data folder is entered before any work that
// uses files there.
constexpr int kUsageError = 2;  // wrong arguments, as the usual command-line tools do

// Converts to the locale's 8-bit encoding for the terminal. The temporary byte array lives until
// fputs returns, so its pointer stays valid. The flush puts the text out at once, which keeps
// standard output and standard error in order when both go to one place.
void Print(std::FILE* stream, const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

// Qt's own options are left to QApplication, which takes them out of argv.
void AcceptQtOptions(QCommandLineParser& parser) {
    // These take a value, and the parser has to know it: without the entry, "-platform offscreen"
    // would be refused as an unknown option. "display" is left out because HandleCommandLine
    // declares it itself, and the parser does not accept one name twice.
    const char* const withValue[] = {
        "style",         "stylesheet", "platform",        "platformpluginpath",
        "platformtheme", "plugin",     "qwindowgeometry", "qwindowicon",
        "qwindowtitle",  "session",    "geometry",        "qmljsdebugger"};
    const char* const flags[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};
    for (const char* name : withValue) {
        QCommandLineOption option(QString::fromLatin1(name), QString(), QStringLiteral("value"));
        // Declared only so that parsing succeeds; --help lists the program's own options.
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
std::optional<int> HandleCommandLine(int& argc, char* argv[], bool desktop, ReportRequest& report) {
    // No application object exists yet, so QCoreApplication::arguments() cannot be used. Argument
    // 0 stays in the list because parse() takes the first entry for the program's name and skips
    // it.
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
    const QCommandLineOption import(
        QStringLiteral("import"),
        QStringLiteral("Imports the weights of FILE (a spreadsheet's CSV, another tracker's "
                       "export, hwdata.csv or this program's export) into hwhistory.csv, "
                       "without a window: each line not imported on standard error, a summary "
                       "on standard output. Exit status 0 when something was imported or "
                       "everything was already there, 1 when nothing could be."),
        QStringLiteral("FILE"));
    const QCommandLineOption log(QStringLiteral("log"),
                                 QStringLiteral("With --import: into log N (default: the current "
                                                "log, or the file's own log column). With "
                                                "--report: the report of log N (default: the "
                                                "current log)."),
                                 QStringLiteral("N"));
    const QCommandLineOption newLog(QStringLiteral("new-log"),
                                    QStringLiteral("With --import: into a new log."));
    const QCommandLineOption height(
        QStringLiteral("height"),
        QStringLiteral("With --import: the height of entries without one, 135 to 210 (default: "
                       "the log's newest height)."),
        QStringLiteral("CM"));
    const QCommandLineOption replace(
        QStringLiteral("replace"),
        QStringLiteral("With --import: a date recorded with another weight takes the file's "
                       "weight (default: the recorded weight stays)."));
    const QCommandLineOption dryRun(QStringLiteral("dry-run"),
                                    QStringLiteral("With --import: reports, and writes nothing."));
    const QCommandLineOption exportTo(
        QStringLiteral("export"),
        QStringLiteral("Writes the history in its plain form to FILE, as Ctrl+E does, without "
                       "a window."),
        QStringLiteral("FILE"));
    const QCommandLineOption reportTo(
        QStringLiteral("report"),
        QStringLiteral("Writes the history window's report of the current log to FILE.pdf, as "
                       "its print does (one A4 page, the table's further pages), without a "
                       "window. Exit status 0 when written, 1 with the reason on standard "
                       "error."),
        QStringLiteral("FILE.pdf"));
    const QCommandLineOption range(
        QStringLiteral("range"),
        QStringLiteral("With --report: 30, 90 (the default), 365 or all days, or FROM:TO as "
                       "yyyy-mm-dd:yyyy-mm-dd."),
        QStringLiteral("RANGE"));
    const QCommandLineOption display(
        QStringLiteral("display"),
        QStringLiteral("With --report: daily, weekly or monthly (default: as the window starts, "
                       "weekly for a year of over 120 entries, monthly for all of over 400). "
                       "Without --report, the X display, as for any Qt program."),
        QStringLiteral("WHAT"));
    parser.addOption(help);
    parser.addOption(version);
    for (const QCommandLineOption* o : {&import, &log, &newLog, &height, &replace, &dryRun,
                                        &exportTo, &reportTo, &range, &display})
        parser.addOption(*o);
    AcceptQtOptions(parser);

    // parse() reports a failure through its result and errorText(), whereas process() would need
    // an application object and would end the program by itself. Each flag below is tied to
    // `parsed`, so after a failed parse they are all false and the first branch of the error chain
    // takes over.
    const bool parsed = parser.parse(arguments);
    const bool reporting = parsed && parser.isSet(reportTo);
    const bool command = parsed && (parser.isSet(import) || parser.isSet(exportTo) || reporting);
    // --log goes with either; without --report, -display is Qt's (the X display).
    const bool importOnly =
        parsed && ((parser.isSet(log) && !reporting) || parser.isSet(newLog) ||
                   parser.isSet(height) || parser.isSet(replace) || parser.isSet(dryRun));
    // --range has no meaning without --report, even beside --import. --display is not tested this
    // way, since alone it must still start the window.
    const bool reportOnly = parsed && parser.isSet(range) && !reporting;
    // The plain window start leaves here, before any application object is made. An option without
    // its partner counts as not plain: "--log 2" alone sets importOnly, goes on to the checks
    // below and ends as a usage error.
    if (parsed && parser.positionalArguments().isEmpty() && !parser.isSet(help) &&
        !parser.isSet(version) && !command && !importOnly && !reportOnly) {
        return std::nullopt;
    }

    // No platform plugin: only the executable's name in the usage line needs an application.
    QCoreApplication core(argc, argv);
    // main sets this name before the call, so messages begin with it whatever the executable is
    // called.
    const QString name = QCoreApplication::applicationName();
    QString error;
    HistoryCommands::ImportOptions options;
    // The first matching branch wins, so each later one may rely on the earlier ones having
    // failed: once the --import branch is reached, --export, --report and a repeated value are
    // ruled out. The chain also runs when --help or --version is given, so "--help extra" is a
    // usage error and prints no help.
    if (!parsed) {
        error = parser.errorText();
    } else if (!parser.positionalArguments().isEmpty()) {
        error = QStringLiteral("Unexpected argument '%1'.")
                    .arg(parser.positionalArguments().constFirst());
    } else if (parser.isSet(import) && parser.isSet(exportTo)) {
        error = QStringLiteral("--import and --export cannot be given together.");
    } else if (reporting && (parser.isSet(import) || parser.isSet(exportTo))) {
        error = QStringLiteral("--report cannot be given with --import or --export.");
    } else if (reportOnly) {
        error = QStringLiteral("--range goes with --report.");
    } else if (importOnly && !parser.isSet(import)) {
        error = QStringLiteral(
            "--log, --new-log, --height, --replace and --dry-run go with "
            "--import.");
    } else if (parser.isSet(log) && parser.isSet(newLog)) {
        error = QStringLiteral("--log and --new-log cannot be given together.");
    } else if (parser.values(import).size() > 1 || parser.values(exportTo).size() > 1 ||
               parser.values(log).size() > 1 || parser.values(height).size() > 1) {
        // value() would silently take the last one, so "--log 1 --log 2" would use log 2. Repeated
        // flags such as --replace change nothing and are let through.
        error = QStringLiteral("An option is given more than once.");
    } else if (reporting) {
        report.File = parser.value(reportTo);
        if (parser.isSet(range)) report.Range = parser.value(range);
        report.Display = parser.value(display);
        if (parser.isSet(log)) {
            // toInt() gives 0 for text that is no number, so "abc", "0" and "-5" all end as -1. A
            // missing --log leaves the field at its default instead.
            bool ok = false;
            report.Log = parser.value(log).toInt(&ok);
            if (!ok || report.Log < 1) report.Log = -1;
        }
        // Called once all the fields are filled in, as it judges the request as a whole; an empty
        // text means that nothing is wrong.
        error = ReportUsageProblem(report);
    } else if (parser.isSet(import)) {
        options.File = parser.value(import);
        options.DryRun = parser.isSet(dryRun);
        options.Choice.Replace = parser.isSet(replace);
        if (parser.isSet(newLog)) options.Choice.Into = ImportChoice::Target::NewLog;
        // Without --log or --new-log, Into keeps its default. The two cannot both arrive here, as
        // the chain has refused that pair.
        if (parser.isSet(log)) {
            bool ok = false;
            options.Choice.Log = parser.value(log).toInt(&ok);
            options.Choice.Into = ImportChoice::Target::Log;
            if (!ok || options.Choice.Log < 1)
                error = QStringLiteral("--log takes a log number from 1.");
        }
        if (parser.isSet(height)) {
            // The bounds themselves are accepted: 135 and 210 pass, 134.9 does not. The test is
            // written as "not inside" so that a NaN, for which every comparison is false, is
            // refused too.
            bool ok = false;
            options.Choice.Height = parser.value(height).toDouble(&ok);
            // The main window's bounds.
            if (!ok || !(options.Choice.Height >= 135 && options.Choice.Height <= 210))
                error = QStringLiteral("--height takes a height from 135 to 210 cm.");
        }
    }
    if (!error.isEmpty()) {
        // The report branch may have filled this in before its check failed; the caller gets no
        // half-valid request back.
        report = {};
        Print(stderr,
              QStringLiteral("%1: %2\nTry '%1 --help' for more information.\n").arg(name, error));
        return kUsageError;
    }
    // The report needs fonts, so a GUI application, which main makes after this one is gone.
    if (reporting && !parser.isSet(help) && !parser.isSet(version)) return std::nullopt;
    report = {};
    if (!parser.isSet(help) && !parser.isSet(version)) {
        // Started as the menu's program would be: in the data folder.
        if (desktop) {
            if (const auto problem = DesktopFolder::Enter()) {
                Print(stderr,
                      QStringLiteral("%1: %2: %3\n").arg(name, problem->Folder, problem->Reason));
                return 1;
            }
        }
        // With neither --help nor --version, only import and export are left here: the plain start
        // and the report have returned and every other combination has set an error. That is why
        // the export needs no test of its own.
        if (parser.isSet(import)) return HistoryCommands::Import(options, QDate::currentDate());
        return HistoryCommands::Export(parser.value(exportTo));
    }
    // When both are given, --help wins over --version.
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
    // Has to come before the parsing, because the parser declares no such option and would refuse
    // it as unknown.
    const bool desktop = DesktopFolder::TakeOption(argc, argv);
    ReportRequest report;
    // Tests whether there is a code, not its value: an exit code of 0 after --help still ends the
    // program here.
    if (const std::optional<int> exitCode = HandleCommandLine(argc, argv, desktop, report))
        return *exitCode;
    if (!report.File.isEmpty()) {
        // No window: the offscreen platform gives the fonts without a display.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        QGuiApplication app(argc, argv);
        // No box without a window: the reason on standard error alone.
        if (desktop) {
            if (const auto problem = DesktopFolder::Enter()) {
                Print(stderr,
                      QStringLiteral("vornix: %1: %2\n").arg(problem->Folder, problem->Reason));
                return 1;
            }
        }
        QString problem;
        const int status = RunReport(report, QDate::currentDate(), problem);
        if (status != 0) Print(stderr, QStringLiteral("vornix: %1\n").arg(problem));
        return status;
    }

    // Comes before QApplication, whose constructor settles the platform; a later change would have
    // no effect.
    PreferX11(argc, argv);
    QApplication app(argc, argv);
    UseDesignedLook();
    KeepFixedSizeWhenMaximized();
    // Ties the window to the installed desktop entry (task bars, Wayland).
    QGuiApplication::setDesktopFileName(QStringLiteral("com.example.vornix"));
    // Done before the window is built, so that texts looked up in its constructor can already be
    // translated.
    InstallTranslations(app);
    // The program keeps its files in the current folder, so this must come before the claim and
    // before the window.
    if (desktop) {
        if (const auto problem = DesktopFolder::Enter()) {
            DesktopFolder::Report(*problem);
            return 1;
        }
    }
    // Declared before the window because locals are destroyed in reverse order: the window is gone
    // before the claim is given up.
    DataFolder::Claim claim;  // held until the program ends
    if (!ClaimDataFolder(claim)) return 0;
    PreloadStylePixmaps();
    frmVorn window;
    window.show();
    return app.exec();
}

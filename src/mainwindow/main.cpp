// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringList>
#include <cstdio>
#include <optional>

#include "common/Version.h"
#include "mainwindow/DataFolderClaim.h"
#include "mainwindow/DesktopFolder.h"
#include "mainwindow/PlatformChoice.h"
#include "mainwindow/frmVorn.h"
#include "widgets/Application.h"
#include "widgets/FixedSize.h"

namespace {

// Takes the process from its arguments to the event loop. The command line is settled first, so
// help, version and errors yield an exit code while no QApplication exists. After that the
// platform is chosen, the application is made and set up, and the data folder is entered and
// claimed. The window comes last, since its constructor already loads the settings.
constexpr int kUsageError = 2;  // wrong arguments, as the usual command-line tools do

// The converted bytes are a temporary that lives until fputs returns, so the pointer stays valid
// for the call.
void Print(std::FILE* stream, const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

// Qt's own options are left to QApplication, which takes them out of argv.
void AcceptQtOptions(QCommandLineParser& parser) {
    // The parser refuses options it was not told of, so Qt's have to be declared. These take a
    // value: declared as plain flags, "-platform xcb" would leave "xcb" as a positional argument,
    // which ends the program with a usage error.
    const char* const withValue[] = {
        "style",   "stylesheet",      "platform",     "platformpluginpath", "platformtheme",
        "plugin",  "qwindowgeometry", "qwindowicon",  "qwindowtitle",       "session",
        "display", "geometry",        "qmljsdebugger"};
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
std::optional<int> HandleCommandLine(int& argc, char* argv[]) {
    // The program's name stays in as the first entry, because parse() skips that entry.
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
    parser.addOption(help);
    parser.addOption(version);
    AcceptQtOptions(parser);

    const bool parsed = parser.parse(arguments);
    if (parsed && parser.positionalArguments().isEmpty() && !parser.isSet(help) &&
        !parser.isSet(version)) {
        return std::nullopt;
    }

    // No platform plugin: only the executable's name in the usage line needs an application.
    QCoreApplication core(argc, argv);
    const QString name = QCoreApplication::applicationName();
    if (!parsed || !parser.positionalArguments().isEmpty()) {
        // A successful parse gets here only through a positional argument: "vornix foo" reports
        // "Unexpected argument 'foo'.", and of several just the first is named.
        const QString error = parsed ? QStringLiteral("Unexpected argument '%1'.")
                                           .arg(parser.positionalArguments().constFirst())
                                     : parser.errorText();
        Print(stderr,
              QStringLiteral("%1: %2\nTry '%1 --help' for more information.\n").arg(name, error));
        return kUsageError;
    }
    // Help wins when both help and version are given.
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
    // Has to come before the parser, which does not declare --desktop and would refuse it.
    const bool desktop = DesktopFolder::TakeOption(argc, argv);
    // The test is whether a code is present, not its value: --help returns 0 and still ends the
    // program here.
    if (const std::optional<int> exitCode = HandleCommandLine(argc, argv)) return *exitCode;

    PreferX11(argc, argv);
    QApplication app(argc, argv);
    UseDesignedLook();
    KeepFixedSizeWhenMaximized();
    // Ties the window to the installed desktop entry (task bars, Wayland).
    QGuiApplication::setDesktopFileName(QStringLiteral("com.example.vornix"));
    InstallTranslations(app);
    // Comes before the claim and the window, because the data files are looked for in the current
    // folder.
    if (desktop) {
        if (const auto problem = DesktopFolder::Enter()) {
            DesktopFolder::Report(*problem);
            return 1;
        }
    }
    // Declared before the window and after the application, so on return the window goes first,
    // then the claim, then the application.
    DataFolder::Claim claim;  // held until the program ends
    // Without the claim no window is made, and the exit code still reports success.
    if (!ClaimDataFolder(claim)) return 0;
    PreloadStylePixmaps();
    frmVorn window;
    window.show();
    return app.exec();
}

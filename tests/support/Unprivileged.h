// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Permissions do not bind root, and CI runs the tests as root. A row about a read-only file
// or folder then runs again in a child copy of the test program as the user nobody, whose
// result is the row's: the row is tested everywhere, never skipped.

#include <grp.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QString>
#include <QTest>

namespace Unprivileged {

inline constexpr uid_t kNobody = 65534;

// In a child before it runs anything: the user nobody, with no supplementary groups.
inline void DropToNobody() {
    if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) {
        ::_exit(120);
    }
}

// The current test function and data row, run by this program as nobody. Empty when the row
// passed there, else what went wrong, with the child's output.
inline QString RunRowAsNobody() {
    // A child still root would start another child, and so on.
    if (qEnvironmentVariableIsSet("VX_AS_NOBODY")) return QStringLiteral("still root as nobody");
    const QString function = QString::fromLatin1(QTest::currentTestFunction());
    const QString tag = QString::fromUtf8(QTest::currentDataTag());
    const QString row = tag.isEmpty() ? function : function + QLatin1Char(':') + tag;
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), QDir::tempPath());  // root's home is closed to nobody
    env.insert(QStringLiteral("VX_AS_NOBODY"), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.setWorkingDirectory(QDir::tempPath());
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.setChildProcessModifier([] { DropToNobody(); });
    child.start(QCoreApplication::applicationFilePath(), {row});
    if (!child.waitForFinished(120000)) return QStringLiteral("the row as nobody did not end");
    const QString out = QString::fromUtf8(child.readAll());
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        return child.exitCode() == 120 ? QStringLiteral("could not become the user nobody")
                                       : QStringLiteral("the row failed as nobody:\n") + out;
    }
    // Passed, not skipped.
    const QString passed = QStringLiteral("::%1(%2)").arg(function, tag);
    const bool pass = out.split(QLatin1Char('\n'))
                          .filter(QStringLiteral("PASS   : "))
                          .join(QLatin1Char('\n'))
                          .contains(tag.isEmpty() ? function : passed);
    if (!pass || out.contains(QStringLiteral("SKIP   : "))) {
        return QStringLiteral("the row did not pass as nobody:\n") + out;
    }
    return {};
}

}  // namespace Unprivileged

// At the start of a row that needs permissions to bind: as root, the row runs as nobody and
// this returns from the test function with its result; otherwise the row goes on here.
#define VX_AS_NOBODY_WHEN_ROOT()                                    \
    do {                                                            \
        if (::geteuid() == 0) {                                     \
            const QString problem = Unprivileged::RunRowAsNobody(); \
            QVERIFY2(problem.isEmpty(), qPrintable(problem));       \
            return;                                                 \
        }                                                           \
    } while (false)

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Permissions do not bind root, and CI runs the tests as root. A row about a read-only file
// or folder then runs on in a child process as the user nobody, whose result is the row's:
// the row is tested everywhere, never skipped.

#include <cstdio>

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <QString>
#include <QTest>

namespace Unprivileged {

inline constexpr uid_t kNobody = 65534;
inline constexpr gid_t kNogroup = 65534;

// In a child before it runs anything: the user nobody, with no supplementary groups.
inline void DropToNobody() {
    if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) {
        ::_exit(120);
    }
}

// The rest of a test row as nobody. As root, Start forks: the child hands `folder` (the row's
// scratch folder) to nobody, becomes nobody and goes on with the row; when the row's scope
// ends, passed or failed, the child ends with that result. The parent waits for it. Not
// root, or not `wanted`, nothing happens and the row goes on as it is.
class Row {
public:
    static Row Start(bool wanted, const QString& folder) {
        Row row;
        if (!wanted || ::geteuid() != 0) return row;
        std::fflush(stdout);
        std::fflush(stderr);
        const pid_t pid = ::fork();
        if (pid < 0) {
            row.m_role = Role::Parent;  // m_passed stays false
            return row;
        }
        if (pid == 0) {
            row.m_role = Role::Child;
            if (::chown(QFile::encodeName(folder).constData(), kNobody, kNogroup) != 0) {
                ::_exit(121);
            }
            DropToNobody();
            if (::geteuid() == 0) ::_exit(122);
            return row;
        }
        row.m_role = Role::Parent;
        int status = 0;
        if (::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
            row.m_passed = WEXITSTATUS(status) == 0;
        }
        return row;
    }

    Row(Row&& other) noexcept : m_role(other.m_role), m_passed(other.m_passed) {
        other.m_role = Role::Here;
    }
    Row(const Row&) = delete;
    Row& operator=(const Row&) = delete;
    ~Row() {
        if (m_role != Role::Child) return;
        std::fflush(stdout);
        std::fflush(stderr);
        ::_exit(QTest::currentTestFailed() ? 1 : 0);
    }

    bool InParent() const { return m_role == Role::Parent; }
    bool Passed() const { return m_passed; }

private:
    Row() = default;
    enum class Role { Here, Parent, Child } m_role = Role::Here;
    bool m_passed = false;
};

}  // namespace Unprivileged

// At the scope of the whole test function, after its scratch folder is made: when `wanted`
// and root, the rest of the function runs as nobody in a child, and the parent takes the
// child's result and returns.
#define VX_AS_NOBODY_WHEN_ROOT(wanted, folder)                                          \
    const Unprivileged::Row vxAsNobody = Unprivileged::Row::Start((wanted), (folder));  \
    if (vxAsNobody.InParent()) {                                                        \
        QVERIFY2(vxAsNobody.Passed(), "the row failed as the user nobody (see above)"); \
        return;                                                                         \
    }

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Helpers shared by the weight log tests: the file helpers of every test, and a file size limit
// that makes any write beyond it fail like a full disk.

#include <csignal>
#include <initializer_list>

#include <sys/resource.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "support/TestFiles.h"
#include "support/Unprivileged.h"
#include "weightlog/WeightLog.h"

namespace LogTest {

using TestFiles::LogFile;
using TestFiles::ReadFile;
using TestFiles::ScopedCurrentDir;
using TestFiles::WriteFile;

// Writes past `bytes` fail with EFBIG for as long as this lives, also for root.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = SIG_DFL;
};

}  // namespace LogTest

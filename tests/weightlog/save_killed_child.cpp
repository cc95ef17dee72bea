// SPDX-License-Identifier: GPL-3.0-or-later
// Saves a full log to argv[1], but is killed by SIGKILL as soon as the write reaches
// argv[2] bytes: a crash in the middle of a save, at a point the test knows.

#include <csignal>
#include <cstdlib>

#include <sys/resource.h>
#include <unistd.h>

#include <QString>

#include "weightlog/WeightLog.h"

namespace {

void DieMidWrite(int) {
    static const char marker[] = "killed mid-write\n";
    (void)!::write(STDOUT_FILENO, marker, sizeof marker - 1);
    ::kill(::getpid(), SIGKILL);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    WeightLog log;
    for (auto& entry : log) entry = {"2024/03/15", 170, 60.5f};

    std::signal(SIGXFSZ, DieMidWrite);
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = rlim_t(std::atoll(argv[2]));
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 3;

    SaveWeightLog(log, QString::fromLocal8Bit(argv[1]));
    return 0;  // reached only when the save did not hit the limit
}

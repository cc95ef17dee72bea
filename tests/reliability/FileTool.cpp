// SPDX-License-Identifier: GPL-3.0-or-later
// The file commands of the program as a process of their own, for tests that run them under
// injected faults, kill them, or run two at once.
//   vx_filetool record HEIGHT WEIGHT YYYY/MM/DD   the "資料列管" click; prints what it shows
//   vx_filetool save-settings UPLINE              the settings OK; prints saved or refused
//   vx_filetool save FILE TEXT                    a save through SafeFile; prints saved or why
//   vx_filetool delete YYYY-MM-DD LOG             deletes that entry from the record as the
//                                                 history window does; prints changed or the
//                                                 box's text
//   vx_filetool claim                             claims the current folder as the program's
//                                                 start does; prints the result and, when
//                                                 claimed, holds it until stdin closes

#include <cstdio>

#include <unistd.h>

#include <QCoreApplication>
#include <QDate>

#include "common/DataFolder.h"
#include "common/SafeFile.h"
#include "settings/Star.h"
#include "weightlog/DataFiles.h"
#include "weightlog/RecordChange.h"
#include "weightlog/RecordCommand.h"

namespace {

int Print(const QString& text) {
    std::printf("%s\n", text.toUtf8().constData());
    std::fflush(stdout);
    return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const QString command = args.value(0);
    if (command == QLatin1String("record") && args.size() == 4) {
        AssessmentState state;
        state.Height = args[1].toDouble();
        state.Weight = args[2].toDouble();
        WeightLog log;
        bool asked = false;
        const RecordOutcome out = RecordTodaysEntry(
            state, log, QDate::fromString(args[3], QStringLiteral("yyyy/MM/dd")), [&] {
                asked = true;
                return true;
            });
        // The history's warning, when there is one, on a line of its own.
        return Print((asked ? QStringLiteral("asked; ") : QString()) +
                     (out.ShowText ? out.Text : QStringLiteral("nothing shown")) +
                     (out.HistoryWarning.isEmpty()
                          ? QString()
                          : QStringLiteral("\nhistory: ") + out.HistoryWarning));
    }
    if (command == QLatin1String("save-settings") && args.size() == 2) {
        Star::ChartSettings s = Star::DefaultChartSettings();
        s.UpLine = args[1].toDouble();
        return Print(Star::SaveSettingsFile(s) ? QStringLiteral("saved")
                                               : QStringLiteral("refused"));
    }
    if (command == QLatin1String("save") && args.size() == 3) {
        const FileResult saved = SafeFile::WriteWhole(args[1], args[2].toUtf8());
        return Print(saved ? QStringLiteral("saved") : FileProblemText(saved.Error()));
    }
    if (command == QLatin1String("delete") && args.size() == 3) {
        const QDate date = QDate::fromString(args[1], Qt::ISODate);
        const int log = args[2].toInt();
        const RecordState state = LoadRecord();
        std::vector<HistoryEntry> chosen;
        for (const HistoryEntry& e : state.Entries) {
            if (e.Date == date && e.Log == log) chosen.push_back(e);
        }
        if (chosen.empty()) return Print(QStringLiteral("no such entry"));
        const RecordCommit commit =
            CommitChange(HistoryChange::Delete(state.Entries, chosen).Change);
        return Print(commit.Ok ? QStringLiteral("changed") : CommitProblemText(commit));
    }
    if (command == QLatin1String("claim") && args.size() == 1) {
        DataFolder::Claim claim;
        const auto result = claim.Take(DataFiles());
        Print(result == DataFolder::Claim::Claimed         ? QStringLiteral("claimed")
              : result == DataFolder::Claim::HeldByAnother ? QStringLiteral("held by another")
                                                           : QStringLiteral("not lockable"));
        if (result == DataFolder::Claim::Claimed) {
            char byte;
            while (::read(STDIN_FILENO, &byte, 1) > 0) {
            }
        }
        return 0;
    }
    std::fprintf(stderr,
                 "usage: vx_filetool record H W DATE | save-settings UPLINE | delete DATE LOG | "
                 "save FILE TEXT | claim\n");
    return 2;
}

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// The folder that holds the data files, claimed by one running copy of the program.
namespace DataFolder {

// Two copies working in one folder would each save over entries and settings the other
// wrote after it loaded them. The claim is a lock on the folder itself (flock): it needs no
// file of its own, and the system drops it when the program ends in any way, so a crash
// never leaves a stale claim behind.
class Claim {
public:
    enum Result {
        Claimed,        // this copy holds the folder until the Claim is destroyed
        HeldByAnother,  // another running copy holds it
        NotLockable,    // the folder cannot be opened or locked (some network file systems)
    };
    Claim() = default;
    ~Claim();
    Claim(const Claim&) = delete;
    Claim& operator=(const Claim&) = delete;

    // Once claimed, removes what saves of the `files` interrupted by a kill or a crash left
    // in the folder: only the hidden temporaries of SafeFile::IsTemporaryName, so a copy a
    // person keeps beside a file ("hwdata.csv.OldLog") is never touched. With the claim held,
    // no save of this program is running there. A file that is a link is saved beside its
    // target, so that folder is cleared too, of the temporaries named after the target only.
    Result Take(const QStringList& files, const QString& folder = QStringLiteral("."));

private:
    int m_fd = -1;
};

}  // namespace DataFolder

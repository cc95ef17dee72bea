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
    // in the folder (see IsStaleTemporary): with the claim held, no save of this program is
    // running there.
    Result Take(const QStringList& files, const QString& folder = QStringLiteral("."));

private:
    int m_fd = -1;
};

// True for the temporary file a save of `file` writes before it renames it into place:
// "<file>." and six random letters, as QSaveFile names it. A name a person would give a
// copy ("backup", "Backup", "BACKUP") is never taken for one: six letters of one case, or a
// capital and five small letters, do not count. About one temporary name in 21 looks like
// that and is left in place; a lost copy would be worse than a stray file.
bool IsStaleTemporary(const QByteArray& name, const QByteArray& file);

}  // namespace DataFolder

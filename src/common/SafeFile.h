// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QString>

#include "common/FileError.h"

// Whole-file reads and writes of the two data files. Files are bytes: nothing is transcoded.
namespace SafeFile {

// The two files are a few hundred bytes; only damage or a wrong file comes near this. Lines
// that would need more are refused as unreadable rather than cut, and a save never writes
// more, so whatever is saved reads back.
inline constexpr qint64 kMaxReadBytes = 4 * 1024 * 1024;

// What a name stands for, links followed. Anything but a regular file (a FIFO, a socket, a
// device, a folder, a link that leads nowhere) is Refused: it is never opened or replaced.
enum class Kind { Missing, Regular, Refused };
Kind Probe(const QString& path);

// Replaces the file atomically: until the new content is complete and synced to disk, the
// old file stays whole, so a crash, a kill, a full disk or a failing disk loses nothing.
// Through a link, the link stays and its target is replaced; the owner, group and mode of
// the old file are kept when the process may set them. A new file gets the mode of `modeOf`
// when that file exists, else the usual mode of a new file; either way it is written while
// private to its owner (0600). Fails, with nothing changed and the reason given, when the
// file cannot be written, is not a regular file, or its owner took its write permission
// away. The path is used as bytes, relative to the current folder, whose own name is never
// looked at: any folder name works.
FileResult WriteWhole(const QString& path, const QByteArray& bytes, const QString& modeOf = {});

// The name of the temporary file a save of `file` writes before it renames it into place:
// hidden, with the program's marker and six random letters or digits
// (".hwdata.csv.vornix-a1B2c3"), a form no one gives a file of their own. Where the file
// system allows it, the content is written into an unnamed file that gets this name only
// just before the rename.
bool IsTemporaryName(const QByteArray& name, const QByteArray& file);

// When `path` is a link: calls `visit` with the folder (a descriptor, valid during the call)
// and the name of the file its chain ends at, where a save of `path` puts its temporary.
// Nothing happens for a name that is no link or a chain that does not resolve.
void AtLinkTarget(const QString& path,
                  const std::function<void(int folder, const QByteArray& name)>& visit);

struct ReadLimits {
    // No default: a count of 0 would read nothing and make every file look empty.
    explicit ReadLimits(int maxLines, qint64 maxBytes = kMaxReadBytes)
        : MaxLines(maxLines), MaxBytes(maxBytes) {}
    int MaxLines;
    qint64 MaxBytes;  // the lines read must end within this many bytes
};

// The first lines of the file, each read to its end and given without its line end (CR LF,
// LF or a lone CR); lines after them are not read, lines that are not there are missing
// from the result. An error when the file is missing, cannot be read, is not a regular file,
// or its lines run past the byte bound.
FileValue<std::vector<QByteArray>> ReadLeadingLines(const QString& path, ReadLimits limits);

// The whole file as its bytes; the errors of ReadLeadingLines, TooLarge past `maxBytes`.
FileValue<QByteArray> ReadWhole(const QString& path, qint64 maxBytes = kMaxReadBytes);

}  // namespace SafeFile

#pragma once

#include <optional>
#include <vector>

#include <QByteArray>
#include <QString>

// Whole-file reads and writes of the two data files. Files are bytes: nothing is transcoded.
namespace SafeFile {

// Replaces the file atomically: until the new content is complete and flushed, the old
// file stays whole, so a crash, a kill or a full disk mid-way loses nothing.
bool WriteWhole(const QString& path, const QByteArray& bytes);

struct ReadLimits {
    int MaxLines = 0;
    int MaxLineBytes = 1024;           // a longer line is cut; the rest of it is skipped
    qint64 MaxTotalBytes = 64 * 1024;  // a damaged or huge file costs no more than this
};

// The first lines of the file, each without its line end (LF, or CR LF). Lines that are
// not there are simply missing from the result. nullopt when the file cannot be read.
std::optional<std::vector<QByteArray>> ReadLeadingLines(const QString& path, ReadLimits limits);

// True when something by that name exists (a file, or a folder in the file's place).
bool Exists(const QString& path);

}  // namespace SafeFile

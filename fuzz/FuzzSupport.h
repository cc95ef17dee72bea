// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Shared by the fuzz targets: a property check that stops the run, and scratch files.

#include <cstdio>
#include <cstdlib>
#include <memory>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

// A broken property is a finding like a crash: abort, so libFuzzer keeps the input.
#define VX_FUZZ_CHECK(condition)                                                                   \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "property failed: %s (%s:%d)\n", #condition, __FILE__, __LINE__); \
            std::abort();                                                                          \
        }                                                                                          \
    } while (0)

namespace Fuzz {

// One folder per process for the files a target loads and saves; in memory when possible,
// because every input is written and read back a few times.
inline QString Scratch(const QString& name) {
    static const std::unique_ptr<QTemporaryDir> dir = [] {
        const QString shm = QStringLiteral("/dev/shm");
        const QFileInfo info(shm);
        const QString base = info.isDir() && info.isWritable() ? shm : QDir::tempPath();
        auto made = std::make_unique<QTemporaryDir>(base + QStringLiteral("/vx-fuzz-XXXXXX"));
        VX_FUZZ_CHECK(made->isValid());
        return made;
    }();
    return dir->filePath(name);
}

inline void WriteRaw(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    VX_FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    VX_FUZZ_CHECK(file.write(bytes) == bytes.size());
}

inline QByteArray ReadRaw(const QString& path) {
    QFile file(path);
    VX_FUZZ_CHECK(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

// The lines of `bytes`, each ended by CR LF, LF or a lone CR; a last line without an end
// counts too. Written plainly, as a second opinion on the program's own reader.
inline QList<QByteArray> SplitLines(const QByteArray& bytes) {
    QList<QByteArray> lines;
    QByteArray line;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c != '\r' && c != '\n') {
            line += c;
            continue;
        }
        lines.append(line);
        line.clear();
        if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    }
    if (!line.isEmpty()) lines.append(line);
    return lines;
}

// The same lines with other ends: `ends` in turn.
inline QByteArray WithLineEnds(const QByteArray& bytes, const QList<QByteArray>& ends) {
    QByteArray out;
    const QList<QByteArray> lines = SplitLines(bytes);
    for (qsizetype i = 0; i < lines.size(); ++i) out += lines[i] + ends[i % ends.size()];
    return out;
}

// Piece `index` of the input split at 0xFF bytes; a missing piece is empty.
inline QByteArray Piece(const QByteArray& input, int index) {
    qsizetype start = 0;
    for (int i = 0; i < index; ++i) {
        const qsizetype next = input.indexOf('\xff', start);
        if (next < 0) return {};
        start = next + 1;
    }
    const qsizetype end = input.indexOf('\xff', start);
    return input.mid(start, end < 0 ? -1 : end - start);
}

}  // namespace Fuzz

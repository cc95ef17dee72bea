// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <utility>

#include <QString>

// Why a read or a write of a file failed: the system's errno, or one of the reasons the
// program knows itself when no system call failed. Every text the user reads about it comes
// from FileProblemText, so a box never speaks the system's English.
struct FileError {
    enum class Why {
        System,           // Errno holds the system's reason (0: none was given)
        NotRegular,       // a folder, FIFO, socket or device where a file should be
        DanglingLink,     // a link whose target is missing; Target names it
        LinkLoop,         // a link loop or a chain of too many links
        TooLarge,         // the file is past the byte bound of every file of the program
        WouldBeTooLarge,  // a save would write past that bound
        NoFreeName,       // every temporary name tried was taken
        NothingWritten,   // the system took none of the bytes given to it
        ReadOnly,         // the file has no write permission for its owner
    };
    Why Reason = Why::System;
    int Errno = 0;
    QString Path;    // the file as the program named it
    QString Target;  // for DanglingLink: what the link points at

    static FileError FromErrno(int error, QString path) {
        return {Why::System, error, std::move(path), {}};
    }
    static FileError Because(Why why, QString path) { return {why, 0, std::move(path), {}}; }
};

// The reason for the user, in the program's own words, whatever the locale: what follows
// 「原因：」 in a box ("hwhistory.csv 不是一般檔案", "磁碟空間不足").
QString FileProblemText(const FileError& error);

// What a file operation gives back: success, or why not. Tested as a bool, so a caller that
// only asks whether it worked reads as before.
class [[nodiscard]] FileResult {
public:
    FileResult() = default;
    FileResult(FileError error) : m_failed(true), m_error(std::move(error)) {}  // NOLINT
    explicit operator bool() const { return !m_failed; }
    const FileError& Error() const { return m_error; }

private:
    bool m_failed = false;
    FileError m_error;
};

// A value read from a file, or why it could not be read. Used as the std::optional it
// replaces: tested as a bool, read through * and ->.
template <typename T>
class [[nodiscard]] FileValue {
public:
    FileValue(T value) : m_value(std::move(value)) {}                          // NOLINT
    FileValue(FileError error) : m_failed(true), m_error(std::move(error)) {}  // NOLINT
    explicit operator bool() const { return !m_failed; }
    bool has_value() const { return !m_failed; }
    const T& operator*() const& { return m_value; }
    T& operator*() & { return m_value; }
    const T* operator->() const { return &m_value; }
    T* operator->() { return &m_value; }
    const FileError& Error() const { return m_error; }

private:
    T m_value{};
    bool m_failed = false;
    FileError m_error;
};

// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/FileError.h"

#include <cerrno>
#include <cstring>

namespace {

// The last part of a path: the box names the file, its folder is known from the action.
QString NameOf(const QString& path) {
    // Without a slash the index is -1 and the path is returned whole; "data/log.csv" has it at 4,
    // so the text from 5 on, "log.csv", is returned. A path ending in a slash gives an empty name.
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? path : path.mid(slash + 1);
}

// Listed codes return from the switch; any other leaves it through default and is worded from its
// symbol or number below. `path` matters only to EISDIR.
QString SystemText(int error, const QString& path) {
    switch (error) {
        case 0:
            return QStringLiteral("原因不明");
        case ENOENT:
            return QStringLiteral("找不到檔案或資料夾");
        case EACCES:
            return QStringLiteral("沒有存取權限");
        case EPERM:
            return QStringLiteral("系統不允許這項操作");
        case EROFS:
            return QStringLiteral("檔案所在的磁碟為唯讀");
        case ENOSPC:
            return QStringLiteral("磁碟空間不足");
        case EDQUOT:
            return QStringLiteral("已超過磁碟配額");
        case ENOTDIR:
            return QStringLiteral("路徑中有一項不是資料夾");
        case EISDIR:
            return QStringLiteral("%1 是資料夾，不是檔案").arg(NameOf(path));
        case ELOOP:
            return QStringLiteral("連結形成迴圈或層數過多");
        case ENAMETOOLONG:
            return QStringLiteral("檔名或路徑過長");
        case EIO:
            return QStringLiteral("磁碟或裝置讀寫錯誤");
        case EMFILE:
            return QStringLiteral("程式開啟的檔案過多");
        case ENFILE:
            return QStringLiteral("系統開啟的檔案過多");
        case ENXIO:
            return QStringLiteral("裝置不存在或未連接");
        case ENODEV:
            return QStringLiteral("裝置不存在或未連接");
        case EBUSY:
            return QStringLiteral("檔案或裝置正在使用中");
        case ETXTBSY:
            return QStringLiteral("檔案正被執行中的程式使用");
        case EFBIG:
            return QStringLiteral("檔案超過系統允許的大小");
        case ENOMEM:
            return QStringLiteral("記憶體不足");
        case ESTALE:
            return QStringLiteral("網路磁碟上的檔案已失效");
        case EXDEV:
            return QStringLiteral("無法跨磁碟搬移檔案");
        case EOPNOTSUPP:
            return QStringLiteral("檔案系統不支援這項操作");
        // Worded like EOPNOTSUPP. On Linux ENOTSUP has the same value as EOPNOTSUPP, so a case of
        // its own would be a duplicate label.
        case EINVAL:
            return QStringLiteral("檔案系統不支援這項操作");
        default:
            break;
    }
    // A rare one: its symbolic name, which a helper can look up, never the locale's text.
    if (const char* name = ::strerrorname_np(error)) {
        return QStringLiteral("系統錯誤 %1").arg(QLatin1String(name));
    }
    // Reached when the C library has no symbol for the number, which is then shown in decimal.
    return QStringLiteral("系統錯誤 %1").arg(error);
}

}  // namespace

// The switch has no default, so a compiler that warns about unhandled enumerators can point out a
// new Why without a text.
QString FileProblemText(const FileError& error) {
    switch (error.Reason) {
        case FileError::Why::System:
            return SystemText(error.Errno, error.Path);
        case FileError::Why::NotRegular:
            return QStringLiteral("%1 不是一般檔案").arg(NameOf(error.Path));
        case FileError::Why::DanglingLink:
            // The target is given in full, not through NameOf, since it may lie in another folder
            // than the link.
            return QStringLiteral("連結的目標 %1 不存在").arg(error.Target);
        case FileError::Why::LinkLoop:
            // Because() leaves Errno at 0, which would read as an unknown reason, so ELOOP is
            // passed explicitly.
            return SystemText(ELOOP, error.Path);
        case FileError::Why::TooLarge:
            // Fixed text, whatever limit the read was given; the static_assert in SafeFile.cpp
            // ties it to kMaxReadBytes.
            return QStringLiteral("檔案超過 4 MB");
        case FileError::Why::WouldBeTooLarge:
            return QStringLiteral("檔案將超過 4 MB");
        case FileError::Why::NoFreeName:
            // The 100 repeats kNameAttempts in SafeFile.cpp; change both together.
            return QStringLiteral("暫存檔的名稱試了 100 個都已被占用");
        case FileError::Why::NothingWritten:
            return QStringLiteral("系統沒有寫入任何資料");
        case FileError::Why::ReadOnly:
            return QStringLiteral("%1 已設為唯讀，不會被取代").arg(NameOf(error.Path));
    }
    // Only a Reason outside the enumerators gets here.
    return SystemText(0, error.Path);
}

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <vector>

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>

// A weight table as people have them: another tracker's export, a spreadsheet saved as text,
// hwdata.csv or the history's own export. Read leniently: the encoding, the delimiter, the
// columns and the date form are found in the file, and every line is either a row or a reason.
namespace WeightTable {

// How a/b/yyyy is read when the file's own dates do not tell.
enum class DayOrder { Unknown, DayFirst, MonthFirst };

struct Row {
    int Line = 0;  // from 1, as an editor counts them
    QDate Date;
    int Seconds = -1;   // the time of day, when the file gives one
    double Height = 0;  // cm; 0 when the file gives none
    double Weight = 0;  // kg; from pounds rounded to a tenth
    int Log = 0;        // the file's log column; 0 when it has none
};

struct Unreadable {
    int Line = 0;
    QString Text;  // 「第 12 行：日期無法辨識」
};

// A column the reader took, for the import dialog: 日期 from "dateTime", column 1.
struct Column {
    QString Role;   // 日期, 時間, 體重, 身高, 紀錄檔編號
    QString Name;   // the header's own text, empty without a header
    int Index = 0;  // from 0
};

struct Table {
    bool Ok = false;
    QString Problem;   // why nothing of the file could be read: 「找不到日期欄」
    QString Encoding;  // UTF-8, UTF-16, Big5
    char Delimiter = ',';
    bool DecimalComma = false;
    bool Header = false;
    bool LogFile = false;  // hwdata.csv's own form
    bool Pounds = false;
    bool HasLog = false;  // a log column, as the history's export has
    std::vector<Column> Columns;
    QStringList DateForms;  // the forms the dates were read in: yyyy-mm-dd, dd.mm.yyyy
    // a/b/yyyy dates that the file does not decide: they are read only with an order given.
    bool NeedsDayOrder = false;
    std::vector<Row> Rows;  // file order
    std::vector<Unreadable> Bad;
};

inline constexpr qint64 kMaxBytes = 4 * 1024 * 1024;
inline constexpr double kPound = 0.45359237;  // kg, exactly by definition

Table Read(const QByteArray& bytes, DayOrder order = DayOrder::Unknown);
// The file through the program's own reads: a FIFO, a device or a folder is never opened.
Table ReadFile(const QString& path, DayOrder order = DayOrder::Unknown);

// What the dialog shows of the file's form: 「UTF-8，逗號分隔，有標題列」 and the like.
QString FormText(const Table& table);
// 「日期：dateTime（第 1 欄）」, one for each column taken.
QStringList ColumnTexts(const Table& table);

}  // namespace WeightTable

// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/widgets/HistoryTableModel.h"

#include <algorithm>

#include <QBrush>
#include <QColor>

#include "common/NumberText.h"

namespace {

// Past this many separate runs of rows a fresh start is cheaper than moving rows one run at a
// time; a change or a recording comes nowhere near it.
constexpr int kMaxRuns = 256;

const QString kDateForm = QStringLiteral("yyyy/MM/dd");

// Rows newest first; at most one entry a day within a log.
bool Newer(const HistoryEntry& a, const HistoryEntry& b) {
    return a.Date > b.Date;
}

}  // namespace

HistoryTableModel::HistoryTableModel(QObject* parent)
    : QAbstractTableModel(parent), m_today(QDate::currentDate()) {}

int HistoryTableModel::RowOf(const QDate& date) const {
    const HistoryEntry key{date, 0, 0, 0};
    const auto at = std::lower_bound(m_rows.begin(), m_rows.end(), key, Newer);
    return at != m_rows.end() && at->Date == date ? int(at - m_rows.begin()) : -1;
}

void HistoryTableModel::SetEntries(const std::vector<HistoryEntry>& entries) {
    const std::vector<HistoryEntry> next(entries.rbegin(), entries.rend());
    // First only counted: how many runs of rows come or go.
    int runs = 0;
    {
        std::size_t r = 0;
        std::size_t k = 0;
        int last = 0;  // 1 removing, 2 inserting
        while (r < m_rows.size() || k < next.size()) {
            int now = 0;
            if (r < m_rows.size() && k < next.size() && m_rows[r].Date == next[k].Date) {
                ++r;
                ++k;
            } else if (k == next.size() || (r < m_rows.size() && Newer(m_rows[r], next[k]))) {
                now = 1;
                ++r;
            } else {
                now = 2;
                ++k;
            }
            if (now != 0 && now != last) ++runs;
            last = now;
        }
    }
    if (runs > kMaxRuns) {
        beginResetModel();
        m_rows = next;
        endResetModel();
        return;
    }

    // Row by row, in the order the view shows them: a run that went is removed, a run that
    // came is inserted, a row of the same date whose values changed is told so.
    int p = 0;
    std::size_t k = 0;
    while (std::size_t(p) < m_rows.size() || k < next.size()) {
        if (std::size_t(p) < m_rows.size() && k < next.size() &&
            m_rows[std::size_t(p)].Date == next[k].Date) {
            if (!(m_rows[std::size_t(p)] == next[k])) {
                m_rows[std::size_t(p)] = next[k];
                emit dataChanged(index(p, 0), index(p, ColumnCount - 1));
            }
            ++p;
            ++k;
            continue;
        }
        if (k == next.size() ||
            (std::size_t(p) < m_rows.size() && Newer(m_rows[std::size_t(p)], next[k]))) {
            int end = p;
            while (std::size_t(end) < m_rows.size() &&
                   (k == next.size() || Newer(m_rows[std::size_t(end)], next[k]))) {
                ++end;
            }
            beginRemoveRows({}, p, end - 1);
            m_rows.erase(m_rows.begin() + p, m_rows.begin() + end);
            endRemoveRows();
            continue;
        }
        std::size_t stop = k;
        while (stop < next.size() &&
               (std::size_t(p) == m_rows.size() || Newer(next[stop], m_rows[std::size_t(p)]))) {
            ++stop;
        }
        beginInsertRows({}, p, p + int(stop - k) - 1);
        m_rows.insert(m_rows.begin() + p, next.begin() + std::ptrdiff_t(k),
                      next.begin() + std::ptrdiff_t(stop));
        endInsertRows();
        p += int(stop - k);
        k = stop;
    }
}

int HistoryTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

int HistoryTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant HistoryTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(m_rows.size())) return {};
    const HistoryEntry& e = m_rows[std::size_t(index.row())];
    const bool future = m_today.isValid() && e.Date > m_today;
    switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            switch (index.column()) {
                case DateColumn:
                    return e.Date.toString(kDateForm);
                case HeightColumn:
                    return NumberText::DoubleText(e.Height);
                case WeightColumn:
                    return NumberText::SingleText(e.Weight);
                default:
                    return {};
            }
        case Qt::TextAlignmentRole:
            return int(index.column() == DateColumn ? Qt::AlignLeft | Qt::AlignVCenter
                                                    : Qt::AlignRight | Qt::AlignVCenter);
        case Qt::ForegroundRole:
            if (future) return QBrush(QColor(192, 0, 0));
            return {};
        case Qt::ToolTipRole:
            if (future) return QStringLiteral("日期在今天之後");
            return {};
        default:
            return {};
    }
}

QVariant HistoryTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    switch (section) {
        case DateColumn:
            return QStringLiteral("日期");
        case HeightColumn:
            return QStringLiteral("身高（公分）");
        case WeightColumn:
            return QStringLiteral("體重（公斤）");
        default:
            return {};
    }
}

Qt::ItemFlags HistoryTableModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (m_editable && index.isValid()) f |= Qt::ItemIsEditable;
    return f;
}

bool HistoryTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !index.isValid() || !Edit) return false;
    using HistoryChange::Column;
    static constexpr Column kColumns[] = {Column::Date, Column::Height, Column::Weight};
    // Copied: a change replaces the rows.
    const HistoryEntry entry = m_rows[std::size_t(index.row())];
    return Edit(entry, kColumns[index.column()], value.toString());
}

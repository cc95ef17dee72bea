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

// The rows first fetched: several screens of the tallest window, so that a range shorter than
// this is shown whole at once, as before, and a scroll of a few pages fetches nothing.
constexpr std::size_t kFirstBatch = 1000;

const QString kDateForm = QStringLiteral("yyyy/MM/dd");

// Row `row` of entries held oldest first.
HistoryEntry NewestFirst(const HistoryView::EntrySpan& entries, std::size_t row) {
    return entries[entries.size() - 1 - row];
}

}  // namespace

HistoryTableModel::HistoryTableModel(QObject* parent)
    : QAbstractTableModel(parent), m_today(QDate::currentDate()) {}

int HistoryTableModel::RowOf(const QDate& date) const {
    const HistoryView::EntrySpan& all = m_entries->Entries;
    const auto at =
        std::lower_bound(all.begin(), all.end(), date,
                         [](const HistoryEntry& e, const QDate& d) { return e.Date < d; });
    return at != all.end() && (*at).Date == date ? int(all.end() - at) - 1 : -1;
}

HistoryEntry HistoryTableModel::EntryAt(int row) const {
    const auto at = std::size_t(row);
    if (!m_next) return NewestFirst(m_entries->Entries, at);
    return at < m_newRows ? NewestFirst(m_next->Entries, at)
                          : NewestFirst(m_entries->Entries, m_oldFrom + at - m_newRows);
}

int HistoryTableModel::EntryCount() const {
    return int(m_entries->Entries.size());
}

std::size_t HistoryTableModel::Rows() const {
    return m_next ? m_newRows + (m_oldEnd - m_oldFrom) : m_fetched;
}

void HistoryTableModel::SetEntries(const std::vector<HistoryEntry>& entries) {
    SetEntries(std::make_shared<const HistoryView::Selection>(HistoryView::Whole(entries)));
}

void HistoryTableModel::SetEntries(std::shared_ptr<const HistoryView::Selection> entries) {
    if (!entries) entries = std::make_shared<const HistoryView::Selection>();
    const HistoryView::EntrySpan& old = m_entries->Entries;
    const HistoryView::EntrySpan& next = entries->Entries;
    // Only the fetched rows are compared and moved; the new rows fetched are the first batch,
    // or as many as reach back to the oldest row fetched before, so that the view's place,
    // selection and current cell, all among those, stay.
    const std::size_t oldCount = m_fetched;
    std::size_t nextCount = std::min(next.size(), kFirstBatch);
    if (oldCount > 0) {
        const QDate edge = old.DateAt(old.size() - oldCount);
        const auto from =
            std::lower_bound(next.begin(), next.end(), edge,
                             [](const HistoryEntry& e, const QDate& d) { return e.Date < d; });
        nextCount = std::max(nextCount, std::size_t(next.end() - from));
    }
    // Dates decide the walk; a whole entry is read only where the dates agree.
    const auto wasDate = [&](std::size_t i) { return old.DateAt(old.size() - 1 - i); };
    const auto comesDate = [&](std::size_t i) { return next.DateAt(next.size() - 1 - i); };
    const auto was = [&](std::size_t i) { return NewestFirst(old, i); };
    const auto comes = [&](std::size_t i) { return NewestFirst(next, i); };
    // First only counted: how many runs of rows come or go.
    int runs = 0;
    {
        std::size_t r = 0;
        std::size_t k = 0;
        int last = 0;  // 1 removing, 2 inserting
        while (r < oldCount || k < nextCount) {
            int now = 0;
            if (r < oldCount && k < nextCount && wasDate(r) == comesDate(k)) {
                ++r;
                ++k;
            } else if (k == nextCount || (r < oldCount && wasDate(r) > comesDate(k))) {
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
    m_changing = true;
    if (runs > kMaxRuns) {
        beginResetModel();
        m_entries = std::move(entries);
        m_fetched = nextCount;
        endResetModel();
        m_changing = false;
        return;
    }

    // Row by row, in the order the view shows them: a run that went is removed, a run that
    // came is inserted, a row of the same date whose values changed is told so. Meanwhile the
    // rows are the first m_newRows of the new ones, then the old ones from m_oldFrom on.
    m_next = entries;
    m_newRows = 0;
    m_oldFrom = 0;
    m_oldEnd = oldCount;
    std::size_t r = 0;
    std::size_t k = 0;
    while (r < oldCount || k < nextCount) {
        if (r < oldCount && k < nextCount && wasDate(r) == comesDate(k)) {
            const bool changed = !(was(r) == comes(k));
            m_oldFrom = ++r;
            m_newRows = ++k;
            if (changed) emit dataChanged(index(int(k) - 1, 0), index(int(k) - 1, ColumnCount - 1));
            continue;
        }
        if (k == nextCount || (r < oldCount && wasDate(r) > comesDate(k))) {
            std::size_t end = r;
            while (end < oldCount && (k == nextCount || wasDate(end) > comesDate(k))) ++end;
            beginRemoveRows({}, int(k), int(k + end - r) - 1);
            m_oldFrom = r = end;
            endRemoveRows();
            continue;
        }
        std::size_t stop = k;
        while (stop < nextCount && (r == oldCount || comesDate(stop) > wasDate(r))) ++stop;
        beginInsertRows({}, int(k), int(stop) - 1);
        m_newRows = k = stop;
        endInsertRows();
    }
    m_entries = std::move(entries);
    m_fetched = nextCount;
    m_next.reset();
    m_changing = false;
}

bool HistoryTableModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && !m_changing && m_fetched < m_entries->Entries.size();
}

void HistoryTableModel::fetchMore(const QModelIndex& parent) {
    if (!canFetchMore(parent)) return;
    // Each batch as large as the rows fetched so far: a drag to the oldest row takes a few
    // steps, a look a few screens down costs little.
    const std::size_t batch = std::max(kFirstBatch, m_fetched);
    FetchTo(int(std::min(m_entries->Entries.size(), m_fetched + batch)) - 1);
}

void HistoryTableModel::FetchTo(int row) {
    const std::size_t end = std::min(m_entries->Entries.size(), std::size_t(std::max(row, -1) + 1));
    if (m_changing || end <= m_fetched) return;
    m_changing = true;
    beginInsertRows({}, int(m_fetched), int(end) - 1);
    m_fetched = end;
    endInsertRows();
    m_changing = false;
}

int HistoryTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(Rows());
}

int HistoryTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant HistoryTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(Rows())) return {};
    const HistoryEntry e = EntryAt(index.row());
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
    const HistoryEntry entry = EntryAt(index.row());
    return Edit(entry, kColumns[index.column()], value.toString());
}

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QAbstractTableModel>
#include <QDate>

#include "history/HistoryChange.h"
#include "history/HistoryFile.h"
#include "history/HistoryView.h"

// The history window's table: one log's entries, newest first, each cell written only when
// the view asks for it. A new set of entries changes only the rows that differ, so the view
// keeps its selection, its current cell and its place. The rows are fetched as the view is
// scrolled (canFetchMore / fetchMore): the view keeps a record for every row it is told of,
// which for a whole 4 MiB history would cost more than its entries.
class HistoryTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Columns { DateColumn, HeightColumn, WeightColumn, ColumnCount };

    explicit HistoryTableModel(QObject* parent = nullptr);

    // `entries` oldest first, one log, as HistoryView::Select gives them.
    void SetEntries(const std::vector<HistoryEntry>& entries);
    // The same without a copy: the model shows the window's selection, kept shared.
    void SetEntries(std::shared_ptr<const HistoryView::Selection> entries);
    // Row `row` of all the entries, fetched or not.
    HistoryEntry EntryAt(int row) const;
    // The row of the entry of that date among all the entries, or -1. It may lie past
    // rowCount(): FetchTo(row) before it is used as an index.
    int RowOf(const QDate& date) const;
    // All the entries' rows, fetched or not.
    int EntryCount() const;
    // Fetches the rows up to `row` (at most all of them).
    void FetchTo(int row);
    void FetchAll() { FetchTo(EntryCount() - 1); }

    // Whether cells may be edited: not while the history cannot be read.
    void SetEditable(bool editable) { m_editable = editable; }
    void SetToday(const QDate& today) { m_today = today; }
    // What an edit of a cell does: true when the change was made. The model itself changes
    // only through SetEntries.
    std::function<bool(const HistoryEntry&, HistoryChange::Column, const QString&)> Edit;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

private:
    std::size_t Rows() const;
    // Oldest first; the rows run newest first.
    std::shared_ptr<const HistoryView::Selection> m_entries =
        std::make_shared<const HistoryView::Selection>();
    // The rows the view has been told of, newest first.
    std::size_t m_fetched = 0;
    // While SetEntries moves the view from the old rows to these: the first m_newRows rows are
    // these, the rest the old ones from m_oldFrom up to m_oldEnd.
    std::shared_ptr<const HistoryView::Selection> m_next;
    std::size_t m_newRows = 0;
    std::size_t m_oldFrom = 0;
    std::size_t m_oldEnd = 0;
    // Within a change of rows nothing more is fetched (Qt's model tester asks for it there).
    bool m_changing = false;
    bool m_editable = true;
    QDate m_today;
};

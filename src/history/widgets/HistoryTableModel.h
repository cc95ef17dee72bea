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
// keeps its selection, its current cell and its place.
class HistoryTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Columns { DateColumn, HeightColumn, WeightColumn, ColumnCount };

    explicit HistoryTableModel(QObject* parent = nullptr);

    // `entries` oldest first, one log, as HistoryView::Select gives them.
    void SetEntries(const std::vector<HistoryEntry>& entries);
    // The same without a copy: the model shows the window's selection, kept shared.
    void SetEntries(std::shared_ptr<const HistoryView::Selection> entries);
    HistoryEntry EntryAt(int row) const;
    // The row of the entry of that date, or -1.
    int RowOf(const QDate& date) const;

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

private:
    std::size_t Rows() const;
    // Oldest first; the rows run newest first.
    std::shared_ptr<const HistoryView::Selection> m_entries =
        std::make_shared<const HistoryView::Selection>();
    // While SetEntries moves the view from the old rows to these: the first m_newRows rows are
    // these, the rest the old ones from m_oldFrom on.
    std::shared_ptr<const HistoryView::Selection> m_next;
    std::size_t m_newRows = 0;
    std::size_t m_oldFrom = 0;
    bool m_editable = true;
    QDate m_today;
};

/*
 * Keeps the ids of opened documents by menu row, in parallel columns of equal length, so that a
 * row is the same index in each. Growing and removing rows touch all columns together, which is
 * why the first can stand for the row count. Zero marks an empty cell, so calls that take an id
 * turn it away.
 */
#include "tray/CMenuMessageTable.h"

#include <algorithm>

#include "tray/TrayCommands.h"

namespace pelwick {

CMenuMessageTable::CMenuMessageTable() { SetRowCount(kInitialRows); }

void CMenuMessageTable::SetRowCount(int nRows) {
    for (auto& column : m_columns) column.resize(static_cast<std::size_t>(std::max(nRows, 0)));
}

int CMenuMessageTable::RowCount() const { return static_cast<int>(m_columns[0].size()); }

// Growth goes in steps: where the menu limit allows row 20, entering it turns the initial 20 rows
// into 40.
void CMenuMessageTable::Add(DocumentId nDocument, int nRow) {
    // Rows come from the menus, which name no row beyond their limit.
    if (nDocument == kNoDocument || nRow < 0 || nRow >= kMaxMenuRows) return;
    while (nRow >= RowCount()) SetRowCount(RowCount() + kGrowthRows);
    const auto nCell = static_cast<std::size_t>(nRow);
    const auto holds = [&](const auto& column) { return column[nCell] == nDocument; };
    if (std::any_of(m_columns.begin(), m_columns.end(), holds)) return;
    for (auto& column : m_columns) {
        if (column[nCell] == kNoDocument) {
            column[nCell] = nDocument;
            return;
        }
    }
}

std::optional<int> CMenuMessageTable::FindRow(DocumentId nDocument) const {
    if (nDocument == kNoDocument) return std::nullopt;
    for (const auto& column : m_columns) {
        const auto it = std::find(column.begin(), column.end(), nDocument);
        if (it != column.end()) return static_cast<int>(it - column.begin());
    }
    return std::nullopt;
}

void CMenuMessageTable::RemoveRow(int nRow) {
    if (nRow < 0 || nRow >= RowCount()) return;
    for (auto& column : m_columns) column.erase(column.begin() + nRow);
}

// Clears cells only; unlike RemoveRow it leaves the rows' numbers as they are.
void CMenuMessageTable::Forget(DocumentId nDocument) {
    if (nDocument == kNoDocument) return;
    for (auto& column : m_columns) std::replace(column.begin(), column.end(), nDocument, kNoDocument);
}

}  // namespace pelwick

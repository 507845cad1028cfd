#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace pelwick {

// The read windows an agent opened, by the message row they were opened
// from: up to kColumns documents per row. Documents are named by ids that
// are never reused, so a closed window's id can never be taken for a
// later one's. User-interface thread only.
class CMenuMessageTable {
public:
    using DocumentId = std::uint64_t;
    // An empty cell.
    static constexpr DocumentId kNoDocument = 0;
    static constexpr int kColumns = 20;
    static constexpr int kInitialRows = 20;
    static constexpr int kGrowthRows = 20;

    CMenuMessageTable();

    void SetRowCount(int nRows);
    int RowCount() const;
    // Enters the document in the first free cell of the row, growing the
    // table as needed; nothing when it is there already or the row is full.
    void Add(DocumentId nDocument, int nRow);
    // The row of the first cell, column by column, that holds the document.
    std::optional<int> FindRow(DocumentId nDocument) const;
    // Removes the row; the rows after it move up by one, as the server's
    // numbers do after a deletion.
    void RemoveRow(int nRow);
    // Empties every cell that holds the document: its window has closed.
    void Forget(DocumentId nDocument);

private:
    std::array<std::vector<DocumentId>, kColumns> m_columns;
};

}  // namespace pelwick

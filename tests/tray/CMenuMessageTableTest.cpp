/*
 * Checks the table that links the document ids of open windows to message rows of the menu, and
 * the source of those ids. Rows come in steps of twenty up to a hundred, and each holds up to
 * twenty ids. Entries that do not fit are dropped without an error, so the tests look for them
 * with FindRow(), which gives nullopt for an id that is not there.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

#include "tray/CMenuMessageTable.h"
#include "tray/CTrayCommands.h"

namespace pelwick::test {
namespace {

using Table = CMenuMessageTable;

TEST(MenuMessageTableTest, GrowsInStepsOfTwentyRowsToHoldTheRow) {
    struct Case {
        int nRow;
        int nRowCount;
    };
    // Rows count from 0, so row 19 still fits in 20 rows while row 20 needs 40, and row 57 rounds
    // up to 60.
    const Case cases[] = {{0, 20}, {19, 20}, {20, 40}, {57, 60}, {99, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nRow);
        Table table;
        table.Add(7, c.nRow);
        EXPECT_EQ(table.RowCount(), c.nRowCount);
        EXPECT_EQ(table.FindRow(7), c.nRow);
    }
}

TEST(MenuMessageTableTest, RowsNoMenuNamesAndTheEmptyIdEnterNothing) {
    Table table;
    // Row 99 is the last one accepted. 100 and -1 are refused without growing the table, which has
    // 20 rows from the start.
    table.Add(7, 100);
    table.Add(8, -1);
    table.Add(Table::kNoDocument, 3);
    EXPECT_EQ(table.RowCount(), 20);
    EXPECT_EQ(table.FindRow(7), std::nullopt);
    EXPECT_EQ(table.FindRow(8), std::nullopt);
    EXPECT_EQ(table.FindRow(Table::kNoDocument), std::nullopt);
}

TEST(MenuMessageTableTest, ARowHoldsTwentyDocumentsEachOnce) {
    Table table;
    // Ids 1 to 20 fill the row; 21 finds no free cell and is dropped, and does not push out an
    // older id.
    for (Table::DocumentId nId = 1; nId <= 21; ++nId) table.Add(nId, 4);
    table.Add(1, 4);  // already there
    for (Table::DocumentId nId = 1; nId <= 20; ++nId) EXPECT_EQ(table.FindRow(nId), 4);
    EXPECT_EQ(table.FindRow(21), std::nullopt);
    // A cell freed by a closed window takes the next one.
    table.Forget(5);
    table.Add(21, 4);
    EXPECT_EQ(table.FindRow(5), std::nullopt);
    EXPECT_EQ(table.FindRow(21), 4);
}

TEST(MenuMessageTableTest, RemovingARowMovesTheLaterRowsUp) {
    Table table;
    table.Add(30, 3);
    table.Add(31, 3);
    table.Add(50, 5);
    table.Add(10, 1);
    // Both ids of row 3 go with it. Id 50 moves from row 5 to 4, id 10 stays in row 1 above the
    // gap, and 20 rows become 19.
    table.RemoveRow(3);
    EXPECT_EQ(table.RowCount(), 19);
    EXPECT_EQ(table.FindRow(30), std::nullopt);
    EXPECT_EQ(table.FindRow(31), std::nullopt);
    EXPECT_EQ(table.FindRow(50), 4);
    EXPECT_EQ(table.FindRow(10), 1);
    // The 19 rows left are 0 to 18, so 19 is the first number beyond them.
    table.RemoveRow(19);  // beyond the rows: nothing
    EXPECT_EQ(table.RowCount(), 19);
}

TEST(MenuMessageTableTest, FindRowAnswersTheFirstColumnThatHoldsTheDocument) {
    // The agent enters a document once; the lookup order still decides
    // between cells that hold the same id.
    Table table;
    table.Add(1, 0);
    table.Add(9, 0);  // column 1 of row 0
    table.Add(9, 5);  // column 0 of row 5
    // The search goes down column 0 of every row before it turns to column 1, so row 5 wins over
    // the lower row 0.
    EXPECT_EQ(table.FindRow(9), 5);
    // Clears both cells that hold the id; with one left, the next lookup would still find a row.
    table.Forget(9);
    EXPECT_EQ(table.FindRow(9), std::nullopt);
    EXPECT_EQ(table.FindRow(1), 0);
}

TEST(DocumentIdTest, IdsAreNeverReusedAcrossThreads) {
    constexpr int kThreads = 4;
    constexpr int kIdsEach = 1000;
    // One vector per thread, all made before the threads start, so the threads share nothing but
    // the id source under test.
    std::vector<std::vector<std::uint64_t>> ids(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&ids, t] {
            for (int i = 0; i < kIdsEach; ++i) ids[t].push_back(CTrayCommands::NextDocumentId());
        });
    }
    for (auto& thread : threads) thread.join();
    // A set drops duplicates, so it reaches 4000 entries only if all 4 x 1000 ids differ.
    std::set<std::uint64_t> unique;
    for (const auto& some : ids) unique.insert(some.begin(), some.end());
    EXPECT_EQ(unique.size(), static_cast<std::size_t>(kThreads * kIdsEach));
    EXPECT_EQ(unique.count(Table::kNoDocument), 0u);
}

}  // namespace
}  // namespace pelwick::test

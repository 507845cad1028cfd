/*
 * Checks the filter dialog's logic against an in-memory profile and a scripted user interface.
 * Open reads four keys of the mailbox section into a CFilterSettings, the test changes that value
 * as a user would, and OnOk writes it back. Reset works on the value alone, so its effect reaches
 * the profile only through a later OnOk. Texts must come and go exactly as typed, blanks included.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "config/CFilterForm.h"
#include "config/SettingsMessages.h"
#include "fakes/CMemoryProfileStore.h"
#include "fakes/CScriptedUserInterface.h"

namespace pelwick::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class FilterFormTest : public ::testing::Test {
protected:
    // The section has to be set before Open or OnOk, since both work on that section's keys.
    FilterFormTest() { m_form.SetMailboxSection("3"); }

    CMemoryProfileStore m_store;
    CScriptedUserInterface m_ui;
    // Has to be declared after the store and the user interface, because members are initialised
    // in that order and the form is built on both.
    CFilterForm m_form{m_store, m_ui};
};

TEST_F(FilterFormTest, OpeningReadsTheFourKeysInOrderAndWritesNothing) {
    m_store.Seed("3", "FilterTo", "me@");
    m_store.Seed("3", "FilterFrom", " boss ");
    m_store.Seed("3", "FilterSubject", "[list]");
    m_store.Seed("3", "FilterReverseFlag", "1");
    const CFilterSettings shown = m_form.Open();
    EXPECT_THAT(m_store.KeysRead("3"),
                ElementsAre("FilterTo", "FilterFrom", "FilterSubject", "FilterReverseFlag"));
    EXPECT_EQ(shown.m_strTo, "me@");
    EXPECT_EQ(shown.m_strFrom, " boss ");
    EXPECT_EQ(shown.m_strSubject, "[list]");
    EXPECT_TRUE(shown.m_bReverse);
    EXPECT_THAT(m_store.Writes(), IsEmpty());
}

TEST_F(FilterFormTest, ReverseFlagOutsideZeroToTwoIsShownCleared) {
    // The same form is opened again for each stored text, so Open must read the profile anew. The
    // value 2 still counts as set, while -1 and 3 do not.
    for (const auto& [pStored, bShown] :
         {std::pair{"-1", false}, {"0", false}, {"1", true}, {"2", true}, {"3", false}}) {
        m_store.Seed("3", "FilterReverseFlag", pStored);
        EXPECT_EQ(m_form.Open().m_bReverse, bShown) << pStored;
    }
}

TEST_F(FilterFormTest, OkWritesTheFourKeysInOrderAsTyped) {
    CFilterSettings shown;
    shown.m_strTo = " to ";
    shown.m_strFrom = "from";
    shown.m_strSubject = "";
    shown.m_bReverse = true;
    EXPECT_EQ(m_form.OnOk(shown), FormOutcome::Close);
    // An empty text is written as an empty value, not skipped, so an earlier filter text is
    // overwritten.
    EXPECT_THAT(m_store.Writes(), ElementsAre("3/FilterTo= to ", "3/FilterFrom=from",
                                              "3/FilterSubject=", "3/FilterReverseFlag=1"));
}

TEST_F(FilterFormTest, ResetEmptiesTheTextsKeepsTheBoxAndWritesNothing) {
    m_store.Seed("3", "FilterTo", "a");
    m_store.Seed("3", "FilterFrom", "b");
    m_store.Seed("3", "FilterSubject", "c");
    // The profile holds no flag here, so the box that Reset keeps can only be the one in the value
    // passed to it.
    for (bool bReverse : {false, true}) {
        CFilterSettings shown = m_form.Open();
        shown.m_bReverse = bReverse;
        const CFilterSettings reset = CFilterForm::Reset(shown);
        EXPECT_EQ(reset.m_strTo, "");
        EXPECT_EQ(reset.m_strFrom, "");
        EXPECT_EQ(reset.m_strSubject, "");
        EXPECT_EQ(reset.m_bReverse, bReverse);
    }
    EXPECT_THAT(m_store.Writes(), IsEmpty());
}

TEST_F(FilterFormTest, ResetThenOkStoresEmptyTextsAndTheFlagAsItWas) {
    m_store.Seed("3", "FilterSubject", "spam");
    m_store.Seed("3", "FilterReverseFlag", "1");
    // The flag opens as 1 and passes through Reset untouched, so OK stores it again.
    EXPECT_EQ(m_form.OnOk(CFilterForm::Reset(m_form.Open())), FormOutcome::Close);
    EXPECT_EQ(m_store.Value("3", "FilterSubject"), "");
    EXPECT_EQ(m_store.Value("3", "FilterReverseFlag"), "1");
}

TEST_F(FilterFormTest, RefusedWriteIsReportedAndKeepsTheDialogOpen) {
    m_store.SetRefuseWrites(true);
    EXPECT_EQ(m_form.OnOk(CFilterSettings{}), FormOutcome::StayOpen);
    // One box appears although the save consists of four writes.
    ASSERT_EQ(m_ui.Boxes().size(), 1u);
    EXPECT_EQ(m_ui.Boxes()[0].strText, kSettingsNotWritten);
    EXPECT_EQ(m_ui.Boxes()[0].strCaption, "pelwick");
}

}  // namespace
}  // namespace pelwick::test

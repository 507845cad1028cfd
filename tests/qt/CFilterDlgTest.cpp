/*
 * Drives the filter dialog against an in-memory profile store and checks what it shows, what Reset
 * changes and what OK and Cancel write. The fixture seeds a stored filter for section "2", selects
 * that section and shows the dialog, so each test starts from the same filled fields. The tests
 * reach the widgets by object name and compare the store's list of writes.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <stdexcept>

#include "config/qt/CFilterDlg.h"
#include "fakes/CMemoryProfileStore.h"
#include "fakes/CScriptedUserInterface.h"

namespace pelwick::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class FilterDlgTest : public ::testing::Test {
protected:
    // Seeding comes first, so that the values are in the store before the dialog is pointed at the
    // section. Seeded values do not count as writes, which the checks for an empty list rely on.
    FilterDlgTest() {
        m_store.Seed("2", "FilterTo", "me@");
        m_store.Seed("2", "FilterFrom", "boss");
        m_store.Seed("2", "FilterSubject", "[list]");
        m_store.Seed("2", "FilterReverseFlag", "1");
        m_dlg.SetMailboxSection("2");
        m_dlg.show();
    }
    template <typename T>
    T* Find(const char* pName) {
        T* pWidget = m_dlg.findChild<T*>(QLatin1String(pName));
        // Throwing makes a wrong or renamed object name fail the test with that name, where a null
        // pointer would crash it.
        if (pWidget == nullptr) throw std::runtime_error(std::string("no widget ") + pName);
        return pWidget;
    }
    QString LabelOf(QWidget* pField) {
        for (QLabel* pLabel : m_dlg.findChildren<QLabel*>()) {
            if (pLabel->buddy() == pField) return pLabel->text();
        }
        // A field without a label gives an empty text, which then fails the comparison.
        return {};
    }

    CMemoryProfileStore m_store;
    CScriptedUserInterface m_ui;
    // Declared last, as it is built from the store and the user interface: it is created after
    // them and destroyed before them.
    CFilterDlg m_dlg{m_store, m_ui};
};

TEST_F(FilterDlgTest, ShowsTheStoredFilterWithItsTextsAsWritten) {
    EXPECT_EQ(m_dlg.windowTitle(), "Filter Dialog");
    EXPECT_EQ(Find<QLabel>("heading")->text(), "Display only messages that contain the following:");
    const std::pair<const char*, const char*> rows[] = {
        {"filterTo", "To:"}, {"filterFrom", "From:"}, {"filterSubject", "Subject"}};
    for (const auto& [pName, pLabel] : rows) EXPECT_EQ(LabelOf(Find<QWidget>(pName)), pLabel);
    EXPECT_EQ(Find<QCheckBox>("filterReverse")->text(),
              "Only Items which do not match these values");
    EXPECT_EQ(Find<QPushButton>("resetButton")->text(), "&Reset");
    EXPECT_EQ(Find<QLineEdit>("filterTo")->text(), "me@");
    EXPECT_EQ(Find<QLineEdit>("filterFrom")->text(), "boss");
    EXPECT_EQ(Find<QLineEdit>("filterSubject")->text(), "[list]");
    EXPECT_TRUE(Find<QCheckBox>("filterReverse")->isChecked());
    // Positions are compared, not fixed, so the check holds for any font or style as long as To,
    // From and Subject run downwards.
    const int nTo = Find<QWidget>("filterTo")->y();
    EXPECT_LT(nTo, Find<QWidget>("filterFrom")->y());
    EXPECT_LT(Find<QWidget>("filterFrom")->y(), Find<QWidget>("filterSubject")->y());
}

TEST_F(FilterDlgTest, ResetEmptiesTheTextsKeepsTheBoxAndOkStoresThat) {
    // The box starts checked from the seeded "1". This click clears it, Reset leaves it so, and OK
    // stores 0.
    Find<QCheckBox>("filterReverse")->click();
    Find<QPushButton>("resetButton")->click();
    EXPECT_EQ(Find<QLineEdit>("filterTo")->text(), "");
    EXPECT_EQ(Find<QLineEdit>("filterFrom")->text(), "");
    EXPECT_EQ(Find<QLineEdit>("filterSubject")->text(), "");
    EXPECT_FALSE(Find<QCheckBox>("filterReverse")->isChecked());
    // Reset changes the fields alone; the store is untouched until OK.
    EXPECT_THAT(m_store.Writes(), IsEmpty());
    QTest::keyClicks(Find<QLineEdit>("filterFrom"), " news ");
    Find<QPushButton>("okButton")->click();
    EXPECT_EQ(m_dlg.result(), QDialog::Accepted);
    // Emptied fields are written as empty values, which replaces the old filter, and the spaces
    // around "news" are kept. The order of the writes is checked too.
    EXPECT_THAT(m_store.Writes(), ElementsAre("2/FilterTo=", "2/FilterFrom= news ",
                                              "2/FilterSubject=", "2/FilterReverseFlag=0"));
}

// The field is edited first, so that there is a change for Cancel to drop.
TEST_F(FilterDlgTest, CancelWritesNothing) {
    QTest::keyClicks(Find<QLineEdit>("filterTo"), "more");
    Find<QPushButton>("cancelButton")->click();
    EXPECT_EQ(m_dlg.result(), QDialog::Rejected);
    EXPECT_THAT(m_store.Writes(), IsEmpty());
}

}  // namespace
}  // namespace pelwick::test

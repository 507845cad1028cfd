/*
 * Builds menus from CMenuItem lists through CQtPopupMenu and checks their actions, their position
 * and the command that tracking returns. Item(), Separator() and Submenu() make the input, and
 * Describe() turns each action into a string, so that a whole menu is compared at once.
 * TrackPopupMenu() returns only when the menu is done, so PickWhenOpen() has to queue the key
 * presses before it is called.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include "platform/qt/CQtPopupMenu.h"

namespace pelwick::test {
namespace {

CMenuItem Item(const char* pText, int nCommand, bool bGrayed = false) {
    CMenuItem item;
    item.m_strText = pText;
    item.m_nCommand = nCommand;
    item.m_bGrayed = bGrayed;
    return item;
}

CMenuItem Separator() {
    CMenuItem item;
    item.m_bSeparator = true;
    return item;
}

CMenuItem Submenu(const char* pText, std::vector<CMenuItem> subItems) {
    // An entry that opens a submenu carries command 0, which Describe() shows as "Delete Message 0
    // >2".
    CMenuItem item = Item(pText, 0);
    item.m_subItems = std::move(subItems);
    return item;
}

// One line per action: text, command, and what sets it apart.
std::vector<std::string> Describe(const QMenu& menu) {
    std::vector<std::string> lines;
    for (const QAction* pAction : menu.actions()) {
        std::string strLine = pAction->isSeparator() ? "---" : pAction->text().toStdString();
        if (!pAction->isSeparator()) strLine += " " + std::to_string(CQtPopupMenu::CommandOf(pAction));
        if (!pAction->isEnabled()) strLine += " grey";
        // Counts the direct actions of the submenu only; their texts need a Describe() call of
        // their own.
        if (pAction->menu() != nullptr) strLine += " >" + std::to_string(pAction->menu()->actions().size());
        lines.push_back(strLine);
    }
    return lines;
}

TEST(QtPopupMenuTest, BuildsTheItemsSeparatorsGreyedItemsAndSubmenusInOrder) {
    const std::vector<CMenuItem> items = {
        Item("Compose a Mail Message", 2005),
        Separator(),
        Submenu("Delete Message", {Item("a@x: Hi", 2010), Item("b@y: R&&D", 2011)}),
        Item("No Messages to Delete", 0, true),
        Separator(),
        Item("Exit", 2002),
    };
    QMenu menu;
    CQtPopupMenu::BuildMenu(menu, items);
    EXPECT_EQ(Describe(menu), (std::vector<std::string>{"Compose a Mail Message 2005", "---",
                                                        "Delete Message 0 >2", "No Messages to Delete 0 grey",
                                                        "---", "Exit 2002"}));
    // Separators are actions too, so the submenu follows the first item and a separator at index
    // 2.
    const QMenu* pSubmenu = menu.actions()[2]->menu();
    ASSERT_NE(pSubmenu, nullptr);
    // A doubled ampersand is how Qt writes a literal one, and text() returns it still doubled.
    EXPECT_EQ(Describe(*pSubmenu), (std::vector<std::string>{"a@x: Hi 2010", "b@y: R&&D 2011"}));
}

TEST(QtPopupMenuTest, AGreyedSubmenuCannotBeOpened) {
    QMenu menu;
    CMenuItem submenu = Submenu("Delete Message", {Item("a", 2010)});
    submenu.m_bGrayed = true;
    CQtPopupMenu::BuildMenu(menu, {submenu});
    // The submenu is still filled with its one item; the disabled action is what keeps it shut.
    EXPECT_EQ(Describe(menu), std::vector<std::string>{"Delete Message 0 grey >1"});
}

TEST(QtPopupMenuTest, TheMenuOpensToTheLeftOfTheCursor) {
    QMenu menu;
    CQtPopupMenu::BuildMenu(menu, {Item("Check Mail One Time", 2009)});
    const QPoint at = CQtPopupMenu::RightAlignedAt(menu, QPoint(800, 300));
    // The right edge meets the cursor: a menu 200 wide would start at 600, with y unchanged.
    EXPECT_EQ(at.x(), 800 - menu.sizeHint().width());
    EXPECT_LT(at.x(), 800);
    EXPECT_EQ(at.y(), 300);
}

// Picks an item of the menu once it is open, as the user would with the
// keys: nDown steps down, then Return; a negative count presses Escape.
void PickWhenOpen(int nDown) {
    // Tries again every 10 ms without a limit, so a call must be followed by a menu that really
    // opens.
    QTimer::singleShot(10, [nDown] {
        auto* pMenu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (pMenu == nullptr) {
            PickWhenOpen(nDown);
            return;
        }
        // With -1 the loop does not run at all, and Escape is the only key sent.
        for (int i = 0; i < nDown; ++i) QTest::keyClick(pMenu, Qt::Key_Down);
        QTest::keyClick(pMenu, nDown < 0 ? Qt::Key_Escape : Qt::Key_Return);
    });
}

TEST(QtPopupMenuTest, TrackingAnswersThePickedCommandOrZeroWhenDismissed) {
    const std::vector<CMenuItem> items = {Item("Stop Checking Mail", 2007), Separator(),
                                          Item("Check Mail One Time", 2009)};
    CQtPopupMenu popup;
    PickWhenOpen(2);  // down past the first item and the separator
    EXPECT_EQ(popup.TrackPopupMenu(items, MenuPlacement::CommandMenu), 2009);
    PickWhenOpen(-1);
    // The same popup object is used twice, so the 2009 picked before must not carry over into this
    // answer.
    EXPECT_EQ(popup.TrackPopupMenu(items, MenuPlacement::MessageList), 0);
}

}  // namespace
}  // namespace pelwick::test

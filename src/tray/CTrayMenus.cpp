/*
 * Builds both tray menus as plain item lists from the list snapshot passed in, and keeps no state
 * of its own. A message row's position is added to the delete or the open base to form its command
 * number, so a picked number can be turned back into a message only with the same snapshot. Both
 * message menus stop at the same row limit, and server text passes through MenuItemText before it
 * enters a row.
 */
#include "tray/CTrayMenus.h"

#include <algorithm>

#include "tray/ShownText.h"
#include "tray/TrayCommands.h"
#include "tray/TrayMessages.h"

namespace pelwick {

std::vector<CMenuItem> CTrayMenus::CommandMenu(bool bCheckingEnabled, const HeaderList& shown) {
    std::vector<CMenuItem> items;
    items.push_back(Item(kMenuCompose, kCmdCompose));
    items.push_back(Separator());
    items.push_back(bCheckingEnabled ? Item(kMenuStopChecking, kCmdStopChecking)
                                     : Item(kMenuResumeChecking, kCmdResumeChecking));
    items.push_back(Item(kMenuCheckOnce, kCmdCheckOnce));
    items.push_back(Separator());
    // An empty list gives no submenu; a grayed item with command 0 takes its place, so the rest of
    // the menu keeps its layout.
    if (std::optional<CMenuItem> deleteMenu = DeleteMenu(shown)) {
        items.push_back(std::move(*deleteMenu));
    } else {
        CMenuItem nothing = Item(kMenuNothingToDelete, 0);
        nothing.m_bGrayed = true;
        items.push_back(std::move(nothing));
    }
    items.push_back(Separator());
    items.push_back(Item(kMenuMailboxSettings, kCmdMailboxSettings));
    items.push_back(Separator());
    items.push_back(Item(kMenuAddMailbox, kCmdAddMailbox));
    items.push_back(Item(kMenuHelp, kCmdHelp));
    items.push_back(Separator());
    items.push_back(Item(kMenuExit, kCmdExit));
    return items;
}

std::optional<CMenuItem> CTrayMenus::DeleteMenu(const HeaderList& shown) {
    if (shown.empty()) return std::nullopt;
    CMenuItem submenu = Item(kMenuDeleteMessage, 0);
    for (std::size_t nRow = 0; nRow < RowsShown(shown); ++nRow) {
        // Row 0 gets 2010 and row 99 gets 2109, which stays below kCmdFirstOpen at 2111.
        submenu.m_subItems.push_back(
            Item(DeleteRowText(shown[nRow]), kCmdFirstDelete + static_cast<int>(nRow)));
    }
    return submenu;
}

std::vector<CMenuItem> CTrayMenus::MessageList(const HeaderList& shown, bool bRepeatChime) {
    std::vector<CMenuItem> items;
    for (std::size_t nRow = 0; nRow < RowsShown(shown); ++nRow) {
        items.push_back(Item(ListRowText(shown[nRow]), kCmdFirstOpen + static_cast<int>(nRow)));
    }
    // With no messages the result is an empty vector, even while the chime is set to repeat.
    if (!shown.empty() && bRepeatChime) {
        items.push_back(Separator());
        items.push_back(Item(kMenuStopRinging, kCmdStopRinging));
    }
    return items;
}

std::string CTrayMenus::DeleteRowText(const CMsgHeader& header) {
    return MenuItemText(header.m_strFrom) + ": " + MenuItemText(header.m_strSubject);
}

std::string CTrayMenus::ListRowText(const CMsgHeader& header) {
    return MenuItemText(header.m_strFrom) + "-" + MenuItemText(header.m_strSubject) + " (" +
           std::to_string(header.m_nSize) + ")";
}

CMenuItem CTrayMenus::Item(std::string strText, int nCommand) {
    CMenuItem item;
    item.m_strText = std::move(strText);
    item.m_nCommand = nCommand;
    return item;
}

CMenuItem CTrayMenus::Separator() {
    CMenuItem item;
    item.m_bSeparator = true;
    return item;
}

// This clip keeps row numbers inside their command range: of 250 messages, rows 0 to 99 are
// listed.
std::size_t CTrayMenus::RowsShown(const HeaderList& shown) {
    return std::min(shown.size(), static_cast<std::size_t>(kMaxMenuRows));
}

}  // namespace pelwick

#pragma once

#include <string>
#include <vector>

namespace pelwick {

// One item of a popup menu, as the core builds it.
struct CMenuItem {
    std::string m_strText;  // already safe to show; "&" marks the access key
    int m_nCommand = 0;     // 0 for a separator or a submenu
    bool m_bGrayed = false;
    bool m_bSeparator = false;
    std::vector<CMenuItem> m_subItems;  // a submenu when not empty
};

enum class MenuPlacement {
    CommandMenu,  // the left click's menu
    MessageList,  // the right click's menu
};

// Shows a popup menu at the cursor and tells which command was picked.
// Called on the user-interface thread only.
class IPopupMenu {
public:
    virtual ~IPopupMenu() = default;
    // The command of the item picked, or 0 when the menu was dismissed.
    virtual int TrackPopupMenu(const std::vector<CMenuItem>& items, MenuPlacement placement) = 0;
};

}  // namespace pelwick

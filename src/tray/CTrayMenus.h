#pragma once

#include <optional>
#include <vector>

#include "mail/CPopSession.h"
#include "platform/IPopupMenu.h"

namespace pelwick {

// The two tray menus as data, each built from one snapshot of the visible
// list, so that no menu mixes records of two scans. Rows past the list's
// end are never shown, whatever count the session reports meanwhile.
class CTrayMenus {
public:
    using HeaderList = CPopSession::HeaderList;

    // The left click's menu.
    static std::vector<CMenuItem> CommandMenu(bool bCheckingEnabled, const HeaderList& shown);
    // The "Delete Message" submenu; none when no message waits.
    static std::optional<CMenuItem> DeleteMenu(const HeaderList& shown);
    // The right click's menu: one row per message, and the item that
    // silences the reminders when they repeat.
    static std::vector<CMenuItem> MessageList(const HeaderList& shown, bool bRepeatChime);

    static std::string DeleteRowText(const CMsgHeader& header);
    static std::string ListRowText(const CMsgHeader& header);

private:
    static CMenuItem Item(std::string strText, int nCommand);
    static CMenuItem Separator();
    static std::size_t RowsShown(const HeaderList& shown);
};

}  // namespace pelwick

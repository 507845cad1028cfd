#pragma once

#include <vector>

#include "platform/IPopupMenu.h"

class QAction;
class QMenu;
class QPoint;

namespace pelwick {

// The core's popup menus as QMenu, shown at the cursor. User-interface
// thread only.
class CQtPopupMenu : public IPopupMenu {
public:
    int TrackPopupMenu(const std::vector<CMenuItem>& items, MenuPlacement placement) override;

    // Appends the items to the menu; each action carries its command as
    // its data, so what exec answers names the command.
    static void BuildMenu(QMenu& menu, const std::vector<CMenuItem>& items);
    // The command of a picked action; 0 for none.
    static int CommandOf(const QAction* pAction);
    // Where the menu's top left goes so that its top right is at the cursor.
    static QPoint RightAlignedAt(const QMenu& menu, const QPoint& cursor);
};

}  // namespace pelwick

/*
 * Turns a list of menu items into a QMenu, shows it and returns the command of the picked item.
 * BuildMenu and AddItem call each other, so submenus nest as deep as the items do.
 */
#include "platform/qt/CQtPopupMenu.h"

#include <QAction>
#include <QCursor>
#include <QMenu>

namespace pelwick {

namespace {

void AddItem(QMenu& menu, const CMenuItem& item) {
    if (item.m_bSeparator) {
        menu.addSeparator();
        return;
    }
    const QString strText = QString::fromStdString(item.m_strText);
    QAction* pAction = nullptr;
    if (item.m_subItems.empty()) {
        pAction = menu.addAction(strText);
        pAction->setData(item.m_nCommand);
    } else {
        QMenu* pSubmenu = menu.addMenu(strText);
        CQtPopupMenu::BuildMenu(*pSubmenu, item.m_subItems);
        // A submenu's action carries no command; it is fetched only so that graying the item
        // disables the whole submenu.
        pAction = pSubmenu->menuAction();
    }
    pAction->setEnabled(!item.m_bGrayed);
}

}  // namespace

int CQtPopupMenu::TrackPopupMenu(const std::vector<CMenuItem>& items, MenuPlacement) {
    // Both menus open to the left of the cursor: the tray sits at the
    // screen's right edge.
    QMenu menu;
    BuildMenu(menu, items);
    return CommandOf(menu.exec(RightAlignedAt(menu, QCursor::pos())));
}

void CQtPopupMenu::BuildMenu(QMenu& menu, const std::vector<CMenuItem>& items) {
    for (const CMenuItem& item : items) AddItem(menu, item);
}

int CQtPopupMenu::CommandOf(const QAction* pAction) {
    return pAction == nullptr ? 0 : pAction->data().toInt();
}

QPoint CQtPopupMenu::RightAlignedAt(const QMenu& menu, const QPoint& cursor) {
    // With the cursor at x = 1900 and a menu 200 wide, the left edge goes to 1700.
    return {cursor.x() - menu.sizeHint().width(), cursor.y()};
}

}  // namespace pelwick

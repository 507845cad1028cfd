/*
 * Each menu is stored before it is answered, and queued picks are used in order, one for each
 * menu.
 */
#include "fakes/CScriptedPopupMenu.h"

namespace pelwick::test {

int CScriptedPopupMenu::TrackPopupMenu(const std::vector<CMenuItem>& items,
                                       MenuPlacement placement) {
    m_ui.CheckOnUiThread("TrackPopupMenu");
    m_shown.push_back({items, placement});
    if (m_picks.empty()) return 0;
    // Taken off the queue before it runs, so a pick may itself queue picks or show another menu.
    const Pick fnPick = std::move(m_picks.front());
    m_picks.pop_front();
    return fnPick(items);
}

void CScriptedPopupMenu::PickCommand(int nCommand) {
    PickWith([nCommand](const std::vector<CMenuItem>&) { return nCommand; });
}

}  // namespace pelwick::test

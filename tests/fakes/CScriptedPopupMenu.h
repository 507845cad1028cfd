#pragma once

#include <deque>
#include <functional>
#include <vector>

#include "fakes/CManualUiThread.h"
#include "platform/IPopupMenu.h"

namespace pelwick::test {

// Popup menus picked by the test. Each menu shown is kept; the next
// scripted pick answers it, and may first act as if time passed while the
// menu was open. With no pick left the menu is dismissed.
class CScriptedPopupMenu : public IPopupMenu {
public:
    struct CShown {
        std::vector<CMenuItem> items;
        MenuPlacement placement;
    };
    using Pick = std::function<int(const std::vector<CMenuItem>& items)>;

    explicit CScriptedPopupMenu(CManualUiThread& ui) : m_ui(ui) {}

    int TrackPopupMenu(const std::vector<CMenuItem>& items, MenuPlacement placement) override;

    void PickCommand(int nCommand);
    void PickWith(Pick fnPick) { m_picks.push_back(std::move(fnPick)); }

    const std::vector<CShown>& Shown() const { return m_shown; }
    const CShown& LastShown() const { return m_shown.back(); }

private:
    CManualUiThread& m_ui;
    std::deque<Pick> m_picks;
    std::vector<CShown> m_shown;
};

}  // namespace pelwick::test

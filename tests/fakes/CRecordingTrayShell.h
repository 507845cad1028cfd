#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "fakes/CManualUiThread.h"
#include "platform/ITrayShell.h"

namespace pelwick::test {

// The notification area of a test. Records every operation as text:
//   "Add 1 130 Pelwick", "Icon 1 150 <tip>", "Tip 1 <tip>", "Delete 1"
// and keeps the icons as they show now. A call off the user-interface
// thread is a violation of the CManualUiThread; a change to an icon the
// tray does not hold is a fault.
class CRecordingTrayShell : public ITrayShell {
public:
    struct CIcon {
        int nPicture = 0;
        std::string strTip;
        ITrayClickSink* pSink = nullptr;
    };

    explicit CRecordingTrayShell(CManualUiThread& ui) : m_ui(ui) {}

    bool AddIcon(int nId, int nPicture, const std::string& strTip, ITrayClickSink& sink) override;
    void ModifyIcon(int nId, int nPicture, const std::string& strTip) override;
    void ModifyTip(int nId, const std::string& strTip) override;
    void DeleteIcon(int nId) override;

    // While set, AddIcon fails.
    void SetRefuseAdd(bool bRefuse) { m_bRefuseAdd = bRefuse; }
    // Called inside AddIcon, before it answers.
    void OnAdd(std::function<void()> fnOnAdd) { m_fnOnAdd = std::move(fnOnAdd); }
    // Called inside DeleteIcon.
    void OnDelete(std::function<void()> fnOnDelete) { m_fnOnDelete = std::move(fnOnDelete); }
    // A click on the icon, as the tray delivers it.
    void Click(int nId, TrayClick click);

    std::optional<CIcon> Icon(int nId) const;
    std::size_t IconCount() const { return m_icons.size(); }
    const std::vector<std::string>& Operations() const { return m_operations; }
    void ClearOperations() { m_operations.clear(); }
    const std::vector<std::string>& Faults() const { return m_faults; }

private:
    CIcon* Find(int nId, const char* pszOperation);

    CManualUiThread& m_ui;
    std::map<int, CIcon> m_icons;
    std::vector<std::string> m_operations;
    std::vector<std::string> m_faults;
    bool m_bRefuseAdd = false;
    std::function<void()> m_fnOnAdd;
    std::function<void()> m_fnOnDelete;
};

}  // namespace pelwick::test

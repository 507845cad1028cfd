/*
 * The icon calls check the thread, log the operation and then change m_icons, which holds what the
 * tray shows. Calls that need an existing icon get it through Find, which notes a fault when there
 * is none. Clicks go the other way, from the test to the sink given to AddIcon.
 */
#include "fakes/CRecordingTrayShell.h"

namespace pelwick::test {

bool CRecordingTrayShell::AddIcon(int nId, int nPicture, const std::string& strTip,
                                  ITrayClickSink& sink) {
    m_ui.CheckOnUiThread("AddIcon");
    m_operations.push_back("Add " + std::to_string(nId) + " " + std::to_string(nPicture) + " " +
                           strTip);
    // Runs before the refusal is tested and the icon stored, so the hook can still decide this add
    // through SetRefuseAdd.
    if (m_fnOnAdd) m_fnOnAdd();
    if (m_bRefuseAdd) return false;
    // A second add is noted but still succeeds, and the new icon replaces the old one.
    if (m_icons.count(nId)) m_faults.push_back("icon " + std::to_string(nId) + " added twice");
    m_icons[nId] = CIcon{nPicture, strTip, &sink};
    return true;
}

void CRecordingTrayShell::ModifyIcon(int nId, int nPicture, const std::string& strTip) {
    m_ui.CheckOnUiThread("ModifyIcon");
    m_operations.push_back("Icon " + std::to_string(nId) + " " + std::to_string(nPicture) + " " +
                           strTip);
    if (CIcon* pIcon = Find(nId, "ModifyIcon")) {
        pIcon->nPicture = nPicture;
        pIcon->strTip = strTip;
    }
}

void CRecordingTrayShell::ModifyTip(int nId, const std::string& strTip) {
    m_ui.CheckOnUiThread("ModifyTip");
    m_operations.push_back("Tip " + std::to_string(nId) + " " + strTip);
    if (CIcon* pIcon = Find(nId, "ModifyTip")) pIcon->strTip = strTip;
}

void CRecordingTrayShell::DeleteIcon(int nId) {
    m_ui.CheckOnUiThread("DeleteIcon");
    m_operations.push_back("Delete " + std::to_string(nId));
    // The icon is still held while the hook runs. It is looked up only afterwards, so a hook that
    // deletes the icon itself leads to a fault here.
    if (m_fnOnDelete) m_fnOnDelete();
    if (Find(nId, "DeleteIcon")) m_icons.erase(nId);
}

void CRecordingTrayShell::Click(int nId, TrayClick click) {
    if (CIcon* pIcon = Find(nId, "Click")) pIcon->pSink->OnTrayNotify(click);
}

// The pointer leads into the map and is good until that icon is erased.
CRecordingTrayShell::CIcon* CRecordingTrayShell::Find(int nId, const char* pszOperation) {
    const auto it = m_icons.find(nId);
    if (it != m_icons.end()) return &it->second;
    m_faults.push_back(std::string(pszOperation) + " of icon " + std::to_string(nId) +
                       ", which the tray does not hold");
    return nullptr;
}

std::optional<CRecordingTrayShell::CIcon> CRecordingTrayShell::Icon(int nId) const {
    // Does not use Find, so asking for an absent icon is no fault.
    const auto it = m_icons.find(nId);
    if (it == m_icons.end()) return std::nullopt;
    return it->second;
}

}  // namespace pelwick::test

/*
 * Moves one mailbox's filter between its profile section and the dialog. Open returns the stored
 * values as a plain struct, the dialog edits that copy, and OnOk writes it back. The form itself
 * keeps only the section name, which must be set before Open or OnOk because both use it for every
 * key.
 */
#include "config/CFilterForm.h"

#include "config/CProfileLayout.h"
#include "config/CheckBoxState.h"
#include "config/SettingsMessages.h"
#include "tray/TrayMessages.h"

namespace pelwick {

namespace {

using L = CProfileLayout;

}  // namespace

CFilterForm::CFilterForm(IProfileStore& store, IUserInterface& ui) : m_store(store), m_ui(ui) {}

CFilterSettings CFilterForm::Open() {
    CFilterSettings shown;
    shown.m_strTo = m_store.GetProfileString(m_strSection, L::kFilterTo);
    shown.m_strFrom = m_store.GetProfileString(m_strSection, L::kFilterFrom);
    shown.m_strSubject = m_store.GetProfileString(m_strSection, L::kFilterSubject);
    shown.m_bReverse =
        CheckBoxShowsSet(m_store.GetProfileInt(m_strSection, L::kFilterReverseFlag, 0));
    return shown;
}

CFilterSettings CFilterForm::Reset(const CFilterSettings& shown) {
    CFilterSettings reset;
    // The texts stay empty from the new struct, and only the reverse flag is carried over.
    reset.m_bReverse = shown.m_bReverse;
    return reset;
}

FormOutcome CFilterForm::OnOk(const CFilterSettings& shown) {
    const std::string& s = m_strSection;
    // A braced list is evaluated in order, which keeps the key order.
    const bool written[] = {
        m_store.WriteProfileString(s, L::kFilterTo, shown.m_strTo),
        m_store.WriteProfileString(s, L::kFilterFrom, shown.m_strFrom),
        m_store.WriteProfileString(s, L::kFilterSubject, shown.m_strSubject),
        m_store.WriteProfileInt(s, L::kFilterReverseFlag, shown.m_bReverse ? 1 : 0),
    };
    // All four writes have been tried by now, so a refused first key doesn't keep the later ones
    // from being stored. One message covers however many failed.
    for (bool bWritten : written) {
        if (!bWritten) {
            m_ui.MessageBox(kSettingsNotWritten, kApplicationTitle, MessageButtons::Ok,
                            MessageIcon::Exclamation);
            return FormOutcome::StayOpen;
        }
    }
    return FormOutcome::Close;
}

}  // namespace pelwick

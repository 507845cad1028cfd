#pragma once

#include <string>

#include "config/CFilterSettings.h"
#include "config/FormOutcome.h"
#include "platform/IProfileStore.h"
#include "platform/IUserInterface.h"

namespace pelwick {

// The filter dialog without its widgets: what opening, Reset and OK read
// and write. Cancel writes nothing, so it needs nothing here.
class CFilterForm {
public:
    CFilterForm(IProfileStore& store, IUserInterface& ui);

    void SetMailboxSection(std::string strSection) { m_strSection = std::move(strSection); }

    // The stored filter, as the controls show it.
    CFilterSettings Open();
    // The texts emptied, the reverse box as it is; nothing is written.
    static CFilterSettings Reset(const CFilterSettings& shown);
    // Writes FilterTo, FilterFrom, FilterSubject and FilterReverseFlag in
    // that order; stays open when the profile refused them.
    FormOutcome OnOk(const CFilterSettings& shown);

private:
    IProfileStore& m_store;
    IUserInterface& m_ui;
    std::string m_strSection;
};

}  // namespace pelwick

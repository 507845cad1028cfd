/*
 * Composes a mailbox icon's tooltip.
 */
#include "tray/TooltipText.h"

namespace pelwick {

std::string MakeTooltipText(const std::string& strMailboxName, bool bError,
                            const std::string& strErrorText, int nCount) {
    std::string strText = bError ? strErrorText
                                 : strMailboxName + ": " + std::to_string(nCount) +
                                       " messages waiting";
    // Applies to either text: a 40-byte name with count 12 makes 61 bytes and stays whole.
    if (strText.size() > kTooltipLength) strText.resize(kTooltipLength);
    return strText;
}

}  // namespace pelwick

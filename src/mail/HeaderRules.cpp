/*
 * Looks up a header line's first word in a fixed table and copies the rest of the line into the
 * record field the matching row points to, with two flags per row limiting when that row may
 * write.
 */
#include "mail/HeaderRules.h"

#include <string_view>

#include "mail/ServerText.h"

namespace pelwick {

namespace {

struct CHeaderRule {
    std::string_view strName;
    std::string CMsgHeader::*pField;
    bool bRetrievalOnly;
    bool bOnlyWhileEmpty;
};

constexpr CHeaderRule kRules[] = {
    {"From:", &CMsgHeader::m_strFrom, false, false},
    {"Subject:", &CMsgHeader::m_strSubject, false, false},
    {"Apparently-To:", &CMsgHeader::m_strTo, true, true},
    {"To:", &CMsgHeader::m_strTo, false, false},
    {"Cc:", &CMsgHeader::m_strCc, false, false},
    {"Date:", &CMsgHeader::m_strDate, false, false},
    {"Mime-Version:", &CMsgHeader::m_strMimeVersion, false, false},
};

}  // namespace

void ApplyHeaderLine(const std::string& strLine, HeaderPass pass, CMsgHeader& header) {
    const std::string strName = GetField(strLine, 0, ' ');
    for (const CHeaderRule& rule : kRules) {
        if (rule.strName != strName) continue;
        if (rule.bRetrievalOnly && pass != HeaderPass::Retrieval) return;
        std::string& strField = header.*rule.pField;
        // A To value already stored is kept, while a later "To:" line replaces an Apparently-To
        // value, so To wins in either order.
        if (rule.bOnlyWhileEmpty && !strField.empty()) return;
        // For "To: bob" the name is 3 long, the cut is 4 and "bob" is stored. A bare "To:" empties
        // the field.
        const std::size_t nCut = rule.strName.size() + 1;
        strField = strLine.size() > nCut ? strLine.substr(nCut) : std::string();
        return;
    }
}

}  // namespace pelwick

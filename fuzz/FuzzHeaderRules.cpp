/*
 * Feeds each input line to ApplyHeaderLine once per pass, on two headers that keep their values
 * from line to line. Comparing a header with a copy taken just before the call shows what the line
 * changed, whichever rule matched.
 */
#include <algorithm>
#include <string>

#include "FuzzCheck.h"
#include "FuzzTargets.h"
#include "mail/CMsgHeader.h"
#include "mail/HeaderRules.h"

namespace pelwick::fuzz {

namespace {

using TextField = std::string CMsgHeader::*;

constexpr TextField kTextFields[] = {
    &CMsgHeader::m_strTo,          &CMsgHeader::m_strFrom,        &CMsgHeader::m_strCc,
    &CMsgHeader::m_strSubject,     &CMsgHeader::m_strMimeVersion, &CMsgHeader::m_strDate,
    &CMsgHeader::m_strReturnName,  &CMsgHeader::m_strReturnEmail, &CMsgHeader::m_strUid,
};

// Values present from the start, so that a line emptying one shows.
CMsgHeader FilledHeader() {
    CMsgHeader header;
    for (TextField pField : kTextFields) header.*pField = "was";
    return header;
}

void ApplyAndCheck(const std::string& strLine, HeaderPass pass, CMsgHeader& header) {
    const CMsgHeader before = header;
    ApplyHeaderLine(strLine, pass, header);
    int nChanged = 0;
    for (TextField pField : kTextFields) {
        const std::string& strValue = header.*pField;
        // A field set again to the value it held looks untouched and is not counted.
        if (strValue == before.*pField) continue;
        ++nChanged;
        // Strictly shorter: "Subject: hi" may give "hi" but never the whole line, and an empty
        // line may change nothing.
        FuzzCheck(strValue.size() < strLine.size() && strLine.ends_with(strValue),
                  "a value is the end of its own line");
    }
    FuzzCheck(nChanged <= 1, "a line sets at most one field");
    FuzzCheck(header.m_nIndex == before.m_nIndex && header.m_nSize == before.m_nSize,
              "a header line sets no number");
}

}  // namespace

// The header rules of both passes, on the input's lines (split at LF).
void FuzzHeaderRules(const std::uint8_t* pData, std::size_t nSize) {
    const std::string strInput(reinterpret_cast<const char*>(pData), nSize);
    CMsgHeader scanned = FilledHeader();
    CMsgHeader retrieved = FilledHeader();
    for (std::size_t nStart = 0; nStart <= strInput.size();) {
        // Without a further LF, find gives npos and min turns it into the input's end. For "a\n"
        // the lines are "a" and an empty one; nStart is then 3, past the size of 2, and the loop
        // ends.
        const std::size_t nEnd = std::min(strInput.find('\n', nStart), strInput.size());
        const std::string strLine = strInput.substr(nStart, nEnd - nStart);
        ApplyAndCheck(strLine, HeaderPass::Scan, scanned);
        ApplyAndCheck(strLine, HeaderPass::Retrieval, retrieved);
        nStart = nEnd + 1;
    }
}

}  // namespace pelwick::fuzz

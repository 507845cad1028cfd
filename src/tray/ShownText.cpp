/*
 * Turns server header fields into short text for menu rows and window titles, both by way of
 * ShortDisplayText, which cuts a field before cleaning it.
 */
#include "tray/ShownText.h"

#include <algorithm>

#include "mail/ServerText.h"
#include "mail/Utf8Text.h"

namespace pelwick {

std::string ShortDisplayText(std::string_view strText) {
    const std::size_t nLength = Utf8CutLength(strText, kMaxShownFieldBytes);
    std::string strShown = MakeDisplaySafe(strText.substr(0, nLength));
    if (nLength < strText.size()) strShown += kCutMark;
    return strShown;
}

std::string MenuItemText(std::string_view strText) {
    std::string strItem;
    // Doubling comes after the cut, so no pair is split; 200 ampersands come out as 400 bytes.
    for (const char ch : ShortDisplayText(strText)) {
        if (ch == '&') strItem += '&';
        strItem += ch;
    }
    return strItem;
}

std::string ReadWindowTitle(const CMsgHeader& header) {
    std::string strTitle = ShortDisplayText(header.m_strFrom) + " " +
                           ShortDisplayText(header.m_strSubject) + " " +
                           ShortDisplayText(header.m_strDate);
    std::replace(strTitle.begin(), strTitle.end(), '"', ' ');
    return strTitle;
}

}  // namespace pelwick

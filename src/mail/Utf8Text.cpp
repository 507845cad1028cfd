/*
 * Finds cut points in UTF-8 text.
 */
#include "mail/Utf8Text.h"

namespace pelwick {

namespace {

bool IsContinuationByte(char ch) {
    return (static_cast<unsigned char>(ch) & 0xC0) == 0x80;
}

}  // namespace

std::size_t Utf8CutLength(std::string_view strText, std::size_t nMaxBytes) {
    if (strText.size() <= nMaxBytes) return strText.size();
    // Steps back while the byte after the cut continues a character: "aé" with limit 2 is cut at
    // 1.
    std::size_t nLength = nMaxBytes;
    while (nLength > 0 && IsContinuationByte(strText[nLength])) --nLength;
    return nLength > 0 ? nLength : nMaxBytes;
}

}  // namespace pelwick

/*
 * Turns clear text into a predictable stored form and back, while counting the calls made. Protect
 * and StoredFormOf share one encoding, so a test can work out the expected value without a Protect
 * call. Unprotect undoes it and gives nullopt for input that does not fit the form.
 */
#include "fakes/CFakePasswordProtector.h"

#include <algorithm>
#include <utility>

namespace pelwick::test {

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

int HexValue(char ch) {
    const char* pFound = std::find(kHexDigits, kHexDigits + 16, ch);
    return pFound == kHexDigits + 16 ? -1 : static_cast<int>(pFound - kHexDigits);
}

}  // namespace

CFakePasswordProtector::CFakePasswordProtector(std::string strTag) : m_strTag(std::move(strTag)) {}

bool CFakePasswordProtector::IsProtected(const std::string& strStored) const {
    // A string shorter than the tag compares unequal, so it counts as unprotected. Only the prefix
    // is looked at; bad hex after it is found by Unprotect.
    return strStored.compare(0, m_strTag.size(), m_strTag) == 0;
}

std::optional<std::string> CFakePasswordProtector::Protect(const std::string& strSection,
                                                           const std::string& strKey,
                                                           const std::string& strClear) {
    // Noted before the failure check, so refused calls are listed too.
    m_protectCalls.push_back(strSection + "/" + strKey);
    if (m_bFailing) {
        return std::nullopt;
    }
    return StoredFormOf(strClear);
}

std::optional<std::string> CFakePasswordProtector::Unprotect(const std::string& strStored) {
    ++m_nUnprotectCount;
    if (m_bFailing || !IsProtected(strStored)) {
        return std::nullopt;
    }
    const std::string strHex = strStored.substr(m_strTag.size());
    if (strHex.size() % 2 != 0) {
        return std::nullopt;
    }
    std::string strClear;
    for (std::size_t i = 0; i < strHex.size(); i += 2) {
        const int nHigh = HexValue(strHex[i]);
        const int nLow = HexValue(strHex[i + 1]);
        if (nHigh < 0 || nLow < 0) {
            return std::nullopt;
        }
        strClear.push_back(static_cast<char>(nHigh * 16 + nLow));
    }
    // The bytes come out last first: with the default tag, "fake:6261" decodes to "ba" and is
    // turned round to "ab".
    std::reverse(strClear.begin(), strClear.end());
    return strClear;
}

std::string CFakePasswordProtector::StoredFormOf(const std::string& strClear) const {
    std::string strStored = m_strTag;
    for (auto it = strClear.rbegin(); it != strClear.rend(); ++it) {
        // Without the unsigned cast, a byte from 0x80 up could be negative where char is signed,
        // and its shifted value would index outside kHexDigits.
        const auto nByte = static_cast<unsigned char>(*it);
        strStored.push_back(kHexDigits[nByte >> 4]);
        strStored.push_back(kHexDigits[nByte & 0x0f]);
    }
    return strStored;
}

}  // namespace pelwick::test

/*
 * Decodes strings that each follow their own length, moving m_nPos through a view of the caller's
 * bytes, which must outlive the reader. ReadString takes the length from ReadLength, which calls
 * ReadCount once, or twice for a wide string. Words and double words are built from ReadByte,
 * where the end of the data is checked. A failure sets m_strError through Fail and passes up as
 * false, and ReadString then puts the position back.
 */
#include "windows/CPwkArchiveReader.h"

#include "windows/PwkFormat.h"
#include "windows/UnicodeText.h"

namespace pelwick {

bool CPwkArchiveReader::ReadString(std::string& str) {
    const std::size_t nStart = m_nPos;
    CLength length;
    if (!ReadLength(length)) {
        m_nPos = nStart;
        return false;
    }
    // A count has at most 32 bits, so doubling it in 64 bits cannot overflow.
    const std::uint64_t nBytes = length.bWide ? length.nCount * 2 : length.nCount;
    const char* pszError = nullptr;
    if (nBytes > kPwkMaxStringBytes) {
        pszError = kTooLong;
    } else if (nBytes > Remaining()) {
        pszError = kRunsPastEnd;
    }
    if (pszError != nullptr) {
        m_nPos = nStart;
        return Fail(pszError);
    }
    // The checks above make this slice exactly nBytes long.
    const std::string_view chars = m_bytes.substr(m_nPos, static_cast<std::size_t>(nBytes));
    m_nPos += chars.size();
    str = length.bWide ? Utf16LeToUtf8(chars) : std::string(chars);
    return true;
}

bool CPwkArchiveReader::ReadLength(CLength& length) {
    bool bWideMarker = false;
    if (!ReadCount(length.nCount, bWideMarker)) return false;
    // The bytes FF FE FF 03 give the marker and then the count 3, so 6 bytes of text follow.
    if (!bWideMarker) return true;
    length.bWide = true;
    if (!ReadCount(length.nCount, bWideMarker)) return false;
    return bWideMarker ? Fail(kUnknownLength) : true;  // a wide marker within a wide length
}

bool CPwkArchiveReader::ReadCount(std::uint64_t& nCount, bool& bWideMarker) {
    bWideMarker = false;
    std::uint8_t nByte = 0;
    if (!ReadByte(nByte)) return false;
    // 05 gives 5, FF 2C 01 gives 300, and FF FF FF is followed by a 32-bit count.
    if (nByte < kPwkByteEscape) {
        nCount = nByte;
        return true;
    }
    std::uint16_t nWord = 0;
    if (!ReadWord(nWord)) return false;
    if (nWord < kPwkWideMarker) {
        nCount = nWord;
        return true;
    }
    if (nWord == kPwkWideMarker) {
        // nCount is not set here; the caller has to read the real count next.
        bWideMarker = true;
        return true;
    }
    std::uint32_t nDword = 0;
    if (!ReadDword(nDword)) return false;
    nCount = nDword;
    return true;
}

bool CPwkArchiveReader::ReadByte(std::uint8_t& nValue) {
    if (Remaining() < 1) return Fail(kEndsInLength);
    nValue = static_cast<std::uint8_t>(m_bytes[m_nPos++]);
    return true;
}

bool CPwkArchiveReader::ReadWord(std::uint16_t& nValue) {
    std::uint8_t nLow = 0;
    std::uint8_t nHigh = 0;
    if (!ReadByte(nLow) || !ReadByte(nHigh)) return false;
    // The low byte comes first: 34 12 gives 0x1234.
    nValue = static_cast<std::uint16_t>(nLow | (nHigh << 8));
    return true;
}

bool CPwkArchiveReader::ReadDword(std::uint32_t& nValue) {
    std::uint16_t nLow = 0;
    std::uint16_t nHigh = 0;
    if (!ReadWord(nLow) || !ReadWord(nHigh)) return false;
    nValue = static_cast<std::uint32_t>(nLow) | (static_cast<std::uint32_t>(nHigh) << 16);
    return true;
}

bool CPwkArchiveReader::Fail(const char* pszError) {
    m_strError = pszError;
    return false;
}

}  // namespace pelwick

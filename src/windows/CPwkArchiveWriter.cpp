/*
 * Encodes each string as its length in the shortest form that fits, followed by its bytes, all
 * appended to one buffer. The lengths are narrow ones with the low byte first, as
 * CPwkArchiveReader expects them.
 */
#include "windows/CPwkArchiveWriter.h"

#include "windows/PwkFormat.h"

namespace pelwick {

bool CPwkArchiveWriter::WriteString(std::string_view str) {
    if (str.size() > kPwkMaxStringBytes) return false;
    WriteLength(str.size());
    m_bytes.append(str);
    return true;
}

void CPwkArchiveWriter::WriteLength(std::size_t nLength) {
    // 254 is written as FE and 255 as FF FF 00. 65534 needs the 32-bit form, because as a word it
    // would read as the wide marker.
    if (nLength < kPwkByteEscape) {
        WriteByte(static_cast<std::uint8_t>(nLength));
        return;
    }
    WriteByte(kPwkByteEscape);
    if (nLength < kPwkWideMarker) {
        WriteWord(static_cast<std::uint16_t>(nLength));
        return;
    }
    WriteWord(kPwkWordEscape);
    // The cast loses nothing, since WriteString refuses sizes above a limit that fits 32 bits.
    WriteDword(static_cast<std::uint32_t>(nLength));
}

void CPwkArchiveWriter::WriteByte(std::uint8_t nValue) { m_bytes += static_cast<char>(nValue); }

void CPwkArchiveWriter::WriteWord(std::uint16_t nValue) {
    WriteByte(static_cast<std::uint8_t>(nValue & 0xFF));
    WriteByte(static_cast<std::uint8_t>(nValue >> 8));
}

void CPwkArchiveWriter::WriteDword(std::uint32_t nValue) {
    WriteWord(static_cast<std::uint16_t>(nValue & 0xFFFF));
    WriteWord(static_cast<std::uint16_t>(nValue >> 16));
}

}  // namespace pelwick

#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace pelwick {

// Reads the archive strings of a .pwk file from bytes held in memory: a
// file from elsewhere, so every length is checked against the bytes that
// are there before anything is allocated for it.
class CPwkArchiveReader {
public:
    static constexpr char kEndsInLength[] = "the file ends inside the length of a text";
    static constexpr char kRunsPastEnd[] = "a text's length runs past the end of the file";
    static constexpr char kTooLong[] = "a text is longer than any message this program keeps";
    static constexpr char kUnknownLength[] = "a text's length has a form this program does not know";

    explicit CPwkArchiveReader(std::string_view bytes) : m_bytes(bytes) {}

    // The next string; a wide one comes back in UTF-8. False when it
    // cannot be read: Error() tells why, and the reader stays where it was.
    bool ReadString(std::string& str);
    const std::string& Error() const { return m_strError; }
    std::size_t Remaining() const { return m_bytes.size() - m_nPos; }

private:
    struct CLength {
        std::uint64_t nCount = 0;
        bool bWide = false;
    };

    bool ReadLength(CLength& length);
    // A length in the narrow forms, or bWideMarker where the wide marker
    // stands in place of the 16-bit length.
    bool ReadCount(std::uint64_t& nCount, bool& bWideMarker);
    bool ReadByte(std::uint8_t& nValue);
    bool ReadWord(std::uint16_t& nValue);
    bool ReadDword(std::uint32_t& nValue);
    bool Fail(const char* pszError);

    std::string_view m_bytes;
    std::size_t m_nPos = 0;
    std::string m_strError;
};

}  // namespace pelwick

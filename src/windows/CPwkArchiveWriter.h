#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pelwick {

// Writes the archive strings of a .pwk file into bytes held in memory.
class CPwkArchiveWriter {
public:
    // False, with nothing written, for a string longer than a reader
    // believes: a file it could not read back would lose the message.
    bool WriteString(std::string_view str);
    // Bytes with no length before them: the rich text at the end.
    void WriteRaw(std::string_view bytes) { m_bytes.append(bytes); }
    const std::string& Bytes() const { return m_bytes; }

private:
    void WriteLength(std::size_t nLength);
    void WriteByte(std::uint8_t nValue);
    void WriteWord(std::uint16_t nValue);
    void WriteDword(std::uint32_t nValue);

    std::string m_bytes;
};

}  // namespace pelwick

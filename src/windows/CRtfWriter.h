#pragma once

#include <string>
#include <string_view>

namespace pelwick {

// Plain text as a small rich-text document that word processors open: one
// paragraph per line, characters beyond ASCII as Unicode escapes.
class CRtfWriter {
public:
    static constexpr char kHeader[] =
        "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl{\\f0\\fmodern Courier New;}}\\f0\\fs20 ";
    static constexpr char kTrailer[] = "}";

    // Lines end at CR LF, a lone CR or a lone LF.
    static std::string FromPlainText(std::string_view text);

private:
    static void AppendCharacter(std::string& rtf, char32_t ch);
    static void AppendUnicode(std::string& rtf, char32_t ch);
    static void AppendHexByte(std::string& rtf, unsigned char nByte);
};

}  // namespace pelwick

/*
 * Turns UTF-8 text into a rich-text document made only of ASCII bytes. FromPlainText puts the
 * header first, takes the text apart into line ends and characters, and closes the header's group
 * with the trailer. AppendCharacter chooses between plain output and an escape, and passes
 * characters beyond ASCII to AppendUnicode. Bytes that are not valid UTF-8 are kept as hex
 * escapes.
 */
#include "windows/CRtfWriter.h"

#include <cstdint>

#include "windows/UnicodeText.h"

namespace pelwick {

namespace {

constexpr char kParagraph[] = "\\par\r\n";
constexpr char32_t kFirstPrintable = 0x20;
constexpr char32_t kFirstBeyondAscii = 0x80;
constexpr char32_t kFirstBeyondBmp = 0x10000;

}  // namespace

std::string CRtfWriter::FromPlainText(std::string_view text) {
    std::string rtf = kHeader;
    for (std::size_t nPos = 0; nPos < text.size();) {
        if (text[nPos] == '\r' || text[nPos] == '\n') {
            // CR LF has to count as one end, or each such line would give two paragraphs. At the
            // last byte substr is just shorter.
            nPos += text.substr(nPos, 2) == "\r\n" ? 2 : 1;
            rtf += kParagraph;
            continue;
        }
        const std::size_t nStart = nPos;
        if (const std::optional<char32_t> ch = NextUtf8Character(text, nPos)) {
            AppendCharacter(rtf, *ch);
        } else {
            // A failed decode moves nPos by one byte only, so just this byte is escaped and the
            // next one gets its own try.
            AppendHexByte(rtf, static_cast<unsigned char>(text[nStart]));
        }
    }
    rtf += kTrailer;
    return rtf;
}

void CRtfWriter::AppendCharacter(std::string& rtf, char32_t ch) {
    // These three are the format's own syntax and would open, close or start something if written
    // bare.
    if (ch == '\\' || ch == '{' || ch == '}') {
        rtf += '\\';
        rtf += static_cast<char>(ch);
    } else if (ch == '\t') {
        // The space ends the control word and does not show as text.
        rtf += "\\tab ";
    } else if (ch < kFirstPrintable || ch == 0x7F) {
        AppendHexByte(rtf, static_cast<unsigned char>(ch));
    } else if (ch < kFirstBeyondAscii) {
        rtf += static_cast<char>(ch);
    } else {
        AppendUnicode(rtf, ch);
    }
}

// Each UTF-16 unit as a signed 16-bit \u escape with "?" for readers that
// know no Unicode.
void CRtfWriter::AppendUnicode(std::string& rtf, char32_t ch) {
    const auto appendUnit = [&rtf](char32_t nUnit) {
        rtf += "\\u" + std::to_string(static_cast<std::int16_t>(static_cast<std::uint16_t>(nUnit))) + "?";
    };
    if (ch < kFirstBeyondBmp) {
        appendUnit(ch);
        return;
    }
    const char32_t nOffset = ch - kFirstBeyondBmp;
    appendUnit(0xD800 + (nOffset >> 10));
    appendUnit(0xDC00 + (nOffset & 0x3FF));
}

void CRtfWriter::AppendHexByte(std::string& rtf, unsigned char nByte) {
    static constexpr char kDigits[] = "0123456789abcdef";
    rtf += "\\'";
    rtf += kDigits[nByte >> 4];
    rtf += kDigits[nByte & 0x0F];
}

}  // namespace pelwick

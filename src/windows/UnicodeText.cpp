/*
 * Converts between UTF-16 bytes, characters and UTF-8, with no state of its own. Utf16LeToUtf8
 * joins surrogate pairs into characters and has AppendUtf8 encode them, putting a replacement
 * character where half a pair stands alone. NextUtf8Character goes the other way one character at
 * a time, and leaves it to its caller what to do with a byte that does not decode.
 */
#include "windows/UnicodeText.h"

#include <cstdint>

namespace pelwick {

namespace {

constexpr char32_t kHighSurrogateFirst = 0xD800;
constexpr char32_t kLowSurrogateFirst = 0xDC00;
constexpr char32_t kSurrogateEnd = 0xE000;
constexpr char32_t kLastCharacter = 0x10FFFF;

bool IsHighSurrogate(char32_t ch) { return ch >= kHighSurrogateFirst && ch < kLowSurrogateFirst; }
bool IsLowSurrogate(char32_t ch) { return ch >= kLowSurrogateFirst && ch < kSurrogateEnd; }

// nUnit counts 2-byte units, and the caller keeps it below half the size, as nothing is checked
// here.
char32_t UnitAt(std::string_view bytes, std::size_t nUnit) {
    const auto nLow = static_cast<std::uint8_t>(bytes[nUnit * 2]);
    const auto nHigh = static_cast<std::uint8_t>(bytes[nUnit * 2 + 1]);
    return static_cast<char32_t>(nLow | (nHigh << 8));
}

// Bits of the lead byte and the count of continuation bytes, or none.
struct CLead {
    char32_t chBits;
    int nFollowing;
};

// 0xC3 gives the bits 3 and one following byte. Continuation bytes, 0x80 to 0xBF, and those from
// 0xF8 up cannot begin a character and give none.
std::optional<CLead> LeadOf(std::uint8_t nByte) {
    if (nByte < 0x80) return CLead{nByte, 0};
    if ((nByte & 0xE0) == 0xC0) return CLead{static_cast<char32_t>(nByte & 0x1F), 1};
    if ((nByte & 0xF0) == 0xE0) return CLead{static_cast<char32_t>(nByte & 0x0F), 2};
    if ((nByte & 0xF8) == 0xF0) return CLead{static_cast<char32_t>(nByte & 0x07), 3};
    return std::nullopt;
}

// The least character that needs the given number of continuation bytes.
constexpr char32_t kLeastOf[] = {0, 0x80, 0x800, 0x10000};

}  // namespace

std::string Utf16LeToUtf8(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size());
    // An odd last byte is half a unit and is left out.
    const std::size_t nUnits = bytes.size() / 2;
    for (std::size_t i = 0; i < nUnits; ++i) {
        char32_t ch = UnitAt(bytes, i);
        if (IsHighSurrogate(ch) && i + 1 < nUnits && IsLowSurrogate(UnitAt(bytes, i + 1))) {
            // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The ++i steps over the second
            // half, which would otherwise be taken as a lone one.
            ch = 0x10000 + ((ch - kHighSurrogateFirst) << 10) + (UnitAt(bytes, ++i) - kLowSurrogateFirst);
        } else if (IsHighSurrogate(ch) || IsLowSurrogate(ch)) {
            ch = kReplacementCharacter;
        }
        AppendUtf8(text, ch);
    }
    return text;
}

// nPos must be below text.size(). It moves past the whole character on success and by exactly one
// byte on failure, so a caller's loop always goes forward.
std::optional<char32_t> NextUtf8Character(std::string_view text, std::size_t& nPos) {
    const std::optional<CLead> lead = LeadOf(static_cast<std::uint8_t>(text[nPos]));
    const std::size_t nStart = nPos++;
    if (!lead) return std::nullopt;
    char32_t ch = lead->chBits;
    for (int i = 1; i <= lead->nFollowing; ++i) {
        if (nStart + i >= text.size()) return std::nullopt;
        const auto nByte = static_cast<std::uint8_t>(text[nStart + i]);
        if ((nByte & 0xC0) != 0x80) return std::nullopt;
        ch = (ch << 6) | (nByte & 0x3F);
    }
    // A character written longer than needed is refused: C0 AF gives 0x2F, which is below the 0x80
    // that two bytes must reach. ED A0 80 gives 0xD800, a surrogate, and fails too.
    const bool bValid = ch >= kLeastOf[lead->nFollowing] && ch <= kLastCharacter &&
                        !IsHighSurrogate(ch) && !IsLowSurrogate(ch);
    if (!bValid) return std::nullopt;
    nPos = nStart + 1 + static_cast<std::size_t>(lead->nFollowing);
    return ch;
}

// ch is not checked here: it has to be at most 0x10FFFF and no surrogate for the result to be
// valid UTF-8.
void AppendUtf8(std::string& text, char32_t ch) {
    const auto add = [&text](char32_t nBits) { text += static_cast<char>(nBits); };
    if (ch < 0x80) {
        add(ch);
    } else if (ch < 0x800) {
        add(0xC0 | (ch >> 6));
        add(0x80 | (ch & 0x3F));
    } else if (ch < 0x10000) {
        // 0x20AC becomes E2 82 AC.
        add(0xE0 | (ch >> 12));
        add(0x80 | ((ch >> 6) & 0x3F));
        add(0x80 | (ch & 0x3F));
    } else {
        add(0xF0 | (ch >> 18));
        add(0x80 | ((ch >> 12) & 0x3F));
        add(0x80 | ((ch >> 6) & 0x3F));
        add(0x80 | (ch & 0x3F));
    }
}

}  // namespace pelwick
